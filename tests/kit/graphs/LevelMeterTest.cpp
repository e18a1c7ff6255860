/*
 * The first tests push sines, silence and mono signals into a level source and read back its peak,
 * hold and mean, with no component involved. The later ones hand fixed levels to a meter, paint it
 * off-screen and compare single pixels with the colours of the current look. The last test joins
 * the two halves: a source feeds a meter through the meter's timer, so it has to run the message
 * loop before the picture can change. A source is prepared with its release time and sample rate
 * before anything is pushed into it.
 */
#include "tests/kit/graphs/MeterTestSupport.h"

#include "kit/graphs/LevelMeter.h"
#include "kit/graphs/MeterDrawing.h"

using namespace zorv::test;

namespace
{
constexpr float sampleRate = 48000.0f;

// Every call builds a fresh source, so no hold or decay from an earlier signal reaches the result.
// The whole buffer goes in as one push, and the levels returned are those after its last sample.
tovi::LevelMeterSource::Levels feed (const juce::AudioBuffer<float>& buffer, int releaseMs = 300)
{
    tovi::LevelMeterSource source;
    source.prepare (releaseMs, sampleRate);
    source.pushBuffer (buffer);
    return source.getLevels();
}
} // namespace

TEST (LevelMeterSource, ReadsKnownSignals)
{
    // -6 dB is a gain of about 0.501. Both channels carry the same sine, so the expected levels do
    // not depend on how the channels are combined.
    const auto minus6 = decibelsToGain (-6.0);
    const auto sine = sineBuffer (2, 48000, sampleRate, 1000.0, minus6);

    auto levels = feed (sine);
    EXPECT_NEAR (gainToDecibels (levels.peak), -6.0, 0.05);
    EXPECT_NEAR (gainToDecibels (levels.hold), -6.0, 0.05);
    // The mean of a rectified sine is 2/pi of its peak (-3.9 dB); its 441-ms attack is
    // settled after a second.
    EXPECT_NEAR (gainToDecibels (levels.mean), -6.0 + gainToDecibels (2.0 / juce::MathConstants<double>::pi), 0.3);

    levels = feed (silentBuffer (2, 4800) /* silence */);
    EXPECT_EQ (levels.peak, 0.0);
    EXPECT_EQ (levels.mean, 0.0);
    EXPECT_EQ (levels.hold, 0.0);
}

TEST (LevelMeterSource, SilenceAfterSignalStoresExactZeros)
{
    // One second of silence is twenty 50-ms releases and well past the 350-ms hold. The exact
    // comparisons with 0.0 fail on any tiny remainder, so the decays have to end in a true zero.
    tovi::LevelMeterSource source;
    source.prepare (50, sampleRate);
    source.pushBuffer (sineBuffer (2, 4800, sampleRate, 1000.0, 0.5f));
    // Shows that there was a level to lose; without it the zeros below would prove nothing.
    ASSERT_GT (source.getLevels().peak, 0.4);

    source.pushBuffer (silentBuffer (2, 48000));
    const auto levels = source.getLevels();
    EXPECT_EQ (levels.peak, 0.0);
    EXPECT_EQ (levels.mean, 0.0);
    EXPECT_EQ (levels.hold, 0.0);
}

TEST (LevelMeterSource, MonoBuffersAndBlocksReadTheirOneChannel)
{
    // The stereo buffer carries the mono signal in channel 0 and silence in channel 1. Equal
    // readings mean the silent channel has no influence: averaging over the channels would halve
    // the mean.
    const auto mono = sineBuffer (1, 4800, sampleRate, 500.0, 0.25f);
    auto stereo = silentBuffer (2, 4800);
    stereo.copyFrom (0, 0, mono, 0, 0, 4800);

    const auto fromMono = feed (mono);
    const auto fromStereo = feed (stereo);
    EXPECT_EQ (fromMono.peak, fromStereo.peak);
    EXPECT_EQ (fromMono.mean, fromStereo.mean);

    tovi::LevelMeterSource blockSource;
    blockSource.prepare (300, sampleRate);
    // An AudioBlock<float> needs writable samples and refers to them without owning them, hence a
    // non-const copy that outlives the push.
    auto monoCopy = mono;
    blockSource.pushBlock (juce::dsp::AudioBlock<float> (monoCopy));
    EXPECT_EQ (blockSource.getLevels().peak, fromMono.peak);

    tovi::LevelMeterSource channelSource;
    channelSource.prepare (300, sampleRate);
    channelSource.pushChannel (mono, 1);   // no such channel: ignored
    EXPECT_EQ (channelSource.getLevels().peak, 0.0);
    channelSource.pushChannel (mono, 0);
    EXPECT_EQ (channelSource.getLevels().peak, fromMono.peak);

    // No expectation follows: the push of 64 samples without a channel just has to return.
    blockSource.pushBuffer (silentBuffer (0, 64));   // no channels at all
}

TEST (LevelMeterSource, HoldsThePeakFor350Milliseconds)
{
    // 480 samples are 10 ms, ten full cycles of the sine, so its crest has been seen before the
    // silence begins.
    tovi::LevelMeterSource source;
    source.prepare (100, sampleRate);
    source.pushBuffer (sineBuffer (1, 480, sampleRate, 1000.0, 0.8f));
    const auto held = source.getLevels().hold;

    // 0.3 s is 14400 samples, still inside the 350-ms hold, so the value must be unchanged to the
    // last bit.
    auto silence = silentBuffer (1, (int) (sampleRate * 0.3f));
    source.pushBuffer (silence);
    EXPECT_EQ (source.getLevels().hold, held);
    EXPECT_EQ (source.getLevels().peak, 0.0);   // released long ago (100 ms)

    // Another 100 ms makes 400 ms of silence. The hold has then been free to fall for 50 ms and
    // must be below half.
    source.pushBuffer (silentBuffer (1, (int) (sampleRate * 0.1f)));
    EXPECT_LT (source.getLevels().hold, held * 0.5);
}

//==============================================================================
struct LevelMeterPaint : MeterFixture
{
    juce::Image paint (tovi::LevelMeter& meter) { return paintComponent (meter); }

    juce::Colour background() const { return colour (tovi::LevelMeter::backgroundColourId); }
    juce::Colour meterColour() const { return colour (tovi::LevelMeter::meterColourId); }
    // The expected colour comes from the drawing code's own function, so these tests check where
    // dimming applies, not its formula.
    juce::Colour dimmedMeter() const { return tovi::meterdrawing::dimmed (meterColour()); }
    juce::Colour holdColour() const { return colour (tovi::LevelMeter::peakHoldColourId); }
    juce::Colour clipColour() const { return colour (tovi::LevelMeter::clipColourId); }
};

TEST_F (LevelMeterPaint, BarsAndHoldLineAtKnownLevels)
{
    // `expected` is an index into the colour array built in the loop below; the two orders must
    // stay the same.
    struct Case
    {
        const char* name;
        int w, h;
        bool inverted;
        double peak, hold, mean;
        juce::Point<int> pixel;
        int expected;   // 0 background, 1 dimmed peak bar, 2 mean bar, 3 hold line, 4 clip
    };

    // On the 60 dB range 0.5 is about -6 dB, a tenth below full scale: row 10 of 100, or column 90
    // of a horizontal bar. 0.1 is -20 dB, a third of the way down, so rows 5 and 90 lie on either
    // side of the mean bar's end.
    const Case cases[] = {
        { "full scale fills the vertical bar to the top",      20, 100, false, 1.0, 0.0, 1.0,   { 10, 0 },  2 },
        { "-60 dB draws nothing",                              20, 100, false, 0.001, 0.0, 0.001, { 10, 99 }, 0 },
        { "peak bar above the mean bar is dimmed",             20, 100, false, 1.0, 0.0, 0.1,   { 10, 5 },  1 },
        { "mean bar over the peak bar",                        20, 100, false, 1.0, 0.0, 0.1,   { 10, 90 }, 2 },
        { "hold line at its level",                            20, 100, false, 0.0, 0.5, 0.0,   { 10, 10 }, 3 },
        { "hold above 1.0: line at the top in clip colour",    20, 100, false, 0.5, 1.01, 0.5,  { 10, 0 },  4 },
        { "hold above 1.0: bars in clip colour",               20, 100, false, 0.5, 1.01, 0.1,  { 10, 50 }, 4 },
        { "horizontal bar grows from the left",               100, 20, false, 0.5, 0.0, 0.5,   { 85, 10 }, 2 },
        { "horizontal meter draws no hold line",              100, 20, false, 0.0, 0.5, 0.0,   { 89, 10 }, 0 },
        { "inverted at 1.0 shows no bar",                      20, 100, true, 1.0, 0.0, 1.0,    { 10, 0 },  0 },
        { "inverted at 0.5 reaches a tenth of the way down",   20, 100, true, 0.5, 0.0, 0.5,    { 10, 10 }, 2 },
        { "inverted at 0.5 ends there",                        20, 100, true, 0.5, 0.0, 0.5,    { 10, 11 }, 0 },
        { "inverted: hold above 1.0 leaves the peak bar dim",  20, 100, true, 0.5, 1.01, 0.9,   { 10, 5 },  1 },
        { "inverted horizontal hangs from the right",         100, 20, true, 0.5, 0.0, 0.5,    { 95, 10 }, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        tovi::LevelMeter meter;
        meter.setSize (c.w, c.h);
        meter.setInverted (c.inverted);
        // Set after setInverted, which can itself affect levels, as the polling test shows.
        meter.setLevels (c.peak, c.hold, c.mean);
        const auto image = paint (meter);

        const juce::Colour expected[] = { background(), dimmedMeter(), meterColour(), holdColour(), clipColour() };
        EXPECT_TRUE (pixelIs (image, c.pixel.x, c.pixel.y, expected[c.expected], 1));
    }
}

TEST_F (LevelMeterPaint, DisabledMeterShowsItsBackgroundOnly)
{
    // The meter itself is never disabled: a component counts as disabled when its parent is. At
    // these levels, with the hold above 1.0, an enabled meter would be lit in the clip colour.
    juce::Component parent;
    tovi::LevelMeter meter;
    parent.addAndMakeVisible (meter);
    meter.setSize (20, 100);
    meter.setLevels (1.0, 1.2, 1.0);
    parent.setEnabled (false);

    const auto image = paint (meter);
    EXPECT_EQ (countColour (image, image.getBounds(), background(), 0), 20 * 100);
}

TEST_F (LevelMeterPaint, PollsItsSourceOnceAttached)
{
    tovi::LevelMeterSource source;
    source.prepare (300, sampleRate);

    tovi::LevelMeter meter;
    meter.setSize (20, 100);
    meter.setInverted (true);   // before a source: full-scale levels wait for it
    meter.setSource (&source);
    // An inverted meter shows no bar at 1.0, so attaching it puts the source at full scale.
    EXPECT_EQ (source.getLevels().peak, 1.0);
    EXPECT_EQ (source.getLevels().hold, 1.0);

    // Removes those full-scale levels, so the peak seen below can come only from the pushed sine.
    source.setLevels ({ 0.0, 0.0, 0.0 });
    meter.setInverted (false);
    // The mean of a full-scale sine stays at least 3.9 dB below its peak, so row 1 shows the
    // dimmed peak bar and not the mean bar.
    source.pushBuffer (sineBuffer (2, 4800, sampleRate, 1000.0, 1.0f));

    // The meter's timer polls the source: the full-scale peak shows once it has.
    juce::Image image;
    // Each try paints anew and keeps the picture, so the one saved below is the one that passed.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return pixelIs (image = paint (meter), 10, 1, dimmedMeter(), 1); },
                                      "the meter to show its source's peak"));

    saveArtefact (image, "level-meter", 3);

    // Detached, it polls no more. A witness timer with the meter's period, started after the
    // meter's, fires after it: three of its calls would have seen at least two of the meter's.
    meter.clearSource();
    // A second of silence would empty the bar if the meter still read the source.
    source.pushBuffer (silentBuffer (2, 48000));

    struct Witness : juce::Timer
    {
        void timerCallback() override { ++calls; }
        int calls = 0;
    } witness;

    witness.startTimer (33);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return witness.calls >= 3; }, "the witness timer"));

    image = paint (meter);
    EXPECT_TRUE (pixelIs (image, 10, 1, dimmedMeter(), 1));   // detached: no more polling
}
