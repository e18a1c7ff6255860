#include "framework/dsp/BiquadCascade.h"

#include <cmath>

namespace tarsik
{
namespace
{
constexpr double pi = 3.141592653589793;
}

double BiquadCascade::sectionQForAngle (double a) { return 1.0 / (2.0 * std::cos (a)); }
double BiquadCascade::toRadians (double d) { return d * pi / 180.0; }
double BiquadCascade::toDegrees (double r) { return r * 180.0 / pi; }

void BiquadCascade::prepare (double newSampleRate, int type, double frequency, double q, double gainDb, bool useBandwidth)
{
    for (auto* section : { &design, &sections[0], &sections[1] })
        section->prepare (newSampleRate, type, frequency, q, gainDb, useBandwidth);

    sampleRate = newSampleRate;
    setQ (q);
    setGain (gainDb);
}

void BiquadCascade::setFrequency (double frequency)
{
    design.setFrequency (frequency);
    sections[0].setFrequency (frequency);
    sections[1].setFrequency (frequency);
}

void BiquadCascade::setQ (double q)
{
    design.setQ (q);

    auto q0 = q, q1 = q;

    if (isCascadeType())
    {
        if (q < 0.5)
        {
            q0 = 0.7071067811865476;
            q1 = std::sqrt (2.0) * q;
        }
        else
        {
            const auto theta = 0.5 * toDegrees (std::acos (1.0 / (2.0 * q)));
            q0 = sectionQForAngle (toRadians (45.0 - theta));
            q1 = sectionQForAngle (toRadians (45.0 + theta));
        }
    }

    sections[0].setQ (q0);
    sections[1].setQ (q1);
}

void BiquadCascade::setGain (double gainDb)
{
    design.setGain (gainDb);
    const auto sectionGain = isCascadeType() ? gainDb * 0.5 : gainDb;
    sections[0].setGain (sectionGain);
    sections[1].setGain (sectionGain);
}

void BiquadCascade::setType (int type)
{
    prepare (sampleRate, type, design.getFrequency(), design.getQ(), design.getGain(), design.getBandwidthMode());
}

double BiquadCascade::getMagnitudeForFrequency (double frequency) const
{
    const auto m0 = sections[0].getMagnitudeForFrequency (frequency);
    return isCascadeType() ? m0 * sections[1].getMagnitudeForFrequency (frequency) : m0;
}

bool BiquadCascade::isCascadeType() const noexcept
{
    const auto t = design.getType();
    return t == BiquadType::lowPass || t == BiquadType::highPass || t == BiquadType::bandPass || t == BiquadType::notch;
}
} // namespace tarsik
