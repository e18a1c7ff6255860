/*
 * Polls the component under the mouse on a timer and copies its tooltip text into a label.
 */
#include "kit/controls/TooltipPanel.h"

#include "kit/controls/JuceCompat.h"

namespace tovi
{
TooltipPanel::TooltipPanel()
{
    tooltipLabel.setFont (compat::makeFont (10.0f));
    addAndMakeVisible (tooltipLabel);
    startTimer (33);
}

void TooltipPanel::resizePanel()
{
    tooltipLabel.setBounds (8, 0, getWidth() - 16, getHeight());
}

void TooltipPanel::updateFromMouse()
{
    auto* under = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();

    // Over no window, or over another window (another editor, a host's own): keep the text.
    if (under == nullptr || under->getTopLevelComponent() != getTopLevelComponent())
        return;

    const auto text = [under]() -> juce::String
    {
        // Only the component directly under the mouse is asked, not its parents.
        if (auto* client = dynamic_cast<juce::TooltipClient*> (under))
            return client->getTooltip();

        // A component without a tooltip clears the strip, whereas the early return above keeps the
        // old text.
        return {};
    }();

    tooltipLabel.setText (text, juce::dontSendNotification);
}

void TooltipPanel::timerCallback()
{
    updateFromMouse();
}
} // namespace tovi
