#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace tarsik
{
/** True when two doubles have the same bits (so -0 differs from 0, and a NaN can equal itself). */
inline bool sameBits (double a, double b) noexcept
{
    std::uint64_t x, y;
    std::memcpy (&x, &a, sizeof (x));
    std::memcpy (&y, &b, sizeof (y));
    return x == y;
}

/** The responses a biquad section can take. */
struct BiquadType
{
    enum
    {
        lowPass = 0,
        highPass = 1,
        bandPassSkirt = 2, // constant skirt gain, peak gain Q
        bandPass = 3,      // constant 0 dB peak gain
        notch = 4,
        allPass = 5,
        peak = 6,
        lowShelf = 7,
        highShelf = 8
    };
};

/** The five coefficients of a section, divided by a0. */
struct BiquadCoefficients
{
    double b0 = 0.0, b1 = 0.0, b2 = 0.0;
    double a1 = 0.0, a2 = 0.0;
};

/** One second-order filter section, Direct Form I in double precision. Changing a
    setting recalculates the coefficients at once and keeps the histories.

    The sine, cosine and power of ten behind the coefficients are kept with the
    settings they were computed from and reused while those settings stay the same,
    so recalculating after a change of one setting costs only what that setting needs.
    The design frequency is kept below 0.49 times the sample rate. */
class BiquadSection
{
public:
    BiquadSection() = default;

    void prepare (double sampleRate, int type, double frequency, double q, double gainDb, bool useBandwidth);

    void setFrequency (double newFrequency);
    void setQ (double newQ);
    void setGain (double newGainDb);
    void setType (int newType);
    void setSampleRate (double newSampleRate);
    void setBandwidthMode (bool shouldUseBandwidth);

    void calculateCoefficients();

    /** One sample through the filter. A result that is not finite is returned as it is,
        but clears the histories, so that the following samples are filtered normally. */
    double processSample (double x) noexcept
    {
        return processSample (x, { b0, b1, b2, a1, a2 });
    }

    /** One sample through the filter with other coefficients than the section's own;
        the histories are the section's. */
    double processSample (double x, const BiquadCoefficients& c) noexcept
    {
        const auto y = c.b0 * x + c.b1 * x1 + c.b2 * x2 - c.a1 * y1 - c.a2 * y2;

        if (! std::isfinite (y))
        {
            reset();
            return y;
        }

        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    /** Clears the histories; coefficients and settings stay. */
    void reset() noexcept { x1 = x2 = y1 = y2 = 0.0; }

    /** Linear magnitude of the response at a frequency in Hz (0 where it is undefined). */
    double getMagnitudeForFrequency (double frequencyHz) const;

    /** The same magnitude from cos (w) and cos (2 w) of the frequency's angle w = 2 pi f / sample
        rate, for callers that evaluate many responses at the same frequencies. */
    double getMagnitudeForCosines (double cosW, double cos2W) const noexcept;

    int getType() const noexcept { return type; }
    double getFrequency() const noexcept { return frequency; }
    double getSampleRate() const noexcept { return sampleRate; }
    double getQ() const noexcept { return q; }
    double getGain() const noexcept { return gainDb; }
    bool getBandwidthMode() const noexcept { return useBandwidth; }

    /** True when both sections have bit-identical settings, hence identical coefficients. */
    bool hasSameSettings (const BiquadSection& other) const noexcept;

    /** Takes the settings and coefficients of another section; the histories stay. */
    void copySettingsFrom (const BiquadSection& other) noexcept;

    BiquadCoefficients getCoefficients() const noexcept { return { b0, b1, b2, a1, a2 }; }

    void setCoefficients (const BiquadCoefficients& c) noexcept
    {
        b0 = c.b0; b1 = c.b1; b2 = c.b2;
        a1 = c.a1; a2 = c.a2;
    }

    /** The design angle w0 = 2 pi f / sample rate, with f kept below 0.49 of the sample
        rate, and its sine and cosine. */
    struct Angle
    {
        double w0 = 0.0, sn = 0.0, cs = 0.0;
    };

    static Angle angleFor (double frequency, double sampleRate) noexcept
    {
        Angle a;
        a.w0 = 2.0 * pi * std::min (frequency, maximumFrequencyRatio * sampleRate) / sampleRate;
        a.sn = std::sin (a.w0);
        a.cs = std::cos (a.w0);
        return a;
    }

    static constexpr double pi = 3.141592653589793;

    /** Highest design frequency, as a fraction of the sample rate. */
    static constexpr double maximumFrequencyRatio = 0.49;

    /** A = 10^(gain / 40), the gain factor of peak and shelves. */
    static double gainFactorFor (double gainDb) noexcept { return std::pow (10.0, gainDb / 40.0); }

    static bool usesGain (int type) noexcept
    {
        return type == BiquadType::peak || type == BiquadType::lowShelf || type == BiquadType::highShelf;
    }

    /** The coefficients of a response from its design angle, Q (or bandwidth) and gain factor. */
    static BiquadCoefficients coefficientsFor (int type, const Angle& angle, double q, double gainFactor,
                                               bool useBandwidth) noexcept
    {
        const auto w0 = angle.w0, sn = angle.sn, cs = angle.cs;
        const auto alpha = useBandwidth ? sn * std::sinh (std::log (2.0) / 2.0 * q * w0 / sn)
                                        : sn / (2.0 * q);

        double nb0 = 0, nb1 = 0, nb2 = 0, na0 = 1 + alpha, na1 = -2.0 * cs, na2 = 1 - alpha;
        const auto A = gainFactor;

        switch (type)
        {
            case BiquadType::lowPass:       nb0 = (1 - cs) / 2; nb1 = 1 - cs;    nb2 = (1 - cs) / 2; break;
            case BiquadType::highPass:      nb0 = (1 + cs) / 2; nb1 = -(1 + cs); nb2 = (1 + cs) / 2; break;
            case BiquadType::bandPassSkirt: nb0 = sn / 2;       nb1 = 0;         nb2 = -sn / 2;      break;
            case BiquadType::bandPass:      nb0 = alpha;        nb1 = 0;         nb2 = -alpha;       break;
            case BiquadType::notch:         nb0 = 1;            nb1 = -2 * cs;   nb2 = 1;            break;
            case BiquadType::allPass:       nb0 = 1 - alpha;    nb1 = -2 * cs;   nb2 = 1 + alpha;    break;

            case BiquadType::peak:
                nb0 = 1 + alpha * A;  nb1 = -2 * cs;  nb2 = 1 - alpha * A;
                na0 = 1 + alpha / A;  na1 = -2 * cs;  na2 = 1 - alpha / A;
                break;

            case BiquadType::lowShelf:
            {
                // The shelf term 2·sqrt(A)·alpha, taken from q directly (in bandwidth mode too).
                const auto t = std::sqrt (A) * sn / q;
                nb0 = A * ((A + 1) - (A - 1) * cs + t);
                nb1 = 2 * A * ((A - 1) - (A + 1) * cs);
                nb2 = A * ((A + 1) - (A - 1) * cs - t);
                na0 = (A + 1) + (A - 1) * cs + t;
                na1 = -2 * ((A - 1) + (A + 1) * cs);
                na2 = (A + 1) + (A - 1) * cs - t;
                break;
            }

            case BiquadType::highShelf:
            {
                const auto t = std::sqrt (A) * sn / q;
                nb0 = A * ((A + 1) + (A - 1) * cs + t);
                nb1 = -2 * A * ((A - 1) + (A + 1) * cs);
                nb2 = A * ((A + 1) + (A - 1) * cs - t);
                na0 = (A + 1) - (A - 1) * cs + t;
                na1 = 2 * ((A - 1) - (A + 1) * cs);
                na2 = (A + 1) - (A - 1) * cs - t;
                break;
            }

            default:
                break;
        }

        return { nb0 / na0, nb1 / na0, nb2 / na0, na1 / na0, na2 / na0 };
    }

    /** Takes only the five coefficients of another section. */
    void copyCoefficientsFrom (const BiquadSection& other) noexcept
    {
        b0 = other.b0; b1 = other.b1; b2 = other.b2;
        a1 = other.a1; a2 = other.a2;
    }

    double b0 = 0.0, b1 = 0.0, b2 = 0.0;
    double a1 = 0.0, a2 = 0.0;
    double y1 = 0.0, y2 = 0.0;
    double x1 = 0.0, x2 = 0.0;

private:
    friend class BiquadCascade;

    /** Takes over the other section's cached sine, cosine and power of ten; they are
        only used where they match this section's own settings. */
    void shareCachesFrom (const BiquadSection& other) noexcept;

    /** This section's angle and gain factor, from the caches where they are valid. */
    Angle currentAngle() const noexcept;
    double currentGainFactor() const noexcept;

    int type = BiquadType::lowPass;
    double frequency = 1000.0;
    double sampleRate = 44100.0;
    double q = 0.701;
    double gainDb = 2.0;
    bool useBandwidth = false;

    struct AngleCache
    {
        double frequency = NAN, sampleRate = NAN;
        Angle angle;
    };

    struct PowerCache
    {
        double gainDb = NAN;
        double a = 1.0;
    };

    AngleCache angleCache;
    PowerCache power;
};
} // namespace tarsik
