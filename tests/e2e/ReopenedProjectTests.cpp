// A saved project reopened in a host: a fresh instance gets the program the host remembers
// and the saved state, in the host's order, then processes, the host adopting what it is told.
#include "e2e/PluginStateText.h"

#include <gtest/gtest.h>

using namespace zorv::e2e;

namespace
{
constexpr int parameterCount = 20;

juce::File factoryPresetBase()
{
    return juce::File (juce::SystemStats::getEnvironmentVariable ("TARSIK_COMMON_APPDATA", {}));
}

bool isCurrentPreset (LoadedPlugin& plugin, const juce::String& name)
{
    const auto state = pluginState (plugin.getState());
    return state != nullptr && state->getStringAttribute ("preset_path").endsWith ("/" + name + ".tpre");
}

/** Blocks of a tone with a kick on the sidechain; after each, the host hands the plug-in's
    parameter changes back to it, as a host does that adopts them into its own controls. */
void processAndHandBack (LoadedPlugin& plugin, int blocks)
{
    juce::AudioBuffer<float> main (2, 512), side (1, 512);
    for (int block = 0; block < blocks; ++block)
    {
        for (int i = 0; i < 512; ++i)
        {
            const auto t = (float) (block * 512 + i) / 44100.0f;
            main.setSample (0, i, 0.3f * std::sin (juce::MathConstants<float>::twoPi * 110.0f * t));
            main.setSample (1, i, main.getSample (0, i));
            side.setSample (0, i, i < 64 ? 0.9f : 0.0f);
        }
        ASSERT_TRUE (plugin.process (main, &side));
        for (const auto& [index, value] : plugin.takeReportedChanges())
            if (index < parameterCount)
                ASSERT_TRUE (plugin.setParameterNormalised (index, value));
    }
}

/** "id: value instead of saved" for each parameter of the state that differs from the saved one. */
juce::String differences (const juce::XmlElement& saved, const juce::XmlElement& state)
{
    juce::StringArray result;
    for (auto* param : saved.getChildWithTagNameIterator ("PARAM"))
    {
        const auto id = param->getStringAttribute ("id");
        const auto* now = state.getChildByAttribute ("id", id);
        const auto value = now != nullptr ? now->getStringAttribute ("value") : juce::String ("none");
        const auto expected = param->getDoubleAttribute ("value");
        if (now == nullptr || std::abs (value.getDoubleValue() - expected) > 1.0e-3 * (1.0 + std::abs (expected)))
            result.add (id + ": " + value + " instead of " + param->getStringAttribute ("value"));
    }
    return result.joinIntoString (", ");
}

enum class Order
{
    programThenState, // as Ardour restores a plug-in that it last gave a program
    stateThenProgram
};

struct ReopenCase
{
    Format format;
    Order order;
};

juce::String toString (const ReopenCase& c)
{
    return zorv::host::toString (c.format) + (c.order == Order::programThenState ? "_ProgramThenState" : "_StateThenProgram");
}

void PrintTo (const ReopenCase& c, std::ostream* os)
{
    *os << toString (c);
}

class ReopenedProject : public ::testing::TestWithParam<ReopenCase>
{
protected:
    void SetUp() override
    {
        juce::ChildProcess install;
        ASSERT_TRUE (install.start (juce::StringArray { "sh", zorv::test::getSourceDir().getChildFile ("tools/install-presets.sh").getFullPathName(),
                                                        factoryPresetBase().getFullPathName() }));
        const auto output = install.readAllProcessOutput();
        ASSERT_EQ (0u, install.getExitCode()) << output;
    }

    void TearDown() override { factoryPresetBase().getChildFile ("Tarsik").deleteRecursively(); }
};
} // namespace

TEST_P (ReopenedProject, HoldsTheSavedParametersAndPresetAfterTheRememberedProgram)
{
    const auto [format, order] = GetParam();

    // The user's session: the host's program list gave Kick Duck For Bass, then the user
    // chose Side Low Cleanup and turned Output down.
    juce::MemoryBlock saved;
    {
        auto first = loadBuilt (format);
        ASSERT_NE (first, nullptr);
        ASSERT_TRUE (first->prepare (44100.0, 512, 2));
        chooseProgram (*first, "Kick Duck For Bass", [&] { return isCurrentPreset (*first, "Kick Duck For Bass"); });
        processAndHandBack (*first, 2);
        chooseProgram (*first, "Side Low Cleanup", [&] { return isCurrentPreset (*first, "Side Low Cleanup"); });
        ASSERT_TRUE (zorv::host::setPlainValue (*first, "Output", -4.5f));
        processAndHandBack (*first, 2);
        saved = first->getState();
    }
    const auto savedState = pluginState (saved);
    ASSERT_NE (savedState, nullptr);
    ASSERT_EQ (savedState->getNumChildElements(), parameterCount);
    ASSERT_EQ (savedState->getChildByAttribute ("id", "frequency")->getDoubleAttribute ("value"), 150.0);
    ASSERT_EQ (savedState->getChildByAttribute ("id", "output")->getDoubleAttribute ("value"), -4.5);

    // Reopened: the host sends the program it remembers and the saved state.
    auto reopened = loadBuilt (format);
    ASSERT_NE (reopened, nullptr);
    const auto kickDuck = reopened->getProgramNames().indexOf ("Kick Duck For Bass");
    ASSERT_GE (kickDuck, 0);

    if (order == Order::programThenState)
    {
        ASSERT_TRUE (reopened->setProgram (kickDuck));
        // A fresh instance has had no restore: the program loads at once.
        ASSERT_TRUE (isCurrentPreset (*reopened, "Kick Duck For Bass"));
        reopened->setState (saved);
    }
    else
    {
        const auto before = juce::Time::getMillisecondCounter();
        reopened->setState (saved);
        ASSERT_TRUE (reopened->setProgram (kickDuck));
        ASSERT_LT (juce::Time::getMillisecondCounter() - before, 1000u) << "the program came more than 1 s after the state";
    }

    // What the host set itself while restoring is its own view, not the plug-in's report.
    reopened->takeReportedChanges();

    ASSERT_TRUE (reopened->prepare (44100.0, 512, 2));
    for (int block = 1; block <= 4; ++block)
    {
        SCOPED_TRACE ("after block " + std::to_string (block));
        processAndHandBack (*reopened, 1);

        const auto state = pluginState (reopened->getState());
        ASSERT_NE (state, nullptr);
        EXPECT_EQ (differences (*savedState, *state), "") << "parameters differing from the saved state";
        EXPECT_EQ (state->getStringAttribute ("preset_path"), savedState->getStringAttribute ("preset_path"));
        EXPECT_TRUE (state->getStringAttribute ("preset_path").endsWith ("/Side Low Cleanup.tpre"));
    }
}

INSTANTIATE_TEST_SUITE_P (Hosts, ReopenedProject,
                          ::testing::Values (ReopenCase { Format::vst3, Order::programThenState },
                                             ReopenCase { Format::vst3, Order::stateThenProgram },
                                             ReopenCase { Format::vst, Order::programThenState },
                                             ReopenCase { Format::vst, Order::stateThenProgram }),
                          [] (const auto& test) { return toString (test.param).toStdString(); });
