/*
 * Lets a test drive the plug-in as a host would and then measure the result. A test builds a
 * prepared processor, sets parameters in their own units, fills a buffer, runs it through in
 * blocks and reads back the samples or the processor's state. The helpers keep no state of their
 * own, and the noise is seeded on each call, so a run can be repeated exactly.
 */
#pragma once

#include "Plugins/Zorv/DynamicEqAudioProcessor.h"

#include <cmath>
#include <memory>
#include <random>

namespace zorv::test
{
// Takes the value in the parameter's own units, since the host call expects it normalised to 0..1.
// The id must exist in the parameter state, because the pointer is used unchecked.
inline void setParameter (DynamicEqAudioProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.getParameterState().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// Returns the stored value, which can differ in the last digits from the one set after its trip
// through 0..1. Exact comparisons should use this one.
inline float rawParameter (DynamicEqAudioProcessor& processor, const char* id)
{
    return processor.getParameterState().getRawParameterValue (id)->load();
}

/** A processor with a main bus of `mainChannels` and, optionally, the mono sidechain. */
inline std::unique_ptr<DynamicEqAudioProcessor> makeProcessor (double sampleRate, int mainChannels = 2,
                                                               bool withSidechain = true, int blockSize = 512)
{
    auto processor = std::make_unique<DynamicEqAudioProcessor>();
    auto layout = processor->getBusesLayout();
    const auto set = mainChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    layout.getChannelSet (true, 0) = set;
    layout.getChannelSet (false, 0) = set;
    // Input bus 1 is the sidechain. With it a stereo processor takes 3 channels, the sidechain at
    // index 2; without it, 2.
    layout.getChannelSet (true, 1) = withSidechain ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::disabled();
    processor->setBusesLayout (layout);
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
    return processor;
}

/** Runs the whole buffer through the processor in blocks of `blockSize` (the last may be shorter). */
inline void processInBlocks (juce::AudioProcessor& processor, juce::AudioBuffer<float>& buffer, int blockSize)
{
    juce::MidiBuffer midi;
    // The history in the processor runs on from block to block. blockSize must be above zero or
    // the loop never ends.
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        const auto length = juce::jmin (blockSize, buffer.getNumSamples() - start);
        // Refers to the caller's samples without copying, so the result replaces the input in
        // place.
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
        processor.processBlock (block, midi);
    }
}

/** Something like music: a few partials with a moving level and drum-like bursts, plus noise. */
inline void fillMusicLike (juce::AudioBuffer<float>& buffer, double sampleRate, unsigned seed = 1)
{
    std::mt19937 random (seed);
    std::normal_distribution<float> noise (0.0f, 0.02f);
    const auto pi = juce::MathConstants<double>::pi;

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        auto* data = buffer.getWritePointer (ch);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto t = i / sampleRate;
            const auto level = 0.5 + 0.4 * std::sin (2.0 * pi * 0.7 * t + ch);
            // Climbs from 0 to 1 twice a second; the burst has decayed to about 5 % when it
            // reaches 0.1, after 50 ms.
            const auto beat = std::fmod (t * 2.0, 1.0);
            const auto burst = std::exp (-beat * 30.0) * std::sin (2.0 * pi * 60.0 * t);
            const auto tone = 0.3 * std::sin (2.0 * pi * 220.0 * t) + 0.15 * std::sin (2.0 * pi * 1320.0 * t + ch)
                            + 0.08 * std::sin (2.0 * pi * 5100.0 * t);
            data[i] = (float) (level * tone * 0.8 + 0.5 * burst) + noise (random);
        }
    }
}

inline void fillSine (juce::AudioBuffer<float>& buffer, int channel, double frequency, double sampleRate, float amplitude)
{
    auto* data = buffer.getWritePointer (channel);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        data[i] = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * i / sampleRate);
}

inline float peakOf (const juce::AudioBuffer<float>& buffer, int channel, int from)
{
    return buffer.getMagnitude (channel, from, buffer.getNumSamples() - from);
}
} // namespace zorv::test
