// User presets chosen as host programs, through the built deliverables.
#include "e2e/PluginStateText.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zorv::e2e;

namespace
{
/** A folder of user presets, as a copied pack (the test run's TARSIK_APPDATA). */
juce::File userPresetFolder()
{
    return juce::File (juce::SystemStats::getEnvironmentVariable ("TARSIK_APPDATA", {})).getChildFile ("Tarsik/Zorv/Presets/Host Programs");
}

/** A user preset made from the plug-in's own state, with `edit` applied to its XML; a second
    preset beside it, since with one program the VST3 wrapper offers none. */
void writeUserPreset (LoadedPlugin& source, const juce::String& name, const std::function<void (juce::XmlElement&)>& edit)
{
    auto xml = pluginState (source.getState());
    ASSERT_NE (xml, nullptr);
    xml->removeAttribute ("preset_path");
    ASSERT_TRUE (userPresetFolder().createDirectory());
    ASSERT_TRUE (userPresetFolder().getChildFile ("Alright.tpre").replaceWithText (xml->toString()));
    edit (*xml);
    ASSERT_TRUE (userPresetFolder().getChildFile (name + ".tpre").replaceWithText (xml->toString()));
}

class UserPresetAsHostProgram : public ::testing::TestWithParam<Format>
{
protected:
    void TearDown() override { userPresetFolder().deleteRecursively(); }
};
} // namespace

TEST_P (UserPresetAsHostProgram, WithoutSomeParametersLoadsWithTheirDefaults)
{
    // As states before "enable" and "modpreview" existed were written, with Output at -6 dB.
    {
        auto source = loadBuilt (GetParam());
        ASSERT_NE (source, nullptr);
        writeUserPreset (*source, "Old", [] (juce::XmlElement& xml)
        {
            for (const auto* id : { "enable", "modpreview" })
                xml.removeChildElement (xml.getChildByAttribute ("id", id), true);
            xml.getChildByAttribute ("id", "output")->setAttribute ("value", "-6");
        });
    }

    auto plugin = loadBuilt (GetParam());
    ASSERT_NE (plugin, nullptr);
    const auto enable = plugin->findParameter ("Enable"), preview = plugin->findParameter ("Mod Preview");
    ASSERT_GE (enable, 0);
    ASSERT_GE (preview, 0);
    ASSERT_TRUE (plugin->setParameterNormalised (enable, 0.0f));
    ASSERT_TRUE (plugin->setParameterNormalised (preview, 1.0f));

    chooseProgram (*plugin, "Old", [&] { return valueInState (plugin->getState(), "output").getFloatValue() == -6.0f; });

    const auto state = plugin->getState();
    EXPECT_EQ (valueInState (state, "enable").getFloatValue(), 1.0f);
    EXPECT_EQ (valueInState (state, "modpreview").getFloatValue(), 0.0f);
    EXPECT_TRUE (pluginState (state)->getStringAttribute ("preset_path").endsWith ("Old.tpre"));
}

TEST_P (UserPresetAsHostProgram, NamedLikeANumberGivesAStateThatRestoresInAFreshInstance)
{
    // Every parameter away from its default; the description, which a loaded preset brings
    // into the state, looks like numbers too.
    constexpr int count = 20;
    std::vector<float> values;
    juce::String outputInPreset;
    juce::StringPairArray presetValues;
    {
        auto source = loadBuilt (GetParam());
        ASSERT_NE (source, nullptr);
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE (source->setParameterNormalised (i, 0.05f + 0.9f * (float) ((i * 7) % 20) / 19.0f));
        for (int i = 0; i < count; ++i)
            values.push_back (source->getParameterNormalised (i));
        outputInPreset = valueInState (source->getState(), "output");
        const auto sourceState = pluginState (source->getState());
        ASSERT_NE (sourceState, nullptr);
        for (auto* param : sourceState->getChildWithTagNameIterator ("PARAM"))
            presetValues.set (param->getStringAttribute ("id"), param->getStringAttribute ("value"));
        writeUserPreset (*source, "Take 5e12345", [] (juce::XmlElement& xml)
        {
            xml.setAttribute ("description", "1e-99999999999 dB, 2E+12345");
        });
    }

    juce::MemoryBlock saved;
    {
        auto plugin = loadBuilt (GetParam());
        ASSERT_NE (plugin, nullptr);
        chooseProgram (*plugin, "Take 5e12345", [&] { return valueInState (plugin->getState(), "output") == outputInPreset; });

        // The wrappers tell the host of the new values later; the state has them at once.
        saved = plugin->getState();
        const auto state = pluginState (saved);
        ASSERT_NE (state, nullptr);
        ASSERT_EQ (state->getNumChildElements(), presetValues.size());
        for (auto* param : state->getChildWithTagNameIterator ("PARAM"))
            EXPECT_EQ (param->getStringAttribute ("value"), presetValues[param->getStringAttribute ("id")]) << param->getStringAttribute ("id");
        EXPECT_TRUE (state->getStringAttribute ("preset_path").endsWith ("Take 5e12345.tpre"));
        EXPECT_EQ (state->getStringAttribute ("description"), "1e-99999999999 dB, 2E+12345");
    }

    auto restored = loadBuilt (GetParam());
    ASSERT_NE (restored, nullptr);
    restored->setState (saved);

    for (int i = 0; i < count; ++i)
        EXPECT_NEAR (restored->getParameterNormalised (i), values[(size_t) i], 1.0e-4f) << "parameter " << i;
    EXPECT_TRUE (pluginState (restored->getState())->getStringAttribute ("preset_path").endsWith ("Take 5e12345.tpre"));
}

INSTANTIATE_TEST_SUITE_P (Formats, UserPresetAsHostProgram, ::testing::Values (Format::vst3, Format::vst),
                          [] (const auto& info) { return zorv::host::toString (info.param).toStdString(); });
