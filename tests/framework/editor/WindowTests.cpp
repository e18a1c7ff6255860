// The editor shell in windows on a display, driven with real mouse and key events sent
// through the window peers; pictures of each screen go to <build>/artefacts.
#include "EditorTestSupport.h"

#include "framework/editor/GuiScale.h"
#include "framework/editor/ManualOpener.h"

using namespace zorv::test;

namespace
{
/** The first component on screen (menus included) whose accessible title is the text. */
juce::Component* findOnScreen (const juce::String& title, juce::AccessibilityRole role)
{
    std::function<juce::Component* (juce::Component&)> search = [&] (juce::Component& c) -> juce::Component*
    {
        if (c.isShowing())
            if (auto* handler = c.getAccessibilityHandler())
                if (handler->getRole() == role && handler->getTitle() == title)
                    return &c;

        for (auto* child : c.getChildren())
            if (auto* found = search (*child))
                return found;

        return nullptr;
    };

    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* found = search (*desktop.getComponent (i)))
            return found;

    return nullptr;
}

juce::Component* waitForMenuItem (const juce::String& title)
{
    juce::Component* item = nullptr;
    pumpUntil ([&] { return (item = findOnScreen (title, juce::AccessibilityRole::menuItem)) != nullptr; }, 2000);
    return item;
}

/** One try at opening a combo box's menu with a click and picking an item, through
    submenus when given; false when a menu closed on its own (another window took the
    focus) before the pick. */
bool tryPickFromMenu (juce::ComboBox& box, const juce::StringArray& path)
{
    Input::clickCentre (box);

    for (int i = 0; i < path.size(); ++i)
    {
        if (waitForMenuItem (path[i]) == nullptr)
            return false;

        pump (300); // menus ignore clicks in their first moments

        juce::Component::SafePointer<juce::Component> item (findOnScreen (path[i], juce::AccessibilityRole::menuItem));
        if (item == nullptr)
            return false;

        const auto centre = item->getLocalBounds().getCentre();
        Input::move (*item, centre.translated (-20, 0));
        pump (50);
        if (item == nullptr)
            return false;
        Input::move (*item, centre);
        pump (50);
        if (item == nullptr)
            return false;

        if (i < path.size() - 1)
        {
            pump (300); // the submenu opens on hover
            continue;
        }

        Input::send (*item, centre, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
        pump (30);
        if (item != nullptr)
            Input::send (*item, centre, {});
        pump (30);
    }

    pumpUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; }, 2000);
    return true;
}

/** Picks from a combo box's menu, trying again when the menu closed on its own. */
void pickFromMenu (juce::ComboBox& box, const juce::StringArray& path)
{
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        if (tryPickFromMenu (box, path))
            return;

        juce::PopupMenu::dismissAllActiveMenus();
        pump (200);
        if (auto* window = box.getTopLevelComponent())
            window->toFront (true);
        pump (200);
    }

    ADD_FAILURE() << "could not pick " << path.joinIntoString (" > ") << " from the menu";
}

struct EditorWindow : ShellFixture
{
    void SetUp() override
    {
        if (! hasDisplay())
            GTEST_SKIP() << "needs a display with a window manager";

        // These tests move the display's one pointer and focus: one test process at a time.
        ASSERT_TRUE (displayLock.enter (120000));
    }

    void TearDown() override { displayLock.exit(); }

    juce::InterProcessLock displayLock { getDisplayLockName() };

    juce::String currentPresetName() { return processor->getPresetManager().getCurrentPreset().name; }
};

//==============================================================================
TEST_F (EditorWindow, OpensAtEveryScale)
{
    struct Case { juce::String text; double factor; };
    std::vector<Case> cases { { "default", 1.0 } };
    for (const auto& choice : tarsik::GuiScale::choices)
        cases.push_back ({ choice.text, choice.factor });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        if (c.text != "default")
            writeSettings (juce::String (c.factor));
        processor->getSettingsFile().reload();

        auto editor = openEditor();
        HostWindow window (*editor);
        pump (100);

        EXPECT_EQ (editor->getWidth(), 600);
        EXPECT_EQ (editor->getHeight(), 630);
        EXPECT_FLOAT_EQ (transformScale (*editor), (float) c.factor);
        EXPECT_EQ (window.getWidth(), juce::roundToInt (600 * c.factor));
        EXPECT_NEAR (window.getHeight(), 630 * c.factor, 1.0); // 472.5 at 0.75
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
    ASSERT_GT (count, 3);

    auto editor = openEditor();
    auto window = std::make_unique<HostWindow> (*editor);
    auto* bar = &editor->getTopBar();
    pump (100);

    // Pick a preset from the menu.
    pickFromMenu (bar->presetSelector, { "Creative", "Envelope Filter" });
    EXPECT_EQ (currentPresetName(), "Envelope Filter");
    EXPECT_EQ (bar->presetSelector.getText(), "Envelope Filter");

    // Step next and previous; the buttons disable at the ends.
    const auto picked = presets.getCurrentPresetIndex();
    Input::clickCentre (bar->nextButton);
    EXPECT_EQ (presets.getCurrentPresetIndex(), picked + 1);
    Input::clickCentre (bar->previousButton);
    EXPECT_EQ (presets.getCurrentPresetIndex(), picked);

    for (int i = 0; i < count && bar->nextButton.isEnabled(); ++i)
        Input::clickCentre (bar->nextButton);
    EXPECT_EQ (presets.getCurrentPresetIndex(), count - 1);
    EXPECT_FALSE (bar->nextButton.isEnabled());
    Input::clickCentre (bar->nextButton); // disabled: nothing happens
    EXPECT_EQ (presets.getCurrentPresetIndex(), count - 1);

    for (int i = 0; i < count && bar->previousButton.isEnabled(); ++i)
        Input::clickCentre (bar->previousButton);
    EXPECT_EQ (presets.getCurrentPresetIndex(), 0);
    EXPECT_FALSE (bar->previousButton.isEnabled());
    EXPECT_TRUE (bar->nextButton.isEnabled());

    // Save the state as a new preset.
    Input::clickCentre (bar->saveButton);
    auto& dialog = editor->getSavePresetModal();
    ASSERT_TRUE (dialog.isVisible());
    EXPECT_EQ (dialog.getNameEditor().getText(), ""); // the initial patch gives no name

    Input::clickCentre (dialog.getNameEditor());
    Input::type (*window, "My Flow 2");
    Input::clickCentre (dialog.getCategoriesEditor());
    Input::type (*window, "Bass, Drums 9");
    EXPECT_EQ (dialog.getNameEditor().getText(), "My Flow 2");
    EXPECT_EQ (dialog.getCategoriesEditor().getText(), "Bass,Drums");
    window->savePicture ("editor-shell-save-dialog");

    // An outside click keeps the dialog open.
    Input::click (*editor, { 30, 300 });
    EXPECT_TRUE (dialog.isVisible());

    Input::clickCentre (dialog.getSaveButton());
    pump (50);
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_EQ (currentPresetName(), "My Flow 2");
    EXPECT_EQ (bar->presetSelector.getText(), "My Flow 2");

    auto& toasts = processor->getToastManager();
    ASSERT_GT (toasts.getNumToasts(), 0);
    EXPECT_EQ (toasts.getToast (toasts.getNumToasts() - 1)->message, "Preset saved");
    EXPECT_TRUE (toasts.isVisible());
    window->savePicture ("editor-shell-preset-saved");

    // Close and reopen: the saved preset is still selected.
    window.reset();
    editor.reset();
    pump (20);
    editor = openEditor();
    window = std::make_unique<HostWindow> (*editor);
    bar = &editor->getTopBar();
    pump (50);
    EXPECT_EQ (bar->presetSelector.getText(), "My Flow 2");
    EXPECT_EQ (bar->presetSelector.getSelectedId(), presets.getCurrentPresetIndex() + 1);

    // A second editor of this processor and an editor of another instance.
    auto second = openEditor();
    HostWindow secondWindow (*second);
    secondWindow.setTopLeftPosition (700, 40);
    DynamicEqAudioProcessor otherInstance;
    ShellTestEditor otherEditor (otherInstance);
    HostWindow otherWindow (otherEditor);
    otherWindow.setTopLeftPosition (40, 700);
    juce::Thread::sleep (1100); // file times have whole seconds: let the next save be a later one
    pump (50);

    Input::clickCentre (bar->settingsButton);
    auto& settings = editor->getSettingsModal();
    ASSERT_TRUE (settings.isVisible());
    EXPECT_EQ (settings.getVersionLabel().getText(), "v1.6.0");
    window->savePicture ("editor-shell-settings");

    pickFromMenu (settings.getScaleBox(), { "Massive" });
    EXPECT_EQ (scaleOnDisk(), "2.0");
    EXPECT_FLOAT_EQ (transformScale (*editor), 2.0f);
    EXPECT_TRUE (pumpUntil ([&] { return transformScale (*second) == 2.0f; }, 1000));
    EXPECT_TRUE (pumpUntil ([&] { return transformScale (otherEditor) == 2.0f; }, 2500));
    EXPECT_EQ (otherEditor.getSettingsModal().getScaleBox().getText(), "Massive");
    EXPECT_EQ (window->getWidth(), 1200);
    EXPECT_EQ (secondWindow.getWidth(), 1200);
    window->savePicture ("editor-shell-settings-massive");

    // The other two windows are done with. At this size they lie over the settings, where
    // the pointer goes next: the window system would hand the pointer to them, between the
    // clicks sent to this window.
    secondWindow.setVisible (false);
    otherWindow.setVisible (false);

    // Let the window manager finish moving and resizing the window before the next click.
    EXPECT_TRUE (pumpUntil ([&] { return window->getPeer()->getBounds().getWidth() == 1200; }, 2000));
    pump (300);

    // "Show Log File" hands the log's location to the opener as one argument.
    juce::Logger::writeToLog ("a line, so that the log exists");
    const auto log = tarsik::getLogFile();
    ASSERT_TRUE (log.existsAsFile());
    {
        LauncherLog launches;
        // A slow build (the sanitizers) may take a while over the click; a lost one is repeated.
        for (int attempt = 0; attempt < 5 && launches.commands.empty(); ++attempt)
        {
            Input::clickCentre (settings.getShowLogFileButton());
            pumpUntil ([&] { return ! launches.commands.empty(); }, 2500);
        }
        ASSERT_EQ (launches.commands.size(), 1u);
        EXPECT_EQ (launches.commands[0], (juce::StringArray { "xdg-open", log.getParentDirectory().getFullPathName() }));
        EXPECT_TRUE (log.getFullPathName().contains ("user data"));
    }

    // A click on the dimmed area closes the settings.
    Input::click (*editor, { 20, 500 });
    EXPECT_FALSE (settings.isVisible());
}

TEST_F (EditorWindow, KeyPressesPassThroughToTheHost)
{
    auto editor = openEditor();
    HostWindow window (*editor);
    editor->content.setWantsKeyboardFocus (true);
    pump (50);

    Input::clickCentre (editor->content);
    editor->content.grabKeyboardFocus();
    pump (20);
    ASSERT_TRUE (editor->content.hasKeyboardFocus (false));

    EXPECT_TRUE (Input::key (window, juce::KeyPress (juce::KeyPress::spaceKey, {}, ' ')));
    EXPECT_TRUE (Input::key (window, juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0)));
    ASSERT_EQ (window.keysSeen.size(), 2);
    EXPECT_EQ (window.keysSeen[0].getKeyCode(), juce::KeyPress::spaceKey);
}

TEST_F (EditorWindow, TooltipStripShowsTheHoveredTopBarButton)
{
    auto editor = openEditor();
    HostWindow window (*editor);
    pump (100);

    auto& save = editor->getTopBar().saveButton;
    EXPECT_TRUE (pumpUntil ([&]
    {
        Input::move (save, { 5, 5 });
        return editor->getTooltipPanel().getShownText() == "Save the current state as a preset";
    }, 2000));
    window.savePicture ("editor-shell-tooltip");
}
} // namespace
