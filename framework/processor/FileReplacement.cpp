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
} // namespace tarsik
