#pragma once

// Small drawing rules shared by the kit's meters and level graphs.

#include "kit/controls/GetToviLookAndFeel.h"
#include "kit/controls/JuceCompat.h"

#include <cmath>

namespace tovi::meterdrawing
{
/** Text, outlines and bars of a disabled display: red, green and blue at 5/7, alpha kept. */
inline juce::Colour dimmed (juce::Colour c) noexcept
{
    constexpr float factor = 0.71428573f;
    return juce::Colour ((juce::uint8) (int) ((float) c.getRed() * factor),
                         (juce::uint8) (int) ((float) c.getGreen() * factor),
                         (juce::uint8) (int) ((float) c.getBlue() * factor),
                         c.getAlpha());
}

/** Level in dB, floored at -100; -100 for levels at or below 0 and for NaN. */
inline double decibelsFloored (double level) noexcept
{
    if (! (level > 0.0))
        return -100.0;

    const auto dB = 20.0 * std::log10 (level);
    return dB > -100.0 ? dB : -100.0;
}

/** The kit font at a height, or a plain font when no kit look-and-feel is in force. */
inline juce::Font font (juce::Component& c, float height)
{
    if (auto* kitLookAndFeel = findToviLookAndFeel (c))
        return kitLookAndFeel->getFont (height);

    return compat::makeFont (height);
}

/** Bar rectangle of a position 0..1 in a w x h area: vertical when h >= w, else horizontal;
    an inverted bar hangs from the top (or the right) and shortens as the position grows. */
inline juce::Rectangle<int> barRectangle (int w, int h, double position, bool inverted) noexcept
{
    if (h >= w)
    {
        const auto filled = (int) (h * position);
        return inverted ? juce::Rectangle<int> (0, 0, w, h - filled)
                        : juce::Rectangle<int> (0, h - filled, w, h);
    }

    if (! inverted)
        return { 0, 0, (int) (w * position), h };

    const auto rest = (int) (w * (1.0 - position));
    return { w - rest, 0, rest, h };
}
} // namespace tovi::meterdrawing
