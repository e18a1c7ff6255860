/*
 * Works out which folders the product's files belong in. Each lookup copies its override under one
 * shared spin lock, then takes the first source that is set: the override, the environment
 * variable, or a default. Application-data folders pass through usableFolder, and the product
 * folders built on them stay empty when it refuses the path. The machine root falls back to "/"
 * instead.
 */
#include "framework/processor/ProductInfo.h"

namespace tarsik
{
namespace
{
juce::SpinLock overrideLock;
juce::File userOverride, commonOverride, machineRootOverride;

juce::File usableFolder (const juce::String& path)
{
    if (! juce::File::isAbsolutePath (path))
        return {};

    // Only a filesystem root is its own parent: "/" is refused, while "/data" has the parent "/"
    // and passes.
    const juce::File folder (path);
    if (folder.getParentDirectory() == folder)
        return {};

    return folder;
}

juce::File resolve (const juce::File& overridden, const char* variable, juce::File::SpecialLocationType location)
{
    // A source that is set is final: if its path is refused, the result is empty and the next
    // source is not tried.
    if (overridden != juce::File())
        return usableFolder (overridden.getFullPathName());

    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable (variable, {});
    if (fromEnvironment.isNotEmpty())
        return usableFolder (fromEnvironment);

    return usableFolder (juce::File::getSpecialLocation (location).getFullPathName());
}

juce::File productFolderBelow (const juce::File& base)
{
    if (base == juce::File())
        return {};

    return base.getChildFile (ProductInfo::maker).getChildFile (ProductInfo::name);
}
} // namespace

juce::String ProductInfo::getStateType()
{
    return juce::String (name).toLowerCase().removeCharacters (" ");
}

juce::File ProductInfo::getUserFolder()
{
    return productFolderBelow (SystemFolders::getUserApplicationData());
}

juce::File ProductInfo::getSharedFolder()
{
    return productFolderBelow (SystemFolders::getCommonApplicationData());
}

juce::File SystemFolders::getUserApplicationData()
{
    juce::File overridden;
    {
        // The lock covers only the copy, so no other thread spins while the environment or the
        // system is queried.
        const juce::SpinLock::ScopedLockType sl (overrideLock);
        overridden = userOverride;
    }
    return resolve (overridden, "TARSIK_APPDATA", juce::File::userApplicationDataDirectory);
}

juce::File SystemFolders::getCommonApplicationData()
{
    juce::File overridden;
    {
        const juce::SpinLock::ScopedLockType sl (overrideLock);
        overridden = commonOverride;
    }
    return resolve (overridden, "TARSIK_COMMON_APPDATA", juce::File::commonApplicationDataDirectory);
}

juce::File SystemFolders::getMachineRoot()
{
    juce::File overridden;
    {
        const juce::SpinLock::ScopedLockType sl (overrideLock);
        overridden = machineRootOverride;
    }

    const auto path = overridden != juce::File() ? overridden.getFullPathName()
                                                 : juce::SystemStats::getEnvironmentVariable ("TARSIK_MACHINE_ROOT", {});
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File ("/");
}

juce::File SystemFolders::getMachineFile (const juce::String& absolutePath)
{
    // getChildFile takes an absolute path as it stands and would drop the root, so leading slashes
    // go first: below "/fixture", "/proc/cpuinfo" becomes "/fixture/proc/cpuinfo".
    return getMachineRoot().getChildFile (absolutePath.trimCharactersAtStart ("/"));
}

void SystemFolders::setMachineRoot (const juce::File& root)
{
    const juce::SpinLock::ScopedLockType sl (overrideLock);
    machineRootOverride = root;
}

void SystemFolders::setOverrides (const juce::File& user, const juce::File& common)
{
    const juce::SpinLock::ScopedLockType sl (overrideLock);
    userOverride = user;
    commonOverride = common;
}
} // namespace tarsik
