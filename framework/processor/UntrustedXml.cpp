#include "framework/processor/UntrustedXml.h"

#include "framework/dsp/OutsideNumbers.h"

#include <cmath>
#include <cstring>

namespace tarsik
{
namespace
{
/** XML does not allow an attribute twice in one element, and JUCE's parser keeps both: a
    state made from such an element would read one value and write the other. */
bool hasRepeatedAttribute (const juce::XmlElement& element)
{
    const auto count = element.getNumAttributes();
    for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count; ++j)
            if (element.getAttributeName (i) == element.getAttributeName (j))
                return true;

    for (const auto* child : element.getChildIterator())
        if (hasRepeatedAttribute (*child))
            return true;

    return false;
}
} // namespace

std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& text)
{
    // JUCE's parser decodes a multi-byte sequence without looking for its end, so a
    // sequence cut short would be read past the end of the text.
    const auto* bytes = text.toRawUTF8();
    if (! juce::CharPointer_UTF8::isValidString (bytes, (int) std::strlen (bytes)))
        return {};

    // Our writers never emit declarations; with one, JUCE's parser would expand
    // entities (without bound) and read files that a declaration names.
    if (text.containsIgnoreCase ("<!DOCTYPE") || text.containsIgnoreCase ("<!ENTITY"))
        return {};

    // Nor do they write a processing instruction after the declaration: in element
    // content followed by text, one sends JUCE's parser round a loop for ever.
    const auto afterDeclaration = text.trimStart().startsWith ("<?xml") ? text.indexOf ("?>") : 0;
    if (afterDeclaration < 0 || text.indexOf (afterDeclaration, "<?") >= 0)
        return {};

    juce::XmlDocument document (text);
    auto element = document.getDocumentElement();

    if (document.getLastParseError().isNotEmpty() || (element != nullptr && hasRepeatedAttribute (*element)))
        return {};

    return element;
}

std::unique_ptr<juce::XmlElement> parseUntrustedXmlFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return {};

    return parseUntrustedXml (file.loadFileAsString());
}

void defaultUnreadableParameterValues (juce::ValueTree& state, juce::AudioProcessorValueTreeState& parameters)
{
    for (auto child : state)
    {
        if (! child.hasProperty ("value"))
            continue;

        // The parameter state reads the "value" of every child whose "id" names a parameter,
        // whatever the child's type.
        auto* parameter = parameters.getParameter (child.getProperty ("id").toString());
        if (parameter == nullptr && ! child.hasType ("PARAM"))
            continue;

        const auto& value = child.getProperty ("value");
        const auto number = value.isString() ? readOutsideNumber (value.toString()) : std::optional<double> ((double) value);

        if (number.has_value() && std::isfinite (*number))
            continue;

        // Written out rather than left missing: the parameter state only stores values
        // that change, and a saved state holds every parameter's value.
        if (parameter != nullptr)
            child.setProperty ("value", parameter->convertFrom0to1 (parameter->getDefaultValue()), nullptr);
        else
            child.removeProperty ("value", nullptr);
    }
}
} // namespace tarsik
