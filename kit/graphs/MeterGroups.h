#pragma once

#include "kit/controls/Label.h"
#include "kit/graphs/DecibelMeter.h"

#include <functional>

namespace tovi
{
/** A column of up to two read-outs (fixed height 15, only those that have a parent) above
    a meter that takes the rest, 8 px below the read-outs.
*/
juce::FlexBox makeLabelledColumn (juce::Component& main, juce::Component& first, juce::Component& second);

namespace temp
{
/** Left and right meters with optional maximum peak and RMS read-outs above each bar;
    clicking a read-out resets the maxima.
*/
class StereoLevelMeters : public juce::Component
{
public:
    struct Options
    {
        bool showPeakValues = false;
        bool showRmsValues = false;
        bool backgroundReadouts = false;
        LevelMeter::Options meter;
    };

    StereoLevelMeters (StereoLevelSource* source, Options options);

    void setTooltips (const juce::String& left, const juce::String& right);

    LevelMeter& getLeftMeter() noexcept { return leftMeter; }
    LevelMeter& getRightMeter() noexcept { return rightMeter; }
    LevelMeterPeakValue& getPeakValue (bool right) noexcept { return right ? rightPeakValue : leftPeakValue; }
    LevelMeterPeakValue& getRmsValue (bool right) noexcept { return right ? rightRmsValue : leftRmsValue; }

    void lookAndFeelChanged() override;
    void parentHierarchyChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    std::function<void()> onReset;

private:
    void setUpReadout (LevelMeterPeakValue& readout);

    Options options;
    LevelMeter leftMeter, rightMeter;
    LevelMeterPeakValue leftPeakValue, rightPeakValue;
    LevelMeterPeakValue leftRmsValue, rightRmsValue;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StereoLevelMeters)
};

/** Input and output meter groups with a shared tick scale between them and optional captions. */
class InputOutputMeters : public juce::Component
{
public:
    struct Options
    {
        StereoLevelMeters::Options meters;
        bool backgroundGroup = false;
        bool showChannelLabels = false;
    };

    /** sources points at two sources, input then output; not owned. */
    InputOutputMeters (StereoLevelSource* sources, const Options& options);

    enum class Caption { peak, rms, in, out, inLeft, inRight, outLeft, outRight };

    tovi::Label& getCaption (Caption which) noexcept;

    StereoLevelMeters& getInputMeters() noexcept { return inputMeters; }
    StereoLevelMeters& getOutputMeters() noexcept { return outputMeters; }
    LevelMeterTicks& getTicks() noexcept { return ticks; }

    void paint (juce::Graphics&) override;
    void enablementChanged() override { repaint(); }
    void resized() override;

    std::function<void()> onReset;

private:
    StereoLevelSource* sources = nullptr;
    StereoLevelMeters inputMeters;
    LevelMeterTicks ticks;
    StereoLevelMeters outputMeters;
    Options options;
    tovi::Label peakCaption, rmsCaption, inCaption, outCaption;
    tovi::Label inLeftCaption, inRightCaption, outLeftCaption, outRightCaption;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InputOutputMeters)
};
} // namespace temp
} // namespace tovi
