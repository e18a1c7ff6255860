#pragma once

#include "framework/editor/ModalWindow.h"
#include "framework/processor/FileListener.h"
#include "framework/processor/SettingsFile.h"
#include "kit/controls/Label.h"

namespace tarsik
{
/** The settings dialog: the version, the interface scale ("GUI Scale") and "Show Log
    File". It watches the settings file on disk, so that a scale chosen in another
    instance reaches this one within about a second. */
class SettingsModal : public ModalWindow,
                      public juce::Button::Listener,
                      public juce::ChangeBroadcaster,
                      public juce::ComboBox::Listener,
                      public juce::ChangeListener
{
public:
    explicit SettingsModal (SettingsFile& settingsFile);
    ~SettingsModal() override;

    void resized() override;
    void visibilityChanged() override;
    void buttonClicked (juce::Button*) override {}
    void comboBoxChanged (juce::ComboBox*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    juce::ComboBox& getScaleBox() noexcept { return scaleBox; }
    juce::TextButton& getShowLogFileButton() noexcept { return showLogFileButton; }
    juce::Label& getVersionLabel() noexcept { return versionLabel; }
    FileListener& getFileListener() noexcept { return settingsFileListener; }

    /** Saves the settings file now; logs why when that fails. */
    static void saveSettings (SettingsFile& settingsFile);

    /** Selects the scale that the settings file holds in memory (none when it is not one
        of the choices), without notification. */
    void selectStoredScale();

private:
    SettingsFile* settingsFile;
    tovi::Label versionLabel;
    juce::ComboBox scaleBox;
    tovi::Label scaleLabel;
    juce::TextButton showLogFileButton;
    FileListener settingsFileListener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsModal)
};
} // namespace tarsik
