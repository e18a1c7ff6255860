/*
 * Checks how a music grid turns pixels into ticks and values and back, which lines it paints, and
 * how the menu of grid divisions is built. The conversion tests are tables: each row holds a
 * Mapping, from which makeGrid builds a fresh grid, so no state passes from row to row. The
 * painting tests draw a TestGrid into an image and compare whole pixel columns with colours
 * blended in the test. The menu tests flatten a popup menu into strings. Horizontal numbers rest
 * on 960 ticks to a quarter note, so a 4/4 bar has 3840.
 */
#include "kit/controls/ClassicTheme.h"
#include "kit/graphs/MusicGrid.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using tovi::GridDivision;
using tovi::MusicGridBase;

/** A grid of a settable length that paints black and then its grid lines. */
struct TestGrid : MusicGridBase
{
    explicit TestGrid (int ticks = tovi::ticksPerQuarterNote) : length (ticks) {}

    int getLengthInTicks() const override { return length; }

    // The black fill gives the translucent grid lines a known colour to blend with, which the
    // expected colours in the tests rely on.
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colours::black);
        drawGridBackground (g);
    }

    // Open to the tests, which change it between two paints of the same grid.
    int length;
};

// The geometry of one table row: the size in pixels, the length in ticks, the value range and the
// grid division.
struct Mapping
{
    int width, height, length;
    juce::Range<int> range;
    int division; // denominator of a plain division, 0 for one of 0 ticks
};

std::unique_ptr<TestGrid> makeGrid (const Mapping& m)
{
    auto grid = std::make_unique<TestGrid> (m.length);
    grid->setSize (m.width, m.height);
    grid->setValueRange (m.range);
    // A 5000th of a whole note is less than one tick (3840 / 5000), which gives the division of 0
    // ticks that turns snapping and division lines off.
    grid->setGridDivision (m.division > 0 ? GridDivision (m.division, GridDivision::plain) : GridDivision (5000, GridDivision::plain));
    return grid;
}

TEST (MusicGrid, Defaults)
{
    const MusicGridBase grid;
    EXPECT_EQ (grid.getValueRange(), juce::Range<int> (0, 128));
    EXPECT_EQ (grid.getGridDivision(), GridDivision());
    // 240 ticks is a sixteenth: 3840 / 16.
    EXPECT_EQ (grid.getGridTicks(), 240);
    EXPECT_EQ (grid.getTimeSignature(), tovi::TimeSignature (4, 4));
    EXPECT_EQ (grid.getLengthInTicks(), 960);
}

TEST (MusicGrid, TicksAndPixels)
{
    constexpr int intMax = std::numeric_limits<int>::max();
    // One pixel is 1 tick in quarter and 4 ticks in bar. In longest it is about 2.2 million ticks,
    // which brings the arithmetic close to the limit of int.
    const Mapping quarter { 960, 128, 960, { 0, 128 }, 16 }, bar { 960, 100, 3840, { 0, 128 }, 16 },
                  longest { 960, 100, intMax, { 0, 128 }, 16 };
    // Snapping adds half a division and drops the remainder. In bar, x 61 is tick 244; 244 + 120 =
    // 364, less the remainder 124, is 240. The result is then held between 0 and the length, while
    // unsnapped ticks may lie outside. At the end of longest, adding 120 to the largest int would
    // overflow a plain int sum, so the expected result there is the length itself.
    const struct { Mapping m; int x; bool snap; int tick; } xToTick[] = {
        { quarter, 130, true, 240 },  // 130 + 120 = 250, less the remainder 10
        { quarter, 110, true, 0 },
        { quarter, 130, false, 130 },
        { quarter, 360, true, 480 },  // exactly half way goes up
        { quarter, -50, true, 0 },    // snapping stays within the grid
        { quarter, -500, true, 0 },
        { quarter, -500, false, -500 },
        { quarter, 2000, true, 960 },
        { quarter, 2000, false, 2000 },
        { bar, 61, false, 244 },
        { bar, 61, true, 240 },
        { bar, 959, true, 3840 },
        { { 960, 100, 3840, { 0, 128 }, 0 }, 61, true, 244 },  // a division of 0 ticks: no snapping
        { { 0, 100, 3840, { 0, 128 }, 16 }, 61, true, 0 },     // no width
        { { 960, 100, 0, { 0, 128 }, 16 }, 61, true, 0 },      // no length
        { longest, 960, true, intMax },                         // the grid line beyond lies past the length
        { longest, 960, false, intMax },
        { longest, 959, true, 2145246720 },
        { longest, 1920, true, intMax },
    };

    for (const auto& c : xToTick)
    {
        SCOPED_TRACE ("x " + juce::String (c.x) + (c.snap ? " snapped" : "") + " over " + juce::String (c.m.length));
        EXPECT_EQ (makeGrid (c.m)->xToTick (c.x, c.snap), c.tick);
        // The overload for points must give the same tick; y plays no part.
        EXPECT_EQ (makeGrid (c.m)->xToTick (juce::Point<int> (c.x, 7), c.snap), c.tick);
    }

    // Unlike unsnapped xToTick, this direction stays within the width: tick -10 gives 0 and 5000
    // gives 960. Exact halves go to the even pixel, and a grid without length or width gives 0.
    const struct { Mapping m; int tick, x; } tickToX[] = {
        { quarter, 240, 240 },
        { quarter, -10, 0 },
        { quarter, 5000, 960 },
        { bar, 240, 60 },
        { bar, 2, 0 },    // 0.5 to even
        { bar, 6, 2 },    // 1.5 to even
        { { 960, 100, 0, { 0, 128 }, 16 }, 240, 0 },
        { { 0, 100, 960, { 0, 128 }, 16 }, 240, 0 },
    };

    for (const auto& c : tickToX)
        EXPECT_EQ (makeGrid (c.m)->tickToX (c.tick), c.x) << "tick " << c.tick;

    const auto grid = makeGrid (quarter);
    EXPECT_EQ (grid->getCellTickRange ({ 300, 10 }), juce::Range<int> (240, 480));
    EXPECT_EQ (grid->getCellTickRange ({ 0, 10 }), juce::Range<int> (0, 240));
    // With a division of 0 ticks the cell is an empty range at the unsnapped tick.
    EXPECT_EQ (makeGrid ({ 960, 100, 960, { 0, 128 }, 0 })->getCellTickRange ({ 300, 10 }), juce::Range<int> (300, 300));
    // Without a width the position counts as tick 0, so the first cell comes back.
    EXPECT_EQ (makeGrid ({ 0, 100, 960, { 0, 128 }, 16 })->getCellTickRange ({ 300, 10 }), juce::Range<int> (0, 240));
}

TEST (MusicGrid, ValuesAndPixels)
{
    const Mapping controller { 960, 127, 960, { 0, 127 }, 16 }, pitch { 100, 200, 960, { -8192, 8191 }, 16 };
    // The results fit counting whole rows down from the last value, which is one below the range's
    // end. For pitch at y 100, 100 * 16383 / 200 is 8191 whole rows, and 8190 - 8191 = -1.
    // Positions outside the height are held to the first or last value.
    const struct { Mapping m; int y, value; } yToValue[] = {
        { controller, 0, 126 },     // the top row never reaches the range's end
        { controller, 127, 0 },
        { controller, 63, 63 },
        { controller, -40, 126 },
        { controller, 500, 0 },
        { { 960, 128, 960, { 0, 128 }, 16 }, 0, 127 },
        { pitch, 100, -1 },
        { pitch, 0, 8190 },
        { pitch, 200, -8192 },
        { { 960, 0, 960, { 0, 127 }, 16 }, 50, 0 },      // no height
        { { 960, 127, 960, { 5, 5 }, 16 }, 50, 5 },      // no range
    };

    for (const auto& c : yToValue)
    {
        EXPECT_EQ (makeGrid (c.m)->yToValue (c.y), c.value) << "y " << c.y;
        EXPECT_EQ (makeGrid (c.m)->yToValue (juce::Point<int> (3, c.y)), c.value) << "y " << c.y;
    }

    // This is not the exact inverse of yToValue: it gives the lower edge of a value's row. Here
    // the range's end is a legal value and lands on 0, although y 0 reads back as 126. Values
    // outside the range are held to its ends.
    const struct { Mapping m; int value, y; } valueToY[] = {
        { controller, 127, 0 },
        { controller, 0, 127 },
        { controller, 200, 0 },
        { controller, -5, 127 },
        { pitch, 0, 100 },
        { { 960, 127, 960, { 5, 5 }, 16 }, 5, 127 },
    };

    for (const auto& c : valueToY)
        EXPECT_EQ (makeGrid (c.m)->valueToY (c.value), c.y) << "value " << c.value;

    const auto grid = makeGrid (controller);
    // A marker no range here would produce, to show that bound is left alone while the value is in
    // range. The end, 127, counts as in range; beyond it, bound receives the nearer end.
    int bound = -99;
    EXPECT_TRUE (grid->isValueInRange (127, bound));
    EXPECT_TRUE (grid->isValueInRange (0, bound));
    EXPECT_EQ (bound, -99);
    EXPECT_FALSE (grid->isValueInRange (128, bound));
    EXPECT_EQ (bound, 127);
    EXPECT_FALSE (grid->isValueInRange (-1, bound));
    EXPECT_EQ (bound, 0);
}

TEST (MusicGrid, CellAndRowBounds)
{
    // 256 pixels over 128 values make rows of 2 pixels, counted from the bottom: row 5 starts at
    // 256 - 6 * 2 = 244. A negative value stands for the full height. Across, 4 ticks make a
    // pixel, so ticks 240 to 480 cover x 60 to 120.
    const auto rows = makeGrid ({ 960, 256, 3840, { 0, 128 }, 16 });
    EXPECT_EQ (rows->getRowBounds (-1), juce::Rectangle<int> (0, 0, 960, 256));
    EXPECT_EQ (rows->getRowBounds (5), juce::Rectangle<int> (0, 244, 960, 2));
    EXPECT_EQ (rows->getRowBounds (127), juce::Rectangle<int> (0, 0, 960, 2));
    EXPECT_EQ (rows->getCellBounds (240, 480, 0), juce::Rectangle<int> (60, 254, 60, 2));
    EXPECT_EQ (rows->getCellBounds (240, 480, -3), juce::Rectangle<int> (60, 0, 60, 256));

    // Rows thinner than a pixel still get one pixel.
    const auto thin = makeGrid ({ 960, 100, 3840, { -8192, 8191 }, 16 });
    EXPECT_EQ (thin->getRowBounds (0).getHeight(), 1);

    // An empty value range has no rows, so the height is 0 and the one-pixel minimum doesn't
    // apply.
    EXPECT_EQ (makeGrid ({ 960, 100, 3840, { 3, 3 }, 16 })->getRowBounds (1).getHeight(), 0);
}

/** Whether the pixel column x of the image has the colour from top to bottom. */
::testing::AssertionResult columnIs (const juce::Image& image, int x, juce::Colour colour)
{
    // Allows a difference of 2 per channel for rounding in the blending, and stops at the first
    // pixel that is off so that the message names it.
    for (int y = 0; y < image.getHeight(); ++y)
    {
        const auto pixel = image.getPixelAt (x, y);

        if (std::abs (pixel.getRed() - colour.getRed()) > 2 || std::abs (pixel.getGreen() - colour.getGreen()) > 2
            || std::abs (pixel.getBlue() - colour.getBlue()) > 2)
            return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << pixel.toDisplayString (false)
                                                 << ", expected " << colour.toDisplayString (false);
    }

    return ::testing::AssertionSuccess();
}

juce::Image paintGrid (TestGrid& grid)
{
    // The image is at least 1 by 1 even for a grid without width, so there is something to paint
    // into and read back.
    juce::Image image (juce::Image::RGB, juce::jmax (1, grid.getWidth()), juce::jmax (1, grid.getHeight()), true);
    juce::Graphics g (image);
    grid.paintEntireComponent (g, true);
    return image;
}

TEST (MusicGrid, LookAndFeelDrawsDivisionsBeatsAndBars)
{
    tovi::ClassicTheme theme;
    // Two 4/4 bars over 960 pixels make 8 ticks a pixel: bars at x 0 and 480, beats 120 apart,
    // sixteenths 30 apart.
    TestGrid grid (2 * 3840);
    grid.setLookAndFeel (&theme);
    grid.setSize (960, 20);

    const auto lines = grid.findColour (MusicGridBase::gridColourId);
    const auto dim = lines.darker (0.4f);
    const auto division = juce::Colours::black.overlaidWith (dim.withAlpha ((juce::uint8) 0x1a));
    // The order of blending matters: a beat that falls on a division line is painted over it, so
    // its colour builds on division and not on black.
    const auto beat = division.overlaidWith (dim.withAlpha ((juce::uint8) 0x80)); // drawn over its division line
    const auto image = paintGrid (grid);

    EXPECT_TRUE (columnIs (image, 0, lines));   // bars at 0 and 3840
    EXPECT_TRUE (columnIs (image, 480, lines));
    EXPECT_TRUE (columnIs (image, 120, beat));  // beat at 960
    EXPECT_TRUE (columnIs (image, 30, division)); // 1/16 at 240
    EXPECT_TRUE (columnIs (image, 31, juce::Colours::black));
    // The bar line that closes the grid would be at x 960, just outside the image.
    EXPECT_TRUE (columnIs (image, 959, juce::Colours::black));

    // 6/8 in triplet eighths (320 ticks): only the beats on division lines are drawn.
    grid.setTimeSignature ({ 6, 8 });
    grid.setGridDivision ({ 8, GridDivision::triplet });
    const auto compound = paintGrid (grid);
    EXPECT_TRUE (columnIs (compound, 360, lines));                  // bar at 2880
    EXPECT_TRUE (columnIs (compound, 120, beat));                   // beat at 960, a division too
    EXPECT_TRUE (columnIs (compound, 60, juce::Colours::black));    // beat at 480, no division there
    EXPECT_TRUE (columnIs (compound, 40, division));                // division at 320

    // No grid, no length and no width draw nothing but the bars (or nothing at all).
    grid.setGridDivision ({ 5000, GridDivision::plain });
    const auto noGrid = paintGrid (grid);
    EXPECT_TRUE (columnIs (noGrid, 360, lines));
    EXPECT_TRUE (columnIs (noGrid, 60, juce::Colours::black));

    grid.length = 0;
    EXPECT_TRUE (columnIs (paintGrid (grid), 0, juce::Colours::black));

    grid.setSize (0, 20);
    // Nothing to compare here: painting without a width just has to finish.
    paintGrid (grid);
    grid.setLookAndFeel (nullptr);
}

TEST (MusicGrid, WithoutTheGridInterfaceTheLookAndFeelDrawsNoGrid)
{
    juce::LookAndFeel_V4 plain;
    TestGrid grid (3840);
    grid.setLookAndFeel (&plain);
    grid.setSize (100, 10);
    // Column 0 would hold a bar line, so black there shows that nothing was drawn over the fill.
    EXPECT_TRUE (columnIs (paintGrid (grid), 0, juce::Colours::black));
    grid.setLookAndFeel (nullptr);
}

// Writes an item as its text, " [x]" if ticked, and " #" with its ID, as in "1/16 [x] #104". A
// submenu shows its number of items instead of an ID, as in "Triplets {8}"; its own items are not
// listed.
std::vector<std::string> describe (const juce::PopupMenu& menu)
{
    std::vector<std::string> items;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        auto text = item.text + (item.isTicked ? " [x]" : "");

        if (item.subMenu != nullptr)
            text << " {" << juce::String (item.subMenu->getNumItems()) << "}";
        else
            text << " #" << item.itemID;

        items.push_back (text.toStdString());
    }

    return items;
}

TEST (GridDivisionMenu, PlainItemsThenTripletsThenDotted)
{
    // The first argument is the ID to tick and the second the set of extra submenus. Plain
    // divisions count up from 100, so 104 is 1/16.
    EXPECT_EQ (describe (GridDivision::createMenu (104, 0)),
               (std::vector<std::string> { "1/1 #100", "1/2 #101", "1/4 #102", "1/8 #103", "1/16 [x] #104", "1/32 #105",
                                           "1/64 #106", "1/128 #107" }));

    // The flags are given with dotted first, yet the triplets come first in the menu. ID 113
    // belongs to a dotted item, so the plain 1/16 stays without a tick.
    const auto menu = GridDivision::createMenu (113, GridDivision::dotted | GridDivision::triplet);
    const auto items = describe (menu);
    // Fatal on a wrong size, since the checks below index up to 9.
    ASSERT_EQ (items.size(), 10u);
    EXPECT_EQ (items[4], "1/16 #104");
    EXPECT_EQ (items[8], "Triplets {8}");
    EXPECT_EQ (items[9], "Dotted {8}");

    // describe() gives just the count of a submenu, so the ticked item has to be looked up inside
    // it. If "Dotted" were absent this loop would check nothing; the check of items[9] covers
    // that.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        if (it.getItem().text == "Dotted")
        {
            EXPECT_EQ (describe (*it.getItem().subMenu)[3], "1/8d [x] #113");
        }
    }

    const auto triplets = describe (GridDivision::createMenu (0, GridDivision::triplet));
    ASSERT_EQ (triplets.size(), 9u);
    EXPECT_EQ (triplets.back(), "Triplets {8}");
}
} // namespace
