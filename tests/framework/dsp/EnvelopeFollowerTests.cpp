/*
 * Feeds known signals to an envelope follower and compares the results with closed-form values, a
 * brute-force reference or a second follower. Most tests choose the modes, call prepare with times
 * in milliseconds, then pass samples one at a time through process and read the returned envelope.
 * The last test does the same work in blocks through processRun, which overwrites its buffer, and
 * demands identical bits. Attack and release times of 0 are used where a test needs exact values,
 * because the envelope then has no smoothing of its own.
 */
#include "framework/dsp/EnvelopeFollower.h"
#include "framework/dsp/BiquadSection.h"

#include <gtest/gtest.h>

#include <deque>
#include <limits>
#include <numeric>
#include <random>
#include <vector>

using tarsik::EnvelopeFollower;

TEST (EnvelopeFollower, CoefficientsReachTheirTargetInTheGivenTime)
{
    // The coefficient is what remains of the distance to the target after one sample. For 10 ms at
    // 44.1 kHz that is 441 samples, so reaching 1 % gives 0.01^(1/441) = 0.98961, while the
    // exponential mode gives e^(-1/441) = 0.99773.
    struct Case { float sampleRate; double ms; int mode; double coefficient; };
    const Case cases[] = {
        { 44100.0f, 10.0, EnvelopeFollower::timeToOnePercent, 0.98961 },
        { 44100.0f, 10.0, EnvelopeFollower::exponential, 0.99773 },
        { 48000.0f, 100.0, EnvelopeFollower::timeToOnePercent, std::pow (0.01, 1.0 / 4800.0) },
        { 96000.0f, 1.0, EnvelopeFollower::exponential, std::exp (-1.0 / 96.0) },
    };

    for (const auto& c : cases)
    {
        EnvelopeFollower follower;
        // The mode is set before prepare, the call that receives the times, so the coefficients
        // read back below belong to this mode.
        follower.setCoefficientMode (c.mode);
        follower.prepare (c.sampleRate, c.ms, c.ms, 0.0, EnvelopeFollower::peak);
        // Attack and release get the same time, so both must give the same coefficient. The
        // tolerance covers the table entries that are rounded to five decimals.
        EXPECT_NEAR (follower.getAttackCoefficient(), c.coefficient, 1e-5);
        EXPECT_NEAR (follower.getReleaseCoefficient(), c.coefficient, 1e-5);
        // A time of 0 must give exactly 0, not merely a small number, since the tests of immediate
        // following compare without tolerance.
        EXPECT_EQ (follower.calculateCoefficient (0.0), 0.0);
    }

    // 10 ms at 44.1 kHz: 441 samples of a step from 0 to 1 end within 1 % of it.
    EnvelopeFollower follower;
    follower.prepare (44100.0f, 10.0, 100.0, 0.0, EnvelopeFollower::peak);
    double envelope = 0;
    for (int i = 0; i < 441; ++i)
    {
        envelope = follower.process (1.0);
        // Index 439 is the 440th sample, where the envelope is 1 - 0.01^(440/441), about 0.9899.
        // Together with the check after the loop this pins the attack to 441 samples exactly,
        // neither early nor late.
        if (i == 439)
        {
            EXPECT_LT (envelope, 0.99);
        }
    }
    EXPECT_NEAR (envelope, 0.99, 1e-9);

    // And falls back through 1 % of it in the release time.
    for (int i = 0; i < 4410; ++i)
        envelope = follower.process (0.0);
    // The 100 ms release is 4410 samples, which shrink the envelope to 1 % of where it started:
    // 0.99 becomes 0.0099.
    EXPECT_NEAR (envelope, 0.99 * 0.01, 1e-9);
}

TEST (EnvelopeFollower, ZeroTimesFollowAtOnce)
{
    EnvelopeFollower follower;
    follower.prepare (44100.0f, 0.0, 0.0, 0.0, EnvelopeFollower::peak);
    // With both coefficients 0 nothing of the previous envelope remains, so each result is the
    // rectified input: -0.7 gives 0.7 even right after 0.0.
    for (const auto x : { 0.3, 0.9, -0.1, 0.0, -0.7 })
        EXPECT_EQ (follower.process (x), std::abs (x));

    // Before any preparation the coefficients are 0 too.
    EnvelopeFollower fresh;
    for (const auto x : { 0.5, 0.2, 0.8 })
        EXPECT_EQ (fresh.process (x), x);
}

TEST (EnvelopeFollower, ClampsTheInputUnlessTold)
{
    EnvelopeFollower follower;
    follower.prepare (44100.0f, 0.0, 0.0, 0.0, EnvelopeFollower::peak);
    // The limit is 1.001, slightly above full scale, and applies to the magnitude: -5.0 ends at
    // +1.001.
    EXPECT_EQ (follower.process (2.0), 1.001);
    EXPECT_EQ (follower.process (-5.0), 1.001);

    // Changing the clamp takes effect at the next sample, without another prepare.
    follower.setClampInput (false);
    EXPECT_EQ (follower.process (2.0), 2.0);
}

TEST (EnvelopeFollower, HoldsThePeakBeforeReleasing)
{
    EnvelopeFollower follower;
    // An attack of 0 puts the envelope on 0.8 with a single sample, so the hold can be counted
    // from there. 350 ms at 48 kHz is 16800 samples.
    follower.prepare (48000.0f, 0.0, 10.0, 350.0, EnvelopeFollower::peak);
    EXPECT_EQ (follower.getHoldSamples(), 16800);

    follower.process (0.8);
    for (int i = 0; i < 16800; ++i)
    {
        // Equality is exact because a held envelope must be kept as it is, without any decay
        // during the hold.
        ASSERT_EQ (follower.process (0.1), 0.8) << "falling sample " << i;
        ASSERT_TRUE (follower.getIsHolding());
    }

    // This is falling sample 16801, the first one past the hold, and the release starts on it.
    const auto released = follower.process (0.1);
    EXPECT_LT (released, 0.8);
    EXPECT_FALSE (follower.getIsHolding());
    EXPECT_LT (follower.process (0.1), released); // keeps releasing

    // A rise restarts the hold.
    follower.process (0.9);
    // The rise to 0.9 loads the full hold again, so the lower sample after it leaves the envelope
    // at 0.9 although a release was under way before.
    EXPECT_EQ (follower.process (0.2), 0.9);
    EXPECT_TRUE (follower.getIsHolding());
}

TEST (EnvelopeFollower, MeanAndRmsAverageOverFiveMilliseconds)
{
    for (const auto mode : { EnvelopeFollower::mean, EnvelopeFollower::rms })
    {
        EnvelopeFollower follower;
        follower.prepare (44100.0f, 0.0, 0.0, 0.0, mode);
        // 5 ms at 44.1 kHz is 220.5 samples, truncated to 220.
        EXPECT_EQ (follower.getWindowSize(), 220);

        double value = 0;
        for (int i = 1; i <= 220; ++i)
        {
            value = follower.process (0.5);
            if (i < 220)
            {
                ASSERT_LT (value, 0.5);
            }
            // The window starts full of zeros and the sum is divided by its whole length, not by
            // the samples seen so far. Halfway, at i = 110, the mean is 0.25 and the RMS is sqrt
            // (0.125), about 0.354.
            const auto expected = mode == EnvelopeFollower::mean ? 0.5 * i / 220.0 : std::sqrt (0.25 * i / 220.0);
            ASSERT_NEAR (value, expected, 1e-12);
        }

        // Once the window is full, each new 0.5 replaces an old 0.5, so the value must stay put
        // for several window lengths.
        for (int i = 0; i < 1000; ++i)
            ASSERT_NEAR (follower.process (0.5), 0.5, 1e-12);
    }

    EnvelopeFollower at48;
    at48.prepare (48000.0f, 1.0, 1.0, 0.0, EnvelopeFollower::mean);
    EXPECT_EQ (at48.getWindowSize(), 240);
}

TEST (EnvelopeFollower, RunningMeanStaysExactOverManyResumPeriods)
{
    EnvelopeFollower follower;
    follower.prepare (44100.0f, 0.0, 0.0, 0.0, EnvelopeFollower::mean);

    // The reference starts with 220 zeros, as the follower's window does, so both agree from the
    // first sample on.
    std::deque<double> window (220, 0.0);
    for (int i = 0; i < 200000; ++i)
    {
        const auto x = std::abs (std::sin (i * 0.013) * std::cos (i * 0.00071));
        window.pop_front();
        window.push_back (x);
        const auto value = follower.process (x);
        // 997 shares no factor with 220, so the checks land on different positions within the
        // window. Summing the reference afresh each time keeps it free of the rounding that a
        // running sum could gather over 200000 samples.
        if (i % 997 == 0)
        {
            ASSERT_NEAR (value, std::accumulate (window.begin(), window.end(), 0.0) / 220.0, 1e-9);
        }
    }
}

TEST (EnvelopeFollower, EnvelopeSurvivesPrepareAndReset)
{
    EnvelopeFollower follower;
    follower.prepare (44100.0f, 0.0, 50.0, 0.0, EnvelopeFollower::peak);
    follower.process (0.7);

    // Neither a new sample rate nor reset touches the envelope; clearEnvelope is the call that
    // sets it to 0.
    follower.prepare (48000.0f, 0.0, 50.0, 0.0, EnvelopeFollower::peak);
    EXPECT_EQ (follower.getEnvelope(), 0.7);
    follower.reset();
    EXPECT_EQ (follower.getEnvelope(), 0.7);
    follower.clearEnvelope();
    EXPECT_EQ (follower.getEnvelope(), 0.0);
}

TEST (EnvelopeFollower, NonFiniteSamplesCountAsSilence)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();

    for (const auto mode : { EnvelopeFollower::peak, EnvelopeFollower::mean, EnvelopeFollower::rms })
        for (const auto clamp : { true, false })
        {
            // Both followers get the same settings and signal, except that one receives non-finite
            // samples where the other receives 0.
            EnvelopeFollower hit, clean;
            hit.setClampInput (clamp);
            clean.setClampInput (clamp);
            hit.prepare (44100.0f, 5.0, 50.0, 0.0, mode);
            clean.prepare (44100.0f, 5.0, 50.0, 0.0, mode);

            // 300 samples are more than the 220 of the window, so mean and RMS are in their steady
            // state when the odd samples arrive.
            for (int i = 0; i < 300; ++i)
            {
                hit.process (0.5);
                clean.process (0.5);
            }

            EXPECT_EQ (hit.process (nan), clean.process (0.0));
            EXPECT_EQ (hit.process (inf), clean.process (0.0));
            EXPECT_EQ (hit.process (-inf), clean.process (0.0));

            // A NaN that entered the envelope or a running sum would stay there, and NaN equals
            // nothing, so these comparisons would fail. The count again exceeds the window, so the
            // odd samples have also left it by the end.
            for (int i = 0; i < 300; ++i)
                ASSERT_EQ (hit.process (0.25), clean.process (0.25));
        }

    // Not the loudest sample either: an envelope at rest stays at rest, clamp or not,
    // sample by sample and in runs.
    for (const auto clamp : { true, false })
    {
        EnvelopeFollower follower, inRuns;
        for (auto* f : { &follower, &inRuns })
        {
            f->setClampInput (clamp);
            f->prepare (44100.0f, 0.0, 0.0, 0.0, EnvelopeFollower::peak);
        }
        // Infinity must be replaced before the clamp sees it; clamping alone would turn it into
        // 1.001.
        EXPECT_EQ (follower.process (inf), 0.0);
        EXPECT_EQ (follower.process (2.0), clamp ? 1.001 : 2.0);

        // The finite 2.0 sits between non-finite neighbours, so a run must treat samples one by
        // one rather than discard a whole group.
        double run[] = { inf, 2.0, -inf, nan };
        inRuns.processRun (run, 4);
        EXPECT_EQ (run[0], 0.0);
        EXPECT_EQ (run[1], clamp ? 1.001 : 2.0);
    }
}

TEST (EnvelopeFollower, RunsGiveTheBitsOfSampleBySample)
{
    // The cases mix zero and non-zero attack, release and hold, because each combination must
    // match sample-by-sample processing.
    struct Case { int mode; double attack, release, hold; bool clamp; };
    const Case cases[] = {
        { EnvelopeFollower::peak, 10.0, 100.0, 0.0, true },  { EnvelopeFollower::peak, 0.0, 100.0, 0.0, true },
        { EnvelopeFollower::peak, 10.0, 0.0, 0.0, false },   { EnvelopeFollower::peak, 0.0, 0.0, 0.0, true },
        { EnvelopeFollower::peak, 5.0, 50.0, 3.0, true },    { EnvelopeFollower::rms, 1.0, 20.0, 0.0, true },
        { EnvelopeFollower::mean, 1.0, 20.0, 2.0, false },
    };

    for (const auto& c : cases)
    {
        EnvelopeFollower run, single;
        for (auto* f : { &run, &single })
        {
            f->setClampInput (c.clamp);
            f->prepare (48000.0f, c.attack, c.release, c.hold, c.mode);
        }

        // The generator is made anew with a fixed seed for each case, so every case sees the same
        // signal and a failure can be repeated.
        std::mt19937 random (3);
        std::normal_distribution<double> signal (0.0, 0.6);
        for (int block = 0; block < 40; ++block)
        {
            // Lengths go from 1 to 274 in steps of 7, so a run meets many remainders whatever
            // group size it works in. State carries over from block to block.
            std::vector<double> samples ((size_t) (1 + block * 7));
            for (auto& s : samples)
                s = signal (random) * (block % 5 == 0 ? 0.01 : 1.0);
            if (block == 9) samples[3] = std::numeric_limits<double>::quiet_NaN();
            if (block == 12) samples[0] = std::numeric_limits<double>::infinity();

            // The copy is taken first because processRun writes its results over the input.
            auto expected = samples;
            for (auto& s : expected)
                s = single.process (s);
            run.processRun (samples.data(), (int) samples.size());

            // Comparing bits is stricter than ==, which would accept 0.0 for -0.0.
            for (size_t i = 0; i < samples.size(); ++i)
                ASSERT_TRUE (tarsik::sameBits (samples[i], expected[i])) << "mode " << c.mode << ", block " << block << ", sample " << i;
            ASSERT_EQ (run.getIsHolding(), single.getIsHolding());
        }
    }
}
