/*
 * Joins two badges into a switch in which exactly one is selected. A click on the unchosen badge
 * runs its onSelect, which leads to choose; that updates the flag and both badges, then tells the
 * owner through onChange.
 */
#include "framework/editor/FilterOptionsToggle.h"

namespace tarsik
{
FilterOptionsToggle::FilterOptionsToggle (const juce::String& firstText, const juce::String& secondText)
    : firstOption (firstText), secondOption (secondText)
{
    addAndMakeVisible (firstOption);
    addAndMakeVisible (secondOption);
    // Must agree with the initial value of state, which is true.
    firstOption.setSelected (true);

    // The chosen option has no deselect callback, so clicking it again changes nothing.
    firstOption.onSelect = [this] (const juce::String&) { choose (true); };
    secondOption.onSelect = [this] (const juce::String&) { choose (false); };
}

void FilterOptionsToggle::choose (bool first)
{
    state = first;
    firstOption.setSelected (first);
    secondOption.setSelected (! first);
    firstOption.repaint();
    secondOption.repaint();

    if (onChange)
        onChange();
}

void FilterOptionsToggle::setTooltips (const juce::String& firstTooltip, const juce::String& secondTooltip)
{
    firstOption.setTooltip (firstTooltip);
    secondOption.setTooltip (secondTooltip);
}

void FilterOptionsToggle::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // Rounding up leaves no gap at odd widths: 101 gives two badges 51 wide, at 0 and 50.
    const auto half = juce::jmax (0, w - w / 2);

    firstOption.setBounds (0, 0, half, h);
    secondOption.setBounds (juce::jmax (0, w / 2), 0, half, h);
}
} // namespace tarsik
