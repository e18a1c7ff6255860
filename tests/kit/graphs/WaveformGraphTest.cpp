#include "tests/kit/graphs/MeterTestSupport.h"

#include "kit/graphs/MeterDrawing.h"
#include "kit/graphs/WaveformGraph.h"

using namespace zorv::test;

namespace
{
using Trace = tovi::WaveformGraphSource::Trace;

void pushConstant (Trace& trace, float level, int samples)
{
    auto buffer = silentBuffer (1, samples);
    juce::FloatVectorOperations::fill (buffer.getWritePointer (0), level, samples);
    trace.push (juce::dsp::AudioBlock<float> (buffer), 1.0f);
}
} // namespace

// The graph's colours come from the theme.
using WaveformGraphSource = MeterFixture;

TEST_F (WaveformGraphSource, DecimationAndRelease)
{
    tovi::WaveformGraphSource source;
    source.addTrace (juce::Colours::red, 0, 0.0f);
    source.prepare (48000.0, 10.0f);

    tovi::WaveformGraph graph (&source);
    graph.setSize (500, 100);   // 470 columns after the label margin
    EXPECT_EQ (source.getSnapshot (0).values.size(), 470);
    EXPECT_EQ (source.getDecimation (0), 1021);

    // 100 columns a second; release 0 keeps each column at its own peak, 1000 ms falls
    // 40 dB per second of columns.
    for (auto releaseMs : { 0.0f, 1000.0f })
    {
        SCOPED_TRACE (releaseMs);
        Trace trace (juce::Colours::red, 0, releaseMs);
        trace.setSampleRate (1000.0, 2.0f);
        trace.setWidth (200);
        ASSERT_EQ (trace.decimation, 10);

        pushConstant (trace, 1.0f, 10);
        pushConstant (trace, 0.0f, 1000);

        EXPECT_FLOAT_EQ (trace.values[0], 0.0f);
        EXPECT_EQ (trace.writeIndex, 101);

        if (releaseMs == 0.0f)
            EXPECT_EQ (trace.values[100], -100.0f);
        else
            EXPECT_NEAR (trace.values[100], -40.0f, 0.01f);
    }
}

TEST_F (WaveformGraphSource, MixOfChannelsGainWrapAndClear)
{
    Trace trace (juce::Colours::red, 1, 0.0f);
    trace.setSampleRate (100.0, 1.0f);
    trace.setWidth (10);
    ASSERT_EQ (trace.decimation, 10);

    auto stereo = silentBuffer (2, 10);
    stereo.setSample (1, 4, -0.5f);
    trace.push (juce::dsp::AudioBlock<float> (stereo), 2.0f);
    EXPECT_FLOAT_EQ (trace.values[0], 0.0f);   // |-0.5| * 2

    auto mono = silentBuffer (1, 95);
    trace.push (juce::dsp::AudioBlock<float> (mono), 1.0f);
    EXPECT_EQ (trace.writeIndex, 0);             // ten columns written: wrapped
    EXPECT_EQ (trace.sampleCounter, 5);

    trace.setCurrentValue (0.1f);
    EXPECT_FLOAT_EQ (trace.values[0], -20.0f);
    EXPECT_EQ (trace.writeIndex, 0);

    trace.setWidth (10);                         // same width keeps the history
    EXPECT_FLOAT_EQ (trace.values[0], -20.0f);
    trace.setWidth (12);
    EXPECT_EQ (trace.values[0], -std::numeric_limits<float>::infinity());

    trace.values.set (3, 0.0f);
    trace.clear();
    EXPECT_EQ (trace.values[3], -std::numeric_limits<float>::infinity());
}

TEST_F (WaveformGraphSource, WithoutADecimationEverySampleIsAColumn)
{
    const auto dB = [] (float level) { return (float) tovi::meterdrawing::decibelsFloored (level); };

    // No rate or span yet: a column per sample, and no time for a release to fall over.
    Trace unprepared (juce::Colours::red, 0, 100.0f);
    unprepared.setWidth (100);
    EXPECT_EQ (unprepared.decimation, 0);
    pushConstant (unprepared, 0.5f, 30);
    pushConstant (unprepared, 0.1f, 20);
    EXPECT_EQ (unprepared.writeIndex, 50);
    EXPECT_EQ (unprepared.values[29], dB (0.5f));
    EXPECT_EQ (unprepared.values[30], dB (0.1f));
    EXPECT_EQ (unprepared.values[49], dB (0.1f));
    EXPECT_EQ (unprepared.values[50], -std::numeric_limits<float>::infinity());

    // A rate but no span: a column per sample, and a 1 ms release falls 40 dB over the
    // 48 columns of 1 ms.
    Trace unspanned (juce::Colours::red, 0, 1.0f);
    unspanned.setSampleRate (48000.0, 0.0f);
    unspanned.setWidth (100);
    EXPECT_EQ (unspanned.decimation, 0);
    pushConstant (unspanned, 1.0f, 1);
    pushConstant (unspanned, 0.0f, 48);
    EXPECT_EQ (unspanned.writeIndex, 49);
    EXPECT_EQ (unspanned.values[0], 0.0f);
    EXPECT_NEAR (unspanned.values[48], -40.0f, 0.01f);
}

TEST_F (WaveformGraphSource, NarrowTracesAndMissingTracesTakeNoInput)
{
    Trace narrow (juce::Colours::red, 0, 100.0f);
    narrow.setSampleRate (48000.0, 1.0f);
    narrow.setWidth (0);
    pushConstant (narrow, 0.5f, 1000);
    EXPECT_EQ (narrow.values.size(), 0);

    tovi::WaveformGraphSource source;
    auto block = silentBuffer (1, 16);
    source.push (3, juce::dsp::AudioBlock<float> (block), 1.0f);   // no such trace
    EXPECT_TRUE (source.getSnapshot (3).values.isEmpty());
}

//==============================================================================
struct WaveformGraphPaint : MeterFixture
{
    WaveformGraphPaint()
    {
        source.addTrace (tovi::ColourIds::primaryColourId, 0, 0.0f);
        source.addTrace (juce::Colours::yellow, 1, 0.0f);
        source.prepare (1000.0, 3.7f);   // 10 samples per column over 370 columns
    }

    juce::Colour background() const { return colour (tovi::WaveformGraph::backgroundColourId); }
    juce::Colour cursor() const { return colour (tovi::WaveformGraph::cursorColourId); }

    tovi::WaveformGraphSource source;
};

TEST_F (WaveformGraphPaint, GridTracesCursorAndTrail)
{
    tovi::WaveformGraph graph (&source);
    graph.setSize (400, 94);
    ASSERT_EQ (source.getDecimation (0), 10);

    EXPECT_EQ (graph.yForDecibels (8.0f, 94), 0);
    EXPECT_EQ (graph.yForDecibels (20.0f, 94), 0);
    EXPECT_EQ (graph.yForDecibels (-39.0f, 94), 94);
    EXPECT_EQ (graph.yForDecibels (-60.0f, 94), 94);
    EXPECT_EQ (graph.yForDecibels (-std::numeric_limits<float>::infinity(), 94), 94);
    EXPECT_EQ (graph.yForDecibels (-6.0f, 94), 28);   // 94 - 94 * 33 / 47

    // 300 columns: -6 dB, then -24 dB on the filled trace; the line trace at -12 dB.
    auto loud = silentBuffer (1, 1500);
    juce::FloatVectorOperations::fill (loud.getWritePointer (0), decibelsToGain (-6.0), 1500);
    auto quiet = silentBuffer (1, 1500);
    juce::FloatVectorOperations::fill (quiet.getWritePointer (0), decibelsToGain (-24.0), 1500);
    auto line = silentBuffer (1, 3000);
    juce::FloatVectorOperations::fill (line.getWritePointer (0), decibelsToGain (-12.0), 3000);
    source.push (0, juce::dsp::AudioBlock<float> (loud), 1.0f);
    source.push (0, juce::dsp::AudioBlock<float> (quiet), 1.0f);
    source.push (1, juce::dsp::AudioBlock<float> (line), 1.0f);

    const auto image = paintComponent (graph);
    saveArtefact (image, "waveform-graph", 2);

    const auto primary = colour (tovi::ColourIds::primaryColourId);
    const auto lineY = graph.yForDecibels (-12.0f, 94);

    // Filled columns from their level down (the gradient starts at the trace colour); column
    // 145 lies past the trail.
    EXPECT_TRUE (pixelIs (image, 145, 27, background(), 4));
    const auto bottom = primary.withBrightness (primary.getBrightness() * 0.5f);
    EXPECT_TRUE (pixelIs (image, 145, 28, primary.interpolatedWith (bottom, 28.0f / 94.0f), 3));
    EXPECT_TRUE (pixelIs (image, 145, 92, primary.interpolatedWith (bottom, 92.0f / 94.0f), 3));
    EXPECT_TRUE (pixelIs (image, 145, 93, background(), 0));   // the outline
    EXPECT_TRUE (pixelIs (image, 200, graph.yForDecibels (-24.0f, 94) - 3, background(), 4));
    // The line trace.
    EXPECT_TRUE (areaContains (image, { 200, lineY - 1, 1, 3 }, juce::Colours::yellow.interpolatedWith (background(), 0.5f), 20));
    // Cursor at the last trace's write index (300), then the trail hiding the oldest data.
    EXPECT_TRUE (pixelIs (image, 300, 50, cursor(), 1));
    EXPECT_TRUE (pixelIs (image, 301, 50, background(), 1));
    EXPECT_TRUE (pixelIs (image, 301, lineY, background(), 1));
    // The 200-column trail wraps to the start (to column 130) and fades: the line is dimmer
    // at column 5 than past the trail's end.
    EXPECT_LT (image.getPixelAt (5, lineY).getRed() + 40, image.getPixelAt (140, lineY).getRed());
    // Grid labels on the right.
    EXPECT_TRUE (areaContains (image, { 375, graph.yForDecibels (0.0f, 94) - 6, 20, 12 }, cursor(), 60));
}

TEST_F (WaveformGraphPaint, DisabledNarrowAndEmptyGraphs)
{
    auto block = silentBuffer (1, 500);
    juce::FloatVectorOperations::fill (block.getWritePointer (0), 0.5f, 500);

    {
        juce::Component parent;
        tovi::WaveformGraph graph (&source);
        parent.addAndMakeVisible (graph);
        graph.setSize (200, 60);
        source.push (0, juce::dsp::AudioBlock<float> (block), 1.0f);
        parent.setEnabled (false);
        const auto image = paintComponent (graph);
        // Grid only: no trace, cursor or outline; grid rows stop 30 px before the right edge.
        EXPECT_TRUE (pixelIs (image, 10, 50, background(), 0));
        EXPECT_TRUE (pixelIs (image, 0, 50, background(), 0));
        const auto row = graph.yForDecibels (-30.0f, 60);
        const auto dimmed = tovi::meterdrawing::dimmed (cursor());
        EXPECT_TRUE (pixelIs (image, 169, row, background().overlaidWith (dimmed.withAlpha ((juce::uint8) 26)), 1));
        EXPECT_TRUE (areaContains (image, { 175, graph.yForDecibels (0.0f, 60) - 5, 20, 10 }, dimmed, 8));
        EXPECT_FALSE (areaContains (image, { 175, 0, 25, 60 }, cursor(), 8));
        EXPECT_TRUE (pixelIs (image, 170, row, background(), 0));
        saveArtefact (image, "waveform-graph-disabled", 2);
    }

    for (auto size : { juce::Point<int> (30, 60), juce::Point<int> (10, 60), juce::Point<int> (0, 0), juce::Point<int> (200, 0) })
    {
        tovi::WaveformGraph graph (&source);
        graph.setSize (size.x, size.y);
        source.push (0, juce::dsp::AudioBlock<float> (block), 1.0f);
        paintComponent (graph);
        EXPECT_EQ (source.getSnapshot (0).values.size(), juce::jmax (0, size.x - 30));
    }

    tovi::WaveformGraph withoutSource (nullptr);
    withoutSource.setSize (100, 50);
    paintComponent (withoutSource);
}
