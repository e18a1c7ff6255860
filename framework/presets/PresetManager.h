#pragma once

#include "framework/presets/PresetInfo.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace tovi
{
class ToastManager;
}

namespace tarsik
{
class TarsikProcessor;

/** The preset library of a processor. This first form knows no preset files: it keeps
    the initial state and reports an empty list; scanning, loading and saving follow. */
class PresetManager
{
public:
    PresetManager (TarsikProcessor& processor,
                   std::function<void (juce::ValueTree)>* stateLoadCallback,
                   tovi::ToastManager* toastManager);

    /** Records the processor's state as the initial patch. */
    void captureInitialState();

    int getNumPresets() const;
    PresetInfo getCurrentPreset() const;
    int getCurrentPresetIndex() const;
    PresetInfo getPresetByIndex (int index) const;
    bool loadPreset (int index);
    void setCurrentPresetByPath (const juce::String& path);

    const juce::XmlElement* getInitialState() const noexcept { return initialState.get(); }

    bool factoryPresetsFound = false;

private:
    TarsikProcessor& processor;
    std::function<void (juce::ValueTree)>* stateLoadCallback;
    tovi::ToastManager* toastManager;
    std::unique_ptr<juce::XmlElement> initialState;
    PresetInfo currentPreset;

    JUCE_DECLARE_NON_COPYABLE (PresetManager)
};
} // namespace tarsik
