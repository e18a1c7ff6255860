// What a user meets at the very first start, before touching anything: the controls, the
// interface scale and the fields of each dialog as they first open.
#include "FirstStartSupport.h"

namespace
{
using namespace zorv::test;

int litButton (tovi::ParameterChoiceButtons& buttons)
{
    int lit = -1;
    for (int i = 0; i < buttons.getNumButtons(); ++i)
        if (buttons.getButton (i)->getToggleState())
            lit = lit == -1 ? i : -2; // more than one lit
    return lit;
}

TEST_F (FirstStart, EveryControlShowsItsDefault)
{
    ASSERT_FALSE (settingsOnDisk().exists()); // a first start: nothing stored yet

    auto& bar = editor->getTopBar();
    auto& filter = editor->getFilterPanel();
    auto& modulator = editor->getModulatorPanel();

    // Choices, as lit buttons: filter types 0 High pass ... 3 Peak ... 6 Low pass.
    const std::pair<const char*, std::pair<tovi::ParameterChoiceButtons*, int>> choices[] {
        { "filter type Peak", { &filter.typeButtons, 3 } },
        { "mid/side All", { &filter.midSideButtons, 2 } },
        { "destination Freq", { &filter.destinationButtons, 0 } },
        { "modulator filter type Peak", { &modulator.typeButtons, 3 } },
    };
    for (const auto& [what, row] : choices)
        EXPECT_EQ (litButton (*row.first), row.second) << what;

    // Switches: on or off.
    const std::pair<const char*, std::pair<juce::Button*, bool>> switches[] {
        { "Inverse off", { &filter.inverseButton, false } },
        { "EQ off", { &modulator.eqButton, false } },
        { "Sidechain off", { &modulator.sidechainButton, false } },
        { "preview off", { &modulator.previewButton, false } },
        { "processing on", { &bar.bypassButton, true } },
        { "browser closed", { &bar.browserButton, false } },
    };
    for (const auto& [what, row] : switches)
        EXPECT_EQ (row.first->getToggleState(), row.second) << what;

    // The modulator's filter waits for its EQ; the first preset has nothing before it.
    const std::pair<const char*, std::pair<juce::Component*, bool>> enabled[] {
        { "mod Freq", { &modulator.modFreqKnob, false } },
        { "mod Q", { &modulator.modQKnob, false } },
        { "mod Gain", { &modulator.modFilterGainKnob, false } },
        { "mod filter types", { &modulator.typeButtons, false } },
        { "Gain of the peak", { &filter.gainKnob, true } },
        { "previous preset", { &bar.previousButton, false } },
        { "next preset", { &bar.nextButton, true } },
    };
    for (const auto& [what, row] : enabled)
        EXPECT_EQ (row.first->isEnabled(), row.second) << what;

    EXPECT_EQ (bar.presetSelector.getText(), "Initial Patch");
    EXPECT_EQ (bar.presetSelector.getSelectedId(), 1);

    // Normal scale: the window is the editor's own size.
    EXPECT_EQ (editor->getScreenBounds().getWidth(), 600);
    EXPECT_EQ (editor->getScreenBounds().getHeight(), 630);
}

TEST_F (FirstStart, DialogsOpenWithTheirFirstStartFields)
{
    ASSERT_FALSE (settingsOnDisk().exists());

    click (editor->getTopBar().settingsButton);
    auto& settings = editor->getSettingsModal();
    ASSERT_TRUE (settings.isVisible());
    EXPECT_EQ (settings.getScaleBox().getSelectedId(), 3);
    EXPECT_EQ (settings.getScaleBox().getText(), "Normal");
    ASSERT_TRUE (input.click (*editor, { 20, 500 })); // on the dimmed area: closes it
    ASSERT_TRUE (waitUntil ([&] { return ! settings.isVisible(); })) << "the settings stayed open";

    // The initial patch gives no name, and no author was stored yet.
    click (editor->getTopBar().saveButton);
    auto& save = editor->getSavePresetModal();
    ASSERT_TRUE (save.isVisible());
    for (auto* field : { &save.getNameEditor(), &save.getDescriptionEditor(), &save.getCategoriesEditor(), &save.getAuthorEditor() })
        EXPECT_EQ (field->getText(), "");
    click (save.getCancelButton());
    ASSERT_FALSE (save.isVisible());

    // The browser opens on the factory folder, showing every preset, with no category chosen.
    click (editor->getTopBar().browserButton);
    auto& browser = editor->getPresetBrowser();
    ASSERT_TRUE (browser.isVisible());
    EXPECT_TRUE (editor->getTopBar().browserButton.getToggleState());
    auto* chosen = browser.getTree().getTreeView().getSelectedItem (0);
    ASSERT_NE (chosen, nullptr);
    EXPECT_EQ (dynamic_cast<tarsik::PresetTreeItem&> (*chosen).getText(), "Factory");
    for (auto* toggle : { &browser.getShowToggle(), &browser.getMatchToggle() }) // "Show" and "All" chosen and lit
    {
        SCOPED_TRACE (toggle->getFirstOption().getText());
        EXPECT_TRUE (toggle->getState());
        EXPECT_TRUE (toggle->getFirstOption().isSelected());
        EXPECT_FALSE (toggle->getSecondOption().isSelected());
    }
    EXPECT_TRUE (browser.getSelectedCategories().isEmpty());
    for (auto* badge : browser.getBadges())
        EXPECT_FALSE (badge->isSelected()) << badge->getText();
    EXPECT_EQ (browser.getTable().getNumPresetRows(), processor->getPresetManager().getNumPresets());
    EXPECT_TRUE (browser.getRandomButton().isEnabled());

    // Looking round stores nothing.
    EXPECT_FALSE (settingsOnDisk().exists());
}
} // namespace
