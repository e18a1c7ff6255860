/*
 * Keeps the scale box, the settings in memory and the settings file in step. A choice in the box
 * is stored under "scale" and written at once. A change on disk is reloaded, selected in the box
 * and passed on as the settings' change message, which the editor answers by applying the scale.
 * The box is set without notification, so a reload does not lead to another save.
 */
#include "framework/editor/SettingsModal.h"
#include "framework/editor/GuiScale.h"
#include "framework/editor/ManualOpener.h"
#include "framework/processor/ProductInfo.h"

namespace tarsik
{
SettingsModal::SettingsModal (SettingsFile& file)
    : settingsFile (&file),
      settingsFileListener (file.getFile())
{
    settingsFileListener.addChangeListener (this);

    setOpaque (false);
    setTitle ("Settings");

    addAndMakeVisible (versionLabel);
    versionLabel.setText (juce::String ("v") + ProductInfo::version, juce::dontSendNotification);
    versionLabel.setJustificationType (juce::Justification::right);

    addAndMakeVisible (scaleBox);
    for (const auto& choice : GuiScale::choices)
        scaleBox.addItem (choice.text, choice.id);
    // The items must be in the box first: an id that it does not have shows no text.
    selectStoredScale();
    scaleBox.addListener (this);

    addAndMakeVisible (scaleLabel);
    scaleLabel.setText ("GUI Scale", juce::dontSendNotification);
    scaleLabel.setJustificationType (juce::Justification::left);

    addAndMakeVisible (showLogFileButton);
    showLogFileButton.setButtonText ("Show Log File");
    showLogFileButton.onClick = [] { revealLogFile(); };
}

SettingsModal::~SettingsModal()
{
    scaleBox.removeListener (this);
    settingsFileListener.removeChangeListener (this);
}

void SettingsModal::selectStoredScale()
{
    const auto scale = readInterfaceScale (settingsFile->getValue ("scale", "1.0"));
    scaleBox.setSelectedId (GuiScale::idForFactor ((double) scale), juce::dontSendNotification);
}

void SettingsModal::resized()
{
    layoutPanel (55);

    const auto px = panelBounds.getX(), py = panelBounds.getY(), pw = panelBounds.getWidth();
    const auto p = inset;

    versionLabel.setBounds (px + p, py + p - 4, juce::jmax (0, pw - 2 * p), rowHeight);
    scaleLabel.setBounds (px + p, py + p + 50, 150, rowHeight);
    scaleBox.setBounds (px + p + 190, py + p + 50, 150, rowHeight);
    // The row above spans 340 (190 + 150), and 95 + 150 + 95 is 340 too, so the button sits
    // centred under it.
    showLogFileButton.setBounds (px + p + 95, py + p + 90, 150, rowHeight);
}

void SettingsModal::visibilityChanged()
{
    scaleBox.toFront (false);
}

void SettingsModal::comboBoxChanged (juce::ComboBox* box)
{
    // The factor is stored, not the item's id, so the file does not depend on how the choices are
    // numbered.
    if (box == &scaleBox)
        settingsFile->setValue ("scale", GuiScale::factorForId (scaleBox.getSelectedId()));

    saveSettings (*settingsFile);
}

void SettingsModal::saveSettings (SettingsFile& file)
{
    bool saved = false;
    {
        // The lock covers only the write; the checks and log lines below run without it.
        // saveIfNeeded also returns true when nothing was waiting to be written.
        const juce::ScopedLock sl (file.getLock());
        saved = file.saveIfNeeded();
    }

    if (saved)
        return;

    juce::Logger::writeToLog ("Unable to save the custom settings...");

    const auto location = file.getFile();

    if (! location.existsAsFile())
        juce::Logger::writeToLog ("   ...Settings file doesn't exist");
    else if (location.hasWriteAccess())
        juce::Logger::writeToLog ("   ...Settings file has write access");
    else
        juce::Logger::writeToLog ("   ...Settings file has no write access");

    const auto folder = location.getParentDirectory();

    // For a folder that does not exist, JUCE's hasWriteAccess asks the parent above it. A missing
    // folder that could still be created therefore logs nothing here.
    if (folder.exists())
        juce::Logger::writeToLog (folder.hasWriteAccess() ? "   ...Parent folder has write access"
                                                          : "   ...Parent folder has no write access");
    else if (! folder.hasWriteAccess())
        juce::Logger::writeToLog ("   ...Parent folder doesn't exist, and cannot be created as we have no write access");
}

void SettingsModal::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The file changed on disk (another instance, or our own save): take what it holds.
    settingsFile->reload();
    // Runs after the reload and before the message, so the box and the listeners both see the new
    // values.
    selectStoredScale();
    settingsFile->sendChangeMessage();
}
} // namespace tarsik
