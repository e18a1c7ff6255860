#pragma once

#include "kit/controls/ColourIds.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>

namespace tovi
{
/** One-pole release follower: rises at once, falls with the release coefficient. */
struct ReleaseSmoother
{
    float state = 0.0f;
    float coefficient = 0.0f;
    float releaseMs = 0.0f;
    float sampleRate = 0.0f;

    float process (float x) noexcept;
    float processAbsolute (float x) noexcept { return process (std::abs (x)); }
    void setRelease (float ms) noexcept;
    /** Also clears the state. */
    void setSampleRate (float newSampleRate) noexcept;

private:
    void updateCoefficient() noexcept;
};

/** Released peak, held peak, 300 ms RMS and their maxima of one channel. Fed on the audio
    thread; the level values are published as atomics, and getLevels works on copies.
*/
class ChannelLevelSource
{
public:
    struct Levels
    {
        double peak = 0.0, rms = 0.0, hold = 0.0, maxPeak = 0.0, maxRms = 0.0;
    };

    ChannelLevelSource() = default;

    void prepare (double sampleRate, float releaseMs);

    /** One rectified sample (x >= 0). */
    void pushSample (float x) noexcept;
    void pushRepeated (float x, int count) noexcept;
    /** Per sample the larger of |channel 0| and |channel 1| (channel 0 alone when mono). */
    void pushBlock (const juce::dsp::AudioBlock<float>& block) noexcept;

    Levels getLevels() const noexcept;
    void resetMaxima() noexcept;

    int getRmsLength() const noexcept { return rmsLength.load (std::memory_order_relaxed); }
    int getRecomputePeriod() const noexcept { return recomputePeriod; }

private:
    std::atomic<double> peak { 0.0 };
    std::atomic<double> hold { 0.0 };
    std::atomic<double> maxPeak { 0.0 };
    ReleaseSmoother peakSmoother, holdSmoother;
    float holdSeconds = 1.0f;
    int holdSamples = 0, holdCounter = 0;
    float heldMax = 0.0f;
    float rmsSeconds = 0.3f;
    std::atomic<int> rmsLength { 0 };
    float runningSum = 0.0f;
    int writeIndex = 0;
    std::atomic<float> sum { 0.0f };
    int recomputePeriod = 0, recomputeCounter = 0;
    std::atomic<float> maxSum { 0.0f };
    juce::Array<float> squares;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChannelLevelSource)
};

/** Two channel sources, left then right. */
class StereoLevelSource
{
public:
    void prepare (double sampleRate);

    /** A mono block feeds both channels; a stereo block each its own; wider blocks are ignored. */
    void push (const juce::dsp::AudioBlock<float>& block) noexcept;

    ChannelLevelSource left, right;
};

namespace temp
{
/** Decibel curve of a meter: position = ((max(min, dB) - min) / -min) ^ exponent. */
class DecibelMeterBase : public juce::Component
{
public:
    void setExponent (float newExponent) { exponent = newExponent; }
    float getExponent() const noexcept { return exponent; }
    float getMinDecibels() const noexcept { return minDecibels; }

    double positionForDecibels (double dB) const noexcept;
    float yForDecibels (float dB) const noexcept;
    float xForDecibels (float dB) const noexcept;
    float decibelsForY (float y) const noexcept;

protected:
    float exponent = 2.0f;
    float minDecibels = -60.0f;
};

/** Bar meter of one channel: peak bar, RMS bar (+3 dB) and hold line on the decibel curve. */
class LevelMeter : public DecibelMeterBase,
                   private juce::Timer,
                   public juce::SettableTooltipClient
{
public:
    struct Options
    {
        bool inverted = false;
        bool showPeakBar = true;
        bool showHoldLine = true;
        bool showRmsBar = true;
        bool panelBackground = false;
    };

    /** The source is not owned; without one the meter stays empty. */
    LevelMeter (ChannelLevelSource* source, Options options);
    ~LevelMeter() override;

    /** Takes the source's levels, as the timer does. */
    void refresh();

    void setLevels (const ChannelLevelSource::Levels& levels);
    float getMaxPeak() const noexcept { return (float) maxPeak; }
    float getMaxRms() const noexcept { return (float) maxRms; }
    void resetMaxima();

    int getBackgroundColourId() const noexcept { return backgroundColourId; }
    const Options& getOptions() const noexcept { return options; }

    /** Position of a level on the curve; the RMS bar reads 3 dB higher (not when inverted). */
    double positionForLevel (double level, bool isRms) const noexcept;

    void paint (juce::Graphics&) override;
    void resized() override {}

private:
    void timerCallback() override { refresh(); }

    double peak = 0.0, rms = 0.0, hold = 0.0, maxPeak = 0.0, maxRms = 0.0;
    ChannelLevelSource* source = nullptr;
    Options options;
    int backgroundColourId = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelMeter)
};

/** Read-out of a meter's maximum peak (mode 0) or maximum RMS (mode 1); a click calls onClick. */
class LevelMeterPeakValue : public juce::Label,
                            private juce::Timer
{
public:
    LevelMeterPeakValue (LevelMeter* meter, int mode);
    ~LevelMeterPeakValue() override;

    /** Reads the meter, as the timer does. */
    void refresh();

    /** The read-out text for a maximum in a mode. */
    static juce::String textFor (float value, int mode);

    void mouseDown (const juce::MouseEvent&) override;

    std::function<void()> onClick;

private:
    void timerCallback() override { refresh(); }

    LevelMeter* meter = nullptr;
    int mode = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelMeterPeakValue)
};

/** Tick marks and decibel labels that follow a meter's size and curve. Modes 0 to 2 are
    vertical (labels left, right or centred), mode 3 horizontal.
*/
class LevelMeterTicks : public juce::Component
{
public:
    explicit LevelMeterTicks (DecibelMeterBase* meter);

    static juce::Array<int> defaultTicks() { return { 0, -3, -6, -9, -12, -18, -30, -60 }; }

    void setTicks (juce::Array<int> newTicks);
    void setMode (int newMode) { mode = newMode; repaint(); }
    int getMode() const noexcept { return mode; }

    /** Placements relative to the meter, in this strip's parent's coordinates. */
    void placeBeside();
    void placeBelow (int height, int gap);
    void placeAcross (int width, int gap);

    void paint (juce::Graphics&) override;

private:
    juce::Rectangle<int> meterBoundsInParent() const;

    juce::Array<int> ticks = defaultTicks();
    DecibelMeterBase* meter = nullptr;
    int mode = 2;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelMeterTicks)
};
} // namespace temp
} // namespace tovi
