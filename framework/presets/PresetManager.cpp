#include "framework/presets/PresetManager.h"
#include "framework/processor/TarsikProcessor.h"

namespace tarsik
{
PresetManager::PresetManager (TarsikProcessor& p,
                              std::function<void (juce::ValueTree)>* callback,
                              tovi::ToastManager* toasts)
    : processor (p), stateLoadCallback (callback), toastManager (toasts)
{
}

void PresetManager::captureInitialState()
{
    processor.aboutToSaveState (true, true);
    auto copy = processor.getParameterState().copyState();
    processor.modifyPresetState (copy, true);
    initialState = copy.createXml();
    processor.stateSaved (true, true);
}

int PresetManager::getNumPresets() const { return 0; }
PresetInfo PresetManager::getCurrentPreset() const { return currentPreset; }
int PresetManager::getCurrentPresetIndex() const { return currentPreset.preset_index; }
PresetInfo PresetManager::getPresetByIndex (int) const { return {}; }
bool PresetManager::loadPreset (int) { return false; }
void PresetManager::setCurrentPresetByPath (const juce::String&) {}
} // namespace tarsik
