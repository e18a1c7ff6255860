/*
 * Supplies the flex items and boxes from which both panels build their layouts, plus the shared
 * test for filter types with a gain. Items and boxes point at their targets without owning them,
 * so components and nested boxes must outlive the layout call.
 */
#include "Plugins/Zorv/PanelLayout.h"

#include "framework/dsp/BiquadSection.h"

namespace
{
juce::FlexItem fixedWidth (juce::FlexItem item, float width)
{
    // Equal minimum and maximum stop the flex pass from shrinking or growing the item.
    return item.withWidth (width).withMinWidth (width).withMaxWidth (width);
}

juce::FlexItem fixedHeight (juce::FlexItem item, float height)
{
    return item.withHeight (height).withMinHeight (height).withMaxHeight (height);
}

juce::FlexItem withHeight (juce::FlexItem item, float height)
{
    // With no maximum, the item may still grow if a caller sets a flexGrow; by default it does
    // not.
    return item.withHeight (height).withMinHeight (height);
}
} // namespace

juce::FlexBox makeFixedWidthRow (std::initializer_list<juce::Component*> components, float width)
{
    juce::FlexBox row;
    // Each pointer is dereferenced, so none may be null; an empty list gives an empty row.
    for (auto* c : components)
        row.items.add (makeFixedWidthItem (*c, width));
    return row;
}

juce::FlexItem makeFixedWidthItem (juce::Component& component, float width) { return fixedWidth (juce::FlexItem (component), width); }
juce::FlexItem makeFixedWidthItem (juce::FlexBox& box, float width) { return fixedWidth (juce::FlexItem (box), width); }

juce::FlexItem makeFixedHeightItem (juce::Component& component, float height) { return fixedHeight (juce::FlexItem (component), height); }
juce::FlexItem makeFixedHeightItem (juce::FlexBox& box, float height) { return fixedHeight (juce::FlexItem (box), height); }
juce::FlexItem makeFixedHeightItem (float height) { return fixedHeight (juce::FlexItem(), height); }

juce::FlexItem makeHeightItem (juce::Component& component, float height) { return withHeight (juce::FlexItem (component), height); }
// The non-const reference keeps out temporaries, which would be gone before the layout runs.
juce::FlexItem makeHeightItem (juce::FlexBox& box, float height) { return withHeight (juce::FlexItem (box), height); }
juce::FlexItem makeHeightItem (float height) { return withHeight (juce::FlexItem(), height); }

juce::FlexItem makeWidthItem (juce::Component& component, float width)
{
    return juce::FlexItem (component).withWidth (width).withMinWidth (width);
}

juce::FlexItem makeWidthItem (juce::FlexBox& box, float width)
{
    return juce::FlexItem (box).withWidth (width).withMinWidth (width);
}

juce::FlexBox makeMainColumn()
{
    juce::FlexBox column;
    // Only the direction differs from FlexBox's defaults; any spare height stays below the last
    // item.
    column.flexDirection = juce::FlexBox::Direction::column;
    column.justifyContent = juce::FlexBox::JustifyContent::flexStart;
    column.alignItems = juce::FlexBox::AlignItems::stretch;
    return column;
}

bool typeHasGain (int biquadType) noexcept
{
    // Any other value, even one that is no filter type, gives false.
    return biquadType == tarsik::BiquadType::peak || biquadType == tarsik::BiquadType::lowShelf
        || biquadType == tarsik::BiquadType::highShelf;
}
