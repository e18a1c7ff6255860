/*
 * Lays out the filter graph above the modulator and filter panels and keeps their enabled state in
 * step with the processor. A change of a listened parameter only requests an asynchronous update;
 * updateControlStates then reads the parameters and copies of the filters afresh, so several
 * changes can share one update.
 */
#include "Plugins/Zorv/DynamicEqAudioProcessorEditor.h"

#include "Plugins/Zorv/DynamicEqAudioProcessor.h"

DynamicEqAudioProcessorEditor::DynamicEqAudioProcessorEditor (DynamicEqAudioProcessor& p,
                                                              juce::AudioProcessorValueTreeState& state)
    : tarsik::TarsikEditor (p),
      dynamicEq (p),
      graph (&p.getAnalyser()),
      modulatorPanel (state),
      filterPanel (state, p.getModDestinationChoices(), p.getMidSideChoices())
{
    addAndMakeVisible (modulatorPanel);
    modulatorPanel.setName ("Modulator");
    addAndMakeVisible (filterPanel);
    filterPanel.setName ("Filter");

    addAndMakeVisible (graph);
    // The graph keeps this pointer, so the processor must outlive the editor.
    graph.filterSource = &p;
    graph.setTooltip ("Graph: The current filter shape, or the modulator EQ shape if enabled and previewing");

    for (const auto& id : getListenedParameters())
        parameterState.addParameterListener (id, this);

    // Listeners hear only of later changes, so the first state has to be set by hand.
    updateControlStates();
    setSize (editorWidth, editorHeight);
}

DynamicEqAudioProcessorEditor::~DynamicEqAudioProcessorEditor()
{
    // The listeners go first: a change arriving after cancelPendingUpdate could otherwise request
    // a new update for an editor being destroyed.
    for (const auto& id : getListenedParameters())
        parameterState.removeParameterListener (id, this);

    cancelPendingUpdate();
}

const juce::StringArray& DynamicEqAudioProcessorEditor::getListenedParameters()
{
    // The constructor and destructor share this list, so each registration has its removal.
    static const juce::StringArray ids { ParameterIds::type, ParameterIds::modtype, ParameterIds::modeq,
                                         ParameterIds::modminimum, ParameterIds::modpreview, ParameterIds::enable };
    return ids;
}

void DynamicEqAudioProcessorEditor::resizeContent()
{
    const auto w = getWidth();
    const auto top = getTopBar().getHeight();
    const auto bottom = getHeight() - getTooltipPanel().getHeight();

    // The panels sit on the tooltip panel at a fixed height and the graph takes the rest. An odd
    // width gives the filter panel the extra pixel: 601 splits into 300 and 301.
    modulatorPanel.setBounds (0, bottom - panelHeight, w / 2, panelHeight);
    filterPanel.setBounds (modulatorPanel.getRight(), bottom - panelHeight, w - w / 2, panelHeight);
    graph.setBounds (0, top, w, juce::jmax (0, bottom - top - panelHeight));
}

void DynamicEqAudioProcessorEditor::parameterChanged (const juce::String&, float)
{
    // Parameter changes may arrive on the audio thread, where components must not be touched, so
    // the work moves to the message thread.
    triggerAsyncUpdate();
}

void DynamicEqAudioProcessorEditor::handleAsyncUpdate()
{
    updateControlStates();
}

void DynamicEqAudioProcessorEditor::updateControlStates()
{
    auto isOn = [this] (const char* id) { return juce::roundToInt (parameterState.getRawParameterValue (id)->load()) != 0; };

    const auto enable = isOn (ParameterIds::enable);
    const auto modeq = isOn (ParameterIds::modeq);
    const auto preview = isOn (ParameterIds::modpreview);
    const auto minimum = parameterState.getRawParameterValue (ParameterIds::modminimum)->load();

    tarsik::BiquadCascade base, left, modulator;
    dynamicEq.copyFilterCascades (base, left, modulator);

    graph.setEnabled (enable);
    graph.previewing = preview;
    graph.modulatorEqOff = ! modeq;

    // At a minimum of 100 % the envelope has no effect on the filter, so the modulator controls
    // are disabled.
    modulatorPanel.setEnabled (enable && minimum < 100.0f);
    modulatorPanel.updateModulatorFilterControls (modulator.getType());

    filterPanel.setEnabled (enable);
    filterPanel.updateGainKnob (base.getType());
}
