#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace tarsik
{
/** Replaces a file's content with `numBytes` bytes: they go into a hidden temporary file
    beside the target, are read back, and only then is the temporary moved over the
    target. A full disk or a write error (which JUCE's own replaceWithData passes over
    when the write began) leaves the target as it was and returns false. */
bool replaceFileContent (const juce::File& target, const void* data, size_t numBytes);

/** Saves a property file (XML) if it needs it, as JUCE's saveIfNeeded does, except that a save
    cut short by a full disk, which JUCE counts as done after it has put the cut file in place,
    fails and puts the file that was there back. */
bool savePropertiesKeepingTheOldFile (juce::PropertiesFile& properties);
} // namespace tarsik
