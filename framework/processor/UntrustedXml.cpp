#include "framework/processor/UntrustedXml.h"

#include <cmath>

namespace tarsik
{
std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& text)
{
    // Our writers never emit declarations; with one, JUCE's parser would expand
    // entities (without bound) and read files that a declaration names.
    if (text.containsIgnoreCase ("<!DOCTYPE") || text.containsIgnoreCase ("<!ENTITY"))
        return {};

    juce::XmlDocument document (text);
    auto element = document.getDocumentElement();

    if (document.getLastParseError().isNotEmpty())
        return {};

    return element;
}

std::unique_ptr<juce::XmlElement> parseUntrustedXmlFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return {};

    return parseUntrustedXml (file.loadFileAsString());
}

void defaultNonFiniteParameterValues (juce::ValueTree& state, juce::AudioProcessorValueTreeState& parameters)
{
    for (auto child : state)
    {
        if (! child.hasType ("PARAM") || ! child.hasProperty ("value")
            || std::isfinite ((double) child.getProperty ("value")))
            continue;

        // Written out rather than left missing: the parameter state only stores values
        // that change, and a saved state holds every parameter's value.
        if (auto* parameter = parameters.getParameter (child.getProperty ("id").toString()))
            child.setProperty ("value", parameter->convertFrom0to1 (parameter->getDefaultValue()), nullptr);
        else
            child.removeProperty ("value", nullptr);
    }
}
} // namespace tarsik
