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
} // namespace zorv::test
