/*
 * Checks the editor's fixed layout, its tooltips, and which controls are enabled for given
 * parameter values. Each test gets a fresh processor and editor from EditorFixture and works
 * without opening a window: geometry is read straight from the components, and the mouse is stood
 * in for by looking up the component at a point. The state tests write parameters to the
 * processor, run the posted messages so that the editor can update its controls, and then read the
 * enabled flags. Expected states stand in a table with one row per case, and a last test covers
 * changes within one editor's lifetime.
 */
#include "tests/Plugins/Zorv/EditorTestSupport.h"

namespace
{
using namespace zorv::test;

//==============================================================================
TEST_F (EditorFixture, LaysOutGraphAndPanelsInTheContentArea)
{
    // The fixture fills this from a dynamic_cast, so it is null if the processor creates another
    // kind of editor; the assertion ends the test before the pointer is used.
    ASSERT_NE (editor, nullptr);
    EXPECT_TRUE (processor->hasEditor());
    EXPECT_EQ (editor->getWidth(), 600);
    EXPECT_EQ (editor->getHeight(), 630);
    // The areas must join without a gap: the graph ends at 38 + 192 = 230, where both panels
    // start, and the panels end at 230 + 370 = 600, which leaves 30 of the 630 pixels below them.
    EXPECT_EQ (editor->getGraph().getBounds(), juce::Rectangle<int> (0, 38, 600, 192));
    EXPECT_EQ (editor->getModulatorPanel().getBounds(), juce::Rectangle<int> (0, 230, 300, 370));
    EXPECT_EQ (editor->getFilterPanel().getBounds(), juce::Rectangle<int> (300, 230, 300, 370));
    EXPECT_EQ (editor->getModulatorPanel().getName(), "Modulator");
    EXPECT_EQ (editor->getFilterPanel().getName(), "Filter");
    // Relative to the graph, not the editor, so the origin is 0, 0 and the display fills the graph
    // completely.
    EXPECT_EQ (editor->getGraph().analyserDisplay.getBounds(), juce::Rectangle<int> (0, 0, 600, 192));
    EXPECT_EQ (editor->getGraph().analyserDisplay.getTooltip(),
               "Graph: The current filter shape, or the modulator EQ shape if enabled and previewing");
    EXPECT_EQ (editor->getGraph().filterSource, processor.get());
    EXPECT_TRUE (processor->isEditorOpen());

    // A host scale of 1.5: the same layout, 900 x 945 physical pixels.
    editor->setScaleFactor (1.5f);
    // getBoundsInParent includes the component's transform, so it shows the scale (600 * 1.5 =
    // 900, 630 * 1.5 = 945), while the children's own bounds stay in unscaled units.
    EXPECT_EQ (editor->getBoundsInParent().getWidth(), 900);
    EXPECT_EQ (editor->getBoundsInParent().getHeight(), 945);
    EXPECT_EQ (editor->getGraph().getBounds(), juce::Rectangle<int> (0, 38, 600, 192));
    EXPECT_EQ (editor->getFilterPanel().getBounds(), juce::Rectangle<int> (300, 230, 300, 370));
}

TEST_F (EditorFixture, FilterPanelLayout)
{
    auto& panel = editor->getFilterPanel();
    // In the panel's own coordinates: of its 300 x 370 pixels, 20 stay free at the left, right and
    // bottom, and 60 at the top.
    EXPECT_EQ (panel.getContentBounds(), juce::Rectangle<int> (20, 60, 260, 290));

    // Only the row and the size are fixed here; the horizontal spacing of the knobs is left open.
    for (auto* knob : { &panel.freqKnob, &panel.qKnob, &panel.gainKnob })
    {
        EXPECT_EQ (knob->getY(), 60);
        EXPECT_EQ (knob->getHeight(), 100);
        EXPECT_EQ (knob->getWidth(), 60);
    }
    EXPECT_EQ (panel.typeButtons.getBounds(), juce::Rectangle<int> (20, 170, 260, 20));
    EXPECT_EQ (panel.midSideButtons.getBounds(), juce::Rectangle<int> (20, 200, 260, 20));
    // This knob row ends at 345, just inside the content area, whose bottom is 60 + 290 = 350.
    EXPECT_EQ (panel.minimumKnob.getY(), 245);
    EXPECT_EQ (panel.minimumKnob.getBottom(), 345);
    EXPECT_EQ (panel.destinationButtons.getHeight(), 60);
    EXPECT_EQ (panel.destinationButtons.getWidth(), 60);
    EXPECT_EQ (panel.modulateLabel.getText(), "Modulate");
    EXPECT_EQ (panel.freqKnob.slider.getTooltip(), "Frequency: The frequency of the filter");
}

TEST_F (EditorFixture, ModulatorPanelLayout)
{
    auto& panel = editor->getModulatorPanel();
    // withX (0) blanks out the horizontal position, so one rectangle checks the y, width and
    // height of the whole row.
    for (auto* knob : { &panel.attackKnob, &panel.releaseKnob, &panel.modGainKnob })
        EXPECT_EQ (knob->getBounds().withX (0), juce::Rectangle<int> (0, 60, 60, 100));
    EXPECT_EQ (panel.eqButton.getBounds().withX (0), juce::Rectangle<int> (0, 180, 100, 20));
    EXPECT_EQ (panel.sidechainButton.getBounds().withX (0), juce::Rectangle<int> (0, 180, 100, 20));
    for (auto* knob : { &panel.modFreqKnob, &panel.modQKnob, &panel.modFilterGainKnob })
        EXPECT_EQ (knob->getBounds().withX (0), juce::Rectangle<int> (0, 215, 60, 100));
    EXPECT_EQ (panel.typeButtons.getBounds(), juce::Rectangle<int> (20, 325, 260, 20));
    // The right edge, 255 + 25 = 280, keeps the 20 pixel side margin. The button takes the very
    // place the panel gives for a collapse button, so the two have to move together.
    EXPECT_EQ (panel.previewButton.getBounds(), juce::Rectangle<int> (255, 15, 25, 20));
    EXPECT_EQ (panel.previewButton.getBounds(), panel.getCollapseButtonBounds());
}

// What the tooltip strip shows with the mouse over the middle of each control: the tooltip
// of the component found there.
TEST_F (EditorFixture, EveryControlShowsItsTooltipUnderTheMouse)
{
    editor->setVisible (true); // as a host shows it: only a visible component is found under the mouse
    auto& filter = editor->getFilterPanel();
    auto& modulator = editor->getModulatorPanel();
    // The getButton indices also pin the order of the buttons in each group.
    const std::pair<juce::Component*, const char*> cases[] = {
        { &filter.freqKnob.slider, "Frequency: The frequency of the filter" },
        { &filter.qKnob.slider, "Q: Set the Q of the filter" },
        { &filter.gainKnob.slider, "Gain: Set the gain of the shelf and peak filters" },
        { &filter.minimumKnob.slider, "Minimum: Set a minimum value for the modulator signal" },
        { &filter.outputKnob.slider, "Output: Apply output gain" },
        { &filter.inverseButton, "Inverse: Inverse the modulator signal" },
        { filter.midSideButtons.getButton (0), "Mid: Filter affects mid signal only" },
        { filter.midSideButtons.getButton (1), "Side: Filter affects side signals only" },
        { filter.midSideButtons.getButton (2), "All: Filter applies to the whole signal" },
        { filter.midSideButtons.getButton (3), "L: Filter affects left channel only" },
        { filter.midSideButtons.getButton (4), "R: Filter affects right channel only" },
        { filter.destinationButtons.getButton (0), "Freq: Modulator affects the filter frequency" },
        { filter.destinationButtons.getButton (1), "Q: Modulator affects the filter Q" },
        { filter.destinationButtons.getButton (2), "Gain: Modulator affects the filter gain (shelf and peak filters only)" },
        { &modulator.attackKnob.slider, "Attack: Set the attack time of the modulator signal" },
        { &modulator.releaseKnob.slider, "Release: Set the release time of the modulator signal" },
        { &modulator.modGainKnob.slider, "Mod Gain: Apply a gain to the modulator signal" },
        { &modulator.modFreqKnob.slider, "Mod Frequency: The frequency of the filter for the modulator signal" },
        { &modulator.modQKnob.slider, "Mod Q: The Q of the filter for the modulator signal" },
        { &modulator.modFilterGainKnob.slider, "Mod Gain: The gain of the shelf and peak filters for the modulator signal" },
        { &modulator.eqButton, "Modulator EQ: EQ the modulator signal before applying the envelope follower" },
        { &modulator.sidechainButton, "Enable Sidechain: Use the external sidechain for the modulator signal instead of the input" },
        { &modulator.previewButton, "Preview: Preview the modulator signal" },
    };

    for (const auto& [control, text] : cases)
    {
        SCOPED_TRACE (text);
        ASSERT_NE (control, nullptr);
        // Converts from the control's coordinates to the editor's, through every parent between.
        // The preview button's centre, 12, 10, is 267, 25 in its parent before the parent's own
        // offset is added.
        const auto centre = editor->getLocalPoint (control, control->getLocalBounds().getCentre());
        // Finds the deepest visible component at the point, which may be a child of the control or
        // something lying over it. Only its tooltip is compared, not its identity. Disabled
        // controls are found as well, so the modulator EQ knobs need no parameter change first.
        auto* under = editor->getComponentAt (centre);
        ASSERT_NE (under, nullptr) << "nothing at " << centre.toString();
        auto* client = dynamic_cast<juce::TooltipClient*> (under);
        ASSERT_NE (client, nullptr) << "no tooltip at " << centre.toString();
        EXPECT_EQ (client->getTooltip(), juce::String (text));
    }
}

//==============================================================================
// Which controls are enabled, over the six parameters that decide it.
struct StateCase
{
    const char* name;
    // Applied on top of the defaults, in the parameters' own units rather than normalised, as the
    // 99.9 for modminimum shows.
    std::vector<std::pair<const char*, float>> settings;
    // The rows fill these by position, so reordering them would still compile but silently change
    // what every row expects.
    bool graph, modulatorPanel, filterPanel, gainKnob, modFreqQType, modGainKnob, previewing, eqOff;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// StateCase; otherwise a failure prints the struct's raw bytes.
void PrintTo (const StateCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds only the parameter, because EditorFixture already brings the
// ::testing::Test base.
class ControlStates : public EditorFixture, public ::testing::WithParamInterface<StateCase> {};

TEST_P (ControlStates, FollowTheSixParameters)
{
    const auto& c = GetParam();
    // All settings go in before the messages run once, so the checks see the combined result and
    // no state in between.
    for (const auto& [id, value] : c.settings)
        setParameter (*processor, id, value);
    ASSERT_TRUE (runPostedMessages()); // the editor updates its controls asynchronously

    auto& filter = editor->getFilterPanel();
    auto& modulator = editor->getModulatorPanel();
    EXPECT_EQ (editor->getGraph().isEnabled(), c.graph);
    EXPECT_EQ (modulator.isEnabled(), c.modulatorPanel);
    EXPECT_EQ (filter.isEnabled(), c.filterPanel);
    // isEnabled is also false when a parent is disabled. With "enable" off, the disabled panel is
    // enough to make this false, although the default type leaves the knob enabled.
    EXPECT_EQ (filter.gainKnob.isEnabled(), c.gainKnob);
    EXPECT_EQ (modulator.modFreqKnob.isEnabled(), c.modFreqQType);
    EXPECT_EQ (modulator.modQKnob.isEnabled(), c.modFreqQType);
    EXPECT_EQ (modulator.typeButtons.isEnabled(), c.modFreqQType);
    // The modGainKnob column belongs to this EQ gain knob, not to the panel's own modGainKnob,
    // which is not checked here.
    EXPECT_EQ (modulator.modFilterGainKnob.isEnabled(), c.modGainKnob);
    EXPECT_EQ (editor->getGraph().previewing, c.previewing);
    EXPECT_EQ (editor->getGraph().modulatorEqOff, c.eqOff);
    // Has no column because it holds in every row, even with "enable" off, where all the other
    // controls checked here are disabled.
    EXPECT_TRUE (editor->getTopBar().bypassButton.isEnabled());
}

// type / modtype choices: 0 High pass, 1 Low shelf, 2 Band pass, 3 Peak, 4 Notch, 5 High shelf, 6 Low pass.
INSTANTIATE_TEST_SUITE_P (Editor, ControlStates, ::testing::Values (
    StateCase { "defaults", {}, true, true, true, true, false, false, false, true },
    StateCase { "enable off", { { "enable", 0.0f } }, false, false, false, false, false, false, false, true },
    StateCase { "minimum 99.9", { { "modminimum", 99.9f } }, true, true, true, true, false, false, false, true },
    StateCase { "minimum 100", { { "modminimum", 100.0f } }, true, false, true, true, false, false, false, true },
    StateCase { "high pass", { { "type", 0.0f } }, true, true, true, false, false, false, false, true },
    StateCase { "low shelf", { { "type", 1.0f } }, true, true, true, true, false, false, false, true },
    StateCase { "band pass", { { "type", 2.0f } }, true, true, true, false, false, false, false, true },
    StateCase { "notch", { { "type", 4.0f } }, true, true, true, false, false, false, false, true },
    StateCase { "high shelf", { { "type", 5.0f } }, true, true, true, true, false, false, false, true },
    StateCase { "low pass", { { "type", 6.0f } }, true, true, true, false, false, false, false, true },
    StateCase { "mod eq on, peak", { { "modeq", 1.0f } }, true, true, true, true, true, true, false, false },
    StateCase { "mod eq on, low pass", { { "modeq", 1.0f }, { "modtype", 6.0f } }, true, true, true, true, true, false, false, false },
    StateCase { "mod eq off, low shelf", { { "modtype", 1.0f } }, true, true, true, true, false, false, false, true },
    StateCase { "preview with eq", { { "modpreview", 1.0f }, { "modeq", 1.0f } }, true, true, true, true, true, true, true, false },
    StateCase { "preview without eq", { { "modpreview", 1.0f } }, true, true, true, true, false, false, true, true }),
    [] (const auto& testInfo)
    {
        // GoogleTest allows only letters, digits and underscores here, so "mod eq on, peak"
        // becomes "mod_eq_on__peak". Case names must still differ after the replacement.
        auto name = juce::String (testInfo.param.name).replaceCharacters (" .,", "___");
        return name.toStdString();
    });

TEST_F (EditorFixture, SwitchingTypeBackAndForthTogglesTheGainKnob)
{
    // High pass has no use for the gain, peak does. Using one editor for both catches a knob that
    // is disabled but never enabled again, which the table cannot show since each row starts
    // afresh.
    set ("type", 0.0f);
    EXPECT_FALSE (editor->getFilterPanel().gainKnob.isEnabled());
    set ("type", 3.0f);
    EXPECT_TRUE (editor->getFilterPanel().gainKnob.isEnabled());
}

} // namespace
