#pragma once

#include "kit/controls/Label.h"
#include "kit/controls/Panel.h"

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

    /** Reads the tooltip of the component under the main mouse source when it shares this
        strip's top-level component; the timer's work. */
    void updateFromMouse();

private:
    void timerCallback() override;

    tovi::Label tooltipLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TooltipPanel)
};
} // namespace tovi
