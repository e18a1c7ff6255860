#include "StandaloneTestSupport.h"
#include "tests/support/XInput.h"
#include "tests/host/ScreenGrab.h"

#include <cerrno>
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
    test's HOME, display and PATH (with the folder given in front); killed if the test ends
    before it quit. */
class RunningApplication
{
public:
    explicit RunningApplication (const juce::File& programsFirst = {})
    {
        const auto path = getApplication().getFullPathName().toStdString();
        char* argv[] = { const_cast<char*> (path.c_str()), nullptr };

        std::vector<std::string> variables;
        for (auto** variable = environ; *variable != nullptr; ++variable)
            variables.emplace_back (*variable);

        if (programsFirst != juce::File())
            for (auto& variable : variables)
                if (variable.rfind ("PATH=", 0) == 0)
                    variable.insert (5, programsFirst.getFullPathName().toStdString() + ":");

        std::vector<char*> envp;
        for (auto& variable : variables)
            envp.push_back (variable.data());
        envp.push_back (nullptr);

        if (posix_spawn (&pid, path.c_str(), nullptr, nullptr, argv, envp.data()) != 0)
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

constexpr int toolbarHeight = 30;

/** Waits until the window manager has placed the application's window and the editor below
    the toolbar is painted and changes no more: the window's area and a picture of the screen. */
bool waitForPaintedWindow (juce::Rectangle<int>& window, juce::Image& picture)
{
    juce::Image previous;
    return waitFor ([&]
    {
        const auto placed = xShownWindowNamed ("Zorv");
        const auto last = std::exchange (window, placed.has_value() ? toRectangle (*placed) : juce::Rectangle<int>());
        const auto editorArea = window.withTrimmedTop (toolbarHeight);
        previous = std::exchange (picture, grabScreen());
        return ! window.isEmpty() && window == last && zorv::host::countColours (picture.getClippedImage (editorArea)) > 20
            && differingShare (picture, previous, editorArea) == 0.0;
    });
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

/** A folder holding a saved state, and the application's settings naming the flow's last
    state file in it. */
class StandaloneExecutableChooser : public ::testing::TestWithParam<ChooserFlow>
{
protected:
    void SetUp() override
    {
        if (! hasDisplayWithPointer())
            GTEST_SKIP() << "needs a display with a window manager";

        ASSERT_TRUE (getApplication().existsAsFile()) << getApplication().getFullPathName();
        ASSERT_FALSE (xHasWindowNamed ("Zorv"));

        {
            DynamicEqAudioProcessor processor;
            juce::MemoryBlock state;
            processor.getStateInformation (state);
            ASSERT_TRUE (folder.get().getChildFile ("saved state").replaceWithData (state.getData(), state.getSize()));
        }

        getPropertyFile().getParentDirectory().deleteRecursively();
        juce::PropertiesFile settings (getPropertyFile(), juce::PropertiesFile::Options());
        settings.setValue ("lastStateFile", folder.get().getChildFile (GetParam().lastStateFile).getFullPathName());
        ASSERT_TRUE (settings.save());
    }

    ScopedTempFolder folder { "chooser" };
};

/** What the window system shows of the application's window while the chooser is open and
    after it closed, with the pointer left still, as while a user types: the editor repainted
    where the menu was, the chooser drawn, then the editor again where the chooser was, each
    within a deadline. */
TEST_P (StandaloneExecutableChooser, RepaintsTheEditorAroundAndAfterTheChooserWithoutPointerMotion)
{
    const auto& flow = GetParam();


    RunningApplication app;
    ASSERT_TRUE (app.isRunning());
    ASSERT_TRUE (waitFor ([] { return xShownWindowNamed ("Zorv").has_value(); })) << "the window never showed";

    juce::Rectangle<int> window;
    juce::Image before;
    ASSERT_TRUE (waitForPaintedWindow (window, before)) << "the editor was never painted";
    const auto editorArea = window.withTrimmedTop (toolbarHeight);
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

/** Where the platform has a file dialog, the application asks it, not JUCE's own chooser: a
    zenity on the PATH, as JUCE starts it, answers with a file of the test's folder. */
TEST_P (StandaloneExecutableChooser, AsksThePlatformsDialogWhereThereIsOne)
{
    const auto& flow = GetParam();

    const auto chosen = folder.get().getChildFile (flow.writtenFile);

    // zenity prints the file the user chose and exits; this one notes its arguments and its
    // process id first.
    const auto programs = folder.get().getChildFile ("programs");
    const auto arguments = folder.get().getChildFile ("zenity arguments");
    const auto processId = folder.get().getChildFile ("zenity pid");
    ASSERT_TRUE (programs.createDirectory());
    const auto zenity = programs.getChildFile ("zenity");
    ASSERT_TRUE (zenity.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + arguments.getFullPathName() + "'\n"
                                         "echo $$ > '" + processId.getFullPathName() + "'\n"
                                         "echo '" + chosen.getFullPathName() + "'\n", false, false, "\n"));
    ASSERT_TRUE (zenity.setExecutePermission (true));

    RunningApplication app (programs);
    ASSERT_TRUE (app.isRunning());
    juce::Rectangle<int> window;
    juce::Image shown;
    ASSERT_TRUE (waitForPaintedWindow (window, shown)) << "the editor was never painted";

    // The options button, where the user clicks it.
    xMovePointer (window.getX() + 30, window.getY() + 10);
    xClick();
    ASSERT_TRUE (waitFor ([] { return xShownWindowNamed ("menu").has_value(); })) << "the options menu never showed";
    for (int i = 0; i < flow.itemsDown; ++i)
        xPressKeys ({ "Down" });
    xPressKeys ({ "Return" });

    // JUCE takes the answer as it reaps the dialog's process, and uses it before it handles
    // the quit.
    ASSERT_TRUE (waitFor ([&]
    {
        const auto pid = processId.loadFileAsString().trim().getIntValue();
        return pid > 0 && kill (pid, 0) != 0 && errno == ESRCH;
    })) << "the platform's dialog was never asked, or its answer never taken";
    const auto asked = juce::StringArray::fromLines (arguments.loadFileAsString().trimEnd());
    EXPECT_TRUE (asked.contains ("--file-selection")) << asked.joinIntoString (" ");
    EXPECT_TRUE (asked.contains (juce::String ("--title=") + flow.title)) << asked.joinIntoString (" ");
    EXPECT_EQ (asked.contains ("--save"), juce::String (flow.name) == "Save") << asked.joinIntoString (" ");
    EXPECT_TRUE (asked.contains (juce::String ("--filename=") + flow.lastStateFile)) << asked.joinIntoString (" ");
    EXPECT_FALSE (xHasWindowNamed (flow.title)) << "JUCE's own chooser showed too";

    const auto status = app.quit();
    ASSERT_TRUE (status.has_value()) << "the application did not quit";
    EXPECT_EQ (*status, 0);
    juce::PropertiesFile saved (getPropertyFile(), juce::PropertiesFile::Options());
    EXPECT_EQ (saved.getValue ("lastStateFile"), chosen.getFullPathName()) << "the dialog's answer was not taken";
    EXPECT_TRUE (chosen.existsAsFile());
}

INSTANTIATE_TEST_SUITE_P (StateFiles, StandaloneExecutableChooser,
                          ::testing::Values (ChooserFlow { "Save", "Save current state", 1, "new state", "new state", 1 },
                                             ChooserFlow { "Load", "Load a saved state", 2, "saved state", "saved state", 3 }),
                          [] (const ::testing::TestParamInfo<ChooserFlow>& flow) { return std::string (flow.param.name); });
} // namespace
