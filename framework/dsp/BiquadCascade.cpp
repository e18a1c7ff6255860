/*
 * Designs a filter of one or two biquads in series and computes its coefficients for whole runs of
 * swept values. The setters write the user's settings to the design section and the derived ones
 * to the processing sections, then recalculate. coefficientsForValues leaves the object unchanged:
 * it splits Qs where needed, then for each active section brings angles, Qs and gains into arrays
 * for designRun, or goes value by value through BiquadSection where the vector path does not
 * apply. The formulas exist in both forms, so a change to the scalar design or to splitQ must be
 * repeated in the run versions.
 */
#include "framework/dsp/BiquadCascade.h"

#include "framework/dsp/SinCosRun.h"
#include "framework/dsp/VectorClones.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace tarsik
{
namespace
{
constexpr double pi = 3.141592653589793;
}

// An angle of 45 degrees gives a Q of 0.707 and 60 degrees gives 1; towards 90 degrees the Q grows
// without bound.
double BiquadCascade::sectionQForAngle (double a) { return 1.0 / (2.0 * std::cos (a)); }
double BiquadCascade::toRadians (double d) { return d * pi / 180.0; }
double BiquadCascade::toDegrees (double r) { return r * 180.0 / pi; }

void BiquadCascade::prepare (double newSampleRate, int type, double frequency, double q, double gainDb, bool useBandwidth)
{
    // These fields must be set before setQ and setGain below, which read the type from the design
    // section to decide whether to split. The sections hold the unsplit Q and gain only until
    // then.
    for (auto* section : { &design, &sections[0], &sections[1] })
    {
        section->sampleRate = newSampleRate;
        section->frequency = frequency;
        section->q = q;
        section->gainDb = gainDb;
        section->type = type;
        section->useBandwidth = useBandwidth;
    }

    sampleRate = newSampleRate;
    setQ (q);
    setGain (gainDb);
}

// Both sections share one frequency; only Q and gain are divided between them.
void BiquadCascade::setFrequency (double frequency)
{
    design.frequency = frequency;
    sections[0].frequency = frequency;
    sections[1].frequency = frequency;
    recalculate();
}

// The two Qs always multiply to q for a fourth-order type, since 4 cos (45 - theta) cos (45 +
// theta) = 2 cos (2 theta) = 1 / q. The branches meet at q = 0.5, where both give 0.707 twice.
void BiquadCascade::splitQ (double q, bool fourthOrder, double& q0, double& q1) noexcept
{
    q0 = q;
    q1 = q;

    if (! fourthOrder)
        return;

    if (q < 0.5)
    {
        // Below 0.5 the arccosine is undefined.
        q0 = 0.7071067811865476;
        q1 = std::sqrt (2.0) * q;
    }
    else
    {
        // For q = 0.7071 the arccosine is 45 degrees and theta 22.5, which gives the sections Qs
        // of 0.541 and 1.307.
        const auto theta = 0.5 * toDegrees (std::acos (1.0 / (2.0 * q)));
        q0 = sectionQForAngle (toRadians (45.0 - theta));
        q1 = sectionQForAngle (toRadians (45.0 + theta));
    }
}

void BiquadCascade::setQ (double q)
{
    design.q = q;
    splitQ (q, isCascadeType(), sections[0].q, sections[1].q);
    recalculate();
}

void BiquadCascade::setGain (double gainDb)
{
    design.gainDb = gainDb;
    // Gains in dB add up over sections in series, so each of two takes half.
    const auto sectionGain = isCascadeType() ? gainDb * 0.5 : gainDb;
    sections[0].gainDb = sectionGain;
    sections[1].gainDb = sectionGain;
    recalculate();
}

void BiquadCascade::setType (int type)
{
    // A new type can change whether Q and gain are split, so everything is derived again. The
    // values come from the design section, which keeps them unsplit; a section's Q would be split
    // a second time.
    prepare (sampleRate, type, design.getFrequency(), design.getQ(), design.getGain(), design.getBandwidthMode());
}

void BiquadCascade::recalculate()
{
    // The design section goes first, because the sections copy its coefficients or share its
    // caches.
    design.calculateCoefficients();

    auto refresh = [] (BiquadSection& section, const BiquadSection& like)
    {
        if (section.hasSameSettings (like))
        {
            section.copyCoefficientsFrom (like);
            section.shareCachesFrom (like);
        }
        else
        {
            section.shareCachesFrom (like);
            section.calculateCoefficients();
        }
    };

    refresh (sections[0], design);

    // Section 0 is tried first because both sections can match each other but not the design: a
    // fourth-order Q of 0.5 gives both 0.707. For the other types all three are equal and only the
    // design is calculated.
    if (sections[1].hasSameSettings (sections[0]))
        refresh (sections[1], sections[0]);
    else
        refresh (sections[1], design);
}

void BiquadCascade::CoefficientRun::set (int i, const BiquadCoefficients& c) noexcept
{
    b0[i] = c.b0; b1[i] = c.b1; b2[i] = c.b2;
    a1[i] = c.a1; a2[i] = c.a2;
}

namespace
{
/** Runs of the gain factor A = 10^(gain / 40) of peak and shelves, with its reciprocal
    and twice its root. */
struct GainFactors
{
    double a[BiquadCascade::maxValues], inverse[BiquadCascade::maxValues], twiceRoot[BiquadCascade::maxValues];
};

/** One response's coefficients for runs of sines and cosines of the design angle, of
    1 / (2 Q) (Q read as Q, not as a bandwidth) and of the gain factors (used by peak and
    shelves only). Each loop is branch-free, so it runs in vectors. */
TARSIK_VECTOR_CLONES
void designRun (int type, const double* sn, const double* cs, const double* halfOverQs, const GainFactors& gains, int n,
                BiquadCascade::CoefficientRun& out) noexcept
{
    // Low-pass to all-pass share a0 = 1 + alpha, a1 = -2 cs and a2 = 1 - alpha: this sets
    // a1 and a2 divided by a0 and gives alpha and 1 / a0.
    const auto sharedDenominator = [&] (int i) noexcept
    {
        // At a quarter of the sample rate with Q 0.7071, sn is 1 and cs is 0: alpha is 0.707, r
        // 0.586, a1 0 and a2 0.172.
        const auto alpha = sn[i] * halfOverQs[i];
        const auto r = 1.0 / (1.0 + alpha);
        out.a1[i] = -2.0 * cs[i] * r;
        out.a2[i] = (1.0 - alpha) * r;
        return std::pair { alpha, r };
    };

    // The type is constant for a run, so it is chosen once, outside the loops.
    switch (type)
    {
        case BiquadType::lowPass:
        case BiquadType::highPass:
        {
            const auto sign = type == BiquadType::lowPass ? -1.0 : 1.0;
            for (int i = 0; i < n; ++i)
            {
                const auto [alpha, r] = sharedDenominator (i);
                juce::ignoreUnused (alpha);
                const auto edge = 1.0 + sign * cs[i];  // 1 - cs or 1 + cs
                out.b0[i] = edge * 0.5 * r;
                // This is 2 * b0 for the low-pass and -2 * b0 for the high-pass, which puts a
                // double zero at half the sample rate or at 0 Hz.
                out.b1[i] = -sign * edge * r;
                out.b2[i] = out.b0[i];
            }
            break;
        }

        case BiquadType::bandPassSkirt:
        case BiquadType::bandPass:
        {
            const auto skirt = type == BiquadType::bandPassSkirt;
            for (int i = 0; i < n; ++i)
            {
                const auto [alpha, r] = sharedDenominator (i);
                // The skirt form peaks at Q, the other at 1 whatever the Q is, because the gain at
                // the centre is this numerator over alpha.
                const auto b = (skirt ? sn[i] * 0.5 : alpha) * r;
                out.b0[i] = b;
                out.b1[i] = 0.0;
                out.b2[i] = -b;
            }
            break;
        }

        case BiquadType::notch:
        case BiquadType::allPass:
        {
            const auto notch = type == BiquadType::notch;
            for (int i = 0; i < n; ++i)
            {
                // This call must come first: the lines below read the a1 and a2 it has just
                // written.
                const auto [alpha, r] = sharedDenominator (i);
                juce::ignoreUnused (alpha);
                // The all-pass numerator is the denominator in reverse order (a2, a1, 1), which
                // keeps the magnitude at 1. The notch numerator is 1, -2 cs, 1 over a0, so its b1
                // equals a1 too.
                out.b0[i] = notch ? r : out.a2[i];
                out.b1[i] = out.a1[i];
                out.b2[i] = notch ? r : 1.0;
            }
            break;
        }

        case BiquadType::peak:
        {
            for (int i = 0; i < n; ++i)
            {
                // Alpha is multiplied by A above and divided by it below, so the gain at the
                // centre is A squared: 6 dB gives A = 1.413 and a gain of 1.995. At 0 dB numerator
                // and denominator are equal and the signal passes unchanged.
                const auto A = gains.a[i], invA = gains.inverse[i];
                const auto alpha = sn[i] * halfOverQs[i];
                const auto r = 1.0 / (1.0 + alpha * invA);
                const auto a1 = -2.0 * cs[i] * r;
                out.b0[i] = (1.0 + alpha * A) * r;
                out.b1[i] = a1;
                out.b2[i] = (1.0 - alpha * A) * r;
                out.a1[i] = a1;
                out.a2[i] = (1.0 - alpha * invA) * r;
            }
            break;
        }

        case BiquadType::lowShelf:
        case BiquadType::highShelf:
        {
            // The high shelf is the low shelf with the sign of the cosine terms turned.
            const auto sign = type == BiquadType::lowShelf ? 1.0 : -1.0;
            for (int i = 0; i < n; ++i)
            {
                const auto A = gains.a[i];
                const auto c = sign * cs[i];
                const auto t = sn[i] * halfOverQs[i] * gains.twiceRoot[i];
                // The reciprocal of a0, which normalises all five coefficients. With A = 1 they
                // reduce to b0 = 1, b1 = a1 and b2 = a2, so a shelf at 0 dB changes nothing.
                const auto r = 1.0 / ((A + 1) + (A - 1) * c + t);
                out.b0[i] = A * ((A + 1) - (A - 1) * c + t) * r;
                out.b1[i] = sign * 2 * A * ((A - 1) - (A + 1) * c) * r;
                out.b2[i] = A * ((A + 1) - (A - 1) * c - t) * r;
                out.a1[i] = sign * -2 * ((A - 1) + (A + 1) * c) * r;
                out.a2[i] = ((A + 1) + (A - 1) * c - t) * r;
            }
            break;
        }

        default:
            // An unknown type gets all-zero coefficients and so a silent output.
            for (int i = 0; i < n; ++i)
                out.b0[i] = out.b1[i] = out.b2[i] = out.a1[i] = out.a2[i] = 0.0;
            break;
    }
}

/** The design angles of a run of frequencies, as `BiquadSection::angleFor` computes them. */
TARSIK_VECTOR_CLONES
void anglesRun (const double* frequencies, double sampleRate, int n, double* angles) noexcept
{
    // Frequencies above this limit all get the same angle.
    const auto highest = BiquadSection::maximumFrequencyRatio * sampleRate;
    for (int i = 0; i < n; ++i)
        angles[i] = 2.0 * BiquadSection::pi * std::min (frequencies[i], highest) / sampleRate;
}

/** 1 / k! for k = 0 to 17, each the rounded reciprocal of an exact factorial. */
constexpr std::array<double, 18> inverseFactorials = []
{
    std::array<double, 18> table {};
    double factorial = 1.0;
    for (size_t k = 0; k < table.size(); ++k)
    {
        // 17! is about 3.6e14, below 2^53, so each product is exact in a double and only the
        // reciprocal is rounded.
        factorial *= k > 0 ? (double) k : 1.0;
        table[k] = 1.0 / factorial;
    }
    return table;
}();

/** The gain factors of a run of gains in dB within +-40 dB, where 10^(g / 40) = e^t with
    |t| below ln 10 from its Taylor series (terms up to t^17, truncation below 6e-18 of
    the result); false, with nothing computed, when a gain lies outside that range. */
TARSIK_VECTOR_CLONES
bool gainFactorRun (const double* gains, int n, GainFactors& out) noexcept
{
    // The flag is gathered without an early exit, which keeps the loop free of branches. A NaN
    // fails the comparison and so counts as out of range.
    auto inRange = true;
    for (int i = 0; i < n; ++i)
        inRange &= std::abs (gains[i]) <= 40.0;

    if (! inRange)
        return false;

    constexpr double lnTenOver40 = 2.302585092994046 / 40.0;
    for (int i = 0; i < n; ++i)
    {
        const auto t = gains[i] * lnTenOver40;
        const auto* f = inverseFactorials.data();
        // Horner's scheme, from the highest term inwards. For 12 dB t is 0.691 and the sum 1.995;
        // at the limit of 40 dB t is 2.303 and the sum 10.
        out.a[i] = f[0] + t * (f[1] + t * (f[2] + t * (f[3] + t * (f[4] + t * (f[5] + t * (f[6] + t * (f[7] + t * (f[8]
                 + t * (f[9] + t * (f[10] + t * (f[11] + t * (f[12] + t * (f[13] + t * (f[14] + t * (f[15] + t * (f[16]
                 + t * f[17]))))))))))))))));
    }

    for (int i = 0; i < n; ++i)
    {
        out.inverse[i] = 1.0 / out.a[i];
        out.twiceRoot[i] = 2.0 * std::sqrt (out.a[i]);
    }
    return true;
}

/** The gain factors of one gain for a whole run. */
void fillGainFactors (double a, int n, GainFactors& out) noexcept
{
    // With one gain for the run, the reciprocal and the root are computed once and repeated.
    std::fill (out.a, out.a + n, a);
    std::fill (out.inverse, out.inverse + n, 1.0 / a);
    std::fill (out.twiceRoot, out.twiceRoot + n, 2.0 * std::sqrt (a));
}

/** 1 / (2 Q) for a run of Qs. */
TARSIK_VECTOR_CLONES
void halfOverQRun (const double* qs, int n, double* out) noexcept
{
    for (int i = 0; i < n; ++i)
        out[i] = 0.5 / qs[i];
}

/** `BiquadCascade::splitQ` of a fourth-order type for a run of Qs, without its angle
    functions: with c = 1 / (2q) = cos 2t, cos t and sin t are roots of (1 + c) / 2 and
    (1 - c) / 2, and 1 / (2 cos (45 deg -+ t)) becomes 1 / (root 2 (cos t + sin t)) and
    (cos t + sin t) / (root 2 c), the second without the cancellation of cos t - sin t. */
TARSIK_VECTOR_CLONES
void splitQRun (const double* qs, int n, double* q0, double* q1) noexcept
{
    constexpr double rootHalf = 0.7071067811865476, rootTwo = 1.4142135623730951;

    for (int i = 0; i < n; ++i)
    {
        const auto q = qs[i];
        // Both forms are computed for every q and one is picked below. Without the limit a q under
        // 0.5 would make c exceed 1 and the second root NaN.
        const auto c = std::min (0.5 / q, 1.0);
        const auto sum = std::sqrt ((1.0 + c) * 0.5) + std::sqrt ((1.0 - c) * 0.5);
        const auto low = q < 0.5;
        // For q = 1, c is 0.5 and sum 0.866 + 0.5 = 1.366, which gives Qs of 0.518 and 1.932 with
        // the product 1.
        q0[i] = low ? rootHalf : 1.0 / (rootTwo * sum);
        q1[i] = low ? rootTwo * q : sum / (rootTwo * c);
    }
}
} // namespace

void BiquadCascade::coefficientsForValues (Setting setting, const double* values, int numValues,
                                           CoefficientRun& section0, CoefficientRun& section1) const noexcept
{
    jassert (numValues <= maxValues);
    // The local arrays hold maxValues entries, so a longer run is cut here even where the
    // assertion is compiled out; values past the limit get no coefficients.
    numValues = std::min (numValues, maxValues);

    const auto fourthOrder = isCascadeType();
    const auto numSections = fourthOrder ? 2 : 1;

    double sines[maxValues], cosines[maxValues];
    double sectionQs[2][maxValues], halfOverQs[maxValues];
    GainFactors gains;
    // In bandwidth mode the scalar splitQ is used instead, so the results match the setter's
    // exactly.
    const auto vectorQ = setting == Setting::q && ! design.useBandwidth;

    if (setting == Setting::q)
    {
        // A second-order type may leave the Qs of section 1 unwritten; the loop below then stops
        // after section 0.
        if (vectorQ && fourthOrder)
            splitQRun (values, numValues, sectionQs[0], sectionQs[1]);
        else if (vectorQ)
            std::copy (values, values + numValues, sectionQs[0]);
        else
            for (int i = 0; i < numValues; ++i)
                splitQ (values[i], fourthOrder, sectionQs[0][i], sectionQs[1][i]);
    }

    for (int k = 0; k < numSections; ++k)
    {
        const auto& s = sections[(size_t) k];
        auto& out = k == 0 ? section0 : section1;
        const auto gainFactor = BiquadSection::usesGain (s.type) ? s.currentGainFactor() : 1.0;

        switch (setting)
        {
            case Setting::frequency:
                // designRun reads Q only as a Q, so a bandwidth goes value by value through
                // coefficientsFor.
                if (s.useBandwidth)
                {
                    for (int i = 0; i < numValues; ++i)
                        out.set (i, BiquadSection::coefficientsFor (s.type, BiquadSection::angleFor (values[i], s.sampleRate),
                                                                    s.q, gainFactor, true));
                    break;
                }

                // Section 1 reuses the sines and cosines of section 0, as both see the same
                // frequencies at the same rate. This relies on section 0 having taken this path
                // too, which holds as prepare gives both sections one bandwidth mode.
                if (k == 0 || s.sampleRate != sections[0].sampleRate)
                {
                    double angles[maxValues];
                    anglesRun (values, s.sampleRate, numValues, angles);
                    sinCosRun (angles, sines, cosines, numValues);
                }

                std::fill (halfOverQs, halfOverQs + numValues, 0.5 / s.q);
                // For other types the gain arrays stay unfilled, which is fine because designRun
                // reads them for peak and shelves alone.
                if (BiquadSection::usesGain (s.type))
                    fillGainFactors (gainFactor, numValues, gains);
                designRun (s.type, sines, cosines, halfOverQs, gains, numValues, out);
                break;

            case Setting::q:
            {
                // Only Q varies here, so one angle serves the whole run.
                const auto angle = s.currentAngle();

                if (vectorQ && ! s.useBandwidth)
                {
                    std::fill (sines, sines + numValues, angle.sn);
                    std::fill (cosines, cosines + numValues, angle.cs);
                    halfOverQRun (sectionQs[k], numValues, halfOverQs);
                    if (BiquadSection::usesGain (s.type))
                        fillGainFactors (gainFactor, numValues, gains);
                    designRun (s.type, sines, cosines, halfOverQs, gains, numValues, out);
                    break;
                }

                for (int i = 0; i < numValues; ++i)
                    out.set (i, BiquadSection::coefficientsFor (s.type, angle, sectionQs[k][i], gainFactor, s.useBandwidth));
                break;
            }

            case Setting::gain:
            {
                const auto angle = s.currentAngle();
                const auto usesGain = BiquadSection::usesGain (s.type);

                // Only peak and shelves use the gain, and they are second-order types, so
                // their section takes the gain as it is.
                if (usesGain && ! s.useBandwidth && ! fourthOrder && gainFactorRun (values, numValues, gains))
                {
                    std::fill (sines, sines + numValues, angle.sn);
                    std::fill (cosines, cosines + numValues, angle.cs);
                    std::fill (halfOverQs, halfOverQs + numValues, 0.5 / s.q);
                    designRun (s.type, sines, cosines, halfOverQs, gains, numValues, out);
                    break;
                }

                for (int i = 0; i < numValues; ++i)
                {
                    // The same halving as in setGain; types that ignore the gain get the factor 1
                    // and thus equal coefficients for each value.
                    const auto sectionGain = fourthOrder ? values[i] * 0.5 : values[i];
                    out.set (i, BiquadSection::coefficientsFor (s.type, angle, s.q,
                                                                usesGain ? BiquadSection::gainFactorFor (sectionGain) : 1.0,
                                                                s.useBandwidth));
                }
                break;
            }
        }
    }
}

void BiquadCascade::reset() noexcept
{
    // The design section never processes samples here, so it has no history to clear.
    sections[0].reset();
    sections[1].reset();
}

double BiquadCascade::getMagnitudeForFrequency (double frequency) const
{
    const auto m0 = sections[0].getMagnitudeForFrequency (frequency);
    // Magnitudes of sections in series multiply. Section 1 counts only for the types where
    // processSample runs it.
    return isCascadeType() ? m0 * sections[1].getMagnitudeForFrequency (frequency) : m0;
}

bool BiquadCascade::hasSameSettings (const BiquadCascade& other) const noexcept
{
    // The sections are public and can be changed on their own, so equal designs alone would not
    // prove equal filters.
    return design.hasSameSettings (other.design)
        && sections[0].hasSameSettings (other.sections[0])
        && sections[1].hasSameSettings (other.sections[1]);
}

void BiquadCascade::copySettingsFrom (const BiquadCascade& other) noexcept
{
    design.copySettingsFrom (other.design);
    sections[0].copySettingsFrom (other.sections[0]);
    sections[1].copySettingsFrom (other.sections[1]);
    // setType passes this member back to prepare, so without the copy a later type change would
    // design for the old rate.
    sampleRate = other.sampleRate;
}
} // namespace tarsik
