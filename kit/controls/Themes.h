#pragma once

#include "kit/controls/ClassicTheme.h"

namespace tovi
{
/** The classic drawing without a theme file of its own: marker colours, default font and metrics. */
class ClassicBigTheme : public ClassicTheme
{
public:
    ClassicBigTheme() : ClassicTheme (classicBigThemeVariant) {}
};

/** JUCE's V4 drawing with the "Night" colours and the Vend Sans typeface. */
class NightTheme : public ToviLibLookAndFeel
{
public:
    NightTheme() : ToviLibLookAndFeel (nightThemeVariant) {}
};
} // namespace tovi
