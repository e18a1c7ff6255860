/*
 * Checks the oversampling manager's choices, factors, latency, signal quality and refusals. A
 * manager is prepared with a sample rate, a largest block and a channel count, then switched by
 * index; audio goes up and comes back down within the same base-rate block. The round-trip helper
 * relies on the reported latency to line up output and input, so a wrong latency shows as a large
 * error there too.
 */
#include "framework/dsp/OversamplingManager.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using tarsik::OversamplingManager;

namespace
{
/** A sine through upsampling and downsampling, block by block; returns the largest
    difference from the input delayed by the reported latency, after the filters settle. */
float roundTripError (OversamplingManager& manager, double sampleRate, int blockSize, double frequency)
{
    constexpr int numBlocks = 24;
    // The latency depends on the chosen index, so the caller must prepare the manager and select
    // the index before this call.
    const auto latency = manager.getLatencyInSamples();
    std::vector<float> input ((size_t) (numBlocks * blockSize)), output (input.size());

    for (size_t i = 0; i < input.size(); ++i)
        input[i] = (float) (0.5 * std::sin (juce::MathConstants<double>::twoPi * frequency * (double) i / sampleRate));

    std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
    for (int b = 0; b < numBlocks; ++b)
    {
        const auto start = (size_t) (b * blockSize);
        std::copy_n (input.begin() + (long) start, blockSize, left.begin());
        // Both channels carry the same signal, so any difference between them after the round trip
        // means that they were not processed alike.
        std::copy_n (input.begin() + (long) start, blockSize, right.begin());

        float* channels[] = { left.data(), right.data() };
        juce::dsp::AudioBlock<float> block (channels, 2, (size_t) blockSize);

        // The returned block holds the upsampled audio and is read for its length alone. Going
        // down needs just the base-rate block, which it overwrites, so left and right then hold
        // the output.
        const auto up = manager.processSamplesUp (block);
        EXPECT_EQ (up.getNumSamples(), (size_t) (blockSize * manager.getOversamplingFactor()));
        manager.processSamplesDown (block);

        std::copy_n (left.begin(), blockSize, output.begin() + (long) start);
        for (int i = 0; i < blockSize; ++i)
            EXPECT_EQ (left[(size_t) i], right[(size_t) i]);
    }

    float worst = 0.0f;
    // Skipping four blocks leaves out the filters' settling and also keeps i - latency from
    // wrapping below zero. This needs a latency of at most four blocks: with 256 samples that is
    // 1024, well above the 67 reported at 16x.
    for (size_t i = (size_t) (4 * blockSize); i < output.size(); ++i)
        worst = std::max (worst, std::abs (output[i] - input[i - (size_t) latency]));
    return worst;
}
} // namespace

TEST (OversamplingManager, ChoicesAndInitialState)
{
    EXPECT_EQ (OversamplingManager::getChoices(), juce::StringArray ({ "Off", "2x", "4x", "8x", "16x" }));

    OversamplingManager manager;
    // Index 2 is 4x, so a new manager oversamples even before anyone chooses an index.
    EXPECT_EQ (manager.getOversamplingIndex(), 2);
    EXPECT_EQ (manager.getOversamplingFactor(), 4);
}

TEST (OversamplingManager, FactorAndLatencyForEachIndexAt44And48kHz)
{
    // Latency in samples of the base rate: the half-band FIR stages' delays, made whole by
    // the integer-latency delay. It does not depend on the sample rate.
    struct Case { int index, factor, latency; };
    const Case cases[] = { { 0, 1, 0 }, { 1, 2, 49 }, { 2, 4, 61 }, { 3, 8, 65 }, { 4, 16, 67 } };

    for (const auto rate : { 44100.0, 48000.0 })
    {
        OversamplingManager manager;
        manager.prepare (rate, 512, 2);
        EXPECT_EQ (manager.getSampleRate(), rate);

        for (const auto& c : cases)
        {
            // Indices are switched on one prepared manager, so a change needs no further prepare.
            manager.setOversamplingIndex (c.index);
            EXPECT_EQ (manager.getOversamplingIndex(), c.index);
            EXPECT_EQ (manager.getOversamplingFactor(), c.factor) << "index " << c.index << " at " << rate;
            EXPECT_EQ (manager.getLatencyInSamples(), c.latency) << "index " << c.index << " at " << rate;
        }
    }
}

TEST (OversamplingManager, SineComesBackDelayedByTheLatencyAtEveryFactor)
{
    // A 997 Hz sine of amplitude 0.5: the largest difference from the input delayed by
    // the latency. Off passes the signal untouched; the FIR stages' ripple and the
    // fractional delay that makes the latency whole add up with each stage (at 16x about
    // 0.5 % of the amplitude, -47 dB).
    const float bounds[] = { 0.0f, 2.0e-5f, 5.0e-4f, 1.0e-3f, 3.0e-3f };

    for (const auto rate : { 44100.0, 48000.0 })
        for (int index = 0; index < OversamplingManager::numFactors; ++index)
        {
            OversamplingManager manager;
            manager.prepare (rate, 256, 2);
            manager.setOversamplingIndex (index);

            // The bound for index 0 is exactly 0, so with Off each sample must come back equal to
            // the input.
            EXPECT_LE (roundTripError (manager, rate, 256, 997.0), bounds[index]) << "index " << index << " at " << rate;
        }
}

TEST (OversamplingManager, IndexOutsideTheRangeIsClamped)
{
    OversamplingManager manager;
    manager.prepare (48000.0, 64, 2);

    // Values below the range go to 0 and values above it to 4. The factor follows the index used,
    // not the one requested: 99 becomes 4, which gives 1 << 4 = 16.
    const std::pair<int, int> cases[] = { { -1, 0 }, { -1000, 0 }, { 5, 4 }, { 99, 4 }, { 3, 3 } };
    for (const auto& [requested, used] : cases)
    {
        manager.setOversamplingIndex (requested);
        EXPECT_EQ (manager.getOversamplingIndex(), used) << requested;
        EXPECT_EQ (manager.getOversamplingFactor(), 1 << used) << requested;
    }
}

TEST (OversamplingManager, BlocksItWasNotPreparedForGiveAnEmptyBlock)
{
    std::vector<float> a (128, 0.25f), b (128, 0.25f), c (128, 0.25f);
    float* channels[] = { a.data(), b.data(), c.data() };

    OversamplingManager unprepared;
    // An empty block is the sign of refusal, so callers can test the number of samples before
    // using the result.
    EXPECT_EQ (unprepared.processSamplesUp (juce::dsp::AudioBlock<float> (channels, 2, 64)).getNumSamples(), 0u);

    OversamplingManager manager;
    manager.prepare (48000.0, 64, 2);

    // The manager was prepared for 64 samples and 2 channels, so one block exceeds the length and
    // the other the channel count, each with the other dimension in range.
    juce::dsp::AudioBlock<float> tooLong (channels, 2, 128), tooWide (channels, 3, 64), fits (channels, 2, 64);
    EXPECT_EQ (manager.processSamplesUp (tooLong).getNumSamples(), 0u);
    EXPECT_EQ (manager.processSamplesUp (tooWide).getNumSamples(), 0u);
    // Going down with a refused block must leave the caller's audio alone; sample 100 lies past
    // the prepared 64 and still has its old value.
    manager.processSamplesDown (tooLong);
    EXPECT_EQ (a[100], 0.25f);

    // The refusals do no lasting harm: a fitting block works right after them, and 64 samples at
    // the initial 4x give 256.
    EXPECT_EQ (manager.processSamplesUp (fits).getNumSamples(), 256u);

    // A new channel count without prepare leaves the manager unprepared again.
    manager.createOversamplers (1);
    EXPECT_EQ (manager.processSamplesUp (fits).getNumSamples(), 0u);
}

TEST (OversamplingManager, GettersCanBeReadWhileAnotherThreadSwitches)
{
    OversamplingManager manager;
    manager.prepare (48000.0, 64, 2);

    std::atomic<bool> done { false };
    std::thread switcher ([&]
    {
        for (int i = 0; i < 20000; ++i)
            manager.setOversamplingIndex (i % 7 - 1);
        done = true;
    });

    while (! done)
    {
        const auto factor = manager.getOversamplingFactor();
        // Factor and index are checked separately, not against each other, because a switch may
        // fall between the two reads.
        ASSERT_TRUE (factor == 1 || factor == 2 || factor == 4 || factor == 8 || factor == 16) << factor;
        ASSERT_GE (manager.getOversamplingIndex(), 0);
        ASSERT_LE (manager.getOversamplingIndex(), 4);
    }

    // The thread captures the manager and the flag by reference, so it has to end before they
    // leave scope.
    switcher.join();
}
