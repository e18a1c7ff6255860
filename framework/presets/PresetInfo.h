#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace tarsik
{
/** One preset of the preset list, handed out by value. */
struct PresetInfo
{
    PresetInfo() = default;

    juce::String name;
    int preset_index = 0;
    bool factory = false;
    juce::String author;
    juce::StringArray categories;
    juce::String path;
    juce::String description;
};
} // namespace tarsik
