/*
 * Follows a signal's peak, mean and held peak on the audio thread and draws them as bars and a
 * line on the message thread. Each pushed sample runs through three envelope followers, whose
 * results land in atomics. A timer copies those into the meter's plain fields and asks for a
 * repaint, so paint itself does not touch the source. The followers have to be prepared before the
 * first sample is pushed.
 */
#include "kit/graphs/LevelMeter.h"

#include "kit/graphs/MeterDrawing.h"

namespace tovi
{
namespace
{
    constexpr double silenceThreshold = 0.0001;

    // The threshold is -80 dB, below the meter's -60 dB floor, so cutting a release tail to exact
    // zero does not alter the bars. NaN fails the comparison and passes through.
    double zeroBelowThreshold (double v) noexcept { return v < silenceThreshold ? 0.0 : v; }
}

//==============================================================================
void LevelMeterSource::prepare (int releaseMs, float sampleRate)
{
    // The window is 5 ms in samples, rounded down: 240 at 48 kHz, 220 at 44.1 kHz.
    meanFollower.setWindowSize ((int) (sampleRate / 1000.0f * 5.0f));
    meanFollower.reset();

    const auto meanAttackMs = (double) (int) (sampleRate / 100.0f);

    peakFollower.prepare (sampleRate, 0.0, releaseMs, 0.0, tarsik::EnvelopeFollower::peak);
    meanFollower.prepare (sampleRate, meanAttackMs, releaseMs, 0.0, tarsik::EnvelopeFollower::mean);
    holdFollower.prepare (sampleRate, 0.0, releaseMs, 350.0, tarsik::EnvelopeFollower::peak);
}

void LevelMeterSource::pushSample (float x) noexcept
{
    // The three stores are independent, so a reader may pair a new peak with the previous sample's
    // mean. That suits a display; relaxed order would not do for publishing other data along with
    // them.
    levels.peak.store (zeroBelowThreshold (peakFollower.process (x)), std::memory_order_relaxed);
    levels.hold.store (zeroBelowThreshold (holdFollower.process (x)), std::memory_order_relaxed);
    levels.mean.store (zeroBelowThreshold (meanFollower.process (x)), std::memory_order_relaxed);
}

template <typename ReadSample>
void LevelMeterSource::pushTwoChannels (size_t numChannels, size_t numSamples, ReadSample&& read) noexcept
{
    if (numChannels == 0)
        return;

    // A mono block has no channel 1: its own channel is the level.
    const auto second = numChannels > 1 ? (size_t) 1 : (size_t) 0;

    // The louder side counts, not the sum: -0.5 on the left and 0.3 on the right push 0.5.
    for (size_t i = 0; i < numSamples; ++i)
        pushSample (juce::jmax (std::abs (read ((size_t) 0, i)), std::abs (read (second, i))));
}

void LevelMeterSource::pushBlock (const juce::dsp::AudioBlock<float>& block) noexcept
{
    pushTwoChannels (block.getNumChannels(), block.getNumSamples(),
                     [&block] (size_t channel, size_t i) { return block.getSample ((int) channel, (int) i); });
}

void LevelMeterSource::pushBuffer (const juce::AudioBuffer<float>& buffer) noexcept
{
    pushTwoChannels ((size_t) buffer.getNumChannels(), (size_t) buffer.getNumSamples(),
                     [&buffer] (size_t channel, size_t i) { return buffer.getSample ((int) channel, (int) i); });
}

void LevelMeterSource::pushChannel (const juce::AudioBuffer<float>& buffer, int channel) noexcept
{
    if (! juce::isPositiveAndBelow (channel, buffer.getNumChannels()))
        return;

    const auto* data = buffer.getReadPointer (channel);

    for (int i = 0; i < buffer.getNumSamples(); ++i)
        pushSample (data[i]);
}

LevelMeterSource::Levels LevelMeterSource::getLevels() const noexcept
{
    // The order must follow the fields of Levels: peak, mean, hold.
    return { levels.peak.load (std::memory_order_relaxed),
             levels.mean.load (std::memory_order_relaxed),
             levels.hold.load (std::memory_order_relaxed) };
}

void LevelMeterSource::setLevels (const Levels& newLevels) noexcept
{
    // Only the published values change. The followers keep their state, so the next pushed sample
    // overwrites all three.
    levels.peak.store (newLevels.peak, std::memory_order_relaxed);
    levels.mean.store (newLevels.mean, std::memory_order_relaxed);
    levels.hold.store (newLevels.hold, std::memory_order_relaxed);
}

//==============================================================================
LevelMeter::LevelMeter()
{
    setOpaque (true);
}

LevelMeter::~LevelMeter()
{
    stopTimer();
}

void LevelMeter::setSource (LevelMeterSource* newSource)
{
    source = newSource;

    // Levels requested while no source was attached are handed over once, to the first source that
    // arrives.
    if (source != nullptr && levelsPending)
    {
        source->setLevels (pendingLevels);
        levelsPending = false;
    }

    startTimer (33);
}

void LevelMeter::clearSource()
{
    // The last levels read stay on display, since neither the fields nor the picture are touched.
    stopTimer();
    source = nullptr;
}

void LevelMeter::setInverted (bool shouldBeInverted)
{
    inverted = shouldBeInverted;

    // Full-scale levels draw no bar in inverted mode; they stand until audio arrives.
    pendingLevels = { 1.0, 1.0, 1.0 };
    levelsPending = true;

    if (source != nullptr)
    {
        source->setLevels (pendingLevels);
        levelsPending = false;
    }
}

void LevelMeter::setLevels (const LevelMeterSource::Levels& levels)
{
    // The overload takes hold before mean, unlike the field order of Levels.
    setLevels (levels.peak, levels.hold, levels.mean);
}

void LevelMeter::setLevels (double peak, double hold, double mean)
{
    peakLevel = peak;
    holdLevel = hold;
    meanLevel = mean;
    repaint();
}

void LevelMeter::timerCallback()
{
    if (source == nullptr)
        return;

    const auto levels = source->getLevels();
    peakLevel = levels.peak;
    meanLevel = levels.mean;
    holdLevel = levels.hold;
    repaint();
}

double LevelMeter::positionForLevel (double level) noexcept
{
    const auto dB = meterdrawing::decibelsFloored (level);
    // For example 0.1 is -20 dB and gives 40 / 60 = 0.67. Zero and NaN end at 0, levels above 1.0
    // at 1.
    return juce::jlimit (0.0, 1.0, (juce::jmax (dB, -60.0) + 60.0) / 60.0);
}

void LevelMeter::paint (juce::Graphics& g)
{
    // The fill comes before the enabled test because the component is opaque and must cover its
    // whole area even when disabled.
    g.fillAll (findColour (backgroundColourId));

    if (! isEnabled())
        return;

    const auto w = getWidth();
    const auto h = getHeight();
    const auto clipping = holdLevel > 1.0;
    const auto clipColour = findColour (clipColourId);
    const auto meterColour = findColour (meterColourId);

    if (showPeakBar)
    {
        g.setColour (clipping && ! inverted ? clipColour : meterdrawing::dimmed (meterColour));
        g.fillRect (meterdrawing::barRectangle (w, h, positionForLevel (peakLevel), inverted));
    }

    if (showMeanBar)
    {
        g.setColour (clipping ? clipColour : meterColour);
        g.fillRect (meterdrawing::barRectangle (w, h, positionForLevel (meanLevel), inverted));
    }

    // The line needs a vertical meter, by the same shape test as barRectangle, and a hold above
    // -40 dB, a third of the way up.
    if (showHoldLine && holdLevel > 0.01 && h >= w)
    {
        const auto position = clipping ? 1.0 : positionForLevel (holdLevel);
        // The half pixel centres the line on one pixel row: with h = 200 and a hold of 0.5, 20.07
        // becomes 20 and then 20.5.
        const auto y = (float) (int) (h - h * position) + 0.5f;
        g.setColour (clipping ? clipColour : findColour (peakHoldColourId));
        g.drawLine (0.0f, y, (float) w, y);
    }
}
} // namespace tovi
