#pragma once

#include <juce_core/juce_core.h>

namespace tarsik
{
/** The product's identity and the folders it keeps its files in. */
struct ProductInfo
{
    static constexpr const char* name = "Zorv";
    static constexpr const char* maker = "Tarsik";
    static constexpr const char* version = "1.6.0";

    /** The name lower-cased without spaces: the type of the state tree and of saved states. */
    static juce::String getStateType();

    /** The per-user folder (maker, then product) below the user's application data.
        An empty File when the system reports no usable application-data folder. */
    static juce::File getUserFolder();

    /** The same below the all-users application data (factory presets, manual). */
    static juce::File getSharedFolder();
};

/** The system's application-data folders. The environment variables TARSIK_APPDATA and
    TARSIK_COMMON_APPDATA, or setOverrides, replace what the system reports (tests, and
    installations that keep their data elsewhere). A folder that is not absolute or is a
    filesystem root is refused and reported as an empty File. */
struct SystemFolders
{
    static juce::File getUserApplicationData();
    static juce::File getCommonApplicationData();

    /** Replaces both folders for this process; empty Files return to the defaults. */
    static void setOverrides (const juce::File& user, const juce::File& common);

    /** A file of the machine's own (kernel facts such as "/proc/cpuinfo") below the machine
        root: "/" unless the environment variable TARSIK_MACHINE_ROOT or setMachineRoot
        names another absolute folder (tests give the machine a fixture). */
    static juce::File getMachineFile (const juce::String& absolutePath);
    static juce::File getMachineRoot();
    static void setMachineRoot (const juce::File& root);
};
} // namespace tarsik
