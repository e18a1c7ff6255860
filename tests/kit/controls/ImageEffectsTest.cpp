#include "kit/controls/ImageEffects.h"

#include "tests/kit/controls/ThemeTestSupport.h"
#include "tests/support/RecordingContext.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tovi;

namespace
{
int maxChannelDifference (juce::Colour a, juce::Colour b)
{
    return std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()), std::abs (a.getAlpha() - b.getAlpha()) });
}

/** Number of pixels that differ between two images of one size. */
int countDifferentPixels (const juce::Image& a, const juce::Image& b)
{
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                ++count;
    return count;
}

const juce::Colour background { 0xFFE8E4DC };

juce::Image canvas (int width = 320, int height = 200)
{
    juce::Image image (juce::Image::ARGB, width, height, false);
    image.clear (image.getBounds(), background);
    return image;
}

using ShadowDrawer = std::function<void (juce::Graphics&)>;

/** The drawing painted at once, and tile by tile as partial repaints would paint it. */
std::pair<juce::Image, juce::Image> fullAndTiled (const ShadowDrawer& draw, int tileWidth, int tileHeight)
{
    auto full = canvas(), tiled = canvas();
    {
        juce::Graphics g (full);
        draw (g);
    }

    for (int y = 0; y < tiled.getHeight(); y += tileHeight)
        for (int x = 0; x < tiled.getWidth(); x += tileWidth)
        {
            juce::Graphics g (tiled);
            g.reduceClipRegion (x, y, tileWidth, tileHeight);
            draw (g);
        }

    return { full, tiled };
}

juce::Path roundedBox (float x, float y, float w, float h)
{
    juce::Path p;
    p.addRoundedRectangle (x, y, w, h, 9.5f);
    return p;
}

void saveArtefact (const juce::Image& image, const char* name)
{
    const auto file = zorv::test::getBuildDirOrTemp().getChildFile ("artefacts").getChildFile (name);
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    juce::PNGImageFormat png;
    ASSERT_TRUE (png.writeImageToStream (image, out));
}
} // namespace

//==============================================================================
TEST (HueRotation, GreysAreUnchangedForEveryAmount)
{
    for (const auto grey : { 0x00, 0x01, 0x40, 0x80, 0xC3, 0xFE, 0xFF })
        for (const auto turns : { 0.0f, 0.1f, 0.25f, 0.5f, 0.99f, 1.0f, -0.3f, 7.5f })
        {
            const auto colour = juce::Colour ((juce::uint8) grey, (juce::uint8) grey, (juce::uint8) grey, (juce::uint8) 0xC0);
            EXPECT_EQ (rotateHueOklab (colour, turns), colour) << grey << " by " << turns;
        }
}

TEST (HueRotation, AFullTurnIsTheIdentityUpToRounding)
{
    const juce::uint32 colours[] = { 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFF8800, 0xFF2A9D8F, 0xFF7B2CBF,
                                     0xFF101820, 0x80F4A261, 0xFFFFFF00, 0xFF00FFFF, 0xFF0A0A0B };

    for (const auto argb : colours)
        for (const auto turns : { 1.0f, -1.0f, 0.0f, 2.0f })
        {
            const juce::Colour colour (argb);
            EXPECT_LE (maxChannelDifference (rotateHueOklab (colour, turns), colour), 1)
                << zorv::test::hex (colour) << " by " << turns << " gives " << zorv::test::hex (rotateHueOklab (colour, turns));
        }
}

TEST (HueRotation, Table)
{
    // Checked against an independent computation with the published OKLab matrices.
    // Out-of-gamut rotations (red by half or a quarter turn, green by half a turn) come back
    // at the largest chroma in gamut, the alpha kept.
    struct Case { juce::uint32 in; float turns; juce::uint32 out; };
    const Case cases[] = {
        { 0xFFFF0000, 0.5f, 0xFF009AAC },
        { 0xFFFF0000, 0.25f, 0xFF7F9400 },
        { 0xFF00FF00, 0.5f, 0xFFF7BAFF },
        { 0x800000FF, 1.0f / 3.0f, 0x80A3001B },
        { 0xFF2A9D8F, 0.5f, 0xFFBC6E83 },
        { 0xFF808000, -0.25f, 0xFFB9585B },
    };

    for (const auto& c : cases)
    {
        const auto out = rotateHueOklab (juce::Colour (c.in), c.turns);
        EXPECT_EQ (zorv::test::hex (out), zorv::test::hex (juce::Colour (c.out)))
            << zorv::test::hex (juce::Colour (c.in)) << " by " << c.turns;
        EXPECT_EQ (out.getAlpha(), juce::Colour (c.in).getAlpha());
    }
}

//==============================================================================
TEST (StackBlur, ProfileOfOneLitPixel)
{
    // Radius 2: weights 1 2 3 2 1 along rows, then columns; each pass divides by 9 through
    // the multiplier 456 and the shift 12, rounding down.
    const int expected[5][5] = {
        { 3, 6, 9, 6, 3 },
        { 6, 12, 18, 12, 6 },
        { 9, 18, 28, 18, 9 },
        { 6, 12, 18, 12, 6 },
        { 3, 6, 9, 6, 3 },
    };

    for (const auto radius : { -5, 0, 1, 2 })
    {
        juce::Image image (juce::Image::SingleChannel, 15, 13, true);
        image.setPixelAt (7, 6, juce::Colours::white);
        stackBlurSingleChannel (image, radius);

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto dx = x - 7, dy = y - 6;
                const auto want = std::abs (dx) <= 2 && std::abs (dy) <= 2 ? expected[dy + 2][dx + 2] : 0;
                EXPECT_EQ (image.getPixelAt (x, y).getAlpha(), want) << "radius " << radius << " at " << x << ", " << y;
            }
    }
}

TEST (StackBlur, EdgesRepeatTheBorderPixel)
{
    // A lit corner pixel counts once for each of the r + 1 positions at or beyond the edge:
    // radius 2 gives (255 × 6 × 456) >> 12 = 170 along the row, then (170 × 6 × 456) >> 12.
    juce::Image image (juce::Image::SingleChannel, 9, 9, true);
    image.setPixelAt (0, 0, juce::Colours::white);
    stackBlurSingleChannel (image, 2);

    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), (170 * 6 * 456) >> 12);
    EXPECT_EQ (image.getPixelAt (1, 0).getAlpha(), (((255 * 3 * 456) >> 12) * 6 * 456) >> 12);
    EXPECT_EQ (image.getPixelAt (3, 0).getAlpha(), 0);
}

TEST (StackBlur, ConstantImagesStayConstantAtEveryRadius)
{
    for (int radius = 2; radius <= 254; ++radius)
        for (const auto level : { 255, 1, 100 })
        {
            juce::Image image (juce::Image::SingleChannel, 7, 5, false);
            image.clear (image.getBounds(), juce::Colours::white.withAlpha ((juce::uint8) level));
            stackBlurSingleChannel (image, radius);
            ASSERT_EQ (image.getPixelAt (3, 2).getAlpha(), level) << "radius " << radius;
            ASSERT_EQ (image.getPixelAt (0, 0).getAlpha(), level) << "radius " << radius;
        }
}

TEST (StackBlur, RadiusIsClampedTo2Through254)
{
    auto blurred = [] (int radius)
    {
        // A white left half and a black right half: the radius sets the width of the ramp.
        juce::Image image (juce::Image::SingleChannel, 900, 3, true);
        image.clear ({ 0, 0, 450, 3 }, juce::Colours::white);
        stackBlurSingleChannel (image, radius);
        return image;
    };

    EXPECT_EQ (countDifferentPixels (blurred (0), blurred (2)), 0);
    EXPECT_EQ (countDifferentPixels (blurred (1), blurred (2)), 0);
    EXPECT_EQ (countDifferentPixels (blurred (300), blurred (254)), 0);
    EXPECT_GT (countDifferentPixels (blurred (253), blurred (254)), 0);
}

//==============================================================================
TEST (Shadows, NothingIsDrawnWhereTheClipExcludesTheShadow)
{
    const auto spec = makeShadowSpec (juce::Colours::black.withAlpha (0.8f), { 6, 5 }, 8, 3);
    const auto path = roundedBox (40.5f, 30.25f, 80.0f, 60.0f);

    // The clips: far away, just beyond the blur's reach, and in a corner.
    const juce::Rectangle<int> clips[] = { { 250, 0, 70, 200 }, { 0, 160, 320, 40 }, { 140, 0, 10, 10 } };

    for (const auto& clip : clips)
        for (const auto inner : { false, true })
        {
            auto image = canvas();
            const auto before = image.createCopy();
            {
                juce::Graphics g (image);
                g.reduceClipRegion (clip);
                inner ? drawInnerShadow (spec, g, path) : drawDropShadow (spec, g, path);
            }
            EXPECT_EQ (countDifferentPixels (image, before), 0) << clip.toString() << (inner ? " inner" : " drop");
        }
}

TEST (Shadows, PartialRepaintsDrawWhatAFullRepaintDraws)
{
    const auto path = roundedBox (170.5f, 60.25f, 110.0f, 80.0f);  // well away from the origin
    juce::Path ellipse;
    ellipse.addEllipse (30.0f, 40.0f, 90.0f, 70.0f);

    const ShadowDrawer drawers[] = {
        [&] (juce::Graphics& g) { drawDropShadow (makeShadowSpec (juce::Colour (0xC0101010), { 7, 9 }, 10, 6), g, path); },
        [&] (juce::Graphics& g) { drawInnerShadow (makeShadowSpec (juce::Colour (0xD0101010), { 5, 6 }, 6, 4), g, path); },
        [&] (juce::Graphics& g) { drawDropShadow (makeShadowSpec (juce::Colour (0xA0203080), { -8, 4 }, 12, -5), g, ellipse); },
        [&] (juce::Graphics& g) { drawInnerShadow (makeShadowSpec (juce::Colour (0xFF000000), { 0, 0 }, 3, 2), g, ellipse); },
    };

    for (size_t d = 0; d < std::size (drawers); ++d)
        for (const auto& [w, h] : { std::pair { 160, 100 }, std::pair { 37, 23 }, std::pair { 320, 9 }, std::pair { 5, 200 } })
        {
            const auto [full, tiled] = fullAndTiled (drawers[d], w, h);
            EXPECT_EQ (countDifferentPixels (full, tiled), 0) << "drawing " << d << " in tiles of " << w << " x " << h;
            EXPECT_GT (countDifferentPixels (full, canvas()), 0) << "drawing " << d;
        }
}

TEST (Shadows, DropShadowGrowsAboutItsOwnCentre)
{
    // A 40 px square moved 30 px to the right and grown by a spread of 10 px (5 on each
    // side): its shadow spans 75 to 125 along the middle row, blurred over 2 px on each
    // side, symmetric about 100, the moved square's centre.
    juce::Path square;
    square.addRectangle (50.0f, 60.0f, 40.0f, 40.0f);

    auto image = canvas();
    {
        juce::Graphics g (image);
        drawDropShadow (makeShadowSpec (juce::Colours::black, { 30, 0 }, 2, 10), g, square);
    }

    auto darkness = [&] (int x, int y = 80) { return background.getRed() - image.getPixelAt (x, y).getRed(); };
    for (int d = 0; d < 40; ++d)
    {
        EXPECT_EQ (darkness (100 - d - 1), darkness (100 + d)) << d;
        EXPECT_EQ (darkness (100, 80 - d - 1), darkness (100, 80 + d)) << d;
    }

    const std::pair<int, int> row[] = { { 72, 0 }, { 73, 26 }, { 74, 78 }, { 75, 155 }, { 76, 206 }, { 77, 232 }, { 100, 232 } };
    for (const auto& [x, expected] : row)
        EXPECT_EQ (darkness (x), expected) << x;
}

TEST (Shadows, InnerShadowSitsInsideThePathOnly)
{
    const auto path = roundedBox (200.0f, 50.0f, 100.0f, 100.0f);
    auto image = canvas();
    {
        juce::Graphics g (image);
        drawInnerShadow (makeShadowSpec (juce::Colours::black, { 4, 4 }, 5, 3), g, path);
    }

    // Outside the path nothing changes; inside, the edge darkens and the middle does not.
    EXPECT_EQ (image.getPixelAt (195, 100), background);
    EXPECT_EQ (image.getPixelAt (250, 45), background);
    EXPECT_EQ (image.getPixelAt (250, 100), background);
    EXPECT_LT (image.getPixelAt (202, 100).getRed(), background.getRed() - 40);
    // Moved down by the offset: darker along the top edge than along the bottom one.
    EXPECT_LT (image.getPixelAt (250, 52).getRed(), image.getPixelAt (250, 148).getRed());
}

TEST (Shadows, SmallWorkAreasAndShapelessPathsDrawNothing)
{
    juce::Path empty, horizontal, vertical, tiny;
    horizontal.startNewSubPath (20.0f, 50.0f);
    horizontal.lineTo (120.0f, 50.0f);
    vertical.startNewSubPath (60.0f, 10.0f);
    vertical.lineTo (60.0f, 150.0f);
    tiny.addRectangle (100.0f, 100.0f, 1.0f, 1.0f);

    for (const auto* path : { &empty, &horizontal, &vertical })
        for (const auto inner : { false, true })
        {
            auto image = canvas();
            const auto before = image.createCopy();
            {
                juce::Graphics g (image);
                const auto spec = makeShadowSpec (juce::Colours::black, { 3, 3 }, 4, 5);
                inner ? drawInnerShadow (spec, g, *path) : drawDropShadow (spec, g, *path);
            }
            EXPECT_EQ (countDifferentPixels (image, before), 0) << (inner ? "inner" : "drop");
        }

    // Work areas at the edge of the clip's reach (the clip grown by the blur radius + 1, here
    // 3 px). Their pixels lie outside the clip, so only a context that records what reaches
    // it can tell whether anything was drawn. The tiny square's shadow area spans 97 to 104.
    struct Case
    {
        juce::Point<int> clip;
        juce::Rectangle<int> work;   // empty: nothing is drawn
    };

    const Case cases[] = {
        { { 105, 105 }, {} },                       // 2 x 2
        { { 104, 105 }, {} },                       // 3 x 2
        { { 105, 104 }, {} },                       // 2 x 3
        { { 104, 104 }, { 101, 101, 3, 3 } },       // 3 x 3, the smallest drawn
    };

    for (const auto& c : cases)
        for (const auto inner : { false, true })
        {
            SCOPED_TRACE (c.clip.toString() + (inner ? " inner" : " drop"));
            zorv::test::RecordingContext context ({ c.clip.x, c.clip.y, 1, 1 });
            juce::Graphics g (context);
            const auto spec = makeShadowSpec (juce::Colours::black, {}, 2, 0);
            inner ? drawInnerShadow (spec, g, tiny) : drawDropShadow (spec, g, tiny);

            if (c.work.isEmpty())
                EXPECT_TRUE (context.images.empty());
            else
                EXPECT_EQ (context.images, std::vector<juce::Rectangle<int>> { c.work });
        }
}

TEST (ImageEffects, Picture)
{
    auto image = canvas (480, 260);
    {
        juce::Graphics g (image);
        const auto box = roundedBox (30.0f, 30.0f, 120.0f, 80.0f);
        drawDropShadow (makeShadowSpec (juce::Colour (0x90000000), { 4, 6 }, 10, 2), g, box);
        g.setColour (juce::Colour (0xFFF6F3EE));
        g.fillPath (box);

        const auto well = roundedBox (190.0f, 30.0f, 120.0f, 80.0f);
        g.setColour (juce::Colour (0xFFD8D2C6));
        g.fillPath (well);
        drawInnerShadow (makeShadowSpec (juce::Colour (0xB0000000), { 3, 4 }, 6, 3), g, well);

        juce::Path circle;
        circle.addEllipse (350.0f, 25.0f, 90.0f, 90.0f);
        drawDropShadow (makeShadowSpec (juce::Colour (0xFF2A9D8F), { 0, 0 }, 16, 8), g, circle);
        g.setColour (juce::Colours::white);
        g.fillPath (circle);

        // Hue wheels of red and teal in twelve steps.
        for (int row = 0; row < 2; ++row)
            for (int i = 0; i < 12; ++i)
            {
                g.setColour (rotateHueOklab (juce::Colour (row == 0 ? 0xFFFF0000 : 0xFF2A9D8F), (float) i / 12.0f));
                g.fillRect (30 + i * 36, 150 + row * 50, 32, 40);
            }
    }
    saveArtefact (image, "image-effects.png");
}
