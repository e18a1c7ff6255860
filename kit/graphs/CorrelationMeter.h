#pragma once

#include "kit/controls/ColourIds.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

namespace tovi
{
/** Phase correlation of left and right over a 10 ms window, smoothed by a 0.5 s ramp.
    Pushed on the audio thread under its own lock; the smoothed value is published as an
    atomic float for the meter.
*/
class CorrelationSource
{
public:
    CorrelationSource() = default;

    void prepare (double sampleRate);

    /** Channel 0 is left, channel 1 right; a mono buffer counts as both. */
    void push (const juce::AudioBuffer<float>& buffer);

    float getCorrelation() const noexcept { return correlation.load (std::memory_order_relaxed); }
    int getWindowLength() const;

private:
    double sampleRate = 0.0;
    juce::CriticalSection lock;
    juce::Array<std::pair<float, float>> pairs;
    int writeIndex = 0;
    std::atomic<float> correlation { 1.0f };
    juce::SmoothedValue<float> smoothed { 1.0f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorrelationSource)
};

/** A marker over an out-of-phase to in-phase colour bar, -1 at the left, +1 at the right. */
class CorrelationMeter : public juce::Component,
                         private juce::Timer,
                         public juce::SettableTooltipClient
{
public:
    enum ColourIds
    {
        inPhaseColourId    = ComponentColourIds::correlationMeterInPhase,
        outOfPhaseColourId = ComponentColourIds::correlationMeterOutOfPhase,
        middleColourId     = ComponentColourIds::correlationMeterMiddle,
        textColourId       = ComponentColourIds::correlationMeterText,
        backgroundColourId = ComponentColourIds::correlationMeterBackground
    };

    explicit CorrelationMeter (CorrelationSource* source);
    ~CorrelationMeter() override;

    /** Marker x for a correlation, 0 for -1 and width - 2 for +1. */
    int markerX (float correlation) const noexcept;

    void paint (juce::Graphics&) override;

private:
    void timerCallback() override { repaint(); }

    CorrelationSource* source = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorrelationMeter)
};
} // namespace tovi
