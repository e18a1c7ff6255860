#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace tarsik
{
/** A ring of doubles used at its full length. The head index is the slot that holds the
    oldest value and takes the next one; every read-out starts there, oldest first. */
class RingBuffer
{
public:
    RingBuffer() = default;

    /** A ring of `size` zeros (none for a size below 1). */
    explicit RingBuffer (int size);

    /** A ring holding these values, the oldest at `headIndex` (wrapped into the ring). */
    RingBuffer (const juce::Array<double>& values, int headIndex);

    /** Overwrites the oldest value and moves the head on; does nothing on an empty ring. */
    void push (double value) noexcept;

    int getSize() const noexcept { return values.size(); }
    int getHeadIndex() const noexcept { return head; }

    juce::Array<float> toFloatArray() const;
    juce::Array<double> toDoubleArray() const;

    /** One channel of the ring's length. */
    juce::AudioBuffer<float> toAudioBuffer() const;

private:
    template <typename Sink>
    void forEachOldestFirst (Sink&& sink) const
    {
        const auto n = values.size();
        for (int i = 0; i < n; ++i)
            sink (i, values.getUnchecked ((head + i) % n));
    }

    juce::Array<double> values;
    int head = 0;
};
} // namespace tarsik
