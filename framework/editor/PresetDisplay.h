#pragma once

#include "framework/presets/PresetInfo.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarsik
{
/** The current preset's name, author, categories and description. Paints nothing while
    the preset has no name. */
class PresetDisplay : public juce::Component
{
public:
    PresetDisplay() = default;

    void setPreset (const PresetInfo& newPreset);
    const PresetInfo& getPreset() const noexcept { return preset; }

    void paint (juce::Graphics&) override;

private:
    PresetInfo preset;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetDisplay)
};
} // namespace tarsik
