#pragma once

#include <juce_dsp/juce_dsp.h>

namespace tarsik
{
/** Collects the channel average of pushed audio and keeps per-bin magnitudes of a
    2048-point windowed FFT, with peak hold and decay. Written by the audio thread,
    read by the display under the buffer's own lock. */
class AnalyserFifo
{
public:
    static constexpr int fftOrder = 11;
    static constexpr int fftSize = 1 << fftOrder;

    AnalyserFifo();

    void prepare (double sampleRate);
    void push (const juce::dsp::AudioBlock<const float>& block);

    /** Copies the magnitudes (fftSize values) and returns the sample rate they belong to. */
    double copyMagnitudes (juce::Array<float>& destination) const;

    /** The width of one bin in Hz. */
    double getBinWidth() const;

    juce::CriticalSection& getLock() const noexcept { return lock; }
    float getDecay() const;
    int getFillIndex() const;

private:
    void analyse() noexcept;

    juce::dsp::FFT fft { fftOrder };
    juce::Array<float> window;
    juce::Array<float> fftData;
    juce::Array<float> inputBuffer;
    juce::Array<float> magnitudes;
    int fillIndex = 0;
    float decay = 1.0f;
    float windowSum = 0.0f;
    double sampleRate = 44100.0;
    mutable juce::CriticalSection lock;
};
} // namespace tarsik
