/*
 * Tests button groups in which the lit button shows the choice held by a parameter. A click writes
 * the parameter at once and in one gesture, while changes of the parameter reach the buttons by an
 * asynchronous update; the tests deliver it with handleUpdateNowIfNeeded or runPostedMessages
 * before they expect a new button to be lit. litButton reduces a group to one index that also
 * reveals none or several lit buttons. Tables drive the layout test and the test of the filter
 * icons' curves.
 */
#include "tests/kit/controls/ControlsTestSupport.h"

#include "kit/controls/ParameterChoiceButtons.h"

#include <thread>

namespace
{
using namespace zorv::test;

// Five choices make the normalised step 1 / 4, so "Side" at index 1 is 0.25. The fixture's
// parameter starts at index 3, "L".
const juce::StringArray midSideLabels { "Mid", "Side", "All", "L", "R" };

// Gives the index of the lit button, -1 for none and -2 for several, so expecting one index also
// proves that no other button is lit.
int litButton (const tovi::ParameterChoiceButtons& group)
{
    int lit = -1;

    for (int i = 0; i < group.getNumButtons(); ++i)
        if (group.getButton (i)->getToggleState())
        {
            if (lit >= 0)
                return -2; // more than one
            lit = i;
        }

    return lit;
}

using ChoiceButtonsTest = ControlsFixture;

// The second click lands on the button that is already lit: it must neither turn it off nor open
// another gesture, so the count stays at 1.
TEST_F (ChoiceButtonsTest, ClickingAButtonSetsTheChoiceInOneGesture)
{
    tovi::ParameterChoiceButtons group ("midside", processor.state, midSideLabels, 0);
    group.setBounds (0, 0, 300, 30);
    group.setVisible (true);
    EXPECT_EQ (group.getNumButtons(), 5);
    EXPECT_EQ (litButton (group), 3);
    EXPECT_EQ (group.getButton (1)->getButtonText(), "Side");

    gestures.reset();
    auto& side = *group.getButton (1);
    Mouse::click (side, { 5, 5 });
    EXPECT_FLOAT_EQ (processor.normalised ("midside"), 0.25f);
    EXPECT_EQ (gestures.gestures ("midside"), 1);
    // Runs the pending update by hand, as no message loop runs during the test.
    group.handleUpdateNowIfNeeded();
    EXPECT_EQ (litButton (group), 1);

    Mouse::click (side, { 5, 5 });
    group.handleUpdateNowIfNeeded();
    EXPECT_FLOAT_EQ (processor.normalised ("midside"), 0.25f);
    EXPECT_EQ (gestures.gestures ("midside"), 1);
    EXPECT_EQ (litButton (group), 1);
}

// Three writes from another thread leave one pending update. When it runs, the group goes straight
// from 3 to the last value, 2, without showing 0 or 4.
TEST_F (ChoiceButtonsTest, ChangesFromOtherThreadsArriveOnTheMessageThreadCoalesced)
{
    tovi::ParameterChoiceButtons group ("midside", processor.state, midSideLabels, 0);

    std::thread host ([this]
    {
        for (auto index : { 0, 4, 2 })
            processor.setValue ("midside", (float) index);
    });
    // Once joined, all three writes are done, so the check below cannot pass merely because the
    // thread was late.
    host.join();

    EXPECT_EQ (litButton (group), 3); // nothing changes off the message thread
    group.handleUpdateNowIfNeeded();
    EXPECT_EQ (litButton (group), 2);
    // The lit button no longer toggles on a click, which keeps a second click from switching it
    // off; the others still do.
    EXPECT_FALSE (group.getButton (2)->getClickingTogglesState());
    EXPECT_TRUE (group.getButton (0)->getClickingTogglesState());
}

// A host's editor closes and the next one opens: its group is built where the last one was
// (the allocator hands back the same memory; here it is held on purpose). Whatever the host
// then does to the closed group's parameter must not reach the new group, nor freed memory.
TEST_F (ChoiceButtonsTest, AGroupGoneHearsNothingOfItsParameter)
{
    struct ReusedMemory
    {
        ~ReusedMemory() { release(); }

        tovi::ParameterChoiceButtons& build (const juce::String& id, const juce::StringArray& labels,
                                             juce::AudioProcessorValueTreeState& state)
        {
            release();
            // Placement new puts each group at the same address, so a listener left behind by the
            // old group would now call into the new one.
            group = new (bytes) tovi::ParameterChoiceButtons (id, state, labels, 0);
            return *group;
        }

        // Runs the destructor alone, since the bytes belong to this struct. Clearing the pointer
        // keeps the group from being destroyed twice, by build and then by ~ReusedMemory.
        void release()
        {
            if (group != nullptr)
                group->~ParameterChoiceButtons();

            group = nullptr;
        }

        alignas (tovi::ParameterChoiceButtons) unsigned char bytes[sizeof (tovi::ParameterChoiceButtons)];
        tovi::ParameterChoiceButtons* group = nullptr;
    };

    ReusedMemory memory;
    memory.build ("midside", midSideLabels, processor.state);
    auto& types = memory.build ("type", { "HP", "LS", "BP", "PK", "BR", "HS", "LP" }, processor.state);
    ASSERT_EQ (litButton (types), 3);

    // Index 1 of mid/side: had the closed group's listener survived, the types group would light
    // button 1 in place of 3.
    processor.setValue ("midside", 1.0f); // through setValueNotifyingHost, as a host sets it
    ASSERT_TRUE (runPostedMessages());
    EXPECT_EQ (litButton (types), 3) << "the filter types show the closed group's mid/side choice";

    // The counterpart: the new group does follow its own parameter, so the check above did not
    // pass just because it was deaf.
    processor.setValue ("type", 5.0f);
    ASSERT_TRUE (runPostedMessages());
    EXPECT_EQ (litButton (types), 5);
}

struct OrientationCase
{
    const char* name;
    int orientation, width, height;
    // Bounds of button 1. Its offset shows the direction of the layout and its size the equal
    // share, which button 0 at the origin could not show.
    juce::Rectangle<int> second;
};

void PrintTo (const OrientationCase& c, std::ostream* os) { *os << c.name; }

// Each button gets a fifth of the long or the forced side: 300 / 5 = 60, 50 / 5 = 10, 30 / 5 = 6.
// Orientation 0 makes a row only when the group is wider than tall, so a square becomes a column.
const OrientationCase orientations[] =
{
    { "automatic wide is a row", 0, 300, 30, { 60, 0, 60, 30 } },
    { "automatic tall is a column", 0, 30, 300, { 0, 60, 30, 60 } },
    { "automatic square is a column", 0, 50, 50, { 0, 10, 50, 10 } },
    { "column stays a column", 1, 300, 30, { 0, 6, 300, 6 } },
    { "row stays a row", 2, 30, 300, { 6, 0, 6, 300 } },
};

struct ChoiceLayoutTest : ControlsFixture, ::testing::WithParamInterface<OrientationCase> {};

TEST_P (ChoiceLayoutTest, SharesTheSpaceEqually)
{
    const auto& c = GetParam();
    tovi::ParameterChoiceButtons group ("midside", processor.state, midSideLabels, c.orientation);
    group.setBounds (0, 0, c.width, c.height);
    EXPECT_EQ (group.getButton (1)->getBounds(), c.second);
}

INSTANTIATE_TEST_SUITE_P (ChoiceButtons, ChoiceLayoutTest, ::testing::ValuesIn (orientations));

// findColour asks the button alone here, not its parents, so the colour must have been passed on
// to each button.
TEST_F (ChoiceButtonsTest, ColoursSetOnTheGroupReachEveryButton)
{
    tovi::ParameterChoiceButtons group ("midside", processor.state, midSideLabels, 0);
    group.setColour (juce::TextButton::buttonOnColourId, juce::Colours::orange);

    for (int i = 0; i < group.getNumButtons(); ++i)
        EXPECT_EQ (group.getButton (i)->findColour (juce::TextButton::buttonOnColourId), juce::Colours::orange);
}

// Only the display moves; the parameter keeps its starting index 3.
TEST_F (ChoiceButtonsTest, SelectedIndexLightsAButtonWithoutTheParameter)
{
    tovi::ParameterChoiceButtons group ("midside", processor.state, midSideLabels, 0);
    group.setSelectedIndex (0);
    EXPECT_EQ (litButton (group), 0);
    EXPECT_FLOAT_EQ (processor.value ("midside"), 3.0f);
}

//==============================================================================
TEST_F (ChoiceButtonsTest, FilterTypesShowSevenIconsWithTooltips)
{
    tovi::params::FilterChoiceButtons group ("type", processor.state);
    group.setBounds (0, 0, 350, 30);
    group.setVisible (true);

    // In the order of the parameter's choices, because a button's index is the value it sets.
    const juce::StringArray tooltips { "High Pass / Low Cut", "Low Shelf", "Band Pass", "Peak", "Band Reject",
                                       "High Shelf", "Low Pass / High Cut" };
    ASSERT_EQ (group.getNumButtons(), 7);
    EXPECT_EQ (litButton (group), 3);

    const auto items = tovi::params::FilterChoiceButtons::makeIconItems();
    ASSERT_EQ (items.size(), 7);

    for (int i = 0; i < 7; ++i)
    {
        // The group hands out its buttons by a general type; the icon and its padding need the
        // concrete one.
        auto* button = dynamic_cast<tovi::IconButton*> (group.getButton (i));
        ASSERT_NE (button, nullptr);
        EXPECT_EQ (button->getTooltip(), tooltips[i]);
        EXPECT_EQ (button->getIconPadding(), 4);
        ASSERT_NE (button->getIcon(), nullptr) << i;
        EXPECT_TRUE (juce::Rectangle<float> (0, 0, 768, 512).contains (button->getIcon()->getDrawableBounds())) << i;

        const auto svg = juce::String::fromUTF8 (static_cast<const char*> (items[i].svgData), (int) items[i].svgSize);
        EXPECT_TRUE (svg.contains ("<title>filters/")) << i;
    }

    gestures.reset();
    // A press without a release is enough to set the choice. The parameter is read directly, so no
    // update has to run first.
    Mouse::press (*group.getButton (6), { 5, 5 });
    EXPECT_FLOAT_EQ (processor.value ("type"), 6.0f);
    EXPECT_EQ (gestures.gestures ("type"), 1);
}

// Seven buttons share 350 px, 50 px each, so button 3 starts at x 150 and its background is probed
// at (152, 2). The icon's colour may be anywhere in the button, so the whole area is searched for
// it. Disabled, the lit button must lose its highlighted colour as well as gain the disabled one.
TEST_F (ChoiceButtonsTest, PaintsTheLitButtonOnAndTheOthersOff)
{
    tovi::params::FilterChoiceButtons group ("type", processor.state);
    group.setBounds (0, 0, 350, 30);

    const auto on = theme.findColour (tovi::ColourIds::primaryColourId);
    const auto off = theme.findColour (tovi::ColourIds::elementColourId);
    const auto highlighted = theme.findColour (tovi::ColourIds::highlightedTextColourId);
    const auto text = theme.findColour (tovi::ColourIds::textColourId);
    const auto disabledText = theme.findColour (tovi::ColourIds::disabledTextColourId);
    const auto lit = group.getButton (3)->getBounds(), unlit = group.getButton (0)->getBounds();

    const auto enabled = paintComponent (group);
    EXPECT_TRUE (pixelIs (enabled, lit.getX() + 2, 2, on));
    EXPECT_TRUE (pixelIs (enabled, unlit.getX() + 2, 2, off));
    EXPECT_TRUE (areaContains (enabled, lit, highlighted, 2));
    EXPECT_TRUE (areaContains (enabled, unlit, text, 2));

    group.setEnabled (false);
    const auto disabled = paintComponent (group);
    EXPECT_TRUE (pixelIs (disabled, lit.getX() + 2, 2, theme.findColour (tovi::ColourIds::disabledElementColourId)));
    EXPECT_TRUE (areaContains (disabled, lit, disabledText, 2));
    EXPECT_FALSE (areaContains (disabled, lit, highlighted, 2));
}

// Each icon, fitted into 96 x 64, is drawn as strokes in the button's colour where its curve
// runs; the fainter copies come out at about two thirds of the colour's alpha.
struct IconCase
{
    int index;
    const char* name;
    // Strong points need an alpha above 200, faint ones 141 to 189, around two thirds of 255 =
    // 170, and empty ones exactly 0.
    std::vector<juce::Point<int>> strong, faint, empty; // in a 96 x 64 image
};

void PrintTo (const IconCase& c, std::ostream* os) { *os << c.name; }

// The empty points tell mirrored curves apart: high pass is drawn at the top right and bottom left
// and is empty at the top left, while low pass has a stroke at the top left and nothing at the
// bottom left.
const IconCase iconCases[] =
{
    { 0, "high pass", { { 90, 9 }, { 10, 50 } }, {}, { { 10, 9 }, { 90, 50 } } },
    { 1, "low shelf", { { 5, 5 }, { 90, 32 } }, { { 5, 58 } }, { { 90, 5 }, { 48, 32 } } },
    { 2, "band pass", { { 48, 6 }, { 5, 58 }, { 90, 58 } }, {}, { { 48, 50 }, { 5, 5 } } },
    { 3, "peak", { { 48, 13 }, { 5, 32 } }, { { 48, 51 } }, { { 5, 5 }, { 90, 60 } } },
    { 4, "band reject", { { 10, 9 }, { 85, 9 } }, {}, { { 48, 55 }, { 48, 5 } } },
    { 5, "high shelf", { { 90, 5 }, { 5, 32 } }, { { 90, 58 } }, { { 5, 5 } } },
    { 6, "low pass", { { 5, 9 }, { 86, 50 } }, {}, { { 86, 9 }, { 5, 50 } } },
};

struct FilterIconTest : ControlsFixture, ::testing::WithParamInterface<IconCase> {};

TEST_P (FilterIconTest, DrawsItsCurve)
{
    const auto& c = GetParam();
    const auto items = tovi::params::FilterChoiceButtons::makeIconItems();
    auto icon = juce::Drawable::createFromImageData (items[c.index].svgData, items[c.index].svgSize);
    ASSERT_NE (icon, nullptr);

    const auto red = juce::Colour (0xffff0000);
    auto recoloured = tovi::IconButton::recolourIcon (*icon, red);

    // Cleared at the start, so a pixel no stroke touches keeps alpha 0.
    juce::Image image (juce::Image::ARGB, 96, 64, true);
    {
        // The inner scope ends the drawing before the pixels are read.
        juce::Graphics g (image);
        recoloured->drawWithin (g, { 0.0f, 0.0f, 96.0f, 64.0f }, juce::RectanglePlacement::centred, 1.0f);
    }

    for (auto p : c.strong)
        EXPECT_GT (image.getPixelAt (p.x, p.y).getAlpha(), 200) << p.toString();

    for (auto p : c.faint)
    {
        const auto alpha = image.getPixelAt (p.x, p.y).getAlpha();
        // Alpha is a byte and would be streamed as a character without the cast.
        EXPECT_TRUE (alpha > 140 && alpha < 190) << p.toString() << " alpha " << (int) alpha;
    }

    for (auto p : c.empty)
        EXPECT_EQ (image.getPixelAt (p.x, p.y).getAlpha(), 0) << p.toString();

}

INSTANTIATE_TEST_SUITE_P (FilterIcons, FilterIconTest, ::testing::ValuesIn (iconCases));
} // namespace
