/*
 * Shows a choice parameter as a group of buttons in which the position of a button is the value of
 * its choice. A click writes the parameter in a gesture. The parameter's listener call stores the
 * new index in an atomic and triggers an asynchronous update, which lights the matching button and
 * clears the rest. Both constructors create the buttons first and attach to the parameter
 * afterwards, because attaching lights the current choice at once.
 */
#include "kit/controls/ParameterChoiceButtons.h"

#include "ZorvBinaryData.h"

namespace tovi
{
ParameterChoiceButtons::ParameterChoiceButtons (const juce::String& id, juce::AudioProcessorValueTreeState& s,
                                                const juce::StringArray& labels, int newOrientation)
    : state (s)
{
    createTextButtons (labels);
    attachToParameter (id, newOrientation);
}

ParameterChoiceButtons::ParameterChoiceButtons (const juce::String& id, juce::AudioProcessorValueTreeState& s,
                                                const juce::Array<IconItem>& iconItems)
    : state (s)
{
    createIconButtons (iconItems);
    attachToParameter (id, automaticOrientation);
}

ParameterChoiceButtons::~ParameterChoiceButtons()
{
    // The listener goes first: a parameter change after cancelPendingUpdate() could otherwise
    // queue a new update for an object being destroyed.
    state.removeParameterListener (parameterId, this);
    cancelPendingUpdate();
    buttons.clear();
}

void ParameterChoiceButtons::addButton (juce::Button* button)
{
    // The array owns the button, and the order of adding fixes which choice it stands for.
    buttons.add (button);
    addAndMakeVisible (button);
    button->addListener (this);
    button->setClickingTogglesState (true);
}

void ParameterChoiceButtons::createTextButtons (const juce::StringArray& labels)
{
    for (auto& label : labels)
    {
        auto* button = new BetterTextButton();
        button->setButtonText (label);
        addButton (button);
    }
}

void ParameterChoiceButtons::createIconButtons (const juce::Array<IconItem>& iconItems)
{
    for (auto& item : iconItems)
        addButton (new IconButton (item.svgData, item.svgSize, item.iconMargin));
}

void ParameterChoiceButtons::attachToParameter (const juce::String& id, int newOrientation)
{
    parameterId = id;
    spacing = 0;
    orientation = newOrientation;
    state.addParameterListener (parameterId, this);

    auto* value = state.getRawParameterValue (parameterId);
    jassert (value != nullptr); // the id must name a parameter of the state
    // The raw value is in the parameter's own range, not 0 to 1, so rounding gives the choice
    // index.
    currentIndex = value != nullptr ? juce::roundToInt (value->load()) : 0;

    handleAsyncUpdate();
}

void ParameterChoiceButtons::setTooltips (const juce::StringArray& tooltips)
{
    jassert (tooltips.size() <= buttons.size());

    for (int i = 0; i < juce::jmin (tooltips.size(), buttons.size()); ++i)
        buttons.getUnchecked (i)->setTooltip (tooltips[i]);
}

void ParameterChoiceButtons::showIndex (int index)
{
    for (int i = 0; i < buttons.size(); ++i)
    {
        auto* button = buttons.getUnchecked (i);
        button->setToggleState (i == index, juce::dontSendNotification);
        // A lit button does not toggle when clicked, so the user cannot switch it off and leave no
        // choice lit. An index outside the array lights none.
        button->setClickingTogglesState (i != index);
    }
}

void ParameterChoiceButtons::setSelectedIndex (int index)
{
    // Changes the display only; the parameter and currentIndex stay as they are, and the next
    // asynchronous update shows currentIndex again.
    showIndex (index);
}

void ParameterChoiceButtons::handleAsyncUpdate()
{
    // Several parameter changes before this call collapse into one update that shows the latest
    // index.
    showIndex (currentIndex.load());
}

void ParameterChoiceButtons::buttonClicked (juce::Button* button)
{
    auto* parameter = state.getParameter (parameterId);

    if (parameter == nullptr)
        return;

    // For seven choices with the range 0 to 6, button 3 gives 3 / 6 = 0.5. Comparing this with the
    // current value keeps a click on the active choice from sending an empty gesture.
    const auto normalised = parameter->convertTo0to1 ((float) buttons.indexOf (button));

    if (normalised != parameter->getValue())
    {
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (normalised);
        parameter->endChangeGesture();
    }
}

void ParameterChoiceButtons::parameterChanged (const juce::String&, float newValue)
{
    // Can run on the audio thread, so it touches no button here.
    currentIndex = juce::roundToInt (newValue);
    triggerAsyncUpdate();
}

void ParameterChoiceButtons::resized()
{
    juce::FlexBox box;

    // In automatic mode a square area counts as a column, since the width must be strictly greater
    // for a row.
    const auto row = orientation == rowOrientation
                  || (orientation == automaticOrientation && getHeight() < getWidth());
    box.flexDirection = row ? juce::FlexBox::Direction::row : juce::FlexBox::Direction::column;

    for (int i = 0; i < buttons.size(); ++i)
    {
        auto item = juce::FlexItem (*buttons.getUnchecked (i)).withFlex (1.0f);

        // The last button gets no margin, so spacing falls only between buttons.
        if (i < buttons.size() - 1)
            item = item.withMargin (juce::FlexItem::Margin (0.0f, (float) spacing, 0.0f, 0.0f));

        box.items.add (item);
    }

    box.performLayout (getLocalBounds());
}

void ParameterChoiceButtons::colourChanged()
{
    for (auto* button : buttons)
        copyAllExplicitColoursTo (*button);
}

//==============================================================================
namespace params
{
// The icon list is made before the base class exists, which works because makeIconItems() is
// static.
FilterChoiceButtons::FilterChoiceButtons (juce::String id, juce::AudioProcessorValueTreeState& s)
    : ParameterChoiceButtons (id, s, makeIconItems())
{
    setTooltips (getTooltipTexts());
}

juce::Array<ParameterChoiceButtons::IconItem> FilterChoiceButtons::makeIconItems()
{
    using namespace ZorvBinaryData;
    constexpr int margin = 4;

    juce::Array<ParameterChoiceButtons::IconItem> items;

    // The position in this list is the parameter value a click sends, so a reordering must match
    // the parameter's choices and getTooltipTexts().
    for (auto [data, size] : { std::pair { highpass_svg, highpass_svgSize }, std::pair { lowshelf_svg, lowshelf_svgSize },
                               std::pair { bandpass_svg, bandpass_svgSize }, std::pair { peak_svg, peak_svgSize },
                               std::pair { notch_svg, notch_svgSize }, std::pair { highshelf_svg, highshelf_svgSize },
                               std::pair { lowpass_svg, lowpass_svgSize } })
        items.add ({ data, (size_t) size, margin });

    return items;
}

juce::StringArray FilterChoiceButtons::getTooltipTexts()
{
    return { "High Pass / Low Cut", "Low Shelf", "Band Pass", "Peak", "Band Reject", "High Shelf", "Low Pass / High Cut" };
}
} // namespace params
} // namespace tovi
