#pragma once

#include <juce_dsp/juce_dsp.h>

#include <atomic>

namespace tarsik
{
/** Five oversamplers (factors 1, 2, 4, 8 and 16, index 0 to 4) of which one is in use.
    Processing and index changes lock; the index, factor and latency getters read
    atomics, so they can be called from any thread. */
class OversamplingManager
{
public:
    static constexpr int numFactors = 5;

    OversamplingManager();

    static juce::StringArray getChoices();

    /** Rebuilds the five oversamplers for a channel count (at least 1); they are not ready
        to process until the next `prepare`. */
    void createOversamplers (int numChannels);

    void prepare (double sampleRate, int maximumBlockSize, int numChannels);

    /** The current oversampler's upsampled block; an empty block before `prepare`, or for a
        block with more channels or samples than the last `prepare` allowed. */
    juce::dsp::AudioBlock<float> processSamplesUp (const juce::dsp::AudioBlock<const float>& block) noexcept;

    /** Downsamples into the block what the last `processSamplesUp` produced; does nothing
        where `processSamplesUp` would have returned an empty block. */
    void processSamplesDown (juce::dsp::AudioBlock<float>& block) noexcept;

    /** Chooses the oversampler; values outside 0 to 4 are clamped into that range. */
    void setOversamplingIndex (int index);

    int getOversamplingIndex() const noexcept { return currentIndex.load(); }
    int getOversamplingFactor() const noexcept { return currentFactor.load(); }
    int getLatencyInSamples() const noexcept { return currentLatency.load(); }
    double getSampleRate() const noexcept { return sampleRate.load(); }

private:
    bool fits (const juce::dsp::AudioBlock<const float>& block) const noexcept;
    void publishCurrent();

    juce::OwnedArray<juce::dsp::Oversampling<float>> oversamplers;
    juce::CriticalSection lock;

    std::atomic<int> currentIndex { 2 };
    std::atomic<int> currentFactor { 4 };
    std::atomic<int> currentLatency { 0 };
    std::atomic<double> sampleRate { 44100.0 };

    // What the last prepare allowed; 0 samples until then.
    int preparedChannels = 0;
    int preparedBlockSize = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OversamplingManager)
};
} // namespace tarsik
