// Preset files come from copied packs: the library scans a folder holding the file, then
// loads it; a file listed earlier and changed on disk since is loaded as well.
#include "LiveProcessor.h"

namespace
{
using zorv::fuzz::LiveProcessor;

int indexOf (tarsik::PresetManager& presets, const juce::String& name)
{
    for (const auto& preset : presets.getPresets())
        if (preset.name == name)
            return preset.preset_index;
    return -1;
}

void loadAndCheck (LiveProcessor& processor, int index)
{
    auto& presets = processor.get().getPresetManager();
    const auto before = processor.state();
    const auto current = presets.getCurrentPreset().path;

    if (presets.loadPreset (index))
        return processor.checkAcceptedState();

    ZORV_FUZZ_CHECK (processor.state() == before, "a refused preset leaves the state byte-identical");
    ZORV_FUZZ_CHECK (presets.getCurrentPreset().path == current, "a refused preset leaves the current preset");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Kept for the whole run, as a host keeps an instance (and never destroyed: see FuzzSupport.h).
    static auto& processor = *new LiveProcessor();
    static const auto folder = juce::File (juce::SystemStats::getEnvironmentVariable ("TARSIK_APPDATA", {}))
                                   .getChildFile ("Tarsik/Zorv/Presets/Pack");
    static const auto valid = [] { auto xml = processor.get().getPresetManager().createPresetXml ("Victim", {}, {}, {});
                                   return xml->toString(); }();
    auto& presets = processor.get().getPresetManager();

    folder.createDirectory();
    const auto input = folder.getChildFile ("Input.tpre");
    const auto victim = folder.getChildFile ("Victim.tpre");
    input.replaceWithData (data, size);
    victim.replaceWithText (valid);

    presets.rescanPresets();

    if (const auto index = indexOf (presets, "Input"); index >= 0)
        loadAndCheck (processor, index);

    // The same bytes in a file that was a good preset when the folder was scanned.
    const auto victimIndex = indexOf (presets, "Victim");
    ZORV_FUZZ_CHECK (victimIndex >= 0, "a preset the product wrote is listed");
    victim.replaceWithData (data, size);
    loadAndCheck (processor, victimIndex);

    zorv::fuzz::drainMessagesNowAndThen();
    return 0;
}
