#include "StandaloneTestSupport.h"
#include "XInput.h"

#include <csignal>
#include <functional>
#include <spawn.h>
#include <fcntl.h>
#include <sys/wait.h>

extern char** environ;

namespace
{
using namespace zorv::test;

/** The built application, started as a user would start it, on the test's HOME and display. */
TEST (StandaloneExecutable, StartsShowsItsWindowAndQuitsCleanly)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty() || ! xMovePointer (0, 0))
        GTEST_SKIP() << "needs a display with a window manager";

    const auto app = getBuildDir().getChildFile ("Zorv_artefacts/Standalone/Zorv");
    ASSERT_TRUE (app.existsAsFile()) << app.getFullPathName();
    const auto propertyFile = getTestHome().getChildFile (".Zorv/Zorv.settings");
    propertyFile.getParentDirectory().deleteRecursively();
    ASSERT_FALSE (xHasWindowNamed ("Zorv"));

    const auto path = app.getFullPathName().toStdString();
    char* argv[] = { const_cast<char*> (path.c_str()), nullptr };
    pid_t pid = 0;
    ASSERT_EQ (posix_spawn (&pid, path.c_str(), nullptr, nullptr, argv, environ), 0);

    auto shown = false;

    for (int i = 0; i < 200 && ! shown; ++i)
    {
        juce::Thread::sleep (50);
        shown = xHasWindowNamed ("Zorv");
    }

    EXPECT_TRUE (shown);

    // Ctrl+C in a terminal: JUCE quits the application, which shuts down and saves.
    kill (pid, SIGINT);
    int status = -1;

    for (int i = 0; i < 200; ++i)
    {
        if (waitpid (pid, &status, WNOHANG) == pid)
            break;

        juce::Thread::sleep (50);
    }

    if (! WIFEXITED (status))
    {
        kill (pid, SIGKILL);
        waitpid (pid, &status, 0);
        FAIL() << "the application did not quit";
    }

    EXPECT_EQ (WEXITSTATUS (status), 0);
    ASSERT_TRUE (propertyFile.existsAsFile());
    juce::PropertiesFile saved (propertyFile, juce::PropertiesFile::Options());

    for (const auto* key : { "audioSetup", "shouldMuteInput", "windowX", "windowY" })
        EXPECT_TRUE (saved.containsKey (key)) << key;

    EXPECT_TRUE (getTestHome().getChildFile (".config/Tarsik/Zorv/Test Audio/Zorv Loop.wav").existsAsFile());
}

/** Polls the condition until it holds or the deadline passes; returns the condition. */
bool waitFor (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition() && juce::Time::getMillisecondCounter() < end)
        juce::Thread::sleep (20);

    return condition();
}

/** The built application in a process of its own, on the test's HOME and display, with
    what it writes to stderr kept in a file. Killed when still running at the end. */
class StandaloneProcess
{
public:
    StandaloneProcess()
    {
        const auto app = getBuildDir().getChildFile ("Zorv_artefacts/Standalone/Zorv");
        EXPECT_TRUE (app.existsAsFile()) << app.getFullPathName();
        const auto path = app.getFullPathName().toStdString();
        const auto errors = errorFile.getFullPathName().toStdString();
        char* argv[] = { const_cast<char*> (path.c_str()), nullptr };

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        started = posix_spawn (&pid, path.c_str(), &actions, nullptr, argv, environ) == 0;
        posix_spawn_file_actions_destroy (&actions);
    }

    ~StandaloneProcess()
    {
        if (started && ! exited)
        {
            kill (pid, SIGKILL);
            waitpid (pid, &status, 0);
        }

        errorFile.deleteFile();
    }

    /** True once the process has ended by itself, before the deadline. */
    bool waitForExit (int timeoutMs)
    {
        return waitFor ([this] { return exited || (exited = waitpid (pid, &status, WNOHANG) == pid); }, timeoutMs);
    }

    bool exitedCleanly() const { return exited && WIFEXITED (status) && WEXITSTATUS (status) == 0; }
    juce::String getErrors() const { return errorFile.loadFileAsString(); }

    const juce::File errorFile { juce::File::createTempFile ("zorv-standalone-stderr") };
    pid_t pid = 0;
    bool started = false, exited = false;
    int status = -1;
};

/** The screen as a picture under the build folder's artefacts, once two grabs in a row
    agree (a closed menu leaves its picture until the window below repaints). */
void saveScreen (const juce::String& name)
{
    int width = 0, height = 0;
    std::vector<unsigned int> pixels, previous;
    ASSERT_TRUE (xGrabScreen (width, height, pixels));
    waitFor ([&]
    {
        std::swap (previous, pixels);
        juce::Thread::sleep (300); // a picture, not a check: what the windows show a moment apart
        return xGrabScreen (width, height, pixels) && pixels == previous;
    }, 10000);

    juce::Image image (juce::Image::ARGB, width, height, false);
    const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.setPixelColour (x, y, juce::Colour ((juce::uint32) pixels[(size_t) (y * width + x)]));

    const auto folder = getBuildDir().getChildFile ("artefacts");
    folder.createDirectory();
    const auto file = folder.getChildFile (name);
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
}

/** Waits until a window of this name shows and is painted at (dx, dy) of it (the screen
    below is black), wherever it stands then; gives that point on the screen and returns the
    window (0 when that never happened). JUCE may replace a new window's X window while it
    sets it up, so the window is looked up again each time. */
unsigned long waitUntilPainted (const char* name, int dx, int dy, int& screenX, int& screenY)
{
    unsigned long window = 0;
    const auto painted = waitFor ([&]
    {
        window = xFindWindowNamed (name);
        const auto placed = window != 0 && xIsViewable (window) && xGetWindowOrigin (window, screenX, screenY);
        screenX += dx;
        screenY += dy;
        return placed && xGetScreenPixel (screenX, screenY) != 0;
    }, 60000);

    return painted ? window : 0;
}

/** The settings dialog uses the device manager that the window's holder owns: however the
    application ends while the dialog is open, the dialog must go before the holder. */
TEST (StandaloneExecutable, QuitsCleanlyWithTheAudioSettingsOpen)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty() || ! xMovePointer (0, 0))
        GTEST_SKIP() << "needs a display with a window manager";

    struct Way { const char* what; std::function<void (StandaloneProcess&, unsigned long window)> quit; bool storesState; };
    const Way ways[] = {
        { "the window's close button", [] (StandaloneProcess&, unsigned long window) { ASSERT_TRUE (xRequestClose (window)); }, true },
        { "Ctrl+C in a terminal", [] (StandaloneProcess& process, unsigned long) { kill (process.pid, SIGINT); }, false },
    };

    for (const auto& way : ways)
    {
        SCOPED_TRACE (way.what);
        const auto propertyFile = getTestHome().getChildFile (".Zorv/Zorv.settings");
        propertyFile.getParentDirectory().deleteRecursively();
        ASSERT_TRUE (waitFor ([] { return ! xHasWindowNamed ("Zorv"); }, 10000)) << "an earlier window never went";

        StandaloneProcess process;
        ASSERT_TRUE (process.started);

        // "Options" sits at the toolbar's left end and opens its menu on the press. The
        // window is mapped first and then moved to the centre; it takes the click once it is
        // painted where it stands.
        int optionsX = 0, optionsY = 0;
        const auto window = waitUntilPainted ("Zorv", 30, 10, optionsX, optionsY);
        ASSERT_NE (window, 0u) << "the window was never painted";
        ASSERT_TRUE (xMovePointer (optionsX, optionsY));
        ASSERT_TRUE (xPressButton (true));
        ASSERT_TRUE (xPressButton (false));
        ASSERT_TRUE (waitFor ([] { return xHasWindowNamed ("menu"); }, 30000)) << "the options menu never opened";

        // Keys go to the window with the keyboard focus: the application's, once the window
        // manager has given it (the open menu then takes them).
        ASSERT_TRUE (waitFor ([&] { const auto focus = xFocusedWindow(); return focus == window || focus == xFindWindowNamed ("menu"); }, 30000))
            << "the application never had the keyboard focus";

        // Its first item, "Audio/MIDI Settings...". The menu opens at the pointer, which may
        // already have highlighted that item: up to the last item, then round to the first.
        ASSERT_TRUE (xTypeKey ("Up"));
        ASSERT_TRUE (xTypeKey ("Down"));
        ASSERT_TRUE (xTypeKey ("Return"));
        int dialogX = 0, dialogY = 0;
        ASSERT_NE (waitUntilPainted ("Audio/MIDI Settings", 20, 20, dialogX, dialogY), 0u) << "the dialog never showed";
        ASSERT_TRUE (waitFor ([] { return ! xHasWindowNamed ("menu"); }, 30000)) << "the menu never closed";
        saveScreen (juce::String ("standalone-quit-with-audio-settings-") + (way.storesState ? "close" : "ctrl-c") + ".png");

        way.quit (process, window);
        EXPECT_TRUE (process.waitForExit (60000)) << "the application did not quit";
        EXPECT_TRUE (process.exitedCleanly()) << "status " << process.status << "\n" << process.getErrors();
        EXPECT_FALSE (process.getErrors().contains ("AddressSanitizer")) << process.getErrors();

        ASSERT_TRUE (propertyFile.existsAsFile());
        juce::PropertiesFile saved (propertyFile, juce::PropertiesFile::Options());
        EXPECT_EQ (saved.containsKey ("filterState"), way.storesState);
        EXPECT_TRUE (saved.containsKey ("audioSetup"));
    }
}
} // namespace
