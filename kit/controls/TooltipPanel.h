#pragma once

#include "kit/controls/Label.h"
#include "kit/controls/Panel.h"

#include <functional>

namespace tovi
{
/** The strip that shows the tooltip of the component under the mouse, polled 30 times a
    second, for components in its own window only. */
class TooltipPanel : public Panel,
                     private juce::Timer
{
public:
    TooltipPanel();

    void resizePanel() override;

    juce::String getShownText() const { return tooltipLabel.getText(); }

    /** Reads the tooltip of the component under the mouse when it shares this strip's
        top-level component; the timer's work. */
    void updateFromMouse();

    /** Finds the component under the mouse for this strip's top-level component; empty
        (the default) asks JUCE's main mouse source. A window that knows better where the
        pointer is in it (an editor embedded in a host's window) sets one. */
    std::function<juce::Component* (juce::Component& topLevel)> findComponentUnderMouse;

private:
    void timerCallback() override;

    tovi::Label tooltipLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TooltipPanel)
};
} // namespace tovi
