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
    // The reach of the blur as it is really run, plus the spread, by which the grown shape
    // or the stroke of the shrunk outline can pass the path's bounds: so neither the blur's
    // tail is cut off nor do pixels inside the clip see the edges of the work area.
    const auto reach = juce::jlimit (minimumBlurRadius, maximumBlurRadius, spec.radius) + 1 + juce::jmax (0, spec.spread);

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

/** The path moved by the offset and scaled about its own centre (the centre of the whole
    shadow area), in the whole area's coordinates: the same numbers whatever the clip. */
juce::AffineTransform shadowTransform (const ShadowSpec& spec, const ShadowArea& area)
{
    return juce::AffineTransform::translation ((float) (spec.offset.x - area.whole.getX()),
                                               (float) (spec.offset.y - area.whole.getY()))
        .scaled (area.scale.x, area.scale.y, (float) area.whole.getWidth() * 0.5f, (float) area.whole.getHeight() * 0.5f);
}

/** Writes the coverage of an edge table, in the whole area's coordinates, into the mask of
    the work area. */
struct MaskWriter
{
    const juce::Image::BitmapData& data;
    juce::Point<int> origin;  // the work area's position in the whole area
    juce::uint8* line = nullptr;

    void setEdgeTableYPos (int y) noexcept { line = data.getLinePointer (y - origin.y) - origin.x; }
    void handleEdgeTablePixel (int x, int alpha) const noexcept { line[x] = (juce::uint8) alpha; }
    void handleEdgeTablePixelFull (int x) const noexcept { line[x] = 255; }
    void handleEdgeTableLine (int x, int width, int alpha) const noexcept { std::fill_n (line + x, width, (juce::uint8) alpha); }
    void handleEdgeTableLineFull (int x, int width) const noexcept { std::fill_n (line + x, width, (juce::uint8) 255); }
};

/** The work area's single-channel mask of a shape given in the whole area's coordinates,
    filled in white. The shape is rasterised in the whole area's coordinates and only cut
    to the work area, so every pixel's coverage is the same in full and partial repaints. */
juce::Image renderMask (const ShadowArea& area, const juce::Path& shape)
{
    juce::Image mask (juce::Image::SingleChannel, area.work.getWidth(), area.work.getHeight(), true);
    const auto origin = area.work.getPosition() - area.whole.getPosition();
    const juce::EdgeTable table (area.work.withPosition (origin), shape, {});

    const juce::Image::BitmapData data (mask, juce::Image::BitmapData::writeOnly);
    MaskWriter writer { data, origin };
    table.iterate (writer);
    return mask;
}

void paintMask (juce::Graphics& g, const juce::Image& mask, const juce::Rectangle<int>& work, juce::Colour colour)
{
    // The colour through the mask as a premultiplied image of its own, drawn untransformed.
    juce::Image tinted (juce::Image::ARGB, mask.getWidth(), mask.getHeight(), false);
    {
        const juce::Image::BitmapData source (mask, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData dest (tinted, juce::Image::BitmapData::writeOnly);
        const auto argb = colour.getPixelARGB();

        for (int y = 0; y < source.height; ++y)
        {
            const auto* in = source.getLinePointer (y);
            auto* out = reinterpret_cast<juce::PixelARGB*> (dest.getLinePointer (y));
            for (int x = 0; x < source.width; ++x)
            {
                out[x] = argb;
                out[x].multiplyAlpha (in[x * source.pixelStride]);
            }
        }
    }
    g.setOpacity (1.0f);
    g.drawImageAt (tinted, work.getX(), work.getY());
}
} // namespace

void drawDropShadow (const ShadowSpec& spec, juce::Graphics& g, const juce::Path& path, std::optional<juce::Colour> colour)
{
    auto area = shadowAreaFor (spec, g, path, 1.0f);
    if (! isDrawable (area.work))
        return;

    auto shape = path;
    shape.applyTransform (shadowTransform (spec, area));
    auto mask = renderMask (area, shape);
    stackBlurSingleChannel (mask, spec.radius);
    paintMask (g, mask, area.work, colour.value_or (spec.colour));
}

void drawInnerShadow (const ShadowSpec& spec, juce::Graphics& g, const juce::Path& path, std::optional<juce::Colour> colour)
{
    auto area = shadowAreaFor (spec, g, path, -1.0f);
    if (! isDrawable (area.work))
        return;

    juce::Path outline;
    juce::PathStrokeType ((float) juce::jmax (0, 2 * spec.spread + 1)).createStrokedPath (outline, path, shadowTransform (spec, area));
    auto mask = renderMask (area, outline);
    stackBlurSingleChannel (mask, spec.radius);

    // Kept to the inside of the path by the path's own coverage, rasterised like the mask,
    // rather than by a clip: JUCE's path clips shade the last column of a clip rectangle
    // differently, which partial repaints would show.
    auto inside = path;
    inside.applyTransform (juce::AffineTransform::translation ((float) -area.whole.getX(), (float) -area.whole.getY()));
    const auto coverage = renderMask (area, inside);
    {
        const juce::Image::BitmapData m (mask, juce::Image::BitmapData::readWrite);
        const juce::Image::BitmapData c (coverage, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < m.height; ++y)
        {
            auto* a = m.getLinePointer (y);
            const auto* b = c.getLinePointer (y);
            for (int x = 0; x < m.width; ++x)
                a[x * m.pixelStride] = (juce::uint8) ((a[x * m.pixelStride] * b[x * c.pixelStride] + 127) / 255);
        }
    }

    paintMask (g, mask, area.work, colour.value_or (spec.colour));
}
} // namespace tovi
