#include "tests/kit/graphs/MeterTestSupport.h"

#include "kit/graphs/SaturatorGraph.h"
#include "tests/support/RecordingContext.h"
#include "support/TestSupport.h"
#include "support/UserInput.h"

#include <functional>

using namespace zorv::test;

namespace
{
struct TestSaturator : tovi::SaturatorGraph::Source
{
    explicit TestSaturator (std::function<float (float)> f) : function (std::move (f)) {}
    float transfer (float input) const override { return function (input); }
    std::function<float (float)> function;
};

float softClip (float x) { return std::tanh (2.0f * x) / std::tanh (2.0f); }

bool isFinite (juce::Rectangle<float> r)
{
    return std::isfinite (r.getX()) && std::isfinite (r.getY()) && std::isfinite (r.getWidth()) && std::isfinite (r.getHeight());
}
} // namespace

struct SaturatorGraphPaint : MeterFixture
{
    juce::Colour background() const { return colour (tovi::ColourIds::backgroundColourId); }
    juce::Colour text() const { return colour (tovi::ColourIds::textColourId); }
    juce::Colour curve() const { return colour (tovi::ColourIds::primaryColourId); }
    juce::Colour highlight() const { return background().overlaidWith (text().withAlpha ((juce::uint8) 0x80)); }

    /** Thickness of the curve in one column: the summed coverage of the curve colour. */
    int curveThickness (const juce::Image& image, int x) const
    {
        float sum = 0.0f;
        const auto blueness = [] (juce::Colour c) { return (float) (c.getBlue() - c.getRed()); };

        // Blue over red: grey grid lines and labels add nothing.
        for (int y = 0; y < image.getHeight(); ++y)
            sum += juce::jlimit (0.0f, 1.0f, (blueness (image.getPixelAt (x, y)) - blueness (background()))
                                                  / (blueness (curve()) - blueness (background())));
        return juce::roundToInt (sum);
    }
};

TEST_F (SaturatorGraphPaint, CompactAndFullLayouts)
{
    TestSaturator saturator (softClip);

    struct Case
    {
        int size;
        bool compact;
        juce::Rectangle<int> area;
        int thickness;
    };

    for (const auto& c : { Case { 99, true, { 0, 0, 99, 99 }, 2 }, Case { 100, false, { 20, 20, 60, 60 }, 3 } })
    {
        SCOPED_TRACE (c.size);
        tovi::SaturatorGraph graph (&saturator);
        graph.setScaleMode (tovi::SaturatorGraph::amplitude);
        graph.setSize (c.size, c.size);
        EXPECT_EQ (graph.isCompact(), c.compact);
        EXPECT_EQ (graph.getGraphArea(), c.area);

        const auto image = paintComponent (graph);
        // The curve is flat (saturated) near the right edge of the area: a horizontal run.
        EXPECT_EQ (curveThickness (image, c.area.getRight() - 3), c.thickness);

        // Grid and labels only at full size; the dotted full-scale lines only when compact.
        const auto gridRow = c.area.getY() + c.area.getHeight() / 2;
        const auto labels = areaContains (image, { c.area.getRight(), 0, 20, c.size }, text(), 80);
        EXPECT_EQ (labels, ! c.compact);
        EXPECT_EQ (pixelIs (image, c.area.getX() + 2, gridRow, background(), 0), c.compact);
        saveArtefact (image, c.compact ? "saturator-graph-compact" : "saturator-graph-small", 4);
    }
}

TEST_F (SaturatorGraphPaint, HighlightFollowsTheInputLevel)
{
    TestSaturator saturator (softClip);
    tovi::SaturatorGraph graph (&saturator);
    graph.setScaleMode (tovi::SaturatorGraph::amplitude);
    graph.setSize (200, 200);
    const auto area = graph.getGraphArea();
    ASSERT_EQ (area, juce::Rectangle<int> (20, 20, 160, 160));

    // Points between the curve and the baseline, left and right of the centre.
    const auto centre = area.getCentre();
    const juce::Point<int> inner (centre.x + 20, centre.y - 10), outer (centre.x + 70, centre.y - 30),
                           mirrored (centre.x - 70, centre.y + 30);

    struct Case
    {
        float level;
        bool inner, outer, mirrored;
    };

    for (const auto& c : { Case { 0.0f, false, false, false }, Case { 0.4f, true, false, false },
                           Case { 1.2f, true, true, true }, Case { 5.0f, true, true, true },
                           Case { std::numeric_limits<float>::quiet_NaN(), false, false, false } })
    {
        SCOPED_TRACE (c.level);
        saturator.level = c.level;
        const auto image = paintComponent (graph);
        EXPECT_EQ (pixelIs (image, inner.x, inner.y, highlight(), 3), c.inner);
        EXPECT_EQ (pixelIs (image, outer.x, outer.y, highlight(), 3), c.outer);
        EXPECT_EQ (pixelIs (image, mirrored.x, mirrored.y, highlight(), 3), c.mirrored);

        if (c.level == 0.4f)
            saveArtefact (image, "saturator-graph-amplitude", 2);
    }

    // Decibel mode fills from the left edge up to the level's x.
    graph.setScaleMode (tovi::SaturatorGraph::decibels);
    saturator.level = decibelsToGain (-12.0);
    const auto image = paintComponent (graph);
    const auto levelX = (int) graph.positionForDecibels (-12.0f, false);
    EXPECT_TRUE (pixelIs (image, levelX - 3, area.getBottom() - 3, highlight(), 3));
    EXPECT_FALSE (pixelIs (image, levelX + 3, area.getBottom() - 3, highlight(), 3));
    saveArtefact (image, "saturator-graph-decibels", 2);
}

TEST_F (SaturatorGraphPaint, DecibelBackgroundLabelsAndGridEverySixDecibels)
{
    TestSaturator saturator (softClip);
    tovi::SaturatorGraph graph (&saturator);
    graph.setScaleMode (tovi::SaturatorGraph::decibels);
    graph.setSize (200, 200);
    ASSERT_EQ (graph.getGraphArea(), juce::Rectangle<int> (20, 20, 160, 160));
    auto& layer = *graph.getChildComponent (0); // the grid and labels
    ASSERT_EQ (layer.getBounds(), graph.getLocalBounds());

    // Labels -30 to 6 along the top (one baseline), then down the right side from 6 to -30.
    RecordingContext context (layer.getLocalBounds());
    {
        juce::Graphics g (context);
        layer.paintEntireComponent (g, false);
    }
    juce::StringArray texts;
    for (const auto& t : context.texts())
        texts.add (t.text);
    EXPECT_EQ (texts.joinIntoString (" | "), "-30-24-18-12-606 | 6 | 0 | -6 | -12 | -18 | -24 | -30");

    // A grid line across and one down for every label, at its value's place on the
    // (mirrored) scale: 160 px over 36 dB from the area's corner at (20, 20).
    const auto image = paintComponent (layer);
    const auto back = background(), grid = back.overlaidWith (text().withAlpha ((juce::uint8) 0x4C));
    const auto coverage = [&] (int x, int y)
    {
        return (float) (image.getPixelAt (x, y).getRed() - back.getRed()) / (float) (grid.getRed() - back.getRed());
    };

    for (int v = -30; v <= 6; v += 6)
    {
        SCOPED_TRACE (v);
        const auto place = 20.0f + 160.0f * (float) (6 - v) / 36.0f;
        const auto line = (int) std::floor (place);
        float across = 0.0f, down = 0.0f;
        for (int i = line - 1; i <= line + 1; ++i)
        {
            across += coverage (23, i);  // between the vertical lines of 6 and 0
            down += coverage (i, 30);    // between the horizontal lines of 6 and 0
        }
        EXPECT_NEAR (across, 1.0f, 0.2f) << "no grid line across at y " << place;
        EXPECT_NEAR (down, 1.0f, 0.2f) << "no grid line down at x " << place;
    }
    saveArtefact (image, "saturator-graph-decibel-background", 2);
}

TEST_F (SaturatorGraphPaint, IdentityCurveLiesOnTheUnityLine)
{
    TestSaturator identity ([] (float x) { return x; });

    for (auto mode : { tovi::SaturatorGraph::amplitude, tovi::SaturatorGraph::decibels })
    {
        SCOPED_TRACE (mode);
        tovi::SaturatorGraph graph (&identity);
        graph.setScaleMode (mode);
        graph.setSize (200, 200);
        const auto area = graph.getGraphArea().toFloat();

        // Output equals input: every point sits on the square's rising diagonal, where the
        // unity line runs.
        int points = 0;
        for (juce::Path::Iterator it (graph.getCurvePath()); it.next();)
        {
            ASSERT_NEAR (it.x1 + it.y1, area.getX() + area.getBottom(), 0.01f) << it.x1;
            ++points;
        }

        EXPECT_EQ (points, (int) area.getWidth());
        saveArtefact (paintComponent (graph), "saturator-graph-identity-" + juce::String ((int) mode), 2);
    }
}

TEST_F (SaturatorGraphPaint, UnityAndFullScaleLinesAreThinOutlinesOfTheirDashes)
{
    // White over black at alpha 0x33: a pixel's red is 51 times the lines' coverage. The
    // curve (a constant 0) runs through the middle, away from the pixels looked at.
    TestSaturator flat ([] (float) { return 0.0f; });
    const auto red = [] (const juce::Image& image, int x, int y) { return (int) image.getPixelAt (x, y).getRed(); };

    for (const auto size : { 90, 130 })
    {
        SCOPED_TRACE (size);
        tovi::SaturatorGraph graph (&flat);
        graph.setColour (tovi::ColourIds::backgroundColourId, juce::Colours::black);
        graph.setColour (tovi::ColourIds::textColourId, juce::Colours::white);
        graph.setColour (tovi::ColourIds::primaryColourId, juce::Colours::blue);
        graph.sendLookAndFeelChange();
        graph.setScaleMode (tovi::SaturatorGraph::amplitude);
        graph.setSize (size, size);
        const auto area = graph.getGraphArea();
        ASSERT_EQ (area.getWidth(), 90);
        const auto image = paintComponent (graph);
        saveArtefact (image, "saturator-graph-lines-" + juce::String (size), 6);

        // The unity line x + y = area.x + area.bottom passes through pixel centres. Its dashes
        // are 1 px wide, and their outline is stroked 0.5 px: hollow along the middle, so a
        // pixel on the line (in the third dash) is fainter than those beside it.
        const auto x = area.getX() + 15, y = area.getBottom() - 16;
        EXPECT_NEAR (red (image, x, y), 21, 3);
        for (const auto& beside : { juce::Point<int> (x, y - 1), juce::Point<int> (x, y + 1),
                                    juce::Point<int> (x - 1, y), juce::Point<int> (x + 1, y) })
            EXPECT_NEAR (red (image, beside.x, beside.y), 25, 3) << beside.toString();

        if (! graph.isCompact())
            continue;

        // The full-scale lines lie on the centres of rows 7 and 82, dotted 0.5 px thick and
        // 1 px long every 2 px; each dot's outline, stroked 0.5 px, covers its row from 0.25 px
        // before the dot to 0.25 px after it, and nothing of the rows above and below.
        for (const auto row : { 7, 82 })
            for (int column = 20; column < 60; ++column)
            {
                SCOPED_TRACE (juce::String (column) + ", " + juce::String (row));
                EXPECT_NEAR (red (image, column, row), column % 2 == 0 ? 51 : 25, 2);
                EXPECT_EQ (red (image, column, row - 1), 0);
                EXPECT_EQ (red (image, column, row + 1), 0);
            }

        // The two full-scale lines are dotted apart: between them only the unity line and
        // the curve (blue, no red) show.
        for (int row = 9; row < 81; ++row)
            for (int column = 0; column < 90; ++column)
                if (std::abs (column + row + 1 - 90) > 2)
                    ASSERT_EQ (red (image, column, row), 0) << column << ", " << row;
    }
}

TEST_F (SaturatorGraphPaint, CurveKeepsItsScaleInANonSquareGraph)
{
    TestSaturator identity ([] (float x) { return x; });

    for (auto size : { juce::Point<int> (300, 150), juce::Point<int> (150, 300), juce::Point<int> (90, 40) })
    {
        SCOPED_TRACE (size.toString());
        tovi::SaturatorGraph graph (&identity);
        graph.setScaleMode (tovi::SaturatorGraph::amplitude);
        graph.setSize (size.x, size.y);

        const auto area = graph.getGraphArea();
        EXPECT_EQ (area.getWidth(), area.getHeight());
        EXPECT_TRUE (graph.getLocalBounds().contains (area));

        // The identity runs corner to corner of the square plot.
        const auto bounds = graph.getCurvePath().getBounds();
        EXPECT_NEAR (bounds.getX(), (float) area.getX(), 1.0f);
        EXPECT_NEAR (bounds.getY(), (float) area.getY(), 1.5f);
        EXPECT_NEAR (bounds.getBottom(), (float) area.getBottom(), 1.5f);
        EXPECT_NEAR (bounds.getWidth(), bounds.getHeight(), 2.0f);

        if (size.x == 300)
            saveArtefact (paintComponent (graph), "saturator-graph-wide", 2);
    }
}

TEST_F (SaturatorGraphPaint, BadTransferValuesNeverReachThePaths)
{
    TestSaturator broken ([] (float x) { return x > 0.5f ? std::numeric_limits<float>::quiet_NaN()
                                              : x < -0.5f ? -std::numeric_limits<float>::infinity() : x; });

    for (auto mode : { tovi::SaturatorGraph::amplitude, tovi::SaturatorGraph::decibels })
    {
        tovi::SaturatorGraph graph (&broken);
        graph.setScaleMode (mode);
        graph.setSize (160, 120);
        EXPECT_TRUE (isFinite (graph.getCurvePath().getBounds()));
        broken.level = std::numeric_limits<float>::infinity();
        paintComponent (graph);
    }

    for (auto size : { juce::Point<int> (0, 0), juce::Point<int> (30, 0), juce::Point<int> (120, 10) })
    {
        tovi::SaturatorGraph graph (&broken);
        graph.setSize (size.x, size.y);
        EXPECT_TRUE (isFinite (graph.getCurvePath().getBounds()));
        paintComponent (graph);
    }

    tovi::SaturatorGraph withoutSource (nullptr);
    withoutSource.setSize (120, 120);
    EXPECT_TRUE (withoutSource.getCurvePath().isEmpty());
    paintComponent (withoutSource);
}

TEST_F (SaturatorGraphPaint, RebuildsWhenTheSourceChanges)
{
    float drive = 1.0f;
    TestSaturator saturator ([&drive] (float x) { return juce::jlimit (-1.0f, 1.0f, x * drive); });
    tovi::SaturatorGraph graph (&saturator);
    graph.setScaleMode (tovi::SaturatorGraph::amplitude);
    graph.setSize (200, 200);
    const auto before = graph.getCurvePath().getBounds();

    drive = 0.25f;
    paintComponent (graph);
    EXPECT_EQ (graph.getCurvePath().getBounds(), before);   // no change reported yet

    saturator.markChanged();
    paintComponent (graph);
    EXPECT_LT (graph.getCurvePath().getBounds().getHeight(), before.getHeight() * 0.5f);
}

//==============================================================================
/** The graph in a window on the desktop, right-clicked through the window's peer. */
struct SaturatorGraphMenu : MeterFixture
{
    SaturatorGraphMenu()
    {
        window.setSize (400, 300);
        window.addAndMakeVisible (parent);
        parent.setBounds (20, 20, 300, 250);
        parent.addAndMakeVisible (*graph);
        graph->setBounds (10, 10, 200, 200);
        graph->onScaleModeChanged = [this] (int mode) { changes.add (mode); };
    }

    ~SaturatorGraphMenu() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        EXPECT_TRUE (zorv::test::runPostedMessages());
    }

    bool showWindow()
    {
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            return false;

        if (! displayLock.enter (300000))
            return false;

        // The menu closes at once unless one of our windows has the keyboard focus.
        window.setWantsKeyboardFocus (true);
        window.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        window.setVisible (true);
        window.toFront (true);
        window.grabKeyboardFocus();
        const auto focused = zorv::test::UserInput::focus (window);
        EXPECT_TRUE (focused);
        return focused && window.getPeer() != nullptr;
    }

    /** Moves to a point of the graph and presses the right button there. */
    void rightPress (juce::Point<float> inGraph)
    {
        pointer = window.getLocalPoint (graph.get(), inGraph);
        const auto time = juce::Time::currentTimeMillis();
        window.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, pointer, {}, 0.0f, 0.0f, time);
        window.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, pointer,
                                            juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), 1.0f, 0.0f, time + 1);
        // No message loop until the choice is made: an open menu closes itself when another
        // process (a parallel test) holds the display's keyboard focus.
    }

    void release()
    {
        window.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, pointer, {}, 0.0f, 0.0f,
                                            juce::Time::currentTimeMillis());
        ASSERT_TRUE (zorv::test::runPostedMessages());
    }

    juce::Point<float> pointer;

    /** The open menu: a child of the graph's grandparent. */
    juce::Component* findMenu()
    {
        for (auto* child : window.getChildren())
            if (child != &parent && child->isVisible())
                return child;

        return nullptr;
    }

    /** Picks the n-th item (1-based) of the open menu with the keyboard, through the window's
        peer; the choice arrives asynchronously, with the messages this waits for. */
    void choose (int item)
    {
        for (int i = 0; i < item; ++i)
            zorv::test::UserInput::key (window, juce::KeyPress (juce::KeyPress::downKey));

        zorv::test::UserInput::key (window, juce::KeyPress (juce::KeyPress::returnKey));
        ASSERT_TRUE (zorv::test::waitUntil ([this] { return findMenu() == nullptr; })) << "the menu stayed open";
        ASSERT_TRUE (zorv::test::runPostedMessages());
    }

    juce::InterProcessLock displayLock { zorv::test::getDisplayLockName() };
    TestSaturator saturator { softClip };
    juce::Component window, parent;
    std::unique_ptr<tovi::SaturatorGraph> graph = std::make_unique<tovi::SaturatorGraph> (&saturator);
    juce::Array<int> changes;
};

TEST_F (SaturatorGraphMenu, ScaleMenuSwitchesModes)
{
    if (! showWindow())
        GTEST_SKIP() << "needs a display";

    rightPress ({ 100.0f, 100.0f });
    ASSERT_TRUE (zorv::test::runPostedMessages());
    EXPECT_EQ (findMenu(), nullptr);   // the menu is off until enabled
    release();

    graph->setScaleMenuEnabled (true);
    rightPress ({ 100.0f, 100.0f });
    auto* menu = findMenu();
    ASSERT_NE (menu, nullptr);
    saveArtefact (window.createComponentSnapshot (window.getLocalBounds()), "saturator-graph-menu");

    choose (2);   // "Amplitude"
    release();
    EXPECT_EQ (graph->getScaleMode(), tovi::SaturatorGraph::amplitude);
    EXPECT_EQ (graph->getAmplitudeRange().start, -1.2f);

    rightPress ({ 50.0f, 150.0f });
    menu = findMenu();
    ASSERT_NE (menu, nullptr);
    choose (1);   // "Decibels"
    release();
    EXPECT_EQ (graph->getScaleMode(), tovi::SaturatorGraph::decibels);
    EXPECT_EQ (graph->getAmplitudeRange().start, -1.2f);
    EXPECT_EQ (graph->getAmplitudeRange().end, 1.2f);
    EXPECT_EQ (changes, (juce::Array<int> { 1, 0 }));
}

TEST_F (SaturatorGraphMenu, AChoiceAfterTheGraphIsGoneDoesNothing)
{
    if (! showWindow())
        GTEST_SKIP() << "needs a display";

    graph->setScaleMenuEnabled (true);
    rightPress ({ 100.0f, 100.0f });
    auto* menu = findMenu();
    ASSERT_NE (menu, nullptr);

    graph.reset();
    choose (2);
    EXPECT_TRUE (changes.isEmpty());
}
