/*
 * Checks the biquad filters at three levels: a single BiquadSection, the BiquadCascade that runs
 * one or two of them, and the vectorised coefficient and stereo runs. Section coefficients are
 * judged against a second derivation, in which expectedResponse warps the analogue prototype and
 * responseOf evaluates the digital transfer function. The faster paths are then judged against the
 * plain ones: setters against a fresh prepare, runs of values against setters, and stereo lanes
 * against two separate cascades. Many comparisons ask for equal bits, so a change in the order of
 * arithmetic can fail a test even when the sound is the same.
 */
#include "framework/dsp/BiquadCascade.h"
#include "framework/dsp/BiquadRuns.h"

#include <gtest/gtest.h>

#include <complex>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

using tarsik::BiquadCascade;
using tarsik::BiquadSection;
using tarsik::BiquadType;

namespace
{
using Complex = std::complex<double>;
const double pi = std::acos (-1.0);

// One set of arguments for prepare. With useBandwidth set, q is a bandwidth in octaves, except for
// the shelves, which go on reading it as Q.
struct Design
{
    double sampleRate, frequency, q, gainDb;
    bool useBandwidth;
};

// The analogue prototype of each response, H(s) with s normalised to the design frequency.
Complex prototype (int type, Complex s, double q, double gainDb)
{
    // A is the square root of the linear gain. At the centre, s = j, the peak response reduces to
    // (A / q) / (1 / (A * q)) = A * A, so 6 dB gives A = 1.4125 and a level of 1.995.
    const auto A = std::pow (10.0, gainDb / 40.0);
    const auto rootA = std::sqrt (A);
    const auto poles = s * s + s / q + 1.0;

    switch (type)
    {
        case BiquadType::lowPass:       return 1.0 / poles;
        case BiquadType::highPass:      return s * s / poles;
        // At s = j this response peaks at q, while the bandPass below, divided by q, peaks at 1.
        case BiquadType::bandPassSkirt: return s / poles;
        case BiquadType::bandPass:      return (s / q) / poles;
        case BiquadType::notch:         return (s * s + 1.0) / poles;
        case BiquadType::allPass:       return (s * s - s / q + 1.0) / poles;
        case BiquadType::peak:          return (s * s + s * (A / q) + 1.0) / (s * s + s / (A * q) + 1.0);
        // At s = 0 this gives A * A, the full gain, and far above the design frequency it tends to
        // 1. The high shelf does the reverse.
        case BiquadType::lowShelf:      return A * (s * s + (rootA / q) * s + A) / (A * s * s + (rootA / q) * s + 1.0);
        case BiquadType::highShelf:     return A * (A * s * s + (rootA / q) * s + 1.0) / (s * s + (rootA / q) * s + A);
        default:                        return 0.0;
    }
}

// The expected digital response: the prototype under the bilinear transform, warped so
// that the design frequency lands where it should. Design frequencies above 0.49 of the
// sample rate are taken at 0.49 of it.
Complex expectedResponse (int type, const Design& d, double frequency)
{
    const auto f0 = std::min (d.frequency, 0.49 * d.sampleRate);
    const auto w0 = 2.0 * pi * f0 / d.sampleRate;
    const auto w = 2.0 * pi * frequency / d.sampleRate;
    // The ratio of tangents undoes the bilinear frequency warping: at the design frequency it is
    // 1, so s is exactly j there.
    const Complex s (0.0, std::tan (w / 2.0) / std::tan (w0 / 2.0));

    auto q = d.q;
    const auto isShelf = type == BiquadType::lowShelf || type == BiquadType::highShelf;
    // The factor w0 / sin (w0) makes up for the warping of the band edges. For 1.5 octaves at 2000
    // Hz and 48000 Hz, w0 = 0.2618, the sinh is about 0.5504 and q comes to about 0.908.
    if (d.useBandwidth && ! isShelf)
        q = 1.0 / (2.0 * std::sinh (std::log (2.0) / 2.0 * d.q * w0 / std::sin (w0)));

    return prototype (type, s, q, d.gainDb);
}

Complex responseOf (const BiquadSection& s, double frequency)
{
    // z1 stands for one sample of delay, z to the power -1: it is 1 at 0 Hz and -1 at half the
    // sample rate. The denominator adds a1 and a2, which matches a difference equation that
    // subtracts them.
    const auto z1 = std::polar (1.0, -2.0 * pi * frequency / s.getSampleRate());
    return (s.b0 + s.b1 * z1 + s.b2 * z1 * z1) / (1.0 + s.a1 * z1 + s.a2 * z1 * z1);
}

const Design designs[] = {
    { 44100.0, 1000.0, 0.707, 6.0, false },
    { 48000.0, 100.0, 2.5, -12.0, false },
    { 96000.0, 12000.0, 0.3, 18.0, false },
    { 22050.0, 8000.0, 10.0, 3.0, false },
    { 192000.0, 50.0, 1.0, -18.0, false },
    { 44100.0, 20000.0, 0.9, 9.0, false },
    { 32000.0, 20000.0, 0.707, -6.0, false }, // above Nyquist: designed at 15680 Hz
    { 48000.0, 2000.0, 1.5, 9.0, true },      // Q read as bandwidth in octaves
    { 44100.0, 300.0, 0.5, -4.0, true },
};

const int allTypes[] = { BiquadType::lowPass, BiquadType::highPass, BiquadType::bandPassSkirt, BiquadType::bandPass,
                         BiquadType::notch, BiquadType::allPass, BiquadType::peak, BiquadType::lowShelf,
                         BiquadType::highShelf };
} // namespace

TEST (BiquadSection, AllResponsesMatchTheirPrototypes)
{
    for (const auto type : allTypes)
        for (const auto& d : designs)
        {
            BiquadSection section;
            section.prepare (d.sampleRate, type, d.frequency, d.q, d.gainDb, d.useBandwidth);

            for (const auto f : { 20.0, 100.0, d.frequency * 0.7, std::min (d.frequency, 0.49 * d.sampleRate),
                                  1000.0, 5000.0, 0.45 * d.sampleRate })
            {
                // The tangent in expectedResponse has its pole at half the sample rate, so probes
                // from there up are left out.
                if (f >= 0.5 * d.sampleRate)
                    continue;

                SCOPED_TRACE (testing::Message() << "type " << type << ", " << d.sampleRate << " Hz, f0 "
                                                 << d.frequency << ", q " << d.q << ", " << d.gainDb << " dB at " << f);
                // Comparing complex values also checks phase. An all-pass has magnitude 1 at every
                // frequency, so its phase is the one thing that shows whether it is right.
                const auto expected = expectedResponse (type, d, f);
                const auto actual = responseOf (section, f);
                // Relative for responses above 1 and absolute below, so that deep notches and stop
                // bands are not held to a vanishing tolerance.
                const auto tolerance = 1e-9 * std::max (1.0, std::abs (expected));

                EXPECT_NEAR (actual.real(), expected.real(), tolerance);
                EXPECT_NEAR (actual.imag(), expected.imag(), tolerance);

                // The magnitude formula loses digits where poles sit near z = 1; it is for drawing.
                EXPECT_NEAR (section.getMagnitudeForFrequency (f), std::abs (expected), 1e-3 + 2e-3 * std::abs (expected));
            }
        }
}

TEST (BiquadSection, LowPassAtAQuarterOfTheSampleRateHasTheHandDerivedCoefficients)
{
    // w0 = pi/2: cos 0, sin 1, alpha = 1 / (2q) with q = 1/sqrt 2.
    BiquadSection section;
    section.prepare (48000.0, BiquadType::lowPass, 12000.0, std::sqrt (0.5), 0.0, false);

    // Here 1 / (2 * sqrt (0.5)) is sqrt (0.5) again, so q and alpha have the same value.
    const auto alpha = std::sqrt (0.5);
    EXPECT_NEAR (section.b0, 0.5 / (1.0 + alpha), 1e-12);
    EXPECT_NEAR (section.b1, 1.0 / (1.0 + alpha), 1e-12);
    EXPECT_NEAR (section.b2, 0.5 / (1.0 + alpha), 1e-12);
    EXPECT_NEAR (section.a1, 0.0, 1e-12);
    EXPECT_NEAR (section.a2, (1.0 - alpha) / (1.0 + alpha), 1e-12);
    // 0.5 / 1.707107 = 0.292893 and 0.292893 / 1.707107 = 0.171573.
    EXPECT_NEAR (section.b0, 0.292893, 1e-6);
    EXPECT_NEAR (section.a2, 0.171573, 1e-6);
}

TEST (BiquadSection, EdgeMagnitudes)
{
    BiquadSection peak;
    peak.prepare (48000.0, BiquadType::peak, 1000.0, 1.0, 12.0, false);
    EXPECT_NEAR (peak.getMagnitudeForFrequency (1000.0), std::pow (10.0, 12.0 / 20.0), 1e-9);
    EXPECT_NEAR (peak.getMagnitudeForFrequency (1000.0), 3.981, 1e-3);

    for (const auto type : { BiquadType::peak, BiquadType::lowShelf, BiquadType::highShelf })
    {
        BiquadSection flat;
        flat.prepare (44100.0, type, 3000.0, 0.8, 0.0, false);
        // At 0 dB the numerator and denominator are the same polynomial, so b0 is 1 and the other
        // b values equal their a partners. The filter then passes the signal unchanged.
        EXPECT_DOUBLE_EQ (flat.b0, 1.0);
        EXPECT_DOUBLE_EQ (flat.b1, flat.a1);
        EXPECT_DOUBLE_EQ (flat.b2, flat.a2);
        for (const auto f : { 10.0, 3000.0, 15000.0 })
            EXPECT_NEAR (flat.getMagnitudeForFrequency (f), 1.0, 1e-12);
    }

    BiquadSection highPass, lowPass;
    highPass.prepare (44100.0, BiquadType::highPass, 1000.0, 0.707, 0.0, false);
    lowPass.prepare (44100.0, BiquadType::lowPass, 1000.0, 0.707, 0.0, false);
    // The high-pass has its zeros at z = 1, which is 0 Hz, and the low-pass has them at z = -1,
    // which is 22050 Hz here.
    EXPECT_NEAR (highPass.getMagnitudeForFrequency (0.0), 0.0, 1e-12);
    EXPECT_NEAR (lowPass.getMagnitudeForFrequency (22050.0), 0.0, 1e-6);
}

TEST (BiquadSection, RecalculatedCoefficientsEqualFreshOnesExactly)
{
    // Changing settings in any order gives the same bits as preparing from scratch.
    std::mt19937 random (7);
    // Both ends are included, so six actions are drawn; 5 falls to the default case.
    std::uniform_int_distribution<int> pick (0, 5);
    std::uniform_real_distribution<double> unit (0.0, 1.0);

    BiquadSection section;
    section.prepare (44100.0, BiquadType::peak, 1000.0, 1.0, 3.0, false);

    for (int step = 0; step < 2000; ++step)
    {
        switch (pick (random))
        {
            case 0: section.setFrequency (20.0 + unit (random) * 19980.0); break;
            case 1: section.setQ (0.1 + unit (random) * 14.9); break;
            case 2: section.setGain (-18.0 + unit (random) * 36.0); break;
            case 3: section.setType (allTypes[(size_t) (unit (random) * 8.999)]); break;
            // At 32000 Hz the design limit is 15680 Hz, below many of the frequencies drawn above.
            // The section must keep the frequency that was set, or going back to 44100 Hz would
            // not restore the coefficients.
            case 4: section.setSampleRate (unit (random) < 0.5 ? 44100.0 : 32000.0); break;
            default: section.setBandwidthMode (unit (random) < 0.3); break;
        }

        // The fresh section is built from the getters alone, so they must return the settings as
        // given and not the limited or converted values.
        BiquadSection fresh;
        fresh.prepare (section.getSampleRate(), section.getType(), section.getFrequency(), section.getQ(),
                       section.getGain(), section.getBandwidthMode());

        ASSERT_EQ (section.b0, fresh.b0);
        ASSERT_EQ (section.b1, fresh.b1);
        ASSERT_EQ (section.b2, fresh.b2);
        ASSERT_EQ (section.a1, fresh.a1);
        ASSERT_EQ (section.a2, fresh.a2);
    }
}

TEST (BiquadSection, ProcessesDirectFormOneAndKeepsHistoriesAcrossChanges)
{
    BiquadSection section;
    section.prepare (48000.0, BiquadType::lowPass, 2000.0, 0.9, 0.0, false);

    // These four mirror the section's histories: the last two inputs and the last two outputs, all
    // starting at zero.
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (int i = 0; i < 200; ++i)
    {
        if (i == 100)
            section.setFrequency (5000.0); // coefficients change, the signal carries on

        const auto x = std::sin (i * 0.3) + (i % 7 == 0 ? 0.5 : 0.0);
        // This reads the coefficients after any change at sample 100, but the histories from
        // before it. Clearing the histories in setFrequency would fail at that sample. The terms
        // are also summed in the order that gives equal bits.
        const auto expected = section.b0 * x + section.b1 * x1 + section.b2 * x2 - section.a1 * y1 - section.a2 * y2;
        ASSERT_EQ (section.processSample (x), expected);
        // The older value has to move first; the other way round, x2 and y2 would receive the new
        // sample.
        x2 = x1; x1 = x; y2 = y1; y1 = expected;
    }
}

TEST (BiquadSection, ANonFiniteSampleLeavesNothingBehind)
{
    for (const auto bad : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity() })
    {
        BiquadSection hit, clean;
        hit.prepare (44100.0, BiquadType::peak, 1000.0, 1.0, 6.0, false);
        // Copied before any signal runs, so clean has empty histories.
        clean = hit;

        for (int i = 0; i < 50; ++i)
            hit.processSample (std::sin (i * 0.1));

        EXPECT_FALSE (std::isfinite (hit.processSample (bad))); // passed on, not hidden

        // After the bad sample, hit must behave like a section that never ran. The 50 good samples
        // before it are forgotten too, not only the bad one.
        for (int i = 0; i < 50; ++i)
            ASSERT_EQ (hit.processSample (std::sin (i * 0.2)), clean.processSample (std::sin (i * 0.2)));
    }
}

TEST (BiquadSection, FrequenciesAtOrAboveNyquistStayStable)
{
    for (const auto sampleRate : { 22050.0, 32000.0, 40000.0 })
        for (const auto type : allTypes)
            for (const auto frequency : { 0.5 * sampleRate, 20000.0 })
            {
                BiquadSection section;
                // A Q of 15 and a gain of 18 dB put the poles close to the unit circle, where an
                // unlimited frequency would do the most harm.
                section.prepare (sampleRate, type, frequency, 15.0, 18.0, false);

                // Poles inside the unit circle.
                EXPECT_LT (std::abs (section.a2), 1.0);
                // For a second-order denominator these two conditions together hold exactly when
                // both poles are inside the circle. Neither is enough by itself.
                EXPECT_LT (std::abs (section.a1), 1.0 + section.a2);

                BiquadSection limit;
                limit.prepare (sampleRate, type, 0.49 * sampleRate, 15.0, 18.0, false);
                EXPECT_EQ (section.b0, limit.b0);
                EXPECT_EQ (section.a1, limit.a1);
                EXPECT_EQ (section.getFrequency(), frequency); // the setting itself is kept

                std::minstd_rand random (1);
                double peak = 0;
                // The noise stays within half a unit of zero and the seed is fixed, so every run
                // of the test sees the same 20000 samples.
                for (int i = 0; i < 20000; ++i)
                    peak = std::max (peak, std::abs (section.processSample ((double) random() / random.max() - 0.5)));
                EXPECT_LT (peak, 100.0);
            }

    // At 44.1 kHz and above, 20 kHz is designed where it is.
    BiquadSection atLimit;
    // The limit here is 0.49 * 44100 = 21609 Hz, so 20000 Hz is not moved.
    atLimit.prepare (44100.0, BiquadType::peak, 20000.0, 1.0, 6.0, false);
    EXPECT_NEAR (std::abs (responseOf (atLimit, 20000.0)), std::pow (10.0, 6.0 / 20.0), 1e-9);
}

//==============================================================================
TEST (BiquadCascade, SplitsTheQOfFourthOrderTypes)
{
    struct Case { double q, q0, q1; };
    // The two Qs multiply to the Q that was set. For q = 1, acos (1 / 2) / 2 is 30 degrees, and 1
    // / (2 cos 15°) and 1 / (2 cos 75°) give 0.517638 and 1.931852. Below 0.5 the arc cosine has
    // no real value, so the first Q stays at 0.707107 and the second is q * sqrt (2): 0.4 gives
    // 0.565685.
    const Case cases[] = {
        { (double) 0.707f, 0.541213, 1.306325 },
        { 1.0, 0.517638, 1.931852 },
        { 0.5, 0.707107, 0.707107 },
        { 0.4, 0.707107, 0.565685 },
        { 15.0, 0.500069, 29.995832 }, // 1/(2cos(45° ± θ)) for θ = ½acos(1/30)
    };

    for (const auto type : { BiquadType::lowPass, BiquadType::highPass, BiquadType::bandPass, BiquadType::notch })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.q);
            BiquadCascade cascade;
            cascade.prepare (48000.0, type, 1000.0, c.q, 0.0, false);
            EXPECT_TRUE (cascade.isCascadeType());
            // The cascade reports the Q it was given; only its sections hold the split values.
            EXPECT_EQ (cascade.getQ(), c.q);
            EXPECT_NEAR (cascade.sections[0].getQ(), c.q0, 1e-6);
            EXPECT_NEAR (cascade.sections[1].getQ(), c.q1, 1e-6);
        }

    for (const auto type : { BiquadType::bandPassSkirt, BiquadType::allPass, BiquadType::peak, BiquadType::lowShelf,
                             BiquadType::highShelf })
    {
        BiquadCascade cascade;
        cascade.prepare (48000.0, type, 1000.0, 0.707, 6.0, false);
        EXPECT_FALSE (cascade.isCascadeType());
        // Types that run through one section keep Q and gain undivided.
        EXPECT_EQ (cascade.sections[0].getQ(), 0.707);
        EXPECT_EQ (cascade.sections[1].getQ(), 0.707);
        EXPECT_EQ (cascade.sections[0].getGain(), 6.0);
    }
}

TEST (BiquadCascade, FourthOrderLowPassIsThreeDecibelsDownAtItsCutOff)
{
    for (const auto sampleRate : { 44100.0, 48000.0, 96000.0 })
    {
        BiquadCascade cascade;
        cascade.prepare (sampleRate, BiquadType::lowPass, 1000.0, (double) 0.707f, 0.0, false);

        const auto m = cascade.getMagnitudeForFrequency (1000.0);
        EXPECT_DOUBLE_EQ (m, cascade.sections[0].getMagnitudeForFrequency (1000.0)
                                 * cascade.sections[1].getMagnitudeForFrequency (1000.0));
        // At the cut-off a low-pass section has a magnitude equal to its Q, so the pair gives
        // 0.541213 * 1.306325 = 0.707, or -3.01 dB.
        EXPECT_NEAR (20.0 * std::log10 (m), -3.01, 0.01);

        // Fourth-order Butterworth: flat below, 1 / sqrt (1 + 2^8) an octave above.
        EXPECT_NEAR (cascade.getMagnitudeForFrequency (100.0), 1.0, 1e-3);
        // 1 / sqrt (257) is 0.0624, or -24.1 dB. The wide tolerance leaves room for the bilinear
        // warping, which moves the digital curve slightly off the analogue one.
        EXPECT_NEAR (20.0 * std::log10 (cascade.getMagnitudeForFrequency (2000.0)), -24.1, 0.5);
    }
}

TEST (BiquadCascade, ProcessesFourthOrderTypesThroughBothSections)
{
    for (const auto type : allTypes)
    {
        BiquadCascade cascade;
        cascade.prepare (44100.0, type, 2500.0, 2.0, 6.0, false);
        // Both sections are copied with empty histories, before the cascade has processed
        // anything.
        auto s0 = cascade.sections[0], s1 = cascade.sections[1];

        for (int i = 0; i < 100; ++i)
        {
            const auto x = std::sin (i * 0.7);
            const auto first = s0.processSample (x);
            // A fourth-order type feeds the first section's output into the second. For the other
            // types the second section must not touch the signal.
            const auto expected = cascade.isCascadeType() ? s1.processSample (first) : first;
            ASSERT_EQ (cascade.processSample (x), expected);
        }
    }
}

TEST (BiquadCascade, SteadyStateSineFollowsTheMagnitude)
{
    BiquadCascade cascade;
    cascade.prepare (48000.0, BiquadType::highPass, 3000.0, 1.3, 0.0, false);

    const auto f = 2000.0;
    double peak = 0;
    for (int i = 0; i < 48000; ++i)
    {
        const auto y = cascade.processSample (std::sin (2.0 * pi * f * i / 48000.0));
        // The first half second is left for the transient to die away, so the peak is that of the
        // steady sine.
        if (i > 24000)
            peak = std::max (peak, std::abs (y));
    }
    EXPECT_NEAR (peak, cascade.getMagnitudeForFrequency (f), 1e-3);
}

TEST (BiquadCascade, GainOfAFourthOrderTypeChangesNothing)
{
    BiquadCascade notch;
    notch.prepare (44100.0, BiquadType::notch, 1000.0, 2.0, 0.0, false);
    const auto before = notch;

    notch.setGain (12.0);
    EXPECT_EQ (notch.getGain(), 12.0);
    // Each section of a fourth-order type holds half the decibels, as their gains multiply: 12 dB
    // becomes 6 dB, while the cascade still reports 12. A notch has no gain term, so its curve
    // stays the same to the last bit.
    EXPECT_EQ (notch.sections[0].getGain(), 6.0);
    for (const auto f : { 100.0, 900.0, 1000.0, 5000.0 })
        EXPECT_EQ (notch.getMagnitudeForFrequency (f), before.getMagnitudeForFrequency (f));
}

TEST (BiquadCascade, FreshCascadeOutputsSilenceUntilPrepared)
{
    // No prepare comes before this loop: a cascade without settings must mute the input rather
    // than let it through.
    BiquadCascade cascade;
    for (const auto x : { 1.0, -0.5, 0.25 })
        EXPECT_EQ (cascade.processSample (x), 0.0);
}

TEST (BiquadCascade, SetTypeKeepsTheSettingsAndTheHistories)
{
    BiquadCascade cascade;
    cascade.prepare (48000.0, BiquadType::peak, 700.0, 3.0, -9.0, false);
    for (int i = 0; i < 10; ++i)
        cascade.processSample (0.1 * i);
    // Saved just before the type changes. Clearing it in setType would make a running signal jump.
    const auto y1 = cascade.sections[0].y1;

    cascade.setType (BiquadType::lowPass);
    EXPECT_EQ (cascade.getType(), BiquadType::lowPass);
    EXPECT_EQ (cascade.getFrequency(), 700.0);
    EXPECT_EQ (cascade.getQ(), 3.0);
    EXPECT_EQ (cascade.getGain(), -9.0);
    // Going from peak to low-pass starts the fourth-order split, so the -9 dB held whole before is
    // now halved.
    EXPECT_EQ (cascade.sections[0].getGain(), -4.5);
    EXPECT_EQ (cascade.sections[0].y1, y1);

    BiquadCascade fresh;
    fresh.prepare (48000.0, BiquadType::lowPass, 700.0, 3.0, -9.0, false);
    EXPECT_TRUE (cascade.hasSameSettings (fresh));
    // The second section plays no part in a peak's output, so this makes sure that setType has
    // brought it up to date as well.
    EXPECT_EQ (cascade.sections[1].b0, fresh.sections[1].b0);
}

TEST (BiquadCascade, SettersEqualSectionBySectionRecalculation)
{
    // The cascade shares its sine and cosine between sections; the result must be the
    // one each section computes for itself.
    for (const auto type : allTypes)
    {
        BiquadCascade cascade;
        cascade.prepare (44100.0, type, 1000.0, 0.9, 4.0, false);

        for (int step = 0; step < 30; ++step)
        {
            // The three setters take turns, so each one runs on settings left by the others.
            // Frequencies go from 30 to 16581 Hz and stay below the design limit of 21609 Hz.
            if (step % 3 == 0) cascade.setFrequency (30.0 + step * 613.0);
            if (step % 3 == 1) cascade.setQ (0.2 + step * 0.41);
            if (step % 3 == 2) cascade.setGain (-17.0 + step);

            // The design section is checked along with the two that process, since it has
            // coefficients of its own to keep in step.
            for (const auto* section : { &cascade.design, &cascade.sections[0], &cascade.sections[1] })
            {
                BiquadSection own;
                own.prepare (section->getSampleRate(), section->getType(), section->getFrequency(), section->getQ(),
                             section->getGain(), section->getBandwidthMode());
                ASSERT_EQ (section->b0, own.b0);
                ASSERT_EQ (section->b2, own.b2);
                ASSERT_EQ (section->a1, own.a1);
                ASSERT_EQ (section->a2, own.a2);
            }
        }
    }
}

TEST (BiquadCascade, RunsOfValuesMatchTheSetters)
{
    // Frequencies, Qs and the gains of peak and shelves are designed in vectors: within a few
    // units in the last place of the setter's coefficients. Anything in bandwidth mode, and
    // gains that a type does not use or that lie beyond +-40 dB, give the setter's bits.
    std::mt19937 random (11);
    // Frequencies reach 30000 Hz, beyond the design limit at 22050, 44100 and 48000 Hz, so limited
    // and unlimited values mix within one run.
    std::uniform_real_distribution<double> frequencies (20.0, 30000.0), qs (0.1, 15.0), gains (-18.0, 18.0);

    for (const auto sampleRate : { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 })
        for (int type = 0; type <= BiquadType::highShelf; ++type)
            for (const auto setting : { BiquadCascade::Setting::frequency, BiquadCascade::Setting::q, BiquadCascade::Setting::gain })
                for (const auto useBandwidth : { false, true })
                {
                    BiquadCascade cascade;
                    cascade.prepare (sampleRate, type, 1000.0, 2.5, 6.0, useBandwidth);

                    // The length must stay above 3, because the fixed values below are written up
                    // to index 3.
                    const auto n = BiquadCascade::maxValues - type;  // odd and even lengths
                    std::vector<double> values ((size_t) n);
                    for (auto& v : values)
                        v = setting == BiquadCascade::Setting::frequency ? frequencies (random)
                          : setting == BiquadCascade::Setting::q ? qs (random) : gains (random);
                    values[0] = setting == BiquadCascade::Setting::frequency ? 20.0 : values[0];
                    if (setting == BiquadCascade::Setting::q)
                    {
                        values[1] = 0.5;  // where the split changes formula
                        // Just under 0.5, 1 / (2q) is slightly more than 1 and has no arc cosine.
                        // Neighbouring values in one run thus need different formulas.
                        values[2] = 0.49999999;
                        values[3] = 15.0;
                    }
                    if (setting == BiquadCascade::Setting::gain)
                    {
                        values[1] = 18.0;
                        values[2] = -18.0;
                        values[3] = 0.0;
                    }

                    const auto outOfRange = setting == BiquadCascade::Setting::gain && type % 2 == 0;
                    // A single value of 45 dB, in the middle of the run, lies beyond the 40 dB
                    // limit of the vector path.
                    if (outOfRange)
                        values[(size_t) n / 2] = 45.0;

                    BiquadCascade::CoefficientRun run0, run1;
                    cascade.coefficientsForValues (setting, values.data(), n, run0, run1);

                    // This holds for the whole run: one gain out of range means that every value
                    // in it, also those within 40 dB, must match the setter's bits.
                    const auto exact = useBandwidth || (setting == BiquadCascade::Setting::gain
                                                        && (! BiquadSection::usesGain (type) || outOfRange));
                    for (int i = 0; i < n; ++i)
                    {
                        // A new copy for each value applies it to the base settings, so no value
                        // builds on the one before.
                        auto expected = cascade;
                        switch (setting)
                        {
                            case BiquadCascade::Setting::frequency: expected.setFrequency (values[(size_t) i]); break;
                            case BiquadCascade::Setting::q:         expected.setQ (values[(size_t) i]); break;
                            case BiquadCascade::Setting::gain:      expected.setGain (values[(size_t) i]); break;
                        }

                        // The second run is compared for fourth-order types only; for the others
                        // it has no part in the output.
                        for (int k = 0; k < (cascade.isCascadeType() ? 2 : 1); ++k)
                        {
                            const auto got = (k == 0 ? run0 : run1)[i];
                            const auto want = expected.sections[(size_t) k].getCoefficients();
                            const double pairs[][2] = { { got.b0, want.b0 }, { got.b1, want.b1 }, { got.b2, want.b2 },
                                                        { got.a1, want.a1 }, { got.a2, want.a2 } };
                            for (const auto& [a, b] : pairs)
                            {
                                if (exact)
                                    ASSERT_EQ (a, b) << "type " << type << ", value " << values[(size_t) i] << " at " << sampleRate;
                                else
                                    ASSERT_NEAR (a, b, 1.0e-14 * std::max (1.0, std::abs (b)))
                                        << "type " << type << ", value " << values[(size_t) i] << " at " << sampleRate;
                            }
                        }
                    }
                }
}

TEST (BiquadRuns, StereoLanesGiveTheBitsOfTwoSeparateCascades)
{
    // Left and right in the lanes of one vector, against each channel on its own; a NaN
    // or infinity in one channel clears only that channel's histories.
    const auto nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();

    for (const auto type : { BiquadType::peak, BiquadType::lowPass, BiquadType::highShelf, BiquadType::notch })
        for (const auto swept : { false, true })
        {
            BiquadCascade left, right;
            left.prepare (48000.0, type, 3000.0, 2.0, 6.0, false);
            right = left;
            // All four cascades start with equal settings and empty histories, so any later
            // difference comes from the way they are run.
            auto soloLeft = left, soloRight = right;

            std::mt19937 random ((unsigned) type);
            std::normal_distribution<float> signal (0.0f, 0.3f);
            std::uniform_real_distribution<double> frequencies (40.0, 20000.0);

            for (int run = 0; run < 20; ++run)
            {
                // Lengths go 1, 4, 7 and so on up to 58, by turns odd and even, while the cascades
                // carry their histories from one run to the next.
                const auto n = 1 + run * 3;
                std::vector<float> l ((size_t) n), r ((size_t) n);
                for (int i = 0; i < n; ++i)
                {
                    l[(size_t) i] = signal (random);
                    r[(size_t) i] = signal (random);
                }
                // The bad values go in before the copies are made, so both paths receive them. Run
                // 7 harms the left channel, run 11 the right, and run 13 both at the same index.
                if (run == 7) l[2] = nan;
                if (run == 11) r[0] = inf;
                if (run == 13) { l[5] = -inf; r[5] = nan; }

                auto expectedL = l, expectedR = r;
                const auto gain = 0.7f;

                if (swept)
                {
                    std::vector<double> values ((size_t) n);
                    for (auto& v : values)
                        v = frequencies (random);
                    BiquadCascade::CoefficientRun c0, c1;
                    // The left cascade's coefficients serve both channels, which is valid because
                    // left and right have the same settings.
                    left.coefficientsForValues (BiquadCascade::Setting::frequency, values.data(), n, c0, c1);
                    tarsik::BiquadRuns::processStereo (left, right, c0, c1, l.data(), r.data(), n, gain);
                    tarsik::BiquadRuns::process (soloLeft, c0, c1, expectedL.data(), n, gain);
                    tarsik::BiquadRuns::process (soloRight, c0, c1, expectedR.data(), n, gain);
                }
                else
                {
                    const tarsik::FixedCoefficients c0 { left.sections[0].getCoefficients() }, c1 { left.sections[1].getCoefficients() };
                    tarsik::BiquadRuns::processStereo (left, right, c0, c1, l.data(), r.data(), n, gain);
                    for (int i = 0; i < n; ++i)
                    {
                        // The output is narrowed to float before the gain is applied. Multiplying
                        // in double first would round differently and break the comparison of
                        // bits.
                        expectedL[(size_t) i] = (float) soloLeft.processSample ((double) expectedL[(size_t) i]) * gain;
                        expectedR[(size_t) i] = (float) soloRight.processSample ((double) expectedR[(size_t) i]) * gain;
                    }
                }

                // Bytes are compared because a NaN is not equal to itself, and because == would
                // take 0.0 and -0.0 for the same.
                ASSERT_EQ (std::memcmp (l.data(), expectedL.data(), sizeof (float) * (size_t) n), 0) << "run " << run;
                ASSERT_EQ (std::memcmp (r.data(), expectedR.data(), sizeof (float) * (size_t) n), 0) << "run " << run;

                // The histories are compared after every run, so a channel cleared by mistake is
                // caught in the run where it happens.
                for (size_t k = 0; k < 2; ++k)
                {
                    EXPECT_TRUE (tarsik::sameBits (left.sections[k].y1, soloLeft.sections[k].y1));
                    EXPECT_TRUE (tarsik::sameBits (left.sections[k].x2, soloLeft.sections[k].x2));
                    EXPECT_TRUE (tarsik::sameBits (right.sections[k].y2, soloRight.sections[k].y2));
                    EXPECT_TRUE (tarsik::sameBits (right.sections[k].x1, soloRight.sections[k].x1));
                }
            }
        }
}
