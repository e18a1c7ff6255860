// Every text a user reads on each screen of the editor, as drawn, and every tooltip as the
// tooltip strip shows it with the pointer resting on the control.
#include "FirstStartSupport.h"

namespace
{
using namespace zorv::test;

// Reads back the words each editor screen draws and the tooltip strip shows, and compares them
// with the exact wording expected. Tooltip checks first gather rows of a control and its expected
// text, then one hovering pass moves the pointer over them and reads the strip. Screen checks open
// a dialog with a click, make sure it is visible, and compare textsOf with a list put through
// withoutSpaces. Tests on FirstStart begin at the main screen of a new processor, so they open
// what they need themselves. The last test builds its own processor over folders without presets.
struct TipRow
{
    // Not owned: it points into the live editor, so rows must not outlive it. A null is caught
    // before the pointer is used.
    juce::Component* control;
    // The exact text expected; an empty string means the strip must show nothing over this
    // control.
    juce::String tooltip;
};

/** Rests the pointer on each control in turn and reads the strip. */
void expectStripTexts (FirstStart& f, const std::vector<TipRow>& rows)
{
    // The null check below returns from this helper only: the remaining rows are skipped, but the
    // calling test carries on.
    for (const auto& row : rows)
    {
        // Every row fails at the same source line, so the trace is what tells which control was
        // under the pointer. It also covers failures reported inside stripTextOver.
        SCOPED_TRACE ("hovering for \"" + row.tooltip + "\"");
        ASSERT_NE (row.control, nullptr);
        // No point is given, so the pointer rests on the control's centre. A child lying over that
        // spot would be hovered instead, which is why a knob is entered by its parts.
        EXPECT_EQ (f.stripTextOver (*row.control), row.tooltip);
    }
}

/** The three parts of a knob under the pointer: the dial, its name and its value. */
void addKnob (std::vector<TipRow>& rows, tovi::params::Knob& knob, const char* tooltip)
{
    // The casts give the list a single element type, since the slider and the labels are of
    // different classes. Each knob adds three rows with the same tooltip.
    for (auto* part : { static_cast<juce::Component*> (&knob.slider), static_cast<juce::Component*> (&knob.nameLabel),
                        static_cast<juce::Component*> (&knob.valueLabel) })
        rows.push_back ({ part, tooltip });
}

// Button i is paired with tooltips[i], so the texts must be given in the order of the buttons.
void addButtons (std::vector<TipRow>& rows, tovi::ParameterChoiceButtons& buttons, const juce::StringArray& tooltips)
{
    // Without this check a button beyond the end of the list would go unhovered. On a mismatch the
    // set adds no rows, the failure is recorded, and the other controls are still read.
    ASSERT_EQ (buttons.getNumButtons(), tooltips.size());
    for (int i = 0; i < tooltips.size(); ++i)
        rows.push_back ({ buttons.getButton (i), tooltips[i] });
}

// In the order of the filter type index, so entry 3 is Peak and entry 6 is Low Pass. Both panels
// use this list, and their type buttons must keep the same order.
const juce::StringArray filterTypeTips { "High Pass / Low Cut", "Low Shelf", "Band Pass", "Peak", "Band Reject",
                                         "High Shelf", "Low Pass / High Cut" };

//==============================================================================
TEST_F (FirstStart, TheTooltipStripNamesEveryControlOfTheMainScreen)
{
    auto& bar = editor->getTopBar();
    auto& filter = editor->getFilterPanel();
    auto& modulator = editor->getModulatorPanel();

    std::vector<TipRow> rows {
        { &bar.productLabel, "" },
        { &bar.browserButton, "Open the preset browser" },
        { &bar.presetSelector, "Select a preset" },
        { &bar.previousButton, "Previous preset" },
        { &bar.nextButton, "Next preset" },
        { &bar.saveButton, "Save the current state as a preset" },
        { &bar.manualButton, "Open the user manual" },
        { &bar.settingsButton, "Open the plugin settings" },
        { &bar.bypassButton, "Bypass the processing" },
        { &editor->getGraph(), "Graph: The current filter shape, or the modulator EQ shape if enabled and previewing" },
    };

    // The modulator's Freq, Q and Gain knobs are disabled at a first start, while its EQ is off,
    // and must still give their tooltips.
    const std::pair<tovi::params::Knob*, const char*> knobs[] {
        { &filter.freqKnob, "Frequency: The frequency of the filter" },
        { &filter.qKnob, "Q: Set the Q of the filter" },
        { &filter.gainKnob, "Gain: Set the gain of the shelf and peak filters" },
        { &filter.minimumKnob, "Minimum: Set a minimum value for the modulator signal" },
        { &filter.outputKnob, "Output: Apply output gain" },
        { &modulator.attackKnob, "Attack: Set the attack time of the modulator signal" },
        { &modulator.releaseKnob, "Release: Set the release time of the modulator signal" },
        { &modulator.modGainKnob, "Mod Gain: Apply a gain to the modulator signal" },
        { &modulator.modFreqKnob, "Mod Frequency: The frequency of the filter for the modulator signal" },
        { &modulator.modQKnob, "Mod Q: The Q of the filter for the modulator signal" },
        { &modulator.modFilterGainKnob, "Mod Gain: The gain of the shelf and peak filters for the modulator signal" },
    };
    // Eleven knobs of three parts each become 33 rows.
    for (const auto& [knob, tooltip] : knobs)
        addKnob (rows, *knob, tooltip);

    rows.push_back ({ &filter.inverseButton, "Inverse: Inverse the modulator signal" });
    // A label without a tooltip, hovered right after a button that has one: the strip has to
    // clear, and a text left over from "Inverse" would fail here.
    rows.push_back ({ &filter.modulateLabel, "" });
    // Index 2, "All", is the choice lit at a first start; moving a button means moving its text
    // here as well.
    addButtons (rows, filter.midSideButtons, { "Mid: Filter affects mid signal only", "Side: Filter affects side signals only",
                                               "All: Filter applies to the whole signal", "L: Filter affects left channel only",
                                               "R: Filter affects right channel only" });
    addButtons (rows, filter.destinationButtons, { "Freq: Modulator affects the filter frequency", "Q: Modulator affects the filter Q",
                                                   "Gain: Modulator affects the filter gain (shelf and peak filters only)" });
    addButtons (rows, filter.typeButtons, filterTypeTips);

    rows.push_back ({ &modulator.eqButton, "Modulator EQ: EQ the modulator signal before applying the envelope follower" });
    rows.push_back ({ &modulator.sidechainButton, "Enable Sidechain: Use the external sidechain for the modulator signal instead of the input" });
    rows.push_back ({ &modulator.previewButton, "Preview: Preview the modulator signal" });
    addButtons (rows, modulator.typeButtons, filterTypeTips);

    // By now there are 70 rows: 10 from the first list, 33 from knobs, 22 from choice buttons and
    // 5 added singly. They are hovered in that order, so each reading also shows that the strip
    // let go of the one before.
    expectStripTexts (*this, rows);

    // The strip itself carries no tooltip.
    EXPECT_EQ (stripTextOver (editor->getTooltipPanel()), "");
}

// The main screen's labels, captions and read-outs at the first start, as drawn.
TEST_F (FirstStart, TheMainScreenReadsAsWritten)
{
    struct Screen
    {
        const char* name;
        // A reference, so the table reads the editor's own panels and must not outlive the editor.
        juce::Component& component;
        juce::StringArray texts;
    };

    // Read-outs are the parameter defaults as formatted, so a changed default or unit has to be
    // changed here too. In the filter panel "Freq", "Q" and "Gain" stand twice, once as knob names
    // and once as modulation destinations. The filter type buttons contribute no text.
    const Screen screens[] {
        { "top bar", editor->getTopBar(), { "Initial Patch", "Zorv" } },
        { "filter panel", editor->getFilterPanel(),
          { "Filter", "Freq", "Q", "Gain", "5000 Hz", "0.707", "0.0 dB", "Mid", "Side", "All", "L", "R",
            "Modulate", "Freq", "Q", "Gain", "Minimum", "Output", "0.0%", "0.0 dB", "Inverse" } },
        { "modulator panel", editor->getModulatorPanel(),
          { "Modulator", "Attack", "Release", "Mod Gain", "10 ms", "100 ms", "0.0 dB", "EQ", "Sidechain",
            "Freq", "Q", "Gain", "5000 Hz", "0.707", "0.0 dB" } },
    };

    for (const auto& screen : screens)
    {
        SCOPED_TRACE (screen.name);
        EXPECT_EQ (textsOf (screen.component), withoutSpaces (screen.texts));
    }

    // The comparisons above do not stop the test, so the picture is saved even when a text
    // differs, which helps to see why.
    savePicture ("zorv-first-start");
}

//==============================================================================
TEST_F (FirstStart, TheSettingsDialogReadsAsWritten)
{
    click (editor->getTopBar().settingsButton);
    auto& dialog = editor->getSettingsModal();
    // Stops here if the click did not open the dialog, as the texts and hover points below need it
    // on screen.
    ASSERT_TRUE (dialog.isVisible());

    // The version is part of the expected text and has to follow each release. With the menu
    // closed, only the chosen scale, "Normal", is read.
    EXPECT_EQ (textsOf (dialog), withoutSpaces ({ "v1.6.0", "Settings", "GUI Scale", "Normal", "Show Log File" }));
    expectStripTexts (*this, { { &dialog.getScaleBox(), "" }, { &dialog.getShowLogFileButton(), "" } });

    // The scale menu offers the six scales, in order.
    ASSERT_TRUE (input.click (dialog.getScaleBox()));
    // The menu may take a moment to come up, so each item is waited for instead of being looked up
    // once.
    for (const auto* item : { "Tiny", "Small", "Normal", "Big", "Bigger", "Massive" })
        EXPECT_TRUE (waitUntil ([&] { return UserInput::findMenuItem (item) != nullptr; })) << "no menu item " << item;
    savePicture ("zorv-first-start-settings");
    // Open menus belong to the whole process, not to this editor, so the menu is closed before the
    // fixture is taken down.
    juce::PopupMenu::dismissAllActiveMenus();
}

// The save dialog, the toast of a saved preset, and the question before a preset is
// overwritten.
TEST_F (FirstStart, TheSaveDialogTheToastAndTheOverwriteQuestionReadAsWritten)
{
    auto& dialog = editor->getSavePresetModal();
    click (editor->getTopBar().saveButton);
    ASSERT_TRUE (dialog.isVisible());
    // The fields are all empty at a first start, so only the title, the captions and the buttons
    // are read.
    EXPECT_EQ (textsOf (dialog), withoutSpaces ({ "Save Preset", "Name", "Description", "Categories", "Author", "Cancel", "Save" }));

    // Keys go to whatever holds the keyboard focus, so the name field has to be clicked before
    // typing.
    click (dialog.getNameEditor());
    typeKeys ("Mine");
    click (dialog.getSaveButton());
    ASSERT_TRUE (waitUntil ([&] { return ! dialog.isVisible(); })) << "the dialog never closed";

    auto& toasts = processor->getToastManager();
    // Exactly one toast must be up before getToast (0) is dereferenced.
    ASSERT_EQ (toasts.getNumToasts(), 1);
    auto& toast = *toasts.getToast (0);
    EXPECT_EQ (textsOf (toast), withoutSpaces ({ "Preset saved", "DISMISS" }));
    savePicture ("zorv-first-start-saved-toast");
    // The click is placed by measure, 35 pixels in from the right edge and halfway down: a toast
    // 300 wide and 40 high would be clicked at (265, 20). A new toast layout may need a new
    // offset.
    ASSERT_TRUE (input.click (toast, { toast.getWidth() - 35, toast.getHeight() / 2 })); // on "DISMISS"
    // The toast has to be gone before the second save, since the count at the end must speak for
    // that save alone.
    ASSERT_TRUE (waitUntil ([&] { return toasts.getNumToasts() == 0; })) << "the toast stayed";

    // Saving again under the same name asks first; the user cancels with the escape key.
    click (editor->getTopBar().saveButton);
    ASSERT_TRUE (dialog.isVisible());
    // The dialog comes back with the saved name filled in. That is what makes the next save
    // collide; with another name no question would come.
    ASSERT_EQ (dialog.getNameEditor().getText(), "Mine");

    // Answers the question from a timer, which works whether the click on Save returns at once or
    // only after the question has been answered.
    struct QuestionReader : juce::Timer
    {
        void timerCallback() override
        {
            // Index 0 is the frontmost modal component. With none open, or one that is not an
            // alert, the cast gives null and the next tick tries again.
            if (auto* alert = dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0)))
            {
                // Stopped before anything else, so that no later tick reads or answers a second
                // time.
                stopTimer();
                // Both texts are copied before the escape key is sent, because the alert may be
                // gone once it has been answered.
                title = alert->getName();
                description = alert->getDescription();
                UserInput::key (*alert, juce::KeyPress (juce::KeyPress::escapeKey));
            }
        }

        // The title also serves as the signal that the question came: it starts empty, and the
        // test waits for it to be filled.
        juce::String title, description;
    } question;

    // Must run before the click, or a question that holds up the click would never be answered. It
    // looks every 20 milliseconds until it finds the alert.
    question.startTimer (20);
    click (dialog.getSaveButton());
    ASSERT_TRUE (waitUntil ([&] { return question.title.isNotEmpty(); })) << "no question came";
    EXPECT_EQ (question.title, "Overwite Preset?");
    // What a screen reader says of it: its title and its message.
    EXPECT_EQ (question.description, "Overwite Preset?. A preset already exists with that name. Would you like to overwrite it?");
    EXPECT_TRUE (dialog.isVisible()); // cancelled: nothing saved
    // The first toast was dismissed, so one seen here could only come from the cancelled save.
    EXPECT_EQ (toasts.getNumToasts(), 0);
}

//==============================================================================
TEST_F (FirstStart, ThePresetBrowserReadsAsWritten)
{
    click (editor->getTopBar().browserButton);
    auto& browser = editor->getPresetBrowser();
    ASSERT_TRUE (browser.isVisible());
    auto& table = browser.getTable();

    // Counts visible columns only. The index lookup below passes true as well, so that 0, 1 and 2
    // mean the same columns in both calls even when a hidden one lies between them.
    auto header = table.getTableBox().getHeader().getNumColumns (true);
    juce::StringArray columns;
    for (int i = 0; i < header; ++i)
        columns.add (table.getTableBox().getHeader().getColumnName (table.getTableBox().getHeader().getColumnIdOfIndex (i, true)));
    EXPECT_EQ (columns, (juce::StringArray { "Name", "Author", "Categories" })); // too narrow for the description
    // The names held by the header are now compared with those it draws.
    EXPECT_EQ (textsOf (table.getTableBox().getHeader()), withoutSpaces (columns));

    EXPECT_EQ (textsOf (browser.getCategoryLabel()), withoutSpaces ({ "Category Filter" }));
    EXPECT_EQ (textsOf (browser.getShowToggle()), withoutSpaces ({ "Show", "Hide" }));
    EXPECT_EQ (textsOf (browser.getMatchToggle()), withoutSpaces ({ "All", "Any" }));
    EXPECT_EQ (textsOf (browser.getRandomButton()), withoutSpaces ({ "Random" }));
    // Expected texts are built from the current preset, so rewording that preset does not break
    // this test; only the layout around it is fixed, such as "by " before the author.
    const auto current = processor->getPresetManager().getCurrentPreset();
    EXPECT_EQ (textsOf (browser.getDisplay()), withoutSpaces ({ current.name, "by " + current.author, "Categories",
                                                                current.categories.joinIntoString (", "), "Description",
                                                                current.description }));

    // The first badge is dereferenced next, so an empty list has to stop the test here.
    ASSERT_FALSE (browser.getBadges().isEmpty());
    auto& badge = *browser.getBadges().getFirst();
    // The badge's own text is put into its expected tooltip: one reading "Bass" must give "Show
    // only presets with a category of 'Bass'".
    expectStripTexts (*this, {
        { &browser.getRandomButton(), "Random Preset: Select a random preset from the list" },
        { &browser.getShowToggle().getFirstOption(), "Show: Show any presets which match the filter" },
        { &browser.getShowToggle().getSecondOption(), "Hide: Hide any presets which match the filter" },
        { &browser.getMatchToggle().getFirstOption(), "All: Presets must match all categories" },
        { &browser.getMatchToggle().getSecondOption(), "Any: Presets can match any category" },
        { &badge, "Category Filter: Show only presets with a category of '" + badge.getText()
                      + "'. Multiple filters can be selected. Right click to clear filters." },
    });
    savePicture ("zorv-first-start-browser");

    // The user folder holds nothing yet: choosing it shows the empty table's message.
    auto& view = browser.getTree().getTreeView();
    juce::TreeViewItem* user = nullptr;
    // Only rows currently shown in the tree are searched, so "User" must be reachable without
    // opening a parent. Items of another type are skipped by the cast.
    for (int row = 0; row < view.getNumRowsInTree(); ++row)
        if (auto* item = dynamic_cast<tarsik::PresetTreeItem*> (view.getItemOnRow (row)); item != nullptr && item->getText() == "User")
            user = item;
    ASSERT_NE (user, nullptr);
    // With true, the position is relative to the tree view itself and takes scrolling into
    // account, which matches the component the click is sent to.
    const auto area = user->getItemPosition (true);
    // For an item at x 0, y 24 and height 24 the click lands at (30, 36).
    ASSERT_TRUE (input.click (view, { area.getX() + 30, area.getCentreY() }));
    // The factory folder listed presets until now, so an empty list shows that the choice took
    // effect.
    ASSERT_TRUE (waitUntil ([&] { return table.getListed().isEmpty(); })) << "the user folder was never chosen";
    auto& tableBox = table.getTableBox();
    // Makes the table take up the changed row count now, so that the row asked for next exists.
    tableBox.updateContent();
    // The message is a row of its own: row 0 has a component although no preset is listed.
    ASSERT_NE (tableBox.getComponentForRowNumber (0), nullptr);
    EXPECT_EQ (textsOf (*tableBox.getComponentForRowNumber (0)), withoutSpaces ({ "No presets found" }));
    savePicture ("zorv-first-start-browser-user");
}
} // namespace

namespace
{
// An installation without its factory presets: the first editor opens on the toast that says so.
TEST (FirstStartWithoutFactoryPresets, TheEditorOpensOnTheToastThatSaysSo)
{
    // Declared first and so destroyed last: the processor and editor must not outlive the folder
    // overrides. Nothing is installed in these folders, which is what brings up the toast.
    PrivateFolders emptyFolders;
    auto processor = makeProcessor (48000.0);
    // Owned here and declared after the processor, so the editor is deleted before the processor
    // it belongs to. No window is opened, and the test does not ask for a display.
    std::unique_ptr<Editor> editor (dynamic_cast<Editor*> (processor->createEditor()));
    ASSERT_NE (editor, nullptr);

    auto& toasts = processor->getToastManager();
    // Guards getToast (0) below, and also shows that the missing presets are reported once.
    ASSERT_EQ (toasts.getNumToasts(), 1);
    EXPECT_TRUE (toasts.isVisible());
    EXPECT_EQ (textsOf (*toasts.getToast (0)),
               withoutSpaces ({ "ERROR: No factory presets found! Please reinstall the plugin.", "DISMISS" }));
    saveArtefact (editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f), "zorv-first-start-no-factory-presets.png");
}
} // namespace
