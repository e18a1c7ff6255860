#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace zorv::test
{
/** Handles, on the message thread, every event that the window system has sent the
    application so far: the moves, crossings and focus changes that the test's own actions
    caused reach JUCE before the test goes on. JUCE reads the display's events only when its
    connection has new data, so events read while JUCE waited for a reply would otherwise
    wait for the next event to arrive. Does nothing without a display.
*/
void handleWindowSystemEvents();

/** Where the window system has the top-left corner of the peer's window on the screen
    (inside any frame of the window manager's), in JUCE's screen coordinates; nothing
    without a display.
*/
std::optional<juce::Point<int>> windowSystemPosition (const juce::ComponentPeer& peer);

/** Whether the peer's window is on the screen where JUCE has it: viewable, taken in by the
    window manager (which frames every window but menus and tooltips), and with JUCE's idea of
    its position and size the window system's. Until then, a pointer put where JUCE has the
    window may land elsewhere. True without a display: there is no other idea of the window
    than JUCE's.
*/
bool isPlacedOnScreen (const juce::ComponentPeer& peer);

/** Whether the peer's window is shown on the screen (viewable); false without a display. */
bool isShownOnScreen (const juce::ComponentPeer& peer);

/** Waits until the window manager has handled every request the application made of the
    window system so far (a window to map, a move...): it answers a request for a frame's size,
    made now, only after those. False after 30 s, or without a display or a window manager.
*/
bool windowManagerHasCaughtUp();
} // namespace zorv::test
