#pragma once

#include "kit/controls/Buttons.h"

namespace tovi
{
/** A choice parameter shown as a row or column of equal buttons, one per choice, exactly
    one lit. Clicks become complete change gestures; parameter changes from any thread reach
    the buttons through an asynchronous update on the message thread.
*/
class ParameterChoiceButtons : public juce::Component,
                               public juce::Button::Listener,
                               public juce::AudioProcessorValueTreeState::Listener,
                               public juce::AsyncUpdater
{
public:
    /** 0 automatic (a row when wider than high, else a column), 1 column, 2 row. */
    enum Orientation
    {
        automaticOrientation = 0,
        columnOrientation = 1,
        rowOrientation = 2
    };

    struct IconItem
    {
        const void* svgData = nullptr;
        size_t svgSize = 0;
        int iconMargin = 0;
    };

    ParameterChoiceButtons (const juce::String& parameterId, juce::AudioProcessorValueTreeState& state,
                            const juce::StringArray& labels, int orientation);
    ParameterChoiceButtons (const juce::String& parameterId, juce::AudioProcessorValueTreeState& state,
                            const juce::Array<IconItem>& iconItems);
    ~ParameterChoiceButtons() override;

    void setTooltips (const juce::StringArray& tooltips);
    void setSelectedIndex (int index);

    int getNumButtons() const noexcept { return buttons.size(); }
    juce::Button* getButton (int index) const noexcept { return buttons[index]; }

    void buttonClicked (juce::Button*) override;
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void handleAsyncUpdate() override;
    void resized() override;
    void colourChanged() override;

private:
    void createTextButtons (const juce::StringArray& labels);
    void createIconButtons (const juce::Array<IconItem>& iconItems);
    void addButton (juce::Button*);
    void attachToParameter (const juce::String& id, int orientation);
    void showIndex (int index);

    juce::OwnedArray<juce::Button> buttons;
    juce::String parameterId;
    juce::AudioProcessorValueTreeState& state;
    std::atomic<int> currentIndex { 0 };
    int orientation = automaticOrientation;
    int spacing = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterChoiceButtons)
};

namespace params
{
/** The seven filter-type icons, in the order of the filter type choices, with their tooltips. */
class FilterChoiceButtons : public ParameterChoiceButtons
{
public:
    FilterChoiceButtons (juce::String parameterIdToUse, juce::AudioProcessorValueTreeState& stateToUse);

    static juce::Array<ParameterChoiceButtons::IconItem> makeIconItems();
    static juce::StringArray getTooltipTexts();
};
} // namespace params
} // namespace tovi
