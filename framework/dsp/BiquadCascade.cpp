#include "framework/dsp/BiquadCascade.h"

#include <juce_core/juce_core.h>

#include <algorithm>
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

void BiquadCascade::coefficientsForValues (Setting setting, const double* values, int numValues,
                                           BiquadCoefficients* section0, BiquadCoefficients* section1) const noexcept
{
    jassert (numValues <= maxValues);
    numValues = std::min (numValues, maxValues);

    const auto fourthOrder = isCascadeType();
    const auto numSections = fourthOrder ? 2 : 1;

    BiquadSection::Angle angles[maxValues];
    double sectionQs[2][maxValues];

    if (setting == Setting::q)
        for (int i = 0; i < numValues; ++i)
            splitQ (values[i], fourthOrder, sectionQs[0][i], sectionQs[1][i]);

    for (int k = 0; k < numSections; ++k)
    {
        const auto& s = sections[(size_t) k];
        auto* out = k == 0 ? section0 : section1;
        const auto gainFactor = BiquadSection::usesGain (s.type) ? s.currentGainFactor() : 1.0;

        switch (setting)
        {
            case Setting::frequency:
                if (k == 0 || s.sampleRate != sections[0].sampleRate)
                    for (int i = 0; i < numValues; ++i)
                        angles[i] = BiquadSection::angleFor (values[i], s.sampleRate);

                for (int i = 0; i < numValues; ++i)
                    out[i] = BiquadSection::coefficientsFor (s.type, angles[i], s.q, gainFactor, s.useBandwidth);
                break;

            case Setting::q:
            {
                const auto angle = s.currentAngle();
                for (int i = 0; i < numValues; ++i)
                    out[i] = BiquadSection::coefficientsFor (s.type, angle, sectionQs[k][i], gainFactor, s.useBandwidth);
                break;
            }

            case Setting::gain:
            {
                const auto angle = s.currentAngle();
                const auto usesGain = BiquadSection::usesGain (s.type);
                for (int i = 0; i < numValues; ++i)
                {
                    const auto sectionGain = fourthOrder ? values[i] * 0.5 : values[i];
                    out[i] = BiquadSection::coefficientsFor (s.type, angle, s.q,
                                                             usesGain ? BiquadSection::gainFactorFor (sectionGain) : 1.0,
                                                             s.useBandwidth);
                }
                break;
            }
        }
    }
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
