#include "StandaloneTestSupport.h"
#include "XInput.h"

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

void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

juce::File getPropertyFile()
{
    return getTestHome().getChildFile (".Zorv").getChildFile ("Zorv.settings");
}

/** Clicks a component with the display's real pointer: a move, a press, a release. */
void click (juce::Component& target)
{
    const auto at = target.localPointToGlobal (target.getLocalBounds().getCentre());
    ASSERT_TRUE (xMovePointer (at.x, at.y));
    pump (150);
    ASSERT_TRUE (xPressButton (true));
    pump (100);
    ASSERT_TRUE (xPressButton (false));
    pump (100);
}

/** The items of an open popup menu window, top to bottom (separators included). */
std::vector<juce::Component*> menuItems (juce::Component& menuWindow)
{
    std::vector<juce::Component*> items;

    for (auto* child : menuWindow.getChildren())
        if (child->isVisible() && child->getHeight() > 0)
            items.push_back (child);

    std::sort (items.begin(), items.end(), [] (auto* a, auto* b) { return a->getY() < b->getY(); });
    return items;
}

/** Runs the message loop until a condition holds, for up to 30 s; returns the condition. */
template <typename Condition>
bool pumpUntil (Condition condition)
{
    const auto deadline = juce::Time::getMillisecondCounter() + 30000;

    while (! condition() && juce::Time::getMillisecondCounter() < deadline)
        pump (20);

    return condition();
}

juce::Component* waitForModal (int index = 0)
{
    auto* manager = juce::ModalComponentManager::getInstance();
    return pumpUntil ([&] { return manager->getModalComponent (index) != nullptr; }) ? manager->getModalComponent (index)
                                                                                     : nullptr;
}

/** Opens a popup menu with a real click on its button and picks item `index` (separators count). */
void pickFromMenu (juce::Component& button, size_t index, bool triggeredOnMouseDown)
{
    // Buttons that trigger on the press open the menu then; the others on the release.
    juce::ignoreUnused (triggeredOnMouseDown);
    click (button);

    // A busy machine can lose the click on the button too: click it again while no menu is open.
    auto* menu = waitForModal();
    for (int attempt = 0; attempt < 2 && menu == nullptr; ++attempt)
    {
        click (button);
        menu = waitForModal();
    }
    ASSERT_NE (menu, nullptr);
    pump (150); // popup menus ignore clicks in their first moments
    const auto items = menuItems (*menu);
    ASSERT_GT (items.size(), index);

    // On a busy machine a menu can still ignore the first click: click again while it stays open.
    juce::Component::SafePointer<juce::Component> open (menu);
    for (int attempt = 0; attempt < 3 && open != nullptr && open->isCurrentlyModal(); ++attempt)
    {
        click (*items[index]);
        for (int i = 0; i < 50 && open != nullptr && open->isCurrentlyModal(); ++i)
            pump (20);
    }

    ASSERT_TRUE (open == nullptr || ! open->isCurrentlyModal()) << "the menu took no click";
    pump (50);
}

void saveArtefact (juce::Component& component, const juce::String& name)
{
    const auto dir = juce::File (juce::SystemStats::getEnvironmentVariable ("ZORV_BUILD_DIR", juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName()))
                         .getChildFile ("artefacts");
    dir.createDirectory();
    const auto image = component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    const auto file = dir.getChildFile (name);
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    juce::PNGImageFormat().writeImageToStream (image, out);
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

    void start()
    {
        // JUCE makes an application only in a standalone process, once its start-up code
        // has registered the factory; the test process registers it for the making.
        const auto registered = std::exchange (juce::JUCEApplicationBase::createInstance, &tarsik::createStandaloneApplication);
        app.reset (dynamic_cast<TarsikStandaloneApp*> (tarsik::createStandaloneApplication()));
        juce::JUCEApplicationBase::createInstance = registered;
        ASSERT_NE (app, nullptr);
        app->initialise ({});
        pump (300);
        ASSERT_NE (window(), nullptr);
    }

    void stop()
    {
        if (app != nullptr)
        {
            app->shutdown();
            app.reset();
            pump (50);
        }
    }

    StandaloneWindow* window() const { return app != nullptr ? app->getMainWindow() : nullptr; }
    tarsik::StandaloneContentComponent& content() const { return *window()->getContent(); }

    std::unique_ptr<TarsikStandaloneApp> app;
    std::function<void()> previousQuit;
    int quits = 0;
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

    // The toolbar row.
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

TEST_F (AppTest, SizeAndCentreButtons)
{
    start();
    auto& w = *window();
    auto* editor = content().getEditor();

    // The plug-in's editor has a fixed size, and so then has the window; a stand-in
    // editor and its window are made so too.
    editor->setResizable (false, false);
    w.setResizable (false, false);
    pump (100);
    const auto editorBounds = editor->getBounds();

    click (content().sizeButton);
    pump (300);
    EXPECT_EQ (w.getWidth(), 1098);
    EXPECT_EQ (w.getHeight(), 830);
    EXPECT_EQ (content().getEditor(), editor);
    EXPECT_EQ (editor->getBounds(), editorBounds); // keeps its size, at the margin
    EXPECT_EQ (content().getLocalBounds(), juce::Rectangle<int> (0, 0, 1098, 830));
    saveArtefact (w, "standalone-window-size.png");

    w.setTopLeftPosition (40, 40);
    pump (200);
    click (content().centreButton);
    pump (300);
    const auto total = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;
    EXPECT_NEAR (w.getBounds().getCentreX(), total.getWidth() / 2, 2);
    EXPECT_NEAR (w.getBounds().getCentreY(), total.getHeight() / 2, 2);
    EXPECT_EQ (w.getWidth(), 1098);

    // A resizable editor is offered the area inside the margins (its own constrainer has
    // the last word), and the window then fits it with the margins round it.
    editor->setResizable (true, false);
    w.setResizable (true, false);
    w.setSize (900, 900);
    pump (200);
    click (content().sizeButton);
    pump (300);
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
        pump (100);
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

    // Options opens on the press; item 4 is the sixth row (two separators before it).
    pickFromMenu (content().optionsButton, 5, true);
    pump (200);

    EXPECT_FALSE (settings->containsKey ("filterState"));
    ASSERT_NE (window()->getContent(), nullptr);
    EXPECT_EQ (oldContent.getComponent(), nullptr); // replaced after the menu's callback returned
    EXPECT_NEAR (holder.getProcessor()->getParameterState().getRawParameterValue (ParameterIds::gain)->load(), 0.0f, 1e-6f);
    EXPECT_EQ (holder.getProcessor()->getPlayHead(), &holder.getPlayhead());
    EXPECT_EQ (content().getEditor()->getPosition(), juce::Point<int> (30, 30));
    EXPECT_EQ (window()->getWidth(), content().getEditor()->getWidth() + 60);

    // A dismissed menu does nothing.
    click (content().optionsButton);
    ASSERT_NE (waitForModal(), nullptr);
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    pump (100);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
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

    // "Audio File" opens its menu on an ordinary click.
    pickFromMenu (content().audioFileButton, (size_t) index, false);
    pump (100);
    EXPECT_EQ (holder.getTestAudioLength(), 4321);
    EXPECT_EQ (holder.getTestAudioChannels(), 1);
    EXPECT_TRUE (holder.isTestAudioReady());
}

TEST_F (AppTest, QuittingWithTheAudioSettingsOpenClosesThemAndQuitsOnce)
{
    start();
    pickFromMenu (content().optionsButton, 0, true);
    auto* dialog = waitForModal();
    ASSERT_NE (dialog, nullptr);
    EXPECT_NE (dynamic_cast<juce::DialogWindow*> (dialog), nullptr);
    EXPECT_EQ (dialog->getName(), "Audio/MIDI Settings");
    saveArtefact (*dialog, "standalone-audio-settings.png");

    // The system asks the application to quit (as the quit command does).
    app->perform (juce::ApplicationCommandTarget::InvocationInfo (juce::StandardApplicationCommandIDs::quit));
    EXPECT_EQ (quits, 0);
    pump (400);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    EXPECT_EQ (quits, 1);
    pump (300);
    EXPECT_EQ (quits, 1);
    EXPECT_TRUE (app->getProperties().getUserSettings()->containsKey ("filterState"));
}

TEST_F (AppTest, TheCloseButtonClosesTheAudioSettingsBeforeQuitting)
{
    start();
    pickFromMenu (content().optionsButton, 0, true);
    juce::Component::SafePointer<juce::Component> dialog (waitForModal());
    ASSERT_NE (dynamic_cast<juce::DialogWindow*> (dialog.getComponent()), nullptr);

    // The dialog uses the holder's device manager, which goes with the window at the quit.
    auto dialogAtQuit = true;
    tarsik::standaloneQuitAction() = [&] { ++quits; dialogAtQuit = dialog != nullptr; };

    // What the window's peer does with the window manager's close request (the executable's
    // test sends the request itself through the X server).
    window()->getPeer()->handleUserClosingWindow();
    const auto deadline = juce::Time::getMillisecondCounter() + 30000;
    while (quits == 0 && juce::Time::getMillisecondCounter() < deadline)
        pump (20);

    ASSERT_EQ (quits, 1) << "the application never quit";
    EXPECT_FALSE (dialogAtQuit);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    EXPECT_TRUE (app->getProperties().getUserSettings()->containsKey ("filterState"));
}

TEST_F (AppTest, QuittingWithTheStateFileChooserOpen)
{
    start();
    pickFromMenu (content().optionsButton, 3, true); // "Load a saved state..."
    auto* chooser = waitForModal();
    ASSERT_NE (chooser, nullptr);

    app->systemRequestedQuit();
    pump (400);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    EXPECT_EQ (quits, 1);
}

TEST_F (AppTest, TheCloseButtonStoresTheStateAndQuits)
{
    start();
    window()->closeButtonPressed();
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

    // The next start restores the processor state and a position pulled back inside the screen.
    saved.setValue ("windowX", 5000);
    saved.setValue ("windowY", 5000);
    saved.save();
    start();
    EXPECT_NEAR (window()->getAudioProcessor()->getParameterState().getRawParameterValue (ParameterIds::frequency)->load(), 777.0f, 0.1f);
    const auto userArea = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    EXPECT_TRUE (userArea.contains (window()->getBounds())) << window()->getBounds().toString();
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

// Clicks a dialog's button until the dialog has gone (a slow build may lose a click).
void clickUntilClosed (juce::Button& button)
{
    juce::Component::SafePointer<juce::Button> target (&button);
    for (int attempt = 0; attempt < 3 && target != nullptr && target->isShowing(); ++attempt)
    {
        click (*target);
        for (int i = 0; i < 75 && target != nullptr && target->isShowing(); ++i)
            pump (20);
    }
    pump (100);
}

// The chooser dialog that holds a button with this text, once it is up (a closing menu may
// still be the modal component for a moment on a busy machine).
juce::Button* waitForDialogButton (const juce::String& text, juce::Component*& dialog)
{
    juce::Button* button = nullptr;
    pumpUntil ([&]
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

    pickFromMenu (content().optionsButton, 2, true); // "Save current state..."
    juce::Component* chooser = nullptr;
    auto* save = waitForDialogButton ("Save", chooser);
    ASSERT_NE (save, nullptr);
    pump (300);
    saveArtefact (*chooser, "standalone-save-state.png");
    clickUntilClosed (*save);

    ASSERT_TRUE (stateFile.existsAsFile());
    juce::MemoryBlock written, expected;
    stateFile.loadFileAsData (written);
    holder.getProcessor()->getStateInformation (expected);
    EXPECT_EQ (written, expected);
    EXPECT_EQ (settings->getValue ("lastStateFile"), stateFile.getFullPathName());

    setParameter (*holder.getProcessor(), ParameterIds::gain, -3.0f);
    pickFromMenu (content().optionsButton, 3, true); // "Load a saved state..."
    auto* open = waitForDialogButton ("Open", chooser);
    ASSERT_NE (open, nullptr);
    pump (300);
    clickUntilClosed (*open);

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

    pickFromMenu (content().optionsButton, 2, true);
    juce::Component* chooser = nullptr;
    auto* save = waitForDialogButton ("Save", chooser);
    ASSERT_NE (save, nullptr);
    pump (300);

    folder.reset(); // the chosen folder disappears before the file is written

    // A slow build may lose the click: it is repeated while the chooser stays up.
    juce::Component::SafePointer<juce::Button> target (save);
    juce::AlertWindow* alert = nullptr;

    for (int attempt = 0; attempt < 3 && alert == nullptr; ++attempt)
    {
        if (target != nullptr && target->isShowing())
            click (*target);

        for (int i = 0; i < 100 && alert == nullptr; ++i)
        {
            pump (20);
            alert = dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
        }
    }

    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), "Error whilst saving");
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    pump (100);
}
} // namespace
