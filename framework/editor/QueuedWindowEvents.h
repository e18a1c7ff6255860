#pragma once

#include <juce_events/juce_events.h>

namespace tarsik
{
/** Handles the window system's events that are already read from the display connection
    but wait in the client library's queue.

    JUCE handles the X display's events when its connection has new data to read. A call
    that waits for the server's reply (XSync, XGetWindowProperty, XInternAtom...) made
    outside that handler, as JUCE makes when it shows, raises or destroys a window, reads
    every event that came before the reply into Xlib's queue: the connection then has
    nothing new, and those events (the exposures of a window under a closed menu or dialog)
    wait until the next event arrives, when the pointer moves. While an object of this
    class lives, a timer of the message thread looks into that queue and has JUCE handle
    what waits there. Those who own a message loop for our windows keep one: the standalone
    application, and each editor for the host's loop. Does nothing without X11. */
class QueuedWindowEvents
{
public:
    QueuedWindowEvents();
    ~QueuedWindowEvents();

private:
    class Watcher;
    juce::SharedResourcePointer<Watcher> watcher;

    JUCE_DECLARE_NON_COPYABLE (QueuedWindowEvents)
};
} // namespace tarsik
