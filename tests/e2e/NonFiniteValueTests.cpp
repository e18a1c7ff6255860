// Values that are not finite numbers, sent to the built deliverables as a host would.
#include "e2e/PluginStateText.h"
#include "host/PluginHost.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using zorv::host::Format;
using zorv::host::LoadedPlugin;
using namespace zorv::e2e;

namespace
{
/** One second of noise at 48 kHz through the plug-in; false if any sample is not finite. */
bool rendersFiniteOutput (LoadedPlugin& plugin)
{
    juce::Random random (11);
    juce::AudioBuffer<float> block (2, 480);
    juce::AudioBuffer<float> sidechain (1, 480);

    for (int n = 0; n < 100; ++n)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 480; ++i)
                block.setSample (ch, i, random.nextFloat() - 0.5f);
        sidechain.copyFrom (0, 0, block, 0, 0, 480);

        if (! plugin.process (block, &sidechain))
            return false;

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 480; ++i)
                if (! std::isfinite (block.getSample (ch, i)))
                    return false;
    }

    return true;
}

class NonFiniteFromTheHost : public ::testing::TestWithParam<Format> {};
} // namespace

TEST_P (NonFiniteFromTheHost, IsIgnoredAndTheOutputStaysFinite)
{
    const float values[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity() };

    struct Target { const char* name; const char* id; };
    for (const auto target : { Target { "Frequency", "frequency" }, Target { "Q", "q" }, Target { "Gain", "gain" },
                               Target { "Mod Minimum", "modminimum" }, Target { "Attack", "attack" } })
        for (const auto value : values)
        {
            SCOPED_TRACE (juce::String (target.name) + " = " + juce::String (value));
            auto plugin = loadBuilt (GetParam());
            ASSERT_NE (plugin, nullptr);
            ASSERT_TRUE (plugin->prepare (48000.0, 480, 2));

            const auto index = plugin->findParameter (target.name);
            ASSERT_GE (index, 0);
            ASSERT_TRUE (plugin->setParameterNormalised (index, 0.3f));
            ASSERT_TRUE (rendersFiniteOutput (*plugin));
            const auto before = valueInState (plugin->getState(), target.id);
            ASSERT_TRUE (before.isNotEmpty());

            // The AAX stand-in reports the value as refused; the other wrappers take it silently.
            EXPECT_EQ (plugin->setParameterNormalised (index, value), GetParam() != Format::aax);

            EXPECT_TRUE (rendersFiniteOutput (*plugin));

            // JUCE's VST3 wrapper limits what its controller receives to 0...1 before the
            // plug-in sees it, so there an infinity arrives as an end of the range.
            const auto after = valueInState (plugin->getState(), target.id);
            if (GetParam() == Format::vst3 && std::isinf (value))
            {
                ASSERT_TRUE (plugin->setParameterNormalised (index, value > 0 ? 1.0f : 0.0f));
                EXPECT_EQ (after, valueInState (plugin->getState(), target.id));
            }
            else
            {
                EXPECT_EQ (after, before);
            }
        }
}

INSTANTIATE_TEST_SUITE_P (Formats, NonFiniteFromTheHost, ::testing::Values (Format::vst3, Format::vst, Format::aax),
                          [] (const auto& info) { return zorv::host::toString (info.param).toStdString(); });

//==============================================================================
class NonFiniteInAPresetPack : public ::testing::TestWithParam<Format> {};

TEST_P (NonFiniteInAPresetPack, ChosenAsAHostProgramGivesTheDefaultAndFiniteOutput)
{
    // A copied pack of two presets in the user preset folder (the test run's TARSIK_APPDATA;
    // with one program the VST3 wrapper offers none). In the second, which is not the
    // current program to begin with, "frequency" is "nan" and "gain" a real setting that
    // shows the preset was applied.
    const auto userPresets = juce::File (juce::SystemStats::getEnvironmentVariable ("TARSIK_APPDATA", {}))
                                 .getChildFile ("Tarsik/Zorv/Presets");
    const auto presetFile = userPresets.getChildFile ("Copied Pack/Broken Frequency.tpre");

    {
        auto source = loadBuilt (GetParam());
        ASSERT_NE (source, nullptr);
        auto xml = pluginState (source->getState());
        ASSERT_NE (xml, nullptr);
        xml->removeAttribute ("preset_path");
        ASSERT_TRUE (presetFile.getParentDirectory().createDirectory());
        ASSERT_TRUE (presetFile.getSiblingFile ("Alright.tpre").replaceWithText (xml->toString()));
        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
        {
            if (param->getStringAttribute ("id") == "frequency")
                param->setAttribute ("value", "nan");
            if (param->getStringAttribute ("id") == "gain")
                param->setAttribute ("value", "12");
        }
        ASSERT_TRUE (presetFile.replaceWithText (xml->toString()));
    }

    auto plugin = loadBuilt (GetParam());
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->prepare (48000.0, 480, 2));

    const auto programs = plugin->getProgramNames();
    const auto index = programs.indexOf ("Broken Frequency");
    ASSERT_GE (index, 0) << programs.joinIntoString (", ");

    // Program changes just after a state restore are ignored: stay clear of any the host made.
    juce::Thread::sleep (1100);
    ASSERT_TRUE (plugin->setProgram (index));

    const auto state = plugin->getState();
    EXPECT_EQ (valueInState (state, "gain").getFloatValue(), 12.0f);
    EXPECT_NEAR (valueInState (state, "frequency").getFloatValue(), 5000.0f, 0.01f);
    EXPECT_TRUE (rendersFiniteOutput (*plugin));

    presetFile.getParentDirectory().deleteRecursively();
}

INSTANTIATE_TEST_SUITE_P (Formats, NonFiniteInAPresetPack, ::testing::Values (Format::vst3, Format::vst),
                          [] (const auto& info) { return zorv::host::toString (info.param).toStdString(); });
