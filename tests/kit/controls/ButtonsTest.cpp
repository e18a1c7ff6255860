/*
 * Checks icon, text and file-chooser buttons by painting them off screen and sending them
 * simulated mouse clicks. The icon painting tests give each state a colour of its own through
 * useTestColours and then look for it in the image from paintComponent, so a wrong state shows as
 * a wrong colour. The bound-button test runs over a table of factories and compares button,
 * parameter and gesture count after each click. Tests that set a local look-and-feel clear it
 * again before the objects go out of scope.
 */
#include "tests/kit/controls/ControlsTestSupport.h"

#include "kit/controls/Buttons.h"
#include "tests/support/HeadlessWindow.h"
#include "tests/support/TestSupport.h"

#include "ZorvBinaryData.h"

#include <functional>

namespace
{
using namespace zorv::test;

const juce::Colour red { 0xffff0000 }, green { 0xff00ff00 }, blue { 0xff0000ff };

// A 10 x 10 black square; the half-transparent variant covers the same area at 50 % opacity.
const char squareSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" viewBox="0 0 10 10"><rect x="0" y="0" width="10" height="10" fill="#000000"/></svg>)";
const char halfSquareSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" viewBox="0 0 10 10"><rect x="0" y="0" width="10" height="10" fill="#000000" fill-opacity="0.5"/></svg>)";

/** Icon colours red (off), green (on), blue (disabled) over a transparent background. */
void useTestColours (juce::Component& button)
{
    button.setColour (tovi::ColourIds::textColourId, red);
    button.setColour (tovi::ColourIds::highlightedTextColourId, green);
    button.setColour (tovi::ColourIds::disabledTextColourId, blue);

    // With backgrounds and borders transparent, the icon is the one thing left to find in the
    // image, and a hidden icon leaves transparent black.
    for (auto id : { tovi::ColourIds::elementColourId, tovi::ColourIds::primaryColourId, tovi::ColourIds::disabledElementColourId,
                     tovi::ColourIds::elementBorderColourId, tovi::ColourIds::disabledElementBorderColourId })
        button.setColour (id, juce::Colours::transparentBlack);
}

using IconButtonTest = ControlsFixture;

// A margin of 5 in 25 x 20 leaves 15 x 10 at (5, 5), with its centre near x 12. In 60 x 60 it
// leaves 50 x 50, yet the 10 x 10 square keeps its own size and is centred at (60 - 10) / 2 = 25.
// The tick has blended edges and gets a tolerance of 100; the square ends on whole pixels and gets
// none.
TEST_F (IconButtonTest, DrawsTheIconInsideItsMarginNeverEnlarged)
{
    tovi::IconButton check (ZorvBinaryData::check_svg, (size_t) ZorvBinaryData::check_svgSize, 5);
    useTestColours (check);
    check.setBounds (0, 0, 25, 20);
    EXPECT_EQ (check.getName(), "Icon Button");

    const auto drawn = boundsOfColour (paintComponent (check), red, 100);
    EXPECT_FALSE (drawn.isEmpty());
    EXPECT_TRUE (juce::Rectangle<int> (5, 5, 15, 10).contains (drawn)) << drawn.toString();
    EXPECT_NEAR (drawn.getCentreX(), 12, 1);

    // sizeof counts the string's closing zero, which is not part of the SVG, hence the - 1 here
    // and in the tests below.
    tovi::IconButton square (squareSvg, sizeof (squareSvg) - 1, 5);
    useTestColours (square);
    square.setBounds (0, 0, 60, 60);
    EXPECT_EQ (boundsOfColour (paintComponent (square), red, 0), juce::Rectangle<int> (25, 25, 10, 10));
}

struct StateCase
{
    const char* name;
    bool enabled, on, iconOnlyWhenOn;
    // Empty when the state must draw no icon at all.
    std::optional<juce::Colour> icon;
};

// GoogleTest finds this by the argument's type and prints the name in place of the object's raw
// bytes; it must stay in the same namespace as the type.
void PrintTo (const StateCase& c, std::ostream* os) { *os << c.name; }

// Both disabled rows expect blue, so disabled outranks on. The last two rows differ only in the
// toggle state: with iconOnlyWhenOn the icon vanishes when off and looks as usual when on.
const StateCase stateCases[] =
{
    { "enabled off", true, false, false, red },
    { "enabled on", true, true, false, green },
    { "disabled off", false, false, false, blue },
    { "disabled on", false, true, false, blue },
    { "icon only when on, off", true, false, true, std::nullopt },
    { "icon only when on, on", true, true, true, green },
};

struct IconButtonStateTest : ControlsFixture, ::testing::WithParamInterface<StateCase> {};

// With no margin the square fills the whole 10 x 10 button, so the pixel at (5, 5) is certain to
// lie in the icon.
TEST_P (IconButtonStateTest, ColoursTheIconByState)
{
    const auto& c = GetParam();
    tovi::IconButton button (squareSvg, sizeof (squareSvg) - 1, 0);
    useTestColours (button);
    button.setBounds (0, 0, 10, 10);
    button.setEnabled (c.enabled);
    button.setToggleState (c.on, juce::dontSendNotification);
    button.iconOnlyWhenOn = c.iconOnlyWhenOn;

    const auto image = paintComponent (button);

    if (c.icon.has_value())
        EXPECT_TRUE (pixelIs (image, 5, 5, *c.icon));
    else
        EXPECT_TRUE (pixelIs (image, 5, 5, juce::Colours::transparentBlack));
}

INSTANTIATE_TEST_SUITE_P (IconButton, IconButtonStateTest, ::testing::ValuesIn (stateCases));

// Half of 255 is 127.5, and rounding on the way may go either way; the tolerance of 2 allows for
// it. An icon recoloured without its own opacity would come out at 255.
TEST_F (IconButtonTest, KeepsTheIconsTransparency)
{
    tovi::IconButton button (halfSquareSvg, sizeof (halfSquareSvg) - 1, 0);
    useTestColours (button);
    button.setBounds (0, 0, 10, 10);

    EXPECT_TRUE (pixelIs (paintComponent (button), 5, 5, red.withAlpha ((juce::uint8) 127), 2));
}

// The first right click comes before any callback is set, so it also proves that an empty
// onRightClick is harmless. The counters run on through the test: the left press at the end must
// be the first thing to raise clicks.
TEST_F (IconButtonTest, RightClickCallsOnlyItsCallback)
{
    tovi::IconButton button (squareSvg, sizeof (squareSvg) - 1, 0);
    button.setBounds (0, 0, 20, 20);
    button.setVisible (true);
    int clicks = 0, rightClicks = 0;
    button.onClick = [&] { ++clicks; };

    Mouse::click (button, { 5, 5 }, Mouse::right());
    EXPECT_EQ (clicks, 0);

    button.onRightClick = [&] { ++rightClicks; };
    Mouse::click (button, { 5, 5 }, Mouse::right());
    EXPECT_EQ (rightClicks, 1);
    EXPECT_EQ (clicks, 0);

    Mouse::press (button, { 5, 5 });
    EXPECT_EQ (clicks, 1); // fires on the press
}

// The button's own margin of 2 does not enter into getExtraPadding: 3 comes from the theme, and 0
// from the one the button falls back to when its own is cleared.
TEST_F (IconButtonTest, ReadsTheExtraPaddingFromTheLookAndFeel)
{
    struct PaddedTheme : tovi::ClassicTheme
    {
        PaddedTheme() { iconButtonExtraPadding = 3; }
    } padded;

    tovi::IconButton button (squareSvg, sizeof (squareSvg) - 1, 2);
    button.setLookAndFeel (&padded);
    EXPECT_EQ (button.getExtraPadding(), 3);
    button.setLookAndFeel (nullptr);
    EXPECT_EQ (button.getExtraPadding(), 0);
}

//==============================================================================
using BoundButtonTest = ControlsFixture;

// Each bound button, made for a parameter that starts at `initial`, toggles it on every click
// with one gesture each and follows changes made elsewhere.
struct BoundCase
{
    const char* name;
    const char* parameterId;
    // Must match the value the fixture's processor gives the parameter at the start; the test
    // compares them before the first click.
    bool initial;
    // Returns the base class so that one test body can drive both kinds of button.
    std::function<std::unique_ptr<juce::Button> (juce::AudioProcessorValueTreeState&)> make;
};

void PrintTo (const BoundCase& c, std::ostream* os) { *os << c.name; }

const BoundCase boundCases[] =
{
    { "icon button", "enable", true, [] (juce::AudioProcessorValueTreeState& state) -> std::unique_ptr<juce::Button>
      {
          // What only the concrete class offers is checked in the factory, before the type is
          // lost. It has to be EXPECT: GoogleTest's ASSERT macros return without a value and do
          // not compile in a function that returns one.
          auto button = std::make_unique<tovi::params::IconButton> (state, squareSvg, sizeof (squareSvg) - 1, "enable");
          EXPECT_EQ (button->getIconPadding(), 5);
          return button;
      } },
    { "text button", "modpreview", false, [] (juce::AudioProcessorValueTreeState& state) -> std::unique_ptr<juce::Button>
      {
          auto button = std::make_unique<tovi::params::TextButton> ("modpreview", "Preview", state);
          EXPECT_EQ (button->getButtonText(), "Preview");
          return button;
      } },
};

struct BoundButtonToggleTest : ControlsFixture, ::testing::WithParamInterface<BoundCase> {};

TEST_P (BoundButtonToggleTest, FollowsAndSetsItsParameter)
{
    const auto& c = GetParam();
    auto button = c.make (processor.state);
    button->setBounds (0, 0, 60, 20);
    button->setVisible (true);
    EXPECT_EQ (button->getToggleState(), c.initial);

    // Counts from here, so that the number of gestures equals the number of clicks made in the
    // loop.
    gestures.reset();

    for (int click = 1; click <= 2; ++click)
    {
        Mouse::click (*button, { 5, 5 });
        // Odd clicks leave the opposite of the initial state. Starting from true, click 1 gives
        // true != true, so off, and click 2 gives false != true, so on.
        const auto on = (click % 2 == 1) != c.initial;
        EXPECT_EQ (processor.value (c.parameterId), on ? 1.0f : 0.0f) << click;
        EXPECT_EQ (button->getToggleState(), on) << click;
        EXPECT_EQ (gestures.gestures (c.parameterId), click);
    }

    // Two clicks have brought the parameter back to its initial value, so this is a real change,
    // made without the button.
    processor.setValue (c.parameterId, c.initial ? 0.0f : 1.0f);
    EXPECT_EQ (button->getToggleState(), ! c.initial);
}

INSTANTIATE_TEST_SUITE_P (BoundButtons, BoundButtonToggleTest, ::testing::ValuesIn (boundCases));

// The three images are taken between the changes, so the order matters. The parameter is still 1
// for the last one, which shows that the disabled background wins over the lit one. The probe at
// (3, 10) is near the left edge, where the background shows and not the text.
TEST_F (BoundButtonTest, TextButtonPaintsOnOffAndDisabled)
{
    tovi::params::TextButton button ("modpreview", "Preview", processor.state);
    button.setBounds (0, 0, 60, 20);

    const auto off = paintComponent (button);
    processor.setValue ("modpreview", 1.0f);
    const auto on = paintComponent (button);
    button.setEnabled (false);
    const auto disabled = paintComponent (button);

    EXPECT_TRUE (pixelIs (off, 3, 10, theme.findColour (tovi::ColourIds::elementColourId)));
    EXPECT_TRUE (pixelIs (on, 3, 10, theme.findColour (tovi::ColourIds::primaryColourId)));
    EXPECT_TRUE (pixelIs (disabled, 3, 10, theme.findColour (tovi::ColourIds::disabledElementColourId)));
}

//==============================================================================
using BetterTextButtonTest = ControlsFixture;

// Right clicks report the button itself and leave onClick alone. Renaming then blanks the button's
// text while the editor is open, and Return delivers the new text to onTextEdited.
TEST_F (BetterTextButtonTest, RightClickAndRename)
{
    tovi::BetterTextButton button;
    button.setButtonText ("Mid");
    button.setBounds (0, 0, 40, 20);
    button.setVisible (true);
    EXPECT_FALSE (button.editLabel.isVisible());
    EXPECT_EQ (button.editLabel.getBounds(), button.getLocalBounds());

    int clicks = 0;
    button.onClick = [&] { ++clicks; };
    Mouse::click (button, { 5, 5 }, Mouse::right()); // the default callback does nothing
    EXPECT_EQ (clicks, 0);

    tovi::BetterTextButton* rightClicked = nullptr;
    button.onRightClick = [&] (tovi::BetterTextButton* b) { rightClicked = b; };
    Mouse::click (button, { 5, 5 }, Mouse::right());
    EXPECT_EQ (rightClicked, &button);
    EXPECT_EQ (clicks, 0);

    Mouse::click (button, { 5, 5 });
    EXPECT_EQ (clicks, 1);

    juce::String edited;
    button.onTextEdited = [&] (tovi::BetterTextButton*, juce::String text) { edited = text; };
    // Declared after the button and so destroyed before it.
    HeadlessWindow window (button); // the editor takes the keyboard focus, as in a window
    button.showTextEditor();
    EXPECT_EQ (button.getButtonText(), "");
    // The next lines dereference the editor, so the test has to stop here if there is none.
    ASSERT_NE (button.editLabel.getCurrentTextEditor(), nullptr);
    button.editLabel.getCurrentTextEditor()->setText ("Side", false);
    button.editLabel.getCurrentTextEditor()->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));

    ASSERT_TRUE (zorv::test::runPostedMessages()); // the editor hands Return on through a posted message

    EXPECT_EQ (edited, "Side");
}

//==============================================================================
using FileChooserButtonTest = ControlsFixture;

// A drag must bring exactly one file, and its ending is compared with case: two good files are
// refused, and so is .WAV. The paths are only names here; the test creates no such file. While a
// drag hovers the button is toggled on, and the drop turns it off again and passes the path on.
TEST_F (FileChooserButtonTest, AcceptsOneDroppedFileWithAMatchingEnding)
{
    tovi::FileChooserIconButton button (squareSvg, sizeof (squareSvg) - 1, 0);
    button.filePatterns = { ".wav", ".aif" };
    EXPECT_EQ (button.getWildcardPattern(), "*.wav,*.aif");

    EXPECT_TRUE (button.isInterestedInFileDrag ({ "/tmp/loop.wav" }));
    EXPECT_TRUE (button.isInterestedInFileDrag ({ "/tmp/loop.aif" }));
    EXPECT_FALSE (button.isInterestedInFileDrag ({ "/tmp/loop.wav", "/tmp/other.wav" }));
    EXPECT_FALSE (button.isInterestedInFileDrag ({ "/tmp/loop.WAV" }));
    EXPECT_FALSE (button.isInterestedInFileDrag ({ "/tmp/loop.mp3" }));

    juce::String chosen;
    button.onFileChosen = [&] (juce::String path) { chosen = path; };
    button.fileDragEnter ({ "/tmp/loop.wav" }, 0, 0);
    EXPECT_TRUE (button.getToggleState());
    button.filesDropped ({ "/tmp/loop.wav" }, 0, 0);
    EXPECT_FALSE (button.getToggleState());
    EXPECT_EQ (chosen, "/tmp/loop.wav");
}

// Feeds results straight to the handler, so no native dialog opens. The paths are gathered in an
// array because a single string could not show a second or an unwanted call.
TEST_F (FileChooserButtonTest, TakesOnlyAnExistingFileFromTheDialog)
{
    const ScopedTempFolder scratch ("chooser");
    const auto& folder = scratch.get();
    const auto file = folder.getChildFile ("loop.wav");
    // The content does not matter; the file has to exist to be accepted.
    file.replaceWithText ("RIFF");

    tovi::FileChooserIconButton button (squareSvg, sizeof (squareSvg) - 1, 0);
    juce::StringArray chosen;
    button.onFileChosen = [&] (juce::String path) { chosen.add (path); };

    button.handleChooserResult ({});                               // cancelled
    button.handleChooserResult ({ folder });                       // a folder
    button.handleChooserResult ({ folder.getChildFile ("gone.wav") });
    EXPECT_TRUE (chosen.isEmpty());

    button.handleChooserResult ({ file });
    EXPECT_EQ (chosen, juce::StringArray (file.getFullPathName()));
}

// Without a parent the button gets the fixture's theme, under a parent the parent's own. A
// look-and-feel that is not one of the kit's is passed over, and the search ends at the fixture's
// theme again.
TEST_F (IconButtonTest, GetToviLookAndFeelFindsTheKitLookAndFeel)
{
    tovi::IconButton button (squareSvg, sizeof (squareSvg) - 1, 0);
    EXPECT_EQ (&tovi::getToviLookAndFeel (button), &theme);

    tovi::ClassicTheme own;
    juce::Component parent;
    parent.addChildComponent (button);
    parent.setLookAndFeel (&own);
    EXPECT_EQ (&tovi::getToviLookAndFeel (button), &own);

    juce::LookAndFeel_V4 plain;
    parent.setLookAndFeel (&plain);
    EXPECT_EQ (&tovi::getToviLookAndFeel (button), &theme);
    // plain was declared after parent and is destroyed first, so the parent has to let go of it
    // here.
    parent.setLookAndFeel (nullptr);
}
} // namespace
