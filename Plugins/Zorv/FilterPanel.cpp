/*
 * Builds a panel of filter controls, ties them to plugin parameters and arranges them. The
 * constructor hands one shared state and a parameter id to each parameter control, so this code
 * never copies values between the two. resizePanel places the controls by nesting flex boxes and
 * laying them out in one pass. The gain knob's enabled state is the one thing that must be pushed
 * in: nothing here watches the filter type, so it changes only when updateGainKnob is called.
 */
#include "Plugins/Zorv/FilterPanel.h"

#include "Plugins/Zorv/PanelLayout.h"
#include "Plugins/Zorv/ParameterIds.h"

FilterPanel::FilterPanel (juce::AudioProcessorValueTreeState& state, juce::StringArray destinationLabels,
                          juce::StringArray midSideLabels)
    : freqKnob ("Freq", ParameterIds::frequency, state),
      qKnob ("Q", ParameterIds::q, state),
      gainKnob ("Gain", ParameterIds::gain, state),
      typeButtons (ParameterIds::type, state),
      minimumKnob ("Minimum", ParameterIds::modminimum, state),
      destinationButtons (ParameterIds::moddestination, state, destinationLabels,
                          tovi::ParameterChoiceButtons::columnOrientation),
      midSideButtons (ParameterIds::midside, state, midSideLabels,
                      tovi::ParameterChoiceButtons::automaticOrientation),
      inverseButton (ParameterIds::inverse, "Inverse", state),
      outputKnob ("Output", ParameterIds::output, state),
      parameterState (state)
{
    // The explicit list type gives controls of different classes one common pointer to loop over.
    // Adding them as children passes no ownership, as they are members of the panel. A control
    // left out of this list would still get bounds from the layout but never appear.
    for (auto* c : std::initializer_list<juce::Component*> { &freqKnob, &qKnob, &gainKnob, &minimumKnob, &outputKnob,
                                                             &inverseButton, &midSideButtons, &destinationButtons,
                                                             &modulateLabel, &typeButtons })
        addAndMakeVisible (c);

    freqKnob.setTooltip ("Frequency: The frequency of the filter");
    qKnob.setTooltip ("Q: Set the Q of the filter");
    gainKnob.setTooltip ("Gain: Set the gain of the shelf and peak filters");
    minimumKnob.setTooltip ("Minimum: Set a minimum value for the modulator signal");
    outputKnob.setTooltip ("Output: Apply output gain");
    inverseButton.setTooltip ("Inverse: Inverse the modulator signal");
    // Same order as MidSideMode, from mid at 0 to right at 4; a new or moved mode has to change
    // both.
    midSideButtons.setTooltips ({ "Mid: Filter affects mid signal only",
                                  "Side: Filter affects side signals only",
                                  "All: Filter applies to the whole signal",
                                  "L: Filter affects left channel only",
                                  "R: Filter affects right channel only" });
    destinationButtons.setTooltips ({ "Freq: Modulator affects the filter frequency",
                                      "Q: Modulator affects the filter Q",
                                      "Gain: Modulator affects the filter gain (shelf and peak filters only)" });
    modulateLabel.setText ("Modulate", juce::dontSendNotification);
    modulateLabel.setJustificationType (juce::Justification::centred);
}

FilterPanel::~FilterPanel() = default;

// Takes a tarsik::BiquadType value, because typeHasGain compares against those constants.
void FilterPanel::updateGainKnob (int biquadType)
{
    gainKnob.setEnabled (typeHasGain (biquadType));
}

void FilterPanel::resizePanel()
{
    auto rowA = makeFixedWidthRow ({ &freqKnob, &qKnob, &gainKnob }, 60.0f);
    // Spare width is shared out around the knobs: in a row 240 wide, the three take 180, and the
    // other 60 leaves 10 at each end and 20 between neighbours.
    rowA.justifyContent = juce::FlexBox::JustifyContent::spaceAround;

    juce::FlexBox columnB;
    columnB.flexDirection = juce::FlexBox::Direction::column;
    columnB.justifyContent = juce::FlexBox::JustifyContent::center;
    columnB.items.add (makeHeightItem (modulateLabel, 20.0f));
    columnB.items.add (makeHeightItem (destinationButtons, 60.0f));
    columnB.items.add (makeHeightItem (10.0f));
    columnB.items.add (makeHeightItem (inverseButton, 20.0f));

    juce::FlexBox rowC;
    rowC.justifyContent = juce::FlexBox::JustifyContent::spaceAround;
    // The item refers to columnB rather than copying it, so the box must stay alive until
    // performLayout has run.
    rowC.items.add (makeWidthItem (columnB, 60.0f));
    rowC.items.add (makeWidthItem (minimumKnob, 60.0f));
    rowC.items.add (makeWidthItem (outputKnob, 60.0f));

    auto main = makeMainColumn();
    // The heights add up to 285, with rowC starting at 185. They are minimums too, so a shorter
    // panel overflows at the bottom instead of squeezing the controls.
    main.items.add (makeHeightItem (rowA, 100.0f));
    main.items.add (makeHeightItem (10.0f));
    main.items.add (makeHeightItem (typeButtons, 20.0f));
    main.items.add (makeHeightItem (10.0f));
    main.items.add (makeHeightItem (midSideButtons, 20.0f));
    main.items.add (makeHeightItem (25.0f));
    main.items.add (makeHeightItem (rowC, 100.0f));

    main.performLayout (getContentBounds().toFloat());
}
