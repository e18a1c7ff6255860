// Values that are not finite numbers, and numbers with exponents too long for JUCE's number
// reader, through every way a value comes in.
#include "tests/Plugins/Zorv/SignalPathTestSupport.h"

#include "framework/processor/ProductInfo.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace zorv::test;

namespace
{
enum class Way
{
    hostValue,  // a normalised value from the host, as every wrapper hands it on
    typedText,  // text typed into the host, read with the parameter's text-to-value
    hostState,  // a state blob from the host
    presetFile  // a preset file chosen from the library or as a host program
};

struct Case
{
    Way way;
    double value;
    const char* text = nullptr; // text that stands for the value where text comes in
    const char* label = nullptr;
};

std::string describe (const Case& c)
{
    const auto way = c.way == Way::hostValue ? "HostValue" : c.way == Way::typedText ? "TypedText"
                   : c.way == Way::hostState ? "HostState" : "PresetFile";
    const auto value = c.label != nullptr ? c.label : std::isnan (c.value) ? "NaN" : c.value > 0 ? "PlusInf" : "MinusInf";
    return std::string (way) + value;
}

void PrintTo (const Case& c, std::ostream* os)
{
    *os << describe (c);
}

juce::String asText (const Case& c)
{
    if (c.text != nullptr)
        return c.text;

    return std::isnan (c.value) ? "nan" : c.value > 0 ? "inf" : "-inf";
}

/** Every parameter somewhere away from its default, so that "kept" and "default" differ. */
constexpr float startNormalised = 0.63f;

class NonFiniteValue : public ::testing::TestWithParam<Case>
{
protected:
    void SetUp() override
    {
        tarsik::SystemFolders::setOverrides (temp.get().getChildFile ("user"), temp.get().getChildFile ("common"));
        processor = makeProcessor (48000.0, 2, true, 480);

        for (auto* p : processor->getParameters())
            p->setValueNotifyingHost (startNormalised);
    }

    void TearDown() override
    {
        processor.reset();
        tarsik::SystemFolders::setOverrides ({}, {});
    }

    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        return *processor->getParameterState().getParameter (id);
    }

    /** The current state with one parameter's stored value replaced by `text`. */
    std::unique_ptr<juce::XmlElement> stateWith (const juce::String& id, const juce::String& text)
    {
        juce::MemoryBlock blob;
        processor->getStateInformation (blob);
        auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
            if (param->getStringAttribute ("id") == id)
                param->setAttribute ("value", text);
        return xml;
    }

    void enter (const juce::String& id, const Case& c)
    {
        auto& p = parameter (id);

        switch (c.way)
        {
            case Way::hostValue:
                p.setValueNotifyingHost ((float) c.value);
                break;
            case Way::typedText:
                p.setValueNotifyingHost (p.getValueForText (asText (c)));
                break;
            case Way::hostState:
            {
                juce::MemoryBlock blob;
                juce::AudioProcessor::copyXmlToBinary (*stateWith (id, asText (c)), blob);
                processor->setStateInformation (blob.getData(), (int) blob.getSize());
                break;
            }
            case Way::presetFile:
            {
                auto xml = stateWith (id, asText (c));
                xml->removeAttribute ("preset_path");
                const auto file = temp.get().getChildFile ("user/Tarsik/Zorv/Presets/Pack/Broken.tpre");
                ASSERT_TRUE (file.getParentDirectory().createDirectory());
                ASSERT_TRUE (file.replaceWithText (xml->toString()));

                auto& presets = processor->getPresetManager();
                presets.rescanPresets();
                int index = -1;
                for (const auto& preset : presets.getPresets())
                    if (preset.name == "Broken")
                        index = preset.preset_index;
                ASSERT_GE (index, 0);
                ASSERT_TRUE (presets.loadPreset (index));
                break;
            }
        }
    }

    ScopedTempFolder temp { "non-finite" };
    std::unique_ptr<DynamicEqAudioProcessor> processor;
};

TEST_P (NonFiniteValue, NeverReachesTheParameterOrTheSignal)
{
    const auto c = GetParam();
    const bool fromStoredState = c.way == Way::hostState || c.way == Way::presetFile;

    for (auto* raw : processor->getParameters())
    {
        auto& p = *dynamic_cast<juce::RangedAudioParameter*> (raw);
        const auto id = p.getParameterID();
        SCOPED_TRACE (id);

        for (auto* other : processor->getParameters())
            other->setValueNotifyingHost (startNormalised);
        const auto kept = p.convertFrom0to1 (startNormalised);

        std::vector<float> before;
        for (auto* other : processor->getParameters())
            before.push_back (other->getValue());

        enter (id, c);

        // From a host the value is ignored; in a stored state the parameter takes its default.
        const auto expected = fromStoredState ? p.convertFrom0to1 (p.getDefaultValue()) : kept;
        EXPECT_EQ (rawParameter (*processor, id.toRawUTF8()), expected);
        EXPECT_EQ (p.getValue(), p.convertTo0to1 (expected));

        for (int i = 0; i < processor->getParameters().size(); ++i)
            if (processor->getParameters()[i] != raw)
            {
                EXPECT_EQ (processor->getParameters()[i]->getValue(), before[(size_t) i]) << "parameter " << i;
            }

        // What the host saves next holds the value too.
        EXPECT_EQ ((float) stateWith ({}, {})->getChildByAttribute ("id", id)->getDoubleAttribute ("value", -1.0), expected);

        juce::AudioBuffer<float> buffer (3, 4800);
        fillMusicLike (buffer, 48000.0, 5);
        processInBlocks (*processor, buffer, 480);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i))) << "channel " << ch << ", sample " << i;
    }
}

std::vector<Case> allCases()
{
    std::vector<Case> cases;
    for (const auto way : { Way::hostValue, Way::typedText, Way::hostState, Way::presetFile })
        for (const auto value : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity() })
            cases.push_back ({ way, value });

    // Numbers the reader never gets, of either sign (read anyway, the second would give 1.5).
    for (const auto way : { Way::typedText, Way::hostState, Way::presetFile })
    {
        cases.push_back ({ way, 0.0, "1e-99999999999", "OverlongNegativeExponent" });
        cases.push_back ({ way, 0.0, "15e-000000000001", "OverlongExponentWithLeadingZeros" });
        cases.push_back ({ way, 0.0, "1E+12345", "OverlongPositiveExponent" });
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P (EveryWayIn, NonFiniteValue, ::testing::ValuesIn (allCases()),
                          [] (const auto& testCase) { return describe (testCase.param); });

TEST_P (NonFiniteValue, AtItsDefaultAlreadyTheSavedStateStillHoldsTheValue)
{
    // A parameter still at its default when the bad value arrives.
    processor = makeProcessor (48000.0, 2, true, 480);
    enter ("frequency", GetParam());

    EXPECT_FLOAT_EQ (rawParameter (*processor, "frequency"), 5000.0f);
    const auto state = stateWith ({}, {});
    auto* param = state->getChildByAttribute ("id", "frequency");
    ASSERT_NE (param, nullptr);
    EXPECT_TRUE (param->hasAttribute ("value"));
    EXPECT_FLOAT_EQ ((float) param->getDoubleAttribute ("value"), 5000.0f);
}

TEST (NonFiniteValue, FiniteOutOfRangeValuesStillClampAsBefore)
{
    auto processor = makeProcessor (48000.0);
    auto& frequency = *processor->getParameterState().getParameter ("frequency");

    frequency.setValueNotifyingHost (7.0f);
    EXPECT_EQ (rawParameter (*processor, "frequency"), 20000.0f);
    frequency.setValueNotifyingHost (-3.0f);
    EXPECT_EQ (rawParameter (*processor, "frequency"), 20.0f);
    frequency.setValueNotifyingHost (frequency.getValueForText ("1e9"));
    EXPECT_EQ (rawParameter (*processor, "frequency"), 20000.0f);
    frequency.setValueNotifyingHost (frequency.getValueForText ("abc")); // no number: 0, the low end
    EXPECT_EQ (rawParameter (*processor, "frequency"), 20.0f);
}
} // namespace
