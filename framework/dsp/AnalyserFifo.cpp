/*
 * Turns pushed audio into a decaying peak spectrum for a display. push mixes the channels to mono
 * and fills one frame; when it is full, analyse windows and transforms it, updates the held
 * magnitudes and starts the next frame, without overlap. prepare sizes the buffers and clears the
 * held state, and the constructor calls it once the window table exists, because it sums that
 * table. One lock covers the state shared by writer and readers.
 */
#include "framework/dsp/AnalyserFifo.h"

namespace tarsik
{
AnalyserFifo::AnalyserFifo()
{
    window.insertMultiple (0, 0.0f, fftSize);
    juce::dsp::WindowingFunction<float>::fillWindowingTables (window.getRawDataPointer(), (size_t) fftSize,
                                                              juce::dsp::WindowingFunction<float>::hann, true);
    prepare (44100.0);
}

void AnalyserFifo::prepare (double newSampleRate)
{
    const juce::ScopedLock sl (lock);

    sampleRate = newSampleRate;
    // The hold falls with a time constant of 0.2 s, applied once per frame: at 44100 Hz that is
    // about 4.3 frames, so the factor is about 0.79.
    decay = std::exp (-1.0f / ((float) newSampleRate * 0.2f / (float) fftSize));

    inputBuffer.resize (fftSize);
    fftData.resize (fftSize * 2);
    magnitudes.resize (fftSize);
    magnitudes.fill (0.0f);
    fillIndex = 0;

    windowSum = 0.0f;
    for (auto v : window)
        windowSum += v;
}

void AnalyserFifo::push (const juce::dsp::AudioBlock<const float>& block)
{
    const auto numChannels = (int) block.getNumChannels();
    if (numChannels == 0)
        return;

    const juce::ScopedLock sl (lock);

    const auto numSamples = (int) block.getNumSamples();
    for (int i = 0; i < numSamples; ++i)
    {
        float sum = 0.0f;
        for (int ch = 0; ch < numChannels; ++ch)
            sum += block.getSample (ch, i);

        inputBuffer.setUnchecked (fillIndex++, sum / (float) numChannels);

        if (fillIndex == fftSize)
            analyse();
    }
}

// Called from push with the lock already held.
void AnalyserFifo::analyse() noexcept
{
    auto* data = fftData.getRawDataPointer();

    for (int i = 0; i < fftSize; ++i)
        data[i] = inputBuffer.getUnchecked (i) * window.getUnchecked (i);

    fft.performFrequencyOnlyForwardTransform (data, false);

    // Half the window sum is the peak a sine of amplitude 1 gives at its bin, so such a sine reads
    // about 1.
    const auto scale = windowSum * 0.5f;
    for (int k = 0; k < fftSize; ++k)
    {
        const auto m = data[k] / scale;
        auto& held = magnitudes.getReference (k);
        held = m > held ? m : held * decay;
    }

    fillIndex = 0;
}

double AnalyserFifo::copyMagnitudes (juce::Array<float>& destination) const
{
    // Sized before the lock is taken: the audio thread never waits on an allocation.
    destination.resize (fftSize);

    const juce::ScopedLock sl (lock);
    std::copy (magnitudes.begin(), magnitudes.end(), destination.begin());
    return sampleRate;
}

double AnalyserFifo::getBinWidth() const
{
    const juce::ScopedLock sl (lock);
    return sampleRate / (double) fftSize;
}

float AnalyserFifo::getDecay() const
{
    const juce::ScopedLock sl (lock);
    return decay;
}

int AnalyserFifo::getFillIndex() const
{
    const juce::ScopedLock sl (lock);
    return fillIndex;
}
} // namespace tarsik
