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

/** Brings a window embedded in a host's window to the front of JUCE's desktop order (only
    JUCE's list: no window of the window system moves, nothing takes the focus) when the
    pointer comes over the window's own native window while the order has another window in
    front of it.

    For the reason above, JUCE's mouse source otherwise keeps hover and the mouse wheel over
    the earlier of two embedded editors on the later one: the wheel over one instance's knob
    turns the other instance's. Hears the pointer's moves in any of JUCE's windows, so that it
    hears them while they go to the other editor; the mouse source goes by the new order from
    the next event on. A press brings its window to the front itself. */
class EmbeddedWindowToFront : private juce::MouseListener
{
public:
    explicit EmbeddedWindowToFront (juce::Component& window);
    ~EmbeddedWindowToFront() override;

private:
    void mouseEnter (const juce::MouseEvent&) override { bringToFrontIfPointerOver(); }
    void mouseMove (const juce::MouseEvent&) override { bringToFrontIfPointerOver(); }
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { bringToFrontIfPointerOver(); }
    void bringToFrontIfPointerOver();

    juce::Component& window;

    JUCE_DECLARE_NON_COPYABLE (EmbeddedWindowToFront)
};
} // namespace tarsik
