/*
 * Drives the parameter knob and its two-ended relative with simulated mouse and key input, then
 * compares the parameter, the recorded gestures and the label text with expected numbers. The
 * larger sets of cases sit in tables, and one parameterised body runs a whole table, a row per
 * test. The interaction bodies set the start value, build the control on the processor's state,
 * clear the gesture record and then act, so the counts belong to the interaction alone. Typing
 * puts the knob in a headless window, while the modifier drags need a real display and a lock that
 * makes such tests take turns.
 */
#include "tests/kit/controls/ControlsTestSupport.h"

#include "kit/controls/Knob.h"
#include "tests/support/HeadlessWindow.h"
#include "tests/support/TestSupport.h"

#include <functional>

namespace
{
using namespace zorv::test;
using tovi::params::Knob;

//==============================================================================
// Typing into the value label: the text, and how the edit ends.
enum class Finish { returnKey, escapeKey, clickAway };

// Opens the value label's editor, optionally replaces its text, and ends the edit in the way asked
// for. A failed ASSERT returns from this helper, not from the test that called it, so the caller's
// own checks still run afterwards.
void typeInto (Knob& knob, const juce::String& text, Finish finish)
{
    // The value label's editor takes the keyboard focus: the knob is in a window, as a user sees it.
    HeadlessWindow window (knob);
    knob.valueLabel.showEditor();
    // This pointer is good only while the edit is open. Once the edit has ended, the code asks the
    // label about its state and leaves the editor alone.
    auto* editor = knob.valueLabel.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);

    // Empty text means the editor keeps what the label put there, which is how the rows that open
    // the editor without typing work. The false argument keeps setText from sending a change
    // message.
    if (text.isNotEmpty())
        editor->setText (text, false);

    switch (finish)
    {
        case Finish::returnKey: editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)); break;
        case Finish::escapeKey: editor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); break;
        // A click elsewhere reaches an open label editor as an input attempt while it is modal.
        // The cast calls through the Component base class, and virtual dispatch still picks the
        // label's own handling.
        case Finish::clickAway: static_cast<juce::Component&> (knob.valueLabel).inputAttemptWhenModal(); break;
    }

    // The editor hands Return and Escape on through a posted message.
    ASSERT_TRUE (zorv::test::runPostedMessages());

    // This holds for Escape and for a click away as well as for Return, so a row cannot pass while
    // its edit is still open.
    ASSERT_FALSE (knob.valueLabel.isBeingEdited());
}

// One row of the interaction table: a start value, an action on the knob, and the parameter,
// gesture count and label text that must follow.
struct Interaction
{
    const char* name;
    const char* parameterId;
    // In the parameter's own units, such as 0.707 or 1234.4 Hz, whereas the expected value is
    // normalised to the range 0 to 1.
    float startValue;                                // real value set before the interaction
    std::function<void (Knob&)> act;
    // A function rather than a number, so the parameter's range is consulted when the test runs
    // and not while the static table is being built.
    std::function<float (ControlsTestProcessor&)> expected; // normalised value afterwards
    // Counts gestures on the row's parameter. With 0 the test also demands that no value change
    // was recorded.
    int gestures;
    const char* shownText;                           // value label afterwards ("" = not checked)
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name in its
// messages instead of the raw bytes of the struct.
void PrintTo (const Interaction& c, std::ostream* os) { *os << c.name; }

// Converts through the processor's own range, so expected values follow any skew it has. The drag
// rows add their distance after this conversion, because a drag moves the knob evenly in
// normalised units.
float normalisedQ (float q) { return ControlsTestProcessor::qRange().convertTo0to1 (q); }

// Middle of the 80 by 80 slider that an 80 by 120 knob gets, in the slider's own coordinates.
const juce::Point<float> knobCentre { 40.0f, 40.0f };

// Drags follow a scale of 250 px for the full range: 25 px up adds 25 / 250 = 0.1, and 50 px down
// takes off 0.2. Typing 99 ends at the top of the range, normalised 1.0 and shown as 15.000.
// Retyping the shown value, typing nan or pressing Escape must leave no gesture. The -nan row
// starts at 2.0 rather than at the default 0.707, so a fall back to the default would show. The
// 1234.4 Hz rows show "1234 Hz", and closing the untouched editor must not write the rounded 1234
// back.
const Interaction interactions[] =
{
    { "drag up 25 px", "q", 0.707f,
      [] (Knob& k) { Mouse::drag (k.slider, knobCentre, knobCentre.translated (0, -25)); },
      [] (ControlsTestProcessor&) { return normalisedQ (0.707f) + 0.1f; }, 1, "" },
    { "drag down 50 px", "q", 0.707f,
      [] (Knob& k) { Mouse::drag (k.slider, knobCentre, knobCentre.translated (0, 50)); },
      [] (ControlsTestProcessor&) { return normalisedQ (0.707f) - 0.2f; }, 1, "" },
    { "double-click resets to the default", "q", 5.0f,
      [] (Knob& k) { Mouse::doubleClick (k.slider, knobCentre); },
      [] (ControlsTestProcessor&) { return normalisedQ (0.707f); }, 1, "0.707" },
    { "type 1,5", "q", 0.707f,
      [] (Knob& k) { typeInto (k, "1,5", Finish::returnKey); },
      [] (ControlsTestProcessor&) { return normalisedQ (1.5f); }, 1, "1.500" },
    { "type 1.5", "q", 0.707f,
      [] (Knob& k) { typeInto (k, "1.5", Finish::returnKey); },
      [] (ControlsTestProcessor&) { return normalisedQ (1.5f); }, 1, "1.500" },
    { "type 2,5 and click away", "q", 0.707f,
      [] (Knob& k) { typeInto (k, "2,5", Finish::clickAway); },
      [] (ControlsTestProcessor&) { return normalisedQ (2.5f); }, 1, "2.500" },
    { "type a number beyond the range", "q", 0.707f,
      [] (Knob& k) { typeInto (k, "99", Finish::returnKey); },
      [] (ControlsTestProcessor&) { return 1.0f; }, 1, "15.000" },
    { "type the current value", "q", 0.707f,
      [] (Knob& k) { typeInto (k, "0.707", Finish::returnKey); },
      [] (ControlsTestProcessor&) { return normalisedQ (0.707f); }, 0, "0.707" },
    { "type the current value with a comma", "q", 0.707f,
      [] (Knob& k) { typeInto (k, "0,707", Finish::returnKey); },
      [] (ControlsTestProcessor&) { return normalisedQ (0.707f); }, 0, "0.707" },
    { "type nan", "q", 0.707f,
      [] (Knob& k) { typeInto (k, "nan", Finish::returnKey); },
      [] (ControlsTestProcessor&) { return normalisedQ (0.707f); }, 0, "0.707" },
    { "type -nan", "q", 2.0f,
      [] (Knob& k) { typeInto (k, "-nan", Finish::clickAway); },
      [] (ControlsTestProcessor&) { return normalisedQ (2.0f); }, 0, "2.000" },
    { "type and press escape", "q", 0.707f,
      [] (Knob& k) { typeInto (k, "3", Finish::escapeKey); },
      [] (ControlsTestProcessor&) { return normalisedQ (0.707f); }, 0, "0.707" },
    { "open the editor and click away", "frequency", 1234.4f,
      [] (Knob& k) { typeInto (k, {}, Finish::clickAway); },
      [] (ControlsTestProcessor&) { return ControlsTestProcessor::frequencyRange().convertTo0to1 (1234.4f); },
      0, "1234 Hz" },
    { "open the editor and press escape", "frequency", 1234.4f,
      [] (Knob& k) { typeInto (k, {}, Finish::escapeKey); },
      [] (ControlsTestProcessor&) { return ControlsTestProcessor::frequencyRange().convertTo0to1 (1234.4f); },
      0, "1234 Hz" },
    { "type a frequency with its unit", "frequency", 5000.0f,
      [] (Knob& k) { typeInto (k, "250 Hz", Finish::returnKey); },
      [] (ControlsTestProcessor&) { return ControlsTestProcessor::frequencyRange().convertTo0to1 (250.0f); },
      1, "250 Hz" },
};

// Joins the shared fixture, which supplies the processor and the gesture record, with the table
// row as the test parameter.
struct KnobInteractionTest : ControlsFixture, ::testing::WithParamInterface<Interaction> {};

TEST_P (KnobInteractionTest, ChangesTheParameterWithTheExpectedGestures)
{
    const auto& c = GetParam();
    // Set before the knob exists, so the knob has to pick the value up from the state when it is
    // built.
    processor.setValue (c.parameterId, c.startValue);

    Knob knob ("Knob", c.parameterId, processor.state);
    // 120 px high leaves 80 px for the slider above the two labels, which is the size the mouse
    // positions in the table count on.
    knob.setBounds (0, 0, 80, 120);
    knob.setVisible (true);
    // Drops whatever was recorded while the start value was set and the knob was attached. Without
    // it, rows that expect 0 gestures could count the setup.
    gestures.reset();

    c.act (knob);

    EXPECT_NEAR (processor.normalised (c.parameterId), c.expected (processor), 1.0e-4f);
    EXPECT_EQ (gestures.gestures (c.parameterId), c.gestures);

    // A value change sent outside a gesture would not show in the gesture count, so rows that
    // expect no effect check the changes too.
    if (c.gestures == 0)
    {
        EXPECT_EQ (gestures.valueChanges (c.parameterId), 0);
    }

    // The drag rows leave this text empty because they state their result as a distance, not as a
    // readable value.
    if (juce::String (c.shownText).isNotEmpty())
    {
        EXPECT_EQ (knob.valueLabel.getText(), c.shownText);
    }
}

INSTANTIATE_TEST_SUITE_P (Knob, KnobInteractionTest, ::testing::ValuesIn (interactions));

//==============================================================================
// A drag of 50 px up, with keys held, in a window on the display. Without a swap key it moves
// the knob by a fifth of its range; Ctrl, Command (Ctrl itself outside macOS) or Alt with
// another key make it a fine adjustment. Alt alone is the attachment's click-to-default.
enum class DragResult { coarse, fine, defaultValue };

// One row of the modifier table: the keys held during the whole drag and the kind of movement they
// must give.
struct ModifierDrag
{
    const char* name;
    // Modifier flags joined with a bitwise or, as the constructor of juce::ModifierKeys takes
    // them.
    int keys;
    DragResult result;
};

void PrintTo (const ModifierDrag& c, std::ostream* os) { *os << c.name; }

const ModifierDrag modifierDrags[] =
{
    { "no key", juce::ModifierKeys::noModifiers, DragResult::coarse },
    { "shift", juce::ModifierKeys::shiftModifier, DragResult::coarse },
    { "ctrl", juce::ModifierKeys::ctrlModifier, DragResult::fine },
    { "command", juce::ModifierKeys::commandModifier, DragResult::fine },
    { "ctrl and alt", juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier, DragResult::fine },
    { "alt and shift", juce::ModifierKeys::altModifier | juce::ModifierKeys::shiftModifier, DragResult::fine },
    { "alt", juce::ModifierKeys::altModifier, DragResult::defaultValue },
};

// Fixture for drags with real windows. It holds the display lock from SetUp to TearDown, so the
// window of another test process that takes the same lock cannot cover this one.
struct KnobDragTest : ControlsFixture, ::testing::WithParamInterface<ModifierDrag>
{
    void SetUp() override
    {
        ASSERT_NE (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(), nullptr) << "needs a display";
        // The wait is in milliseconds, so it gives up after five minutes. A fatal failure in SetUp
        // keeps the test body from running.
        ASSERT_TRUE (displayLock.enter (300000)); // window tests on the display take turns
    }

    void TearDown() override { displayLock.exit(); }

    // The lock works by name across processes, so window tests must build it from this same name
    // for turns to be taken.
    juce::InterProcessLock displayLock { zorv::test::getDisplayLockName() };
};

// Runs one 50 px drag with the row's keys held and sorts the result by how far the parameter moved
// from 2.0.
TEST_P (KnobDragTest, ModifierKeysMakeTheDragFine)
{
    const auto& c = GetParam();
    // Away from the default 0.707, so a return to the default can be told from a knob that did not
    // move.
    processor.setValue ("q", 2.0f);
    const auto before = processor.normalised ("q");

    juce::Component window;
    Knob knob ("Q", "q", processor.state);
    window.addAndMakeVisible (knob);
    window.setBounds (60, 60, 80, 120);
    knob.setBounds (0, 0, 80, 120);
    window.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    window.setVisible (true);
    gestures.reset();

    const juce::ModifierKeys keys (c.keys);
    // The drag goes from y = 70 up to y = 20, which stays inside the 80 px high slider. The keys
    // go along with each step from the first move to the release.
    const juce::Point<int> from { 40, 70 };
    UserInput input;
    ASSERT_TRUE (input.moveTo (knob.slider, from, keys));
    input.press (knob.slider, from, keys);

    // Ten steps of 5 px make 50 px in all. They must still end up as one gesture, which is checked
    // at the end.
    for (int step = 1; step <= 10; ++step)
        input.dragTo (knob.slider, from.translated (0, -5 * step), keys);

    input.release (knob.slider, from.translated (0, -50), keys);
    // Whatever the input left in the message queue has to be handled before the parameter is read.
    ASSERT_TRUE (runPostedMessages());

    const auto moved = processor.normalised ("q") - before;

    // Coarse is 50 / 250 = 0.2 of the range. Fine must move upwards but by less than 0.02, a tenth
    // of that, so its exact speed is left open. The default case is checked in real units and
    // ignores the distance.
    switch (c.result)
    {
        case DragResult::coarse: EXPECT_NEAR (moved, 0.2f, 1.0e-4f); break;
        case DragResult::fine:
            EXPECT_GT (moved, 0.0f);
            EXPECT_LT (moved, 0.02f) << "the drag was not fine";
            break;
        case DragResult::defaultValue: EXPECT_NEAR (processor.value ("q"), 0.707f, 1.0e-4f); break;
    }

    EXPECT_EQ (gestures.gestures ("q"), 1);
    // The label must show the slider's final value with three decimals, whatever the drag led to.
    EXPECT_EQ (knob.valueLabel.getText(), juce::String (knob.slider.getValue(), 3));
}

INSTANTIATE_TEST_SUITE_P (Knob, KnobDragTest, ::testing::ValuesIn (modifierDrags));

//==============================================================================
using KnobTest = ControlsFixture;

// Covers the state right after construction and then a change that comes from the parameter rather
// than the mouse.
TEST_F (KnobTest, ShowsTheParameterAndFollowsItsChanges)
{
    Knob knob ("Q", "q", processor.state);
    EXPECT_EQ (knob.nameLabel.getText(), "Q");
    EXPECT_EQ (knob.valueLabel.getText(), "0.707");
    EXPECT_EQ (knob.slider.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_EQ (knob.slider.getTextBoxPosition(), juce::Slider::NoTextBox);
    // With velocity mode off, the distance alone decides the value. The fixed drag results in the
    // interaction table depend on that.
    EXPECT_FALSE (knob.slider.getVelocityBasedMode());
    EXPECT_TRUE (knob.valueLabel.isEditableOnSingleClick());
    EXPECT_FALSE (knob.valueLabel.isEditableOnDoubleClick());
    EXPECT_EQ (knob.valueLabel.findColour (juce::Label::textColourId), theme.findColour (tovi::ColourIds::highlightedTextColourId));

    processor.setValue ("q", 2.0f);
    // Compared with a tolerance because the value passes through the parameter's float, while the
    // slider holds a double.
    EXPECT_NEAR (knob.slider.getValue(), 2.0, 1.0e-4);
    EXPECT_EQ (knob.valueLabel.getText(), "2.000");
}

// An unknown parameter id must leave a working control: the range is 0 to 10, typing still moves
// the slider, and the existing parameter "q" sees no gesture.
TEST_F (KnobTest, WithoutItsParameterIsAPlainSlider)
{
    Knob knob ("Lost", "nothing", processor.state);
    EXPECT_EQ (knob.slider.getMinimum(), 0.0);
    EXPECT_EQ (knob.slider.getMaximum(), 10.0);
    EXPECT_EQ (knob.valueLabel.getText(), "0.000");

    typeInto (knob, "2,25", Finish::returnKey);
    // Exact comparison works here because 2.25 has an exact binary form.
    EXPECT_EQ (knob.slider.getValue(), 2.25);
    EXPECT_EQ (knob.valueLabel.getText(), "2.250");
    EXPECT_EQ (gestures.gestures ("q"), 0);
}

// Tests the text parsing alone, with no knob or parameter: comma and point must give the same kind
// of number.
TEST_F (KnobTest, CommaSliderReadsCommasAsDecimalPoints)
{
    tovi::params::CommaValueSlider slider;
    slider.setRange (0.0, 10.0);
    EXPECT_DOUBLE_EQ (slider.getValueFromText ("1,5"), 1.5);
    EXPECT_DOUBLE_EQ (slider.getValueFromText ("2.25"), 2.25);
}

// One row of the layout table: a mode and a size, and the bounds each child must get.
struct LayoutCase
{
    const char* name;
    Knob::LayoutMode mode;
    int width, height;
    // Relative to the knob. The value label's rectangle is compared only when the label should be
    // visible, so the narrow row leaves it empty.
    juce::Rectangle<int> slider, nameLabel, valueLabel;
    bool valueVisible;
};

void PrintTo (const LayoutCase& c, std::ostream* os) { *os << c.name; }

// In rotary mode the labels and the gap take 40 px of height, so 100 px leaves a 60 px square,
// centred at x = (80 - 60) / 2 = 10. Compact mode hides the value at a width of 60 and shows it at
// 61. There each label is 41 px, about two thirds of 61, and the value starts at 61 - 41 = 20,
// overlapping the name.
const LayoutCase layouts[] =
{
    { "rotary tall", Knob::LayoutMode::rotary, 80, 200, { 0, 0, 80, 80 }, { 0, 90, 80, 15 }, { 0, 105, 80, 15 }, true },
    { "rotary short", Knob::LayoutMode::rotary, 80, 100, { 10, 0, 60, 60 }, { 0, 70, 80, 15 }, { 0, 85, 80, 15 }, true },
    { "horizontal", Knob::LayoutMode::horizontal, 300, 30, { 100, 0, 150, 30 }, { 0, 0, 100, 30 }, { 250, 0, 50, 30 }, true },
    { "compact narrow", Knob::LayoutMode::compact, 60, 40, { 0, 20, 60, 20 }, { 0, 0, 60, 20 }, {}, false },
    { "compact wide", Knob::LayoutMode::compact, 61, 40, { 0, 20, 61, 20 }, { 0, 0, 41, 20 }, { 20, 0, 41, 20 }, true },
};

struct KnobLayoutTest : ControlsFixture, ::testing::WithParamInterface<LayoutCase> {};

TEST_P (KnobLayoutTest, PlacesSliderAndLabels)
{
    const auto& c = GetParam();
    Knob knob ("Gain", "q", processor.state);
    knob.layoutMode = c.mode;
    // The mode is applied before the knob gets its size, so the children are laid out in that mode
    // when the bounds arrive.
    knob.applyLayoutMode();
    knob.setBounds (0, 0, c.width, c.height);

    EXPECT_EQ (knob.slider.getBounds(), c.slider);
    EXPECT_EQ (knob.nameLabel.getBounds(), c.nameLabel);
    EXPECT_EQ (knob.valueLabel.isVisible(), c.valueVisible);

    if (c.valueVisible)
    {
        EXPECT_EQ (knob.valueLabel.getBounds(), c.valueLabel);
    }

    const auto linear = c.mode != Knob::LayoutMode::rotary;
    EXPECT_EQ (knob.slider.getSliderStyle(), linear ? juce::Slider::LinearHorizontal : juce::Slider::RotaryVerticalDrag);
}

INSTANTIATE_TEST_SUITE_P (Knob, KnobLayoutTest, ::testing::ValuesIn (layouts));

// The knob's children cover it, so tooltip and colours must land on them. The knob itself reports
// an empty tooltip.
TEST_F (KnobTest, TooltipAndColoursReachTheChildren)
{
    Knob knob ("Q", "q", processor.state);
    knob.setTooltip ("Filter Q");
    EXPECT_EQ (knob.getTooltip(), "");

    // The casts give the three children one common type, which the braced list needs.
    for (auto* client : { static_cast<juce::SettableTooltipClient*> (&knob.slider),
                          static_cast<juce::SettableTooltipClient*> (&knob.nameLabel),
                          static_cast<juce::SettableTooltipClient*> (&knob.valueLabel) })
        EXPECT_EQ (client->getTooltip(), "Filter Q");

    knob.setColour (juce::Slider::rotarySliderFillColourId, juce::Colours::red);
    EXPECT_EQ (knob.slider.findColour (juce::Slider::rotarySliderFillColourId), juce::Colours::red);
    // By default findColour does not ask the parent component, so red here means the colour was
    // set on the label itself.
    EXPECT_EQ (knob.nameLabel.findColour (juce::Slider::rotarySliderFillColourId), juce::Colours::red);
}

TEST_F (KnobTest, PaintsEnabledAndDisabledDifferently)
{
    juce::Component parent;
    Knob knob ("Q", "q", processor.state);
    parent.addAndMakeVisible (knob);
    parent.setBounds (0, 0, 80, 120);
    knob.setBounds (0, 0, 80, 120);

    const auto enabled = paintComponent (parent);
    knob.setEnabled (false);
    const auto disabled = paintComponent (parent);

    const auto text = theme.findColour (tovi::ColourIds::highlightedTextColourId);
    const auto disabledText = theme.findColour (tovi::ColourIds::disabledTextColourId);
    // The value label's place in an 80 by 120 knob: 80 px of slider, a 10 px gap and 15 px of name
    // come before y = 105.
    const juce::Rectangle<int> valueLine { 0, 105, 80, 15 };

    EXPECT_TRUE (areaContains (enabled, valueLine, text, 20));
    EXPECT_FALSE (areaContains (enabled, valueLine, disabledText, 4));
    EXPECT_TRUE (areaContains (disabled, valueLine, disabledText, 20));
    EXPECT_FALSE (areaContains (disabled, valueLine, text, 4));
    EXPECT_TRUE (areaContains (enabled, { 0, 0, 80, 80 }, theme.findColour (tovi::ColourIds::sliderTrackColourId), 4));
}

//==============================================================================
using RangeKnobTest = ControlsFixture;

// The two labels are each 133 px wide, two thirds of 200, and share the middle from x = 67 to 133:
// name at the left, values at the right.
TEST_F (RangeKnobTest, ShowsBothValuesAndLaysOut)
{
    tovi::params::RangeKnob knob ("Range", "minimum", "maximum", processor.state);
    knob.setBounds (0, 0, 200, 40);

    EXPECT_EQ (knob.valueLabel.getText(), "20% | 60%");
    EXPECT_EQ (knob.nameLabel.getBounds(), juce::Rectangle<int> (0, 0, 133, 20));
    EXPECT_EQ (knob.valueLabel.getBounds(), juce::Rectangle<int> (67, 0, 133, 20));
    EXPECT_EQ (knob.slider.getBounds(), juce::Rectangle<int> (0, 20, 200, 20));
    EXPECT_NEAR (knob.slider.getMinValue(), 20.0, 1.0e-4);
    EXPECT_NEAR (knob.slider.getMaxValue(), 60.0, 1.0e-4);
}

// With the message loop running between mouse events (as in a window) and without (the last
// change message still pending when the drag ends), the parameters end where the thumbs are.
class RangeKnobDragTest : public ControlsFixture, public ::testing::WithParamInterface<bool> {};

// The maximum starts at 60, so dragging the minimum from 20 to 90 has to carry it along. The bool
// parameter chooses whether messages are delivered between the mouse events.
TEST_P (RangeKnobDragTest, DraggingTheMinimumPastTheMaximumPushesIt)
{
    tovi::params::RangeKnob knob ("Range", "minimum", "maximum", processor.state);
    knob.setBounds (0, 0, 200, 40);
    knob.setVisible (true);
    gestures.reset();

    // Half the height of the slider, which takes the lower 20 px of the knob.
    const auto y = 10.0f;
    const juce::Point<float> from { knob.slider.getPositionOfValue (20.0), y };
    const juce::Point<float> to { knob.slider.getPositionOfValue (90.0), y };
    Mouse::drag (knob.slider, from, to, GetParam() ? Mouse::deliverMessages : [] {});
    // Delivers the change message that is still pending when the drag ran without the message
    // loop.
    Mouse::deliverMessages();

    EXPECT_NEAR (processor.value ("minimum"), 90.0f, 1.0f);
    EXPECT_NEAR (processor.value ("maximum"), processor.value ("minimum"), 1.0e-3f);
    EXPECT_EQ (gestures.gestures ("minimum"), 1);
    EXPECT_GE (gestures.gestures ("maximum"), 1);
    // The dragged minimum has one gesture for the whole drag. The pushed maximum has no drag of
    // its own, so each of its value changes comes with a gesture, however many there are.
    EXPECT_EQ (gestures.gestures ("maximum"), gestures.valueChanges ("maximum"));
    EXPECT_EQ (knob.valueLabel.getText(), processor.parameter ("minimum").getCurrentValueAsText() + " | "
                                            + processor.parameter ("maximum").getCurrentValueAsText());
}

// The last argument turns the bool into a readable test name, where the default would be just an
// index.
INSTANTIATE_TEST_SUITE_P (RangeKnob, RangeKnobDragTest, ::testing::Values (true, false),
                          [] (const auto& testInfo) { return testInfo.param ? "MessagesBetweenEvents" : "MessagesAfterTheDrag"; });
} // namespace
