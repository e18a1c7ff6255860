#pragma once

#include "framework/presets/PresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarsik
{
/** The preset browser over the editor's content area. */
class PresetBrowser : public juce::Component,
                      public PresetManager::Listener
{
public:
    explicit PresetBrowser (PresetManager& presetManager);
    ~PresetBrowser() override;

    void paint (juce::Graphics&) override;

private:
    PresetManager& presetManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBrowser)
};
} // namespace tarsik
