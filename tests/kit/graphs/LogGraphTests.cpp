/*
 * The tests paint a logarithmic frequency grid off-screen and compare its lines, labels and
 * outline with positions that expectedX and expectedY work out independently. The fixture sizes
 * its graph and then paints it, and the tests read graphArea after that, because the area follows
 * from the size and the margins. The grid tests run at two widths, one on each side of the point
 * where the set of labels changes. The others alter the graph's public axis and margin fields
 * directly, or call its conversions without looking at pixels.
 */
#include "tests/kit/graphs/GraphTestSupport.h"

#include "kit/graphs/LogGraphBase.h"
#include "tests/support/RecordingContext.h"

namespace
{
using namespace zorv::test;

// Each part can be told apart by its channels: isReddish accepts the pure red text, but neither
// the grey levels of the white lines nor the blue outline.
const juce::Colour background { 0xff000000 };
const juce::Colour line { 0xffffffff };
const juce::Colour outline { 0xff0000ff };
const juce::Colour text { 0xffff0000 };

/** Paints the base's grid and labels as a graph would. */
struct PlainGraph : tovi::LogGraphBase
{
    PlainGraph()
    {
        setColour (backgroundColourId, background);
        setColour (lineColourId, line);
        setColour (outlineColourId, outline);
        setColour (textColourId, text);
    }

    void paint (juce::Graphics& g) override { paintGraph (g); }
};

struct LogGraphTest : ControlsFixture
{
    // The bounds come first, as painting depends on the area worked out from them. setBounds calls
    // resized() only when the size changes, so a second call with the same size does not recompute
    // the area.
    juce::Image paintAt (int width, int height)
    {
        graph.setBounds (0, 0, width, height);
        graph.sendLookAndFeelChange();
        return paintComponent (graph);
    }

    PlainGraph graph;
};

// Only the vertical grid lines: a row half-way between two horizontal lines (1.5 dB).
int gridRow (const PlainGraph& graph)
{
    // With the area at y 10 and 160 px high, 1.5 dB falls on row 83, between the 3 dB line at 77
    // and the 0 dB line at 90.
    return expectedY (graph.graphArea.getY(), graph.graphArea.getHeight(), 1.5, -18, 18);
}

//==============================================================================
class GridAtWidth : public LogGraphTest, public ::testing::WithParamInterface<int> {};

TEST_P (GridAtWidth, VerticalLinesSitAtTheirFrequencies)
{
    const auto image = paintAt (GetParam(), 200);
    const auto area = graph.graphArea;
    // The margins are 30 px left, right and below, and 10 px above. This is an assertion because
    // every position below is derived from the area.
    ASSERT_EQ (area, juce::Rectangle<int> (30, 10, GetParam() - 60, 160));

    // These frequencies get the stronger line, grey 0.5 instead of 0.2.
    const std::vector<int> labelled { 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000 };
    const std::vector<int> frequencies { 20, 30, 40, 50, 60, 70, 80, 90, 100, 200, 300, 400, 500, 600, 700, 800,
                                         900, 1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000, 20000 };
    const auto y = gridRow (graph);

    // Collects the columns where a line shows. The first and last column are left out because the
    // outline runs there, and the threshold of 20 is well under the weakest line, grey 0.2 or 51.
    std::vector<bool> lit ((size_t) image.getWidth(), false);
    for (int x = area.getX() + 1; x < area.getRight() - 1; ++x)
        lit[(size_t) x] = image.getPixelAt (x, y).getRed() > 20;

    for (auto f : frequencies)
    {
        SCOPED_TRACE (f);
        // At width 400 the area is 340 px wide, and 1000 Hz gives 340 * 1.7696 / 3.1130 = 193.3,
        // hence column 30 + 193 = 223.
        const auto x = expectedX (area.getX(), area.getWidth(), f);
        const auto strong = std::find (labelled.begin(), labelled.end(), f) != labelled.end();
        EXPECT_TRUE (pixelIs (image, x, y, juce::Colour::greyLevel (strong ? 0.5f : 0.2f), 2));
        // Every line found is struck off, so whatever is left lit at the end is a line that should
        // not be there.
        lit[(size_t) x] = false;
    }

    // Nothing else is drawn between the lines.
    EXPECT_EQ (std::count (lit.begin(), lit.end(), true), 0);
}

TEST_P (GridAtWidth, HorizontalLinesEveryThreeDecibelsWithAStrongerZero)
{
    const auto image = paintAt (GetParam(), 200);
    const auto area = graph.graphArea;
    const auto x = area.getX() + 5; // left of the 20 Hz line

    for (int v = -18; v <= 18; v += 3)
    {
        SCOPED_TRACE (v);
        // -18 dB maps to the area's bottom, row 170, one past its last row; the clamp brings it
        // back to 169, where the outline lies.
        const auto y = juce::jlimit (area.getY(), area.getBottom() - 1, expectedY (area.getY(), area.getHeight(), v, -18, 18));

        if (v == 18 || v == -18) // under the outline
            EXPECT_TRUE (pixelIs (image, x, y, outline, 2));
        else
            EXPECT_TRUE (pixelIs (image, x, y, juce::Colour::greyLevel (v == 0 ? 0.5f : 0.2f), 2));
    }

    EXPECT_TRUE (pixelIs (image, x, expectedY (area.getY(), area.getHeight(), 1.5, -18, 18), background));
}

TEST_P (GridAtWidth, FrequencyLabelsFollowTheWidth)
{
    const auto width = GetParam();
    const auto image = paintAt (width, 200);
    const auto area = graph.graphArea;

    struct Label { int frequency; const char* text; };
    // Below 400 px five labels are drawn, from 400 px on all ten.
    const auto expected = width < 400 ? std::vector<Label> { { 20, "20Hz" }, { 100, "100Hz" }, { 1000, "1kHz" },
                                                             { 5000, "5kHz" }, { 20000, "20kHz" } }
                                      : std::vector<Label> { { 20, "20Hz" }, { 50, "50Hz" }, { 100, "100Hz" },
                                                             { 200, "200Hz" }, { 500, "500Hz" }, { 1000, "1kHz" },
                                                             { 2000, "2kHz" }, { 5000, "5kHz" }, { 10000, "10kHz" },
                                                             { 20000, "20kHz" } };
    // The strip starts 3 px below the area. With a gap of 2, up to two empty columns join the
    // glyphs of one label, while three or more begin the next label.
    const auto clusters = clustersOf (reddishColumns (image, { 0, area.getBottom() + 3, width, 20 }), 2);
    ASSERT_EQ (clusters.size(), expected.size());

    const auto font = graph.getLabelFont();
    juce::String texts;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE (expected[i].text);
        EXPECT_NEAR (clusters[i].centre(), expectedX (area.getX(), area.getWidth(), expected[i].frequency), 2.0);
        // Both ends of a cluster are inclusive, hence the + 1. The tolerance covers the blank
        // space that a glyph's advance includes beside its ink.
        EXPECT_NEAR (clusters[i].last - clusters[i].first + 1, font.getStringWidthFloat (expected[i].text), 3.0);
        texts += expected[i].text;
    }

    // What the labels say, read back from the glyphs drawn on their baseline.
    RecordingContext context (graph.getLocalBounds());
    {
        // The inner block ends the Graphics object before the recorded texts are read.
        juce::Graphics g (context);
        graph.paintGraph (g);
    }
    juce::String drawn;
    for (const auto& t : context.texts())
        if (t.start.y > (float) area.getBottom() + 8.0f)
            drawn += t.text;
    EXPECT_EQ (drawn, texts);
}

TEST_P (GridAtWidth, DecibelLabelsInTheLeftMargin)
{
    const auto image = paintAt (GetParam(), 200);
    const auto area = graph.graphArea;

    // The scan stops 2 px below the area, short of the strip with the frequency labels, which
    // could otherwise reach into the left margin.
    const auto clusters = clustersOf (reddishRows (image, { 0, 0, area.getX(), area.getBottom() + 2 }), 3);
    ASSERT_EQ (clusters.size(), 7u);

    for (size_t i = 0; i < clusters.size(); ++i)
    {
        // Rows are scanned from the top, so the first cluster is 18 dB and the seventh is -18 dB.
        const auto v = 18 - 6 * (int) i;
        SCOPED_TRACE (v);
        EXPECT_NEAR (clusters[i].centre(), expectedY (area.getY(), area.getHeight(), v, -18, 18), 2.0);
    }

    // Right-justified against the margin less 4 px.
    const auto columns = clustersOf (reddishColumns (image, { 0, 0, area.getX(), area.getBottom() }), 30);
    ASSERT_EQ (columns.size(), 1u);
    EXPECT_GE (columns[0].last, area.getX() - 7);
    EXPECT_LE (columns[0].last, area.getX() - 4);
}

// 399 and 400 are the last width with the short set of labels and the first with the full one.
INSTANTIATE_TEST_SUITE_P (LogGraph, GridAtWidth, ::testing::Values (399, 400),
                          [] (const auto& testInfo) { return "width" + std::to_string (testInfo.param); });

//==============================================================================
TEST_F (LogGraphTest, RaisingTheLowestFrequencyDropsOnlyTheTwentyHertzLineAndLabel)
{
    // 20 Hz now lies below the axis, which leaves nine of the ten labels. The first is 50 Hz, at
    // 30 + 540 * log10 (2) / log10 (882), or column 85.
    graph.minFrequency = 25;
    const auto image = paintAt (600, 200);
    const auto area = graph.graphArea;

    const auto clusters = clustersOf (reddishColumns (image, { 0, area.getBottom() + 3, 600, 20 }), 2);
    ASSERT_EQ (clusters.size(), 9u);
    EXPECT_NEAR (clusters[0].centre(), expectedX (area.getX(), area.getWidth(), 50, 25), 2.0);

    const auto y = gridRow (graph);
    EXPECT_TRUE (pixelIs (image, expectedX (area.getX(), area.getWidth(), 30, 25), y, juce::Colour::greyLevel (0.2f), 2));
}

TEST_F (LogGraphTest, MarginOfFourDrawsNoDecibelLabelsFiveDraws)
{
    for (const auto margin : { 4, 5 })
    {
        SCOPED_TRACE (margin);
        // Assigning the field does not move the area. On the second pass the size is still 400 x
        // 200, so setBounds would not call resized() and the new margin would go unused without
        // the call here.
        graph.marginLeft = margin;
        graph.resized();
        const auto image = paintAt (400, 200);

        // A 1-px box is too narrow for any glyph, so the texts are counted as they are drawn.
        RecordingContext context (graph.getLocalBounds());
        {
            juce::Graphics g (context);
            graph.paintGraph (g);
        }

        std::vector<juce::Rectangle<int>> marginTexts;
        // Boxes that end within the margin belong to decibel labels. A label box is the margin
        // less 4 px wide: nothing at 4, one pixel at 5.
        for (const auto& box : context.clipQueries)
            if (box.getRight() <= margin)
                marginTexts.push_back (box);

        if (margin == 4)
        {
            EXPECT_TRUE (marginTexts.empty());
            EXPECT_TRUE (clustersOf (reddishRows (image, { 0, 0, margin, 175 })).empty());
            continue;
        }

        const auto area = graph.graphArea;
        ASSERT_EQ (marginTexts.size(), 7u);
        for (size_t i = 0; i < marginTexts.size(); ++i)
        {
            // The boxes come in drawing order, which starts at the bottom with -18 dB, the reverse
            // of the pixel scan. Each is 20 px high and centred on its line: -18 dB is at y 170,
            // so its box starts at 160.
            const auto v = -18 + 6 * (int) i;
            SCOPED_TRACE (v);
            EXPECT_EQ (marginTexts[i], juce::Rectangle<int> (0, expectedY (area.getY(), area.getHeight(), v, -18, 18) - 10, 1, 20));
        }
    }
}

TEST_F (LogGraphTest, DisabledGraphDrawsOutlineAndLabelsDimmed)
{
    graph.setEnabled (false);
    const auto image = paintAt (400, 200);
    const auto area = graph.graphArea;

    // Dimming takes the outline's blue from 255 to 182, a factor of about 0.714.
    EXPECT_TRUE (pixelIs (image, area.getX() + 5, area.getY(), juce::Colour (0, 0, 182), 1));

    // Antialiased edges are darker than the text colour, so the brightest pixel is what counts:
    // above 100 proves that labels were drawn, at most 182 that they were dimmed.
    int brightest = 0;
    for (int y = area.getBottom() + 3; y < area.getBottom() + 23; ++y)
        for (int x = 0; x < 400; ++x)
            brightest = juce::jmax (brightest, (int) image.getPixelAt (x, y).getRed());

    EXPECT_GT (brightest, 100);
    EXPECT_LE (brightest, 182);
    // Alpha 0x80 is kept and each channel is scaled and rounded down: 255 to 182, 127 to 90 and 1
    // to 0.
    EXPECT_EQ (tovi::LogGraphBase::dimmed (juce::Colour (0x80ff7f01)), juce::Colour (0x80b65a00));
}

TEST_F (LogGraphTest, EmptyAreaOrBrokenAxesDrawNothing)
{
    // In turn: a width that the side margins use up, a height that the top and bottom margins use
    // up, a lowest frequency of 0 with no logarithm, and two axes whose ends coincide, which would
    // divide by zero.
    struct Case { int width, height, minF, maxF, minDb, maxDb; };
    for (const auto c : { Case { 60, 200, 17, 22050, -18, 18 }, Case { 400, 40, 17, 22050, -18, 18 },
                          Case { 400, 200, 0, 22050, -18, 18 }, Case { 400, 200, 500, 500, -18, 18 },
                          Case { 400, 200, 17, 22050, 6, 6 } })
    {
        // The graph is shared by all cases, so every field is set each time and nothing carries
        // over from the case before.
        graph.minFrequency = c.minF;
        graph.maxFrequency = c.maxF;
        graph.minDecibels = c.minDb;
        graph.maxDecibels = c.maxDb;
        const auto image = paintAt (c.width, c.height);

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                ASSERT_TRUE (pixelIs (image, x, y, background)) << x << "," << y;
    }
}

//==============================================================================
TEST_F (LogGraphTest, ConversionsUseTheAxisRatioInDouble)
{
    // The picture is not used; the call gives the graph its area of 540 x 160. These conversions
    // count from the area's own corner, so -18 dB is 160 and not 170.
    paintAt (600, 200);
    const auto w = (double) graph.graphArea.getWidth();

    EXPECT_DOUBLE_EQ (graph.frequencyToX (22050.0), w);
    EXPECT_DOUBLE_EQ (graph.frequencyToX (17.0), 0.0);
    EXPECT_NEAR (graph.xToFrequency (w), 22050.0, 1e-9);
    EXPECT_NEAR (graph.xToFrequency (graph.frequencyToX (1000.0)), 1000.0, 1e-9);
    EXPECT_DOUBLE_EQ (graph.decibelsToY (18.0), 0.0);
    EXPECT_DOUBLE_EQ (graph.decibelsToY (-18.0), 160.0);
    EXPECT_DOUBLE_EQ (graph.yToDecibels (80.0), 0.0);
}

TEST_F (LogGraphTest, AbsoluteConversionsRefuseNonFiniteAndOutOfRange)
{
    paintAt (600, 200);
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();

    // These take and return component coordinates: the area runs from x 30 to 570, and 0 dB is at
    // 10 + 80 = 90. Both ends of a range are valid.
    EXPECT_EQ (graph.getXForFrequency (17.0), std::optional<double> (30.0));
    EXPECT_EQ (graph.getXForFrequency (22050.0), std::optional<double> (570.0));
    EXPECT_EQ (graph.getYForDecibels (0.0), std::optional<double> (90.0));
    EXPECT_EQ (graph.getFrequencyForX (30.0), std::optional<double> (17.0));
    EXPECT_EQ (graph.getDecibelsForY (170.0), std::optional<double> (-18.0));

    // Comparisons with NaN are false, so a plain test for "below or above the range" would let it
    // through.
    for (const auto bad : { nan, inf, -inf })
    {
        EXPECT_FALSE (graph.getXForFrequency (bad).has_value());
        EXPECT_FALSE (graph.getFrequencyForX (bad).has_value());
        EXPECT_FALSE (graph.getYForDecibels (bad).has_value());
        EXPECT_FALSE (graph.getDecibelsForY (bad).has_value());
    }

    EXPECT_FALSE (graph.getXForFrequency (16.9).has_value());
    EXPECT_FALSE (graph.getXForFrequency (22051.0).has_value());
    EXPECT_FALSE (graph.getFrequencyForX (29.0).has_value());
    EXPECT_FALSE (graph.getYForDecibels (18.5).has_value());
    EXPECT_FALSE (graph.getDecibelsForY (171.0).has_value());

    // 50 px is less than the two side margins together. With an empty area even a frequency within
    // the axis has no position.
    graph.setBounds (0, 0, 50, 200);
    EXPECT_FALSE (graph.getXForFrequency (1000.0).has_value());
}

TEST_F (LogGraphTest, ResizeComputesTheAreaAndCallsTheHook)
{
    struct Hooked : PlainGraph
    {
        // Copies the area at the moment of the call, which shows that the hook runs after the area
        // has been computed.
        void resizeGraph() override { ++calls; seen = graphArea; }
        int calls = 0;
        juce::Rectangle<int> seen;
    } hooked;

    // The margins exceed both dimensions, and the area's size stops at 0 instead of going
    // negative. The hook runs for this size too, hence two calls in total.
    hooked.setBounds (0, 0, 50, 20);
    EXPECT_EQ (hooked.graphArea, juce::Rectangle<int> (30, 10, 0, 0));
    hooked.setBounds (0, 0, 600, 192);
    EXPECT_EQ (hooked.seen, juce::Rectangle<int> (30, 10, 540, 152));
    EXPECT_EQ (hooked.calls, 2);
}
} // namespace
namespace
{
TEST_F (LogGraphTest, PictureOfTheGrid)
{
    // Nothing is checked here: the two pictures show the full and the short set of labels for
    // viewing.
    saveArtefact (paintAt (400, 200), "log-graph-400.png");
    saveArtefact (paintAt (399, 200), "log-graph-399.png");
}
} // namespace
