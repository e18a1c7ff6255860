#pragma once

#include "kit/controls/ToviLibLookAndFeel.h"

namespace tovi
{
/** The kit look-and-feel in force for a component (its own, a parent's, else the default),
    or nullptr when that is not a kit look-and-feel and the default is not one either.
*/
ToviLibLookAndFeel* findToviLookAndFeel (juce::Component&);

/** The kit look-and-feel in force for a component; a kit look-and-feel must be in force or
    be the default. Misuse is caught by an assertion and answered with a plain classic look.
*/
ToviLibLookAndFeel& getToviLookAndFeel (juce::Component&);
} // namespace tovi
