// The X headers come in through JUCE's own, with its handling of their macros: this file
// builds without the precompiled headers.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "framework/editor/QueuedWindowEvents.h"

#if JUCE_LINUX || JUCE_BSD
 #include <juce_events/native/juce_linux_EventLoopInternal.h>
#endif

namespace tarsik
{
/** One timer per process, shared by every owner. */
class QueuedWindowEvents::Watcher : private juce::Timer
{
public:
    Watcher()
    {
       #if JUCE_LINUX || JUCE_BSD
        startTimer (intervalMs);
       #endif
    }

    ~Watcher() override { stopTimer(); }

private:
    // Long enough to cost nothing, short enough that no one sees the wait.
    static constexpr int intervalMs = 15;

    void timerCallback() override
    {
       #if JUCE_LINUX || JUCE_BSD
        auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
        auto* display = windowSystem != nullptr && windowSystem->isX11Available() ? windowSystem->getDisplay() : nullptr;

        if (display == nullptr)
            return;

        auto* x = juce::X11Symbols::getInstance();
        auto waiting = 0;

        {
            // Events the library took from the connection while waiting for a reply may sit in
            // XCB's queue as well as Xlib's: QueuedAfterReading looks at both (and reads what
            // the connection has, without blocking), and no request goes to the server.
            juce::XWindowSystemUtilities::ScopedXLock lock;
            waiting = x->xEventsQueued (display, QueuedAfterReading);
        }

        // JUCE's own handler for the connection: it takes every queued event, as it does
        // when the connection has data.
        if (waiting > 0)
            juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (x->xConnectionNumber (display));
       #endif
    }

    JUCE_DECLARE_NON_COPYABLE (Watcher)
};

QueuedWindowEvents::QueuedWindowEvents() = default;
QueuedWindowEvents::~QueuedWindowEvents() = default;
} // namespace tarsik
