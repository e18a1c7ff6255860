/*
 * Keeps one oversampler per factor ready, so changing the factor only moves an index and builds
 * nothing. The lock covers the array, the prepared limits and the processing, while publishCurrent
 * copies factor and latency into atomics for readers that don't lock. prepare has to run before
 * blocks are accepted.
 */
#include "framework/dsp/OversamplingManager.h"

namespace tarsik
{
OversamplingManager::OversamplingManager()
{
    createOversamplers (2);
}

juce::StringArray OversamplingManager::getChoices()
{
    return { "Off", "2x", "4x", "8x", "16x" };
}

void OversamplingManager::createOversamplers (int numChannels)
{
    const juce::ScopedLock sl (lock);

    const auto channels = (size_t) juce::jmax (1, numChannels);
    oversamplers.clear();

    // The exponent is the number of doubling stages, so 0 to 4 give factors 1 to 16.
    for (size_t exponent = 0; exponent < (size_t) numFactors; ++exponent)
        oversamplers.add (new juce::dsp::Oversampling<float> (
            channels, exponent, juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, true, true));

    // With a prepared size of 0, fits refuses every block until prepare has initialised the new
    // oversamplers.
    preparedChannels = 0;
    preparedBlockSize = 0;
    publishCurrent();
}

void OversamplingManager::prepare (double newSampleRate, int maximumBlockSize, int numChannels)
{
    createOversamplers (numChannels);

    const juce::ScopedLock sl (lock);
    sampleRate = newSampleRate;

    const auto blockSize = juce::jmax (0, maximumBlockSize);
    for (auto* oversampler : oversamplers)
        oversampler->initProcessing ((size_t) blockSize);

    preparedChannels = juce::jmax (1, numChannels);
    preparedBlockSize = blockSize;
    publishCurrent();
}

bool OversamplingManager::fits (const juce::dsp::AudioBlock<const float>& block) const noexcept
{
    return preparedBlockSize > 0
        && block.getNumChannels() <= (size_t) preparedChannels
        && block.getNumSamples() <= (size_t) preparedBlockSize;
}

juce::dsp::AudioBlock<float> OversamplingManager::processSamplesUp (const juce::dsp::AudioBlock<const float>& block) noexcept
{
    const juce::ScopedLock sl (lock);

    if (! fits (block))
        return {};

    // The returned block refers to the oversampler's own memory, so it is valid only while that
    // oversampler exists.
    return oversamplers.getUnchecked (currentIndex.load())->processSamplesUp (block);
}

void OversamplingManager::processSamplesDown (juce::dsp::AudioBlock<float>& block) noexcept
{
    const juce::ScopedLock sl (lock);

    // The index is read afresh, so it must be the same as for the matching processSamplesUp.
    if (fits (block))
        oversamplers.getUnchecked (currentIndex.load())->processSamplesDown (block);
}

void OversamplingManager::setOversamplingIndex (int index)
{
    const juce::ScopedLock sl (lock);
    // The clamp is what makes the unchecked array access during processing valid.
    currentIndex = juce::jlimit (0, numFactors - 1, index);
    publishCurrent();
}

void OversamplingManager::publishCurrent()
{
    const auto* current = oversamplers[currentIndex.load()];
    currentFactor = current != nullptr ? (int) current->getOversamplingFactor() : 1;
    // The oversamplers are built with integer latency, so the cast drops no fraction.
    currentLatency = current != nullptr ? (int) current->getLatencyInSamples() : 0;
}
} // namespace tarsik
