#pragma once

#include "framework/dsp/BiquadSection.h"

#include <array>

namespace tarsik
{
/** Two biquad sections in series plus a design section that carries the cascade's
    settings. Low-pass, high-pass, band-pass and notch run as one fourth-order filter
    with the Q split between the sections; the other types use section 0 alone. */
class BiquadCascade
{
public:
    BiquadCascade() = default;

    /** The settings that a run of values can sweep. */
    enum class Setting { frequency, q, gain };

    /** The most values `coefficientsForValues` takes at once. */
    static constexpr int maxValues = 64;

    void prepare (double sampleRate, int type, double frequency, double q, double gainDb, bool useBandwidth);

    void setFrequency (double frequency);
    void setQ (double q);
    void setGain (double gainDb);
    void setType (int type);

    double processSample (double x) noexcept
    {
        const auto y = sections[0].processSample (x);
        return isCascadeType() ? sections[1].processSample (y) : y;
    }

    /** Clears the histories of both processing sections. */
    void reset() noexcept;

    double getMagnitudeForFrequency (double frequency) const;

    bool isCascadeType() const noexcept
    {
        const auto t = design.getType();
        return t == BiquadType::lowPass || t == BiquadType::highPass || t == BiquadType::bandPass || t == BiquadType::notch;
    }

    int getType() const noexcept { return design.getType(); }
    double getFrequency() const noexcept { return design.getFrequency(); }
    double getQ() const noexcept { return design.getQ(); }
    double getGain() const noexcept { return design.getGain(); }
    bool getBandwidthMode() const noexcept { return design.getBandwidthMode(); }

    /** True when all three sections have the settings of the other cascade's. */
    bool hasSameSettings (const BiquadCascade& other) const noexcept;

    /** Takes the settings and coefficients of another cascade; the histories stay. */
    void copySettingsFrom (const BiquadCascade& other) noexcept;

    /** Takes only the coefficients of the other cascade's processing sections. */
    void copyProcessingCoefficientsFrom (const BiquadCascade& other) noexcept
    {
        sections[0].copyCoefficientsFrom (other.sections[0]);
        sections[1].copyCoefficientsFrom (other.sections[1]);
    }


    /** Coefficients of one section for a run of samples, one array per coefficient. */
    struct CoefficientRun
    {
        double b0[maxValues], b1[maxValues], b2[maxValues], a1[maxValues], a2[maxValues];

        BiquadCoefficients operator[] (int i) const noexcept { return { b0[i], b1[i], b2[i], a1[i], a2[i] }; }
        void set (int i, const BiquadCoefficients& c) noexcept;
    };

    /** The coefficients that the processing sections would have after `setFrequency`,
        `setQ` or `setGain` with each of the values in turn, computed without changing the
        cascade and without the values waiting for each other. `section1` is filled only
        for the fourth-order types. At most `maxValues` values.

        Runs of frequencies and of Qs are designed in vectors (sines and cosines together,
        the Q split without angle functions, a reciprocal in place of the divisions by a0):
        each coefficient lies within a few units in the last place of what the setter
        gives. Runs of gains, and sections in bandwidth mode, give the setters' bits. */
    void coefficientsForValues (Setting setting, const double* values, int numValues,
                                CoefficientRun& section0, CoefficientRun& section1) const noexcept;

    /** The Qs of the two processing sections for a cascade Q. */
    static void splitQ (double q, bool fourthOrder, double& q0, double& q1) noexcept;

    static double sectionQForAngle (double radians);
    static double toRadians (double degrees);
    static double toDegrees (double radians);

    std::array<BiquadSection, 2> sections;
    BiquadSection design;
    double sampleRate = 44100.0;

private:
    /** Recalculates all three sections, computing each distinct setting only once. */
    void recalculate();
};
} // namespace tarsik
