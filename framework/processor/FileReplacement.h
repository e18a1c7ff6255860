#pragma once

#include <juce_core/juce_core.h>

namespace tarsik
{
/** Replaces a file's content with `numBytes` bytes: they go into a hidden temporary file
    beside the target, are read back, and only then is the temporary moved over the
    target. A full disk or a write error (which JUCE's own replaceWithData passes over
    when the write began) leaves the target as it was and returns false. */
bool replaceFileContent (const juce::File& target, const void* data, size_t numBytes);
} // namespace tarsik
