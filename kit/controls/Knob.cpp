/*
 * Ties sliders with name and value labels to plugin parameters. In the knob, the slider's change
 * callback refreshes the value label, and text typed into that label is checked, converted by the
 * slider and sent back as one gesture. The range knob drives two parameters and remembers which
 * thumb is dragged, so that each write lands inside the right gesture. Both destructors release
 * the attachments while the slider they talk to still exists.
 */
#include "kit/controls/Knob.h"

#include "kit/controls/ColourIds.h"

#include "framework/dsp/OutsideNumbers.h"

#include <cmath>

namespace tovi::params
{
namespace
{
// Each comma is replaced, so "1,5" becomes "1.5", but a grouping comma turns into a decimal point
// too: "1,000" becomes "1.000".
juce::String withDecimalPoints (const juce::String& text)
{
    return text.replaceCharacter (',', '.');
}
} // namespace

double CommaValueSlider::getValueFromText (const juce::String& text)
{
    return juce::Slider::getValueFromText (withDecimalPoints (text));
}

//==============================================================================
Knob::Knob (const juce::String& name, const juce::String& parameterId, juce::AudioProcessorValueTreeState& state)
{
    addAndMakeVisible (slider);

    // An unknown id leaves a plain slider without attachment. Otherwise the attachment sets range,
    // text conversion and start value before onValueChange is assigned, so the constructor has to
    // end with its own updateValueLabel().
    if (state.getParameter (parameterId) != nullptr)
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, parameterId, slider);

    slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    slider.setNumDecimalPlacesToDisplay (3);
    slider.setVelocityModeParameters (2.0, 1, 0.001, true, juce::ModifierKeys::ctrlAltCommandModifiers);
    slider.setVelocityBasedMode (false);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    slider.onValueChange = [this] { updateValueLabel(); };

    addAndMakeVisible (nameLabel);
    nameLabel.setText (name, juce::dontSendNotification);
    addAndMakeVisible (valueLabel);
    valueLabel.setText (name, juce::dontSendNotification);

    valueLabel.setColour (juce::Label::textColourId, findColour (ColourIds::highlightedTextColourId));
    valueLabel.setEditable (true, false, false);
    valueLabel.onEditorHide = [this] { applyValueLabelText(); };

    applyLayoutMode();
    updateValueLabel();
}

Knob::~Knob()
{
    // A value still open for typing (its window closed with it) takes what was typed, as
    // when the field loses the focus.
    valueLabel.closeEditorAsOnFocusLoss();
    // The attachment goes last, because closing the editor can still run applyValueLabelText(),
    // whose value reaches the parameter through it.
    attachment.reset();
}

void Knob::setTooltip (const juce::String& newTooltip)
{
    slider.setTooltip (newTooltip);
    nameLabel.setTooltip (newTooltip);
    valueLabel.setTooltip (newTooltip);
}

void Knob::colourChanged()
{
    // Children do not look up colours on their parent by default, so those set on the knob are
    // copied down. A label text colour set this way also replaces the value label's highlighted
    // one.
    for (auto* child : { static_cast<juce::Component*> (&slider), static_cast<juce::Component*> (&nameLabel),
                         static_cast<juce::Component*> (&valueLabel) })
        copyAllExplicitColoursTo (*child);
}

void Knob::updateValueLabel()
{
    // The shown text is kept so that applyValueLabelText() can tell an untouched field from an
    // edited one. Otherwise 0.12345 shown as "0.123" would be rounded just by opening and leaving
    // the editor.
    shownValueText = slider.getTextFromValue (slider.getValue());
    valueLabel.setText (shownValueText, juce::dontSendNotification);
}

void Knob::applyValueLabelText()
{
    const auto text = valueLabel.getText();

    // Escape, or leaving the editor without typing, leaves the shown text in place: nothing to apply.
    // Text that reads as NaN or infinity, or that the number reader cannot take, never
    // reaches the parameter, nor its range.
    const auto typed = withDecimalPoints (text);
    const auto number = tarsik::readOutsideNumber (typed);
    if (text != shownValueText && number.has_value() && std::isfinite (*number))
    {
        // The number read above only decides whether the text is accepted. The value itself comes
        // from the slider, which follows the parameter's own text conversion when attached.
        const auto value = slider.getValueFromText (typed);

        if (std::isfinite (value) && value != slider.getValue())
        {
            // The attachment turns this drag start and end into a parameter gesture. The
            // notification is synchronous so that the parameter is written before the destructor
            // of this object ends the gesture.
            const juce::Slider::ScopedDragNotification gesture (slider);
            slider.setValue (value, juce::sendNotificationSync);
        }
    }

    // Runs in every case, so rejected text gives way to the current value and accepted text takes
    // the usual format.
    updateValueLabel();
}

void Knob::applyLayoutMode()
{
    // Sets only style and justification. After a change of layoutMode the children also need
    // resized() to get their new places.
    switch (layoutMode)
    {
        case LayoutMode::rotary:
            nameLabel.setJustificationType (juce::Justification::centred);
            valueLabel.setJustificationType (juce::Justification::centred);
            slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
            break;

        case LayoutMode::horizontal:
            nameLabel.setJustificationType (juce::Justification::right);
            valueLabel.setJustificationType (juce::Justification::centred);
            slider.setSliderStyle (juce::Slider::LinearHorizontal);
            break;

        case LayoutMode::compact:
            nameLabel.setJustificationType (juce::Justification::left);
            valueLabel.setJustificationType (juce::Justification::right);
            slider.setSliderStyle (juce::Slider::LinearHorizontal);
            break;
    }
}

void Knob::resized()
{
    switch (layoutMode)
    {
        case LayoutMode::rotary:     layoutRotary(); break;
        case LayoutMode::horizontal: layoutHorizontal(); break;
        case LayoutMode::compact:    layoutCompact(); break;
    }
}

void Knob::layoutRotary()
{
    // The 40 px are the 10 px gap plus two text lines of 15 px. At 80 by 100 the dial gets min
    // (80, 60) = 60 px; below a height of 40 it gets 0, not a negative size.
    const auto size = (float) juce::jmax (0, juce::jmin (getWidth(), getHeight() - 40));
    const auto width = (float) getWidth();

    juce::FlexBox box;
    box.flexDirection = juce::FlexBox::Direction::column;
    box.flexWrap = juce::FlexBox::Wrap::noWrap;
    box.alignItems = juce::FlexBox::AlignItems::center;
    box.justifyContent = juce::FlexBox::JustifyContent::flexStart;

    auto line = [width] (juce::Component& c, float height)
    {
        return juce::FlexItem (c).withWidth (width).withHeight (height).withMinHeight (height).withMaxHeight (height);
    };

    box.items.add (juce::FlexItem (slider).withWidth (size).withMinWidth (size).withMaxWidth (size)
                                          .withHeight (size).withMinHeight (size).withMaxHeight (size));
    box.items.add (juce::FlexItem().withHeight (10.0f).withMinHeight (10.0f).withMaxHeight (10.0f));
    box.items.add (line (nameLabel, 15.0f));
    box.items.add (line (valueLabel, 15.0f));
    box.performLayout (getLocalBounds());
}

void Knob::layoutHorizontal()
{
    juce::FlexBox box;
    box.flexDirection = juce::FlexBox::Direction::row;
    box.items.add (juce::FlexItem (nameLabel).withWidth (100.0f).withMinWidth (100.0f).withMaxWidth (100.0f));
    // Takes what the fixed labels leave: 50 px at a width of 200, nothing at 150 or less.
    box.items.add (juce::FlexItem (slider).withFlex (1.0f));
    box.items.add (juce::FlexItem (valueLabel).withWidth (50.0f).withMinWidth (50.0f).withMaxWidth (50.0f));
    box.performLayout (getLocalBounds());
}

void Knob::layoutCompact()
{
    const auto width = getWidth();
    const auto half = getHeight() / 2;
    // Each label spans two thirds, so they overlap in the middle: at a width of 90 they cover 0 to
    // 60 and 30 to 90. Opposite justification keeps short texts apart.
    const auto w = juce::roundToInt (width / 1.5);

    if (width < 61)
    {
        nameLabel.setBounds (0, 0, width, half);
        valueLabel.setVisible (false);
    }
    else
    {
        nameLabel.setBounds (0, 0, w, half);
        valueLabel.setBounds (width - w, 0, w, half);
        valueLabel.setVisible (true);
    }

    slider.setBounds (0, half, width, half);
}

//==============================================================================
RangeKnob::RangeKnob (const juce::String& name, const juce::String& minParameterId,
                      const juce::String& maxParameterId, juce::AudioProcessorValueTreeState& state)
    : minParameter (state.getParameter (minParameterId)),
      maxParameter (state.getParameter (maxParameterId))
{
    jassert (minParameter != nullptr && maxParameter != nullptr);

    addAndMakeVisible (nameLabel);
    nameLabel.setText (name, juce::dontSendNotification);
    nameLabel.setBufferedToImage (true);
    nameLabel.setJustificationType (juce::Justification::centredLeft);

    addAndMakeVisible (valueLabel);
    valueLabel.setText ("10%", juce::dontSendNotification);
    valueLabel.setBufferedToImage (true);
    valueLabel.setJustificationType (juce::Justification::centredRight);

    addAndMakeVisible (slider);
    slider.setSliderStyle (juce::Slider::TwoValueHorizontal);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);

    // The range comes from the minimum parameter alone, so both parameters need the same one.
    const auto& range = minParameter->getNormalisableRange();
    slider.setRange (range.start, range.end, 0.0);
    // The thumbs start at the ends because the attachments set values without nudging, which stops
    // each thumb at the other. With a range of 0 to 100 and stored values 60 and 80, the minimum
    // can reach 60 before the maximum comes down to 80.
    slider.setMinAndMaxValues (range.start, range.end, juce::dontSendNotification);

    updateValueLabel();

    minAttachment = std::make_unique<juce::ParameterAttachment> (*minParameter, [this] (float value)
    {
        slider.setMinValue (value, juce::sendNotificationAsync, false);
    });
    maxAttachment = std::make_unique<juce::ParameterAttachment> (*maxParameter, [this] (float value)
    {
        slider.setMaxValue (value, juce::sendNotificationAsync, false);
    });
    minAttachment->sendInitialUpdate();
    maxAttachment->sendInitialUpdate();

    slider.onDragStart = [this]
    {
        draggedThumb = slider.getThumbBeingDragged();

        if (draggedThumb == 1)
            minAttachment->beginGesture();
        else if (draggedThumb == 2)
            maxAttachment->beginGesture();
    };

    slider.onValueChange = [this]
    {
        const auto low = (float) slider.getMinValue();
        const auto high = (float) slider.getMaxValue();

        // Outside a drag neither branch runs, so values that came from the parameters are not
        // written back. During a drag the other thumb can be pushed along; it has no open gesture,
        // so its value is sent as a complete one.
        if (draggedThumb == 1)
        {
            minAttachment->setValueAsPartOfGesture (low);
            maxAttachment->setValueAsCompleteGesture (high);
        }
        else if (draggedThumb == 2)
        {
            maxAttachment->setValueAsPartOfGesture (high);
            minAttachment->setValueAsCompleteGesture (low);
        }

        updateValueLabel();
    };

    // A two-value slider reports drag changes asynchronously, so the last of them may arrive
    // after the drag ended: the dragged thumb's final value goes out before its gesture ends.
    slider.onDragEnd = [this]
    {
        if (draggedThumb == 1)
        {
            minAttachment->setValueAsPartOfGesture ((float) slider.getMinValue());
            minAttachment->endGesture();
            maxAttachment->setValueAsCompleteGesture ((float) slider.getMaxValue());
        }
        else if (draggedThumb == 2)
        {
            maxAttachment->setValueAsPartOfGesture ((float) slider.getMaxValue());
            maxAttachment->endGesture();
            minAttachment->setValueAsCompleteGesture ((float) slider.getMinValue());
        }

        // A change that arrives after this only refreshes the label, as no gesture is open to
        // write into.
        draggedThumb = -1;
    };
}

RangeKnob::~RangeKnob()
{
    // The attachments are declared before the slider, so by default order they would outlive it
    // and could call into a destroyed slider.
    minAttachment.reset();
    maxAttachment.reset();
}

void RangeKnob::resized()
{
    const auto width = getWidth();
    const auto half = getHeight() / 2;
    const auto w = juce::roundToInt (width / 1.5);

    nameLabel.setBounds (0, 0, w, half);
    valueLabel.setBounds (width - w, 0, w, half);
    slider.setBounds (0, half, width, half);
}

void RangeKnob::setTooltip (const juce::String& newTooltip)
{
    slider.setTooltip (newTooltip);
    nameLabel.setTooltip (newTooltip);
    valueLabel.setTooltip (newTooltip);
}

void RangeKnob::updateValueLabel()
{
    valueLabel.setText (minParameter->getCurrentValueAsText() + " | " + maxParameter->getCurrentValueAsText(),
                        juce::dontSendNotification);
}
} // namespace tovi::params
