/*
 * Keeps a section's coefficients in step with its settings and evaluates the magnitude of its
 * response. Each setter stores its value and runs calculateCoefficients, which recomputes the
 * angle or the gain factor only if their inputs changed and passes the result through
 * coefficientsFor. The sample histories are not touched here, so settings can change while a
 * signal is running.
 */
#include "framework/dsp/BiquadSection.h"

#include <algorithm>

namespace tarsik
{
void BiquadSection::prepare (double newSampleRate, int newType, double newFrequency, double newQ,
                             double newGainDb, bool shouldUseBandwidth)
{
    sampleRate = newSampleRate;
    type = newType;
    frequency = newFrequency;
    q = newQ;
    gainDb = newGainDb;
    useBandwidth = shouldUseBandwidth;
    calculateCoefficients();
}

void BiquadSection::setFrequency (double v) { frequency = v; calculateCoefficients(); }
void BiquadSection::setQ (double v)         { q = v; calculateCoefficients(); }
void BiquadSection::setGain (double v)      { gainDb = v; calculateCoefficients(); }
void BiquadSection::setType (int v)         { type = v; calculateCoefficients(); }
void BiquadSection::setSampleRate (double v) { sampleRate = v; calculateCoefficients(); }
void BiquadSection::setBandwidthMode (bool v) { useBandwidth = v; calculateCoefficients(); }

BiquadSection::Angle BiquadSection::currentAngle() const noexcept
{
    // A cache taken over from another section may belong to other settings, so the key is checked
    // first. On a mismatch the angle is computed without being stored, as this method is const.
    if (sameBits (angleCache.frequency, frequency) && sameBits (angleCache.sampleRate, sampleRate))
        return angleCache.angle;

    return angleFor (frequency, sampleRate);
}

double BiquadSection::currentGainFactor() const noexcept
{
    return sameBits (power.gainDb, gainDb) ? power.a : gainFactorFor (gainDb);
}

void BiquadSection::calculateCoefficients()
{
    // The caches start with NaN keys, which an ordinary setting never matches, so the first call
    // computes the angle.
    if (! (sameBits (angleCache.frequency, frequency) && sameBits (angleCache.sampleRate, sampleRate)))
    {
        angleCache.frequency = frequency;
        angleCache.sampleRate = sampleRate;
        angleCache.angle = angleFor (frequency, sampleRate);
    }

    auto gainFactor = 1.0;
    // The other types ignore the gain factor, so a gain change costs them no power of ten. For a
    // peak, 40 dB gives A = 10.
    if (usesGain (type))
    {
        if (! sameBits (power.gainDb, gainDb))
        {
            power.gainDb = gainDb;
            power.a = gainFactorFor (gainDb);
        }
        gainFactor = power.a;
    }

    setCoefficients (coefficientsFor (type, angleCache.angle, q, gainFactor, useBandwidth));
}

double BiquadSection::getMagnitudeForFrequency (double f) const
{
    const auto w = 2.0 * pi * f / sampleRate;
    return getMagnitudeForCosines (std::cos (w), std::cos (2.0 * w));
}

double BiquadSection::getMagnitudeForCosines (double cw, double c2w) const noexcept
{
    // This is |b0 + b1 z^-1 + b2 z^-2| squared on the unit circle, written with cosines only. At f
    // = 0 both cosines are 1 and it becomes (b0 + b1 + b2) squared.
    const auto numerator = b0 * b0 + b1 * b1 + b2 * b2 + 2.0 * (b0 * b1 + b1 * b2) * cw + 2.0 * b0 * b2 * c2w;
    const auto denominator = 1.0 + a1 * a1 + a2 * a2 + 2.0 * (a1 + a1 * a2) * cw + 2.0 * a2 * c2w;
    const auto magnitude = std::sqrt (numerator / denominator);

    // 0 / 0, or a quotient that rounding pushed below zero, gives NaN and is reported as 0; an
    // infinite magnitude passes through.
    return std::isnan (magnitude) ? 0.0 : magnitude;
}

bool BiquadSection::hasSameSettings (const BiquadSection& other) const noexcept
{
    // Gain counts even for types that ignore it, so two low passes with different gains compare as
    // different.
    return type == other.type
        && useBandwidth == other.useBandwidth
        && sameBits (frequency, other.frequency)
        && sameBits (sampleRate, other.sampleRate)
        && sameBits (q, other.q)
        && sameBits (gainDb, other.gainDb);
}

void BiquadSection::copySettingsFrom (const BiquadSection& other) noexcept
{
    copyCoefficientsFrom (other);
    type = other.type;
    frequency = other.frequency;
    sampleRate = other.sampleRate;
    q = other.q;
    gainDb = other.gainDb;
    useBandwidth = other.useBandwidth;
    angleCache = other.angleCache;
    power = other.power;
}

void BiquadSection::shareCachesFrom (const BiquadSection& other) noexcept
{
    // Settings and coefficients stay as they are; the next calculation compares the keys and
    // replaces whatever doesn't match.
    angleCache = other.angleCache;
    power = other.power;
}
} // namespace tarsik
