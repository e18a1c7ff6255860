/*
 * Feeds known signals into an AnalyserFifo and checks the fill index, the held magnitudes and the
 * decay that come out. A signal is built as one vector per channel, handed over by push, and read
 * back through magnitudesOf, so the tests see only what a display would see. Analyses happen
 * inside push whenever 2048 samples have gathered, which is why the sample counts are chosen
 * around multiples of 2048. Tones sit exactly on a bin, so the expected levels are simple numbers.
 */
#include "framework/dsp/AnalyserFifo.h"

#include <gtest/gtest.h>

#include <vector>

using tarsik::AnalyserFifo;

namespace
{
const double pi = std::acos (-1.0);

void push (AnalyserFifo& fifo, std::vector<std::vector<float>>& channels, size_t start = 0)
{
    // The pointer list lives only for this call; the block refers to the caller's samples and
    // copies none.
    std::vector<const float*> pointers;
    for (auto& c : channels)
        pointers.push_back (c.data());
    // The length comes from the first channel less the start, so other channels must be at least
    // as long and start must not exceed that size, or the unsigned subtraction wraps. With no
    // channels the length is 0.
    fifo.push (juce::dsp::AudioBlock<const float> (pointers.data(), pointers.size(), start,
                                                   channels.empty() ? 0 : channels[0].size() - start));
}

std::vector<float> sineOnBin (int bin, int numSamples, double sampleRate, double amplitude = 1.0)
{
    std::vector<float> v ((size_t) numSamples);
    // The sample rate cancels out of the phase, leaving bin whole cycles in 2048 samples. Bin 32,
    // for example, repeats every 64 samples.
    for (int i = 0; i < numSamples; ++i)
        v[(size_t) i] = (float) (amplitude * std::sin (2.0 * pi * bin * (sampleRate / 2048.0) * i / sampleRate));
    return v;
}

juce::Array<float> magnitudesOf (const AnalyserFifo& fifo)
{
    juce::Array<float> m;
    fifo.copyMagnitudes (m);
    return m;
}
} // namespace

TEST (AnalyserFifo, DecayIsAFifthOfASecondInAnalyses)
{
    AnalyserFifo fifo;
    // A fifth of a second holds 0.2 * 44100 / 2048 = 4.307 analyses, and exp (-1 / 4.307) =
    // 0.7928. At 48000 Hz it is 4.6875 analyses and 0.8079. The first pair is read before any
    // prepare, so 44100 Hz is the starting rate.
    EXPECT_NEAR (fifo.getDecay(), 0.7928f, 1e-4f);
    EXPECT_EQ (fifo.getBinWidth(), 44100.0 / 2048.0);

    fifo.prepare (48000.0);
    EXPECT_NEAR (fifo.getDecay(), 0.8079f, 1e-4f);
    EXPECT_EQ (fifo.getBinWidth(), 48000.0 / 2048.0);

    juce::Array<float> m;
    EXPECT_EQ (fifo.copyMagnitudes (m), 48000.0);
    EXPECT_EQ (m.size(), 2048);
}

TEST (AnalyserFifo, AnalysesEvery2048Samples)
{
    AnalyserFifo fifo;
    // One sample short of an analysis, so nothing may show yet.
    std::vector<std::vector<float>> block { sineOnBin (32, 2047, 44100.0) };
    push (fifo, block);
    EXPECT_EQ (fifo.getFillIndex(), 2047);
    for (auto m : magnitudesOf (fifo))
        ASSERT_EQ (m, 0.0f);

    // The 2048th sample completes the analysis inside this push, and the fill index returns to 0.
    std::vector<std::vector<float>> one { { 0.0f } };
    push (fifo, one);
    EXPECT_EQ (fifo.getFillIndex(), 0);
    EXPECT_GT (magnitudesOf (fifo)[32], 0.5f);
}

TEST (AnalyserFifo, FiveThousandSamplesMakeTwoAnalysesAndLeave904)
{
    // A sine for the first analysis, silence for the second: the second decays the first.
    AnalyserFifo fifo;
    auto signal = sineOnBin (64, 5000, 44100.0);
    // 5000 = 2 * 2048 + 904: samples 2048 to 4095 make a silent second analysis, and the last 904
    // only wait in the buffer.
    std::fill (signal.begin() + 2048, signal.end(), 0.0f);

    AnalyserFifo reference;
    std::vector<std::vector<float>> first { std::vector<float> (signal.begin(), signal.begin() + 2048) };
    push (reference, first);
    // The reference gets the first 2048 samples alone, which gives the level before any decay.
    const auto held = magnitudesOf (reference)[64];

    std::vector<std::vector<float>> block { signal };
    push (fifo, block);
    EXPECT_EQ (fifo.getFillIndex(), 904);
    EXPECT_EQ (magnitudesOf (fifo)[64], held * fifo.getDecay());
}

TEST (AnalyserFifo, HeldMagnitudesDecayAfterABurst)
{
    AnalyserFifo fifo;
    std::vector<std::vector<float>> burst { sineOnBin (100, 2048, 44100.0) };
    push (fifo, burst);
    auto previous = magnitudesOf (fifo)[100];

    std::vector<std::vector<float>> silence { std::vector<float> (2048, 0.0f) };
    // Silence adds nothing to the held value, so each pass multiplies it by the decay once; after
    // five about 0.313 of the burst is left.
    for (int i = 0; i < 5; ++i)
    {
        push (fifo, silence);
        const auto now = magnitudesOf (fifo)[100];
        EXPECT_EQ (now, previous * fifo.getDecay()) << "analysis " << i;
        EXPECT_NEAR (now / previous, 0.7928f, 1e-4f);
        previous = now;
    }
}

TEST (AnalyserFifo, SineOnABinCentreReadsOne)
{
    for (const auto sampleRate : { 44100.0, 48000.0 })
        for (const auto bin : { 10, 93, 500 })
        {
            AnalyserFifo fifo;
            fifo.prepare (sampleRate);
            std::vector<std::vector<float>> block { sineOnBin (bin, 2048, sampleRate) };
            push (fifo, block);

            const auto m = magnitudesOf (fifo);
            EXPECT_NEAR (m[bin], 1.0f, 2e-3f);
            EXPECT_NEAR (m[bin + 1], 0.5f, 2e-3f); // Hann: half in each neighbour
            EXPECT_NEAR (m[bin + 3], 0.0f, 1e-3f);
            // The spectrum of a real signal is symmetric about bin 1024, so bin 10 reappears at
            // bin 2038.
            EXPECT_NEAR (m[2048 - bin], m[bin], 1e-4f); // the upper half mirrors the lower
        }
}

TEST (AnalyserFifo, AveragesAllChannels)
{
    const auto sine = sineOnBin (40, 2048, 44100.0);
    auto scaled = [&sine] (float k) { auto v = sine; for (auto& s : v) s *= k; return v; };

    // Channels that differ: each case reads as the mono tone at the channels' mean level.
    struct Case { std::vector<float> levels; float mean; };
    // Silent first or last channels show up code that reads just one channel. The last row, (1 + 3
    // - 1 + 1) / 4 = 1, also needs the sign kept: a mean of absolute levels would give 1.5.
    const Case cases[] = {
        { { 0.0f, 1.0f }, 0.5f },
        { { 1.0f, 0.0f }, 0.5f },
        { { 0.0f, 3.0f, 0.0f, 1.0f }, 1.0f },
        { { 1.0f, 3.0f, -1.0f, 1.0f }, 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::PrintToString (c.levels));
        AnalyserFifo several, one;
        std::vector<std::vector<float>> channels, mono { scaled (c.mean) };
        for (auto level : c.levels)
            channels.push_back (scaled (level));
        push (several, channels);
        push (one, mono);

        const auto a = magnitudesOf (several), b = magnitudesOf (one);
        EXPECT_NEAR (a[40], c.mean, 2e-3f) << "the tone's bin";
        for (int k = 0; k < 2048; ++k)
            ASSERT_NEAR (a[k], b[k], 1e-5f) << "bin " << k;
    }
}

TEST (AnalyserFifo, HonoursTheBlockStartAndIgnoresEmptyBlocks)
{
    AnalyserFifo fifo;
    std::vector<std::vector<float>> none;
    push (fifo, none);
    EXPECT_EQ (fifo.getFillIndex(), 0);

    // 3000 - 1000 = 2000 samples stay below one analysis. Ignoring the start would push all 3000
    // and leave 952.
    std::vector<std::vector<float>> block { std::vector<float> (3000, 0.25f) };
    push (fifo, block, 1000);
    EXPECT_EQ (fifo.getFillIndex(), 2000);
}

TEST (AnalyserFifo, PrepareClearsTheMagnitudesAndRestartsCollecting)
{
    AnalyserFifo fifo;
    // 3000 samples leave both a finished analysis and 952 pending samples, so prepare has two
    // things to clear, even at an unchanged rate.
    std::vector<std::vector<float>> block { sineOnBin (20, 3000, 44100.0) };
    push (fifo, block);
    ASSERT_GT (magnitudesOf (fifo)[20], 0.5f);

    fifo.prepare (44100.0);
    EXPECT_EQ (fifo.getFillIndex(), 0);
    for (auto m : magnitudesOf (fifo))
        ASSERT_EQ (m, 0.0f);
}

TEST (AnalyserFifo, CopiesIntoTheDestinationsOwnStorage)
{
    // The display copies about 60 times a second under the lock the audio thread takes:
    // into storage it already holds, not into a new allocation.
    AnalyserFifo fifo;
    juce::Array<float> m;
    // A wrong size at first makes copyMagnitudes resize the array once; the pointer is taken after
    // that, when the size is already right.
    m.resize (7);
    fifo.copyMagnitudes (m);
    ASSERT_EQ (m.size(), AnalyserFifo::fftSize);
    const auto* storage = m.begin();

    std::vector<std::vector<float>> block { sineOnBin (32, 2048, 44100.0) };
    push (fifo, block);
    fifo.copyMagnitudes (m);
    EXPECT_EQ (m.begin(), storage);
    EXPECT_EQ (m.size(), AnalyserFifo::fftSize);
    EXPECT_GT (m[32], 0.5f);
}
