// Cost of feeding the goniometer's source: stereo blocks at 48 kHz (one second of points),
// with its running maximum, against scanning the whole ring for the held peak every block.
// Counter: ns_per_sample (per stereo sample).
#include "kit/graphs/Goniometer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;

juce::AudioBuffer<float> makeStereoNoise (int numSamples)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    // The fixed seed gives both benchmarks the same samples on every run, so their figures can be
    // compared.
    juce::Random random (3);

    // Half a second at amplitude 0.2 alternates with half a second at 0.8: sample 30000 has 30000
    // / 24000 = 1, so its factor is 0.2 + 0.6.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (ch, i, (random.nextFloat() * 2.0f - 1.0f) * (0.2f + 0.6f * (float) ((i / 24000) % 2)));

    return buffer;
}

/** The held-peak step done by scanning one second of points before every block. */
struct ScanningGonioSource
{
    ScanningGonioSource() : raw ((size_t) sampleRate), scaled ((size_t) sampleRate) {}

    void push (const juce::AudioBuffer<float>& buffer)
    {
        float m = 0.0f;

        for (auto p : raw)
            m = juce::jmax (m, juce::jmax (std::abs (p.x), std::abs (p.y)));

        // A higher peak takes over at once; otherwise the held one falls by 1.0 per second of
        // audio whatever the block size: 512 samples take off 512 / 48000, about 0.011. The scan
        // runs before this block is written, so the block's own points count only from the next
        // push.
        if (m >= heldPeak)
            heldPeak = m;
        else if (heldPeak > 0.0f)
            heldPeak = juce::jmax (0.0f, heldPeak - (float) (buffer.getNumSamples() / sampleRate));

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto p = tovi::GonioMeterSource::rotatePoint (buffer.getSample (0, i), buffer.getSample (1, i));
            raw[(size_t) writeIndex] = p;
            // While the held peak is 0, as on the first push, points go in unscaled instead of
            // being divided by zero.
            scaled[(size_t) writeIndex] = heldPeak == 0.0f ? p : p / heldPeak;
            writeIndex = (writeIndex + 1) % (int) raw.size();
        }
    }

    std::vector<juce::Point<float>> raw, scaled;
    int writeIndex = 0;
    float heldPeak = 0.0f;
};

template <typename Source>
void feed (benchmark::State& state, Source& source)
{
    const auto blockSize = (int) state.range (0);
    const auto input = makeStereoNoise (48000 * 2);
    juce::AudioBuffer<float> block (2, blockSize);
    int position = 0;

    for (auto _ : state)
    {
        // Only whole blocks are read: at 512 samples the 188th would end at 96256, past the 96000
        // available, so reading starts over.
        if (position + blockSize > input.getNumSamples())
            position = 0;

        block.copyFrom (0, 0, input, 0, position, blockSize);
        block.copyFrom (1, 0, input, 1, position, blockSize);
        source.push (block);
        position += blockSize;
        benchmark::ClobberMemory();
    }

    const auto samples = (double) state.iterations() * blockSize;
    // The rate divides by the measured seconds and the inversion leaves nanoseconds per sample:
    // 512000 samples in 5.12 ms give 0.000512 / 0.00512 = 0.1, reported as 10.
    state.counters["ns_per_sample"] = benchmark::Counter (samples * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void GonioSourceRunningMaximum (benchmark::State& state)
{
    tovi::GonioMeterSource source;
    source.prepare (sampleRate);
    feed (state, source);
}

void GonioSourceScanningTheRing (benchmark::State& state)
{
    ScanningGonioSource source;
    feed (state, source);
}
} // namespace

BENCHMARK (GonioSourceRunningMaximum)->Arg (32)->Arg (512);
BENCHMARK (GonioSourceScanningTheRing)->Arg (32)->Arg (512);

BENCHMARK_MAIN();
