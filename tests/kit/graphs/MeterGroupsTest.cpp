/*
 * The tests build stereo meter groups, and the input/output pair made of two such groups, over two
 * level sources held by the fixture. Layout is checked to the pixel for each combination of
 * read-outs and captions. Signals are then pushed into the sources, and clicks on read-outs must
 * clear the stored maxima. The last test lets the timers carry levels from source to meter to
 * read-out before it paints, so it needs the message loop to run.
 */
#include "tests/kit/graphs/MeterTestSupport.h"

#include "kit/graphs/LevelMeter.h"
#include "kit/graphs/MeterGroups.h"

using namespace zorv::test;

namespace
{
using tovi::temp::InputOutputMeters;
using tovi::temp::StereoLevelMeters;

StereoLevelMeters::Options readouts (bool peak, bool rms)
{
    StereoLevelMeters::Options options;
    options.showPeakValues = peak;
    options.showRmsValues = rms;
    return options;
}

// Half a second of a full-scale sine is scaled for each channel, so `left` and `right` are the
// peak gains; above 1.0 a channel clips. The block refers to the local buffer, which lives until
// the push has returned.
void feed (tovi::StereoLevelSource& source, float left, float right)
{
    auto buffer = sineBuffer (2, 24000, 48000.0, 1000.0, 1.0f);
    buffer.applyGain (0, 0, 24000, left);
    buffer.applyGain (1, 0, 24000, right);
    source.push (juce::dsp::AudioBlock<float> (buffer));
}

/** Clicks a component through the mouse handlers of the component itself. */
void click (juce::Component& c)
{
    Mouse::click (c, c.getLocalBounds().getCentre().toFloat());
}
} // namespace

struct MeterGroups : MeterFixture
{
    // Both sources have to be prepared before a test feeds them. The fixture is built anew for
    // each test, so the maxima start out fresh.
    MeterGroups()
    {
        for (auto& s : sources)
            s.prepare (48000.0);
    }

    // The first is used as the input and the second as the output. The groups are given pointers
    // to them and are locals of the tests, so they are gone before the sources are.
    tovi::StereoLevelSource sources[2];
};

TEST_F (MeterGroups, ReadoutsStackAboveTheMeters)
{
    struct Case
    {
        bool peak, rms;
        int meterTop;
    };

    // A read-out row is 15 px high, with 8 px between the last row and the meters: 15 + 8 = 23 for
    // one row, 15 + 15 + 8 = 38 for two.
    for (const auto& c : { Case { false, false, 0 }, Case { true, false, 23 }, Case { false, true, 23 }, Case { true, true, 38 } })
    {
        SCOPED_TRACE (juce::String ((int) c.peak) + juce::String ((int) c.rms));
        StereoLevelMeters group (&sources[0], readouts (c.peak, c.rms));
        // 61 px hold two meters of 30 px with 1 px between them.
        group.setSize (61, 200);

        EXPECT_EQ (group.getLeftMeter().getBounds(), juce::Rectangle<int> (0, c.meterTop, 30, 200 - c.meterTop));
        EXPECT_EQ (group.getRightMeter().getBounds(), juce::Rectangle<int> (31, c.meterTop, 30, 200 - c.meterTop));

        if (c.peak)
        {
            EXPECT_EQ (group.getPeakValue (true).getBounds(), juce::Rectangle<int> (31, 0, 30, 15));
        }

        if (c.rms)
        {
            // The RMS row is below the peak row when both are shown and moves to the top when it
            // is alone.
            EXPECT_EQ (group.getRmsValue (false).getBounds(), juce::Rectangle<int> (0, c.peak ? 15 : 0, 30, 15));
        }

        // A read-out that is switched off can still be asked for, but has no parent and so is not
        // part of the group.
        EXPECT_EQ (group.getPeakValue (false).getParentComponent() != nullptr, c.peak);
        EXPECT_EQ (group.getRmsValue (false).getParentComponent() != nullptr, c.rms);
    }
}

TEST_F (MeterGroups, InputOutputLayout)
{
    InputOutputMeters::Options options;
    InputOutputMeters meters (sources, options);
    meters.setSize (300, 200);

    // 10 px are kept free at both sides, and each group takes two fifths of the 280 px between
    // them, 112. The output group ends at 290.
    EXPECT_EQ (meters.getInputMeters().getBounds(), juce::Rectangle<int> (10, 10, 112, 175));
    EXPECT_EQ (meters.getOutputMeters().getBounds(), juce::Rectangle<int> (178, 10, 112, 175));

    // The right meter's bounds are relative to its group; getLocalArea brings them into the
    // coordinates that the ticks' bounds use.
    const auto rightMeter = meters.getLocalArea (&meters.getInputMeters(), meters.getInputMeters().getRightMeter().getBounds());
    // The ticks start 5 px right of the input's right meter, 122 + 5 = 127, and reach 10 px beyond
    // it above and below.
    EXPECT_EQ (meters.getTicks().getBounds(),
               juce::Rectangle<int> (rightMeter.getRight() + 5, rightMeter.getY() - 10, 45, rightMeter.getHeight() + 20));
    EXPECT_EQ (meters.getTicks().getX(), 127);

    // Captions with every option on.
    options.showChannelLabels = true;
    options.meters = readouts (true, true);
    InputOutputMeters captioned (sources, options);
    captioned.setSize (300, 200);
    using Caption = InputOutputMeters::Caption;
    // Two caption rows of 15 px take the height from 175 to 145. The group ends at 155, the
    // channel captions run from 160 to 175 and the group captions from 175 to 190.
    EXPECT_EQ (captioned.getInputMeters().getBounds(), juce::Rectangle<int> (10, 10, 112, 145));
    EXPECT_EQ (captioned.getCaption (Caption::inLeft).getBounds(), juce::Rectangle<int> (10, 160, 56, 15));
    EXPECT_EQ (captioned.getCaption (Caption::inRight).getBounds(), juce::Rectangle<int> (66, 160, 56, 15));
    EXPECT_EQ (captioned.getCaption (Caption::outRight).getBounds(), juce::Rectangle<int> (234, 160, 56, 15));
    EXPECT_EQ (captioned.getCaption (Caption::out).getBounds(), juce::Rectangle<int> (178, 175, 112, 15));
    // These captions stand in the ticks' column at y 10 and 25, level with the two read-out rows
    // of the groups beside them.
    EXPECT_EQ (captioned.getCaption (Caption::peak).getBounds(), juce::Rectangle<int> (127, 10, 45, 15));
    EXPECT_EQ (captioned.getCaption (Caption::rms).getBounds(), juce::Rectangle<int> (127, 25, 45, 15));
    EXPECT_EQ (captioned.getCaption (Caption::rms).getText(), "RMS");

    // Without sources the groups stay empty and a reset does nothing.
    InputOutputMeters unfed (nullptr, options);
    unfed.setSize (300, 200);
    unfed.onReset();
    paintComponent (unfed);

    // 20 px or less: empty groups.
    for (auto width : { 20, 5, 0 })
    {
        // 20 px is exactly the two free edges; 5 and 0 would make the width left for the groups
        // negative. Painting has to cope with the empty groups too.
        meters.setSize (width, 200);
        EXPECT_TRUE (meters.getInputMeters().getBounds().isEmpty()) << width;
        EXPECT_TRUE (meters.getOutputMeters().getBounds().isEmpty()) << width;
        paintComponent (meters);
    }
}

TEST_F (MeterGroups, ClickingAReadoutResetsTheMaxima)
{
    InputOutputMeters::Options options;
    options.meters = readouts (true, true);
    InputOutputMeters meters (sources, options);
    meters.setSize (300, 200);

    feed (sources[0], 0.5f, 0.25f);
    feed (sources[1], 0.8f, 0.4f);
    // Confirms that there are maxima to clear, one on each source, before the click.
    ASSERT_GT (sources[0].left.getLevels().maxPeak, 0.4);
    ASSERT_GT (sources[1].right.getLevels().maxRms, 0.2);

    // The output group's right RMS read-out resets the input maxima too.
    click (meters.getOutputMeters().getRmsValue (true));

    for (auto* channel : { &sources[0].left, &sources[0].right, &sources[1].left, &sources[1].right })
    {
        EXPECT_EQ (channel->getLevels().maxPeak, 0.0);
        EXPECT_EQ (channel->getLevels().maxRms, 0.0);
    }

    // Alone, a group resets its own two channels only.
    StereoLevelMeters group (&sources[0], readouts (true, false));
    group.setSize (61, 200);
    // Both sources are fed again because the first click has emptied all four channels.
    feed (sources[0], 0.5f, 0.5f);
    feed (sources[1], 0.5f, 0.5f);
    click (group.getPeakValue (false));
    // The click was on the left read-out, yet the right channel is cleared as well, while the
    // other source keeps its maximum.
    EXPECT_EQ (sources[0].right.getLevels().maxPeak, 0.0);
    EXPECT_GT (sources[1].left.getLevels().maxPeak, 0.4);
}

TEST_F (MeterGroups, PaintedAtKnownLevels)
{
    InputOutputMeters::Options options;
    options.meters = readouts (true, true);
    options.showChannelLabels = true;
    InputOutputMeters meters (sources, options);
    meters.setSize (300, 240);

    // -6 dB and -20 dB put the input's two bars at clearly different heights, so swapped channels
    // would show.
    feed (sources[0], decibelsToGain (-6.0), decibelsToGain (-20.0));
    feed (sources[1], decibelsToGain (-1.0), 1.2f);   // the output's right channel clips

    auto& input = meters.getInputMeters();
    auto& output = meters.getOutputMeters();
    // The meters poll their sources, and the read-outs their meters, on timers.
    EXPECT_TRUE (runMessageLoopUntil ([&]
                                      {
                                          // A gain of 1.2 is 20 * log10 (1.2) = 1.58 dB, shown as
                                          // 1.6. The plain RMS of a sine is 3 dB below its peak,
                                          // but here the RMS read-out is expected to give the same
                                          // -6.0 as the peak.
                                          return input.getPeakValue (false).getText() == "-6.0" && input.getPeakValue (true).getText() == "-20.0"
                                              && input.getRmsValue (false).getText() == "-6.0" && output.getPeakValue (true).getText() == "1.6";
                                      },
                                      "the read-outs to show the sources' levels"));

    const auto image = paintComponent (meters);
    saveArtefact (image, "input-output-meters", 2);
    // Compared one by one, so that a failure tells which read-out is off; the wait above gives one
    // result for all four.
    EXPECT_EQ (input.getPeakValue (false).getText(), "-6.0");
    EXPECT_EQ (input.getPeakValue (true).getText(), "-20.0");
    EXPECT_EQ (input.getRmsValue (false).getText(), "-6.0");
    EXPECT_EQ (output.getPeakValue (true).getText(), "1.6");

    // Picks the pixel in a meter's centre column at a share of its height from the top. The share
    // must stay below 1, as 1 would be the row just under the meter.
    const auto at = [&] (StereoLevelMeters& group, bool right, float proportionDown)
    {
        auto& meter = right ? group.getRightMeter() : group.getLeftMeter();
        const auto inMeters = meters.getLocalArea (&group, meter.getBounds());
        return image.getPixelAt (inMeters.getCentreX(), inMeters.getY() + juce::roundToInt (proportionDown * (float) inMeters.getHeight()));
    };

    const auto meterColour = colour (tovi::LevelMeter::meterColourId);
    const auto clip = colour (tovi::LevelMeter::clipColourId);
    const auto background = colour (tovi::ColourIds::backgroundColourId);

    // `down` is measured from the top. The bar for -20 dB is 0.444 of the height, so its top is
    // 0.556 down: 0.5 is just above it and 0.7 inside it.
    struct Case
    {
        const char* name;
        bool output, right;
        float down;
        juce::Colour expected;
    };

    // -6 dB peak at 0.81 of the height (19% down), -20 dB at (40/60)^2 = 0.444.
    const Case cases[] = {
        { "input left RMS bar", false, false, 0.5f, meterColour },
        { "input left above its peak", false, false, 0.15f, background },
        { "input right above its peak", false, true, 0.5f, background },
        { "input right RMS bar", false, true, 0.7f, meterColour },
        { "output right clips", true, true, 0.5f, clip },
    };

    // Compared as hex text, which makes a failed colour readable in the message.
    for (const auto& c : cases)
        EXPECT_EQ (hex (at (c.output ? output : input, c.right, c.down)), hex (c.expected)) << c.name;

    // Captions and tick labels are drawn.
    const auto ticks = meters.getTicks().getBounds();
    EXPECT_TRUE (areaContains (image, ticks, colour (tovi::ColourIds::textColourId), 60));
}
