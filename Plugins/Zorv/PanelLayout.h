#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <initializer_list>

/** A row of items of one fixed width each, in list order. */
juce::FlexBox makeFixedWidthRow (std::initializer_list<juce::Component*> components, float width);

/** An item of fixed width (width, minimum and maximum all equal). */
juce::FlexItem makeFixedWidthItem (juce::Component& component, float width);
juce::FlexItem makeFixedWidthItem (juce::FlexBox& box, float width);

/** An item of fixed height; without a component or box, an empty spacer. */
juce::FlexItem makeFixedHeightItem (juce::Component& component, float height);
juce::FlexItem makeFixedHeightItem (juce::FlexBox& box, float height);
juce::FlexItem makeFixedHeightItem (float height);

/** An item of the given height and minimum height (no maximum); a spacer without a target. */
juce::FlexItem makeHeightItem (juce::Component& component, float height);
juce::FlexItem makeHeightItem (juce::FlexBox& box, float height);
juce::FlexItem makeHeightItem (float height);

/** An item of the given width and minimum width (no maximum). */
juce::FlexItem makeWidthItem (juce::Component& component, float width);
juce::FlexItem makeWidthItem (juce::FlexBox& box, float width);

/** A column of items from the top, each stretched to the column's width. */
juce::FlexBox makeMainColumn();

/** True for the filter types that have a gain: peak, low shelf and high shelf. */
bool typeHasGain (int biquadType) noexcept;
