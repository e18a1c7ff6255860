#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tovi
{
/** The kit's label: a juce::Label that starts at the kit's small text size (10). The
    look-and-feel supplies typeface, scale and colours.
*/
class Label : public juce::Label
{
public:
    Label();

    /** Closes the open text field as its loss of the focus does: the typed text is taken
        (or dropped when the label was made to discard changes then). */
    void closeEditorAsOnFocusLoss();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Label)
};

/** The translucent rubber-band rectangle of a selection. Its owner sets bounds and visibility. */
class MarqueeComponent : public juce::Component
{
public:
    MarqueeComponent() = default;

    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MarqueeComponent)
};
} // namespace tovi
