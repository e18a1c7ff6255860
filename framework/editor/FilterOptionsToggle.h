#pragma once

#include "framework/editor/CategoryBadge.h"

namespace tarsik
{
/** Two badges acting as a two-way switch; the first option is chosen at first. */
class FilterOptionsToggle : public juce::Component
{
public:
    FilterOptionsToggle (const juce::String& firstText, const juce::String& secondText);

    void setTooltips (const juce::String& firstTooltip, const juce::String& secondTooltip);

    /** True while the first option is chosen. */
    bool getState() const noexcept { return state; }

    void resized() override;

    std::function<void()> onChange;

    CategoryBadge& getFirstOption() noexcept { return firstOption; }
    CategoryBadge& getSecondOption() noexcept { return secondOption; }

private:
    void choose (bool first);

    CategoryBadge firstOption, secondOption;
    bool state = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterOptionsToggle)
};
} // namespace tarsik
