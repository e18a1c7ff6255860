#pragma once

#include "kit/controls/Label.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace tovi::params
{
/** A slider that also reads a comma as decimal separator in typed values. */
class CommaValueSlider : public juce::Slider
{
public:
    CommaValueSlider() = default;

    double getValueFromText (const juce::String& text) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CommaValueSlider)
};

/** A slider bound to one parameter by id, with a name label and a value label in which
    the user can type a value.
*/
class Knob : public juce::Component,
             public juce::SettableTooltipClient
{
public:
    enum class LayoutMode
    {
        rotary,
        horizontal,
        compact
    };

    Knob (const juce::String& name, const juce::String& parameterId, juce::AudioProcessorValueTreeState& state);
    ~Knob() override;

    /** Gives the tooltip to the slider and both labels; the knob's own stays empty. */
    void setTooltip (const juce::String& newTooltip) override;

    void colourChanged() override;
    void resized() override;

    void updateValueLabel();
    void applyLayoutMode();

    LayoutMode layoutMode = LayoutMode::rotary;

    tovi::Label nameLabel;
    tovi::Label valueLabel;
    CommaValueSlider slider;

private:
    void applyValueLabelText();
    void layoutRotary();
    void layoutHorizontal();
    void layoutCompact();

    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    juce::String shownValueText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};

/** A two-thumb slider bound to a minimum and a maximum parameter. Both ids must exist. */
class RangeKnob : public juce::Component,
                  public juce::SettableTooltipClient
{
public:
    RangeKnob (const juce::String& name, const juce::String& minParameterId,
               const juce::String& maxParameterId, juce::AudioProcessorValueTreeState& state);
    ~RangeKnob() override;

    void resized() override;
    void setTooltip (const juce::String& newTooltip) override;
    void updateValueLabel();

    juce::RangedAudioParameter* minParameter = nullptr;
    juce::RangedAudioParameter* maxParameter = nullptr;

private:
    std::unique_ptr<juce::ParameterAttachment> minAttachment, maxAttachment;

public:
    juce::Slider slider;
    tovi::Label nameLabel;
    tovi::Label valueLabel;

private:
    int draggedThumb = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RangeKnob)
};
} // namespace tovi::params
