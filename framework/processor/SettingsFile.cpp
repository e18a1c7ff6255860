/*
 * Keeps the user's settings in a property file whose saves all go through
 * savePropertiesKeepingTheOldFile. The base class's timer and the destructor save through
 * saveReportingFailure, which logs a failure; direct callers of save and saveIfNeeded get only the
 * result.
 */
#include "framework/processor/SettingsFile.h"
#include "framework/processor/FileReplacement.h"
#include "framework/processor/ProductInfo.h"

namespace tarsik
{
SettingsFile::SettingsFile()
    : juce::PropertiesFile (getLocation(), makeOptions())
{
}

SettingsFile::~SettingsFile()
{
    saveReportingFailure();
    setNeedsToBeSaved (false); // JUCE's own last save would not notice a full disk
}

// Hides JUCE's non-virtual function, as save does: the helper takes a PropertiesFile&, so its own
// save call reaches JUCE's version and does not recurse.
bool SettingsFile::saveIfNeeded()
{
    return savePropertiesKeepingTheOldFile (*this);
}

bool SettingsFile::save()
{
    // The helper writes nothing while no change is pending, so the flag is set to force a write.
    setNeedsToBeSaved (true);
    return savePropertiesKeepingTheOldFile (*this);
}

juce::File SettingsFile::getLocation()
{
    const auto folder = ProductInfo::getUserFolder();
    return folder == juce::File() ? juce::File() : folder.getChildFile ("settings.settings");
}

juce::PropertiesFile::Options SettingsFile::makeOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = {};
    options.filenameSuffix = {};
    options.folderName = {};
    options.osxLibrarySubFolder = {};
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = millisecondsBeforeSaving;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

void SettingsFile::timerCallback()
{
    saveReportingFailure();
}

void SettingsFile::saveReportingFailure()
{
    if (! saveIfNeeded())
        juce::Logger::writeToLog ("Could not save the settings file "
                                  + (getFile() == juce::File() ? juce::String ("(no user folder)")
                                                               : getFile().getFullPathName()));
}
} // namespace tarsik
