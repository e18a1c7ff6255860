// Host state and the update request through the built deliverables.
#include "host/PluginHost.h"
#include "support/StubHttpServer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using zorv::host::Format;

namespace
{
// Loads one format's deliverable from the build tree. A failed load is reported with the loader's
// error text through EXPECT, since ASSERT can't be used in a function that returns a value; the
// caller then gets null and must assert on it before using the plug-in.
std::unique_ptr<zorv::host::LoadedPlugin> loadBuilt (Format format)
{
    const auto file = zorv::host::deliverableInBuild (zorv::test::getBuildDir(), format);
    juce::String error;
    auto plugin = zorv::host::load (format, file, error);
    EXPECT_NE (plugin, nullptr) << zorv::host::toString (format) << ": " << error;
    return plugin;
}

/** A distinct value in (0, 1) for each parameter position. */
float valueFor (int index)
{
    // 7 and 20 share no factor, so indices 0 to 19 give 20 different steps: index 0 gives 0.05,
    // index 3 gives step 21 % 20 = 1 or about 0.097, index 17 gives step 19 or 0.95. Index 20
    // would repeat index 0.
    return 0.05f + 0.9f * (float) ((index * 7) % 20) / 19.0f;
}

class StateRoundTrip : public ::testing::TestWithParam<Format> {};
} // namespace

TEST_P (StateRoundTrip, EveryParameterComesBackInAFreshInstance)
{
    juce::MemoryBlock state;
    std::vector<float> saved;
    {
        // The inner scope destroys this instance before the second is loaded, so the values have
        // to travel in the state's bytes.
        auto source = loadBuilt (GetParam());
        ASSERT_NE (source, nullptr);
        // The plug-in's 20 parameters come first; a VST3 host adds its bypass after them.
        constexpr int count = 20;
        ASSERT_GE (source->getParameters().size(), count);

        for (int i = 0; i < count; ++i)
            ASSERT_TRUE (source->setParameterNormalised (i, valueFor (i)));
        // Read back after all the sets, so that a set which disturbs an earlier parameter shows in
        // the check against valueFor.
        for (int i = 0; i < count; ++i)
            saved.push_back (source->getParameterNormalised (i));

        state = source->getState();
    }
    ASSERT_GT (state.getSize(), 9u);

    auto restored = loadBuilt (GetParam());
    ASSERT_NE (restored, nullptr);
    restored->setState (state);

    for (int i = 0; i < (int) saved.size(); ++i)
    {
        EXPECT_NEAR (restored->getParameterNormalised (i), saved[(size_t) i], 1.0e-4f) << "parameter " << i;
        EXPECT_NEAR (saved[(size_t) i], valueFor (i), 1.0e-3f) << "parameter " << i; // continuous ranges keep the value
    }
}

TEST_P (StateRoundTrip, ACorruptStateChangesNothing)
{
    auto plugin = loadBuilt (GetParam());
    ASSERT_NE (plugin, nullptr);
    for (int i = 0; i < 20; ++i)
        plugin->setParameterNormalised (i, valueFor (i));

    // The baseline is what the plug-in reports, not what was asked for, so rounding in a set can't
    // fail the tight comparison at the end.
    std::vector<float> before;
    for (int i = 0; i < 20; ++i)
        before.push_back (plugin->getParameterNormalised (i));

    auto good = plugin->getState();
    for (const auto size : { (size_t) 0, (size_t) 1, (size_t) 8, good.getSize() / 2 })
    {
        juce::MemoryBlock cut (good.getData(), size);
        plugin->setState (cut);
    }
    juce::MemoryBlock garbage (4096);
    // A fixed pattern, so that a failure repeats: 17, 148, 23 and so on, with each of the 256 byte
    // values once before it starts over.
    for (size_t i = 0; i < garbage.getSize(); ++i)
        garbage[i] = (char) ((i * 131 + 17) & 0xff);
    plugin->setState (garbage);

    for (int i = 0; i < 20; ++i)
        EXPECT_NEAR (plugin->getParameterNormalised (i), before[(size_t) i], 1.0e-6f) << "parameter " << i;
}

INSTANTIATE_TEST_SUITE_P (Deliverables, StateRoundTrip, ::testing::Values (Format::vst3, Format::vst, Format::aax),
                          [] (const auto& info) { return zorv::host::toString (info.param).toStdString(); });

//==============================================================================
class UpdateRequestFormat : public ::testing::TestWithParam<std::pair<Format, const char*>> {};

TEST_P (UpdateRequestFormat, NamesTheFormatTheInstanceWasLoadedAs)
{
    zorv::test::StubHttpServer server;
    // The address has to be in the environment before the load, since loading alone must bring the
    // request.
    setenv ("TARSIK_UPDATE_URL", server.getAddress().toRawUTF8(), 1);
    {
        auto plugin = loadBuilt (GetParam().first);
        ASSERT_NE (plugin, nullptr);
        // EXPECT, so that a timeout still goes on to unsetenv; the plug-in stays loaded for the
        // whole wait.
        EXPECT_TRUE (server.waitForRequests (1, 10000));
    }
    unsetenv ("TARSIK_UPDATE_URL");

    const auto requests = server.getRequests();
    // With no requests the loop below would check nothing and pass.
    ASSERT_FALSE (requests.empty());
    for (const auto& request : requests)
    {
        EXPECT_EQ (request.target, "/api/check-for-updates");
        EXPECT_EQ (juce::JSON::parse (request.body)["format"].toString(), GetParam().second);
        EXPECT_EQ (juce::JSON::parse (request.body)["plugin"].toString(), "Zorv");
    }
}

INSTANTIATE_TEST_SUITE_P (Deliverables, UpdateRequestFormat,
                          ::testing::Values (std::make_pair (Format::vst3, "VST3"),
                                             std::make_pair (Format::vst, "VST"),
                                             std::make_pair (Format::aax, "AAX")),
                          [] (const auto& info) { return zorv::host::toString (info.param.first).toStdString(); });
