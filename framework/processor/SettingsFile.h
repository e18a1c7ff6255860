#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace tarsik
{
/** The user's "settings.settings" in the per-user folder, shared by every instance:
    an XML property file saved 3000 ms after the last change and when it is destroyed.
    Saves that fail (a folder that cannot be written, or none) are written to the log. */
class SettingsFile : public juce::PropertiesFile
{
public:
    SettingsFile();
    ~SettingsFile() override;

    /** The settings file's path, or an empty File when there is no usable user folder. */
    static juce::File getLocation();

    static juce::PropertiesFile::Options makeOptions();

    static constexpr int millisecondsBeforeSaving = 3000;

    /** JUCE's saves, except that one cut short by a full disk, which JUCE counts as done,
        fails and leaves the file that was there. */
    bool saveIfNeeded();
    bool save();

private:
    void timerCallback() override;
    void saveReportingFailure();

    JUCE_DECLARE_NON_COPYABLE (SettingsFile)
};
} // namespace tarsik
