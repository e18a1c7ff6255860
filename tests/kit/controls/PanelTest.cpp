/*
 * Checks the panel's header, collapsing and painting, the defaults of the label and marquee, and
 * the strip that shows the hovered control's tooltip. Geometry is compared as exact rectangles,
 * and painting by rendering a component into an image and looking at chosen pixels or areas.
 * Presses go straight to the panel, without a window. The hover test does need a desktop window,
 * since the strip reads the state of the main mouse source, so it takes the display lock first and
 * is skipped where there is no display.
 */
#include "tests/kit/controls/ControlsTestSupport.h"

#include "kit/controls/Knob.h"
#include "kit/controls/Panel.h"
#include "kit/controls/TooltipPanel.h"
#include "support/TestSupport.h"

namespace
{
using namespace zorv::test;

using PanelTest = ControlsFixture;

// Naming a panel raises its header from 20 to 60 px, and clearing the name lowers it again. The
// content starts below the header with 20 px left free at the sides and bottom: 300 - 40 = 260
// wide, and 200 - 60 - 20 = 120 high when named.
TEST_F (PanelTest, HeaderAndContentFollowTheName)
{
    tovi::Panel panel;
    panel.setBounds (0, 0, 300, 200);

    EXPECT_EQ (panel.getHeaderHeight(), 20);
    EXPECT_EQ (panel.titleLabel.getText(), "");
    EXPECT_EQ (panel.getContentBounds(), juce::Rectangle<int> (20, 20, 260, 160));
    EXPECT_EQ (panel.titleLabel.getBounds(), juce::Rectangle<int> (20, 10, 280, 30));
    EXPECT_EQ (panel.getCollapseButtonBounds(), juce::Rectangle<int> (255, 15, 25, 20));
    EXPECT_TRUE (panel.isOpaque());

    panel.setName ("Filter");
    EXPECT_EQ (panel.titleLabel.getText(), "Filter");
    EXPECT_EQ (panel.getHeaderHeight(), 60);
    EXPECT_EQ (panel.getContentBounds(), juce::Rectangle<int> (20, 60, 260, 120));

    panel.setName ({});
    EXPECT_EQ (panel.getHeaderHeight(), 20);
}

// A press toggles when its y is below 50, even on this unnamed panel whose header height is 20.
// The flag flips and the callback runs although the panel is not collapsible; isCollapsed()
// reports true only once collapsible is set as well.
TEST_F (PanelTest, HeaderPressesToggleCollapsed)
{
    tovi::Panel panel;
    panel.setBounds (0, 0, 300, 200);
    int toggles = 0;
    panel.onCollapseToggled = [&] { ++toggles; };

    Mouse::press (panel, { 100, 49 });
    EXPECT_EQ (toggles, 1);
    EXPECT_TRUE (panel.collapsed);
    EXPECT_FALSE (panel.isCollapsed()); // not collapsible

    // The first row below the press area: neither the count nor the flag may change.
    Mouse::press (panel, { 100, 50 });
    EXPECT_EQ (toggles, 1);

    panel.collapsible = true;
    EXPECT_TRUE (panel.isCollapsed());
    Mouse::press (panel, { 10, 0 });
    EXPECT_EQ (toggles, 2);
    EXPECT_FALSE (panel.isCollapsed());
}

// Fixture with a named 200 by 100 panel. Its helpers paint the panel afresh on each call, so they
// see the state at that moment.
struct PanelPaint : ControlsFixture
{
    PanelPaint()
    {
        panel.setName ("Filter");
        panel.setBounds (0, 0, 200, 100);
    }

    juce::Colour pixel (int x, int y) { return paintComponent (panel).getPixelAt (x, y); }
    // Samples one point of the separator line, halfway across the panel and 42 px down.
    bool separatorIn (juce::Colour c) { return pixelIs (paintComponent (panel), 100, 42, c, 2); }
    // The 10 px box ends at x = 180, level with the right edge of the content area.
    bool chevronIn (juce::Colour c) { return areaContains (paintComponent (panel), { 170, 20, 10, 10 }, c, 4); }

    tovi::Panel panel;
    // The colours come from the theme of the base fixture, which is constructed before these
    // members.
    const juce::Colour text = theme.findColour (tovi::ColourIds::textColourId);
    const juce::Colour disabledText = theme.findColour (tovi::ColourIds::disabledTextColourId);
    const juce::Colour background = theme.findColour (tovi::Panel::backgroundColourId);
};

// Walks one panel through plain, collapsible, collapsed and open again. The separator goes away
// while collapsed, and the chevron appears only once the panel is collapsible.
TEST_F (PanelPaint, FrameSeparatorAndChevrons)
{
    const auto image = paintComponent (panel);
    EXPECT_TRUE (pixelIs (image, 0, 50, theme.findColour (tovi::Panel::outlineColourId)));
    // One pixel in from the edge is already background, so the outline is a single pixel wide.
    EXPECT_TRUE (pixelIs (image, 1, 50, background));
    EXPECT_TRUE (separatorIn (text));
    EXPECT_FALSE (chevronIn (text));

    panel.collapsible = true;
    EXPECT_TRUE (chevronIn (text));
    // Kept as an image because the next press changes the panel, and both chevrons are compared
    // further down.
    const auto down = paintComponent (panel);

    Mouse::press (panel, { 10, 10 });
    EXPECT_TRUE (panel.isCollapsed());
    EXPECT_TRUE (separatorIn (background));
    const auto up = paintComponent (panel);
    EXPECT_TRUE (chevronIn (text));

    // The down chevron's arms reach the top corners of its box, the up one's the bottom corners.
    const auto corners = [this] (const juce::Image& picture, int y)
    {
        // Two by two pixel patches at the left and right ends of the chevron box. Both must
        // contain the text colour, so one arm alone is not enough.
        return areaContains (picture, { 170, y, 2, 2 }, text, 90) && areaContains (picture, { 178, y, 2, 2 }, text, 90);
    };
    EXPECT_TRUE (corners (down, 22));
    EXPECT_FALSE (corners (down, 27));
    EXPECT_TRUE (corners (up, 27));
    EXPECT_FALSE (corners (up, 22));

    Mouse::press (panel, { 10, 10 });
    EXPECT_TRUE (separatorIn (text));
}

TEST_F (PanelPaint, DisabledSeparatorKeepsTheChevronColour)
{
    panel.collapsible = true;
    // Paints once while enabled, so the colours must change on a panel that has already been
    // drawn.
    paintComponent (panel);
    panel.setEnabled (false);

    EXPECT_TRUE (separatorIn (disabledText));
    EXPECT_TRUE (chevronIn (text));
}

TEST_F (PanelPaint, UnnamedPanelDrawsNoSeparator)
{
    // Without a name the point where the separator would run must show plain background.
    panel.setName ({});
    EXPECT_TRUE (separatorIn (background));
}

//==============================================================================
TEST (Label, StartsAtTheKitTextSize)
{
    tovi::Label label;
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 10.0f);
    EXPECT_EQ (label.getText(), "");
    EXPECT_EQ (label.getName(), "");
}

// First checks that a marquee with no width or no height leaves a clear image clear, then checks
// the colours of a real one on grey.
TEST (Marquee, FaintFillAndBrighterBorder)
{
    const auto grey = juce::Colour (0xff404040);

    for (auto size : { juce::Point<int> (0, 20), juce::Point<int> (20, 0) })
    {
        tovi::MarqueeComponent marquee;
        marquee.setSize (size.x, size.y);
        juce::Image image (juce::Image::ARGB, 30, 30, true);
        juce::Graphics g (image);
        marquee.paintEntireComponent (g, true);
        // The image starts fully transparent, and the box around its transparent pixels must still
        // be the whole image.
        EXPECT_TRUE (boundsOfColour (image, juce::Colours::transparentBlack, 0) == image.getBounds());
    }

    tovi::MarqueeComponent marquee;
    marquee.setSize (20, 10);
    juce::Image image (juce::Image::RGB, 20, 10, true);
    juce::Graphics g (image);
    g.fillAll (grey);
    marquee.paintEntireComponent (g, true);

    // White at alpha 0x1a, about 10 per cent, lifts the grey from 64 to about 83. On the border,
    // white at 0x66, 40 per cent, goes on top of that fill and gives about 152.
    EXPECT_TRUE (pixelIs (image, 10, 5, grey.overlaidWith (juce::Colours::white.withAlpha ((juce::uint8) 0x1a)), 1));
    EXPECT_TRUE (pixelIs (image, 0, 5, grey.overlaidWith (juce::Colours::white.withAlpha ((juce::uint8) 0x1a))
                                           .overlaidWith (juce::Colours::white.withAlpha ((juce::uint8) 0x66)), 2));
}

//==============================================================================
struct TooltipPanelTest : ControlsFixture
{
    TooltipPanelTest()
    {
        editor.setBounds (0, 0, 300, 200);
        editor.addAndMakeVisible (strip);
        strip.setBounds (0, 170, 300, 30);
        editor.addAndMakeVisible (knob);
        knob.setBounds (10, 10, 80, 120);
        knob.setTooltip ("Filter Q");
        editor.addAndMakeVisible (plain);
        plain.setBounds (100, 10, 50, 50);
        editor.addAndMakeVisible (silent);
        silent.setBounds (160, 10, 50, 50);
    }

    // Takes the window down while the children still exist. Members are destroyed in reverse
    // order, so the children go before the editor.
    ~TooltipPanelTest() override { editor.removeFromDesktop(); }

    /** Moves the main mouse source to a point of the editor, as the window system would, and polls the strip. */
    juce::String hover (juce::Point<int> at)
    {
        // The empty modifiers mean no button is held, so this is a plain move. The editor must be
        // on the desktop already, since the event goes through its peer.
        editor.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at.toFloat(), {},
                                            juce::MouseInputSource::defaultPressure,
                                            juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
        strip.updateFromMouse();
        return strip.getShownText();
    }

    // Declared first and so destroyed last among these members: the lock is held until the window
    // and its controls are gone.
    juce::InterProcessLock displayLock { zorv::test::getDisplayLockName() };
    juce::Component editor;
    tovi::TooltipPanel strip;
    tovi::params::Knob knob { "Q", "q", processor.state };
    juce::Component plain;
    juce::TextButton silent { "No tip" };
};

TEST_F (TooltipPanelTest, LaysOutItsLabelAndHasNoTitle)
{
    EXPECT_EQ (strip.getHeaderHeight(), 20);
    // Child 1 is the strip's own label, so this depends on the order in which the children are
    // added. The label keeps 8 px free at each side: 300 - 16 = 284.
    auto* label = dynamic_cast<tovi::Label*> (strip.getChildComponent (1));
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (8, 0, 284, 30));
    EXPECT_EQ (strip.getShownText(), "");
}

TEST_F (TooltipPanelTest, FollowsTheHoveredControl)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "needs a display";

    ASSERT_TRUE (displayLock.enter (300000)); // window tests on the display take turns
    editor.addToDesktop (0);
    editor.setTopLeftPosition (50, 50);
    editor.setVisible (true);
    ASSERT_NE (editor.getPeer(), nullptr);

    // The knob sits at (10, 10), so this point is (40, 40) inside it. The points at y = 100 and
    // 120 are 90 and 110 inside it, on the name and value labels.
    EXPECT_EQ (hover ({ 50, 50 }), "Filter Q");   // the knob's slider
    EXPECT_EQ (hover ({ 120, 40 }), "");          // a component without tooltips
    EXPECT_EQ (hover ({ 50, 100 }), "Filter Q");  // the knob's name label
    EXPECT_EQ (hover ({ 50, 120 }), "Filter Q");  // the knob's value label
    EXPECT_EQ (hover ({ 180, 30 }), "");          // a control with an empty tooltip
    EXPECT_EQ (hover ({ 50, 50 }), "Filter Q");
    EXPECT_EQ (hover ({ 150, 185 }), "");         // the strip itself

    // Brings the tooltip back first, because the strip has just shown an empty text. The next move
    // leaves the window, and the last text must stay.
    hover ({ 50, 50 });
    EXPECT_EQ (hover ({ -500, -500 }), "Filter Q"); // outside every window of the process
}
} // namespace
