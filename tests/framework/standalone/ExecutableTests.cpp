#include "StandaloneTestSupport.h"
#include "tests/support/XInput.h"
#include "tests/host/ScreenGrab.h"

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace
{
using namespace zorv::test;

/** Waits, up to a minute by default (a loaded machine takes its time over a start), for a condition. */
template <typename Condition>
bool waitFor (Condition condition, juce::uint32 timeoutMs = 60000)
{
    const auto deadline = juce::Time::getMillisecondCounter() + timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;

        juce::Thread::sleep (20);
    }

    return true;
}

juce::File getApplication()
{
    return getBuildDir().getChildFile ("Zorv_artefacts/Standalone/Zorv");
}

juce::File getPropertyFile()
{
    return getTestHome().getChildFile (".Zorv/Zorv.settings");
}

/** The built application as a process of its own: started as a user would start it, on the
    test's HOME and display; killed if the test ends before it quit. */
class RunningApplication
{
public:
    RunningApplication()
    {
        const auto path = getApplication().getFullPathName().toStdString();
        char* argv[] = { const_cast<char*> (path.c_str()), nullptr };

        if (posix_spawn (&pid, path.c_str(), nullptr, nullptr, argv, environ) != 0)
            pid = 0;
    }

    ~RunningApplication()
    {
        if (pid != 0)
        {
            kill (pid, SIGKILL);
            waitpid (pid, nullptr, 0);
        }
    }

    bool isRunning() const noexcept { return pid != 0; }

    /** Ctrl+C in a terminal: JUCE quits the application, which shuts down and saves. The exit
        status, or nothing when it did not end by exiting. */
    std::optional<int> quit()
    {
        kill (pid, SIGINT);
        int status = -1;
        const auto ended = waitFor ([&] { return waitpid (pid, &status, WNOHANG) == pid; });

        if (! ended)
            return {};

        pid = 0;
        return WIFEXITED (status) ? std::optional<int> (WEXITSTATUS (status)) : std::nullopt;
    }

private:
    pid_t pid = 0;
};

bool hasDisplayWithPointer()
{
    return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty() && xMovePointer (0, 0);
}

TEST (StandaloneExecutable, StartsShowsItsWindowAndQuitsCleanly)
{
    if (! hasDisplayWithPointer())
        GTEST_SKIP() << "needs a display with a window manager";

    ASSERT_TRUE (getApplication().existsAsFile()) << getApplication().getFullPathName();
    const auto propertyFile = getPropertyFile();
    propertyFile.getParentDirectory().deleteRecursively();
    ASSERT_FALSE (xHasWindowNamed ("Zorv"));

    RunningApplication app;
    ASSERT_TRUE (app.isRunning());
    EXPECT_TRUE (waitFor ([] { return xHasWindowNamed ("Zorv"); })) << "the window never showed";

    const auto status = app.quit();
    ASSERT_TRUE (status.has_value()) << "the application did not quit";
    EXPECT_EQ (*status, 0);
    ASSERT_TRUE (propertyFile.existsAsFile());
    juce::PropertiesFile saved (propertyFile, juce::PropertiesFile::Options());

    for (const auto* key : { "audioSetup", "shouldMuteInput", "windowX", "windowY" })
        EXPECT_TRUE (saved.containsKey (key)) << key;

    EXPECT_TRUE (getTestHome().getChildFile (".config/Tarsik/Zorv/Test Audio/Zorv Loop.wav").existsAsFile());
}

//==============================================================================
juce::Rectangle<int> toRectangle (const XScreenArea& area)
{
    return { area.x, area.y, area.width, area.height };
}

/** The share of the pixels of an area (in screen coordinates, less the part given) that
    differ between two pictures of the whole screen. */
double differingShare (const juce::Image& screen, const juce::Image& other, juce::Rectangle<int> area,
                       juce::Rectangle<int> except = {})
{
    area = area.getIntersection (screen.getBounds()).getIntersection (other.getBounds());
    size_t differing = 0, all = 0;

    for (int y = area.getY(); y < area.getBottom(); y += 2)
        for (int x = area.getX(); x < area.getRight(); x += 2)
        {
            if (except.contains (x, y))
                continue;

            ++all;
            differing += screen.getPixelAt (x, y) != other.getPixelAt (x, y) ? 1u : 0u;
        }

    return all > 0 ? (double) differing / (double) all : 0.0;
}

juce::Image grabScreen()
{
    return zorv::host::grabScreenArea ({ 0, 0, 1 << 14, 1 << 14 });
}

/** Keeps a picture of the screen under <build>/artefacts. */
void keepPicture (const juce::Image& picture, const juce::String& name)
{
    savePicture (picture, name + ".png");
}

/** A state file chooser of the options menu, driven through the application's own message
    loop: the menu item picked with keys, the chooser accepted with Return. */
struct ChooserFlow
{
    const char* name;
    const char* title;
    int itemsDown; // how many times Down takes the menu's highlight to the item
    const char* lastStateFile; // in the test's folder: the chooser opens on it
    const char* writtenFile; // in the test's folder, once the chooser has closed
    int rounds; // how many times the user goes through it (a saved state is overwritten only after a question)
};

void PrintTo (const ChooserFlow& flow, std::ostream* out)
{
    *out << flow.name;
}

class StandaloneExecutableChooser : public ::testing::TestWithParam<ChooserFlow>
{
};

/** What the window system shows of the application's window while the chooser is open and
    after it closed, with the pointer left still, as while a user types: the editor repainted
    where the menu was, the chooser drawn, then the editor again where the chooser was, each
    within a deadline. */
TEST_P (StandaloneExecutableChooser, RepaintsTheEditorAroundAndAfterTheChooserWithoutPointerMotion)
{
    const auto& flow = GetParam();

    if (! hasDisplayWithPointer())
        GTEST_SKIP() << "needs a display with a window manager";

    ASSERT_TRUE (getApplication().existsAsFile()) << getApplication().getFullPathName();
    ASSERT_FALSE (xHasWindowNamed ("Zorv"));
    ScopedTempFolder folder ("chooser");

    {
        DynamicEqAudioProcessor processor;
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        ASSERT_TRUE (folder.get().getChildFile ("saved state").replaceWithData (state.getData(), state.getSize()));
    }

    getPropertyFile().getParentDirectory().deleteRecursively();
    {
        juce::PropertiesFile settings (getPropertyFile(), juce::PropertiesFile::Options());
        settings.setValue ("lastStateFile", folder.get().getChildFile (flow.lastStateFile).getFullPathName());
        ASSERT_TRUE (settings.save());
    }

    RunningApplication app;
    ASSERT_TRUE (app.isRunning());
    ASSERT_TRUE (waitFor ([] { return xShownWindowNamed ("Zorv").has_value(); })) << "the window never showed";

    // The editor as it was painted, once the window manager has placed the window and nothing
    // changes any more; below the toolbar.
    juce::Rectangle<int> window, editorArea;
    juce::Image before, previous;
    ASSERT_TRUE (waitFor ([&]
    {
        const auto placed = xShownWindowNamed ("Zorv");
        const auto last = std::exchange (window, placed.has_value() ? toRectangle (*placed) : juce::Rectangle<int>());
        editorArea = window.withTrimmedTop (30);
        previous = std::exchange (before, grabScreen());
        return ! window.isEmpty() && window == last && zorv::host::countColours (before.getClippedImage (editorArea)) > 20
            && differingShare (before, previous, editorArea) == 0.0;
    })) << "the editor was never painted";
    const auto pictureName = juce::String ("standalone-chooser-") + flow.name;
    keepPicture (before, pictureName + "-before");

    // The pointer rests on the options button, where the user clicks it.
    xMovePointer (window.getX() + 30, window.getY() + 10);

    // The deadline is for a loaded machine: a window left unpainted stays so.
    constexpr juce::uint32 deadlineMs = 20000;

    for (int round = 1; round <= flow.rounds; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        const auto roundName = pictureName + "-" + juce::String (round);

        xClick();
        ASSERT_TRUE (waitFor ([] { return xShownWindowNamed ("menu").has_value(); })) << "the options menu never showed";

        for (int i = 0; i < flow.itemsDown; ++i)
            xPressKeys ({ "Down" });

        xPressKeys ({ "Return" });
        ASSERT_TRUE (waitFor ([&] { return xShownWindowNamed (flow.title).has_value(); })) << "the chooser never showed";

        // Where the window manager has put the chooser, it has drawn itself, and the editor
        // beside it shows again where the menu was.
        juce::Rectangle<int> chooserArea;
        juce::Image shown;
        const auto chooserShown = waitFor ([&]
        {
            const auto chooser = xShownWindowNamed (flow.title);
            chooserArea = chooser.has_value() ? toRectangle (*chooser) : juce::Rectangle<int>();
            shown = grabScreen();
            return ! chooserArea.isEmpty() && differingShare (shown, before, chooserArea) > 0.5
                && differingShare (shown, before, editorArea, chooserArea) < 0.01;
        }, deadlineMs);
        keepPicture (shown, roundName + "-open");
        ASSERT_TRUE (chooserShown) << "with the chooser open, " << juce::roundToInt (100.0 * differingShare (shown, before, chooserArea))
                                   << "% of its area differs from what was there (the chooser drawn), and "
                                   << juce::roundToInt (100.0 * differingShare (shown, before, editorArea, chooserArea))
                                   << "% of the editor's area beside it (an old picture there)";

        xPressKeys ({ "Return" });
        ASSERT_TRUE (waitFor ([&] { return ! xShownWindowNamed (flow.title).has_value(); })) << "the chooser never closed";
        EXPECT_TRUE (folder.get().getChildFile (flow.writtenFile).existsAsFile());

        juce::Image after;
        const auto repainted = waitFor ([&]
        {
            after = grabScreen();
            return differingShare (after, before, editorArea) < 0.01 && differingShare (after, before, chooserArea) < 0.01;
        }, deadlineMs);
        keepPicture (after, roundName + "-after");
        ASSERT_TRUE (repainted) << "after the chooser closed, " << juce::roundToInt (100.0 * differingShare (after, before, editorArea))
                                << "% of the editor's area and " << juce::roundToInt (100.0 * differingShare (after, before, chooserArea))
                                << "% of the chooser's still show something else";
    }

    const auto status = app.quit();
    ASSERT_TRUE (status.has_value()) << "the application did not quit";
    EXPECT_EQ (*status, 0);
}

INSTANTIATE_TEST_SUITE_P (StateFiles, StandaloneExecutableChooser,
                          ::testing::Values (ChooserFlow { "Save", "Save current state", 1, "new state", "new state", 1 },
                                             ChooserFlow { "Load", "Load a saved state", 2, "saved state", "saved state", 3 }),
                          [] (const ::testing::TestParamInfo<ChooserFlow>& flow) { return std::string (flow.param.name); });
} // namespace
