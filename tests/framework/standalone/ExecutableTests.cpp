#include "StandaloneTestSupport.h"
#include "XInput.h"

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace
{
using namespace zorv::test;

/** Waits, up to a minute (a loaded machine takes its time over a start), for a condition. */
template <typename Condition>
bool waitFor (Condition condition)
{
    const auto deadline = juce::Time::getMillisecondCounter() + 60000;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;

        juce::Thread::sleep (20);
    }

    return true;
}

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

    EXPECT_TRUE (waitFor ([] { return xHasWindowNamed ("Zorv"); })) << "the window never showed";

    // Ctrl+C in a terminal: JUCE quits the application, which shuts down and saves.
    kill (pid, SIGINT);
    int status = -1;
    const auto ended = waitFor ([&] { return waitpid (pid, &status, WNOHANG) == pid; });

    if (! ended || ! WIFEXITED (status))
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
} // namespace
