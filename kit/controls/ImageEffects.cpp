#include "kit/controls/ImageEffects.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace tovi
{
ShadowSpec makeShadowSpec (juce::Colour colour, juce::Point<int> offset, int radius, int spread)
{
    return { colour, offset, radius, spread };
}

//==============================================================================
namespace
{
struct Rgb
{
    double r, g, b;
};

struct Lab
{
    double L, a, b;
};

double toLinear (double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow ((c + 0.055) / 1.055, 2.4);
}

double toGamma (double c)
{
    return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow (c, 1.0 / 2.4) - 0.055;
}

Lab linearToOklab (const Rgb& c)
{
    const auto l = std::cbrt (0.4122214708 * c.r + 0.5363325363 * c.g + 0.0514459929 * c.b);
    const auto m = std::cbrt (0.2119034982 * c.r + 0.6806995451 * c.g + 0.1073969566 * c.b);
    const auto s = std::cbrt (0.0883024619 * c.r + 0.2817188376 * c.g + 0.6299787005 * c.b);

    return { 0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
             1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
             0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s };
}

Rgb oklabToLinear (const Lab& c)
{
    const auto l0 = c.L + 0.3963377774 * c.a + 0.2158037573 * c.b;
    const auto m0 = c.L - 0.1055613458 * c.a - 0.0638541728 * c.b;
    const auto s0 = c.L - 0.0894841775 * c.a - 1.2914855480 * c.b;
    const auto l = l0 * l0 * l0, m = m0 * m0 * m0, s = s0 * s0 * s0;

    return { 4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s,
             -1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s,
             -0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s };
}

bool inGamut (const Rgb& c)
{
    auto ok = [] (double v) { return std::isfinite (v) && v >= 0.0 && v <= 1.0; };
    return ok (c.r) && ok (c.g) && ok (c.b);
}

juce::Colour toColour (const Rgb& linear, juce::uint8 alpha)
{
    auto channel = [] (double v)
    {
        return (juce::uint8) juce::roundToInt (juce::jlimit (0.0, 1.0, toGamma (v)) * 255.0);
    };

    return juce::Colour (channel (linear.r), channel (linear.g), channel (linear.b), alpha);
}
} // namespace

juce::Colour rotateHueOklab (juce::Colour colour, float turns)
{
    const Rgb linear { toLinear (colour.getRed() / 255.0), toLinear (colour.getGreen() / 255.0),
                       toLinear (colour.getBlue() / 255.0) };
    const auto lab = linearToOklab (linear);
    const auto chroma = std::sqrt (lab.a * lab.a + lab.b * lab.b);

    if (! (chroma > 1.0e-6))
        return colour;

    const auto hue = std::atan2 (lab.b, lab.a) + juce::MathConstants<double>::twoPi * (double) turns;
    const auto atChroma = [&] (double c) { return oklabToLinear ({ lab.L, c * std::cos (hue), c * std::sin (hue) }); };

    const auto rotated = atChroma (chroma);
    if (inGamut (rotated))
        return toColour (rotated, colour.getAlpha());

    // Out of gamut: the largest chroma in gamut at this lightness and hue, by bisection.
    auto low = 0.0, high = chroma;
    for (int round = 0; round < 6; ++round)
        for (int halving = 0; halving < 3; ++halving)
        {
            const auto middle = 0.5 * (low + high);
            (inGamut (atChroma (middle)) ? low : high) = middle;
        }

    return toColour (atChroma (low), colour.getAlpha());
}

//==============================================================================
namespace
{
constexpr int minimumBlurRadius = 2;
constexpr int maximumBlurRadius = 254;

/** StackBlur's multiplier and shift tables: for radius r the weights add up to (r + 1)²,
    and (sum × multiplier) >> shift divides by that, with the multiplier in 257 .. 512. */
struct StackBlurTables
{
    std::array<std::uint32_t, maximumBlurRadius + 1> multiplier {}, shift {};

    constexpr StackBlurTables()
    {
        for (std::uint32_t r = 0; r <= (std::uint32_t) maximumBlurRadius; ++r)
        {
            const auto divisor = (std::uint64_t) (r + 1) * (r + 1);
            std::uint32_t log2 = 0;
            while ((divisor >> (log2 + 1)) != 0)
                ++log2;

            const auto s = 9 + log2;
            shift[r] = s;
            multiplier[r] = (std::uint32_t) (((std::uint64_t) 1 << s) + divisor - 1) / (std::uint32_t) divisor;
        }
    }
};

constexpr StackBlurTables stackBlurTables;

static_assert (stackBlurTables.multiplier[0] == 512 && stackBlurTables.multiplier[1] == 512
               && stackBlurTables.multiplier[2] == 456 && stackBlurTables.multiplier[3] == 512
               && stackBlurTables.multiplier[4] == 328 && stackBlurTables.multiplier[254] == 259);
static_assert (stackBlurTables.shift[0] == 9 && stackBlurTables.shift[1] == 11 && stackBlurTables.shift[2] == 12
               && stackBlurTables.shift[3] == 13 && stackBlurTables.shift[4] == 13 && stackBlurTables.shift[254] == 24);

/** One line of n pixels, `stride` bytes apart: the triangular sum of width 2r + 1 moves
    along it, the pixels beyond either end taken as copies of the end pixels. */
void stackBlurLine (juce::uint8* pixels, int stride, int n, int r, std::vector<std::uint32_t>& line)
{
    line.resize ((size_t) n);
    for (int i = 0; i < n; ++i)
        line[(size_t) i] = pixels[i * stride];

    const auto at = [&line, n] (int i) { return (std::uint64_t) line[(size_t) juce::jlimit (0, n - 1, i)]; };
    const std::uint64_t multiplier = stackBlurTables.multiplier[(size_t) r];
    const auto shift = stackBlurTables.shift[(size_t) r];

    // sum: the weighted sum around x; outgoing: pixels x - r .. x; incoming: x + 1 .. x + r + 1.
    std::uint64_t sum = 0, outgoing = 0, incoming = 0;
    for (int k = -r; k <= r; ++k)
        sum += (std::uint64_t) (r + 1 - std::abs (k)) * at (k);
    for (int k = -r; k <= 0; ++k)
        outgoing += at (k);
    for (int k = 1; k <= r + 1; ++k)
        incoming += at (k);

    for (int x = 0; x < n; ++x)
    {
        pixels[x * stride] = (juce::uint8) std::min<std::uint64_t> (255, (sum * multiplier) >> shift);

        sum = sum - outgoing + incoming;
        outgoing = outgoing + at (x + 1) - at (x - r);
        incoming = incoming + at (x + r + 2) - at (x + 1);
    }
}
} // namespace

void stackBlurSingleChannel (juce::Image& image, int radius)
{
    if (! image.isValid())
        return;

    jassert (image.getFormat() == juce::Image::SingleChannel);
    if (image.getFormat() != juce::Image::SingleChannel)
        return;

    const auto r = juce::jlimit (minimumBlurRadius, maximumBlurRadius, radius);
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    std::vector<std::uint32_t> line;

    for (int y = 0; y < data.height; ++y)
        stackBlurLine (data.getLinePointer (y), data.pixelStride, data.width, r, line);

    for (int x = 0; x < data.width; ++x)
        stackBlurLine (data.getPixelPointer (x, 0), data.lineStride, data.height, r, line);
}

//==============================================================================
namespace
{
/** Where a shadow is worked out: the shadow's area (the path's integer bounds moved by the
    offset and grown by the blur's reach) within the reach of the clip. */
struct ShadowArea
{
    juce::Rectangle<int> whole, work;
    juce::Point<float> scale;
};

ShadowArea shadowAreaFor (const ShadowSpec& spec, const juce::Graphics& g, const juce::Path& path, float grow)
{
    const auto bounds = path.getBounds().getSmallestIntegerContainer();
    // Reach of the blur as it is really run, so that pixels inside the clip never see the
    // edges of the work area.
    const auto reach = juce::jlimit (minimumBlurRadius, maximumBlurRadius, spec.radius) + 1;

    ShadowArea area;
    area.whole = bounds.translated (spec.offset.x, spec.offset.y).expanded (reach);
    area.work = area.whole.getIntersection (g.getClipBounds().expanded (reach));

    // A path without width or height keeps its size along that axis.
    auto scaleFor = [grow, &spec] (int size) { return size > 0 ? 1.0f + grow * (float) spec.spread / (float) size : 1.0f; };
    area.scale = { scaleFor (bounds.getWidth()), scaleFor (bounds.getHeight()) };
    return area;
}

bool isDrawable (const juce::Rectangle<int>& work)
{
    return work.getWidth() > 2 && work.getHeight() > 2;
}

/** The path moved by the offset, scaled about its own centre (the centre of the whole
    shadow area), in the work image's coordinates. */
juce::AffineTransform shadowTransform (const ShadowSpec& spec, const ShadowArea& area)
{
    const auto centre = area.whole.toFloat().getCentre();
    return juce::AffineTransform::translation ((float) spec.offset.x, (float) spec.offset.y)
        .scaled (area.scale.x, area.scale.y, centre.x, centre.y)
        .translated ((float) -area.work.getX(), (float) -area.work.getY());
}

void paintMask (juce::Graphics& g, const juce::Image& mask, const juce::Rectangle<int>& work, juce::Colour colour)
{
    g.setColour (colour);
    g.drawImageTransformed (mask, juce::AffineTransform::translation ((float) work.getX(), (float) work.getY()), true);
}
} // namespace

void drawDropShadow (const ShadowSpec& spec, juce::Graphics& g, const juce::Path& path, std::optional<juce::Colour> colour)
{
    const auto area = shadowAreaFor (spec, g, path, 1.0f);
    if (! isDrawable (area.work))
        return;

    juce::Image mask (juce::Image::SingleChannel, area.work.getWidth(), area.work.getHeight(), true);
    {
        juce::Graphics mg (mask);
        mg.setColour (juce::Colours::white);
        mg.fillPath (path, shadowTransform (spec, area));
    }

    stackBlurSingleChannel (mask, spec.radius);
    paintMask (g, mask, area.work, colour.value_or (spec.colour));
}

void drawInnerShadow (const ShadowSpec& spec, juce::Graphics& g, const juce::Path& path, std::optional<juce::Colour> colour)
{
    const auto area = shadowAreaFor (spec, g, path, -1.0f);
    if (! isDrawable (area.work))
        return;

    juce::Image mask (juce::Image::SingleChannel, area.work.getWidth(), area.work.getHeight(), true);
    {
        juce::Graphics mg (mask);
        mg.setColour (juce::Colours::white);
        mg.strokePath (path, juce::PathStrokeType ((float) juce::jmax (0, 2 * spec.spread + 1)), shadowTransform (spec, area));
    }

    stackBlurSingleChannel (mask, spec.radius);

    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (path);
    paintMask (g, mask, area.work, colour.value_or (spec.colour));
}
} // namespace tovi
