// A saved state holds every parameter's current value, whatever state was restored before.
#include "tests/Plugins/Zorv/SignalPathTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Packs XML text as a state blob by hand, so the test controls the exact text, repeated elements
// included. The length counts UTF-8 bytes and leaves out the closing zero.
juce::MemoryBlock blobOf (const juce::String& xmlText)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) xmlText.getNumBytesAsUTF8());
    out.write (xmlText.toRawUTF8(), xmlText.getNumBytesAsUTF8());
    out.writeByte (0);
    return out.getMemoryBlock();
}

juce::MemoryBlock saved (juce::AudioProcessor& p)
{
    juce::MemoryBlock blob;
    p.getStateInformation (blob);
    return blob;
}
} // namespace

TEST (StateReadBack, EveryParameterOnceWithItsValueAfterAPartialOrRepeatedState)
{
    // Found by fuzzing (reduced): "type" twice, its last value not the first; "frequency"
    // set; nothing else, so the rest return to their defaults.
    const juce::String restored = "<zorv version=\"1.6.0\" preset_path=\"\">"
                                  "<PARAM id=\"frequency\" value=\"250\"/>"
                                  "<PARAM id=\"type\" value=\"2\"/><PARAM id=\"type\" value=\"0\"/></zorv>";

    // The second run starts with the parameters moved to 0.63 of their range, so values left over
    // from before the restore can show up in the saved state.
    for (const bool movedFirst : { false, true })
    {
        SCOPED_TRACE (movedFirst ? "parameters moved before" : "fresh instance");
        auto p = zorv::test::makeProcessor (48000.0);
        if (movedFirst)
            for (auto* parameter : p->getParameters())
                parameter->setValueNotifyingHost (0.63f);

        const auto blob = blobOf (restored);
        p->setStateInformation (blob.getData(), (int) blob.getSize());

        const auto state = saved (*p);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
        ASSERT_NE (xml, nullptr);

        // Goes through the parameters, not the saved elements, so that one missing from the XML is
        // noticed: its count stays 0. One written twice gives 2.
        for (auto* raw : p->getParameters())
        {
            auto& parameter = *dynamic_cast<juce::RangedAudioParameter*> (raw);
            SCOPED_TRACE (parameter.getParameterID());
            int count = 0;
            for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
                if (param->getStringAttribute ("id") == parameter.getParameterID())
                {
                    ++count;
                    // A missing attribute would read as 0 and pass unnoticed for a parameter that
                    // is at 0, as "type" is here.
                    ASSERT_TRUE (param->hasAttribute ("value"));
                    // Compared without tolerance: the saved text must give back the very float
                    // that the parameter holds.
                    EXPECT_EQ ((float) param->getDoubleAttribute ("value"),
                               zorv::test::rawParameter (*p, parameter.getParameterID().toRawUTF8()));
                }
            EXPECT_EQ (count, 1);
        }

        // And another instance reads it back to the same values.
        auto other = zorv::test::makeProcessor (48000.0);
        other->setStateInformation (state.getData(), (int) state.getSize());
        // These are normalised values, converted through each parameter's range, hence the small
        // tolerance.
        for (int i = 0; i < p->getParameters().size(); ++i)
            EXPECT_NEAR (other->getParameters()[i]->getValue(), p->getParameters()[i]->getValue(), 1.0e-6f) << i;
        // Pins down which of the two "type" elements wins: the last, 0. Had both instances settled
        // on 2, the comparison above would still pass.
        EXPECT_EQ (zorv::test::rawParameter (*other, "type"), 0.0f);
    }
}
