#include "support/TestSupport.h"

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

    for (const auto& line : juce::StringArray::fromLines (getBuildDir().getChildFile ("CMakeCache.txt").loadFileAsString()))
        if (line.startsWith ("CMAKE_HOME_DIRECTORY:INTERNAL="))
            return juce::File (line.fromFirstOccurrenceOf ("=", false, false));

    return {};
}

juce::String getDisplayLockName()
{
    return "zorv-window-tests-" + juce::SystemStats::getEnvironmentVariable ("DISPLAY", "none").retainCharacters ("0123456789");
}
} // namespace zorv::test
