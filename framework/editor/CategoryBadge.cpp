/*
 * Draws a text badge coloured by its selection and turns presses into callbacks. setSelected only
 * stores the flag, so the owner must also repaint the badge.
 */
#include "framework/editor/CategoryBadge.h"

#include "kit/controls/GetToviLookAndFeel.h"

namespace tarsik
{
CategoryBadge::CategoryBadge (const juce::String& badgeText)
    : text (badgeText)
{
    // The hover brightening in paint needs a repaint whenever the mouse enters or leaves.
    setRepaintsOnMouseActivity (true);
}

void CategoryBadge::paint (juce::Graphics& g)
{
    auto colour = findColour (selected ? tovi::ColourIds::primaryColourId : tovi::ColourIds::elementColourId);

    if (isMouseOver())
        colour = colour.brighter (0.4f);

    g.setColour (colour);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 3.0f);

    g.setFont (tovi::getToviLookAndFeel (*this).getFont (8.0f));
    g.setColour (juce::Colours::white);
    g.drawFittedText (text, getLocalBounds(), juce::Justification::centred, 1);
}

void CategoryBadge::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
    {
        if (onRightClick)
            onRightClick();
        return;
    }

    // The callback is chosen by the current selection, which stays unchanged here.
    auto& callback = selected ? onDeselect : onSelect;
    if (callback)
        callback (text);
}
} // namespace tarsik
