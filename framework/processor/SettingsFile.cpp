#include "framework/processor/SettingsFile.h"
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

bool SettingsFile::saveIfNeeded()
{
    const juce::ScopedLock sl (getLock());
    return ! needsToBeSaved() || save();
}

bool SettingsFile::save()
{
    const juce::ScopedLock sl (getLock());
    const auto target = getFile();

    if (target == juce::File())
        return juce::PropertiesFile::save(); // fails: there is nowhere to write

    // By the time JUCE counts a cut-off write as done, the cut file has replaced the old
    // one: a copy of that is kept aside until what is on disk reads back whole.
    juce::TemporaryFile kept (target, juce::TemporaryFile::useHiddenFile);
    const auto hadFile = target.existsAsFile();

    if (hadFile && ! (target.copyFileTo (kept.getFile()) && kept.getFile().hasIdenticalContentTo (target)))
        return false;

    if (! juce::PropertiesFile::save())
        return false;

    if (readsBackWhole())
        return true;

    if (hadFile)
        kept.getFile().moveFileTo (target);
    else
        target.deleteFile();

    setNeedsToBeSaved (true);
    return false;
}

bool SettingsFile::readsBackWhole()
{
    const auto xml = juce::parseXMLIfTagMatches (getFile(), "PROPERTIES");
    if (xml == nullptr)
        return false;

    juce::StringArray names;
    for (auto* value : xml->getChildWithTagNameIterator ("VALUE"))
        names.add (value->getStringAttribute ("name"));

    return names == getAllProperties().getAllKeys();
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
