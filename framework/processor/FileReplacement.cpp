#include "framework/processor/FileReplacement.h"

#include <cstring>

namespace tarsik
{
bool replaceFileContent (const juce::File& target, const void* data, size_t numBytes)
{
    if (target == juce::File() || (data == nullptr && numBytes > 0))
        return false;

    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);

    {
        juce::FileOutputStream out (temporary.getFile());

        if (! out.openedOk() || (numBytes > 0 && ! out.write (data, numBytes)))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    // A write that stopped part way reports success: what reached the disk decides.
    juce::MemoryBlock written;
    if (! temporary.getFile().loadFileAsData (written)
        || written.getSize() != numBytes
        || (numBytes > 0 && std::memcmp (written.getData(), data, numBytes) != 0))
        return false;

    return temporary.overwriteTargetFileWithTemporary();
}

namespace
{
bool readsBackWhole (juce::PropertiesFile& properties)
{
    const auto xml = juce::parseXMLIfTagMatches (properties.getFile(), "PROPERTIES");
    if (xml == nullptr)
        return false;

    juce::StringArray names;
    for (auto* value : xml->getChildWithTagNameIterator ("VALUE"))
        names.add (value->getStringAttribute ("name"));

    return names == properties.getAllProperties().getAllKeys();
}
} // namespace

bool savePropertiesKeepingTheOldFile (juce::PropertiesFile& properties)
{
    const juce::ScopedLock sl (properties.getLock());

    if (! properties.needsToBeSaved())
        return true;

    const auto target = properties.getFile();

    if (target == juce::File())
        return properties.save(); // fails: there is nowhere to write

    // By the time JUCE counts a cut-off write as done, the cut file has replaced the old
    // one: a copy of that is kept aside until what is on disk reads back whole.
    juce::TemporaryFile kept (target, juce::TemporaryFile::useHiddenFile);
    const auto hadFile = target.existsAsFile();

    if (hadFile && ! (target.copyFileTo (kept.getFile()) && kept.getFile().hasIdenticalContentTo (target)))
        return false;

    if (! properties.save())
        return false;

    if (readsBackWhole (properties))
        return true;

    if (hadFile)
        kept.getFile().moveFileTo (target);
    else
        target.deleteFile();

    properties.setNeedsToBeSaved (true);
    return false;
}
} // namespace tarsik
