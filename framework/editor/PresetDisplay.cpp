/*
 * Paints one preset's details as text lines at fixed heights; setPreset stores the preset and asks
 * for a repaint.
 */
#include "framework/editor/PresetDisplay.h"

#include "kit/controls/GetToviLookAndFeel.h"

namespace tarsik
{
void PresetDisplay::setPreset (const PresetInfo& newPreset)
{
    preset = newPreset;
    repaint();
}

void PresetDisplay::paint (juce::Graphics& g)
{
    if (preset.name.isEmpty())
        return;

    g.fillAll (findColour (tovi::ColourIds::backgroundColourId));
    g.setFont (tovi::getToviLookAndFeel (*this).getFont (10.0f));

    constexpr int x = 10;
    // The y value is the text's baseline, so letters stand above it.
    const auto line = [this, &g] (const juce::String& text, int baseline, int colourId)
    {
        g.setColour (findColour (colourId));
        g.drawSingleLineText (text, x, baseline);
    };

    line (preset.name, 20, tovi::ColourIds::primaryColourId);
    line ("by " + preset.author, 35, tovi::ColourIds::highlightedTextColourId);
    line ("Categories", 65, tovi::ColourIds::textColourId);
    line (preset.categories.joinIntoString (", "), 80, tovi::ColourIds::highlightedTextColourId);
    line ("Description", 110, tovi::ColourIds::textColourId);

    g.setColour (findColour (tovi::ColourIds::highlightedTextColourId));
    // Wraps to leave 10 pixels on both sides: a width of 190 gives lines of at most 170. Only this
    // text may take several lines.
    g.drawMultiLineText (preset.description, x, 125, getWidth() - 20, juce::Justification::left, 0.0f);
}
} // namespace tarsik
