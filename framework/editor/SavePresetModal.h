#pragma once

#include "framework/editor/ModalWindow.h"
#include "framework/presets/PresetManager.h"
#include "kit/controls/Label.h"

#include <functional>

namespace tarsik
{
/** The dialog in which the user names and describes the current state before it is saved
    as a user preset. "Save" hands the fields to onSave; saving itself is the preset
    manager's. */
class SavePresetModal : public ModalWindow,
                        public juce::Button::Listener,
                        public juce::ChangeBroadcaster
{
public:
    SavePresetModal (PresetManager& presetManager, juce::PropertiesFile& settingsFile);
    ~SavePresetModal() override;

    void resized() override;
    void visibilityChanged() override;
    void buttonClicked (juce::Button*) override;

    std::function<void (PresetManager::PresetSaveRequest)> onSave;

    juce::TextEditor& getNameEditor() noexcept { return nameEditor; }
    juce::TextEditor& getCategoriesEditor() noexcept { return categoriesEditor; }
    juce::TextEditor& getDescriptionEditor() noexcept { return descriptionEditor; }
    juce::TextEditor& getAuthorEditor() noexcept { return authorEditor; }
    juce::TextButton& getSaveButton() noexcept { return saveButton; }
    juce::TextButton& getCancelButton() noexcept { return cancelButton; }

private:
    void updateCarets();

    juce::TextButton cancelButton;
    juce::TextButton saveButton;
    tovi::Label nameLabel;
    tovi::Label categoriesLabel;
    tovi::Label descriptionLabel;
    tovi::Label authorLabel;
    juce::TextEditor nameEditor;
    juce::TextEditor categoriesEditor;
    juce::TextEditor descriptionEditor;
    juce::TextEditor authorEditor;
    PresetManager* presetManager;
    juce::PropertiesFile* settingsFile;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SavePresetModal)
};
} // namespace tarsik
