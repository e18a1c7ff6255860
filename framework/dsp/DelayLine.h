#pragma once

#include <juce_core/juce_core.h>

namespace tarsik
{
/** Delays a signal by a whole number of samples. */
class DelayLine
{
public:
    DelayLine() = default;

    /** Delay of `samples` (a negative count is taken as 0); clears the line. */
    void setSize (int samples);

    /** Delay of milliseconds × sample rate / 1000 samples, truncated; a delay that is not
        finite or below 0 is taken as 0, one beyond the int range as the largest int. */
    void setDelay (float milliseconds, float sampleRate);

    /** One sample in, the sample from `getSize` samples ago out (0 until the line has
        filled). With no delay the input comes straight back. */
    double process (double x);

    int getSize() const noexcept { return size; }

private:
    juce::Array<double> buffer;
    int readIndex = 0, writeIndex = 0, size = 0;
};
} // namespace tarsik
