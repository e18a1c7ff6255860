/*
 * Measures a signal in linear amplitude on the audio thread and shows it in decibels. Rectified
 * samples pass through ChannelLevelSource::pushSample, which updates a released peak, a held peak
 * and a sliding sum of squares, then publishes them as atomics. LevelMeter copies them on a timer
 * through getLevels and paints bars on the curve of DecibelMeterBase; the read-out takes its
 * maxima from the meter, and the tick strip uses the same curve. prepare resizes the window and
 * clears the state without a lock, so it must not run while samples are being pushed.
 */
#include "kit/graphs/DecibelMeter.h"

#include "kit/graphs/LevelMeter.h"
#include "kit/graphs/MeterDrawing.h"

#include <cmath>

namespace tovi
{
namespace
{
    // Linear amplitude, equal to -80 dB, which lies below the -60 dB where the meter curve starts
    // by default.
    constexpr double silenceThreshold = 0.0001;

    double zeroBelowThreshold (double v) noexcept { return v < silenceThreshold ? 0.0 : v; }

    double rootMeanOf (float sum, int length) noexcept
    {
        // Rounding can leave the running sum slightly below zero, and the test keeps that away
        // from the square root. A sum of 3600 over 14400 samples gives 0.5.
        return sum > 0.0f && length > 0 ? std::sqrt ((double) sum / length) : 0.0;
    }
}

//==============================================================================
float ReleaseSmoother::process (float x) noexcept
{
    // The coefficient is the share of the distance to the old state that remains: from state 1
    // with input 0 and coefficient 0.9 the result is 0.9. A higher input passes unchanged.
    if (x < state)
        x = x + (state - x) * coefficient;

    state = x;
    return x;
}

void ReleaseSmoother::setRelease (float ms) noexcept
{
    releaseMs = ms;
    updateCoefficient();
}

void ReleaseSmoother::setSampleRate (float newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    state = 0.0f;
    updateCoefficient();
}

void ReleaseSmoother::updateCoefficient() noexcept
{
    const auto samples = releaseMs * 0.001f * sampleRate;
    // After releaseMs of silence the state has fallen to 1/e, about 37 percent. 300 ms at 48000 Hz
    // is 14400 samples and a coefficient of about 0.99993. Without a release time or a sample rate
    // it is 0, so the output equals the input.
    coefficient = releaseMs > 0.0f && samples > 0.0f ? std::exp (-1.0f / samples) : 0.0f;
}

//==============================================================================
void ChannelLevelSource::prepare (double sampleRate, float releaseMs)
{
    // Written as a negated test so that NaN fails it too. A rate of 0 gives an empty RMS window,
    // which pushSample skips, and keeps the integer conversions below defined.
    if (! (sampleRate > 0.0 && std::isfinite (sampleRate)))
        sampleRate = 0.0;

    for (auto* smoother : { &peakSmoother, &holdSmoother })
    {
        smoother->setRelease (releaseMs);
        smoother->setSampleRate ((float) sampleRate);
    }

    holdSamples = (int) (sampleRate * holdSeconds);
    const auto length = (int) (sampleRate * rmsSeconds);
    squares.clearQuick();
    // The window starts full of zeros, so pushSample can subtract the oldest square from the first
    // sample on. The mean is taken over the full length, so RMS climbs gradually during the first
    // 300 ms.
    squares.insertMultiple (0, 0.0f, length);
    rmsLength.store (length);
    recomputePeriod = (int) sampleRate;

    peak.store (0.0);
    hold.store (0.0);
    maxPeak.store (0.0);
    sum.store (0.0f);
    maxSum.store (0.0f);
    holdCounter = 0;
    heldMax = 0.0f;
    runningSum = 0.0f;
    writeIndex = 0;
    recomputeCounter = 0;
}

void ChannelLevelSource::pushSample (float x) noexcept
{
    // A sample that is not finite carries no level; it would otherwise stay in the sums.
    if (! std::isfinite (x))
        x = 0.0f;

    // A new maximum restarts the hold time; an equal sample does not.
    if (x > heldMax)
    {
        heldMax = x;
        holdCounter = 0;
    }

    const auto holdState = holdSmoother.state;
    const auto holdCoefficient = holdSmoother.coefficient;
    float v;

    if (holdCounter < holdSamples)
    {
        v = heldMax;

        if (v < holdState)
            v = v + (holdState - v) * holdCoefficient;

        ++holdCounter;
    }
    else
    {
        // The hold time is over: a lower input lets the value fall by the release curve, a higher
        // one is taken at once.
        v = x < holdState ? x + (holdState - x) * holdCoefficient : x;
    }

    holdSmoother.state = v;
    // The maximum follows the falling value. If it stayed at an old 1.0 after the line had dropped
    // to 0.2, a new 0.5 would not start a hold of its own.
    heldMax = v;
    hold.store (v, std::memory_order_relaxed);

    const auto length = squares.size();

    if (length > 0)
    {
        const auto square = x * x;
        // Adding the newest square and removing the one it replaces keeps the window's sum without
        // a loop per sample. The old square must be read before it is overwritten.
        runningSum += square - squares.getUnchecked (writeIndex);
        squares.setUnchecked (writeIndex, square);

        if (++writeIndex >= length)
            writeIndex = 0;

        // The running sum drifts in single precision; rebuild it exactly once a period.
        if (++recomputeCounter >= recomputePeriod)
        {
            runningSum = 0.0f;

            for (auto s : squares)
                runningSum += s;

            recomputeCounter = 0;
        }
    }

    sum.store (runningSum, std::memory_order_relaxed);

    const auto released = (double) peakSmoother.process (x);
    peak.store (released, std::memory_order_relaxed);

    // A reset between the load and the store leaves the current level, which is a level
    // since the reset: the maxima never lose a reset.
    if (released > maxPeak.load (std::memory_order_relaxed))
        maxPeak.store (released, std::memory_order_relaxed);

    // Comparing sums is enough to find the largest RMS, since the length stays fixed between calls
    // of prepare and the root preserves order. getLevels takes the root later.
    if (runningSum > maxSum.load (std::memory_order_relaxed))
        maxSum.store (runningSum, std::memory_order_relaxed);
}

void ChannelLevelSource::pushRepeated (float x, int count) noexcept
{
    // Rectifies here because pushSample expects x >= 0. A count of zero or less pushes nothing.
    for (int i = 0; i < count; ++i)
        pushSample (std::abs (x));
}

void ChannelLevelSource::pushBlock (const juce::dsp::AudioBlock<float>& block) noexcept
{
    const auto numChannels = block.getNumChannels();

    if (numChannels == 0)
        return;

    const auto* first = block.getChannelPointer (0);
    // With one channel both pointers are the same, so the maximum below is just that channel's
    // magnitude.
    const auto* second = block.getChannelPointer (numChannels > 1 ? 1 : 0);

    for (size_t i = 0; i < block.getNumSamples(); ++i)
        pushSample (juce::jmax (std::abs (first[i]), std::abs (second[i])));
}

ChannelLevelSource::Levels ChannelLevelSource::getLevels() const noexcept
{
    // Each load is atomic by itself, but the values may come from neighbouring samples. Do not
    // rely on relations between them, such as peak <= maxPeak.
    const auto length = rmsLength.load (std::memory_order_relaxed);

    Levels levels;
    levels.peak = zeroBelowThreshold (peak.load (std::memory_order_relaxed));
    levels.rms = zeroBelowThreshold (rootMeanOf (sum.load (std::memory_order_relaxed), length));
    levels.hold = zeroBelowThreshold (hold.load (std::memory_order_relaxed));
    levels.maxPeak = zeroBelowThreshold (maxPeak.load (std::memory_order_relaxed));
    levels.maxRms = zeroBelowThreshold (rootMeanOf (maxSum.load (std::memory_order_relaxed), length));
    return levels;
}

void ChannelLevelSource::resetMaxima() noexcept
{
    // Zero lies below any positive level, so the next sample with one sets the maxima to the
    // current values, not to the sample alone.
    maxPeak.store (0.0, std::memory_order_relaxed);
    maxSum.store (0.0f, std::memory_order_relaxed);
}

//==============================================================================
void StereoLevelSource::prepare (double sampleRate)
{
    left.prepare (sampleRate, 300.0f);
    right.prepare (sampleRate, 300.0f);
}

void StereoLevelSource::push (const juce::dsp::AudioBlock<float>& block) noexcept
{
    const auto numChannels = block.getNumChannels();

    if (numChannels == 1)
    {
        left.pushBlock (block);
        right.pushBlock (block);
    }
    else if (numChannels == 2)
    {
        // Pushes the channels separately because pushBlock would merge them into their maximum.
        const auto* l = block.getChannelPointer (0);
        const auto* r = block.getChannelPointer (1);

        for (size_t i = 0; i < block.getNumSamples(); ++i)
        {
            left.pushSample (std::abs (l[i]));
            right.pushSample (std::abs (r[i]));
        }
    }
}

namespace temp
{
//==============================================================================
double DecibelMeterBase::positionForDecibels (double dB) const noexcept
{
    const auto minimum = (double) minDecibels;
    // The minimum is negative, so -minimum is the length of the scale. With -60 dB and exponent 2,
    // -30 dB becomes 0.5 and then 0.25; values above 0 dB stop at 1.
    const auto linear = juce::jlimit (0.0, 1.0, (juce::jmax (minimum, dB) - minimum) / -minimum);
    return std::pow (linear, (double) exponent);
}

float DecibelMeterBase::yForDecibels (float dB) const noexcept
{
    const auto h = (float) getHeight();
    return h - h * (float) positionForDecibels (dB);
}

float DecibelMeterBase::xForDecibels (float dB) const noexcept
{
    const auto w = (float) getWidth();
    // Counts from the right edge: 0 dB gives 0 and the minimum gives the full width.
    return w - w * (float) positionForDecibels (dB);
}

float DecibelMeterBase::decibelsForY (float y) const noexcept
{
    const auto h = (float) getHeight();
    // The inverse of yForDecibels, with a guard against dividing by a height of zero. At height
    // 200, y = 150 gives 0.25, whose square root 0.5 leads back to -30 dB.
    const auto proportion = h > 0.0f ? juce::jlimit (0.0f, 1.0f, 1.0f - y / h) : 0.0f;
    const auto dB = minDecibels - std::pow (proportion, 1.0f / exponent) * minDecibels;
    return juce::jlimit (minDecibels, 0.0f, dB);
}

//==============================================================================
LevelMeter::LevelMeter (ChannelLevelSource* s, Options o)
    : source (s), options (o),
      backgroundColourId (o.panelBackground ? (int) ColourIds::panelColourId : (int) ColourIds::backgroundColourId)
{
    // An opaque component must cover its whole area, which paint does by filling the background
    // first, before any early return.
    setOpaque (true);
    startTimer (33);
}

LevelMeter::~LevelMeter()
{
    stopTimer();
}

void LevelMeter::refresh()
{
    // Without a source the last values stay, so levels given through setLevels are not overwritten
    // by the timer.
    if (source != nullptr)
        setLevels (source->getLevels());
}

void LevelMeter::setLevels (const ChannelLevelSource::Levels& levels)
{
    peak = levels.peak;
    rms = levels.rms;
    hold = levels.hold;
    maxPeak = levels.maxPeak;
    maxRms = levels.maxRms;
    repaint();
}

void LevelMeter::resetMaxima()
{
    // Clears the source, not the copies here; getMaxPeak and getMaxRms change at the next refresh.
    if (source != nullptr)
        source->resetMaxima();
}

double LevelMeter::positionForLevel (double level, bool isRms) const noexcept
{
    auto dB = meterdrawing::decibelsFloored (level);

    // A full-scale sine has an RMS of about 0.707, or -3 dB. The shift puts its RMS bar at the
    // same place as its peak.
    if (isRms && ! options.inverted)
        dB += 3.0;

    return positionForDecibels (dB);
}

void LevelMeter::paint (juce::Graphics& g)
{
    g.fillAll (findColour (backgroundColourId));

    if (! isEnabled() || (options.inverted && peak <= 0.0 && maxPeak <= 0.0))
        return;

    const auto w = getWidth(), h = getHeight();
    // Uses the held level so that a short overload stays visible. A peak of 1.2 keeps the clip
    // colour for the hold time and then until the release brings it to 1.0.
    const auto clipping = hold > 1.0;
    const auto clipColour = findColour (tovi::LevelMeter::clipColourId);
    const auto meterColour = findColour (tovi::LevelMeter::meterColourId);
    const auto peakBar = meterdrawing::barRectangle (w, h, positionForLevel (peak, false), options.inverted);

    if (options.showPeakBar)
    {
        // The peak bar is dimmed when the RMS bar is drawn over it, so the two can be told apart.
        g.setColour (clipping && ! options.inverted ? clipColour
                                                    : (options.showRmsBar ? meterdrawing::dimmed (meterColour) : meterColour));
        g.fillRect (peakBar);
    }

    if (options.showRmsBar)
    {
        auto rmsBar = meterdrawing::barRectangle (w, h, positionForLevel (rms, true), options.inverted);

        // The 3 dB shift can lift the RMS bar above the peak bar, as with a square wave, whose RMS
        // equals its peak. A smaller y is a higher top, and the bar is then cut back to the peak
        // bar.
        if (options.showPeakBar && rmsBar.getY() < peakBar.getY())
            rmsBar = peakBar;

        g.setColour (clipping ? clipColour : meterColour);
        g.fillRect (rmsBar);
    }

    // Held levels up to 0.01, which is -40 dB, draw no line.
    if (options.showHoldLine && hold > 0.01)
    {
        const auto position = clipping ? 1.0 : positionForLevel (hold, false);
        g.setColour (clipping ? clipColour : findColour (tovi::LevelMeter::peakHoldColourId));

        // A meter at least as high as it is wide counts as vertical. At height 200 and position
        // 0.64 the line lies at y = 72.
        if (h >= w)
            g.fillRect (0, (int) (h - h * position), w, 1);
        else
            g.fillRect ((int) (w * position), 0, 1, h);
    }
}

//==============================================================================
LevelMeterPeakValue::LevelMeterPeakValue (LevelMeter* m, int newMode) : meter (m), mode (newMode)
{
    setText ({}, juce::dontSendNotification);
    setJustificationType (juce::Justification::centred);
    startTimer (33);
}

LevelMeterPeakValue::~LevelMeterPeakValue()
{
    stopTimer();
}

juce::String LevelMeterPeakValue::textFor (float value, int mode)
{
    // The negated comparison sends NaN here along with zero and negative values.
    if (! (value > 0.0f))
        return juce::String ("-") + juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x9e"));

    auto dB = (float) meterdrawing::decibelsFloored (value);

    if (mode == 1 && value > 0.01f)
        dB += 3.0f;

    return juce::String (dB, 1);
}

void LevelMeterPeakValue::refresh()
{
    if (! isEnabled())
    {
        setText ("-", juce::dontSendNotification);
        return;
    }

    if (meter == nullptr)
        return;

    // Reads the meter's copies, so the text is as recent as the meter's last refresh. Any mode
    // other than 1 shows the peak.
    setText (textFor (mode == 1 ? meter->getMaxRms() : meter->getMaxPeak(), mode), juce::dontSendNotification);
}

void LevelMeterPeakValue::mouseDown (const juce::MouseEvent&)
{
    // The click resets nothing by itself; that is left to the callback.
    if (onClick)
        onClick();
}

//==============================================================================
LevelMeterTicks::LevelMeterTicks (DecibelMeterBase* m) : meter (m) {}

void LevelMeterTicks::setTicks (juce::Array<int> newTicks)
{
    ticks = std::move (newTicks);
    repaint();
}

juce::Rectangle<int> LevelMeterTicks::meterBoundsInParent() const
{
    if (meter == nullptr)
        return {};

    auto* parent = getParentComponent();
    auto* meterParent = meter->getParentComponent();

    // Under a shared parent the bounds already have the right coordinates. If either component has
    // no parent, they are returned unconverted.
    if (parent == nullptr || meterParent == nullptr || parent == meterParent)
        return meter->getBounds();

    return parent->getLocalArea (meterParent, meter->getBounds());
}

void LevelMeterTicks::placeBeside()
{
    const auto m = meterBoundsInParent();
    const auto w = mode == 0 || mode == 1 ? 50 : 45;
    // The strip extends 10 pixels past both ends of the meter to leave room for the outermost
    // labels. paint adds the same 10 pixels, so change both together.
    setBounds (m.getRight() + 5, m.getY() - 10, w, juce::jmax (0, m.getHeight() + 20));
}

void LevelMeterTicks::placeBelow (int height, int gap)
{
    const auto m = meterBoundsInParent();
    setBounds (m.getX() - 10, m.getBottom() + gap, juce::jmax (0, m.getWidth() + 20), height);
}

void LevelMeterTicks::placeAcross (int width, int gap)
{
    const auto m = meterBoundsInParent();
    // Modes 0 and 1 leave the gap on one side, the others on both: width 60 and gap 5 give 55 or
    // 50.
    const auto w = mode == 0 || mode == 1 ? width - gap : width - 2 * gap;
    setBounds (m.getX() + gap - m.getWidth(), m.getY() - 10, juce::jmax (0, w), juce::jmax (0, m.getHeight() + 20));
}

void LevelMeterTicks::paint (juce::Graphics& g)
{
    if (meter == nullptr)
        return;

    g.setColour (findColour (isEnabled() ? ColourIds::textColourId : ColourIds::disabledTextColourId));
    g.setFont (meterdrawing::font (*this, 8.0f));

    const auto mw = meter->getWidth(), mh = meter->getHeight();

    for (auto t : ticks)
    {
        const auto p = meter->positionForDecibels (t);

        if (mode == 3)
        {
            const auto o = juce::roundToInt (mw - mw * p);
            // The strip from placeBelow is 20 pixels wider than the meter. For a 200 pixel meter
            // and p = 0.25, o is 150 and x is 220 - 150 - 10 = 60, which is 50 pixels into the
            // meter.
            const auto x = getWidth() - o - 10;
            g.fillRect (x, 0, 1, 5);
            g.drawText (juce::String (t), juce::Rectangle<int> (x - 10, 0, 20, getHeight()), juce::Justification::centred, false);
            continue;
        }

        const auto o = juce::roundToInt (mh - mh * p);
        // The label box starts at o and is 20 pixels high, so its middle lies on the mark.
        const auto y = o + 10;

        if (mode == 1 || mode == 2)
            g.fillRect (0, y, 5, 1);

        if (mode == 0 || mode == 2)
            g.fillRect (getWidth() - 5, y, 5, 1);

        const auto justification = mode == 0 ? juce::Justification::centredLeft
                                 : mode == 1 ? juce::Justification::centredRight
                                             : juce::Justification::centred;
        g.drawText (juce::String (t), juce::Rectangle<int> (0, o, getWidth(), 20), justification, false);
    }
}
} // namespace temp
} // namespace tovi
