#pragma once

#include "tests/Plugins/Zorv/SignalPathTestSupport.h"

#include "Plugins/Zorv/DynamicEqAudioProcessorEditor.h"
#include "framework/processor/ProductInfo.h"

#include <atomic>
#include <ctime>

namespace zorv::test
{
/** Plays a looped music-like signal through a processor on its own thread, in blocks of
    512 at about real-time pace (or as fast as it can when `realTime` is false). */
class AudioRunner : public juce::Thread
{
public:
    AudioRunner (juce::AudioProcessor& p, double rate, bool realTimePace = true)
        : juce::Thread ("zorv audio"), processor (p), sampleRate (rate), realTime (realTimePace)
    {
        source.setSize (3, (int) sampleRate * 4);
        fillMusicLike (source, sampleRate);
        block.setSize (3, blockSize);
    }

    ~AudioRunner() override { stopThread (2000); }

    void run() override
    {
        juce::MidiBuffer midi;
        int position = 0;
        auto next = juce::Time::getMillisecondCounterHiRes();
        const auto blockMs = 1000.0 * blockSize / sampleRate;

        while (! threadShouldExit())
        {
            if (position + blockSize > source.getNumSamples())
                position = 0;

            for (int ch = 0; ch < block.getNumChannels(); ++ch)
                block.copyFrom (ch, 0, source, ch, position, blockSize);

            processor.processBlock (block, midi);
            position += blockSize;
            blocks.fetch_add (1);

            if (realTime)
            {
                next += blockMs;
                const auto wait = next - juce::Time::getMillisecondCounterHiRes();
                if (wait > 0)
                    juce::Thread::sleep ((int) wait);
            }
        }

        timespec cpu {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &cpu);
        cpuSeconds.store ((double) cpu.tv_sec + (double) cpu.tv_nsec * 1e-9);
    }

    static constexpr int blockSize = 512;
    std::atomic<int> blocks { 0 };
    /** The CPU time the thread used, known once it has stopped. */
    std::atomic<double> cpuSeconds { 0.0 };

private:
    juce::AudioProcessor& processor;
    double sampleRate;
    bool realTime;
    juce::AudioBuffer<float> source, block;
};

/** Puts the product's factory presets where an installed plug-in finds them, so that the
    editor opens without the missing-presets toast over it. */
inline void installFactoryPresets()
{
    const auto target = tarsik::ProductInfo::getSharedFolder().getChildFile ("Presets");
    if (target.isDirectory())
        return;

    const auto source = juce::File (juce::SystemStats::getEnvironmentVariable ("ZORV_SOURCE_DIR", {}))
                            .getChildFile ("assets").getChildFile ("presets");
    target.getParentDirectory().createDirectory();
    source.copyDirectoryTo (target);
}

/** Runs the message loop for a while, as a host's would run between events. */
inline void runMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}
} // namespace zorv::test
