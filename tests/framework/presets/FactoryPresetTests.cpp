// The shipped factory presets, installed by tools/install-presets.sh, load into the plug-in.
#include "PresetTestSupport.h"

#include "Plugins/Zorv/DynamicEqAudioProcessor.h"

using namespace zorv::test;

// The script gets a folder under the temporary base as its target, and the processor built
// afterwards has to find presets there, so a break in the script, in a preset file or in the
// loading code fails here. After a few checks on the whole list, each preset is loaded in turn and
// compared with its own file.
TEST (FactoryPresets, InstallListAndLoadIntoThePlugin)
{
    const auto source = getSourceDir();
    ASSERT_TRUE (source.getChildFile ("assets/presets").isDirectory()) << "source folder not found";

    PresetFolders folders;
    juce::ChildProcess install;
    // The arguments go as a list, so a path with spaces stays one argument.
    ASSERT_TRUE (install.start (juce::StringArray { "sh", source.getChildFile ("tools/install-presets.sh").getFullPathName(),
                                                    folders.base().getChildFile ("common").getFullPathName() }));
    // Reading until the output ends also waits for the script, so the exit code is asked for once
    // it is done.
    const auto output = install.readAllProcessOutput();
    ASSERT_EQ (0u, install.getExitCode()) << output;

    DynamicEqAudioProcessor processor;
    auto& manager = processor.getPresetManager();
    EXPECT_TRUE (manager.factoryPresetsFound);

    const auto presets = manager.getPresets();
    ASSERT_GE (presets.size(), 7); // the initial patch and at least six more

    for (const auto& folder : manager.getPresetTree().getChild (0))
    {
        if (! folder.hasType ("preset"))
        {
            EXPECT_TRUE (folder["description"].toString().isNotEmpty()) << folder["folder_name"].toString();
        }
    }

    for (const auto& preset : presets)
    {
        SCOPED_TRACE (preset.name);
        EXPECT_TRUE (preset.factory);
        EXPECT_EQ (juce::String ("Tarsik"), preset.author);
        EXPECT_TRUE (preset.description.isNotEmpty());
        EXPECT_FALSE (preset.categories.isEmpty());

        // A failed load has to stop the test: the value checks below would otherwise look at the
        // settings of the preset before it.
        ASSERT_TRUE (manager.loadPreset (preset.preset_index));
        EXPECT_EQ (preset.preset_index, processor.getCurrentProgram());

        // An entry without a path has no file to compare with.
        if (preset.path.isEmpty())
            continue;

        const auto xml = juce::parseXML (juce::File (preset.path));
        ASSERT_NE (nullptr, xml);
        // With as many elements as parameters, and each parameter's id found below, the file holds
        // each parameter exactly once; a stray or doubled element would raise the count.
        EXPECT_EQ (processor.getParameters().size(), xml->getNumChildElements());

        for (auto* parameter : processor.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            const auto* stored = xml->getChildByAttribute ("id", ranged->getParameterID());
            ASSERT_NE (nullptr, stored) << ranged->getParameterID();

            const auto fileValue = (float) stored->getDoubleAttribute ("value");
            const auto& range = ranged->getNormalisableRange();
            EXPECT_GE (fileValue, range.start) << ranged->getParameterID();
            EXPECT_LE (fileValue, range.end) << ranged->getParameterID();
            // The file stores real units while getValue gives 0 to 1, so the value is converted
            // back first; the tolerance covers rounding on that way.
            EXPECT_NEAR (fileValue, ranged->convertFrom0to1 (ranged->getValue()), 0.01f) << ranged->getParameterID();
        }

        // Every shipped preset moves the filter: it is enabled and not at full minimum.
        EXPECT_EQ (1.0f, processor.getParameterState().getRawParameterValue ("enable")->load());
        EXPECT_LT (processor.getParameterState().getRawParameterValue ("modminimum")->load(), 100.0f);
    }
}
