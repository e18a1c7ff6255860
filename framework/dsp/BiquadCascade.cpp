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

void BiquadCascade::setFrequency (double frequency)
{
    design.frequency = frequency;
    sections[0].frequency = frequency;
    sections[1].frequency = frequency;
    recalculate();
}

void BiquadCascade::setQ (double q)
{
    auto q0 = q, q1 = q;

    design.q = q;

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

    sections[0].q = q0;
    sections[1].q = q1;
    recalculate();
}

void BiquadCascade::setGain (double gainDb)
{
    design.gainDb = gainDb;
    const auto sectionGain = isCascadeType() ? gainDb * 0.5 : gainDb;
    sections[0].gainDb = sectionGain;
    sections[1].gainDb = sectionGain;
    recalculate();
}

void BiquadCascade::setType (int type)
{
    prepare (sampleRate, type, design.getFrequency(), design.getQ(), design.getGain(), design.getBandwidthMode());
}

void BiquadCascade::recalculate()
{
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

    if (sections[1].hasSameSettings (sections[0]))
        refresh (sections[1], sections[0]);
    else
        refresh (sections[1], design);
}

void BiquadCascade::reset() noexcept
{
    sections[0].reset();
    sections[1].reset();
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

bool BiquadCascade::hasSameSettings (const BiquadCascade& other) const noexcept
{
    return design.hasSameSettings (other.design)
        && sections[0].hasSameSettings (other.sections[0])
        && sections[1].hasSameSettings (other.sections[1]);
}

void BiquadCascade::copySettingsFrom (const BiquadCascade& other) noexcept
{
    design.copySettingsFrom (other.design);
    sections[0].copySettingsFrom (other.sections[0]);
    sections[1].copySettingsFrom (other.sections[1]);
    sampleRate = other.sampleRate;
}
} // namespace tarsik
