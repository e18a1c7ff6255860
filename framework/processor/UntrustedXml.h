#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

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

/** Removes the value of every PARAM child that is not a finite number, so that
    parameter takes its default when the state is applied. */
void dropNonFiniteParameterValues (juce::ValueTree& state);
} // namespace tarsik
