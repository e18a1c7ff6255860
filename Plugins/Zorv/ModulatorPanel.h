#pragma once

#include "kit/controls/Buttons.h"
#include "kit/controls/Knob.h"
#include "kit/controls/Panel.h"
#include "kit/controls/ParameterChoiceButtons.h"

/** The envelope follower's controls, the sidechain, modulator-EQ and preview switches and
    the modulator's own filter. */
class ModulatorPanel : public tovi::Panel
{
public:
    explicit ModulatorPanel (juce::AudioProcessorValueTreeState& state);
    ~ModulatorPanel() override;

    void resizePanel() override;

    /** Enables the modulator filter's controls while the modulator EQ is on; its gain knob
        only for a modulator filter type that has a gain. */
    void updateModulatorFilterControls (int biquadType);

    tovi::params::Knob attackKnob;
    tovi::params::Knob releaseKnob;
    tovi::params::Knob modGainKnob;
    tovi::params::TextButton eqButton;
    tovi::params::TextButton sidechainButton;
    tovi::params::IconButton previewButton;
    tovi::params::FilterChoiceButtons typeButtons;
    tovi::params::Knob modFreqKnob;
    tovi::params::Knob modQKnob;
    tovi::params::Knob modFilterGainKnob;
    juce::AudioProcessorValueTreeState& parameterState;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulatorPanel)
};
