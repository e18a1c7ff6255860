/*
 * Checks a stereo correlation measurement and the meter that draws it. A source is prepared with a
 * sample rate and then fed buffers: a completed window of samples can set a new target, and the
 * reading ramps there from its starting value of +1. A test that expects a settled reading
 * therefore pushes enough samples for the first window and the whole ramp. The paint tests hand a
 * source to a meter by pointer, paint the meter into an image and test single pixels and areas of
 * it.
 */
#include "tests/kit/graphs/MeterTestSupport.h"

#include "kit/graphs/CorrelationMeter.h"
#include "kit/graphs/MeterDrawing.h"

using namespace zorv::test;

namespace
{
// Takes channel 0 of each argument and ignores any others. The length comes from the left buffer,
// so the right one must hold at least as many samples.
juce::AudioBuffer<float> stereoOf (const juce::AudioBuffer<float>& left, const juce::AudioBuffer<float>& right)
{
    juce::AudioBuffer<float> buffer (2, left.getNumSamples());
    buffer.copyFrom (0, 0, left, 0, 0, left.getNumSamples());
    buffer.copyFrom (1, 0, right, 0, 0, left.getNumSamples());
    return buffer;
}
} // namespace

TEST (CorrelationSource, ReadsKnownSignals)
{
    const auto sine = sineBuffer (1, 48000, 48000.0, 440.0, 0.5f);
    auto inverted = sine;
    inverted.applyGain (-1.0f);
    const auto noise = noiseBuffer (2, 48000, 0.5f);
    const auto silence = silentBuffer (1, 48000);

    struct Case
    {
        const char* name;
        juce::AudioBuffer<float> buffer;
        // A tolerance of 0 demands exact equality, for the cases where the reading must stay at
        // its starting value.
        float expected, tolerance;
    };

    // One second of signal leaves time for the first window of 479 samples and the ramp. The noise
    // case needs a wide tolerance: over 479 independent samples a correlation scatters by about 1
    // / sqrt (479) = 0.046 around 0, and 0.15 is roughly three times that.
    const Case cases[] = {
        { "the same signal on both channels", stereoOf (sine, sine), 1.0f, 1.0e-4f },
        { "a mono buffer counts as both channels", sine, 1.0f, 1.0e-4f },
        { "left equal to minus right", stereoOf (sine, inverted), -1.0f, 1.0e-4f },
        { "uncorrelated noise", noise, 0.0f, 0.15f },
        { "silence", stereoOf (silence, silence), 1.0f, 0.0f },
        { "one silent channel", stereoOf (sine, silence), 1.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new source for each case, so that no reading carries over from the case before.
        tovi::CorrelationSource source;
        source.prepare (48000.0);
        source.push (c.buffer);
        EXPECT_NEAR (source.getCorrelation(), c.expected, c.tolerance);
    }
}

TEST (CorrelationSource, WindowAndRampLengths)
{
    tovi::CorrelationSource source;
    source.prepare (44100.0);
    // One sample less than a hundredth of the rate: 441 - 1 = 440 here, and 480 - 1 = 479 at 48
    // kHz.
    EXPECT_EQ (source.getWindowLength(), 440);
    source.prepare (48000.0);
    EXPECT_EQ (source.getWindowLength(), 479);

    // A new value (-1) is the target once the first window of 440 samples is complete,
    // then ramps in linearly over 22050 samples.
    source.prepare (44100.0);
    // One window plus half the ramp: 1 - 2 * 11025 / 22050 = 0. Later windows finish during the
    // ramp and give -1 again, which must not restart it. A ramp restarted from the current value
    // at each window would still read about 0.21 here.
    auto sine = sineBuffer (1, 440 + 11025, 44100.0, 441.0, 0.5f);
    auto inverted = sine;
    inverted.applyGain (-1.0f);
    source.push (stereoOf (sine, inverted));
    EXPECT_NEAR (source.getCorrelation(), 0.0f, 0.001f);

    // The other half of the ramp. The sine starts again at phase 0, but the jump does no harm,
    // since the right channel stays the exact negative of the left.
    auto rest = sineBuffer (1, 11025, 44100.0, 441.0, 0.5f);
    auto restInverted = rest;
    restInverted.applyGain (-1.0f);
    source.push (stereoOf (rest, restInverted));
    EXPECT_NEAR (source.getCorrelation(), -1.0f, 1.0e-5f);
}

TEST (CorrelationSource, UnpreparedAndEmptyBuffersChangeNothing)
{
    tovi::CorrelationSource source;
    source.push (sineBuffer (2, 512, 48000.0, 440.0, 0.5f));
    EXPECT_EQ (source.getCorrelation(), 1.0f);

    source.prepare (48000.0);
    source.push (juce::AudioBuffer<float>());
    EXPECT_EQ (source.getCorrelation(), 1.0f);

    // A window holding a non-finite sample gives no new value: the ramp keeps its target of
    // +1 through the samples after it.
    for (const auto bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        SCOPED_TRACE (bad);
        source.prepare (48000.0);
        // The bad sample at index 100 lies inside the first window of 479. The 200 samples after
        // that window give a wrong target time to move the reading.
        auto broken = sineBuffer (2, 479 + 200, 48000.0, 440.0, 0.5f);
        broken.setSample (1, 100, bad);
        source.push (broken);
        // The exact comparison also catches a reading that became NaN, because NaN equals nothing.
        EXPECT_EQ (source.getCorrelation(), 1.0f);
    }
}

TEST (CorrelationSource, UnusableSampleRatesLeaveAnEmptyWindow)
{
    const double rates[] = { 0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() };

    const auto sine = sineBuffer (1, 48000, 48000.0, 440.0, 0.5f);
    auto inverted = sine;
    inverted.applyGain (-1.0f);
    const auto opposed = stereoOf (sine, inverted), same = stereoOf (sine, sine);

    for (const auto rate : rates)
    {
        SCOPED_TRACE (rate);
        tovi::CorrelationSource source;
        source.prepare (48000.0);
        source.push (opposed);
        const auto before = source.getCorrelation();
        // The next steps depend on this reading: equal channels pull towards +1, so only a meter
        // that stands elsewhere can show that they were ignored.
        ASSERT_NEAR (before, -1.0f, 1.0e-5f);

        // Nothing is measured: the meter keeps showing the last value.
        source.prepare (rate);
        // The empty window must not reset the reading either, which is compared exactly with the
        // value from before the call.
        EXPECT_EQ (source.getWindowLength(), 0);
        source.push (same);
        EXPECT_EQ (source.getCorrelation(), before);

        // Prepared again at a usable rate, it measures as before.
        source.prepare (48000.0);
        EXPECT_EQ (source.getWindowLength(), 479);
        source.push (opposed);
        EXPECT_NEAR (source.getCorrelation(), -1.0f, 1.0e-5f);
    }
}

//==============================================================================
using CorrelationMeterPaint = MeterFixture;

TEST_F (CorrelationMeterPaint, MarkerBarAndLabels)
{
    const auto text = colour (tovi::CorrelationMeter::textColourId);
    const auto background = colour (tovi::CorrelationMeter::backgroundColourId);

    auto sine = sineBuffer (1, 48000, 48000.0, 440.0, 0.5f);
    auto inverted = sine;
    inverted.applyGain (-1.0f);

    struct Case
    {
        const char* name;
        juce::AudioBuffer<float> buffer;
        // The left edge of the marker. It travels over the width less its own 2 px, so +1 gives
        // 200 - 2 = 198.
        int markerX;
    };

    const Case cases[] = {
        { "-1 puts the marker at x = 0", stereoOf (sine, inverted), 0 },
        { "+1 puts it at width - 2", stereoOf (sine, sine), 198 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        tovi::CorrelationSource source;
        source.prepare (48000.0);
        source.push (c.buffer);

        // The meter keeps to a source declared before it, so the source is destroyed after the
        // meter.
        tovi::CorrelationMeter meter (&source);
        meter.setSize (200, 30);
        const auto image = paintComponent (meter);

        // The marker outline: 2 px wide, 14 high, in the text colour.
        EXPECT_TRUE (pixelIs (image, c.markerX, 0, text, 1));
        // The corner opposite the first one: column 1 of 0 to 1 and row 13 of 0 to 13.
        EXPECT_TRUE (pixelIs (image, c.markerX + 1, 13, text, 1));
        // Gradient bar between the marker's edges, centre line, background below the bar.
        EXPECT_TRUE (pixelIs (image, 50, 6, colour (tovi::CorrelationMeter::outOfPhaseColourId)
                                            .interpolatedWith (colour (tovi::CorrelationMeter::middleColourId), 0.5f), 12));
        // The centre line at x = 100.0 covers half of pixels 99 and 100.
        EXPECT_TRUE (pixelIs (image, 100, 7, text.interpolatedWith (colour (tovi::CorrelationMeter::middleColourId), 0.5f), 6));
        EXPECT_TRUE (pixelIs (image, 50, 14, background, 0));
        // Labels along the bottom.
        EXPECT_TRUE (areaContains (image, { 0, 18, 20, 12 }, text, 60));
        EXPECT_TRUE (areaContains (image, { 70, 18, 60, 12 }, text, 60));

        if (c.markerX == 0)
            saveArtefact (image, "correlation-meter", 3);
    }
}

TEST_F (CorrelationMeterPaint, DisabledShowsDimmedTextOnly)
{
    tovi::CorrelationSource source;
    source.prepare (48000.0);

    tovi::CorrelationMeter meter (&source);
    meter.setSize (200, 30);
    meter.setEnabled (false);
    const auto image = paintComponent (meter);

    const auto background = colour (tovi::CorrelationMeter::backgroundColourId);
    // All 3000 pixels above the labels must be plain background, which rules out the bar, the
    // centre line and the marker at once.
    EXPECT_EQ (countColour (image, { 0, 0, 200, 15 }, background, 0), 200 * 15);
    const auto dim = tovi::meterdrawing::dimmed (colour (tovi::CorrelationMeter::textColourId));
    EXPECT_TRUE (areaContains (image, { 70, 18, 60, 12 }, dim, 10));
    // The same tolerance as for the dimmed colour, so the two checks together tell dimmed text
    // from normal text.
    EXPECT_FALSE (areaContains (image, { 70, 18, 60, 12 }, colour (tovi::CorrelationMeter::textColourId), 10));
}

TEST_F (CorrelationMeterPaint, NarrowAndEmptyMetersPaintSafely)
{
    tovi::CorrelationSource source;
    source.prepare (48000.0);

    // No area at all, a width below the marker's 2 px (where width - 2 is -1), and no height. The
    // images are not examined: the test is that painting returns.
    for (auto size : { juce::Point<int> (0, 0), juce::Point<int> (1, 30), juce::Point<int> (200, 0) })
    {
        tovi::CorrelationMeter meter (&source);
        meter.setSize (size.x, size.y);
        paintComponent (meter);
    }

    // A meter may have no source, and must then paint without reading one.
    tovi::CorrelationMeter withoutSource (nullptr);
    withoutSource.setSize (100, 30);
    paintComponent (withoutSource);
}
