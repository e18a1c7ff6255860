#pragma once

// The kit is written against JUCE 8; this header bridges the few calls that JUCE 7 lacks.
// Keep every version difference here instead of scattering workarounds.

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_MAJOR_VERSION >= 8
 #define TOVI_JUCE8_OVERRIDE override
#else
 #define TOVI_JUCE8_OVERRIDE
#endif

namespace tovi::compat
{
/** A font built like JUCE 8's FontOptions: typeface name, style and height, plus the extra
    kerning factor. An empty name means JUCE's default sans-serif font, which the default
    look-and-feel resolves.
*/
inline juce::Font makeFont (const juce::String& typefaceName, const juce::String& style,
                            float height, float kerning = 0.0f)
{
   #if JUCE_MAJOR_VERSION >= 8
    auto options = juce::FontOptions (typefaceName, style, height);

    if (kerning != 0.0f)
        options = options.withKerningFactor (kerning);

    return juce::Font (options);
   #else
    juce::Font font (typefaceName.isEmpty() ? juce::Font::getDefaultSansSerifFontName() : typefaceName,
                     style, height);

    if (kerning != 0.0f)
        font.setExtraKerningFactor (kerning);

    return font;
   #endif
}

/** A plain font of the given height with the default typeface name. */
inline juce::Font makeFont (float height)
{
    return makeFont ({}, "Regular", height);
}

/** JUCE resolves fonts through the default look-and-feel and caches typefaces by name, so
    the cache is cleared whenever the default changes.
*/
inline void setDefaultLookAndFeel (juce::LookAndFeel* lookAndFeel)
{
    juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel);
    juce::Typeface::clearTypefaceCache();
}

/** JUCE 7 has no getIdealPopupMenuSectionHeaderSizeWithOptions: a section header measures
    itself through getIdealPopupMenuItemSizeWithOptions with a standard height of -1 and then
    grows the result by a half (height) and a quarter (width).
*/
constexpr bool measuresSectionHeaderAsItem = JUCE_MAJOR_VERSION < 8;

inline bool isSectionHeaderMeasure (int standardMenuItemHeight) noexcept
{
    return measuresSectionHeaderAsItem && standardMenuItemHeight == -1;
}

/** The largest value whose growth by JUCE 7's header rule (v + v / divisor) does not exceed
    the wanted size, so that a header ends up at (close to) the size asked for.
*/
inline int undoSectionHeaderGrowth (int wanted, int divisor) noexcept
{
    auto value = juce::jmax (0, (wanted * divisor) / (divisor + 1));

    while (value + 1 + (value + 1) / divisor <= wanted)
        ++value;

    while (value > 0 && value + value / divisor > wanted)
        --value;

    return value;
}
} // namespace tovi::compat
