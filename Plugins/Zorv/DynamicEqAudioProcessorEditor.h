#pragma once

#include "Plugins/Zorv/FilterPanel.h"
#include "Plugins/Zorv/ModulatorPanel.h"
#include "Plugins/Zorv/ZorvGraph.h"
#include "framework/editor/TarsikEditor.h"

class DynamicEqAudioProcessor;

/** The dynamic equaliser's editor: the filter graph over the modulator and filter panels,
    with controls enabled from the switches that decide what they act on. */
class DynamicEqAudioProcessorEditor : public tarsik::TarsikEditor,
                                      public juce::AudioProcessorValueTreeState::Listener,
                                      public juce::AsyncUpdater
{
public:
    DynamicEqAudioProcessorEditor (DynamicEqAudioProcessor& processor, juce::AudioProcessorValueTreeState& state);
    ~DynamicEqAudioProcessorEditor() override;

    void resizeContent() override;
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void handleAsyncUpdate() override;

    /** Enables and disables the graph and the controls from the parameters and the
        processor's filter types. */
    void updateControlStates();

    ZorvGraph& getGraph() noexcept { return graph; }
    ModulatorPanel& getModulatorPanel() noexcept { return modulatorPanel; }
    FilterPanel& getFilterPanel() noexcept { return filterPanel; }

    static constexpr int editorWidth = 600;
    static constexpr int editorHeight = 630;
    static constexpr int panelHeight = 370;

    /** The parameters whose changes update the control states, in listening order. */
    static const juce::StringArray& getListenedParameters();

private:
    DynamicEqAudioProcessor& dynamicEq;
    ZorvGraph graph;
    ModulatorPanel modulatorPanel;
    FilterPanel filterPanel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DynamicEqAudioProcessorEditor)
};
