/*
 * Works out folders and a lock name for tests from environment variables, read anew on each call,
 * and rewrites a given PATH. HOME has to be the temporary one before a scratch folder is made,
 * since the folder goes below it.
 */
#include "support/TestSupport.h"

#include <algorithm>

namespace zorv::test
{
juce::File getTestHome()
{
    return juce::File (juce::SystemStats::getEnvironmentVariable ("HOME", {}));
}

ScopedTempFolder::ScopedTempFolder (const juce::String& prefix)
{
    folder = getTestHome().getChildFile ("scratch").getNonexistentChildFile (prefix, {}, false);
    folder.createDirectory();
}

ScopedTempFolder::~ScopedTempFolder()
{
    folder.deleteRecursively();
}

juce::File getBuildDir()
{
    return juce::File (juce::SystemStats::getEnvironmentVariable ("ZORV_BUILD_DIR", {}));
}

juce::File getSourceDir()
{
    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("ZORV_SOURCE_DIR", {});
    if (fromEnvironment.isNotEmpty())
        return juce::File (fromEnvironment);

    // A line such as CMAKE_HOME_DIRECTORY:INTERNAL=/src/app yields /src/app. With no cache or no
    // such line the result is an empty File.
    for (const auto& line : juce::StringArray::fromLines (getBuildDir().getChildFile ("CMakeCache.txt").loadFileAsString()))
        if (line.startsWith ("CMAKE_HOME_DIRECTORY:INTERNAL="))
            return juce::File (line.fromFirstOccurrenceOf ("=", false, false));

    return {};
}

juce::String pathWithout (const juce::String& path, const juce::StringArray& programs, const juce::File& linkFolder)
{
    juce::StringArray folders;

    for (const auto& entry : juce::StringArray::fromTokens (path, ":", {}))
    {
        // Relative or empty entries stay as they are, since juce::File wants an absolute path.
        const auto holdsOne = juce::File::isAbsolutePath (entry)
            && std::any_of (programs.begin(), programs.end(), [&] (const juce::String& name) { return juce::File (entry).getChildFile (name).exists(); });

        if (! holdsOne)
        {
            folders.add (entry);
            continue;
        }

        // Each entry adds exactly one folder, so the count is a name used once and the search
        // order stays: if the second entry holds zenity, its links go in folder 1.
        const auto links = linkFolder.getChildFile (juce::String (folders.size()));
        links.createDirectory();

        for (const auto& program : juce::File (entry).findChildFiles (juce::File::findFiles, false))
            if (! programs.contains (program.getFileName()))
                program.createSymbolicLink (links.getChildFile (program.getFileName()), false);

        folders.add (links.getFullPathName());
    }

    return folders.joinIntoString (":");
}

juce::String getDisplayLockName()
{
    // A DISPLAY of :99 gives zorv-window-tests-99; when it is unset, "none" has no digits to keep
    // and only the prefix is left.
    return "zorv-window-tests-" + juce::SystemStats::getEnvironmentVariable ("DISPLAY", "none").retainCharacters ("0123456789");
}
} // namespace zorv::test
