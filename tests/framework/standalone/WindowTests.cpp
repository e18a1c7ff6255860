#include "StandaloneTestSupport.h"
#include "support/FullDisk.h"
#include "support/RunningTimers.h"
#include "support/UserInput.h"

#include "framework/processor/ProductInfo.h"
#include "framework/standalone/TarsikStandaloneApp.h"

#include <utility>

namespace
{
using namespace zorv::test;
using tarsik::StandaloneWindow;
using tarsik::TarsikStandaloneApp;

bool hasDisplay()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr
        && juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty();
}

juce::File getPropertyFile()
{
    return getTestHome().getChildFile (".Zorv").getChildFile ("Zorv.settings");
}

/** The modal component at this index once there is one that passes the test (a closing menu
    may still be modal for a moment), or nullptr after the deadline. */
template <typename Accept>
juce::Component* waitForModal (Accept accept)
{
    auto* manager = juce::ModalComponentManager::getInstance();
    juce::Component* found = nullptr;
    waitUntil ([&]
    {
        found = manager->getModalComponent (0);
        return found != nullptr && accept (*found);
    });
    return found != nullptr && accept (*found) ? found : nullptr;
}

juce::Component* waitForModal()
{
    return waitForModal ([] (juce::Component&) { return true; });
}

juce::DialogWindow* waitForDialog()
{
    return dynamic_cast<juce::DialogWindow*> (waitForModal ([] (juce::Component& c) { return dynamic_cast<juce::DialogWindow*> (&c) != nullptr; }));
}

juce::FileChooserDialogBox* waitForChooser()
{
    return dynamic_cast<juce::FileChooserDialogBox*> (waitForModal ([] (juce::Component& c) { return dynamic_cast<juce::FileChooserDialogBox*> (&c) != nullptr; }));
}

bool noModalComponents()
{
    return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0;
}

void saveArtefact (juce::Component& component, const juce::String& name)
{
    savePicture (component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f), name);
}

/** The application as JUCE would start it, with its quit counted instead of performed. */
struct AppTest : ::testing::Test
{
    void SetUp() override
    {
        if (! hasDisplay())
            GTEST_SKIP() << "needs a display with a window manager";

        getTestHome().getChildFile (".Zorv").deleteRecursively();

        // An installed product: the shipped factory presets in the all-users folder.
        const auto shipped = juce::File (ZORV_TEST_SOURCE_DIR).getChildFile ("assets/presets");
        const auto installed = tarsik::ProductInfo::getSharedFolder().getChildFile ("Presets");
        if (shipped.isDirectory() && ! installed.isDirectory())
        {
            installed.createDirectory();
            shipped.copyDirectoryTo (installed);
        }
        previousQuit = tarsik::standaloneQuitAction();
        tarsik::standaloneQuitAction() = [this] { ++quits; };
    }

    void TearDown() override
    {
        stop();

        if (previousQuit)
        {
            tarsik::standaloneQuitAction() = previousQuit;
        }
    }

    void makeApp()
    {
        // JUCE makes an application only in a standalone process, once its start-up code
        // has registered the factory; the test process registers it for the making.
        const auto registered = std::exchange (juce::JUCEApplicationBase::createInstance, &tarsik::createStandaloneApplication);
        app.reset (dynamic_cast<TarsikStandaloneApp*> (tarsik::createStandaloneApplication()));
        juce::JUCEApplicationBase::createInstance = registered;
    }

    void start()
    {
        makeApp();
        ASSERT_NE (app, nullptr);
        app->initialise ({});
        ASSERT_NE (window(), nullptr);

        // Where the window asked to be: a window manager may first put its frame's corner there.
        const auto asked = window()->getBounds();
        waitForItsPlace ("the bounds it asked for", [&] { return window()->getBounds() == asked; });
    }

    /** Waits until the window manager has placed the window where JUCE has it and, when given,
        the window shows what a change asked of it. A window manager takes its time over a move
        or a resize, and JUCE, hearing of one it made before, may for a moment take the window
        back to the size it had then. */
    void waitForItsPlace (const char* what = "its place on the screen", std::function<bool()> shows = [] { return true; })
    {
        ASSERT_TRUE (waitUntil ([&] { return window()->getPeer() != nullptr && isPlacedOnScreen (*window()->getPeer()) && shows(); }))
            << "the window never took " << what << ": it is at " << window()->getBounds().toString();
    }

    /** A click on a component, as the user gives it. */
    void click (juce::Component& target)
    {
        ASSERT_TRUE (input.click (target));
    }

    /** Opens a popup menu with a click on its button and chooses the item with this text; the
        choice arrives after the menu has closed. */
    void pickFromMenu (juce::Component& button, const juce::String& item)
    {
        ASSERT_TRUE (UserInput::focus (button));
        ASSERT_TRUE (input.click (button));
        ASSERT_TRUE (input.choose ({ item }));
    }

    void stop()
    {
        if (app != nullptr)
        {
            app->shutdown();
            app.reset();
        }
    }

    StandaloneWindow* window() const { return app != nullptr ? app->getMainWindow() : nullptr; }
    tarsik::StandaloneContentComponent& content() const { return *window()->getContent(); }

    std::unique_ptr<TarsikStandaloneApp> app;
    std::function<void()> previousQuit;
    int quits = 0;
    UserInput input;
};

TEST_F (AppTest, StartsWithTheEditorAtTheMarginInACentredWindow)
{
    start();
    auto& w = *window();
    EXPECT_TRUE (w.isVisible());
    EXPECT_TRUE (w.isOnDesktop());
    EXPECT_EQ (w.getName(), "Zorv");
    EXPECT_EQ (app->getApplicationName(), "Zorv");
    EXPECT_EQ (app->getApplicationVersion(), "1.6.0");
    EXPECT_TRUE (app->moreThanOneInstanceAllowed());

    auto* editor = content().getEditor();
    ASSERT_NE (editor, nullptr);

    if (w.getAudioProcessor()->hasEditor())
    {
        EXPECT_EQ (editor->getWidth(), 600);
        EXPECT_EQ (editor->getHeight(), 630);
    }

    EXPECT_EQ (editor->getPosition(), juce::Point<int> (30, 30));
    EXPECT_EQ (content().getWidth(), editor->getWidth() + 60);
    EXPECT_EQ (content().getHeight(), editor->getHeight() + 60);
    EXPECT_EQ (w.getWidth(), content().getWidth());
    EXPECT_EQ (w.getHeight(), content().getHeight());

    const auto userArea = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    EXPECT_NEAR (w.getBounds().getCentreX(), userArea.getCentreX(), 2);
    EXPECT_NEAR (w.getBounds().getCentreY(), userArea.getCentreY(), 2);

    // The toolbar row, once the read-out has followed the playhead.
    ASSERT_TRUE (letTimersRun (33));
    EXPECT_EQ (content().optionsButton.getBounds(), juce::Rectangle<int> (0, 0, 60, 20));
    EXPECT_EQ (content().sizeButton.getBounds(), juce::Rectangle<int> (400, 0, 50, 20));
    EXPECT_EQ (content().audioFileButton.getBounds(), juce::Rectangle<int> (500, 0, 80, 20));
    EXPECT_EQ (content().tempoLabel.getText(), "93 BPM");
    EXPECT_EQ (content().timeSignatureLabel.getText(), "4/4");

    // The tempo shows whole, not cut short with an ellipsis.
    auto& tempo = content().tempoLabel;
    const auto tempoArea = tempo.getBorderSize().subtractedFrom (tempo.getLocalBounds());
    EXPECT_LE (tempo.getLookAndFeel().getLabelFont (tempo).getStringWidthFloat (tempo.getText()), (float) tempoArea.getWidth());
    EXPECT_LE (tempo.getRight(), content().barLabel.getX());

    saveArtefact (w, "standalone-window.png");
}

TEST_F (AppTest, TheWindowShowsOnlyOnceItIsCompleteAndWhereItAskedToBe)
{
    makeApp();
    ASSERT_NE (app, nullptr);
    std::unique_ptr<StandaloneWindow> made (app->createMainWindow());
    auto* peer = made->getPeer();
    ASSERT_NE (peer, nullptr);
    const auto asked = made->getBounds();
    EXPECT_EQ (asked.getWidth(), made->getContent()->getWidth());
    EXPECT_EQ (asked.getHeight(), made->getContent()->getHeight());

    // Nothing is on the screen before the application shows the window.
    ASSERT_TRUE (windowManagerHasCaughtUp()) << "the window manager never answered";
    EXPECT_FALSE (isShownOnScreen (*peer)) << "the window was shown while it was being made";

    made->setVisible (true);
    ASSERT_TRUE (waitUntil ([&] { return isPlacedOnScreen (*peer) && made->getBounds() == asked; }))
        << "the window never took " << asked.toString() << ": it is at " << made->getBounds().toString();
    EXPECT_EQ (made->getPeer(), peer);
}

TEST_F (AppTest, SizeAndCentreButtons)
{
    start();
    auto& w = *window();
    auto* editor = content().getEditor();

    // The plug-in's editor has a fixed size, and so then has the window; a stand-in
    // editor and its window are made so too.
    editor->setResizable (false, false);
    w.setResizable (false, false);
    waitForItsPlace();
    const auto editorBounds = editor->getBounds();

    click (content().sizeButton);
    waitForItsPlace ("the size", [&] { return w.getWidth() == 1098 && w.getHeight() == 830; });
    EXPECT_EQ (w.getWidth(), 1098);
    EXPECT_EQ (w.getHeight(), 830);
    EXPECT_EQ (content().getEditor(), editor);
    EXPECT_EQ (editor->getBounds(), editorBounds); // keeps its size, at the margin
    EXPECT_EQ (content().getLocalBounds(), juce::Rectangle<int> (0, 0, 1098, 830));
    ASSERT_TRUE (letTimersRun (33)); // the read-outs filled in for the picture
    saveArtefact (w, "standalone-window-size.png");

    w.setTopLeftPosition (40, 40);
    waitForItsPlace ("the new position", [&] { return w.getPosition() == juce::Point<int> (40, 40); });
    click (content().centreButton);
    const auto total = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;
    waitForItsPlace ("the centre", [&]
    {
        return std::abs (w.getBounds().getCentreX() - total.getWidth() / 2) <= 2 && std::abs (w.getBounds().getCentreY() - total.getHeight() / 2) <= 2;
    });
    EXPECT_NEAR (w.getBounds().getCentreX(), total.getWidth() / 2, 2);
    EXPECT_NEAR (w.getBounds().getCentreY(), total.getHeight() / 2, 2);
    EXPECT_EQ (w.getWidth(), 1098);

    // A resizable editor is offered the area inside the margins (its own constrainer has
    // the last word), and the window then fits it with the margins round it.
    editor->setResizable (true, false);
    w.setResizable (true, false);
    w.setSize (900, 900);
    waitForItsPlace();
    const auto before = w.getBounds();
    click (content().sizeButton);
    waitForItsPlace ("a new size that fits the editor", [&]
    {
        return w.getBounds() != before && w.getWidth() == content().getWidth()
            && content().getWidth() == content().getEditor()->getWidth() + 60;
    });
    EXPECT_EQ (editor->getPosition(), juce::Point<int> (30, 30));
    EXPECT_EQ (content().getWidth(), editor->getWidth() + 60);
    EXPECT_EQ (content().getHeight(), editor->getHeight() + 60);
    EXPECT_EQ (w.getWidth(), content().getWidth());
    EXPECT_EQ (w.getHeight(), content().getHeight());

    if (editor->getConstrainer() == nullptr)
    {
        EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (30, 30, 1098 - 60, 830 - 60));
    }
}

TEST_F (AppTest, ReadOutFollowsThePlayheadAndTheTransportButtons)
{
    start();
    auto& holder = *window()->getHolder();
    auto& playhead = holder.getPlayhead();
    auto& c = content();

    struct Row { const char* what; std::function<void()> action; const char* bar; const char* beat; const char* fraction; bool playing; };
    const auto samplesPerBeat = playhead.getSamplesPerBeat();
    const std::vector<Row> rows {
        { "start", [] {}, "1.", "1.", "000", true },
        { "six quarter notes", [&] { playhead.advance ((int) std::ceil (6.0 * samplesPerBeat)); }, "2.", "3.", "000", true },
        { "a quarter more", [&] { playhead.advance ((int) std::ceil (0.25 * samplesPerBeat)); }, "2.", "3.", "250", true },
        { "Stop keeps the place", [&] { click (c.stopButton); playhead.advance (44100); }, "2.", "3.", "250", false },
        { "Play starts again from the top", [&] { click (c.playButton); }, "1.", "1.", "000", true },
        { "nine bars on", [&] { playhead.advance ((int) std::ceil (36.0 * samplesPerBeat)); }, "10.", "1.", "000", true },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        row.action();
        ASSERT_TRUE (letTimersRun (33)); // the read-out follows the playhead every 33 ms
        EXPECT_EQ (c.barLabel.getText(), row.bar);
        EXPECT_EQ (c.beatLabel.getText(), row.beat);
        EXPECT_EQ (c.fractionLabel.getText(), row.fraction);
        EXPECT_EQ (c.timeSignatureLabel.getText(), "4/4");
        EXPECT_EQ (c.tempoLabel.getText(), "93 BPM");
        EXPECT_EQ (playhead.isPlaying(), row.playing);
    }
}

TEST_F (AppTest, ResetFromTheOptionsMenu)
{
    start();
    auto& holder = *window()->getHolder();
    setParameter (*holder.getProcessor(), ParameterIds::gain, 9.0f);
    holder.storePluginState();
    auto* settings = app->getProperties().getUserSettings();
    ASSERT_TRUE (settings->containsKey ("filterState"));
    juce::Component::SafePointer<juce::Component> oldContent (window()->getContent());

    // Options opens on the press.
    pickFromMenu (content().optionsButton, "Reset to default state");
    ASSERT_TRUE (waitUntil ([&] { return oldContent == nullptr; })) << "the content was never replaced";

    EXPECT_FALSE (settings->containsKey ("filterState"));
    ASSERT_NE (window()->getContent(), nullptr);
    EXPECT_EQ (oldContent.getComponent(), nullptr); // replaced after the menu's callback returned
    EXPECT_NEAR (holder.getProcessor()->getParameterState().getRawParameterValue (ParameterIds::gain)->load(), 0.0f, 1e-6f);
    EXPECT_EQ (holder.getProcessor()->getPlayHead(), &holder.getPlayhead());
    EXPECT_EQ (content().getEditor()->getPosition(), juce::Point<int> (30, 30));
    EXPECT_EQ (window()->getWidth(), content().getEditor()->getWidth() + 60);

    // A dismissed menu does nothing.
    holder.storePluginState();
    juce::Component::SafePointer<juce::Component> newContent (window()->getContent());
    click (content().optionsButton);
    ASSERT_NE (waitForModal(), nullptr) << "the menu never opened";
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    ASSERT_TRUE (runPostedMessages()); // the menu's answer among them
    EXPECT_TRUE (noModalComponents());
    EXPECT_EQ (window()->getContent(), newContent.getComponent());
    EXPECT_TRUE (settings->containsKey ("filterState"));
}

TEST_F (AppTest, TestAudioMenuListsTheFolderAndLoadsTheChoice)
{
    start();
    auto& holder = *window()->getHolder();
    const auto folder = tarsik::StandalonePluginHolder::getTestAudioFolder();
    writeWav (folder.getChildFile ("Another Loop.wav"), makeSignal (1, 4321));
    folder.getChildFile ("Sub").createDirectory();

    const auto files = content().getTestAudioFiles();
    ASSERT_EQ (files.size(), 2);
    const auto index = files.indexOf (folder.getChildFile ("Another Loop.wav"));
    ASSERT_GE (index, 0);

    // A window wide enough for the whole toolbar, whatever the editor's width.
    click (content().sizeButton);
    waitForItsPlace ("the size", [this] { return window()->getWidth() == 1098; });

    // "Audio File" opens its menu on an ordinary click.
    pickFromMenu (content().audioFileButton, "Another Loop");
    ASSERT_TRUE (waitUntil ([&] { return holder.getTestAudioLength() == 4321; })) << "the chosen file never became the loop";
    EXPECT_EQ (holder.getTestAudioLength(), 4321);
    EXPECT_EQ (holder.getTestAudioChannels(), 1);
    EXPECT_TRUE (holder.isTestAudioReady());
}

TEST_F (AppTest, QuittingWithTheAudioSettingsOpenClosesThemAndQuitsOnce)
{
    start();
    pickFromMenu (content().optionsButton, "Audio/MIDI Settings...");
    auto* dialog = waitForDialog();
    ASSERT_NE (dialog, nullptr) << "the settings never opened";
    EXPECT_EQ (dialog->getName(), "Audio/MIDI Settings");
    saveArtefact (*dialog, "standalone-audio-settings.png");

    // The system asks the application to quit (as the quit command does).
    app->perform (juce::ApplicationCommandTarget::InvocationInfo (juce::StandardApplicationCommandIDs::quit));
    EXPECT_EQ (quits, 0);
    ASSERT_TRUE (waitUntil ([&] { return quits > 0; })) << "the application never quit";
    EXPECT_TRUE (noModalComponents());
    ASSERT_TRUE (letTimersRun (100)); // a second request would come within 100 ms
    EXPECT_EQ (quits, 1);
    EXPECT_TRUE (app->getProperties().getUserSettings()->containsKey ("filterState"));
}

TEST_F (AppTest, TheCloseButtonClosesTheAudioSettingsBeforeQuitting)
{
    start();
    pickFromMenu (content().optionsButton, "Audio/MIDI Settings...");
    juce::Component::SafePointer<juce::Component> dialog (waitForDialog());
    ASSERT_NE (dialog, nullptr) << "the settings never opened";

    // The dialog uses the holder's device manager, which goes with the window at the quit.
    auto dialogAtQuit = true;
    tarsik::standaloneQuitAction() = [&] { ++quits; dialogAtQuit = dialog != nullptr; };

    // What the window's peer does with the window manager's close request (the executable's
    // test sends the request itself through the X server).
    window()->getPeer()->handleUserClosingWindow();
    ASSERT_TRUE (waitUntil ([&] { return quits > 0; })) << "the application never quit";
    EXPECT_EQ (quits, 1);
    EXPECT_FALSE (dialogAtQuit);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    EXPECT_TRUE (app->getProperties().getUserSettings()->containsKey ("filterState"));
}

TEST_F (AppTest, QuittingWithTheStateFileChooserOpen)
{
    start();
    pickFromMenu (content().optionsButton, "Load a saved state...");
    ASSERT_NE (waitForChooser(), nullptr) << "the chooser never opened";

    app->systemRequestedQuit();
    ASSERT_TRUE (waitUntil ([&] { return quits > 0; })) << "the application never quit";
    EXPECT_TRUE (noModalComponents());
    EXPECT_EQ (quits, 1);
}

TEST_F (AppTest, ShuttingDownWithTheAudioSettingsOpenClosesThemFirst)
{
    // Ctrl+C in a terminal quits without asking the application: it shuts down with the
    // dialog still open, and the dialog uses the device manager that goes with the window.
    start();
    pickFromMenu (content().optionsButton, "Audio/MIDI Settings...");
    juce::Component::SafePointer<juce::Component> dialog (waitForDialog());
    ASSERT_NE (dialog, nullptr) << "the settings never opened";

    stop();
    EXPECT_EQ (dialog, nullptr);
    EXPECT_TRUE (noModalComponents());
}

TEST_F (AppTest, TheCloseButtonStoresTheStateAndQuits)
{
    start();
    window()->getPeer()->handleUserClosingWindow();
    EXPECT_EQ (quits, 1);
    EXPECT_TRUE (app->getProperties().getUserSettings()->containsKey ("filterState"));
}

TEST_F (AppTest, PropertyFileLandsInTheProductsDotFolder)
{
    start();
    setParameter (*window()->getAudioProcessor(), ParameterIds::frequency, 777.0f);
    app->systemRequestedQuit();
    EXPECT_EQ (quits, 1);
    const auto position = window()->getPosition();
    stop();

    const auto file = getPropertyFile();
    ASSERT_TRUE (file.existsAsFile()) << file.getFullPathName();
    juce::PropertiesFile saved (file, juce::PropertiesFile::Options());
    for (const auto* key : { "filterState", "audioSetup", "shouldMuteInput", "windowX", "windowY" })
        EXPECT_TRUE (saved.containsKey (key)) << key;
    EXPECT_EQ (saved.getIntValue ("windowX"), position.x);
    EXPECT_EQ (saved.getIntValue ("windowY"), position.y);
    EXPECT_FALSE (getTestHome().getChildFile (".config/Zorv.settings").exists());

    // Each next start restores the processor state, and a position off the screen on any side
    // comes back to the nearest place where the whole window is inside the user area.
    enum class Place { first, last, saved }; // the lowest or highest coordinate that fits, or as saved
    struct Case { int x, y; Place placeX, placeY; };
    for (const auto& c : { Case { 5000, 5000, Place::last, Place::last },
                           Case { -5000, -5000, Place::first, Place::first },
                           Case { -5000, 200, Place::first, Place::saved },
                           Case { 200, -5000, Place::saved, Place::first },
                           Case { -5000, 5000, Place::first, Place::last },
                           Case { 5000, -5000, Place::last, Place::first },
                           Case { -40, -25, Place::first, Place::first } })
    {
        const auto where = "saved at " + juce::String (c.x) + ", " + juce::String (c.y);
        {
            juce::PropertiesFile next (file, juce::PropertiesFile::Options());
            next.setValue ("windowX", c.x);
            next.setValue ("windowY", c.y);
            ASSERT_TRUE (next.save());
        }

        start();
        EXPECT_NEAR (window()->getAudioProcessor()->getParameterState().getRawParameterValue (ParameterIds::frequency)->load(), 777.0f, 0.1f);

        const auto bounds = window()->getBounds();
        const auto userArea = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
        const auto coordinate = [] (Place place, int first, int last, int savedValue)
        {
            return place == Place::first ? first : place == Place::last ? last : savedValue;
        };
        const juce::Point<int> expected (coordinate (c.placeX, userArea.getX(), userArea.getRight() - bounds.getWidth(), c.x),
                                         coordinate (c.placeY, userArea.getY(), userArea.getBottom() - bounds.getHeight(), c.y));

        EXPECT_TRUE (userArea.contains (bounds)) << where << ": the window is at " << bounds.toString();
        EXPECT_EQ (bounds.getPosition().toString(), expected.toString()) << where;
        const auto shown = windowSystemPosition (*window()->getPeer());
        ASSERT_TRUE (shown.has_value()) << where;
        EXPECT_EQ (shown->toString(), expected.toString()) << where << ": where the screen shows it";
        stop();
    }
}
} // namespace

namespace
{
/** The first button below `parent` (at any depth) showing this text. */
juce::Button* findButton (juce::Component& parent, const juce::String& text)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* button = dynamic_cast<juce::Button*> (child))
            if (button->getButtonText() == text && button->isShowing())
                return button;

        if (auto* found = findButton (*child, text))
            return found;
    }

    return nullptr;
}

// The chooser dialog that holds a button with this text, once it is up (a closing menu may
// still be the modal component for a moment).
juce::Button* waitForDialogButton (const juce::String& text, juce::Component*& dialog)
{
    juce::Button* button = nullptr;
    waitUntil ([&]
               {
                   dialog = juce::ModalComponentManager::getInstance()->getModalComponent (0);
                   button = dialog != nullptr ? findButton (*dialog, text) : nullptr;
                   return button != nullptr;
               });
    return button;
}

TEST_F (AppTest, SavesAndLoadsStateFilesThroughTheChoosers)
{
    start();
    auto& holder = *window()->getHolder();
    auto* settings = app->getProperties().getUserSettings();
    ScopedTempFolder folder ("states");
    const auto stateFile = folder.get().getChildFile ("my state.bin");

    // The chooser opens on the last state file; accepting it there is one click.
    settings->setValue ("lastStateFile", stateFile.getFullPathName());
    setParameter (*holder.getProcessor(), ParameterIds::gain, 7.0f);

    pickFromMenu (content().optionsButton, "Save current state...");
    juce::Component* chooser = nullptr;
    auto* save = waitForDialogButton ("Save", chooser);
    ASSERT_NE (save, nullptr) << "the chooser never opened";
    saveArtefact (*chooser, "standalone-save-state.png");
    click (*save);
    ASSERT_TRUE (waitUntil ([&] { return noModalComponents() && stateFile.existsAsFile(); })) << "the state file was never written";

    juce::MemoryBlock written, expected;
    stateFile.loadFileAsData (written);
    holder.getProcessor()->getStateInformation (expected);
    EXPECT_EQ (written, expected);
    EXPECT_EQ (settings->getValue ("lastStateFile"), stateFile.getFullPathName());

    setParameter (*holder.getProcessor(), ParameterIds::gain, -3.0f);
    pickFromMenu (content().optionsButton, "Load a saved state...");
    auto* open = waitForDialogButton ("Open", chooser);
    ASSERT_NE (open, nullptr) << "the chooser never opened";
    click (*open);
    auto* gain = holder.getProcessor()->getParameterState().getRawParameterValue (ParameterIds::gain);
    ASSERT_TRUE (waitUntil ([&] { return noModalComponents() && std::abs (gain->load() - 7.0f) < 1e-4f; }))
        << "the state file was never loaded";

    EXPECT_NEAR (holder.getProcessor()->getParameterState().getRawParameterValue (ParameterIds::gain)->load(), 7.0f, 1e-4f);
    juce::MemoryBlock restored;
    holder.getProcessor()->getStateInformation (restored);
    EXPECT_EQ (restored, expected);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

TEST_F (AppTest, AStateFileThatCannotBeWrittenIsReported)
{
    start();
    auto folder = std::make_unique<ScopedTempFolder> ("gone");
    app->getProperties().getUserSettings()->setValue ("lastStateFile", folder->get().getChildFile ("state.bin").getFullPathName());

    pickFromMenu (content().optionsButton, "Save current state...");
    juce::Component* chooser = nullptr;
    auto* save = waitForDialogButton ("Save", chooser);
    ASSERT_NE (save, nullptr) << "the chooser never opened";

    folder.reset(); // the chosen folder disappears before the file is written
    click (*save);

    auto* alert = dynamic_cast<juce::AlertWindow*> (waitForModal ([] (juce::Component& c) { return dynamic_cast<juce::AlertWindow*> (&c) != nullptr; }));
    ASSERT_NE (alert, nullptr) << "no alert came";
    EXPECT_EQ (alert->getName(), "Error whilst saving");
    // The window's description is what a screen reader says: its title and its message.
    EXPECT_EQ (alert->getDescription(), "Error whilst saving. Couldn't write to the specified file!");
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    ASSERT_TRUE (waitUntil (noModalComponents));
}

TEST_F (AppTest, QuittingOnAFullDiskKeepsTheSettingsThereWere)
{
    start();
    stop();
    const auto before = getPropertyFile().loadFileAsString();
    ASSERT_TRUE (before.contains ("windowX"));

    start();
    // A longer file than the last one: the disk fills up during the new file.
    app->getProperties().getUserSettings()->setValue ("lastStateFile", "/" + juce::String::repeatedString ("a long folder name/", 20));
    {
        const ScopedFileSizeLimit full ((rlim_t) before.length() + 20);
        ASSERT_TRUE (full.isApplied());
        stop();
    }

    EXPECT_EQ (getPropertyFile().loadFileAsString(), before) << "the settings were cut";
    EXPECT_EQ (namesIn (getPropertyFile().getParentDirectory()), "Zorv.settings") << "a temporary file stayed";
}

TEST_F (AppTest, TheToolbarReadOutRefreshesEvery33Milliseconds)
{
    start();
    auto& toolbar = content();
    const auto fraction = toolbar.fractionLabel.getText();

    // The read-out follows the playing loop, at the toolbar's rate however long it has run.
    ASSERT_TRUE (waitUntil ([&] { return toolbar.fractionLabel.getText() != fraction; })) << "the read-out stands still";
    for (const auto* when : { "at start", "once it has run" })
    {
        EXPECT_EQ (runningInterval (toolbar), 33) << when;
        runMessageLoopFor (200);
    }
}

TEST_F (AppTest, AStateSaveThatRunsOutOfRoomKeepsTheOldFileAndIsReported)
{
    start();
    const ScopedTempFolder folder ("states");
    const auto stateFile = folder.get().getChildFile ("state.bin");
    const juce::String old ("the state saved last week, which must survive");
    ASSERT_TRUE (stateFile.replaceWithText (old));
    app->getProperties().getUserSettings()->setValue ("lastStateFile", stateFile.getFullPathName());

    pickFromMenu (content().optionsButton, "Save current state...");
    juce::Component* chooser = nullptr;
    auto* save = waitForDialogButton ("Save", chooser);
    ASSERT_NE (save, nullptr) << "the chooser never opened";
    click (*save);
    auto* overwrite = waitForDialogButton ("Overwrite", chooser);
    ASSERT_NE (overwrite, nullptr) << "no question about the existing file";

    juce::AlertWindow* alert = nullptr;
    {
        const ScopedFileSizeLimit full (8); // the disk fills up after a few bytes of the new state
        ASSERT_TRUE (full.isApplied());
        click (*overwrite);
        alert = dynamic_cast<juce::AlertWindow*> (waitForModal ([] (juce::Component& c)
        {
            return dynamic_cast<juce::AlertWindow*> (&c) != nullptr && c.getName() == "Error whilst saving";
        }));
    }

    ASSERT_NE (alert, nullptr) << "no alert came";
    EXPECT_EQ (alert->getDescription(), "Error whilst saving. Couldn't write to the specified file!");
    EXPECT_EQ (stateFile.loadFileAsString(), old);
    EXPECT_EQ (folder.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << "a temporary file stayed";
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    ASSERT_TRUE (waitUntil (noModalComponents));
}
} // namespace
