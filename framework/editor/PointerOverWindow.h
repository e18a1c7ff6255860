#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarsik
{
/** The component of a window that the display's pointer is over, asked of the window system.

    JUCE keeps one screen position for the host windows of all the windows embedded in one
    (the last it measured) and adds it to each: two editors in host windows at different
    places then seem to lie at one place, the later one in the desktop's order covering the
    earlier, and JUCE's mouse source puts the pointer over the earlier one onto the later
    one's component at that point. This asks the window system which native window the
    pointer is in and where, which holds wherever the host windows are.

    Returns the window's topmost component at the pointer while the pointer is over the
    window's own native window (not over a window in front of it); while a mouse button drags
    from a component of the window, that component; else null. Without X11, JUCE's main mouse
    source's component under the mouse when it belongs to the window. */
juce::Component* findComponentUnderPointer (juce::Component& window);
} // namespace tarsik
