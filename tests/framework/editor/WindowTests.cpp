// The editor shell in windows on a display, driven with real mouse and key events sent
// through the window peers; pictures of each screen go to <build>/artefacts.
#include "EditorTestSupport.h"

#include "framework/editor/GuiScale.h"
#include "framework/editor/ManualOpener.h"

#include <functional>
#include <thread>

using namespace zorv::test;

namespace
{
// Fixture for tests that need a real pointer and keyboard focus. It adds an inter-process lock,
// one input driver and small helpers to ShellFixture. The helpers return void because ASSERT_
// macros need that, and such a macro ends only the helper it stands in: the test itself runs on
// after a failed click, so a step that depends on the outcome checks for it again.
struct EditorWindow : ShellFixture
{
    void SetUp() override
    {
        // Comes before the lock so that a machine without a display skips at once instead of
        // queueing. A skip in SetUp also keeps the test body from running.
        if (! hasDisplay())
            GTEST_SKIP() << "needs a display with a window manager";

        // These tests move the display's one pointer and focus: one test process at a time.
        ASSERT_TRUE (displayLock.enter (300000));
    }

    void TearDown() override { displayLock.exit(); }

    /** Waits until the window manager has placed the window where JUCE has it. */
    static void waitForItsPlace (juce::Component& window)
    {
        // A component has no peer until it is on the desktop, so the null test must stay in front
        // of the dereference. The condition is polled because the window manager works
        // asynchronously.
        ASSERT_TRUE (waitUntil ([&] { return window.getPeer() != nullptr && isPlacedOnScreen (*window.getPeer()); }))
            << "the window never took its place on the screen";
    }

    void click (juce::Component& target) { ASSERT_TRUE (input.click (target)); }
    void click (juce::Component& target, juce::Point<int> at) { ASSERT_TRUE (input.click (target, at)); }

    /** Opens a combo box's menu with a click and picks an item, through submenus when given. */
    void pickFromMenu (juce::ComboBox& box, const juce::StringArray& path)
    {
        // The path has one entry per menu level, so { "Creative", "Envelope Filter" } goes through
        // a submenu and { "Massive" } picks directly. Returning means only that the item was
        // chosen: callers wait for the effect, such as the new preset name or the scale on disk.
        ASSERT_TRUE (UserInput::focus (box));
        ASSERT_TRUE (input.click (box));
        ASSERT_TRUE (input.choose (path));
    }

    // The lock is found by name, so test processes that use the same name take turns. SetUp waits
    // up to 300000 ms, five minutes, for its turn and fails the test after that.
    juce::InterProcessLock displayLock { getDisplayLockName() };
    UserInput input;

    juce::String currentPresetName() { return processor->getPresetManager().getCurrentPreset().name; }
    // Gives the value in the parameter's own units, not the 0 to 1 range hosts use, so it compares
    // directly with figures such as -7.0 or 1234.0. The ID must exist: JUCE returns a null pointer
    // for an unknown one, and it is dereferenced here.
    float value (const char* parameterId) { return processor->getParameterState().getRawParameterValue (parameterId)->load(); }

    /** Saves a preset through another instance of the plug-in, with one parameter set, and
        hands over that instance's state. */
    static juce::MemoryBlock saveInAnotherInstance (const juce::String& name, const char* parameterId, float realValue)
    {
        // Lives only for this call. What outlasts it is the preset file on disk and the returned
        // state, much as when a host closes one instance and passes its state to another.
        DynamicEqAudioProcessor other;
        EXPECT_TRUE (other.getPresetManager().ensureUserPresetFolder());
        auto* parameter = other.getParameterState().getParameter (parameterId);
        // setValueNotifyingHost expects a normalised value, so the real one is converted first.
        // This has to precede savePreset, or the file would hold the old value.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (realValue));
        other.getPresetManager().savePreset ({ name, "Me", "Saved in another instance", "" });
        EXPECT_EQ (other.getPresetManager().getCurrentPreset().name, name);

        juce::MemoryBlock state;
        // Taken after the save, when the new preset is the current one, so the state refers to
        // that preset as well as carrying the changed parameter.
        other.getStateInformation (state);
        return state;
    }
};

//==============================================================================
TEST_F (EditorWindow, OpensAtEveryScale)
{
    struct Case { juce::String text; double factor; };
    // The "default" case must run first: it covers the scale used before this loop has written
    // one, and the later cases leave their value in the settings file.
    std::vector<Case> cases { { "default", 1.0 } };
    for (const auto& choice : tarsik::GuiScale::choices)
        cases.push_back ({ choice.text, choice.factor });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        if (c.text != "default")
            writeSettings (juce::String (c.factor));
        // The fixture's processor existed before the write above, so it has to read the file again
        // before its editor is opened.
        processor->getSettingsFile().reload();

        auto editor = openEditor();
        HostWindow window (*editor);
        waitForItsPlace (window);

        // The editor's own size stays 600 by 630 at each scale. Scaling is a transform on top of
        // it, so only the window around it changes: at 0.75 the window is 450 wide.
        EXPECT_EQ (editor->getWidth(), 600);
        EXPECT_EQ (editor->getHeight(), 630);
        EXPECT_FLOAT_EQ (transformScale (*editor), (float) c.factor);
        EXPECT_EQ (window.getWidth(), juce::roundToInt (600 * c.factor));
        // Half a pixel may be rounded either way, to 472 or 473, and the tolerance of 1 accepts
        // both.
        EXPECT_NEAR (window.getHeight(), 630 * c.factor, 1.0); // 472.5 at 0.75
        // With no scale chosen, the box shows "Normal" rather than staying empty.
        EXPECT_EQ (editor->getSettingsModal().getScaleBox().getText(), c.text == "default" ? "Normal" : c.text);

        const auto picture = window.savePicture ("editor-shell-scale-" + c.text.toLowerCase());
        EXPECT_TRUE (picture.existsAsFile());
    }
}

//==============================================================================
TEST_F (EditorWindow, PresetsSavingSettingsAndLogFileAsAUserWould)
{
    auto& presets = processor->getPresetManager();
    const auto count = presets.getNumPresets();
    // The steps below need room on both sides of the picked preset, and a nearly empty list would
    // make them meaningless.
    ASSERT_GT (count, 3);

    auto editor = openEditor();
    // Held by pointer, like the editor, because both are destroyed and rebuilt halfway through the
    // test. For the same reason the top bar is kept as a pointer that can be set again.
    auto window = std::make_unique<HostWindow> (*editor);
    auto* bar = &editor->getTopBar();

    // Pick a preset from the menu.
    pickFromMenu (bar->presetSelector, { "Creative", "Envelope Filter" });
    ASSERT_TRUE (waitUntil ([&] { return currentPresetName() == "Envelope Filter"; })) << "the preset was never loaded";
    EXPECT_EQ (currentPresetName(), "Envelope Filter");
    EXPECT_EQ (bar->presetSelector.getText(), "Envelope Filter");

    // Step next and previous; the buttons disable at the ends.
    const auto picked = presets.getCurrentPresetIndex();
    click (bar->nextButton);
    EXPECT_EQ (presets.getCurrentPresetIndex(), picked + 1);
    click (bar->previousButton);
    EXPECT_EQ (presets.getCurrentPresetIndex(), picked);

    // The button's state ends the loop. The count is a second limit, so a button that never
    // disables gives a failed expectation instead of an endless loop.
    for (int i = 0; i < count && bar->nextButton.isEnabled(); ++i)
        click (bar->nextButton);
    EXPECT_EQ (presets.getCurrentPresetIndex(), count - 1);
    EXPECT_FALSE (bar->nextButton.isEnabled());
    click (bar->nextButton); // disabled: nothing happens
    EXPECT_EQ (presets.getCurrentPresetIndex(), count - 1);

    for (int i = 0; i < count && bar->previousButton.isEnabled(); ++i)
        click (bar->previousButton);
    EXPECT_EQ (presets.getCurrentPresetIndex(), 0);
    EXPECT_FALSE (bar->previousButton.isEnabled());
    EXPECT_TRUE (bar->nextButton.isEnabled());

    // Save the state as a new preset.
    click (bar->saveButton);
    auto& dialog = editor->getSavePresetModal();
    ASSERT_TRUE (dialog.isVisible());
    EXPECT_EQ (dialog.getNameEditor().getText(), ""); // the initial patch gives no name

    click (dialog.getNameEditor());
    UserInput::type (*window, "My Flow 2");
    click (dialog.getCategoriesEditor());
    UserInput::type (*window, "Bass, Drums 9");
    EXPECT_EQ (dialog.getNameEditor().getText(), "My Flow 2");
    // The categories field drops the typed space and digit: "Bass, Drums 9" becomes "Bass,Drums",
    // with the comma kept as the separator.
    EXPECT_EQ (dialog.getCategoriesEditor().getText(), "Bass,Drums");
    window->savePicture ("editor-shell-save-dialog");

    // An outside click keeps the dialog open.
    click (*editor, { 30, 300 });
    // Unlike the settings, which the end of this test closes with such a click, this dialog holds
    // typed text that a stray click would lose.
    EXPECT_TRUE (dialog.isVisible());

    click (dialog.getSaveButton());
    ASSERT_TRUE (waitUntil ([&] { return ! dialog.isVisible(); })) << "the dialog never closed";
    EXPECT_EQ (currentPresetName(), "My Flow 2");
    EXPECT_EQ (bar->presetSelector.getText(), "My Flow 2");

    auto& toasts = processor->getToastManager();
    ASSERT_GT (toasts.getNumToasts(), 0);
    // The newest toast is the last in the list, and earlier ones may still be there, so the index
    // is taken from the count.
    EXPECT_EQ (toasts.getToast (toasts.getNumToasts() - 1)->message, "Preset saved");
    EXPECT_TRUE (toasts.isVisible());
    window->savePicture ("editor-shell-preset-saved");

    // Close and reopen: the saved preset is still selected.
    window.reset();
    // The window was built around a reference to this editor, so it had to go first.
    editor.reset();
    editor = openEditor();
    window = std::make_unique<HostWindow> (*editor);
    // The old pointer led into the destroyed editor and must be replaced before the next use.
    bar = &editor->getTopBar();
    EXPECT_EQ (bar->presetSelector.getText(), "My Flow 2");
    // Item IDs are the preset index plus one, because a JUCE combo box uses ID 0 for "nothing
    // selected". Preset 0 therefore has ID 1.
    EXPECT_EQ (bar->presetSelector.getSelectedId(), presets.getCurrentPresetIndex() + 1);

    // A second editor of this processor and an editor of another instance.
    auto second = openEditor();
    HostWindow secondWindow (*second);
    secondWindow.setTopLeftPosition (700, 40);
    DynamicEqAudioProcessor otherInstance;
    // Declared after its processor so that it is destroyed before it: locals go in reverse order,
    // and an editor must not outlive its processor.
    ShellTestEditor otherEditor (otherInstance);
    HostWindow otherWindow (otherEditor);
    otherWindow.setTopLeftPosition (40, 700);
    juce::Thread::sleep (1100); // file times have whole seconds: let the next save be a later one

    click (bar->settingsButton);
    auto& settings = editor->getSettingsModal();
    ASSERT_TRUE (settings.isVisible());
    EXPECT_EQ (settings.getVersionLabel().getText(), "v1.6.0");
    window->savePicture ("editor-shell-settings");

    pickFromMenu (settings.getScaleBox(), { "Massive" });
    ASSERT_TRUE (waitUntil ([&] { return scaleOnDisk() == "2.0"; })) << "the scale was never saved";
    // The editor that was clicked must already have the new scale once it is on disk. The other
    // two learn of the change separately, one through the shared processor and one across
    // instances, so their checks wait.
    EXPECT_FLOAT_EQ (transformScale (*editor), 2.0f);
    EXPECT_TRUE (waitUntil ([&] { return transformScale (*second) == 2.0f; })) << "the second editor never rescaled";
    EXPECT_TRUE (waitUntil ([&] { return transformScale (otherEditor) == 2.0f; })) << "the other instance's editor never rescaled";
    EXPECT_EQ (otherEditor.getSettingsModal().getScaleBox().getText(), "Massive");
    // The unscaled width of 600 times 2.
    EXPECT_EQ (window->getWidth(), 1200);
    EXPECT_EQ (secondWindow.getWidth(), 1200);
    window->savePicture ("editor-shell-settings-massive");

    // The other two windows are done with. At this size they lie over the settings, where
    // the pointer goes next: the window system would hand the pointer to them, between the
    // clicks sent to this window.
    secondWindow.setVisible (false);
    otherWindow.setVisible (false);


    // "Show Log File" hands the log's location to the opener as one argument.
    juce::Logger::writeToLog ("a line, so that the log exists");
    const auto log = tarsik::getLogFile();
    ASSERT_TRUE (log.existsAsFile());
    {
        // Collects the launch commands while it is in scope, so the block covers just this one
        // click.
        LauncherLog launches;
        click (settings.getShowLogFileButton());
        ASSERT_TRUE (waitUntil ([&] { return ! launches.commands.empty(); })) << "nothing was opened";
        // Runs what is still queued before counting. Without it a second launch from the same
        // click could arrive after the check and go unnoticed.
        ASSERT_TRUE (runPostedMessages());
        ASSERT_EQ (launches.commands.size(), 1u);
        // The log's folder is opened, not the file. Comparing whole argument lists shows that the
        // path was not split: a split at a space would give more than two entries.
        EXPECT_EQ (launches.commands[0], (juce::StringArray { "xdg-open", log.getParentDirectory().getFullPathName() }));
        // Guards the check above: the test's log path has to contain a space, or an unsplit
        // argument would prove nothing.
        EXPECT_TRUE (log.getFullPathName().contains ("user data"));
    }

    // A click on the dimmed area closes the settings.
    click (*editor, { 20, 500 });
    EXPECT_TRUE (waitUntil ([&] { return ! settings.isVisible(); })) << "the settings stayed open";
}

// A name typed past its 40 characters keeps the first 40: the field shows them, and they
// name the saved preset and its file.
TEST_F (EditorWindow, SaveDialogKeepsTheFirstFortyCharactersOfALongName)
{
    const juce::String kept = "Warm Bass With Slow Attack And Long Tail";
    // Guards the test data: if the text were edited to another length, the cut below would no
    // longer fall exactly at its end.
    ASSERT_EQ (kept.length(), 40);

    auto editor = openEditor();
    HostWindow window (*editor);
    click (editor->getTopBar().saveButton);
    auto& dialog = editor->getSavePresetModal();
    ASSERT_TRUE (dialog.isVisible());

    click (dialog.getNameEditor());
    // Types 46 characters, six more than the field holds. The extra ones are of kinds a name may
    // contain, so it is the length limit that drops them and not the character filter.
    UserInput::type (window, kept + " 2 (v)");
    EXPECT_EQ (dialog.getNameEditor().getText(), kept);
    window.savePicture ("editor-shell-save-dialog-long-name");

    click (dialog.getSaveButton());
    ASSERT_TRUE (waitUntil ([&] { return ! dialog.isVisible(); })) << "the dialog never closed";
    EXPECT_EQ (currentPresetName(), kept);
    EXPECT_EQ (editor->getTopBar().presetSelector.getText(), kept);
    // The file name is the kept name plus the extension, so the cut has to happen before the file
    // is written.
    EXPECT_TRUE (productFolder().getChildFile ("Presets").getChildFile (kept + ".tpre").existsAsFile());
}

// Each field of the save dialog keeps what it allows of the typed text, up to its length;
// the saved preset and the settings get what the fields show.
TEST_F (EditorWindow, SaveDialogFieldsKeepWhatTheyAllowOfTypedText)
{
    auto editor = openEditor();
    HostWindow window (*editor);
    click (editor->getTopBar().saveButton);
    auto& dialog = editor->getSavePresetModal();
    ASSERT_TRUE (dialog.isVisible());

    // The name does double duty: it labels failures and is also the attribute read back from the
    // saved XML, so it must match the file format.
    struct Field { const char* name; juce::TextEditor& editor; juce::String typed, kept; };
    // As long as the author limit by itself, so the author text is sure to overflow whatever
    // precedes it.
    const auto tail = juce::String::repeatedString ("y", 100);
    // Each typed text mixes allowed and refused characters, except the description, which keeps
    // everything, including the ampersand and quotes that XML has to escape. The author loses its
    // "!" and is then cut: 13 characters of "Jo Doe 2 (x)_" leave room for 87 of the 100 "y"s.
    const Field fields[] = {
        { "name", dialog.getNameEditor(), "Kick 2 (b)_!", "Kick 2 (b)_" },
        { "description", dialog.getDescriptionEditor(), "Warm, -2 dB! & \"soft\"", "Warm, -2 dB! & \"soft\"" },
        { "categories", dialog.getCategoriesEditor(), "Bass, Keys 9", "Bass,Keys" },
        { "author", dialog.getAuthorEditor(), "Jo Doe 2 (x)_!" + tail, ("Jo Doe 2 (x)_" + tail).substring (0, 100) },
    };

    for (const auto& field : fields)
    {
        click (field.editor);
        UserInput::type (window, field.typed);
        // Checked before moving on, so a failure points at the field and not at the saving code.
        EXPECT_EQ (field.editor.getText(), field.kept) << "the " << field.name << " field";
    }
    window.savePicture ("editor-shell-save-dialog-fields");

    click (dialog.getSaveButton());
    ASSERT_TRUE (waitUntil ([&] { return ! dialog.isVisible(); })) << "the dialog never closed";

    // parseXML returns null both for a missing file and for one that is not valid XML, hence the
    // assertion before any attribute is read.
    const auto saved = juce::parseXML (productFolder().getChildFile ("Presets").getChildFile (fields[0].kept + ".tpre"));
    ASSERT_NE (saved, nullptr) << "no preset file named after the name field";
    // The name is left out because finding the file under it has already tested it.
    for (const auto& field : { fields[1], fields[2], fields[3] })
        EXPECT_EQ (saved->getStringAttribute (field.name), field.kept) << "the saved " << field.name;
    // The author is stored twice: in the preset, and in the settings so that it can be offered
    // again for later presets.
    EXPECT_EQ (settingOnDisk ("preset_author_name"), fields[3].kept);

    // The next save offers the same author.
    click (editor->getTopBar().saveButton);
    EXPECT_EQ (dialog.getAuthorEditor().getText(), fields[3].kept);
}

// A host opens the editor of an instance that started before the interface scale changed:
// the editor opens at the scale saved since, whoever saved it.
TEST_F (EditorWindow, OpensAtTheScaleSavedSinceItsInstanceStarted)
{
    struct Case { const char* name; std::function<void()> saveScale; const char* text; float factor; };
    const Case cases[] = {
        { "chosen_in_another_instance", [this]
          {
              // This editor belongs to the fixture's processor, which is a different instance from
              // the one under test. It and its window are gone when the lambda returns, so they
              // cannot cover the window opened next.
              auto other = openEditor();
              HostWindow otherWindow (*other);
              click (other->getTopBar().settingsButton);
              pickFromMenu (other->getSettingsModal().getScaleBox(), { "Bigger" });
              // The next step opens an editor that depends on the file, so the lambda may not
              // return before the scale has been written. A failure here leaves only the lambda;
              // the checks in the loop then fail too.
              ASSERT_TRUE (waitUntil ([&] { return scaleOnDisk() == "1.5"; })) << "the scale was never saved";
          }, "Bigger", 1.5f },
        { "written_by_another_program", [this] { writeSettings ("0.75"); }, "Small", 0.75f },
    };

    // The second case starts with the first one's 1.5 on disk, so its 0.75 is again a real change
    // from what the new instance reads.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        DynamicEqAudioProcessor instance; // reads the settings file as it is now
        // Must come after the instance is constructed, or the instance would simply start with the
        // new scale.
        c.saveScale();

        // No reload is called here, unlike in the test of the scales: opening the editor has to
        // pick up the saved value by itself.
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance.createEditor());
        HostWindow window (*editor);
        waitForItsPlace (window);
        EXPECT_FLOAT_EQ (transformScale (*editor), c.factor);
        EXPECT_EQ (window.getWidth(), juce::roundToInt (600 * c.factor));
        EXPECT_EQ (dynamic_cast<tarsik::TarsikEditor&> (*editor).getSettingsModal().getScaleBox().getText(), juce::String (c.text));
        window.savePicture (juce::String ("editor-opened-after-scale-") + c.name);
    }
}

// The combo boxes' menus open inside the editor: a window of their own would lie outside
// the host's window, which hosts neither place nor keep above their own.
TEST_F (EditorWindow, ComboBoxMenusOpenInsideTheEditor)
{
    std::unique_ptr<juce::AudioProcessorEditor> plugin (processor->createEditor());
    auto& editor = dynamic_cast<tarsik::TarsikEditor&> (*plugin);
    HostWindow window (editor);
    waitForItsPlace (window);
    auto& desktop = juce::Desktop::getInstance();
    // Counted with the host window already open and no menu showing, so a menu with a desktop
    // window of its own would raise the number.
    const auto windows = desktop.getNumComponents();

    // The opener is the button that reveals the box, or null when the box is visible from the
    // start.
    struct Case { const char* name; juce::Button* opener; juce::ComboBox& box; juce::StringArray path; };
    const Case cases[] = {
        { "preset", nullptr, editor.getTopBar().presetSelector, { "Creative", "Envelope Filter" } },
        { "scale", &editor.getTopBar().settingsButton, editor.getSettingsModal().getScaleBox(), { "Small" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        if (c.opener != nullptr)
            click (*c.opener);
        ASSERT_TRUE (UserInput::focus (c.box));
        click (c.box);

        for (const auto& text : c.path)
        {
            juce::Component* item = nullptr;
            // The item is looked up by polling because a menu, and even more a submenu, appears
            // some time after the click or hover. The pointer is set inside the condition and used
            // once the wait succeeds.
            ASSERT_TRUE (waitUntil ([&] { return (item = UserInput::findMenuItem (text)) != nullptr; })) << "no item \"" << text << "\"";
            // isParentOf looks at any depth, so it does not matter how the menu is nested within
            // the editor.
            EXPECT_TRUE (editor.isParentOf (item)) << "\"" << text << "\" is in a window at " << item->getScreenBounds().toString()
                                                   << ", not inside the editor";
            EXPECT_EQ (desktop.getNumComponents(), windows) << "the menu opened a window of its own";
            // Only the entries before the last are hovered. The last one is left for the picture
            // and then chosen.
            if (text != c.path[c.path.size() - 1])
                ASSERT_TRUE (input.moveTo (*item, item->getLocalBounds().getCentre())); // opens the submenu
        }
        window.savePicture (juce::String ("editor-shell-menu-") + c.name);

        // The submenus are open by now, so only the last entry is passed: "Envelope Filter"
        // without "Creative".
        ASSERT_TRUE (input.choose ({ c.path[c.path.size() - 1] }));
        EXPECT_TRUE (waitUntil ([&] { return c.box.getText() == c.path[c.path.size() - 1]; })) << "the choice never arrived";
    }
}

TEST_F (EditorWindow, KeyPressesPassThroughToTheHost)
{
    auto editor = openEditor();
    HostWindow window (*editor);
    // Lets the content take the focus when clicked, so the keys start deep inside the editor and
    // not at the window.
    editor->content.setWantsKeyboardFocus (true);
    ASSERT_TRUE (UserInput::focus (window));

    click (editor->content);
    ASSERT_TRUE (waitUntil ([&] { return editor->content.hasKeyboardFocus (false); })) << "the click left the keys elsewhere";

    // JUCE offers a key to the focused component and then to its parents until one consumes it.
    // The window sees both presses only if nothing in the editor takes them.
    EXPECT_TRUE (UserInput::key (window, juce::KeyPress (juce::KeyPress::spaceKey, {}, ' ')));
    EXPECT_TRUE (UserInput::key (window, juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0)));
    // Asserted, not expected, because the next line indexes into the list.
    ASSERT_EQ (window.keysSeen.size(), 2);
    EXPECT_EQ (window.keysSeen[0].getKeyCode(), juce::KeyPress::spaceKey);
}

TEST_F (EditorWindow, TooltipStripShowsTheHoveredTopBarButton)
{
    auto editor = openEditor();
    HostWindow window (*editor);

    auto& save = editor->getTopBar().saveButton;
    ASSERT_TRUE (input.moveTo (save, { 5, 5 }));
    // The strip follows the pointer with a delay, so its text is polled.
    EXPECT_TRUE (waitUntil ([&] { return editor->getTooltipPanel().getShownText() == "Save the current state as a preset"; }))
        << "the strip shows \"" << editor->getTooltipPanel().getShownText() << "\"";
    window.savePicture ("editor-shell-tooltip");
}
//==============================================================================
/** A host restores a saved state, naming another preset, while the editor shows one. */
struct RestoreCase
{
    // Becomes part of the test's name and of the picture's, so it may hold only letters, digits
    // and underscores and must be unique.
    const char* name;
    const char* shown;
    const char* restored; // null: the last preset of the list
    bool fromHostThread;
};

// GoogleTest finds this through the argument's namespace, so it has to stay beside RestoreCase.
// Without it a failure would print the struct as raw bytes.
void PrintTo (const RestoreCase& c, std::ostream* os) { *os << c.name; }

struct RestoredState : EditorWindow, ::testing::WithParamInterface<RestoreCase> {};

TEST_P (RestoredState, NamesItsPresetInTheTopBarAndTheButtonsStepFromIt)
{
    const auto& c = GetParam();
    auto& presets = processor->getPresetManager();
    const auto count = presets.getNumPresets();

    // Gives the first preset of that name, or -1 when there is none, which the assertions below
    // turn into a clear failure.
    auto indexOf = [&] (const juce::String& name)
    {
        for (int i = 0; i < count; ++i)
            if (presets.getPresetByIndex (i).name == name)
                return i;
        return -1;
    };

    const auto shown = indexOf (c.shown);
    const auto restored = c.restored != nullptr ? indexOf (c.restored) : count - 1;
    ASSERT_GE (shown, 0);
    ASSERT_GE (restored, 0);
    // If both were the same preset, the top bar would show the expected name without any restore
    // having happened.
    ASSERT_NE (shown, restored);
    const auto restoredName = presets.getPresetByIndex (restored).name;

    // The state is captured while the preset to restore is current. The other preset is loaded
    // later, once the editor is open, so that the restore has something to replace.
    ASSERT_TRUE (presets.loadPreset (restored));
    juce::MemoryBlock state;
    processor->getStateInformation (state);

    auto editor = openEditor();
    auto window = std::make_unique<HostWindow> (*editor);
    waitForItsPlace (*window);
    auto& bar = editor->getTopBar();

    ASSERT_TRUE (presets.loadPreset (shown));
    ASSERT_EQ (bar.presetSelector.getText(), c.shown);

    auto restore = [&] { processor->setStateInformation (state.getData(), (int) state.getSize()); };
    // The join finishes the restore before any check. It also blocks this thread, so a restore
    // that waited for the message thread would hang here.
    if (c.fromHostThread)
        std::thread (restore).join();
    else
        restore();

    // The preset manager must have switched when the call returns, while the top bar may follow
    // later and is therefore polled.
    ASSERT_EQ (presets.getCurrentPresetIndex(), restored);
    EXPECT_TRUE (waitUntil ([&] { return bar.presetSelector.getText() == restoredName; }))
        << "after restoring a state of \"" << restoredName << "\" the top bar shows \""
        << bar.presetSelector.getText() << "\"";
    window->savePicture (juce::String ("editor-shell-restored-") + c.name);

    EXPECT_EQ (bar.presetSelector.getSelectedId(), restored + 1);
    // Holds only while no case restores the first preset, where this button is disabled.
    EXPECT_TRUE (bar.previousButton.isEnabled());
    EXPECT_EQ (bar.nextButton.isEnabled(), restored < count - 1);

    // The last preset has nothing after it, so that case ends with the disabled button checked
    // above.
    if (restored < count - 1)
    {
        click (bar.nextButton);
        EXPECT_TRUE (waitUntil ([&] { return presets.getCurrentPresetIndex() == restored + 1; }))
            << "\">\" went to preset " << presets.getCurrentPresetIndex() << ", not " << restored + 1;
        EXPECT_EQ (bar.presetSelector.getText(), presets.getPresetByIndex (restored + 1).name);
    }
}

// The last argument names each instance after its case, which lets one be picked with a test
// filter instead of by number.
INSTANTIATE_TEST_SUITE_P (EditorWindow, RestoredState, ::testing::Values (
    RestoreCase { "on_the_message_thread", "De-Esser", "Dynamic Air", false },
    RestoreCase { "on_a_host_thread", "De-Esser", "Dynamic Air", true },
    RestoreCase { "of_the_last_preset", "Dynamic Air", nullptr, false }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

//==============================================================================
/** Another instance saves a preset and hands its state over, the way a host moves or
    reopens an instance: the state names a preset that this instance never listed, and
    that may have been deleted since. */
TEST_F (EditorWindow, ARestoredPresetTheListLacksIsNamedInTheTopBarAndTheNextHostSaveKeepsItsPath)
{
    auto& presets = processor->getPresetManager();
    const auto count = presets.getNumPresets();

    auto editor = openEditor();
    auto window = std::make_unique<HostWindow> (*editor);
    waitForItsPlace (*window);
    auto& bar = editor->getTopBar();
    ASSERT_EQ (bar.presetSelector.getText(), "Initial Patch");

    struct Case { const char* name; bool fileDeleted; float gain; };
    // The two gains differ, so the second restore cannot pass on the value left by the first.
    const Case cases[] = { { "Other Instance", false, -7.0f }, { "Gone Instance", true, 5.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto state = saveInAnotherInstance (c.name, ParameterIds::gain, c.gain);
        const auto file = juce::File (presets.getUserRoot()).getChildFile (juce::String (c.name) + ".tpre");
        ASSERT_TRUE (file.existsAsFile());

        // Deleted after the state was taken, which leaves a state that points at a file no longer
        // there.
        if (c.fileDeleted)
            ASSERT_TRUE (file.deleteFile());

        processor->setStateInformation (state.getData(), (int) state.getSize());

        EXPECT_TRUE (waitUntil ([&] { return bar.presetSelector.getText() == c.name; }))
            << "after restoring a state of \"" << c.name << "\" the top bar shows \"" << bar.presetSelector.getText() << "\"";
        window->savePicture ("editor-shell-restored-unlisted-" + juce::String (c.name).toLowerCase().replaceCharacter (' ', '-'));
        // The value comes from the state itself, so it must arrive even when the preset file is
        // gone.
        EXPECT_FLOAT_EQ (value (ParameterIds::gain), c.gain);

        juce::MemoryBlock saved;
        processor->getStateInformation (saved);
        const auto xml = tarsik::TarsikProcessor::readStateXml (saved.getData(), (int) saved.getSize());
        ASSERT_NE (xml, nullptr);
        // The path has to survive a restore followed by a save, also for the deleted file, or the
        // host's next session would lose track of the preset.
        EXPECT_EQ (xml->getStringAttribute ("preset_path"), file.getFullPathName()) << "the next host save names another preset";

        // Listed when its file is there, as the last preset and the menu's selected item;
        // from a deleted one only "next" steps, to the first preset.
        EXPECT_EQ (presets.getNumPresets(), count + 1);
        // The first case adds one preset, which is last: back is possible, forward is not. The
        // second adds none, so the count stays one above the start, and with no position in the
        // list the buttons are the other way round.
        EXPECT_EQ (bar.previousButton.isEnabled(), ! c.fileDeleted);
        EXPECT_EQ (bar.nextButton.isEnabled(), c.fileDeleted);

        if (c.fileDeleted)
        {
            // ID 0 is the combo box's "nothing selected": the box shows the name as text without a
            // matching item.
            EXPECT_EQ (bar.presetSelector.getSelectedId(), 0);
            click (bar.nextButton);
            EXPECT_TRUE (waitUntil ([&] { return bar.presetSelector.getText() == "Initial Patch"; }))
                << "\">\" from a deleted preset went to \"" << currentPresetName() << "\"";
        }
        else
        {
            EXPECT_EQ (presets.getPresetByIndex (bar.presetSelector.getSelectedId() - 1).name, juce::String (c.name));
            // The host's program list has to agree with the menu about which preset is current.
            EXPECT_EQ (processor->getProgramName (processor->getCurrentProgram()), juce::String (c.name));
        }
    }
}

//==============================================================================
TEST_F (EditorWindow, APresetSavedThroughAnotherInstanceIsInTheMenuNextTimeItOpens)
{
    const auto count = processor->getPresetManager().getNumPresets();
    auto editor = openEditor();
    auto window = std::make_unique<HostWindow> (*editor);
    auto& bar = editor->getTopBar();

    pickFromMenu (bar.presetSelector, { "Vocals", "De-Esser" });
    ASSERT_TRUE (waitUntil ([&] { return currentPresetName() == "De-Esser"; })) << "the preset was never loaded";
    // Kept to show later that the other instance's save changed nothing here. De-Esser is loaded
    // first so that there is a known preset to hold on to.
    const auto shownFrequency = value (ParameterIds::frequency);

    // The returned state is ignored: in this test only the preset file on disk links the two
    // instances.
    saveInAnotherInstance ("Second Inst", ParameterIds::frequency, 1234.0f);

    // The user's menu has it, and choosing it loads it.
    ASSERT_TRUE (UserInput::focus (bar.presetSelector));
    // The steps of pickFromMenu are spelled out because the test has to stop while the menu is
    // open, look at it and choose only afterwards.
    ASSERT_TRUE (input.click (bar.presetSelector));
    ASSERT_TRUE (input.choose ({ "User" }));
    ASSERT_TRUE (waitUntil ([] { return UserInput::findMenuItem ("Second Inst") != nullptr; }))
        << "the User menu lacks the preset saved through the other instance";

    if (auto* menu = UserInput::findMenuItem ("Second Inst")->getTopLevelComponent())
    {
        const auto file = getBuildDir().getChildFile ("artefacts/editor-shell-menu-other-instance.png");
        // JUCE's file stream appends to an existing file, so a picture from an earlier run would
        // otherwise stay in front of the new one.
        file.deleteFile();
        juce::FileOutputStream out (file);
        EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (menu->createComponentSnapshot (menu->getLocalBounds()), out));
    }

    // The host's program list has it too; this instance loaded nothing until the choice.
    juce::StringArray programs;
    for (int i = 0; i < processor->getNumPrograms(); ++i)
        programs.add (processor->getProgramName (i));
    EXPECT_EQ (programs.size(), count + 1);
    // The new preset comes after the ones known at the start, so its index is the old count. A
    // StringArray gives an empty string past its end, so a list that is too short fails here
    // without reading out of bounds.
    EXPECT_EQ (programs[count], juce::String ("Second Inst")) << "the host program list lacks the other instance's preset";
    EXPECT_EQ (processor->getProgramName (processor->getCurrentProgram()), juce::String ("De-Esser"));
    EXPECT_EQ (currentPresetName(), juce::String ("De-Esser"));
    // An exact comparison is right here: the same stored value is read twice, with no conversion
    // in between.
    EXPECT_EQ (value (ParameterIds::frequency), shownFrequency);

    // The User submenu is still open, so the item's own name is enough.
    ASSERT_TRUE (input.choose ({ "Second Inst" }));
    EXPECT_TRUE (waitUntil ([&] { return currentPresetName() == "Second Inst"; }))
        << "choosing \"Second Inst\" loaded \"" << currentPresetName() << "\"";
    EXPECT_EQ (bar.presetSelector.getText(), juce::String ("Second Inst"));
    EXPECT_FLOAT_EQ (value (ParameterIds::frequency), 1234.0f);
    window->savePicture ("editor-shell-loaded-other-instance");
}

//==============================================================================
TEST_F (EditorWindow, HoveringOneEditorLeavesTheOtherEditorsStripAsItWas)
{
    // Declared before its editor so that it outlives it.
    DynamicEqAudioProcessor secondProcessor;
    auto first = openEditor();
    ShellTestEditor second (secondProcessor);
    HostWindow firstWindow (*first);
    // Placed from the first window's right edge with a gap of 40, so the pointer is over one
    // editor at a time whatever width the first has.
    HostWindow secondWindow (second, { firstWindow.getRight() + 40, 40 }); // beside it, never over it
    waitForItsPlace (firstWindow);
    waitForItsPlace (secondWindow);

    ASSERT_TRUE (input.moveTo (first->getTopBar().settingsButton, { 5, 5 }));
    // The first strip must show its text before the pointer leaves, or the final check would have
    // nothing to compare with.
    ASSERT_TRUE (waitUntil ([&] { return first->getTooltipPanel().getShownText() == "Open the plugin settings"; }))
        << "the strip shows \"" << first->getTooltipPanel().getShownText() << "\"";

    ASSERT_TRUE (input.moveTo (second.getTopBar().saveButton, { 5, 5 }));
    ASSERT_TRUE (waitUntil ([&] { return second.getTooltipPanel().getShownText() == "Save the current state as a preset"; }))
        << "the hovered editor's strip shows \"" << second.getTooltipPanel().getShownText() << "\"";
    // A text that should stay the same cannot be waited for, so the timers get time to run and
    // make a wrong change visible before the check.
    ASSERT_TRUE (letTimersRun (33)); // the first strip has looked at the pointer since

    EXPECT_EQ (first->getTooltipPanel().getShownText(), juce::String ("Open the plugin settings"))
        << "hovering the other editor changed this editor's strip";
    firstWindow.savePicture ("editor-shell-tooltip-other-editor-hovered");
    secondWindow.savePicture ("editor-shell-tooltip-hovered-editor");
}
} // namespace
