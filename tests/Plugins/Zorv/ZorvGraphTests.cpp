#include "tests/Plugins/Zorv/EditorTestSupport.h"
#include "tests/kit/graphs/GraphTestSupport.h"

#include "framework/dsp/BiquadSection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>

namespace
{
using namespace zorv::test;
using tarsik::BiquadType;

struct CurveCase
{
    const char* name;
    int type;
    double frequency, q, gain;
    double at;          // where the curve is read
    double decibels;    // what the filter gives there (written out from the filter's definition)
    double tolerance;   // in dB
};

void PrintTo (const CurveCase& c, std::ostream* os) { *os << c.name; }

struct CurveAtWidth : ControlsFixture, ::testing::WithParamInterface<std::tuple<CurveCase, int>> {};

TEST_P (CurveAtWidth, CurveYMatchesTheMapping)
{
    const auto& [c, width] = GetParam();
    tarsik::AnalyserFifo fifo;
    ZorvGraph graph (&fifo);
    graph.setBounds (0, 0, width, 192);

    tarsik::BiquadCascade cascade;
    cascade.prepare (48000.0, c.type, c.frequency, c.q, c.gain, false);

    const auto points = pointsOf (graph.createCurvePath (cascade));
    ASSERT_EQ ((int) points.size(), width - 60);

    // The column whose frequency is nearest to the reading point.
    const auto column = juce::roundToInt (graph.frequencyToX (c.at));
    const auto& p = points[(size_t) column];
    EXPECT_FLOAT_EQ (p.x, 30.0f + (float) column);

    const auto columnFrequency = 17.0 * std::pow (10.0, column / ((width - 60) / std::log10 (22050.0 / 17.0)));
    ASSERT_NEAR (columnFrequency / c.at, 1.0, 0.02);

    // y of the expected decibels, from the axis: +18 dB on the top edge (10), -18 on the bottom (162).
    const auto expectedY = 10.0 + (c.decibels + 18.0) * (-152.0) / 36.0 + 152.0;
    EXPECT_NEAR (p.y, expectedY, c.tolerance * 152.0 / 36.0);
}

const CurveCase curves[] = {
    // A peak gives its gain at its centre.
    { "peak +12 dB at 1 kHz", BiquadType::peak, 1000.0, 1.0, 12.0, 1000.0, 12.0, 0.15 },
    { "peak -6 dB at 300 Hz", BiquadType::peak, 300.0, 2.0, -6.0, 300.0, -6.0, 0.15 },
    // A shelf gives its gain far past its corner and nothing far before it.
    { "high shelf +9 dB, far above", BiquadType::highShelf, 500.0, 0.707, 9.0, 15000.0, 9.0, 0.2 },
    { "high shelf +9 dB, far below", BiquadType::highShelf, 500.0, 0.707, 9.0, 30.0, 0.0, 0.2 },
    { "low shelf -12 dB, far below", BiquadType::lowShelf, 2000.0, 0.707, -12.0, 40.0, -12.0, 0.2 },
    // The fourth-order low pass: flat far below, -3 dB at its corner with a Q of 0.707 (two
    // sections of Butterworth Qs), 24 dB per octave above.
    { "low pass, far below", BiquadType::lowPass, 2000.0, 0.707, 0.0, 100.0, 0.0, 0.1 },
    { "low pass, at the corner", BiquadType::lowPass, 2000.0, 0.707, 0.0, 2000.0, -3.01, 0.4 },
    { "low pass, an octave up", BiquadType::lowPass, 1000.0, 0.707, 0.0, 2000.0, -24.1, 0.6 },
};

INSTANTIATE_TEST_SUITE_P (ZorvGraph, CurveAtWidth,
                          ::testing::Combine (::testing::ValuesIn (curves), ::testing::Values (399, 400)),
                          [] (const auto& testInfo)
                          {
                              return juce::String (std::get<0> (testInfo.param).name).retainCharacters (
                                         "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")
                                         .toStdString()
                                     + "_" + std::to_string (std::get<1> (testInfo.param));
                          });

TEST (ZorvGraph, BrokenFilterOrEmptyAreaDrawsNoInfiniteCoordinate)
{
    tarsik::AnalyserFifo fifo;
    ZorvGraph graph (&fifo);
    graph.setBounds (0, 0, 600, 192);

    tarsik::BiquadCascade broken;
    broken.prepare (48000.0, BiquadType::peak, 1000.0, 1.0, 6.0, false);
    broken.sections[0].setCoefficients ({ 1e200, 0.0, 0.0, 0.0, 0.0 });
    ASSERT_FALSE (std::isfinite (broken.getMagnitudeForFrequency (1000.0)));

    EXPECT_TRUE (graph.createCurvePath (broken).isEmpty());

    // A magnitude past the float range counts as infinite too.
    broken.sections[0].setCoefficients ({ 1e100, 0.0, 0.0, 0.0, 0.0 });
    ASSERT_TRUE (std::isfinite (broken.getMagnitudeForFrequency (1000.0)));
    EXPECT_TRUE (graph.createCurvePath (broken).isEmpty());

    graph.setBounds (0, 0, 60, 192); // zero-width area
    EXPECT_TRUE (graph.createCurvePath (broken).isEmpty());
}
} // namespace

namespace
{
using namespace zorv::test;

TEST_F (ControlsFixture, ZorvGraphRedrawsItsBackgroundWhenEnablementOrColoursChange)
{
    tarsik::AnalyserFifo fifo;
    ZorvGraph graph (&fifo);
    graph.setBounds (0, 0, 600, 192);
    graph.setColour (tovi::LogGraphBase::outlineColourId, juce::Colour (0xff0000ff));
    graph.sendLookAndFeelChange();
    EXPECT_TRUE (graph.isOpaque());

    const juce::Point<int> onOutline { 300, 10 };
    EXPECT_TRUE (pixelIs (paintComponent (graph), onOutline.x, onOutline.y, juce::Colour (0xff0000ff), 1));

    graph.setEnabled (false);
    EXPECT_TRUE (pixelIs (paintComponent (graph), onOutline.x, onOutline.y, juce::Colour (0xff0000b6), 1));

    graph.setEnabled (true);
    graph.setColour (tovi::LogGraphBase::outlineColourId, juce::Colour (0xff00ff00));
    graph.sendLookAndFeelChange();
    EXPECT_TRUE (pixelIs (paintComponent (graph), onOutline.x, onOutline.y, juce::Colour (0xff00ff00), 1));

    // Drawn through a scale, the background is drawn at the device's pixels, not enlarged.
    juce::Image big (juce::Image::ARGB, 1200, 384, true);
    {
        juce::Graphics g (big);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        graph.paintEntireComponent (g, true);
    }
    EXPECT_TRUE (pixelIs (big, 600, 20, juce::Colour (0xff00ff00), 1));
    EXPECT_TRUE (pixelIs (big, 600, 21, juce::Colour (0xff00ff00), 1));
    EXPECT_FALSE (pixelIs (big, 600, 22, juce::Colour (0xff00ff00), 40));
}
} // namespace

namespace
{
using namespace zorv::test;

/** Stands in for the window: keeps the areas that the graph asks to have repainted. */
struct RepaintRecorder : juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { areas.add (bounds); return false; }
    bool invalidate (const juce::Rectangle<int>& area) override { areas.add (area); return false; }
    void releaseResources() override {}

    juce::Rectangle<int> bounds;
    juce::RectangleList<int> areas;
};

int largestDifference (const juce::Image& a, const juce::Image& b)
{
    auto largest = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            largest = std::max ({ largest, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                  std::abs (p.getBlue() - q.getBlue()) });
        }
    return largest;
}

/** The largest difference of two pictures in what they lay over a window: colour and alpha
    as stored, premultiplied. (Read back unpremultiplied, one level of a half-transparent
    pixel can read as three.) */
int largestStoredDifference (const juce::Image& a, const juce::Image& b)
{
    const juce::Image::BitmapData p (a, juce::Image::BitmapData::readOnly), q (b, juce::Image::BitmapData::readOnly);
    auto largest = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto& u = *reinterpret_cast<const juce::PixelARGB*> (p.getPixelPointer (x, y));
            const auto& v = *reinterpret_cast<const juce::PixelARGB*> (q.getPixelPointer (x, y));
            largest = std::max ({ largest, std::abs (u.getRed() - v.getRed()), std::abs (u.getGreen() - v.getGreen()),
                                  std::abs (u.getBlue() - v.getBlue()), std::abs (u.getAlpha() - v.getAlpha()) });
        }
    return largest;
}

TEST_F (ControlsFixture, FramesRepaintWhereTheCurveMovedAndTheScreenKeepsUpWithIt)
{
    // A dynamic cut that the music moves, as in the editor's picture.
    auto dynamicEq = makeProcessor (48000.0);
    setParameter (*dynamicEq, ParameterIds::frequency, 1000.0f);
    setParameter (*dynamicEq, ParameterIds::q, 1.0f);
    setParameter (*dynamicEq, ParameterIds::gain, -12.0f);
    setParameter (*dynamicEq, ParameterIds::moddestination, 2.0f);
    juce::AudioBuffer<float> music (3, 48000);
    fillMusicLike (music, 48000.0);

    ZorvGraph graph (&dynamicEq->getAnalyser());
    graph.filterSource = dynamicEq.get();
    graph.setBounds (0, 0, 600, 192);
    graph.setVisible (true);
    graph.sendLookAndFeelChange();
    auto* window = new RepaintRecorder();
    window->bounds = graph.getLocalBounds();
    graph.setCachedComponentImage (window);

    juce::Image screen (juce::Image::ARGB, 600, 192, true);
    auto paintAsked = [&]
    {
        if (window->areas.isEmpty())
            return 0;
        juce::Graphics g (screen);
        g.reduceClipRegion (window->areas);
        graph.paintEntireComponent (g, true);
        auto pixels = 0;
        for (const auto& r : window->areas)
            pixels += r.getWidth() * r.getHeight();
        window->areas.clear();
        return pixels;
    };

    // Frames at the graph's rate, each after 16 ms of audio; `analysing` feeds the spectrum.
    auto position = 0;
    auto runFrames = [&] (int frames, bool analysing)
    {
        if (analysing)
            dynamicEq->editorOpened();
        auto pixels = 0;
        for (int i = 0; i < frames; ++i)
        {
            juce::AudioBuffer<float> block (music.getArrayOfWritePointers(), 3, position, 768);
            juce::MidiBuffer midi;
            dynamicEq->processBlock (block, midi);
            position = (position + 768) % (music.getNumSamples() - 768);
            graph.timerCallback();
            pixels += paintAsked();
        }
        if (analysing)
            dynamicEq->editorClosed();
        return pixels;
    };

    runFrames (1, false); // the first frame draws everything
    const auto area = graph.graphArea.getWidth() * graph.graphArea.getHeight();

    // Without new analyses only the curve moves: frames repaint a fraction of the area...
    const auto movingOnly = runFrames (60, false);
    EXPECT_GT (movingOnly, 0);
    EXPECT_LT (movingOnly, 60 * area / 4);

    // ... and what the screen shows stays what a whole paint shows now, to within the
    // smoothing of a curve moved by less than a third of a pixel (a missed repaint leaves
    // a whole curve behind: differences of the full contrast).
    auto fresh = [&] { return paintComponent (graph); };
    EXPECT_LT (largestDifference (screen, fresh()), 90);

    // New analyses redraw the whole area.
    runFrames (1, false);
    EXPECT_GE (runFrames (8, true), 2 * area);
    EXPECT_LT (largestDifference (screen, fresh()), 90);

    // Stopped audio: nothing moves, nothing is repainted.
    runFrames (1, false);
    auto stillFrames = 0;
    for (int i = 0; i < 10; ++i)
    {
        graph.timerCallback();
        stillFrames += paintAsked();
    }
    EXPECT_EQ (stillFrames, 0);
}

/** The graph painted through a scale, as on a screen with that many pixels per point. */
juce::Image paintScaled (juce::Component& c, float scale)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) c.getWidth() * scale),
                       juce::roundToInt ((float) c.getHeight() * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    c.paintEntireComponent (g, true);
    return image;
}

/** A scale, and whether the graph's background lets what lies behind it show through. */
struct PeakLineAtScale : ControlsFixture, ::testing::WithParamInterface<std::tuple<float, bool>> {};

TEST_P (PeakLineAtScale, KeptInTheBackgroundItIsWhatADrawingFromScratchShows)
{
    const auto scale = std::get<0> (GetParam());
    const auto translucent = std::get<1> (GetParam());
    auto prepare = [translucent] (ZorvGraph& g)
    {
        if (translucent)
            g.setColour (tovi::LogGraphBase::backgroundColourId, juce::Colour (0x80203040));
        g.sendLookAndFeelChange();
    };
    auto dynamicEq = makeProcessor (48000.0);
    juce::AudioBuffer<float> music (3, 48000);
    fillMusicLike (music, 48000.0);

    ZorvGraph graph (&dynamicEq->getAnalyser());
    graph.setBounds (0, 0, 600, 192);
    prepare (graph);

    // A graph that draws the analyser's current state from nothing, with the same peak hold.
    auto fromScratch = [&]
    {
        ZorvGraph other (&dynamicEq->getAnalyser());
        other.setBounds (graph.getBounds());
        prepare (other);
        other.analyserDisplay.peakHold = graph.analyserDisplay.peakHold;
        return paintScaled (other, scale);
    };

    // Every frame brings a new analysis and a higher peak somewhere: the graph redraws its
    // picture only around the columns where the peak line rose. A band left out or too
    // narrow leaves part of an old line behind: differences of the line's full contrast.
    dynamicEq->editorOpened();
    juce::Image screen;
    for (int frame = 0, position = 0; frame < 12; ++frame, position += 2048)
    {
        juce::AudioBuffer<float> block (music.getArrayOfWritePointers(), 3, position, 2048);
        juce::MidiBuffer midi;
        dynamicEq->processBlock (block, midi);
        screen = paintScaled (graph, scale);
    }
    dynamicEq->editorClosed();

    const auto peakLine = graph.analyserDisplay.getPeakLineY();
    ASSERT_EQ ((int) peakLine.size(), graph.graphArea.getWidth());
    EXPECT_LT (*std::min_element (peakLine.begin(), peakLine.end()), (float) graph.graphArea.getCentreY());
    // Partial paths smooth their edges to within a level of the whole path's, whatever the music.
    EXPECT_LE (largestStoredDifference (screen, fromScratch()), 1);

    // A cleared peak hold takes the line away everywhere at the next paint.
    graph.analyserDisplay.resetPeakHold();
    const auto cleared = paintScaled (graph, scale);
    EXPECT_GT (largestDifference (cleared, screen), 20);
    EXPECT_LE (largestStoredDifference (cleared, fromScratch()), 1);
}

INSTANTIATE_TEST_SUITE_P (Scales, PeakLineAtScale,
                          ::testing::Values (std::tuple (1.0f, false), std::tuple (1.5f, false),
                                             std::tuple (2.0f, false), std::tuple (1.0f, true)));

TEST_F (ControlsFixture, ZorvGraphShowsTheSpectrumAtOneFifthOpacity)
{
    auto dynamicEq = makeProcessor (48000.0);
    juce::AudioBuffer<float> music (3, 8 * 2048);
    fillMusicLike (music, 48000.0);

    ZorvGraph graph (&dynamicEq->getAnalyser());
    graph.setBounds (0, 0, 600, 192);
    graph.setColour (tovi::LogGraphBase::backgroundColourId, juce::Colours::black);
    graph.analyserDisplay.setColour (tovi::LogGraphBase::lineColourId, juce::Colours::white);
    graph.sendLookAndFeelChange();
    graph.setPreviewState (true, true); // no curve over the spectrum

    dynamicEq->editorOpened();
    for (int position = 0; position < music.getNumSamples(); position += 2048)
    {
        juce::AudioBuffer<float> block (music.getArrayOfWritePointers(), 3, position, 2048);
        juce::MidiBuffer midi;
        dynamicEq->processBlock (block, midi);
    }
    dynamicEq->editorClosed();
    const auto image = paintScaled (graph, 1.0f);

    // Pixels well inside the filled spectrum and off its peak line: white at 0.2 over black.
    const auto& fill = graph.analyserDisplay.getLivePath();
    const auto& peakY = graph.analyserDisplay.getPeakLineY();
    const auto area = graph.graphArea.reduced (3);
    ASSERT_EQ ((int) peakY.size(), graph.graphArea.getWidth());
    const auto inside = [&fill] (int x, int y)
    {
        return fill.contains ((float) x - 2.5f, (float) y + 0.5f) && fill.contains ((float) x + 3.5f, (float) y + 0.5f)
            && fill.contains ((float) x + 0.5f, (float) y - 2.5f);
    };

    std::map<int, int> greys; // grey level of the pixels under the spectrum, and how often each shows
    int under = 0;
    for (int x = area.getX(); x < area.getRight(); ++x)
        for (int y = area.getY(); y < area.getBottom(); ++y)
            if (inside (x, y) && std::abs ((float) y - peakY[(size_t) (x - graph.graphArea.getX())]) > 3.0f)
            {
                ++greys[image.getPixelAt (x, y).getRed()];
                ++under;
            }

    ASSERT_GT (under, 2000) << "the music filled too little of the graph";
    const auto common = std::max_element (greys.begin(), greys.end(), [] (auto& a, auto& b) { return a.second < b.second; });
    const auto atOneFifth = greys[50] + greys[51] + greys[52];
    EXPECT_GT (atOneFifth, under / 2) << atOneFifth << " of " << under << " pixels under the spectrum show grey level 51 (0.2); "
                                      << "the most common level is " << common->first;
    saveArtefact (image, "zorv-graph-spectrum.png");
}
} // namespace

namespace
{
using namespace zorv::test;

/** The graph as it paints without a picture of its background: fill, grid, labels and the
    spectrum's peak line drawn straight into the context at every paint. */
struct DirectlyPaintedGraph : ZorvGraph
{
    using ZorvGraph::ZorvGraph;

    void paint (juce::Graphics& g) override
    {
        const auto spectrumShown = isEnabled();
        if (spectrumShown)
            analyserDisplay.takeFrame();

        g.fillAll (backgroundColour);
        drawGridLines (g);
        drawFrequencyLabels (g);
        drawDecibelLabels (g, true);
        if (spectrumShown)
            analyserDisplay.drawPeakLine (g);
    }
};

/** The editor as its window shows it: through its own scale transform, inside a parent;
    all of it, or only what a repaint of an area (in the editor's coordinates) paints. */
juce::Image paintThroughTransform (juce::Component& editor, std::optional<juce::Rectangle<int>> area = {})
{
    juce::Component parent;
    parent.setSize (editor.getBoundsInParent().getRight(), editor.getBoundsInParent().getBottom());
    parent.addAndMakeVisible (editor);
    juce::Image image (juce::Image::ARGB, parent.getWidth(), parent.getHeight(), true);
    {
        juce::Graphics g (image);
        if (area.has_value())
            g.reduceClipRegion (area->transformedBy (editor.getTransform()));
        parent.paintEntireComponent (g, true);
    }
    parent.removeChildComponent (&editor);
    return image;
}

struct ScaleCase
{
    const char* name;
    const char* interfaceScale; // as stored in the settings file
    float hostScale;
};

void PrintTo (const ScaleCase& c, std::ostream* os) { *os << c.name; }

struct GraphInEditorAtScale : EditorFixture, ::testing::WithParamInterface<ScaleCase> {};

TEST_P (GraphInEditorAtScale, PaintsWhatADirectPaintShows)
{
    const auto& c = GetParam();
    processor->getSettingsFile().setValue ("scale", c.interfaceScale);
    editor->setScaleFactor (c.hostScale);
    const auto scale = editor->getInterfaceScale();
    ASSERT_FLOAT_EQ (scale, (float) juce::String (c.interfaceScale).getDoubleValue() * c.hostScale);

    // A curve, a spectrum and a peak line over the grid.
    setParameter (*processor, ParameterIds::gain, 9.0f);
    juce::AudioBuffer<float> music (3, 16384);
    fillMusicLike (music, 48000.0);
    for (int position = 0; position < music.getNumSamples(); position += 2048)
    {
        juce::AudioBuffer<float> block (music.getArrayOfWritePointers(), 3, position, 2048);
        juce::MidiBuffer midi;
        processor->processBlock (block, midi);
    }

    auto& graph = editor->getGraph();
    const auto shown = paintThroughTransform (*editor);
    ASSERT_EQ (shown.getWidth(), juce::roundToInt (600.0f * scale));
    ASSERT_FALSE (graph.analyserDisplay.getPeakLineY().empty());

    // Then a frame as the graph's timer asks for one: its plotting area alone.
    const auto plottingArea = graph.graphArea + graph.getPosition();
    const auto shownArea = paintThroughTransform (*editor, plottingArea);

    // The same place in the same editor, painted by a graph that draws everything directly.
    DirectlyPaintedGraph direct (&processor->getAnalyser());
    direct.filterSource = processor.get();
    editor->addAndMakeVisible (direct);
    direct.setBounds (graph.getBounds());
    direct.sendLookAndFeelChange();
    direct.analyserDisplay.peakHold = graph.analyserDisplay.peakHold;
    graph.setVisible (false);
    const auto expected = paintThroughTransform (*editor);
    const auto expectedArea = paintThroughTransform (*editor, plottingArea);
    graph.setVisible (true);
    editor->removeChildComponent (&direct);

    saveArtefact (shown, juce::String ("zorv-editor-scale-") + c.name + ".png");

    // A picture copied through part of a pixel spreads each 1-px line over three rows: a
    // difference of half the line's contrast.
    EXPECT_LE (largestDifference (shown, expected), 1);
    EXPECT_LE (largestDifference (shownArea, expectedArea), 1);
}

INSTANTIATE_TEST_SUITE_P (Editor, GraphInEditorAtScale, ::testing::Values (
    ScaleCase { "0.5", "0.5", 1.0f },
    ScaleCase { "0.75", "0.75", 1.0f },
    ScaleCase { "1", "1.0", 1.0f },
    ScaleCase { "1.25", "1.25", 1.0f },
    ScaleCase { "1.5", "1.5", 1.0f },
    ScaleCase { "2", "2.0", 1.0f },
    ScaleCase { "host1.25", "1.0", 1.25f },
    ScaleCase { "host1.75", "1.0", 1.75f }),
    [] (const auto& testInfo) { return juce::String (testInfo.param.name).replaceCharacter ('.', '_').toStdString(); });
} // namespace

namespace
{
using namespace zorv::test;

/** The centre of the rows of one image column that hold (about) the colour, in image
    coordinates (a row y covers y to y + 1); empty when no row does. */
std::optional<float> centreOfColour (const juce::Image& image, int x, juce::Range<int> rows, juce::Colour colour)
{
    auto first = -1, last = -1;
    for (int y = rows.getStart(); y < rows.getEnd(); ++y)
        if (pixelIs (image, x, y, colour, 12))
        {
            if (first < 0)
                first = y;
            last = y;
        }

    if (first < 0)
        return {};

    return (float) (first + last + 1) / 2.0f;
}

enum class Shown { liveCurve, modulatorCurveOnly, noCurve };

struct PaintedCurveCase
{
    const char* name;
    std::vector<std::pair<const char*, float>> settings;
    Shown shown;
    std::vector<double> frequencies; // where the painted curve is read
};

void PrintTo (const PaintedCurveCase& c, std::ostream* os) { *os << c.name; }

struct PaintedCurve : EditorFixture, ::testing::WithParamInterface<PaintedCurveCase> {};

TEST_P (PaintedCurve, LiesWhereTheFilterPutsItInTheEditorsPicture)
{
    const auto& c = GetParam();
    for (const auto& [id, value] : c.settings)
        setParameter (*processor, id, value);
    editor->handleUpdateNowIfNeeded();

    const auto image = paintComponent (*editor);
    saveArtefact (image, juce::String ("zorv-curve-") + c.name + ".png");
    const auto& graph = editor->getGraph();
    const auto area = graph.graphArea + graph.getPosition();
    const auto inside = area.reduced (1);
    const juce::Range<int> rows (inside.getY(), inside.getBottom());

    tarsik::BiquadCascade base, live, modulator;
    processor->copyFilterCascades (base, live, modulator);

    // The colours that the theme gives the curves: the live one the primary colour, the base
    // and modulator ones the text colour.
    const auto liveColour = graph.getLookAndFeel().findColour (tovi::ColourIds::primaryColourId);
    const auto otherColour = graph.getLookAndFeel().findColour (tovi::ColourIds::textColourId);

    if (c.shown == Shown::noCurve)
    {
        EXPECT_FALSE (areaContains (image, inside, liveColour, 12));
        EXPECT_FALSE (areaContains (image, inside, otherColour, 12));
        return;
    }

    const auto modulatorOnly = c.shown == Shown::modulatorCurveOnly;
    if (modulatorOnly)
        EXPECT_FALSE (areaContains (image, inside, liveColour, 12));

    const auto& drawn = modulatorOnly ? modulator : live;
    const auto colour = modulatorOnly ? otherColour : liveColour;
    for (auto frequency : c.frequencies)
    {
        SCOPED_TRACE (frequency);
        const auto column = juce::roundToInt (graph.frequencyToX (frequency));
        const auto magnitude = drawn.getMagnitudeForFrequency (graph.xToFrequency (column));
        const auto expectedY = (float) graph.getY() + graph.curveYForMagnitude (magnitude);
        ASSERT_TRUE (rows.contains ((int) expectedY));

        // Another curve in the same colour at this column would move the centre off it.
        const auto centre = centreOfColour (image, area.getX() + column, rows, colour);
        ASSERT_TRUE (centre.has_value()) << "no pixel of the theme's " << hex (colour) << " in column "
                                         << area.getX() + column << ", where the curve lies at y " << expectedY;
        EXPECT_NEAR (*centre, expectedY, 1.0f);
    }
}

// Without audio the envelope is at 0: a minimum of 100 % keeps the live filter at the settings.
// type / modtype choices: 0 High pass, 1 Low shelf, 2 Band pass, 3 Peak, 4 Notch, 5 High shelf, 6 Low pass.
INSTANTIATE_TEST_SUITE_P (ZorvGraph, PaintedCurve, ::testing::Values (
    PaintedCurveCase { "peak", { { "modminimum", 100.0f }, { "type", 3.0f }, { "frequency", 1000.0f }, { "q", 1.0f },
                                 { "gain", 12.0f } },
                       Shown::liveCurve, { 100.0, 500.0, 1000.0, 2000.0, 8000.0 } },
    PaintedCurveCase { "low_shelf", { { "modminimum", 100.0f }, { "type", 1.0f }, { "frequency", 500.0f },
                                      { "q", 0.707f }, { "gain", -9.0f } },
                       Shown::liveCurve, { 30.0, 300.0, 500.0, 900.0, 10000.0 } },
    PaintedCurveCase { "low_pass", { { "modminimum", 100.0f }, { "type", 6.0f }, { "frequency", 2000.0f }, { "q", 0.707f } },
                       Shown::liveCurve, { 200.0, 1000.0, 2000.0, 3000.0 } },
    // The base filter cuts 300 Hz by 12 dB: a base curve drawn there would show in the same colour.
    PaintedCurveCase { "preview_with_the_modulator_EQ",
                       { { "type", 3.0f }, { "frequency", 300.0f }, { "gain", -12.0f }, { "modpreview", 1.0f },
                         { "modeq", 1.0f }, { "modtype", 5.0f }, { "modfrequency", 2000.0f }, { "modgain", 12.0f } },
                       Shown::modulatorCurveOnly, { 100.0, 300.0, 2000.0, 12000.0 } },
    PaintedCurveCase { "preview_without_the_modulator_EQ",
                       { { "type", 3.0f }, { "frequency", 1000.0f }, { "gain", 12.0f }, { "modpreview", 1.0f } },
                       Shown::noCurve, {} },
    PaintedCurveCase { "enable_off", { { "type", 3.0f }, { "frequency", 1000.0f }, { "gain", 12.0f }, { "enable", 0.0f } },
                       Shown::noCurve, {} }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

/** Settings changed one after another with no audio through the instance, and the filter
    that the live curve must show then: the one the envelope's level (silence: 0) gives. */
struct CurveWithoutAudioCase
{
    const char* name;
    std::vector<std::pair<const char*, float>> settings;
    double frequency, q, gain; // of the peak filter shown
};

void PrintTo (const CurveWithoutAudioCase& c, std::ostream* os) { *os << c.name; }

struct LiveCurveWithoutAudio : EditorFixture, ::testing::WithParamInterface<CurveWithoutAudioCase> {};

TEST_P (LiveCurveWithoutAudio, ShowsTheFilterTheSettingsGiveAtTheEnvelopesLevel)
{
    const auto& c = GetParam();
    for (const auto& [id, value] : c.settings)
        setParameter (*processor, id, value);
    editor->handleUpdateNowIfNeeded();

    const auto image = paintComponent (*editor);
    saveArtefact (image, juce::String ("zorv-live-curve-without-audio-") + c.name + ".png");
    const auto& graph = editor->getGraph();
    const auto area = graph.graphArea + graph.getPosition();
    const juce::Range<int> rows (area.getY() + 1, area.getBottom() - 1);
    const auto liveColour = graph.getLookAndFeel().findColour (tovi::ColourIds::primaryColourId);

    // The peak of the live curve: the middle of the columns where its colour reaches highest.
    auto top = rows.getEnd();
    std::vector<int> highest;
    for (int column = 1; column < area.getWidth() - 1; ++column)
    {
        for (int y = rows.getStart(); y < juce::jmin (top + 1, rows.getEnd()); ++y)
        {
            if (! pixelIs (image, area.getX() + column, y, liveColour, 12))
                continue;
            if (y < top)
                highest.clear();
            top = y;
            highest.push_back (column);
            break;
        }
    }
    ASSERT_FALSE (highest.empty()) << "no live curve in the graph";
    const auto peakColumn = (highest.front() + highest.back()) / 2.0;
    EXPECT_NEAR (graph.xToFrequency (peakColumn) / c.frequency, 1.0, 0.05)
        << "the live curve peaks at " << graph.xToFrequency (peakColumn) << " Hz";

    tarsik::BiquadCascade expected;
    expected.prepare (processor->getCurrentSampleRate(), BiquadType::peak, c.frequency, c.q, c.gain, false);
    for (auto frequency : { 0.25 * c.frequency, 0.7 * c.frequency, c.frequency, 1.4 * c.frequency, 4.0 * c.frequency })
    {
        SCOPED_TRACE (frequency);
        const auto column = juce::roundToInt (graph.frequencyToX (frequency));
        const auto magnitude = expected.getMagnitudeForFrequency (graph.xToFrequency (column));
        const auto expectedY = (float) graph.getY() + graph.curveYForMagnitude (magnitude);
        const auto centre = centreOfColour (image, area.getX() + column, rows, liveColour);
        ASSERT_TRUE (centre.has_value()) << "no live curve in column " << area.getX() + column;
        EXPECT_NEAR (*centre, expectedY, 1.0f);
    }
}

// moddestination: 0 Freq, 1 Q, 2 Gain. Minimum 50 % of a 1 kHz base puts the floor at 490 Hz.
INSTANTIATE_TEST_SUITE_P (ZorvGraph, LiveCurveWithoutAudio, ::testing::Values (
    CurveWithoutAudioCase { "frequency_at_full_minimum",
                            { { "modminimum", 100.0f }, { "q", 2.0f }, { "gain", 12.0f }, { "frequency", 1000.0f } },
                            1000.0, 2.0, 12.0 },
    CurveWithoutAudioCase { "q_at_full_minimum",
                            { { "moddestination", 1.0f }, { "modminimum", 100.0f }, { "gain", 12.0f },
                              { "frequency", 1000.0f }, { "q", 4.0f } },
                            1000.0, 4.0, 12.0 },
    CurveWithoutAudioCase { "gain_at_full_minimum",
                            { { "moddestination", 2.0f }, { "modminimum", 100.0f }, { "q", 2.0f },
                              { "frequency", 1000.0f }, { "gain", 12.0f } },
                            1000.0, 2.0, 12.0 },
    CurveWithoutAudioCase { "minimum_raised_after_the_frequency",
                            { { "q", 2.0f }, { "gain", 12.0f }, { "frequency", 1000.0f }, { "modminimum", 100.0f } },
                            1000.0, 2.0, 12.0 },
    CurveWithoutAudioCase { "frequency_chosen_at_half_minimum",
                            { { "moddestination", 1.0f }, { "modminimum", 50.0f }, { "q", 2.0f }, { "gain", 12.0f },
                              { "frequency", 1000.0f }, { "moddestination", 0.0f } },
                            490.0, 2.0, 12.0 },
    // Inverted, the envelope's level of 0 gives the base value.
    CurveWithoutAudioCase { "inverse_at_no_minimum",
                            { { "inverse", 1.0f }, { "q", 2.0f }, { "gain", 12.0f }, { "frequency", 1000.0f } },
                            1000.0, 2.0, 12.0 },
    CurveWithoutAudioCase { "inverse_turned_on_last",
                            { { "q", 2.0f }, { "gain", 12.0f }, { "frequency", 1000.0f }, { "inverse", 1.0f } },
                            1000.0, 2.0, 12.0 },
    // A type or routing hands the channel filters the user's settings before the envelope's.
    CurveWithoutAudioCase { "type_chosen_at_half_minimum",
                            { { "modminimum", 50.0f }, { "q", 2.0f }, { "gain", 12.0f }, { "frequency", 1000.0f },
                              { "type", 2.0f }, { "type", 3.0f } },
                            490.0, 2.0, 12.0 },
    CurveWithoutAudioCase { "routing_chosen_at_half_minimum",
                            { { "modminimum", 50.0f }, { "q", 2.0f }, { "gain", 12.0f }, { "frequency", 1000.0f },
                              { "midside", 3.0f } },
                            490.0, 2.0, 12.0 }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

/** How much of one image column the curve covers, in pixels: each pixel's share of the
    curve's colour over what the same pixel shows without the curve. */
float curveCoverage (const juce::Image& withCurve, const juce::Image& without, int x, juce::Range<int> rows,
                     juce::Colour colour)
{
    auto covered = 0.0f;
    for (int y = rows.getStart(); y < rows.getEnd(); ++y)
    {
        const auto shown = withCurve.getPixelAt (x, y), under = without.getPixelAt (x, y);
        // The channel in which the curve differs most from what lies under it.
        const std::pair<int, int> channels[] = { { shown.getRed() - under.getRed(), colour.getRed() - under.getRed() },
                                                 { shown.getGreen() - under.getGreen(), colour.getGreen() - under.getGreen() },
                                                 { shown.getBlue() - under.getBlue(), colour.getBlue() - under.getBlue() } };
        const auto widest = *std::max_element (std::begin (channels), std::end (channels),
                                               [] (auto a, auto b) { return std::abs (a.second) < std::abs (b.second); });
        if (std::abs (widest.second) >= 32)
            covered += juce::jlimit (0.0f, 1.0f, (float) widest.first / (float) widest.second);
    }
    return covered;
}

// The live curve is drawn 3 px thick: at its top, where it runs level, it covers three rows
// of its column.
TEST_F (EditorFixture, LiveCurveIsThreePixelsThickWhereItRunsLevel)
{
    for (const auto& [id, value] : { std::pair { "type", 3.0f }, { "frequency", 1500.0f }, { "q", 1.0f }, { "gain", 9.0f } })
        setParameter (*processor, id, value);
    editor->handleUpdateNowIfNeeded();
    const auto withCurve = paintComponent (*editor);
    saveArtefact (withCurve, "zorv-curve-thickness.png");

    // Preview without the modulator EQ draws no curve over the same background.
    setParameter (*processor, "modpreview", 1.0f);
    editor->handleUpdateNowIfNeeded();
    const auto without = paintComponent (*editor);

    // The live filter's peak (away from the base curve's: the envelope has moved it).
    tarsik::BiquadCascade base, live, modulator;
    processor->copyFilterCascades (base, live, modulator);
    const auto& graph = editor->getGraph();
    auto peakColumn = 0;
    auto peak = 0.0;
    for (int column = 0; column < graph.graphArea.getWidth(); ++column)
        if (const auto m = live.getMagnitudeForFrequency (graph.xToFrequency (column)); m > peak)
        {
            peak = m;
            peakColumn = column;
        }

    const auto area = graph.graphArea + graph.getPosition();
    const auto x = area.getX() + peakColumn;
    const auto y = juce::roundToInt ((float) graph.getY() + graph.curveYForMagnitude (peak));
    const auto colour = graph.getLookAndFeel().findColour (tovi::ColourIds::primaryColourId);
    const juce::Range<int> rows (y - 6, y + 6);
    ASSERT_TRUE (area.reduced (1).contains (x, y)) << x << ", " << y;

    EXPECT_NEAR (curveCoverage (withCurve, without, x, rows, colour), 3.0f, 0.3f) << "column " << x << ", row " << y;
}

/** One of the graph's two decibel scales: the filter's in the left margin, the spectrum's in
    the right one, each on its own axis over the same area. */
struct DecibelScaleCase
{
    const char* name;
    bool rightSide;
    std::vector<int> labels; // top to bottom
    int minDecibels, maxDecibels;
    float textAlpha;         // of the theme's text colour
};

void PrintTo (const DecibelScaleCase& c, std::ostream* os) { *os << c.name; }

struct DecibelScale : EditorFixture, ::testing::WithParamInterface<DecibelScaleCase> {};

TEST_P (DecibelScale, LabelsItsAxisInItsMarginOfTheEditorsGraph)
{
    const auto& c = GetParam();
    const auto image = paintComponent (*editor);
    saveArtefact (image, "zorv-graph-decibel-scales.png");

    auto& graph = editor->getGraph();
    const auto area = graph.graphArea + graph.getPosition();
    const auto background = graph.getLookAndFeel().findColour (tovi::LogGraphBase::backgroundColourId);
    const auto text = graph.getLookAndFeel().findColour (tovi::LogGraphBase::textColourId);

    // The margin beside the area, down to where the frequency labels begin.
    const auto margin = c.rightSide ? juce::Rectangle<int>::leftTopRightBottom (area.getRight() + 1, graph.getY(),
                                                                                 graph.getRight(), area.getBottom() + 3)
                                    : juce::Rectangle<int>::leftTopRightBottom (graph.getX(), graph.getY(),
                                                                                 area.getX() - 1, area.getBottom() + 3);
    std::vector<bool> rows ((size_t) image.getHeight(), false), columns ((size_t) image.getWidth(), false);
    auto brightest = background;
    for (int y = margin.getY(); y < margin.getBottom(); ++y)
        for (int x = margin.getX(); x < margin.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            if (! pixelIs (image, x, y, background, 12))
                rows[(size_t) y] = columns[(size_t) x] = true;
            if (p.getBrightness() > brightest.getBrightness())
                brightest = p;
        }

    const auto labels = clustersOf (rows, 3);
    ASSERT_EQ (labels.size(), c.labels.size()) << "labels in the margin of the " << c.name << " scale";

    auto font = tovi::getToviLookAndFeel (graph).getFont (8.0f);
    for (size_t i = 0; i < labels.size(); ++i)
    {
        const auto v = c.labels[i];
        SCOPED_TRACE (v);
        EXPECT_NEAR (labels[i].centre(), expectedY (area.getY(), area.getHeight(), v, c.minDecibels, c.maxDecibels), 2.0);

        // The label's own text: its width in the label font.
        auto left = margin.getRight();
        auto right = margin.getX() - 1;
        for (int y = labels[i].first; y <= labels[i].last; ++y)
            for (int x = margin.getX(); x < margin.getRight(); ++x)
                if (! pixelIs (image, x, y, background, 12))
                {
                    left = std::min (left, x);
                    right = std::max (right, x);
                }
        EXPECT_NEAR (right - left + 1, font.getStringWidthFloat (juce::String (v)), 3.0);
    }

    // Set 4 px off the area: left-justified on the right, right-justified on the left.
    const auto inked = clustersOf (columns, 30);
    ASSERT_EQ (inked.size(), 1u);
    if (c.rightSide)
        EXPECT_NEAR (inked[0].first, area.getRight() + 4, 1.0);
    else
        EXPECT_NEAR (inked[0].last, area.getX() - 5, 1.0);

    // Where a glyph covers its pixel fully, the text colour shows at its alpha.
    const auto expected = background.interpolatedWith (text, c.textAlpha);
    EXPECT_NEAR (brightest.getRed(), expected.getRed(), 12);
    EXPECT_NEAR (brightest.getGreen(), expected.getGreen(), 12);
    EXPECT_NEAR (brightest.getBlue(), expected.getBlue(), 12);
}

INSTANTIATE_TEST_SUITE_P (ZorvGraph, DecibelScale, ::testing::Values (
    DecibelScaleCase { "filter_left", false, { 18, 12, 6, 0, -6, -12, -18 }, -18, 18, 1.0f },
    DecibelScaleCase { "spectrum_right", true, { 0, -12, -24, -36, -48, -60 }, -60, 0, 128.0f / 255.0f }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST_F (ControlsFixture, ZorvGraphWithAnAreaOfNoHeightPaintsItsBackgroundAndNoCurve)
{
    auto dynamicEq = makeProcessor (48000.0);
    setParameter (*dynamicEq, ParameterIds::gain, 12.0f);

    // 40 px leave no height between the margins (10 above, 30 below), but 540 columns.
    ZorvGraph graph (&dynamicEq->getAnalyser());
    graph.filterSource = dynamicEq.get();
    graph.setBounds (0, 0, 600, 40);
    graph.sendLookAndFeelChange();
    ASSERT_EQ (graph.graphArea.getWidth(), 540);
    ASSERT_EQ (graph.graphArea.getHeight(), 0);

    for (auto height : { 40, 192, 40 }) // also after curves were drawn at a height
    {
        SCOPED_TRACE (height);
        graph.setSize (600, height);
        const auto image = paintComponent (graph);
        auto otherPixels = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                otherPixels += image.getPixelAt (x, y) == graph.backgroundColour ? 0 : 1;
        EXPECT_EQ (otherPixels == 0, height == 40);
        EXPECT_EQ (areaContains (image, image.getBounds(), graph.liveCurveColour, 0), height != 40);
    }
}
} // namespace
