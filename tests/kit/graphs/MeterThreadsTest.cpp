// Sources fed on an audio thread while the displays read them on the message thread.
// These run under ThreadSanitizer too.
#include "tests/kit/graphs/MeterTestSupport.h"

#include "kit/graphs/CorrelationMeter.h"
#include "kit/graphs/DecibelMeter.h"
#include "kit/graphs/Goniometer.h"
#include "kit/graphs/LevelMeter.h"
#include "kit/graphs/MeterGroups.h"
#include "kit/graphs/SaturatorGraph.h"
#include "kit/graphs/WaveformGraph.h"

#include <atomic>
#include <thread>

using namespace zorv::test;

namespace
{
/** Runs `push` with 64-sample stereo blocks of a sine on its own thread until stopped. */
class AudioThread
{
public:
    // The thread is the last member, so push, stop and blocks are ready before run() uses them.
    // Declared any earlier, it could start on members that are not built yet.
    explicit AudioThread (std::function<void (juce::AudioBuffer<float>&)> pushBlock)
        : push (std::move (pushBlock)), thread ([this] { run(); }) {}

    // Joining here means that no push is running once an AudioThread has gone out of scope. The
    // tests keep it in an inner block for this reason: their closing checks read the source with
    // no writer left.
    ~AudioThread()
    {
        stop = true;
        thread.join();
    }

    int blocksPushed() const { return blocks.load(); }

private:
    void run()
    {
        // The block is built once and pushed again and again. Its 64 samples hold about 1.3 cycles
        // of 997 Hz (64 * 997 / 48000), so a single block already reaches a peak of about 0.5, and
        // both channels are the same.
        auto buffer = sineBuffer (2, 64, 48000.0, 997.0, 0.5f);

        while (! stop)
        {
            push (buffer);
            // Counted after the push returns, so the count covers finished blocks.
            ++blocks;
            std::this_thread::yield();
        }
    }

    std::function<void (juce::AudioBuffer<float>&)> push;
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::thread thread;
};

/** Paints (and so reads) a display repeatedly while its timers run, until enough audio went by:
    200 blocks pushed during this call, however slowly a loaded machine runs the thread.
*/
void readWhileFed (juce::Component& display, const AudioThread& audio)
{
    // The count runs on over the thread's life, so a second call measures from its own start and
    // waits for 200 fresh blocks.
    const auto pushedBefore = audio.blocksPushed();
    const auto deadline = juce::Time::getMillisecondCounter() + 120000;

    // Goes on until both goals are met: 20 rounds of timers and paints, and 200 blocks. A fast
    // audio thread can't cut the reading short, and a slow one lengthens it.
    for (int i = 0; i < 20 || audio.blocksPushed() < pushedBefore + 200; ++i)
    {
        runMessageLoop (5);
        paintComponent (display);

        // A fatal failure leaves just this helper; the calling test goes on with its next line.
        ASSERT_LT (juce::Time::getMillisecondCounter(), deadline)
            << "the audio thread pushed " << audio.blocksPushed() - pushedBefore << " of 200 blocks in two minutes";
    }
}
} // namespace

using MeterThreads = MeterFixture;

TEST_F (MeterThreads, LevelMeterReadsWhileFed)
{
    tovi::LevelMeterSource source;
    source.prepare (300, 48000.0f);
    tovi::LevelMeter meter;
    meter.setSize (20, 100);
    meter.setSource (&source);

    {
        AudioThread audio ([&source] (juce::AudioBuffer<float>& b) { source.pushBuffer (b); });
        readWhileFed (meter, audio);
        meter.setInverted (true);   // writes the source's levels from this thread
        readWhileFed (meter, audio);
    }

    meter.clearSource();
    EXPECT_GT (source.getLevels().peak, 0.0);
}

TEST_F (MeterThreads, CorrelationMeterReadsWhileFed)
{
    tovi::CorrelationSource source;
    source.prepare (48000.0);
    tovi::CorrelationMeter meter (&source);
    meter.setSize (200, 30);

    {
        AudioThread audio ([&source] (juce::AudioBuffer<float>& b) { source.push (b); });
        readWhileFed (meter, audio);
    }

    // Both channels carry the same sine, which is full positive correlation.
    EXPECT_NEAR (source.getCorrelation(), 1.0f, 1.0e-3f);
}

TEST_F (MeterThreads, GoniometerReadsWhileFed)
{
    tovi::GonioMeterSource source;
    source.prepare (48000.0);
    tovi::GonioMeter meter (&source);
    meter.setSize (80, 80);

    {
        AudioThread audio ([&source] (juce::AudioBuffer<float>& b) { source.push (b); });
        readWhileFed (meter, audio);
        // Changes a setting from the message thread while blocks are still being pushed.
        source.setDecayPerSecond (2.0f);
        readWhileFed (meter, audio);
    }

    EXPECT_GT (source.getHeldPeak(), 0.0f);
}

TEST_F (MeterThreads, MeterGroupsReadWhileFed)
{
    tovi::StereoLevelSource sources[2];
    sources[0].prepare (48000.0);
    sources[1].prepare (48000.0);

    tovi::temp::InputOutputMeters::Options options;
    options.meters.showPeakValues = options.meters.showRmsValues = true;
    tovi::temp::InputOutputMeters meters (sources, options);
    meters.setSize (300, 200);

    {
        AudioThread audio ([&sources] (juce::AudioBuffer<float>& b)
        {
            sources[0].push (juce::dsp::AudioBlock<float> (b));
            // A one-channel block, the sine's channel 1, goes into a stereo source; the closing
            // check expects its level in left.
            sources[1].push (juce::dsp::AudioBlock<float> (b).getSingleChannelBlock (1));
        });

        readWhileFed (meters, audio);
        Mouse::click (meters.getInputMeters().getPeakValue (false), { 5.0f, 5.0f });   // resets while fed
        readWhileFed (meters, audio);
    }

    // The sine peaks at about 0.5, so 0.4 leaves some margin.
    EXPECT_GT (sources[1].left.getLevels().maxPeak, 0.4);
}

TEST_F (MeterThreads, WaveformGraphReadsWhileFed)
{
    tovi::WaveformGraphSource source;
    source.addTrace (tovi::ColourIds::primaryColourId, 0, 200.0f);
    source.addTrace (juce::Colours::yellow, 1, 0.0f);
    source.prepare (48000.0, 1.0f);
    tovi::WaveformGraph graph (&source);
    graph.setSize (230, 60);
    int firstWidth = 0;

    {
        AudioThread audio ([&source] (juce::AudioBuffer<float>& b)
        {
            source.push (0, juce::dsp::AudioBlock<float> (b), 1.0f);
            source.push (1, juce::dsp::AudioBlock<float> (b), 0.5f);
        });

        readWhileFed (graph, audio);
        // Read while the thread is still pushing, as the base for the width check after the
        // resize.
        firstWidth = source.getSnapshot (0).values.size();
        graph.setSize (330, 60);   // resizing while fed sets new widths under the lock
        readWhileFed (graph, audio);
    }

    // Both traces were written at the new width (the write position may have come round to 0).
    for (int trace = 0; trace < 2; ++trace)
    {
        const auto snapshot = source.getSnapshot (trace);
        // The graph grew from 230 to 330 pixels. With one value per pixel column a trace gains 100
        // values, whatever margin the graph keeps for itself.
        EXPECT_EQ (snapshot.values.size(), firstWidth + 100);
        EXPECT_TRUE (std::any_of (snapshot.values.begin(), snapshot.values.end(), [] (float v) { return std::isfinite (v); }))
            << "trace " << trace << " has no column written";
    }
}

TEST_F (MeterThreads, SaturatorGraphReadsWhileTheLevelMoves)
{
    struct Saturator : tovi::SaturatorGraph::Source
    {
        float transfer (float x) const override { return std::tanh (x); }
    } saturator;

    tovi::SaturatorGraph graph (&saturator);
    graph.setSize (150, 150);

    {
        AudioThread audio ([&saturator] (juce::AudioBuffer<float>& b)
        {
            // The audio thread moves the level and marks the source as changed, so the curve comes
            // due for a rebuild while the message thread is painting it.
            saturator.level = b.getMagnitude (0, b.getNumSamples());
            saturator.markChanged();
        });

        readWhileFed (graph, audio);
    }

    EXPECT_FALSE (graph.getCurvePath().isEmpty());
}
