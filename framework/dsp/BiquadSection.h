#pragma once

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
    setting recalculates the coefficients at once and keeps the histories. */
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

    double processSample (double x) noexcept
    {
        const auto y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    /** Linear magnitude of the response at a frequency in Hz (0 where it is undefined). */
    double getMagnitudeForFrequency (double frequencyHz) const;

    int getType() const noexcept { return type; }
    double getFrequency() const noexcept { return frequency; }
    double getSampleRate() const noexcept { return sampleRate; }
    double getQ() const noexcept { return q; }
    double getGain() const noexcept { return gainDb; }
    bool getBandwidthMode() const noexcept { return useBandwidth; }

    double b0 = 0.0, b1 = 0.0, b2 = 0.0;
    double a1 = 0.0, a2 = 0.0;
    double y1 = 0.0, y2 = 0.0;
    double x1 = 0.0, x2 = 0.0;

private:
    int type = BiquadType::lowPass;
    double frequency = 1000.0;
    double sampleRate = 44100.0;
    double q = 0.701;
    double gainDb = 2.0;
    bool useBandwidth = false;
};
} // namespace tarsik
