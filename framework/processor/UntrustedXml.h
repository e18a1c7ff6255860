#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace tarsik
{
/** Parses XML that came from outside: host state and preset files. Text with a
    document type or entity declaration is refused, as is text the parser finds any
    fault in (an entity it does not know among them), so nothing is ever expanded and
    no other file is read. Null when refused or not XML. */
std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& text);

/** True when the text holds a number whose exponent has more than four digits
    ("1e1222540054"). JUCE's number reader gathers the exponent in an int, which such a
    number overflows; no value we store needs one. */
bool hasOverlongExponent (const juce::String& text);

/** The same for the whole text of a file (null when it cannot be read). */
std::unique_ptr<juce::XmlElement> parseUntrustedXmlFile (const juce::File& file);

/** Gives every PARAM child of a state whose value is not a finite number the default
    of its parameter (or no value, for an id that names none). */
void defaultNonFiniteParameterValues (juce::ValueTree& state, juce::AudioProcessorValueTreeState& parameters);
} // namespace tarsik
