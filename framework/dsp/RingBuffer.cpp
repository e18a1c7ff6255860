/*
 * Stores the latest values in a fixed-length array that push overwrites in a circle. Once the head
 * has advanced past the newest value it points at the oldest, which is where the three copying
 * methods start reading.
 */
#include "framework/dsp/RingBuffer.h"

namespace tarsik
{
RingBuffer::RingBuffer (int size)
{
    values.insertMultiple (0, 0.0, juce::jmax (0, size));
}

RingBuffer::RingBuffer (const juce::Array<double>& initialValues, int headIndex)
    : values (initialValues)
{
    const auto n = values.size();
    // The second modulo handles negative indices: with n = 4, -1 stays -1, becomes 3 and ends as
    // 3.
    head = n > 0 ? ((headIndex % n) + n) % n : 0;
}

void RingBuffer::push (double value) noexcept
{
    const auto n = values.size();
    if (n == 0)
        return;

    // Unchecked access relies on head staying within 0 to n - 1.
    values.setUnchecked (head, value);
    head = (head + 1) % n;
}

juce::Array<float> RingBuffer::toFloatArray() const
{
    juce::Array<float> out;
    out.ensureStorageAllocated (values.size());
    forEachOldestFirst ([&out] (int, double v) { out.add ((float) v); });
    return out;
}

juce::Array<double> RingBuffer::toDoubleArray() const
{
    juce::Array<double> out;
    out.ensureStorageAllocated (values.size());
    forEachOldestFirst ([&out] (int, double v) { out.add (v); });
    return out;
}

juce::AudioBuffer<float> RingBuffer::toAudioBuffer() const
{
    juce::AudioBuffer<float> out (1, values.size());
    forEachOldestFirst ([&out] (int i, double v) { out.setSample (0, i, (float) v); });
    return out;
}
} // namespace tarsik
