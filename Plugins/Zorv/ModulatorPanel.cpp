/*
 * Builds a panel of controls for the modulator signal, ties them to plugin parameters and arranges
 * them. Construction connects each control to its parameter through the shared state, which the
 * panel also keeps by reference and which must therefore outlive it. updateModulatorFilterControls
 * later reads the EQ switch back from that state to decide which filter controls are usable. It
 * runs only when called, so a change of either the switch or the filter type needs a call.
 */
#include "Plugins/Zorv/ModulatorPanel.h"

#include "Plugins/Zorv/PanelLayout.h"
#include "Plugins/Zorv/ParameterIds.h"

#include "ZorvBinaryData.h"

// Two gains are easy to mix up here: the knob labelled "Mod Gain" edits modmakeupgain, while the
// one labelled "Gain" edits modgain, the gain of the modulator's filter.
ModulatorPanel::ModulatorPanel (juce::AudioProcessorValueTreeState& state)
    : attackKnob ("Attack", ParameterIds::attack, state),
      releaseKnob ("Release", ParameterIds::release, state),
      modGainKnob ("Mod Gain", ParameterIds::modmakeupgain, state),
      eqButton (ParameterIds::modeq, "EQ", state),
      sidechainButton (ParameterIds::sidechain, "Sidechain", state),
      previewButton (state, ZorvBinaryData::headphones_svg, (size_t) ZorvBinaryData::headphones_svgSize,
                     ParameterIds::modpreview),
      typeButtons (ParameterIds::modtype, state),
      modFreqKnob ("Freq", ParameterIds::modfrequency, state),
      modQKnob ("Q", ParameterIds::modq, state),
      modFilterGainKnob ("Gain", ParameterIds::modgain, state),
      parameterState (state)
{
    for (auto* c : std::initializer_list<juce::Component*> { &attackKnob, &releaseKnob, &modGainKnob, &modFreqKnob,
                                                             &modQKnob, &modFilterGainKnob, &eqButton, &sidechainButton,
                                                             &previewButton, &typeButtons })
        addAndMakeVisible (c);

    attackKnob.setTooltip ("Attack: Set the attack time of the modulator signal");
    releaseKnob.setTooltip ("Release: Set the release time of the modulator signal");
    modGainKnob.setTooltip ("Mod Gain: Apply a gain to the modulator signal");
    modFreqKnob.setTooltip ("Mod Frequency: The frequency of the filter for the modulator signal");
    modQKnob.setTooltip ("Mod Q: The Q of the filter for the modulator signal");
    modFilterGainKnob.setTooltip ("Mod Gain: The gain of the shelf and peak filters for the modulator signal");
    eqButton.setTooltip ("Modulator EQ: EQ the modulator signal before applying the envelope follower");
    sidechainButton.setTooltip ("Enable Sidechain: Use the external sidechain for the modulator signal instead of the input");
    previewButton.setTooltip ("Preview: Preview the modulator signal");
}

ModulatorPanel::~ModulatorPanel() = default;

void ModulatorPanel::updateModulatorFilterControls (int biquadType)
{
    // The lookup gives a null pointer for an id the state does not know; that counts as EQ off.
    // Otherwise the float is rounded, so 1.0 means on and 0.0 means off.
    const auto* modeq = parameterState.getRawParameterValue (ParameterIds::modeq);
    const auto on = modeq != nullptr && juce::roundToInt (modeq->load()) != 0;

    modFreqKnob.setEnabled (on);
    modQKnob.setEnabled (on);
    typeButtons.setEnabled (on);
    // Both conditions must hold: a peak filter with the EQ off still leaves this knob disabled.
    modFilterGainKnob.setEnabled (on && typeHasGain (biquadType));
}

void ModulatorPanel::resizePanel()
{
    auto rowA1 = makeFixedWidthRow ({ &attackKnob, &releaseKnob, &modGainKnob }, 60.0f);
    rowA1.justifyContent = juce::FlexBox::JustifyContent::spaceAround;
    auto rowA2 = makeFixedWidthRow ({ &eqButton, &sidechainButton }, 100.0f);
    rowA2.justifyContent = juce::FlexBox::JustifyContent::spaceAround;
    auto rowA3 = makeFixedWidthRow ({ &modFreqKnob, &modQKnob, &modFilterGainKnob }, 60.0f);
    rowA3.justifyContent = juce::FlexBox::JustifyContent::spaceAround;

    auto main = makeMainColumn();
    // These heights also total 285, like the column in FilterPanel, but the second knob row starts
    // at 155 here.
    main.items.add (makeHeightItem (rowA1, 100.0f));
    main.items.add (makeHeightItem (20.0f));
    main.items.add (makeHeightItem (rowA2, 20.0f));
    main.items.add (makeHeightItem (15.0f));
    main.items.add (makeHeightItem (rowA3, 100.0f));
    main.items.add (makeHeightItem (10.0f));
    main.items.add (makeHeightItem (typeButtons, 20.0f));

    main.performLayout (getContentBounds().toFloat());

    // Placed by hand, outside the flex layout: its right edge sits inset pixels from the panel's
    // own right edge, whatever the column does.
    previewButton.setBounds (getWidth() - inset - 25, 15, 25, 20);
}
