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

void dropNonFiniteParameterValues (juce::ValueTree& state)
{
    for (auto child : state)
        if (child.hasType ("PARAM") && child.hasProperty ("value")
            && ! std::isfinite ((double) child.getProperty ("value")))
            child.removeProperty ("value", nullptr);
}
} // namespace tarsik
