#include "framework/editor/GuiScale.h"

#include "framework/dsp/OutsideNumbers.h"

#include <cmath>
#include <cstring>

namespace tarsik
{
int GuiScale::idForFactor (double factor) noexcept
{
    for (const auto& choice : choices)
        if (factor == choice.factor)
            return choice.id;

    return 0;
}

double GuiScale::factorForId (int id) noexcept
{
    for (const auto& choice : choices)
        if (choice.id == id)
            return choice.factor;

    return 1.0;
}

float readInterfaceScale (const juce::String& storedText)
{
    // JUCE walks text assuming it is valid UTF-8: a sequence cut short in a hand-edited
    // file would be read past the end of the text.
    const auto* bytes = storedText.toRawUTF8();
    if (! juce::CharPointer_UTF8::isValidString (bytes, (int) std::strlen (bytes)))
        return 1.0f;

    const auto text = storedText.trim();
    if (text.isEmpty() || hasOverlongExponent (text))
        return 1.0f;

    // The whole text must be one number ("2x" is not a scale); JUCE's reader does not
    // depend on the host's locale.
    auto position = text.getCharPointer();
    const auto start = position;
    const auto value = juce::CharacterFunctions::readDoubleValue (position);

    if (position == start || ! position.isEmpty() || ! std::isfinite (value))
        return 1.0f;

    if (value < GuiScale::minimumScale || value > GuiScale::maximumScale)
        return 1.0f;

    return (float) value;
}
} // namespace tarsik
