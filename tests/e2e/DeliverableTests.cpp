// Loads each built deliverable through its own entry points, as a host would.
#include "support/TestSupport.h"
#include "tests/host/PluginHost.h"

#include <gtest/gtest.h>

namespace
{
using namespace zorv::host;

// Loads the built VST 3, VST 2 and AAX plug-ins and checks what a host sees: identity, buses,
// parameters, audio, saved state and exported functions. Four tables describe the parameters in
// parallel: entry i of each belongs to the same one, and i is also its index in the host calls, so
// a parameter is added or moved in all four together. Deliverable tests run once per format, each
// loading its own instance through loadPlugin. Mono is tried only where the layout can change, and
// the last test follows the AAX library's unload answer directly.
const char* const parameterNames[] = {
    "Frequency", "Q", "Gain", "Type", "Attack", "Release", "Mod Makup Gain", "Sidechain", "Mod EQ",
    "Mod Filter Freq", "Mod Filter Q", "Mod Filter Gain", "Mod Filter Type", "Mid/Side Mode",
    "Mod Destination", "Mod Minimum", "Inverse", "Output", "Mod Preview", "Enable"
};

// AAX reports these ids as they stand and VST 3 reports a number made from them, so changing one
// changes how both formats identify the parameter.
const char* const parameterIds[] = {
    "frequency", "q", "gain", "type", "attack", "release", "modmakeupgain", "sidechain", "modeq",
    "modfrequency", "modq", "modgain", "modtype", "midside", "moddestination", "modminimum",
    "inverse", "output", "modpreview", "enable"
};

// For a choice, the minimum and maximum are the names of its first and last entries.
struct TextRange
{
    const char* defaultText;
    const char* minimumText;
    const char* maximumText;
};

// The default comes first here but last in plainRanges. Type, at index 3, reads "Peak", "High
// pass", "Low pass" here and 0, 6, 3 there: Peak is choice 3 of 0 to 6.
const TextRange parameterTexts[] = {
    { "5000 Hz", "20 Hz", "20000 Hz" }, { "0.707", "0.100", "15.000" }, { "0.0 dB", "-18.0 dB", "18.0 dB" },
    { "Peak", "High pass", "Low pass" }, { "10 ms", "0 ms", "100 ms" }, { "100 ms", "20 ms", "2000 ms" },
    { "0.0 dB", "-12.0 dB", "12.0 dB" }, { "Off", "Off", "On" }, { "Off", "Off", "On" },
    { "5000 Hz", "20 Hz", "20000 Hz" }, { "0.707", "0.100", "15.000" }, { "0.0 dB", "-18.0 dB", "18.0 dB" },
    { "Peak", "High pass", "Low pass" }, { "All", "Mid", "R" }, { "Freq", "Freq", "Gain" },
    { "0.0%", "0.0%", "100.0%" }, { "Off", "Off", "On" }, { "0.0 dB", "-18.0 dB", "18.0 dB" },
    { "Off", "Off", "On" }, { "On", "Off", "On" }
};

/** The plain minimum, maximum and default (a choice's are indices). */
struct PlainRange
{
    // Switches are choices too, with 0 for Off and 1 for On.
    float minimum, maximum, defaultValue;
};

// Mid/Side Mode, at index 13, runs from 0 (Mid) to 4 (R) with 2 (All) as its default. Mod Minimum,
// at index 15, counts in percent, so its top is 100 and not 1.
const PlainRange plainRanges[] = {
    { 20.0f, 20000.0f, 5000.0f }, { 0.1f, 15.0f, 0.707f }, { -18.0f, 18.0f, 0.0f }, { 0.0f, 6.0f, 3.0f },
    { 0.0f, 100.0f, 10.0f }, { 20.0f, 2000.0f, 100.0f }, { -12.0f, 12.0f, 0.0f }, { 0.0f, 1.0f, 0.0f },
    { 0.0f, 1.0f, 0.0f }, { 20.0f, 20000.0f, 5000.0f }, { 0.1f, 15.0f, 0.707f }, { -18.0f, 18.0f, 0.0f },
    { 0.0f, 6.0f, 3.0f }, { 0.0f, 4.0f, 2.0f }, { 0.0f, 2.0f, 0.0f }, { 0.0f, 100.0f, 0.0f },
    { 0.0f, 1.0f, 0.0f }, { -18.0f, 18.0f, 0.0f }, { 0.0f, 1.0f, 0.0f }, { 0.0f, 1.0f, 1.0f }
};

class Deliverable : public ::testing::TestWithParam<Format>
{
protected:
    // The caller owns the result, which is null when loading failed. A function that returns a
    // value cannot use a fatal assertion, so the failure is only recorded here and each test has
    // to assert the pointer again before using it.
    std::unique_ptr<LoadedPlugin> loadPlugin()
    {
        const auto file = deliverableInBuild (zorv::test::getBuildDir(), GetParam());
        juce::String error;
        auto plugin = load (GetParam(), file, error);
        EXPECT_NE (plugin, nullptr) << file.getFullPathName() << ": " << error;
        return plugin;
    }
};

TEST_P (Deliverable, ShowsTheProductIdentity)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    EXPECT_EQ (plugin->getName(), "Zorv");
    EXPECT_EQ (plugin->getManufacturer(), "Tarsik");
    // Only the start is compared, which leaves room for a format that reports further parts, such
    // as 1.6.0.0.
    EXPECT_TRUE (plugin->getVersion().startsWith ("1.6.0")) << plugin->getVersion();

    // The keys depend on the format, so each case reads only its own.
    const auto identity = plugin->getIdentity();
    switch (GetParam())
    {
        case Format::vst3:
            EXPECT_EQ (identity["category"], "Fx|EQ");
            break;
        case Format::vst:
            // Compared as text, in the lower-case digits toHexString gives: "5a6f7276".
            EXPECT_EQ (identity["uid"], juce::String::toHexString (0x5a6f7276)); // VST 2 id is the plug-in code 'Zorv'
            break;
        case Format::aax:
            EXPECT_EQ (identity["effect"], "com.tarsik.1");
            EXPECT_EQ (identity["manufacturerCode"], "TaRs");
            EXPECT_EQ (identity["productCode"], "Zorv");
            break;
    }
}

TEST_P (Deliverable, OffersTheBuses)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    // Channels are added up, not buses, so the same totals hold for VST 2, which lists single
    // pins: stereo plus mono gives 3 in, and stereo gives 2 out.
    int inputs = 0, outputs = 0;
    juce::StringArray names;
    for (const auto& bus : plugin->getBuses())
    {
        (bus.isInput ? inputs : outputs) += bus.defaultChannels;
        names.add (bus.name);
    }

    // Main stereo in and out plus a mono sidechain.
    EXPECT_EQ (inputs, 3);
    EXPECT_EQ (outputs, 2);

    if (GetParam() == Format::vst)
    {
        // VST 2 has pins, not buses: JUCE names them after the buses they belong to.
        EXPECT_TRUE (names.contains ("Sidechain")) << names.joinIntoString (", ").toStdString();
    }
    else
    {
        ASSERT_EQ (names.size(), 3);
        // The order counts as well: both inputs come before the output.
        EXPECT_EQ (names, juce::StringArray ({ "Input", "Sidechain", "Output" }));
    }
}

TEST_P (Deliverable, OffersTheTwentyParameters)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    // A copy that can be changed, because the VST 3 branch takes the wrapper's extra entry off the
    // end.
    auto parameters = plugin->getParameters();

    // JUCE's VST3 wrapper adds a host bypass parameter after the plug-in's own.
    if (GetParam() == Format::vst3)
    {
        ASSERT_EQ (parameters.size(), 21);
        // The extra entry must be the last one. Removing it then leaves indices 0 to 19 in step
        // with the tables.
        EXPECT_EQ (parameters.getLast().name, "Bypass");
        parameters.removeLast();
    }

    // Fatal, since the loop below indexes twenty entries without checking again.
    ASSERT_EQ (parameters.size(), 20);

    for (int i = 0; i < 20; ++i)
    {
        SCOPED_TRACE (parameterIds[i]);
        const auto& p = parameters.getReference (i);
        EXPECT_EQ (p.name, parameterNames[i]);
        EXPECT_EQ (p.defaultText, parameterTexts[i].defaultText);
        EXPECT_EQ (p.minimumText, parameterTexts[i].minimumText);
        EXPECT_EQ (p.maximumText, parameterTexts[i].maximumText);

        // Names and texts are the same in all formats; only the identifier takes a different form
        // in each.
        switch (GetParam())
        {
            case Format::aax:
                EXPECT_EQ (p.identifier, parameterIds[i]);
                // The description gives the host the plain range and default as well.
                ASSERT_TRUE (p.minimum && p.maximum && p.defaultValue);
                // The values are dereferenced here, so the assertion that they are present has to
                // come first.
                EXPECT_FLOAT_EQ (*p.minimum, plainRanges[i].minimum);
                EXPECT_FLOAT_EQ (*p.maximum, plainRanges[i].maximum);
                EXPECT_FLOAT_EQ (*p.defaultValue, plainRanges[i].defaultValue);
                break;
            case Format::vst3:
                // JUCE's VST3 wrapper derives each parameter's number from its text id.
                EXPECT_EQ (p.identifier, juce::String (juce::String (parameterIds[i]).hashCode() & 0x7fffffff));
                break;
            case Format::vst:
                // VST 2 knows a parameter by its position alone, so "0" is Frequency and "19" is
                // Enable.
                EXPECT_EQ (p.identifier, juce::String (i));
                break;
        }
    }
}

TEST_P (Deliverable, SetsParametersAndProcessesAudio)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    // The rate, block length and channel count must match the sine and the buffers used below.
    ASSERT_TRUE (plugin->prepare (48000.0, 256, 2));

    ASSERT_TRUE (plugin->setParameterNormalised (0, 0.25f));
    // A round trip through the host interface; the Frequency set here is replaced by 1000 Hz
    // before any audio runs.
    EXPECT_NEAR (plugin->getParameterNormalised (0), 0.25f, 1.0e-6f);

    // A static 12 dB peak at 1 kHz: a pass-through would leave the sine as it is.
    for (const auto& [name, value] : { std::pair { "Type", 3.0f }, std::pair { "Frequency", 1000.0f },
                                       std::pair { "Q", 1.0f }, std::pair { "Gain", 12.0f },
                                       std::pair { "Mod Minimum", 100.0f } })
        ASSERT_TRUE (setPlainValue (*plugin, name, value)) << name;

    // Low enough that four times the level, about 0.4, stays under full scale.
    const auto amplitude = 0.1f;
    juce::AudioBuffer<float> block (2, 256);
    juce::AudioBuffer<float> sidechain (1, 256);
    // Silent and left switched off. With Mod Minimum at 100 percent the modulator is held at its
    // top, so the gain should not follow the signal.
    sidechain.clear();
    float settledPeak[2] = {};

    // 188 blocks of 256 make 48128 samples at 48000 Hz.
    for (int n = 0; n < 188; ++n) // about one second
    {
        // The buffer is refilled for each block because process writes its output over the input.
        // The phase is taken from n * 256 + i, so block 1 goes on at sample 256 and the sine has
        // no jump between blocks.
        for (int i = 0; i < 256; ++i)
            for (int ch = 0; ch < 2; ++ch)
                block.setSample (ch, i, amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0
                                                                      * (n * 256 + i) / 48000.0));
        ASSERT_TRUE (plugin->process (block, &sidechain));

        // Checked in every block, including the early ones whose level is not measured: one
        // infinity or NaN ends the test at once.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
                ASSERT_TRUE (std::isfinite (block.getSample (ch, i)));

        // Measuring starts after 94 blocks, about half a second, once the filter has settled. A 1
        // kHz cycle is 48 samples long, so sample 12 of each falls exactly on the crest of the
        // input.
        if (n >= 94)
            for (int ch = 0; ch < 2; ++ch)
                settledPeak[ch] = juce::jmax (settledPeak[ch], block.getMagnitude (ch, 0, 256));
    }

    // 12 dB is a factor of 10^(12/20), about 3.98, and the sine sits on the peak's centre, where
    // the full gain applies. An untouched signal would give 1. The tolerance is about 0.02 dB.
    EXPECT_NEAR (settledPeak[0] / amplitude, 3.98f, 0.01f);
    EXPECT_NEAR (settledPeak[1] / amplitude, 3.98f, 0.01f);
}

/** The formats whose hosting can change a plug-in's layout: JUCE's VST 2 hosting keeps the
    plug-in's fixed pins. */
class LayoutChangingDeliverable : public Deliverable
{
};

TEST_P (LayoutChangingDeliverable, AcceptsMono)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    // One main channel in place of the default two; the block below has to have the same count.
    ASSERT_TRUE (plugin->prepare (44100.0, 128, 1));

    juce::AudioBuffer<float> block (1, 128);
    block.clear();
    // Silence goes in and no sidechain is passed, so what counts is that the call succeeds in this
    // layout.
    EXPECT_TRUE (plugin->process (block, nullptr));
}

TEST_P (Deliverable, SavesAndRestoresState)
{
    auto first = loadPlugin();
    ASSERT_NE (first, nullptr);
    // Index 2 is Gain.
    ASSERT_TRUE (first->setParameterNormalised (2, 0.75f));
    const auto state = first->getState();
    EXPECT_GT (state.getSize(), 9u);
    // The first instance is destroyed before the second is loaded, so the value can reach the
    // second only through the saved state.
    first.reset();

    auto second = loadPlugin();
    ASSERT_NE (second, nullptr);
    second->setState (state);
    EXPECT_NEAR (second->getParameterNormalised (2), 0.75f, 1.0e-5f);
}

TEST_P (Deliverable, LoadsAndUnloadsManyTimes)
{
    for (int i = 0; i < 10; ++i)
    {
        // Owned by the loop body, so each round unloads its plug-in before the next one loads; two
        // are never alive together.
        auto plugin = loadPlugin();
        ASSERT_NE (plugin, nullptr);
        ASSERT_TRUE (plugin->prepare (44100.0, 64, 2));
        juce::AudioBuffer<float> block (2, 64);
        block.clear();
        // A processed block makes each unload follow real use, not just a load.
        ASSERT_TRUE (plugin->process (block, nullptr));
    }
}

// What a host looks up in the library before it asks anything else, and (VST 3 on Linux)
// calls before unloading it.
TEST_P (Deliverable, ExportsTheEntryPointsItsHostsLookFor)
{
    // Not const: a bundle is a folder, and the path is then moved on to the library inside it. A
    // format built as a single file keeps its path.
    auto binary = deliverableInBuild (zorv::test::getBuildDir(), GetParam());
    if (binary.isDirectory())
        binary = binary.getChildFile ("Contents/x86_64-linux/Zorv.so");
    ASSERT_TRUE (binary.existsAsFile()) << binary.getFullPathName();

    juce::StringArray names;
    switch (GetParam())
    {
        case Format::vst3: names = { "GetPluginFactory", "ModuleEntry", "ModuleExit" }; break;
        case Format::vst: names = { "VSTPluginMain" }; break;
        case Format::aax:
            names = { "ACFRegisterPlugin", "ACFRegisterComponent", "ACFGetClassFactory", "ACFCanUnloadNow",
                      "ACFStartup", "ACFShutdown", "ACFGetSDKVersion" };
            break;
    }

    // Closes the library when it goes out of scope. The functions are looked up but not called.
    juce::DynamicLibrary library;
    ASSERT_TRUE (library.open (binary.getFullPathName()));
    // Not fatal, so one run names every missing export.
    for (const auto& name : names)
        EXPECT_NE (library.getFunction (name), nullptr) << name;
}

// The lambda puts the format into the test's name, so a failure shows which deliverable it came
// from. The test framework needs these names to be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P (Formats, Deliverable, ::testing::Values (Format::vst3, Format::vst, Format::aax),
                          [] (const auto& info) { return toString (info.param).toStdString(); });
// Tests of the base class are not repeated for this suite; only its own run here, once each for
// VST 3 and AAX.
INSTANTIATE_TEST_SUITE_P (Formats, LayoutChangingDeliverable, ::testing::Values (Format::vst3, Format::aax),
                          [] (const auto& info) { return toString (info.param).toStdString(); });

TEST (AaxEntryPoints, ReportWhetherTheLibraryCanUnload)
{
    // Checked through the same library the stand-in host uses.
    const auto bundle = deliverableInBuild (zorv::test::getBuildDir(), Format::aax);
    const auto binary = bundle.getChildFile ("Contents/x86_64-linux/Zorv.so");
    ASSERT_TRUE (binary.existsAsFile());

    // Kept open to the end of the test. The function pointers below stay valid only while it is,
    // even after the plug-in has let go of the library.
    juce::DynamicLibrary library;
    ASSERT_TRUE (library.open (binary.getFullPathName()));
    using Call = int32_t (*) (void*);
    auto canUnload = (Call) library.getFunction ("ACFCanUnloadNow");
    auto getVersion = (int32_t (*) (uint64_t*)) library.getFunction ("ACFGetSDKVersion");
    ASSERT_NE (canUnload, nullptr);
    ASSERT_NE (getVersion, nullptr);

    // Starts at zero, so a later value other than zero shows that the call wrote to it.
    uint64_t version = 0;
    EXPECT_EQ (getVersion (&version), 0);
    EXPECT_NE (version, 0u);
    // A null pointer has to be refused with an error code, not written through.
    EXPECT_EQ (getVersion (nullptr), -1);

    juce::String error;
    // Opens the library a second time by the same path. The system shares one loaded copy, so the
    // instance made here is seen by the canUnload found above.
    auto plugin = load (Format::aax, bundle, error);
    ASSERT_NE (plugin, nullptr) << error;
    EXPECT_EQ (canUnload (nullptr), 1); // an instance is alive
    plugin.reset();
    // The answer has to change as soon as the only instance is destroyed, so the reset must come
    // before this call.
    EXPECT_EQ (canUnload (nullptr), 0);
}
} // namespace
