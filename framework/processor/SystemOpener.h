#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace tarsik
{
/** Opens files and web addresses with the system's programs, and shows files in the
    system's file browser. Programs are always started with an argument list, never
    through a shell, so nothing in a path or an address is interpreted. Message thread. */
struct SystemOpener
{
    /** Starts a program: the first entry names it, each further entry is one argument,
        passed as it stands. Returns whether the program started. */
    using Launcher = std::function<bool (const juce::StringArray& command)>;

    /** Opens an existing file with its associated program. False when the file does not
        exist or the program did not start. */
    static bool openFile (const juce::File& file);

    /** Opens an http or https address in the default web browser. Other schemes are
        refused (false). */
    static bool openUrl (const juce::URL& url);

    /** Shows an existing file or folder in the system's file browser (on Linux, the
        folder that holds it). False when it does not exist or nothing started. */
    static bool revealFile (const juce::File& file);

    /** Replaces how programs are started, for this process (tests). An empty function
        restores the default, which starts them with juce::ChildProcess. */
    static void setLauncher (Launcher launcher);
};
} // namespace tarsik
