#include "framework/editor/PresetBrowser.h"
#include "kit/controls/ColourIds.h"

namespace tarsik
{
PresetBrowser::PresetBrowser (PresetManager& manager)
    : presetManager (manager)
{
    presetManager.addListener (this);
}

PresetBrowser::~PresetBrowser()
{
    presetManager.removeListener (this);
}

void PresetBrowser::paint (juce::Graphics& g)
{
    g.fillAll (findColour (tovi::ColourIds::panelColourId));
}
} // namespace tarsik
