#include "framework/processor/UntrustedXml.h"

#include <gtest/gtest.h>

namespace
{
juce::String fromBytes (const char* bytes)
{
    // Kept as raw bytes, as a blob or a file gives them, valid UTF-8 or not.
    return juce::String (juce::CharPointer_UTF8 (bytes));
}
} // namespace

TEST (UntrustedXml, ReadsWhatOurWritersWrite)
{
    juce::XmlElement root ("zorv");
    root.setAttribute ("description", juce::String (juce::CharPointer_UTF8 ("Bass & drums <live>\r\n\u00e9")));
    root.createNewChildElement ("PARAM")->setAttribute ("value", 250.0);

    const auto xml = tarsik::parseUntrustedXml (root.toString());
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->isEquivalentTo (&root, false));
}

TEST (UntrustedXml, RefusesTextThatIsNotValidUtf8)
{
    // The first is what fuzzing found in a state blob: a sequence cut at the end of the
    // text, which the parser decoded past the end of its buffer.
    for (const auto* bytes : { "<zorv a=\"\xe2\x82", "<zorv a=\"\xe2\x82\"/>", "<zorv a=\"\xff\"/>",
                               "<zorv version=\"1.6.0\">\xc3</zorv>" })
    {
        SCOPED_TRACE (bytes);
        EXPECT_EQ (tarsik::parseUntrustedXml (fromBytes (bytes)), nullptr);
    }
}

TEST (UntrustedXml, RefusesAnAttributeGivenTwice)
{
    // Found by fuzzing a state blob: the parameter state read the first value and saved
    // the second.
    EXPECT_EQ (tarsik::parseUntrustedXml ("<zorv><PARAM id=\"type\" value=\"2\" value=\"0\"/></zorv>"), nullptr);
    EXPECT_EQ (tarsik::parseUntrustedXml ("<zorv a=\"1\" b=\"2\" a=\"3\"/>"), nullptr);
    EXPECT_NE (tarsik::parseUntrustedXml ("<zorv a=\"1\"><PARAM a=\"2\"/><PARAM a=\"3\"/></zorv>"), nullptr);
}

TEST (UntrustedXml, RefusesProcessingInstructionsAfterTheDeclaration)
{
    // Found by fuzzing a preset file: the first sent JUCE's parser into an endless loop.
    for (const auto* text : { "<zorv> <?xml version=\"1.0\"?>\nd=\"x\"</zorv>", "<zorv><?pi?></zorv>",
                              "<?xml version=\"1.0\"?><zorv/><?pi?>", "<?xml version=\"1.0\" <zorv/>" })
    {
        SCOPED_TRACE (text);
        EXPECT_EQ (tarsik::parseUntrustedXml (text), nullptr);
    }

    EXPECT_NE (tarsik::parseUntrustedXml ("\r\n<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<zorv a=\"?\"/>"), nullptr);
}

TEST (UntrustedXml, KeepsTextThatLooksLikeANumberWithAnOverlongExponent)
{
    // Names, paths and descriptions are free text; values are read (and guarded) later.
    const auto xml = tarsik::parseUntrustedXml (R"(<zorv preset_path="/p/Take 5e12345.tpre" description="1e-99999999999 dB">)"
                                                R"(<PARAM id="gain" value="1e1222540054"/></zorv>)");
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("preset_path"), "/p/Take 5e12345.tpre");
    EXPECT_EQ (xml->getStringAttribute ("description"), "1e-99999999999 dB");
    EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("value"), "1e1222540054");
}

TEST (UntrustedXml, RefusesDeclarationsAndUnknownEntities)
{
    for (const auto* text : { "<!DOCTYPE zorv><zorv/>", "<!doctype zorv><zorv/>", "<!ENTITY e \"x\"><zorv/>",
                              "<zorv a=\"&e;\"/>", "<zorv>&nbsp;</zorv>" })
    {
        SCOPED_TRACE (text);
        EXPECT_EQ (tarsik::parseUntrustedXml (text), nullptr);
    }

    EXPECT_NE (tarsik::parseUntrustedXml ("<zorv a=\"&amp;&lt;&gt;&quot;&apos;&#65;&#x42;\"/>"), nullptr);
}
