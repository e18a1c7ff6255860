#pragma once

#include <cmath>

namespace tarsik
{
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
        const auto y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;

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

    int type = BiquadType::lowPass;
    double frequency = 1000.0;
    double sampleRate = 44100.0;
    double q = 0.701;
    double gainDb = 2.0;
    bool useBandwidth = false;

    struct AngleCache
    {
        double frequency = NAN, sampleRate = NAN;
        double w0 = 0.0, sn = 0.0, cs = 0.0;
    };

    struct PowerCache
    {
        double gainDb = NAN;
        double a = 1.0;
    };

    AngleCache angle;
    PowerCache power;
};
} // namespace tarsik
