// How often each graph and meter of the kit polls its data, as its timers run on the message loop.
#include "tests/kit/graphs/MeterTestSupport.h"
#include "tests/support/RunningTimers.h"

#include "framework/dsp/AnalyserFifo.h"
#include "kit/graphs/CorrelationMeter.h"
#include "kit/graphs/DecibelMeter.h"
#include "kit/graphs/Goniometer.h"
#include "kit/graphs/LevelMeter.h"
#include "kit/graphs/MeterGroups.h"
#include "kit/graphs/SaturatorGraph.h"
#include "kit/graphs/SpectrumAnalyser.h"
#include "kit/graphs/WaveformGraph.h"

namespace
{
struct Identity : tovi::SaturatorGraph::Source
{
    float transfer (float input) const override { return input; }
};

/** The timers of a kit graph or meter and of its parts, by type. */
std::map<juce::String, std::vector<int>> timersOf (juce::Component& component)
{
    using namespace tovi;
    // The result maps a type's name to the intervals of its running timers, so a failure can name
    // the type that polls at another rate.
    return zorv::test::runningTimers<CorrelationMeter, GonioMeter, temp::LevelMeter, temp::LevelMeterPeakValue,
                                     WaveformGraph, SaturatorGraph, LevelMeter> (component);
}

using RefreshRate = zorv::test::MeterFixture;
} // namespace

TEST_F (RefreshRate, EveryGraphAndMeterPollsEvery33Milliseconds)
{
    // The sources are declared ahead of the cases, whose components hold pointers to them, and so
    // outlive each component.
    tarsik::AnalyserFifo fifo;
    tovi::CorrelationSource correlation;
    tovi::GonioMeterSource gonio;
    tovi::ChannelLevelSource channel;
    tovi::StereoLevelSource stereo[2];
    tovi::LevelMeterSource levels;
    tovi::WaveformGraphSource waveform;
    Identity saturator;

    tovi::temp::StereoLevelMeters::Options withReadouts;
    // The read-outs bring timers of their own, so they are switched on to be counted and checked
    // as well.
    withReadouts.showPeakValues = withReadouts.showRmsValues = true;
    tovi::temp::InputOutputMeters::Options groupOptions;
    groupOptions.meters = withReadouts;

    // What a user sees, made as the owners make them; the meter with a source attached.
    struct Case { const char* name; std::function<std::unique_ptr<juce::Component>()> make; size_t timers; };
    // Each case makes its component on demand, so one component's timers are gone before the next
    // is built. The last number is the expected count of timers: 6 fits a bar, a peak and an RMS
    // read-out for each of two channels, and 12 is two such groups.
    const Case cases[] = {
        { "spectrum analyser", [&] { return std::make_unique<tovi::SpectrumAnalyser> (&fifo); }, 1 },
        { "correlation meter", [&] { return std::make_unique<tovi::CorrelationMeter> (&correlation); }, 1 },
        { "goniometer", [&] { return std::make_unique<tovi::GonioMeter> (&gonio); }, 1 },
        { "decibel meter", [&] { return std::make_unique<tovi::temp::LevelMeter> (&channel, tovi::temp::LevelMeter::Options {}); }, 1 },
        { "stereo meters with peak and RMS read-outs",
          [&] { return std::make_unique<tovi::temp::StereoLevelMeters> (&stereo[0], withReadouts); }, 6 },
        { "input and output meters", [&] { return std::make_unique<tovi::temp::InputOutputMeters> (stereo, groupOptions); }, 12 },
        { "waveform graph", [&] { return std::make_unique<tovi::WaveformGraph> (&waveform); }, 1 },
        { "saturator graph", [&] { return std::make_unique<tovi::SaturatorGraph> (&saturator); }, 1 },
        { "level meter with its source",
          [&] { auto meter = std::make_unique<tovi::LevelMeter>(); meter->setSource (&levels); return meter; }, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto component = c.make();
        component->setSize (200, 200);

        // Taken before the message loop runs, so it holds the rates set on construction and
        // sizing, before a callback could change them.
        const auto atStart = timersOf (*component);
        zorv::test::runMessageLoopFor (200); // the timers have run a few times: their rate stays

        // Checks both moments with the same rules: a timer that changes its rate or stops after
        // its first callbacks would pass at the start and fail here.
        for (const auto& timers : { atStart, timersOf (*component) })
        {
            size_t count = 0;
            for (const auto& [name, intervals] : timers)
            {
                count += intervals.size();
                for (const auto interval : intervals)
                    EXPECT_EQ (interval, 33) << name;
            }
            // The loop above passes if no timer is found at all, so the exact count is what
            // catches a missing or an extra one.
            EXPECT_EQ (count, c.timers);
        }
    }
}

// Follows one meter through its life: an interval of 0 means that the timer is stopped, so it
// should read 0 without a source, 33 with one and 0 again once the source is cleared.
TEST_F (RefreshRate, ALevelMeterPollsOnlyWhileItHasASource)
{
    using zorv::test::runningInterval;
    using zorv::test::timerOf;
    tovi::LevelMeterSource source;
    tovi::LevelMeter meter;
    EXPECT_EQ (runningInterval (timerOf (meter)), 0);

    meter.setSource (&source);
    EXPECT_EQ (runningInterval (timerOf (meter)), 33);

    meter.clearSource();
    EXPECT_EQ (runningInterval (timerOf (meter)), 0);
}
