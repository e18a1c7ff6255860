/*
 * Paints the theme's drawings into off-screen images and compares chosen pixels with the colours
 * expected there. Whole components go through paint, single drawing methods through draw, and
 * expectProbes compares the result point by point. Where a test sets its own colours, each part
 * gets a different one, so a probe tells which part lies on top. The components give up the local
 * theme with setLookAndFeel (nullptr) at the end of each use. The grid limit cases also save their
 * picture as a PNG.
 */
#include "tests/kit/controls/ThemeTestSupport.h"

#include "kit/controls/ClassicTheme.h"

#include <functional>
#include <limits>

namespace
{
using namespace tovi;
using zorv::test::pixelIs;

const juce::Colour red { 0xffff0000 }, green { 0xff00ff00 }, blue { 0xff0000ff }, white { 0xffffffff },
                   yellow { 0xffffff00 }, magenta { 0xffff00ff }, cyan { 0xff00ffff }, orange { 0xffff8000 };
// The images start cleared, so this colour means that nothing was drawn at the point.
const juce::Colour none { 0x00000000 };

struct Probe
{
    int x, y;
    juce::Colour colour;
    // Zero asks for the exact colour; blended or translucent pixels need some room for rounding.
    int tolerance = 0;
};

// The component needs its size first, as the image takes it over. Passing true ignores the
// component's own alpha, and no window is needed.
juce::Image paint (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, true);
    return image;
}

// For calling a theme method directly, with states such as mouse-over given as arguments and
// without a pointer to move.
juce::Image draw (int width, int height, const std::function<void (juce::Graphics&)>& drawing)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    drawing (g);
    return image;
}

// Goes on after a mismatch, so one run reports all the wrong points of an image.
void expectProbes (const juce::Image& image, const std::vector<Probe>& probes)
{
    for (auto& p : probes)
        EXPECT_TRUE (pixelIs (image, p.x, p.y, p.colour, p.tolerance));
}

//==============================================================================
struct KnobCase
{
    const char* name;
    int width, height;
    double minimum, maximum, value;
    bool enabled;
    // Points follow from the geometry above. The dot at the start is at y 33 - 9.5 = 23.5, pixel
    // 23, and at the end at 42.5, pixel 42. The arc at three o'clock is at x 30 + 27.5 = 57.5,
    // pixel 57; its mirror image near x 2 lies outside the range and stays empty.
    std::vector<Probe> probes;
};

// Rotary range from twelve o'clock clockwise to six o'clock. A 60 px knob square has its centre
// at (30, 33), body (8, 11, 44, 44), disc radius 18, dot orbit radius 9.5, arcs at radius 27.5.
const KnobCase knobCases[] =
{
    { "at start", 60, 80, 0.0, 1.0, 0.0, true,
      { { 30, 12, green }, { 30, 14, red }, { 30, 40, white }, { 30, 23, blue }, { 57, 33, magenta }, { 2, 33, none } } },
    { "at end", 60, 80, 0.0, 1.0, 1.0, true,
      { { 30, 42, blue }, { 30, 23, white }, { 57, 33, yellow } } },
    { "wide knob is centred", 100, 60, 0.0, 1.0, 0.0, true,
      { { 50, 23, blue }, { 50, 14, red }, { 10, 33, none } } },
    { "disabled", 60, 80, 0.0, 1.0, 1.0, false,
      { { 30, 14, cyan }, { 30, 12, orange }, { 30, 23, cyan }, { 30, 42, cyan }, { 57, 33, magenta } } },
    { "bipolar at centre", 60, 80, -1.0, 1.0, 0.0, true,
      { { 57, 33, magenta }, { 49, 52, magenta }, { 49, 13, magenta } } },
    { "bipolar at start", 60, 80, -1.0, 1.0, -1.0, true,
      { { 49, 13, yellow }, { 49, 52, magenta } } },
};

void PrintTo (const KnobCase& c, std::ostream* os) { *os << c.name; }

class KnobPaintTest : public ::testing::TestWithParam<KnobCase> {};

// A range from -1 to 1 draws its value arc from the middle, three o'clock, and not from the start.
// At 0 there is no arc, so all three points show the track; at -1 the arc covers the upper
// quarter, yellow at (49, 13), while (49, 52) below stays magenta. A disabled knob shows no value
// arc even at full value.
TEST_P (KnobPaintTest, DrawsRingBodyDotAndArcs)
{
    const auto& c = GetParam();
    ClassicTheme theme;
    juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    knob.setLookAndFeel (&theme);
    knob.setRotaryParameters (0.0f, juce::MathConstants<float>::pi, true);
    knob.setRange (c.minimum, c.maximum);
    knob.setValue (c.value, juce::dontSendNotification);
    knob.setEnabled (c.enabled);
    knob.setColour (ColourIds::knobRingColourId, red);
    knob.setColour (ColourIds::knobBorderColourId, green);
    knob.setColour (ColourIds::knobDotColourId, blue);
    knob.setColour (ColourIds::knobColourId, white);
    knob.setColour (ColourIds::sliderTrackColourId, yellow);
    knob.setColour (ColourIds::sliderTrackBackgroundColourId, magenta);
    knob.setColour (ColourIds::disabledElementColourId, cyan);
    knob.setColour (ColourIds::disabledElementBorderColourId, orange);
    knob.setSize (c.width, c.height);

    expectProbes (paint (knob), c.probes);
    knob.setLookAndFeel (nullptr);
}

// GoogleTest allows only letters, digits and underscores in these names, so "at start" becomes
// "atstart". Names must still differ once their spaces are gone.
INSTANTIATE_TEST_SUITE_P (Knobs, KnobPaintTest, ::testing::ValuesIn (knobCases),
                          [] (const auto& testInfo) { return juce::String (testInfo.param.name).removeCharacters (" ").toStdString(); });

//==============================================================================
struct ButtonCase
{
    const char* name;
    bool enabled, toggled, down;
    juce::uint32 fill;
};

// The disabled case is toggled as well, so its fill shows that disabled wins. Every case passes
// true for mouse-over, which leaves the normal fill as it is. The point (0, 10) is on the border,
// the same colour in all four states.
TEST (ClassicThemePaint, ButtonBackgroundFollowsItsState)
{
    const ButtonCase cases[] =
    {
        { "normal", true, false, false, 0xFF2F3337 },
        { "toggled", true, true, false, 0xFF3470B7 },
        { "down", true, false, true, 0xFF414549 },
        { "disabled", false, true, false, 0xFF282C30 },
    };

    ClassicTheme theme;

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::TextButton button;
        button.setLookAndFeel (&theme);
        button.setSize (60, 20);
        button.setEnabled (c.enabled);
        button.setToggleState (c.toggled, juce::dontSendNotification);

        const auto image = draw (60, 20, [&] (juce::Graphics& g)
        {
            // Pink is in none of the expected fills: the theme must choose by the button's state
            // and not take the colour handed in.
            theme.drawButtonBackground (g, button, juce::Colours::pink, true, c.down);
        });

        expectProbes (image, { { 5, 10, juce::Colour (c.fill) }, { 0, 10, juce::Colour (0xFF23272B) } });
        button.setLookAndFeel (nullptr);
    }
}

// The states build on one another: the button is still toggled on when it is disabled, so blue at
// the end shows that disabled outranks on.
TEST (ClassicThemePaint, ButtonTextUsesTheStateColour)
{
    ClassicTheme theme;
    juce::TextButton button ("MMMM");
    button.setLookAndFeel (&theme);
    button.setSize (80, 30);
    button.setColour (juce::TextButton::textColourOffId, red);
    button.setColour (juce::TextButton::textColourOnId, green);
    button.setColour (ColourIds::disabledTextColourId, blue);

    // Draws the button anew in its state at the time of the call. Only pixels wholly inside a
    // letter match exactly, as the edges are blended; the wide Ms leave more than enough of them.
    auto countOf = [&] (juce::Colour colour)
    {
        const auto image = draw (80, 30, [&] (juce::Graphics& g) { theme.drawButtonText (g, button, false, false); });
        int count = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 80; ++x)
                count += image.getPixelAt (x, y) == colour ? 1 : 0;
        return count;
    };

    EXPECT_GT (countOf (red), 10);
    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_GT (countOf (green), 10);
    button.setEnabled (false);
    EXPECT_GT (countOf (blue), 10);
    button.setLookAndFeel (nullptr);
}

//==============================================================================
struct MenuItemCase
{
    const char* name;
    bool active, highlighted, ticked, subMenu;
    std::vector<Probe> probes;
};

// A 200 x 30 item: tick inside (6, 6, 14, 18), sub-menu arrow at x 185..188 around y 15.
TEST (ClassicThemePaint, PopupMenuItems)
{
    const juce::Colour text (0xFFC5C5C5), darkened (0xFF737373), highlightedText (0xFFEEEEEE), highlight (0xFF141516);

    // The inactive item is also passed as highlighted, yet (2, 2) must stay empty: an item that
    // cannot be chosen gets no highlight.
    const MenuItemCase cases[] =
    {
        { "plain", true, false, false, false, { { 2, 2, none }, { 185, 14, none } } },
        { "ticked", true, false, true, false, { { 2, 2, none } } },
        { "inactive, ticked, sub-menu", false, true, true, true, { { 185, 14, darkened }, { 2, 2, none } } },
        { "highlighted with sub-menu", true, true, false, true, { { 2, 2, highlight }, { 185, 14, highlightedText } } },
    };

    ClassicTheme theme;

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto image = draw (200, 30, [&] (juce::Graphics& g)
        {
            // Empty texts and no icon leave only the background, the tick and the arrow in the
            // image.
            theme.drawPopupMenuItem (g, { 0, 0, 200, 30 }, false, c.active, c.highlighted, c.ticked, c.subMenu,
                                     {}, {}, nullptr, nullptr);
        });

        expectProbes (image, c.probes);

        // Inactive is tested before highlighted, since the inactive case has both set and its tick
        // must be the darkened one.
        const auto tickColour = ! c.active ? darkened : (c.highlighted ? highlightedText : text);
        int tickPixels = 0, strayPixels = 0;

        // Stops at x 40, because the sub-menu arrow at x 185 can have the same colour as the tick
        // and would count as stray.
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
            {
                const auto isTick = image.getPixelAt (x, y) == tickColour;
                // The tick's area (6, 6, 14, 18) as half-open ranges: x 6 to 19 and y 6 to 23.
                const auto inside = x >= 6 && x < 20 && y >= 6 && y < 24;
                (inside ? tickPixels : strayPixels) += isTick ? 1 : 0;
            }

        // Works both ways: a ticked item needs more than 10 pixels in the tick's colour, and an
        // unticked one must not have them.
        EXPECT_EQ (tickPixels > 10, c.ticked) << tickPixels;
        EXPECT_EQ (strayPixels, 0);
    }
}

// In a height of 10 the separator is a single row at y 4, with rows 3 and 5 empty, and it does not
// reach out to x 2. The size checks then reuse width and height, which each call overwrites.
TEST (ClassicThemePaint, PopupMenuSeparatorAndSizes)
{
    ClassicTheme theme;
    const auto image = draw (200, 10, [&] (juce::Graphics& g)
    {
        theme.drawPopupMenuItem (g, { 0, 0, 200, 10 }, true, true, false, false, false, {}, {}, nullptr, nullptr);
    });

    expectProbes (image, { { 100, 4, juce::Colour (0xFFC5C5C5).withAlpha ((juce::uint8) 0x4c), 4 },
                           { 2, 4, none }, { 100, 3, none }, { 100, 5, none } });

    int width = 0, height = 0;
    theme.getIdealPopupMenuItemSize ("x", true, 0, width, height);
    EXPECT_EQ (width, 50);
    EXPECT_EQ (height, 15);

    // An empty text and no standard height give 24 high and 48 wide, twice the height; a standard
    // height of 20 is used as it is.
    theme.getIdealPopupMenuItemSize ({}, false, 0, width, height);
    EXPECT_EQ (height, 24);
    EXPECT_EQ (width, 48);

    theme.getIdealPopupMenuItemSize ({}, false, 20, width, height);
    EXPECT_EQ (height, 20);

    // A section header ends up the size of an ordinary item once the menu has grown it.
    theme.getIdealPopupMenuItemSizeWithOptions ("Header", false, -1, width, height, {});
    int itemWidth = 0, itemHeight = 0;
    theme.getIdealPopupMenuItemSize ("Header", false, -1, itemWidth, itemHeight);

    if (compat::measuresSectionHeaderAsItem)
    {
        // The menu adds half the height and a quarter of the width to a header. An item 24 high
        // thus needs a header of 16, as 16 + 8 = 24. For the width, integer division can lose a
        // pixel: 101 gives a header of 80, and 80 + 20 = 100, so a difference of 1 is allowed.
        EXPECT_EQ (height + height / 2, itemHeight);
        EXPECT_LE (width + width / 4, itemWidth);
        EXPECT_GE (width + width / 4, itemWidth - 1);
    }

    EXPECT_EQ (theme.getPopupMenuBorderSize(), 5);
}

//==============================================================================
TEST (ClassicThemePaint, ComboBoxBackgroundAndArrow)
{
    ClassicTheme theme;

    for (auto enabled : { true, false })
    {
        SCOPED_TRACE (enabled ? "enabled" : "disabled");
        juce::ComboBox box;
        box.setLookAndFeel (&theme);
        box.setSize (100, 24);
        box.setEnabled (enabled);

        const auto image = paint (box);
        // The point at x 88 is in the arrow and the one at x 80 beside it, back on the background,
        // so the pair pins the arrow's place as well as its colour.
        expectProbes (image, { { 3, 12, juce::Colour (enabled ? 0xFF2F3337 : 0xFF282C30) },
                               { 88, 11, juce::Colour (enabled ? 0xFFC5C5C5 : 0xFF777777) },
                               { 80, 11, juce::Colour (enabled ? 0xFF2F3337 : 0xFF282C30) } });
        box.setLookAndFeel (nullptr);
    }
}

TEST (ClassicThemePaint, TableHeaderColumn)
{
    struct Case { const char* name; bool over, down; int flags; std::vector<Probe> probes; };

    // The two sorted cases probe the same column in opposite ways: forwards fills (89, 11) and
    // leaves (89, 8) empty, backwards the reverse. An arrow pointing the wrong way therefore fails
    // in both. Mouse-over lays a translucent highlight on the column, and mouse-down the full
    // colour.
    const std::vector<Case> cases =
    {
        { "idle", false, false, 0, { { 1, 1, none } } },
        { "mouse over", true, false, 0, { { 1, 1, red.withAlpha ((juce::uint8) 0x9f), 3 } } },
        { "mouse down", false, true, 0, { { 1, 1, red } } },
        { "sorted forwards", false, false, juce::TableHeaderComponent::sortedForwards,
          { { 89, 11, juce::Colour (0x99000000), 1 }, { 89, 8, none }, { 91, 5, none }, { 60, 11, none } } },
        { "sorted backwards", false, false, juce::TableHeaderComponent::sortedBackwards,
          { { 89, 8, juce::Colour (0x99000000), 1 }, { 89, 11, none }, { 91, 14, none } } },
    };

    ClassicTheme theme;
    juce::TableHeaderComponent header;
    header.setLookAndFeel (&theme);
    header.setColour (juce::TableHeaderComponent::highlightColourId, red);

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto image = draw (100, 20, [&] (juce::Graphics& g)
        {
            theme.drawTableHeaderColumn (g, header, {}, 1, 100, 20, c.over, c.down, c.flags);
        });
        expectProbes (image, c.probes);
    }

    header.setLookAndFeel (nullptr);
}

//==============================================================================
TEST (ClassicThemePaint, ScrollbarTreeTriangleFramesAndPanels)
{
    ClassicTheme theme;
    juce::ScrollBar bar (true);
    bar.setLookAndFeel (&theme);

    // The thumb starts at 20 and is 30 long, so y 35 is on it and y 5 on the track. Column 0 stays
    // empty, as the bar is narrower than its 10 px.
    expectProbes (draw (10, 100, [&] (juce::Graphics& g) { theme.drawScrollbar (g, bar, 0, 0, 10, 100, true, 20, 30, false, false); }),
                  { { 5, 5, juce::Colour (0xFF23272B) }, { 5, 35, juce::Colour (0xFF3470B7) }, { 0, 50, none } });

    const juce::Colour triangle (0xFFEEEEEE);
    // Closed, the triangle points right and fills (6, 10); open, in the next check, it points down
    // and fills (10, 6). The empty points are corners that the turned shape leaves free.
    expectProbes (draw (20, 20, [&] (juce::Graphics& g) { theme.drawTreeviewPlusMinusBox (g, { 0, 0, 20, 20 }, {}, false, false); }),
                  { { 6, 10, triangle }, { 13, 6, none }, { 3, 10, none } });
    expectProbes (draw (20, 20, [&] (juce::Graphics& g) { theme.drawTreeviewPlusMinusBox (g, { 0, 0, 20, 20 }, {}, true, false); }),
                  { { 10, 6, triangle }, { 6, 13, none } });

    // An empty border size is passed, and the frame still gets its one-pixel line at both sides.
    expectProbes (draw (20, 20, [&] (juce::Graphics& g) { theme.drawResizableFrame (g, 20, 20, {}); }),
                  { { 0, 10, juce::Colour (0xFF23272B) }, { 19, 10, juce::Colour (0xFF23272B) }, { 10, 10, none } });
    // Grey at rest and white under the mouse; the handle is in the lower right corner, so (2, 2)
    // must stay empty.
    expectProbes (draw (20, 20, [&] (juce::Graphics& g) { theme.drawCornerResizer (g, 20, 20, false, false); }),
                  { { 17, 17, juce::Colour (0xFF888888) }, { 2, 2, none } });
    expectProbes (draw (20, 20, [&] (juce::Graphics& g) { theme.drawCornerResizer (g, 20, 20, true, false); }),
                  { { 17, 17, white } });

    juce::Component panel;
    panel.setLookAndFeel (&theme);

    expectProbes (draw (10, 10, [&] (juce::Graphics& g) { theme.drawPanelBackground (g, { 0, 0, 10, 10 }, panel); }),
                  { { 0, 0, juce::Colour (0xFF141516) }, { 5, 5, juce::Colour (0xFF32363A) } });
    // At a width of 2 the left and right borders meet and leave no inside to fill.
    expectProbes (draw (2, 10, [&] (juce::Graphics& g) { theme.drawPanelBackground (g, { 0, 0, 2, 10 }, panel); }),
                  { { 0, 5, juce::Colour (0xFF141516) }, { 1, 5, juce::Colour (0xFF141516) } });

    bar.setLookAndFeel (nullptr);
    panel.setLookAndFeel (nullptr);
}

TEST (ClassicThemePaint, MusicGridLines)
{
    ClassicTheme theme;
    juce::Component grid;
    grid.setLookAndFeel (&theme);
    grid.setSize (400, 10);

    // One 4/4 bar with half-beat divisions: divisions every 50 px, beats every 100 px.
    const auto image = draw (400, 10, [&] (juce::Graphics& g)
    {
        theme.drawMusicGridBackground (g, grid, { 3840, 480, 4, 4 });
    });

    // At x 100 a beat line lies on a division line, and the two blend to an alpha of 141. The
    // faint line needs the wider tolerance: at an alpha of 26, one step in the stored
    // premultiplied colour is almost 10 steps in the colour read back.
    const juce::Colour dim (0xFF8C8C8C);
    expectProbes (image, { { 0, 5, juce::Colour (0xFFC5C5C5) },
                           { 50, 5, dim.withAlpha ((juce::uint8) 0x1a), 8 },
                           { 100, 5, dim.withAlpha ((juce::uint8) 141), 3 },
                           { 75, 5, none } });
    grid.setLookAndFeel (nullptr);
}

struct GridCase
{
    const char* name;
    // In order: length in ticks, ticks per division, numerator and denominator. A whole note has
    // 3840 ticks, so a beat is 3840 / denominator. The cases expect a beat line only where a beat
    // falls on a division.
    MusicGridLayout layout;
    std::vector<Probe> probes;
    // Last, so that a case can leave it out and get the default.
    int width = 384;
};

// 384 px wide unless the case says otherwise. A bar line is opaque, a beat line over a division line about 141/255 of the dim
// colour, a division line alone 0x1a/255 of it; where many lines share a column, each kind is
// drawn there once.
const juce::Colour gridBar (0xFFC5C5C5), gridBeat (juce::Colour (0xFF8C8C8C).withAlpha ((juce::uint8) 141)),
                   gridDivision (juce::Colour (0xFF8C8C8C).withAlpha ((juce::uint8) 0x1a));
constexpr int intMax = std::numeric_limits<int>::max();

// At 3840 ticks in 384 px a pixel is 10 ticks. A numerator of 4473925 makes a bar of 4294968000
// ticks, which is 704 more than 32 bits hold; wrapped, bars would appear at 70 and 141 px, so
// these must be empty. 2236963 beats make 2147484480, which turns negative in an int, and its
// wrapped multiples would fall at 166 and 333. A division of 1073741825 ticks has its first line
// at 192 px, while twice that is already past the int range.
const GridCase gridCases[] =
{
    { "bar longer than an int can hold", { 3840, 240, 4473925, 4 },
      { { 0, 2, gridBar }, { 96, 2, gridBeat, 3 }, { 288, 2, gridBeat, 3 }, { 24, 2, gridDivision, 8 },
        { 70, 2, none }, { 141, 2, none } } },
    { "bar whose product turns negative", { 3840, 240, 2236963, 4 },
      { { 0, 2, gridBar }, { 96, 2, gridBeat, 3 }, { 24, 2, gridDivision, 8 }, { 166, 2, none }, { 333, 2, none } } },
    { "length at the int limit", { intMax, 240, 4, 4 },
      { { 0, 2, gridBar }, { 191, 2, gridBar }, { 383, 2, gridBar } } },
    { "length and numerator at the int limit", { intMax, 240, intMax, 4 },
      { { 0, 2, gridBar }, { 1, 2, gridBeat, 3 }, { 383, 2, gridBeat, 3 } } },
    { "division past half the int range", { intMax, 1073741825, intMax, 4 },
      { { 0, 2, gridBar }, { 192, 2, gridDivision, 8 }, { 96, 2, none }, { 191, 2, none }, { 383, 2, none } } },
    { "division of one tick over the int range", { intMax, 1, intMax, 4 },
      { { 0, 2, gridBar }, { 1, 2, gridBeat, 3 }, { 200, 2, gridBeat, 3 }, { 383, 2, gridBeat, 3 } } },
    // Denominators that do not divide 3840: a beat of 3840 / d ticks, not a whole number of them.
    { "two bars of 7 over 7", { 7680, 0, 7, 7 },
      { { 0, 2, gridBar }, { 384, 2, gridBar }, { 383, 2, none }, { 385, 2, none }, { 767, 2, none } }, 768 },
    { "bars of 5 over 11", { 7680, 0, 5, 11 }, // bars at 87.3, 174.5, 261.8 and 349.1 px
      { { 0, 2, gridBar }, { 87, 2, gridBar }, { 175, 2, gridBar }, { 262, 2, gridBar }, { 349, 2, gridBar },
        { 174, 2, none }, { 88, 2, none }, { 350, 2, none } } },
    { "every third beat of 9 over 9 on a division", { 3840, 1280, 9, 9 },
      { { 0, 2, gridBar }, { 128, 2, gridBeat, 3 }, { 256, 2, gridBeat, 3 }, { 43, 2, none }, { 85, 2, none },
        { 383, 2, none } } },
    { "beats of 3 over 7 with divisions of one tick", { 7680, 1, 3, 7 }, // a beat on a division every 7 beats
      { { 0, 2, gridBar }, { 82, 2, gridBar }, { 165, 2, gridBar }, { 247, 2, gridBar }, { 329, 2, gridBar },
        { 192, 2, gridBeat, 3 }, { 27, 2, gridDivision, 8 }, { 164, 2, gridDivision, 8 } } },
};

void PrintTo (const GridCase& c, std::ostream* os) { *os << c.name; }

class MusicGridLimitsTest : public ::testing::TestWithParam<GridCase> {};

// A beat that is no whole number of ticks must not be cut short before it is multiplied. In 7 over
// 7 a bar is exactly 3840 ticks, but seven beats cut to 548 make 3836, and the second bar at 7672
// would draw a line at 767 px, inside the length. The true second bar is at 7680, the length
// itself, and is not drawn. In 9 over 9 three beats of 426.67 ticks make 1280, one division, so
// there are beat lines at 128 and 256 but none at 43 or 85.
TEST_P (MusicGridLimitsTest, DrawsOnlyTheLinesThatFallBeforeTheLength)
{
    const auto& c = GetParam();
    ClassicTheme theme;
    juce::Component grid;
    grid.setLookAndFeel (&theme);
    grid.setSize (c.width, 4);

    const auto image = draw (c.width, 4, [&] (juce::Graphics& g) { theme.drawMusicGridBackground (g, grid, c.layout); });
    expectProbes (image, c.probes);
    grid.setLookAndFeel (nullptr);

    // The picture, enlarged on a dark ground, for looking at.
    juce::Image picture (juce::Image::ARGB, c.width, 24, true);
    {
        juce::Graphics g (picture);
        g.fillAll (juce::Colour (0xFF141516));
        // Stretched six times in height only, so the columns stay comparable with the probes.
        g.drawImage (image, 0, 0, c.width, 24, 0, 0, c.width, 4);
    }

    const auto file = zorv::test::getBuildDirOrTemp().getChildFile ("artefacts")
                          .getChildFile ("music-grid-" + juce::String (c.name).replaceCharacter (' ', '-') + ".png");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    // A FileOutputStream on an existing file writes on at its end, so a picture from an earlier
    // run has to go first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (picture, out));
}

// The same naming as for the knobs: spaces are dropped because GoogleTest does not take them.
INSTANTIATE_TEST_SUITE_P (Limits, MusicGridLimitsTest, ::testing::ValuesIn (gridCases),
                          [] (const auto& testInfo) { return juce::String (testInfo.param.name).removeCharacters (" ").toStdString(); });

//==============================================================================
TEST (ClassicThemePaint, LinearSliderTrackValueAndThumb)
{
    ClassicTheme theme;

    for (auto enabled : { true, false })
    {
        SCOPED_TRACE (enabled ? "enabled" : "disabled");
        juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
        slider.setLookAndFeel (&theme);
        slider.setColour (ColourIds::knobColourId, white);
        slider.setColour (ColourIds::knobDotColourId, blue);
        slider.setSize (200, 20);
        slider.setRange (0.0, 1.0);
        slider.setValue (0.5, juce::dontSendNotification);
        slider.setEnabled (enabled);

        const auto image = paint (slider);
        // The positions are asked from the slider, so the test does not depend on how far the
        // theme insets the track.
        const auto thumbX = juce::roundToInt (slider.getPositionOfValue (0.5));
        const auto valueX = juce::roundToInt (slider.getPositionOfValue (0.2));
        const auto restX = juce::roundToInt (slider.getPositionOfValue (0.8));

        // 0.2 is on the filled side of the thumb and 0.8 on the rest. The thumb is probed 5 px off
        // its centre, away from its grips, and at y 3, above the track. Disabled, both points show
        // that the thumb is gone, and the filled part has the track's colour.
        expectProbes (image, { { valueX, 10, juce::Colour (enabled ? 0xFF3470B7 : 0xFF23272B) },
                               { restX, 10, juce::Colour (0xFF23272B) },
                               { thumbX - 5, 10, enabled ? white : juce::Colour (0xFF23272B) },
                               { thumbX, 3, enabled ? white : none } });
        slider.setLookAndFeel (nullptr);
    }
}

TEST (ClassicThemePaint, VelocitySliderBar)
{
    // value serves the single-value styles, low and high the two-value style; a case leaves the
    // others at 0.
    struct Case { const char* name; juce::Slider::SliderStyle style; double minimum, maximum, value, low, high; std::vector<Probe> probes; };

    // 127 px high: a value v sits at y = 127 - (v - minimum); the bar is 7 px wide from x 10.
    const std::vector<Case> cases =
    {
        { "single value below zero spans to zero", juce::Slider::LinearVertical, -64.0, 63.0, -10.0, 0.0, 0.0,
          { { 13, 68, red }, { 13, 60, none }, { 13, 76, none }, { 8, 68, none } } },
        { "single value from the range start", juce::Slider::LinearVertical, 0.0, 127.0, 100.0, 0.0, 0.0,
          { { 13, 30, red }, { 13, 120, red }, { 13, 24, none } } },
        { "equal values give a 7 px square", juce::Slider::TwoValueVertical, 0.0, 127.0, 0.0, 60.0, 60.0,
          { { 13, 65, red }, { 13, 69, red }, { 13, 63, none }, { 13, 71, none } } },
        { "two values give a bracket", juce::Slider::TwoValueVertical, 0.0, 127.0, 0.0, 20.0, 80.0,
          { { 10, 70, red }, { 14, 47, red }, { 14, 106, red }, { 14, 70, red.withAlpha ((juce::uint8) 0x4c), 2 },
            { 14, 40, none } } },
    };

    ClassicTheme theme;

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::Slider slider (c.style, juce::Slider::NoTextBox);
        slider.setLookAndFeel (&theme);
        // This property makes the theme draw the bar in place of a track and thumb.
        slider.getProperties().set ("tovi_velocity_slider", true);
        slider.setSize (20, 127);
        // Set before the values, which the slider would otherwise limit to its old range. Each
        // range spans 127, so with the height of 127 one unit is one pixel.
        slider.setRange (c.minimum, c.maximum);

        if (c.style == juce::Slider::TwoValueVertical)
            slider.setMinAndMaxValues (c.low, c.high, juce::dontSendNotification);
        else
            slider.setValue (c.value, juce::dontSendNotification);

        // A thumb radius would inset the ends of the scale and shift the positions expected below.
        EXPECT_EQ (theme.getSliderThumbRadius (slider), 0);
        expectProbes (paint (slider), c.probes);
        slider.setLookAndFeel (nullptr);
    }
}

TEST (ClassicThemePaint, TwoValueThumbsThatMeetKeepOneGripEach)
{
    ClassicTheme theme;
    juce::Slider slider (juce::Slider::TwoValueHorizontal, juce::Slider::NoTextBox);
    slider.setLookAndFeel (&theme);
    slider.setColour (ColourIds::knobColourId, white);
    slider.setColour (ColourIds::knobDotColourId, blue);
    slider.setColour (ColourIds::knobBorderColourId, green);

    // Gives the same position for the value and both ends, as when thumbs meet. The style is an
    // argument, so the same slider serves for the single thumb too.
    auto drawAt100 = [&] (juce::Slider::SliderStyle style)
    {
        return draw (200, 40, [&] (juce::Graphics& g)
        {
            theme.drawLinearSlider (g, 0, 0, 200, 40, 100.0f, 100.0f, 100.0f, style, slider);
        });
    };

    // A single thumb has grips on both sides of its centre (x 96..99 and 101..104); thumbs that
    // meet keep only their inner grips, moved 2 px inwards (x 98..101 and 99..102).
    expectProbes (drawAt100 (juce::Slider::LinearHorizontal), { { 97, 20, blue, 8 }, { 100, 20, white } });
    // The grips' move shows as a swap of colours: x 100 was white with one thumb and is now blue,
    // and x 97 was blue and is now white.
    expectProbes (drawAt100 (juce::Slider::TwoValueHorizontal), { { 100, 20, blue }, { 97, 20, white }, { 103, 20, white } });
    slider.setLookAndFeel (nullptr);
}

TEST (ClassicThemePaint, TextEditorOutlineAndLabel)
{
    ClassicTheme theme;
    juce::TextEditor editor;
    editor.setLookAndFeel (&theme);
    editor.setSize (50, 20);
    editor.setColour (juce::TextEditor::outlineColourId, red);

    expectProbes (draw (50, 20, [&] (juce::Graphics& g) { theme.drawTextEditorOutline (g, 50, 20, editor); }),
                  { { 0, 10, red }, { 49, 10, red }, { 25, 10, none } });

    // The same editor again: disabled, it loses its outline even though the colour is still set.
    editor.setEnabled (false);
    expectProbes (draw (50, 20, [&] (juce::Graphics& g) { theme.drawTextEditorOutline (g, 50, 20, editor); }),
                  { { 0, 10, none } });
    editor.setLookAndFeel (nullptr);

    juce::Label label ({}, "MMMM");
    label.setLookAndFeel (&theme);
    label.setSize (100, 30);
    label.setColour (juce::Label::backgroundColourId, magenta);
    label.setColour (ColourIds::disabledTextColourId, blue);
    label.setEnabled (false);

    // The disabled label keeps its background, seen in the corner at (99, 0), and only its text
    // changes colour.
    const auto image = draw (100, 30, [&] (juce::Graphics& g) { theme.drawLabel (g, label); });
    int disabledText = 0;
    // Row 15 is the middle of the 30 px height and so crosses the letters' strokes; only their
    // unblended pixels count.
    for (int x = 0; x < 100; ++x)
        disabledText += image.getPixelAt (x, 15) == blue ? 1 : 0;

    EXPECT_TRUE (pixelIs (image, 99, 0, magenta));
    EXPECT_GT (disabledText, 3);
    EXPECT_EQ (theme.getLabelBorderSize (label), juce::BorderSize<int> (0));
    label.setLookAndFeel (nullptr);
}
} // namespace
