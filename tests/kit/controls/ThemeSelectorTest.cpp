/*
 * Checks that a ThemeSelector makes its classic theme JUCE's default look-and-feel for as long as
 * it lives, and that its three themes carry the right variants, colours and fonts. The last test
 * draws a panel of standard widgets with that default, compares a few pixels and writes the
 * picture to a PNG. The default look-and-feel is shared by the whole process, so the order
 * matters: the selector must exist before the fonts and widgets that rely on it, and must be gone
 * before a test expects the default to be free of kit themes.
 */
#include "tests/kit/controls/ThemeTestSupport.h"

#include "kit/controls/ThemeSelector.h"

namespace
{
using namespace tovi;
using zorv::test::hex;
using zorv::test::ScopedLogCapture;

// True for whichever kit theme is installed, as it tests the type; the tests compare addresses
// where one particular theme is meant.
bool defaultIsKitTheme()
{
    return dynamic_cast<ToviLibLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()) != nullptr;
}

TEST (ThemeSelector, ClassicThemeIsTheDefaultWhileTheSelectorLives)
{
    // A precondition: fails if a kit theme is still installed from earlier in the same process.
    EXPECT_FALSE (defaultIsKitTheme());

    // The second round shows that a selector can be installed again after an earlier one has been
    // destroyed.
    for (int round = 0; round < 2; ++round)
    {
        {
            ScopedLogCapture log;
            ThemeSelector selector;
            EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &selector.classicTheme);

            // Only the classic-big theme lacks a theme file.
            EXPECT_EQ (log.lines.size(), 28);
            for (auto& line : log.lines)
                EXPECT_EQ (line, "Unable to find the theme colours section in theme file");

            // Calling this while the classic theme is already the default must change nothing.
            selector.makeClassicDefault();
            EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &selector.classicTheme);
        }

        // The selector's scope has ended, so its destructor must have taken the classic theme out
        // of use as the default.
        EXPECT_FALSE (defaultIsKitTheme());
    }
}

TEST (ThemeSelector, ThemeVariants)
{
    ScopedLogCapture log;
    ThemeSelector selector;

    EXPECT_EQ (selector.classicTheme.themeVariant, 0);
    EXPECT_EQ (selector.nightTheme.themeVariant, 1);
    EXPECT_EQ (selector.classicBigTheme.themeVariant, 2);

    // The casts give the list one element type; the ids come from different enums, and the loop
    // couldn't deduce a type from a mixed list.
    for (auto id : { (int) ColourIds::primaryColourId, (int) ColourIds::textColourId, (int) ColourIds::pianoRollWhiteKeyColourId,
                     (int) juce::TextButton::buttonColourId, (int) juce::PopupMenu::backgroundColourId })
        EXPECT_EQ (hex (selector.classicBigTheme.findColour (id)), "FFFFFF00") << juce::String::toHexString (id);

    // Without a theme text the font and metrics are the defaults: 10 * 1.6 = 16, in Nunito.
    const auto bigFont = selector.classicBigTheme.getFont (10.0f);
    EXPECT_EQ (bigFont.getTypefaceName(), "Nunito");
    EXPECT_FLOAT_EQ (bigFont.getHeight(), 16.0f);
    EXPECT_EQ (selector.classicBigTheme.buttonDefaultWidth, 25);
    EXPECT_EQ (selector.classicBigTheme.topBarHeight, 38);

    EXPECT_EQ (selector.nightTheme.getFont (10.0f).getTypefaceName(), "Vend");
    EXPECT_EQ (hex (selector.nightTheme.findColour (ColourIds::primaryColourId)), "FF7D3DDC");
}

TEST (ThemeSelector, FontsResolveToTheEmbeddedTypefaces)
{
    ScopedLogCapture log;
    ThemeSelector selector;

    const auto kitFont = selector.classicTheme.getFont (10.0f);
    // Ends the test on null, before the pointer is used on the next line.
    ASSERT_NE (kitFont.getTypefacePtr(), nullptr);
    EXPECT_EQ (kitFont.getTypefacePtr()->getName(), "Nunito");

    // JUCE's own components ask for the default sans-serif font.
    EXPECT_EQ (juce::Font (14.0f).getTypefacePtr()->getName(), "Nunito");

    // A juce::Font gets its typeface from the default look-and-feel, so here the classic theme has
    // to supply the night theme's font as well.
    const auto nightFont = selector.nightTheme.getFont (10.0f);
    EXPECT_TRUE (nightFont.getTypefacePtr()->getName().startsWith ("Vend Sans")) << nightFont.getTypefacePtr()->getName();
}

//==============================================================================
/** A panel of standard JUCE widgets, drawn by the default look-and-feel. */
struct WidgetPanel : juce::Component
{
    WidgetPanel()
    {
        for (auto* c : std::initializer_list<juce::Component*> { &button, &toggled, &disabled, &toggle, &combo, &label,
                                                                  &editor, &knob, &bipolarKnob, &linear, &range, &header, &bar })
            addAndMakeVisible (c);

        toggled.setClickingTogglesState (true);
        toggled.setToggleState (true, juce::dontSendNotification);
        disabled.setEnabled (false);
        toggle.setToggleState (true, juce::dontSendNotification);

        combo.addItem ("Band-pass", 1);
        combo.addItem ("Peak", 2);
        // Selects by item id, not by index, so this shows "Peak".
        combo.setSelectedId (2, juce::dontSendNotification);

        label.setText ("Frequency 1200 Hz", juce::dontSendNotification);
        editor.setText ("Preset name");

        knob.setRange (0.0, 1.0);
        knob.setValue (0.65, juce::dontSendNotification);
        bipolarKnob.setRange (-1.0, 1.0);
        // The range has to be set first, because a slider clips its value to the current range:
        // within JUCE's initial 0 to 10, -0.4 would become 0.
        bipolarKnob.setValue (-0.4, juce::dontSendNotification);
        linear.setRange (0.0, 1.0);
        linear.setValue (0.3, juce::dontSendNotification);
        range.setRange (0.0, 1.0);
        range.setMinAndMaxValues (0.25, 0.7, juce::dontSendNotification);

        header.addColumn ("Name", 1, 160);
        header.addColumn ("Author", 2, 120);
        header.setSortColumnId (1, true);

        bar.setRangeLimits (0.0, 100.0);
        // The second argument is a size, not an end, so the thumb covers 20 to 50 out of 100.
        bar.setCurrentRange (20.0, 30.0);

        // Comes last because setting the size calls resized(), which lays out the children.
        setSize (420, 300);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (findColour (juce::ResizableWindow::backgroundColourId));
    }

    void resized() override
    {
        // The screenshot test reads pixels at fixed points, (12, 12) in this button, (112, 12) in
        // the next and (5, 5) outside the widgets, so moving these means changing it too.
        button.setBounds (10, 10, 90, 24);
        toggled.setBounds (110, 10, 90, 24);
        disabled.setBounds (210, 10, 90, 24);
        toggle.setBounds (310, 10, 100, 24);
        combo.setBounds (10, 44, 140, 24);
        label.setBounds (160, 44, 240, 24);
        editor.setBounds (10, 78, 190, 26);
        knob.setBounds (10, 114, 70, 76);
        bipolarKnob.setBounds (90, 114, 70, 76);
        linear.setBounds (170, 120, 230, 24);
        range.setBounds (170, 156, 230, 24);
        header.setBounds (10, 200, 380, 26);
        bar.setBounds (400, 200, 12, 90);
    }

    juce::TextButton button { "Bypass" }, toggled { "Sidechain" }, disabled { "Disabled" };
    juce::ToggleButton toggle { "Inverse" };
    juce::ComboBox combo;
    juce::Label label;
    juce::TextEditor editor;
    juce::Slider knob { juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox };
    juce::Slider bipolarKnob { juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox };
    juce::Slider linear { juce::Slider::LinearHorizontal, juce::Slider::NoTextBox };
    juce::Slider range { juce::Slider::TwoValueHorizontal, juce::Slider::NoTextBox };
    juce::TableHeaderComponent header;
    juce::ScrollBar bar { true };
};

TEST (ThemeSelector, ScreenshotOfStandardWidgets)
{
    // Keeps the lines logged for the classic-big theme out of the test output.
    ScopedLogCapture log;
    ThemeSelector selector;
    // Declared after the selector, so it is destroyed first, while the theme that draws it still
    // exists.
    WidgetPanel panel;

    ASSERT_EQ (&panel.getLookAndFeel(), &selector.classicTheme);
    EXPECT_EQ (selector.classicTheme.getTextButtonFont (panel.button, 24).getTypefacePtr()->getName(), "Nunito");
    EXPECT_EQ (selector.classicTheme.getLabelFont (panel.label).getTypefacePtr()->getName(), "Nunito");

    // Renders without a window at twice the size, giving 840 x 600 pixels; hence the factor 2 in
    // the coordinates below.
    const auto image = panel.createComponentSnapshot (panel.getLocalBounds(), true, 2.0f);

    // Toggled and plain buttons, and the window background.
    EXPECT_TRUE (zorv::test::pixelIs (image, 2 * 112, 2 * 12, juce::Colour (0xFF3470B7)));
    EXPECT_TRUE (zorv::test::pixelIs (image, 2 * 12, 2 * 12, juce::Colour (0xFF2F3337)));
    EXPECT_TRUE (zorv::test::pixelIs (image, 2 * 5, 2 * 5, juce::Colour (0xFF141516)));

    auto buildDir = zorv::test::getBuildDirOrTemp();
    const auto file = buildDir.getChildFile ("artefacts").getChildFile ("classic-theme.png");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    // JUCE's FileOutputStream appends to an existing file, so a picture from an earlier run has to
    // go first.
    file.deleteFile();

    juce::PNGImageFormat png;
    {
        // The inner scope closes the stream, so buffered data reaches the disk before the size is
        // read.
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (png.writeImageToStream (image, out));
    }

    // A rough lower limit that catches an empty or cut-off file without depending on how well the
    // PNG compresses.
    EXPECT_GT (file.getSize(), 1000);
}
} // namespace
