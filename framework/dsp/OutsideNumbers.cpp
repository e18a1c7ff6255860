/*
 * Screens text for overlong exponents before JUCE's number reader sees it.
 */
#include "framework/dsp/OutsideNumbers.h"

namespace tarsik
{
bool hasOverlongExponent (const juce::String& text)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        // An e counts only straight after a digit or a point, so ordinary words pass.
        if (! (juce::CharacterFunctions::isDigit (c) || c == '.') || ! (*p == 'e' || *p == 'E'))
            continue;

        ++p;
        if (*p == '+' || *p == '-')
            ++p;

        int digits = 0;
        while (juce::CharacterFunctions::isDigit (*p))
        {
            ++digits;
            ++p;
        }

        // Leading zeros count too: "1e00005" is refused, "1e0005" is not.
        if (digits > 4)
            return true;
    }

    return false;
}

std::optional<double> readOutsideNumber (const juce::String& text)
{
    if (hasOverlongExponent (text))
        return std::nullopt;

    return text.getDoubleValue();
}
} // namespace tarsik
