#pragma once

#include <juce_core/juce_core.h>

namespace tarsik
{
/** Peak, RMS or mean level of a signal, smoothed with one-pole attack and release and
    an optional hold before the release. Samples that are not finite count as silence. */
class EnvelopeFollower
{
public:
    enum DetectorMode { peak = 0, rms = 1, mean = 2 };
    enum CoefficientMode { timeToOnePercent = 0, exponential = 1 };

    EnvelopeFollower() = default;

    void prepare (float sampleRate, double attackMs, double releaseMs, double holdMs, int detectorMode);
    double process (double x) noexcept;

    /** `process` for each sample of a run, in place, with the same results. */
    void processRun (double* samples, int numSamples) noexcept;
    void reset();

    void setAttack (double ms);
    void setRelease (double ms);
    void setHold (double ms);
    void setSampleRate (float sampleRate);
    void setDetectorMode (int mode);
    void setCoefficientMode (int mode);
    void setWindowSize (int samples);
    void setClampInput (bool shouldClamp) noexcept { clampInput = shouldClamp; }
    int getWindowSize() const noexcept { return windowSize; }
    void clearEnvelope() noexcept { envelope = 0.0; }

    double calculateCoefficient (double timeMs) const;

    double getEnvelope() const noexcept { return envelope; }
    double getAttackCoefficient() const noexcept { return attackCoefficient; }
    double getReleaseCoefficient() const noexcept { return releaseCoefficient; }
    int getHoldSamples() const noexcept { return holdSamples; }
    bool getIsHolding() const noexcept { return isHolding; }

private:
    double envelope = 0.0;
    double attackTime = 1.0;
    double releaseTime = 10.0;
    double holdTime = 0.0;
    double attackCoefficient = 0.0;
    double releaseCoefficient = 0.0;
    double sampleRate = 44100.0;
    int holdSamples = 0;
    int holdCounter = 0;
    int windowSize = 512;
    int writeIndex = 0;
    int resumPeriodMs = 1000;
    int resumPeriod = 0;
    int samplesSinceResum = 0;
    double runningSum = 0.0;
    juce::Array<double> window;
    int detectorMode = peak;
    int coefficientMode = timeToOnePercent;
    bool isHolding = false;
    bool clampInput = true;
};
} // namespace tarsik
