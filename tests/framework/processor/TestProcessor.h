/*
 * Supplies a ready processor whose parameters tests can set and read in real units. A value set
 * here is normalised for the host's side, comes back through parameterChanged and is kept only if
 * the change is held. State hooks are noted in the order they arrive.
 */
#pragma once

#include "framework/processor/TarsikProcessor.h"

/** A small concrete processor on the framework base: three parameters and a record of
    the state hooks it saw. */
class TestProcessor : public tarsik::TarsikProcessor
{
public:
    TestProcessor()
        : tarsik::TarsikProcessor (BusesProperties()
                                       .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                       .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
        addSkewedFloatParameter ("frequency", "Frequency", 20.0f, 20000.0f, 1000.0f, 0.3f, " Hz", 0);
        addChoiceParameter ("type", "Type", { "Bell", "Low Shelf", "High Shelf" }, 0);
        addBoolParameter ("enable", "Enable", "Off", "On", true, true);
        initialiseState();
        /* Start-up already ran the save hooks, so the record is emptied and a test sees only what
           it causes. The last values are left alone. */
        events.clear();
    }

    void prepareToPlay (double, int) override {}
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    void processAudioBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}

    void aboutToSaveState (bool forPreset, bool isDefault) override { record ("aboutToSave", forPreset, isDefault); }
    void stateSaved (bool forPreset, bool isDefault) override { record ("saved", forPreset, isDefault); }
    void aboutToLoadState (bool fromPreset, bool isInitial) override { record ("aboutToLoad", fromPreset, isInitial); }
    void stateLoaded (bool fromPreset, bool isInitial) override { record ("loaded", fromPreset, isInitial); }

    void parameterChanged (const juce::String& id, float value) override
    {
        /* A named local, so that the scope lasts while the value is stored. A change that is not
           held leaves the earlier value in place. */
        const ScopedParameterChange change (*this, id);
        if (change.isHeld())
            lastValues.set (id, value);
    }

    /* The id must be one of the parameters added above. For "type", choice 1 of 0 to 2 is sent as
       0.5. */
    void setValue (const juce::String& id, float value)
    {
        auto* parameter = getParameterState().getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    float getValue (const juce::String& id) { return getParameterState().getRawParameterValue (id)->load(); }

    void setStateLoadCallback (std::function<void (juce::ValueTree)> callback) { stateLoadCallback = std::move (callback); }

    juce::StringArray events;
    juce::NamedValueSet lastValues;

private:
    /* A preset save that is not the default is noted as "saved(1,0)". */
    void record (const char* name, bool a, bool b)
    {
        events.add (juce::String (name) + "(" + (a ? "1" : "0") + "," + (b ? "1" : "0") + ")");
    }
};
