/*
 * Hands files, folders and web addresses to the desktop's opener. Each request is checked first,
 * then becomes a command of two entries, the opener and one path or address, which goes to the
 * custom launcher if one is set and otherwise to a child process. With the default, true means the
 * opener started, not that it showed anything.
 */
#include "framework/processor/SystemOpener.h"

#include <memory>
#include <vector>

namespace tarsik
{
namespace
{
// The desktop's opener; it hands the path or address to the associated program.
constexpr const char* desktopOpener = "xdg-open";

SystemOpener::Launcher& customLauncher()
{
    static SystemOpener::Launcher launcher;
    return launcher;
}

bool startChildProcess (const juce::StringArray& command)
{
    // Children are kept until they have ended, so they are reaped and leave no zombies.
    static std::vector<std::unique_ptr<juce::ChildProcess>> children;

    // Ended children are dropped at the next launch, not at the moment they end.
    children.erase (std::remove_if (children.begin(), children.end(),
                                    [] (const auto& child) { return ! child->isRunning(); }),
                    children.end());

    auto child = std::make_unique<juce::ChildProcess>();
    // Flags of 0 capture no output, so no pipe needs reading.
    if (! child->start (command, 0))
        return false;

    children.push_back (std::move (child));
    return true;
}

bool launch (const juce::StringArray& command)
{
    if (const auto& launcher = customLauncher())
        return launcher (command);

    return startChildProcess (command);
}
} // namespace

bool SystemOpener::openFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return false;

    return launch ({ desktopOpener, file.getFullPathName() });
}

bool SystemOpener::openUrl (const juce::URL& url)
{
    // The scheme is checked on the same text that is launched, GET parameters included.
    const auto address = url.toString (true);
    if (! (address.startsWithIgnoreCase ("https://") || address.startsWithIgnoreCase ("http://")))
        return false;

    return launch ({ desktopOpener, address });
}

bool SystemOpener::revealFile (const juce::File& file)
{
    if (! file.exists())
        return false;

    const auto folder = file.isDirectory() ? file : file.getParentDirectory();
    return launch ({ desktopOpener, folder.getFullPathName() });
}

void SystemOpener::setLauncher (Launcher launcher)
{
    customLauncher() = std::move (launcher);
}
} // namespace tarsik
