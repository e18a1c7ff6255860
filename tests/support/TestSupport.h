#pragma once

#include <juce_core/juce_core.h>

namespace zorv::test
{
/** The temporary folder that stands in for the user's home during a test run. */
juce::File getTestHome();

/** A fresh empty folder below the test home, removed when the object dies. */
class ScopedTempFolder
{
public:
    explicit ScopedTempFolder (const juce::String& prefix = "tmp");
    ~ScopedTempFolder();

    const juce::File& get() const noexcept { return folder; }

private:
    juce::File folder;
    JUCE_DECLARE_NON_COPYABLE (ScopedTempFolder)
};

/** Where CMake put its build outputs (the deliverables live below it). */
juce::File getBuildDir();

/** The source tree: ZORV_SOURCE_DIR, else the one recorded in the build folder's CMake cache. */
juce::File getSourceDir();

/** A PATH of the folders of `path` less the programs named: each folder holding one of them
    is replaced by a folder of links to its other programs, made below `linkFolder`. */
juce::String pathWithout (const juce::String& path, const juce::StringArray& programs, const juce::File& linkFolder);

/** The name of the inter-process lock that tests showing windows hold while their windows
    live: keyboard focus belongs to the display, and a window of a parallel test takes it.
*/
juce::String getDisplayLockName();
} // namespace zorv::test
