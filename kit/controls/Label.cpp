/*
 * Sets the label's starting font, ends an open edit on demand and paints the selection rectangle.
 */
#include "kit/controls/Label.h"

#include "kit/controls/JuceCompat.h"

namespace tovi
{
Label::Label()
{
    setFont (compat::makeFont (10.0f));
}

void Label::closeEditorAsOnFocusLoss()
{
    if (auto* field = getCurrentTextEditor())
    {
        // The return-key path stores the typed text before it hides the editor, so an onEditorHide
        // callback already reads the new text.
        if (doesLossOfFocusDiscardChanges())
            textEditorEscapeKeyPressed (*field);
        else
            textEditorReturnKeyPressed (*field);
    }
}

void MarqueeComponent::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x1a));
    g.fillRect (area);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x66));
    g.drawRect (area, 1.0f);
}
} // namespace tovi
