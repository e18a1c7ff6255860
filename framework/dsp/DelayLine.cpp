/*
 * Implements the delay as a ring buffer whose read and write indices move in step, so each slot is
 * read just before the new sample overwrites it.
 */
#include "framework/dsp/DelayLine.h"

#include <cmath>
#include <limits>

namespace tarsik
{
void DelayLine::setSize (int samples)
{
    readIndex = 0;
    writeIndex = 0;
    size = juce::jmax (0, samples);
    buffer.clearQuick();
    buffer.insertMultiple (0, 0.0, size);
}

void DelayLine::setDelay (float milliseconds, float sampleRate)
{
    const auto samples = (double) milliseconds / 1000.0 * (double) sampleRate;

    // The limit is applied in double, because converting an out-of-range value to int is
    // undefined. 10 ms at 48000 Hz gives 480.
    if (! std::isfinite (samples) || samples <= 0.0)
        setSize (0);
    else
        setSize ((int) juce::jmin (samples, (double) std::numeric_limits<int>::max()));
}

double DelayLine::process (double x)
{
    if (buffer.isEmpty())
        return x;

    // With size 3, the sample stored by the first call comes out on the fourth.
    const auto y = readIndex < buffer.size() ? buffer.getUnchecked (readIndex) : 0.0;
    if (++readIndex >= size)
        readIndex -= size;

    if (writeIndex < buffer.size())
        buffer.setUnchecked (writeIndex, x);
    else
        buffer.add (x);

    if (++writeIndex >= size)
        writeIndex -= size;

    return y;
}
} // namespace tarsik
