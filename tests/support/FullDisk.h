#pragma once

#include <juce_core/juce_core.h>

#include <csignal>
#include <sys/resource.h>

namespace zorv::test
{
/** A full disk for this process while the object lives: writes to regular files beyond
    `maxBytes` fail (EFBIG, or a short write for one that crosses the limit), as they do
    on a disk that fills up during the write. Files already larger stay readable; pipes
    and terminals are not limited. Works whoever runs the test, root included. */
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit (rlim_t maxBytes)
    {
        previousHandler = std::signal (SIGXFSZ, SIG_IGN); // else the process is killed
        getrlimit (RLIMIT_FSIZE, &previous);
        rlimit limited = previous;
        limited.rlim_cur = maxBytes;
        applied = setrlimit (RLIMIT_FSIZE, &limited) == 0;
    }

    ~ScopedFileSizeLimit()
    {
        setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

    bool isApplied() const noexcept { return applied; }

private:
    rlimit previous {};
    void (*previousHandler) (int) = SIG_DFL;
    bool applied = false;
};

/** The names of everything in a folder, sorted and joined with ", ", hidden files included
    (a temporary file left behind). */
inline juce::String namesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        names.add (entry.getFile().getFileName());
    names.sort (false);
    return names.joinIntoString (", ");
}
} // namespace zorv::test
