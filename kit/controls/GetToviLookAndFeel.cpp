#include "kit/controls/GetToviLookAndFeel.h"

namespace tovi
{
ToviLibLookAndFeel* findToviLookAndFeel (juce::Component& component)
{
    if (auto* own = dynamic_cast<ToviLibLookAndFeel*> (&component.getLookAndFeel()))
        return own;

    return dynamic_cast<ToviLibLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel());
}

ToviLibLookAndFeel& getToviLookAndFeel (juce::Component& component)
{
    if (auto* found = findToviLookAndFeel (component))
        return *found;

    jassertfalse; // neither the component's look-and-feel nor the default is a kit one
    static ToviLibLookAndFeel fallback (classicThemeVariant);
    return fallback;
}
} // namespace tovi
