#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace tarsik
{
/** True when the text holds a number whose exponent, of either sign, has more than four
    digits ("1e1222540054", "1e-99999999999"). JUCE's number reader gathers the exponent in
    an int, which such a number overflows; no value we store needs one. */
bool hasOverlongExponent (const juce::String& text);

/** The number that JUCE's reader makes of text that came from outside (a stored or typed
    value), as String::getDoubleValue reads it; nothing when the text holds an overlong
    exponent, which never reaches the reader. */
std::optional<double> readOutsideNumber (const juce::String& text);
} // namespace tarsik
