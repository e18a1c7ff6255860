#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace tovi
{
/** How a shadow looks: colour, offset and blur radius in pixels, and the pixels by which
    the shape grows (drop shadow) or shrinks (inner shadow). */
struct ShadowSpec
{
    juce::Colour colour;
    juce::Point<int> offset;
    int radius = 0;
    int spread = 0;
};

ShadowSpec makeShadowSpec (juce::Colour colour, juce::Point<int> offset, int radius, int spread);

/** The colour with its hue turned by `turns` (1 is a full turn) in the OKLab space, at the
    same lightness; the chroma is reduced as far as needed to stay inside sRGB. */
juce::Colour rotateHueOklab (juce::Colour colour, float turns);

/** Blurs a single-channel image in place with StackBlur, along rows and then columns; the
    radius is clamped to 2 .. 254. */
void stackBlurSingleChannel (juce::Image& image, int radius);

/** A blurred, grown copy of the path, moved by the offset, painted in the given colour
    (the shadow's own colour when none is given). */
void drawDropShadow (const ShadowSpec& spec, juce::Graphics& g, const juce::Path& path,
                     std::optional<juce::Colour> colour = std::nullopt);

/** A blurred shadow of the path's outline, shrunk and moved by the offset, painted inside
    the path only. */
void drawInnerShadow (const ShadowSpec& spec, juce::Graphics& g, const juce::Path& path,
                      std::optional<juce::Colour> colour = std::nullopt);
} // namespace tovi
