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

/** The same for the whole text of a file (null when it cannot be read). */
std::unique_ptr<juce::XmlElement> parseUntrustedXmlFile (const juce::File& file);

/** Gives every child of a state whose value is not a finite number, or not one that the
    number reader can take (see hasOverlongExponent), the default of its parameter (or no
    value, for an id that names none). The values of a state from outside are read only
    after this. */
void defaultUnreadableParameterValues (juce::ValueTree& state, juce::AudioProcessorValueTreeState& parameters);
} // namespace tarsik
