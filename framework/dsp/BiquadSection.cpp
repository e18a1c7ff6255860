#include "framework/dsp/BiquadSection.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace tarsik
{
namespace
{
constexpr double pi = 3.141592653589793;

// Highest design frequency, as a fraction of the sample rate.
constexpr double maximumFrequencyRatio = 0.49;

bool sameBits (double a, double b) noexcept
{
    std::uint64_t x, y;
    std::memcpy (&x, &a, sizeof (x));
    std::memcpy (&y, &b, sizeof (y));
    return x == y;
}
} // namespace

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

void BiquadSection::calculateCoefficients()
{
    if (! (sameBits (angle.frequency, frequency) && sameBits (angle.sampleRate, sampleRate)))
    {
        const auto designFrequency = std::min (frequency, maximumFrequencyRatio * sampleRate);
        angle.frequency = frequency;
        angle.sampleRate = sampleRate;
        angle.w0 = 2.0 * pi * designFrequency / sampleRate;
        angle.sn = std::sin (angle.w0);
        angle.cs = std::cos (angle.w0);
    }

    const auto w0 = angle.w0;
    const auto sn = angle.sn;
    const auto cs = angle.cs;

    const auto alpha = useBandwidth ? sn * std::sinh (std::log (2.0) / 2.0 * q * w0 / sn)
                                    : sn / (2.0 * q);

    double nb0 = 0, nb1 = 0, nb2 = 0, na0 = 1 + alpha, na1 = -2.0 * cs, na2 = 1 - alpha;

    switch (type)
    {
        case BiquadType::lowPass:       nb0 = (1 - cs) / 2; nb1 = 1 - cs;       nb2 = (1 - cs) / 2; break;
        case BiquadType::highPass:      nb0 = (1 + cs) / 2; nb1 = -(1 + cs);    nb2 = (1 + cs) / 2; break;
        case BiquadType::bandPassSkirt: nb0 = sn / 2;       nb1 = 0;            nb2 = -sn / 2;      break;
        case BiquadType::bandPass:      nb0 = alpha;        nb1 = 0;            nb2 = -alpha;       break;
        case BiquadType::notch:         nb0 = 1;            nb1 = -2 * cs;      nb2 = 1;            break;
        case BiquadType::allPass:       nb0 = 1 - alpha;    nb1 = -2 * cs;      nb2 = 1 + alpha;    break;

        case BiquadType::peak:
        case BiquadType::lowShelf:
        case BiquadType::highShelf:
        {
            if (! sameBits (power.gainDb, gainDb))
            {
                power.gainDb = gainDb;
                power.a = std::pow (10.0, gainDb / 40.0);
            }

            const auto A = power.a;

            if (type == BiquadType::peak)
            {
                nb0 = 1 + alpha * A;  nb1 = -2 * cs;  nb2 = 1 - alpha * A;
                na0 = 1 + alpha / A;  na1 = -2 * cs;  na2 = 1 - alpha / A;
            }
            else
            {
                // The shelf term 2·sqrt(A)·alpha, taken from q directly (in bandwidth mode too).
                const auto t = std::sqrt (A) * sn / q;

                if (type == BiquadType::lowShelf)
                {
                    nb0 = A * ((A + 1) - (A - 1) * cs + t);
                    nb1 = 2 * A * ((A - 1) - (A + 1) * cs);
                    nb2 = A * ((A + 1) - (A - 1) * cs - t);
                    na0 = (A + 1) + (A - 1) * cs + t;
                    na1 = -2 * ((A - 1) + (A + 1) * cs);
                    na2 = (A + 1) + (A - 1) * cs - t;
                }
                else
                {
                    nb0 = A * ((A + 1) + (A - 1) * cs + t);
                    nb1 = -2 * A * ((A - 1) + (A + 1) * cs);
                    nb2 = A * ((A + 1) + (A - 1) * cs - t);
                    na0 = (A + 1) - (A - 1) * cs + t;
                    na1 = 2 * ((A - 1) - (A + 1) * cs);
                    na2 = (A + 1) - (A - 1) * cs - t;
                }
            }
            break;
        }

        default:
            break;
    }

    b0 = nb0 / na0;
    b1 = nb1 / na0;
    b2 = nb2 / na0;
    a1 = na1 / na0;
    a2 = na2 / na0;
}

double BiquadSection::getMagnitudeForFrequency (double f) const
{
    const auto w = 2.0 * pi * f / sampleRate;
    const auto cw = std::cos (w);
    const auto c2w = std::cos (2.0 * w);

    const auto numerator = b0 * b0 + b1 * b1 + b2 * b2 + 2.0 * (b0 * b1 + b1 * b2) * cw + 2.0 * b0 * b2 * c2w;
    const auto denominator = 1.0 + a1 * a1 + a2 * a2 + 2.0 * (a1 + a1 * a2) * cw + 2.0 * a2 * c2w;
    const auto magnitude = std::sqrt (numerator / denominator);

    return std::isnan (magnitude) ? 0.0 : magnitude;
}

bool BiquadSection::hasSameSettings (const BiquadSection& other) const noexcept
{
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
    angle = other.angle;
    power = other.power;
}

void BiquadSection::shareCachesFrom (const BiquadSection& other) noexcept
{
    angle = other.angle;
    power = other.power;
}
} // namespace tarsik
