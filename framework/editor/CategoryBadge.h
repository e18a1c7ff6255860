#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tarsik
{
/** A small label with curved corners that can be selected by clicking. The badge never
    changes its selection itself: its owner does, from the callbacks. */
class CategoryBadge : public juce::Component,
                      public juce::SettableTooltipClient
{
public:
    explicit CategoryBadge (const juce::String& text);

    const juce::String& getText() const noexcept { return text; }
    bool isSelected() const noexcept { return selected; }
    void setSelected (bool shouldBeSelected) noexcept { selected = shouldBeSelected; }

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

    std::function<void (const juce::String&)> onSelect, onDeselect;
    std::function<void()> onRightClick;

private:
    juce::String text;
    bool selected = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CategoryBadge)
};
} // namespace tarsik
