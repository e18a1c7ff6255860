#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace tarsik
{
/** One preset of the preset list, handed out by value. */
struct PresetInfo
{
    PresetInfo() = default;

    /** Reads a "preset" node of the preset tree; missing properties read as empty, 0 or false. */
    explicit PresetInfo (const juce::ValueTree& node)
        : name (node.getProperty ("name").toString()),
          preset_index ((int) node.getProperty ("preset_index")),
          factory ((bool) node.getProperty ("factory")),
          author (node.getProperty ("author").toString()),
          path (node.getProperty ("path").toString()),
          description (node.getProperty ("description").toString())
    {
        categories.addTokens (node.getProperty ("categories").toString(), ",", {});
        categories.trim();
        categories.sort (true);
    }

    juce::String name;
    int preset_index = 0;
    bool factory = false;
    juce::String author;
    juce::StringArray categories;
    juce::String path;
    juce::String description;
};
} // namespace tarsik
