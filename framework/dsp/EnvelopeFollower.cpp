/*
 * Turns samples into a smoothed level: each is rectified, optionally clamped, averaged over a
 * window in the mean and RMS modes, then followed by a one-pole step with separate attack and
 * release coefficients. Times are kept in milliseconds, so the coefficients and the hold length
 * can be derived again when the sample rate or the mode changes. processRun repeats the peak path
 * of process in a tighter loop, so a change to one has to be made in both.
 */
#include "framework/dsp/EnvelopeFollower.h"

#include <cmath>

namespace tarsik
{
double EnvelopeFollower::calculateCoefficient (double t) const
{
    // A coefficient of 0 tells the smoothing step to jump straight to the new level.
    if (t == 0.0)
        return 0.0;

    const auto n = t * sampleRate * 0.001;

    // After n samples, timeToOnePercent leaves 1% of the distance to the target and exponential
    // about 37%. For 10 ms at 44100 Hz, n is 441 and the coefficients are about 0.9896 and 0.9977.
    switch (coefficientMode)
    {
        case timeToOnePercent: return std::pow (0.01, 1.0 / n);
        case exponential:      return std::exp (-1.0 / n);
        default:               return 0.0;
    }
}

void EnvelopeFollower::prepare (float newSampleRate, double attackMs, double releaseMs, double holdMs, int mode)
{
    detectorMode = mode;
    attackTime = attackMs;
    holdTime = holdMs;
    releaseTime = releaseMs;
    sampleRate = (double) newSampleRate;

    resumPeriod = (int) ((double) (resumPeriodMs / 1000) * sampleRate);
    // Five milliseconds, 220 samples at 44100 Hz. This replaces a size given to setWindowSize,
    // which therefore has to be called after prepare or setSampleRate.
    windowSize = (int) (sampleRate * 0.005);
    // Needs the new windowSize, since it fills the window to that length.
    reset();

    attackCoefficient = calculateCoefficient (attackTime);
    releaseCoefficient = calculateCoefficient (releaseTime);
    holdSamples = (int) (holdTime * sampleRate * 0.001);
}

// The envelope and the hold counter survive; clearEnvelope zeroes the envelope.
void EnvelopeFollower::reset()
{
    window.clearQuick();
    window.insertMultiple (0, 0.0, windowSize);
    runningSum = 0.0;
    writeIndex = 0;
    samplesSinceResum = 0;
}

void EnvelopeFollower::setAttack (double ms)  { attackTime = ms;  attackCoefficient = calculateCoefficient (ms); }
void EnvelopeFollower::setRelease (double ms) { releaseTime = ms; releaseCoefficient = calculateCoefficient (ms); }
void EnvelopeFollower::setHold (double ms)    { holdTime = ms;    holdSamples = (int) (ms * sampleRate * 0.001); }

void EnvelopeFollower::setSampleRate (float newSampleRate)
{
    prepare (newSampleRate, attackTime, releaseTime, holdTime, detectorMode);
}

void EnvelopeFollower::setDetectorMode (int mode)
{
    detectorMode = mode;
    // The window holds squares for RMS but plain levels for mean, so old entries can't be carried
    // into another mode.
    reset();
}

void EnvelopeFollower::setCoefficientMode (int mode)
{
    coefficientMode = mode;
    attackCoefficient = calculateCoefficient (attackTime);
    releaseCoefficient = calculateCoefficient (releaseTime);
}

void EnvelopeFollower::setWindowSize (int samples)
{
    windowSize = samples;
    reset();
}

double EnvelopeFollower::process (double x) noexcept
{
    // A sample that is not finite (infinities included, clamped or not) carries no level;
    // letting it through would leave the envelope (and the window sums) not finite for good.
    x = std::isfinite (x) ? std::abs (x) : 0.0;
    if (clampInput)
        x = juce::jlimit (0.0, 1.001, x);

    if (detectorMode == mean || detectorMode == rms)
    {
        // Adding and subtracting leaves rounding errors in the running sum; summing the window
        // afresh about once a second keeps them from building up.
        if (++samplesSinceResum > resumPeriod)
        {
            runningSum = 0.0;
            for (auto v : window)
                runningSum += v;
            samplesSinceResum = 0;
        }

        const auto value = detectorMode == rms ? x * x : x;
        const auto old = writeIndex < window.size() ? window.getUnchecked (writeIndex) : 0.0;
        // The oldest value leaves as the new one enters, so the cost doesn't depend on the window
        // length.
        runningSum = runningSum - old + value;

        if (writeIndex < window.size())
            window.setUnchecked (writeIndex, value);
        else
            window.add (value);

        if (++writeIndex > windowSize - 1)
            writeIndex -= windowSize;

        if (detectorMode == mean)
            x = runningSum / windowSize;
        else
            x = runningSum > 0.0 ? std::sqrt (runningSum / windowSize) : 0.0;
    }

    if (holdSamples <= 0)
    {
        // Without a hold both directions are one step; choosing the coefficient rather
        // than the branch keeps a signal that keeps turning from costing mispredictions.
        const auto rising = x >= envelope;
        const auto coefficient = rising ? attackCoefficient : releaseCoefficient;
        holdCounter = rising ? 0 : holdCounter;
        // The coefficient is the share of the distance that remains: from 1 towards 0 with 0.75,
        // the envelope becomes 0.75.
        envelope = coefficient != 0.0 ? (envelope - x) * coefficient + x : x;
        isHolding = false;
        return envelope;
    }

    if (x >= envelope)
    {
        // A level equal to the envelope also restarts the hold.
        holdCounter = 0;
        envelope = attackCoefficient != 0.0 ? (envelope - x) * attackCoefficient + x : x;
    }
    else
    {
        // With holdSamples at 3, three falling samples return the envelope unchanged and the
        // fourth starts the release. The counter stays full during the release, so the hold
        // doesn't repeat until the level reaches the envelope again.
        if (holdSamples > 0 && holdCounter < holdSamples)
        {
            ++holdCounter;
            isHolding = true;
            return envelope;
        }

        envelope = releaseCoefficient != 0.0 ? (envelope - x) * releaseCoefficient + x : x;
    }

    isHolding = false;
    return envelope;
}

void EnvelopeFollower::processRun (double* samples, int numSamples) noexcept
{
    // The window and the hold counter need the full per-sample path.
    if (detectorMode == mean || detectorMode == rms || holdSamples > 0)
    {
        for (int i = 0; i < numSamples; ++i)
            samples[i] = process (samples[i]);
        return;
    }

    // Peak without hold, as in `process`, with the state kept in registers.
    auto e = envelope;
    auto anyRise = false;
    const auto attack = attackCoefficient, release = releaseCoefficient;
    const auto clamp = clampInput;

    auto level = [clamp] (double v)
    {
        auto x = std::isfinite (v) ? std::abs (v) : 0.0;
        return clamp ? juce::jlimit (0.0, 1.001, x) : x;
    };

    if (attack != 0.0 && release != 0.0)
    {
        // Both times set: one smoothing step for every sample, nothing to choose but the
        // coefficient.
        for (int i = 0; i < numSamples; ++i)
        {
            const auto x = level (samples[i]);
            const auto rising = x >= e;
            anyRise |= rising;
            e = (e - x) * (rising ? attack : release) + x;
            samples[i] = e;
        }
    }
    else
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const auto x = level (samples[i]);
            const auto rising = x >= e;
            const auto coefficient = rising ? attack : release;
            anyRise |= rising;
            e = coefficient != 0.0 ? (e - x) * coefficient + x : x;
            samples[i] = e;
        }
    }

    envelope = e;
    // One rise anywhere in the run is enough, as process would have zeroed the counter there and
    // never raised it without a hold.
    holdCounter = anyRise ? 0 : holdCounter;
    isHolding = false;
}
} // namespace tarsik
