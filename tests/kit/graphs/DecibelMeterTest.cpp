/*
 * Checks level metering from samples to pixels: sources turn pushed audio into peak, RMS, held and
 * maximum levels, a decibel curve maps levels to positions, and the meter, read-outs and tick
 * scale draw them. The numeric tests prepare a source, push generated signals and compare its
 * levels; unprepared and badly prepared sources are tried as well. The paint tests size a
 * component, give it levels directly or through its polled source, and sample pixels. Expected
 * rows follow from one curve, position = ((dB + 60) / 60) squared, measured up from the meter's
 * bottom.
 */
#include "tests/kit/graphs/MeterTestSupport.h"

#include "kit/graphs/DecibelMeter.h"
#include "kit/graphs/LevelMeter.h"
#include "kit/graphs/MeterDrawing.h"

using namespace zorv::test;

namespace
{
// The block is a view that owns no samples, so the buffer must outlive it. The non-const reference
// keeps temporaries out, which is why callers name their buffers first.
juce::dsp::AudioBlock<float> blockOf (juce::AudioBuffer<float>& buffer) { return juce::dsp::AudioBlock<float> (buffer); }

// Taking the buffer by value lets a const test case be passed on to blockOf. Each call uses a new
// source, so no maximum or held peak carries over. The 300 is the RMS window in milliseconds:
// 14400 samples at 48 kHz, well within the one-second signals used here.
tovi::ChannelLevelSource::Levels levelsAfter (juce::AudioBuffer<float> buffer, double sampleRate = 48000.0)
{
    tovi::ChannelLevelSource source;
    source.prepare (sampleRate, 300.0f);
    source.pushBlock (blockOf (buffer));
    return source.getLevels();
}
} // namespace

TEST (ChannelLevelSource, ReadsKnownSignals)
{
    struct Case
    {
        const char* name;
        juce::AudioBuffer<float> buffer;
        // A sine's RMS is its peak divided by sqrt (2), about 3.01 dB lower, so -6 dB pairs with
        // -9 dB. The 0.05 dB tolerance absorbs the remaining 0.01.
        double peakDb, rmsDb, holdDb;
    };

    const auto minus6 = decibelsToGain (-6.0);
    const Case cases[] = {
        { "a sine at -6 dBFS", sineBuffer (2, 48000, 48000.0, 1000.0, minus6), -6.0, -9.0, -6.0 },
        { "a mono sine at -6 dBFS", sineBuffer (1, 48000, 48000.0, 1000.0, minus6), -6.0, -9.0, -6.0 },
        { "a sine at -20 dBFS", sineBuffer (2, 48000, 48000.0, 997.0, decibelsToGain (-20.0)), -20.0, -23.0, -20.0 },
        { "silence reads the floor", silentBuffer (2, 48000), -100.0, -100.0, -100.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto levels = levelsAfter (c.buffer);
        EXPECT_NEAR (gainToDecibels (levels.peak), c.peakDb, 0.05);
        EXPECT_NEAR (gainToDecibels (levels.rms), c.rmsDb, 0.05);
        EXPECT_NEAR (gainToDecibels (levels.hold), c.holdDb, 0.05);
        // The signals are steady over the whole buffer, so the maxima must agree with the current
        // values.
        EXPECT_NEAR (gainToDecibels (levels.maxPeak), c.peakDb, 0.05);
        EXPECT_NEAR (gainToDecibels (levels.maxRms), c.rmsDb, 0.05);

        // The read-outs: maximum peak, and maximum RMS 3 dB up.
        EXPECT_EQ (tovi::temp::LevelMeterPeakValue::textFor ((float) levels.maxPeak, 0),
                   c.peakDb > -100.0 ? juce::String (c.peakDb, 1) : juce::String (juce::CharPointer_UTF8 ("-\xe2\x88\x9e")));
    }

    // Mode 1 adds 3 dB: an RMS of about -9.01 dB is shown as -6.0, the same figure as the sine's
    // peak.
    EXPECT_EQ (tovi::temp::LevelMeterPeakValue::textFor ((float) levelsAfter (cases[0].buffer).maxRms, 1), "-6.0");
}

TEST (ChannelLevelSource, MaximaHoldUntilReset)
{
    tovi::ChannelLevelSource source;
    source.prepare (48000.0, 300.0f);

    // Half a second of sound is followed by five of silence, long enough for peak, RMS and hold to
    // be compared with exactly 0 rather than with a small tolerance.
    auto loud = sineBuffer (1, 24000, 48000.0, 1000.0, 0.5f);
    auto silence = silentBuffer (1, 48000 * 5);
    source.pushBlock (blockOf (loud));
    source.pushBlock (blockOf (silence));

    auto levels = source.getLevels();
    EXPECT_EQ (levels.peak, 0.0);
    EXPECT_EQ (levels.rms, 0.0);
    EXPECT_EQ (levels.hold, 0.0);
    EXPECT_NEAR (levels.maxPeak, 0.5, 0.001);
    EXPECT_NEAR (levels.maxRms, 0.5 / std::sqrt (2.0), 0.002);

    source.resetMaxima();
    levels = source.getLevels();
    EXPECT_EQ (levels.maxPeak, 0.0);
    EXPECT_EQ (levels.maxRms, 0.0);

    // Quieter than the first sine on purpose: a maximum that survived the reset would still read
    // 0.5 instead of 0.1.
    auto quiet = sineBuffer (1, 24000, 48000.0, 1000.0, 0.1f);
    source.pushBlock (blockOf (quiet));
    EXPECT_NEAR (source.getLevels().maxPeak, 0.1, 0.001);
}

TEST (ChannelLevelSource, HoldsTheHeldPeakForOneSecond)
{
    tovi::ChannelLevelSource source;
    // At 1000 Hz one sample lasts one millisecond. The peak plus 998 zeros makes 999 samples, just
    // inside the one-second hold.
    source.prepare (1000.0, 100.0f);
    source.pushSample (0.8f);
    source.pushRepeated (0.0f, 998);
    EXPECT_NEAR (source.getLevels().hold, 0.8, 1.0e-6);

    source.pushRepeated (0.0f, 100);
    // The hold has now run out and the value must have fallen to about 0.8 / e = 0.294. The extra
    // 0.01 allows for the few samples of this push that still belong to the hold.
    EXPECT_LT (source.getLevels().hold, 0.8 * std::exp (-1.0) + 0.01);
}

TEST (ChannelLevelSource, LengthsFollowTheSampleRate)
{
    tovi::ChannelLevelSource source;
    source.prepare (44100.0, 300.0f);
    // 44100 * 0.3 = 13230. Preparing again with another rate must replace this length, not keep
    // it.
    EXPECT_EQ (source.getRmsLength(), 13230);
    source.prepare (48000.0, 300.0f);
    EXPECT_EQ (source.getRmsLength(), 14400);
    EXPECT_EQ (source.getRecomputePeriod(), 48000);

    // The running sum is rebuilt exactly: after a loud passage and a full ring of
    // silence the RMS is exactly 0.
    auto loud = noiseBuffer (1, 48000 * 3 - 14400, 1.0f);
    // Loud and silent parts add up to 144000 samples, exactly three recompute periods, and the
    // silence is one full RMS window. Adding and subtracting floats alone could leave a rounding
    // residue, so the exact 0 below depends on the rebuild.
    auto silence = silentBuffer (1, 14400);
    source.pushBlock (blockOf (loud));
    source.pushBlock (blockOf (silence));
    EXPECT_EQ (source.getLevels().rms, 0.0);

    tovi::ChannelLevelSource unprepared;
    // Pushing before prepare must be harmless and leave the levels at 0. The same source then gets
    // a NaN rate and a NaN sample, neither of which may reach the peak.
    unprepared.pushRepeated (0.5f, 10);
    EXPECT_EQ (unprepared.getLevels().rms, 0.0);
    unprepared.prepare (std::numeric_limits<double>::quiet_NaN(), 300.0f);
    unprepared.pushSample (std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (unprepared.getLevels().peak, 0.0);
}

TEST (StereoLevelSource, FeedsChannelsByTheBlocksWidth)
{
    struct Case
    {
        const char* name;
        int channels;
        bool leftFed, rightFed;
        bool rightLouder;
    };

    const Case cases[] = {
        { "a two-channel block feeds left and right separately", 2, true, true, true },
        { "a one-channel block feeds both", 1, true, true, false },
        { "a three-channel block changes nothing", 3, false, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        tovi::StereoLevelSource source;
        source.prepare (48000.0);

        // All channels start equal at 0.25. Doubling the second one to 0.5 shows that left and
        // right are not swapped or mixed.
        auto buffer = sineBuffer (c.channels, 4800, 48000.0, 1000.0, 0.25f);
        if (c.channels == 2)
            buffer.applyGain (1, 0, 4800, 2.0f);

        source.push (blockOf (buffer));
        const auto left = source.left.getLevels().peak;
        const auto right = source.right.getLevels().peak;
        EXPECT_EQ (left > 0.0, c.leftFed);
        EXPECT_EQ (right > 0.0, c.rightFed);

        // The equality covers two cases: a mono block gives both sides the same peak, and an
        // ignored three-channel block leaves both at 0.
        if (c.rightLouder)
            EXPECT_NEAR (right, 2.0 * left, 0.01);
        else
            EXPECT_EQ (left, right);
    }
}

//==============================================================================
TEST (DecibelMeterBase, CurvePositions)
{
    tovi::temp::DecibelMeterBase base;
    base.setSize (40, 200);

    // For -15 dB: (45 / 60) squared = 0.5625. Levels outside -60 to 0 dB are clamped to the ends,
    // so -80 gives 0 and +6 gives 1.
    const std::pair<double, double> positions[] = { { 0.0, 1.0 }, { -30.0, 0.25 }, { -15.0, 0.5625 }, { -60.0, 0.0 },
                                                    { -80.0, 0.0 }, { 6.0, 1.0 } };
    for (auto [dB, expected] : positions)
        EXPECT_DOUBLE_EQ (base.positionForDecibels (dB), expected) << dB;

    // Both coordinates grow as the level falls: 200 * (1 - 0.25) = 150 down the height, and 40 *
    // (1 - 0.25) = 30 along the width.
    EXPECT_FLOAT_EQ (base.yForDecibels (-30.0f), 150.0f);
    EXPECT_FLOAT_EQ (base.xForDecibels (-30.0f), 30.0f);
    // The inverse takes a square root: row 150 is position 0.25, whose root 0.5 gives 0.5 * 60 -
    // 60 = -30. Rows beyond either edge clamp to 0 or -60 dB.
    EXPECT_NEAR (base.decibelsForY (150.0f), -30.0f, 1.0e-4f);
    EXPECT_EQ (base.decibelsForY (-10.0f), 0.0f);
    EXPECT_EQ (base.decibelsForY (500.0f), -60.0f);

    // With no height there is nothing to divide by, so the bottom of the scale is expected.
    base.setSize (40, 0);
    EXPECT_EQ (base.decibelsForY (10.0f), -60.0f);
}

TEST (LevelMeterPeakValue, Texts)
{
    const auto infinity = juce::String (juce::CharPointer_UTF8 ("-\xe2\x88\x9e"));

    struct Case
    {
        float value;
        int mode;
        juce::String text;
    };

    // Zero and negative values give the infinity text, while a tiny positive value stops at
    // -100.0. Mode 1 adds 3 dB to 0.5 and 0.011 (-39.2 becomes -36.2) but not to 0.005, which
    // stays at -46.0.
    const Case cases[] = {
        { 0.0f, 0, infinity }, { 0.0f, 1, infinity }, { -1.0f, 0, infinity },
        { 0.5f, 0, "-6.0" }, { 0.5f, 1, "-3.0" }, { 0.005f, 1, "-46.0" }, { 0.011f, 1, "-36.2" },
        { 1.0f, 0, "0.0" }, { 2.0f, 0, "6.0" }, { 1.0e-7f, 0, "-100.0" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (tovi::temp::LevelMeterPeakValue::textFor (c.value, c.mode), c.text) << c.value << " mode " << c.mode;
}

//==============================================================================
struct DecibelMeterPaint : MeterFixture
{
    juce::Colour meterColour() const { return colour (tovi::LevelMeter::meterColourId); }
    juce::Colour dimmedMeter() const { return tovi::meterdrawing::dimmed (meterColour()); }
    juce::Colour background() const { return colour (tovi::ColourIds::backgroundColourId); }
};

TEST_F (DecibelMeterPaint, BarsAndHoldLine)
{
    using Options = tovi::temp::LevelMeter::Options;

    struct Case
    {
        const char* name;
        Options options;
        // The order is peak, RMS, hold, maximum peak, maximum RMS. 0.0316 is -30 dB, and
        // multiplied by 0.7079 it is -33 dB, which the RMS bar draws at -30. 0.1778 is -15 dB: 100
        // * (1 - 0.5625) = 43.75, hence row 43.
        tovi::ChannelLevelSource::Levels levels;
        juce::Point<int> pixel;
        int expected;   // 0 background, 1 dimmed peak bar, 2 RMS bar or lone peak bar, 3 hold, 4 clip, 5 panel
    };

    const Options standard;
    Options noPeak;
    noPeak.showPeakBar = false;
    Options noRms;
    noRms.showRmsBar = false;
    Options inverted;
    inverted.inverted = true;
    // When inverted, an RMS of 0 stretches its bar over the whole height and hides where the peak
    // bar ends, so the end at row 75 is tested without the RMS bar.
    Options invertedPeakOnly = inverted;
    invertedPeakOnly.showRmsBar = false;
    Options panel;
    panel.panelBackground = true;

    // A 20 x 100 meter: -30 dB sits at row 75, -15 dB at row 43.
    const Case cases[] = {
        { "peak bar to its level", standard, { 0.0316, 0.0, 0.0, 0.0316, 0.0 }, { 10, 76 }, 1 },
        { "nothing above the peak", standard, { 0.0316, 0.0, 0.0, 0.0316, 0.0 }, { 10, 70 }, 0 },
        { "RMS bar reads 3 dB up", standard, { 0.5, 0.0316 * 0.7079, 0.0, 0.5, 0.0 }, { 10, 76 }, 2 },
        { "and no higher: the peak bar shows above -30 dB", standard, { 0.5, 0.0316 * 0.7079, 0.0, 0.5, 0.0 }, { 10, 72 }, 1 },
        { "RMS bar stops at the peak bar's top", standard, { 0.0316, 0.5, 0.0, 0.0316, 0.0 }, { 10, 70 }, 0 },
        { "without the peak bar the RMS bar rises", noPeak, { 0.0316, 0.5, 0.0, 0.0316, 0.0 }, { 10, 30 }, 2 },
        { "a lone peak bar is undimmed", noRms, { 0.0316, 0.0, 0.0, 0.0316, 0.0 }, { 10, 80 }, 2 },
        { "hold line at -15 dB", standard, { 0.0, 0.0, 0.1778, 0.0, 0.0 }, { 10, 43 }, 3 },
        { "hold above 1.0 at the top in clip colour", standard, { 0.5, 0.3, 1.2, 0.5, 0.0 }, { 10, 0 }, 4 },
        { "hold above 1.0 turns the bars to clip colour", standard, { 0.5, 0.3, 1.2, 0.5, 0.0 }, { 10, 90 }, 4 },
        { "inverted without any peak draws nothing", inverted, { 0.0, 0.5, 0.5, 0.0, 0.0 }, { 10, 5 }, 0 },
        { "inverted hangs from the top", invertedPeakOnly, { 0.0316, 0.0, 0.0, 0.0316, 0.0 }, { 10, 74 }, 2 },
        { "inverted ends at its level", invertedPeakOnly, { 0.0316, 0.0, 0.0, 0.0316, 0.0 }, { 10, 77 }, 0 },
        { "inverted RMS bar hangs over the peak bar", inverted, { 0.0316, 0.0, 0.0, 0.0316, 0.0 }, { 10, 90 }, 2 },
        { "panel background", panel, { 0.0, 0.0, 0.0, 0.0, 0.0 }, { 10, 50 }, 5 },
    };

    // Stays silent throughout: each case hands its levels straight to the meter with setLevels,
    // and the picture is taken right after.
    tovi::ChannelLevelSource source;
    source.prepare (48000.0, 300.0f);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        tovi::temp::LevelMeter meter (&source, c.options);
        meter.setSize (20, 100);
        meter.setLevels (c.levels);
        const auto image = paintComponent (meter);

        // Indexed by Case::expected, so the order must match the numbers listed at that field.
        const juce::Colour expected[] = { background(), dimmedMeter(), meterColour(), colour (tovi::LevelMeter::peakHoldColourId),
                                          colour (tovi::LevelMeter::clipColourId), colour (tovi::ColourIds::panelColourId) };
        EXPECT_TRUE (pixelIs (image, c.pixel.x, c.pixel.y, expected[c.expected], 1));
    }
}

TEST_F (DecibelMeterPaint, PollsTheSourceAndReadOutsFollow)
{
    // Locals are destroyed in reverse order, so the read-outs go before the meter they point to,
    // and the meter before its source.
    tovi::ChannelLevelSource source;
    source.prepare (48000.0, 300.0f);
    auto sine = sineBuffer (1, 48000, 48000.0, 1000.0, decibelsToGain (-6.0));
    source.pushBlock (blockOf (sine));

    juce::Component parent;
    tovi::temp::LevelMeter meter (&source, {});
    tovi::temp::LevelMeterPeakValue peakValue (&meter, 0), rmsValue (&meter, 1);
    parent.addAndMakeVisible (meter);
    parent.addAndMakeVisible (peakValue);
    parent.addAndMakeVisible (rmsValue);
    meter.setSize (20, 100);

    // The meter polls its source, and the read-outs their meter, on timers.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return peakValue.getText() == "-6.0" && rmsValue.getText() == "-6.0"; },
                                      "the read-outs to show the source's level"));
    // Repeated after the wait because a failed comparison prints the text actually shown.
    EXPECT_EQ (peakValue.getText(), "-6.0");
    EXPECT_EQ (rmsValue.getText(), "-6.0");

    const auto image = paintComponent (meter);
    // -6 dB sits at (54/60)^2 = 0.81: the peak bar and the hold line at row 19, the RMS bar
    // (-9 + 3 dB) just below.
    EXPECT_TRUE (pixelIs (image, 10, 18, background(), 1));
    EXPECT_TRUE (pixelIs (image, 10, 19, colour (tovi::LevelMeter::peakHoldColourId), 1));
    // The RMS bar covers the peak bar here, so the colour is the undimmed one.
    EXPECT_TRUE (pixelIs (image, 10, 30, meterColour(), 1));

    // Disabling the parent is enough, since a JUCE component counts as disabled when its parent
    // is.
    parent.setEnabled (false);
    EXPECT_TRUE (runMessageLoopUntil ([&] { return peakValue.getText() == "-"; }, "the disabled read-out"));
    EXPECT_EQ (peakValue.getText(), "-");
}

TEST_F (DecibelMeterPaint, TickScales)
{
    tovi::ChannelLevelSource source;
    source.prepare (48000.0, 300.0f);

    juce::Component parent;
    tovi::temp::LevelMeter meter (&source, {});
    tovi::temp::LevelMeterTicks ticks (&meter);
    parent.setSize (200, 200);
    parent.addAndMakeVisible (meter);
    parent.addAndMakeVisible (ticks);
    meter.setBounds (20, 30, 20, 100);

    const auto text = colour (tovi::ColourIds::textColourId);

    // The strip starts 5 px right of the meter (40 + 5) and overhangs it by 10 px at both ends,
    // which is where the row offset of 10 comes from.
    ticks.placeBeside();
    EXPECT_EQ (ticks.getBounds(), juce::Rectangle<int> (45, 20, 45, 120));
    auto image = paintComponent (ticks);
    // Mode 2: marks on both edges at row o + 10; 0 dB at o = 0, -30 dB at o = 75.
    for (auto [x, y] : { std::pair { 0, 10 }, { 44, 10 }, { 2, 85 }, { 42, 85 }, { 0, 110 } })
        EXPECT_TRUE (pixelIs (image, x, y, text, 1)) << x << ", " << y;
    EXPECT_FALSE (areaContains (image, { 0, 11, 5, 3 }, text, 1));
    saveArtefact (image, "decibel-ticks", 3);

    ticks.setMode (0);
    // Placing again is what applies the new mode's width, 50 instead of 45. Mode 0 has its marks
    // on the right edge alone.
    ticks.placeBeside();
    EXPECT_EQ (ticks.getWidth(), 50);
    image = paintComponent (ticks);
    EXPECT_TRUE (pixelIs (image, 49, 10, text, 1));
    EXPECT_FALSE (pixelIs (image, 0, 10, text, 1));

    ticks.setMode (2);
    // Height 20 and gap 4: the top is 130 + 4 = 134, and the width is the meter's 20 plus 10 px on
    // either side.
    ticks.placeBelow (20, 4);
    EXPECT_EQ (ticks.getBounds(), juce::Rectangle<int> (10, 134, 40, 20));
    // 60 less 5 on both sides leaves 50 px, centred on the meter's middle at x = 30.
    ticks.placeAcross (60, 5);
    EXPECT_EQ (ticks.getBounds(), juce::Rectangle<int> (5, 20, 50, 120));

    ticks.setMode (3);
    meter.setBounds (20, 30, 100, 20);
    // Must follow setBounds, because the strip is laid out from the meter's current bounds.
    ticks.placeBelow (20, 2);
    image = paintComponent (ticks);
    // Horizontal: 0 dB at the strip's right end less 10 px, -30 dB 75 px further left.
    EXPECT_TRUE (pixelIs (image, ticks.getWidth() - 10, 0, text, 1));
    EXPECT_TRUE (pixelIs (image, ticks.getWidth() - 85, 2, text, 1));

    parent.setEnabled (false);
    image = paintComponent (ticks);
    EXPECT_TRUE (pixelIs (image, ticks.getWidth() - 10, 0, colour (tovi::ColourIds::disabledTextColourId), 1));
}
