#pragma once

#include "kit/controls/Knob.h"
#include "kit/controls/Panel.h"
#include "kit/controls/ParameterChoiceButtons.h"

/** The main filter's controls (frequency, Q, gain, type, mid/side routing) and the
    modulation target, depth floor, inversion and output gain. */
class FilterPanel : public tovi::Panel
{
public:
    FilterPanel (juce::AudioProcessorValueTreeState& state, juce::StringArray destinationLabels,
                 juce::StringArray midSideLabels);
    ~FilterPanel() override;

    void resizePanel() override;

    /** The gain knob is enabled only for the filter types that have a gain. */
    void updateGainKnob (int biquadType);

    tovi::params::Knob freqKnob;
    tovi::params::Knob qKnob;
    tovi::params::Knob gainKnob;
    tovi::params::FilterChoiceButtons typeButtons;
    tovi::params::Knob minimumKnob;
    tovi::ParameterChoiceButtons destinationButtons;
    tovi::ParameterChoiceButtons midSideButtons;
    tovi::Label modulateLabel;
    tovi::params::TextButton inverseButton;
    tovi::params::Knob outputKnob;
    juce::AudioProcessorValueTreeState& parameterState;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterPanel)
};
