// The X headers come in through JUCE's own, with its handling of their macros.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "tests/support/WindowSystem.h"

#include <juce_events/native/juce_linux_EventLoopInternal.h>

namespace zorv::test
{
namespace
{
::Display* getDisplay()
{
    // Null covers both a window system that was never created and one without X11. Asking must not
    // create it, or a mere query would start the windowing.
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    return windowSystem != nullptr && windowSystem->isX11Available() ? windowSystem->getDisplay() : nullptr;
}

// X reports physical pixels while JUCE's bounds are logical, so a point must be converted before
// the two compare. On a display at the origin with scale 2, (200, 100) becomes (100, 50).
juce::Point<int> toLogical (juce::Point<int> physical)
{
    return juce::Desktop::getInstance().getDisplays().physicalToLogical (physical);
}
} // namespace

void handleWindowSystemEvents()
{
    // The callback below runs JUCE's event handlers inside this very call, and they belong on this
    // thread.
    JUCE_ASSERT_MESSAGE_THREAD
    auto* display = getDisplay();

    if (display == nullptr)
        return;

    {
        // Once the server has answered, every event it sent before is in the connection's queue.
        juce::XWindowSystemUtilities::ScopedXLock lock;
        // False leaves the queued events for JUCE to read; True would throw them away.
        juce::X11Symbols::getInstance()->xSync (display, False);
    }

    // Called directly because the events may already have moved from the socket into Xlib's queue,
    // where waiting on the descriptor no longer reveals them. The lock has been released by now,
    // so the handlers do not run under it.
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (juce::X11Symbols::getInstance()->xConnectionNumber (display));
}

std::optional<juce::Point<int>> windowSystemPosition (const juce::ComponentPeer& peer)
{
    auto* display = getDisplay();
    const auto window = (::Window) reinterpret_cast<juce::pointer_sized_uint> (peer.getNativeHandle());

    if (display == nullptr || window == 0)
        return {};

    juce::XWindowSystemUtilities::ScopedXLock lock;
    auto* x = juce::X11Symbols::getInstance();
    int rootX = 0, rootY = 0;
    ::Window child = 0;

    // Translating the window's own (0, 0) to the root gives the right corner however many frames
    // the window manager has nested the window in.
    if (! x->xTranslateCoordinates (display, window, x->xRootWindow (display, x->xDefaultScreen (display)), 0, 0,
                                    &rootX, &rootY, &child))
        return {};

    return toLogical ({ rootX, rootY });
}

bool isPlacedOnScreen (const juce::ComponentPeer& peer)
{
    auto* display = getDisplay();

    if (display == nullptr)
        return true;

    const auto window = (::Window) reinterpret_cast<juce::pointer_sized_uint> (peer.getNativeHandle());
    auto* x = juce::X11Symbols::getInstance();
    // Filled under the lock but compared after it, so the calls into JUCE's display list and the
    // peer are made without it.
    juce::Rectangle<int> physical;

    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        XWindowAttributes attributes {};

        // IsViewable asks for every ancestor to be mapped too: a window mapped inside a frame that
        // is still hidden does not pass.
        if (window == 0 || ! x->xGetWindowAttributes (display, window, &attributes) || attributes.map_state != IsViewable)
            return false;

        ::Window root = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned int count = 0;

        if (! x->xQueryTree (display, window, &root, &parent, &children, &count))
            return false;

        // Only the parent matters here, but Xlib allocates the list of children, which is null
        // when there are none.
        if (children != nullptr)
            x->xFree (children);

        // A framing window manager gives the window a new parent, so one still directly under the
        // root has not been taken in yet. Override-redirect windows, such as menus, bypass the
        // manager and stay there for good.
        if (! attributes.override_redirect && parent == root)
            return false;

        int rootX = 0, rootY = 0;
        ::Window child = 0;

        // The attributes' own x and y are relative to the parent, here often the frame, so only
        // the size is taken from them.
        if (! x->xTranslateCoordinates (display, window, root, 0, 0, &rootX, &rootY, &child))
            return false;

        physical = { rootX, rootY, attributes.width, attributes.height };
    }

    // The match must be exact in position and size. With scale 2 on a display at the origin, a
    // window at (200, 100) of 800 x 600 pixels has to be (100, 50, 400, 300) for the peer.
    return juce::Desktop::getInstance().getDisplays().physicalToLogical (physical) == peer.getBounds();
}

bool isShownOnScreen (const juce::ComponentPeer& peer)
{
    auto* display = getDisplay();
    const auto window = (::Window) reinterpret_cast<juce::pointer_sized_uint> (peer.getNativeHandle());

    if (display == nullptr || window == 0)
        return false;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    XWindowAttributes attributes {};
    return juce::X11Symbols::getInstance()->xGetWindowAttributes (display, window, &attributes) && attributes.map_state == IsViewable;
}

bool windowManagerHasCaughtUp()
{
    auto* display = getDisplay();

    if (display == nullptr)
        return false;

    auto* x = juce::X11Symbols::getInstance();
    ::Window root = 0, probe = 0;
    Atom request = None, extents = None;

    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        root = x->xRootWindow (display, x->xDefaultScreen (display));
        request = x->xInternAtom (display, "_NET_REQUEST_FRAME_EXTENTS", False);
        extents = x->xInternAtom (display, "_NET_FRAME_EXTENTS", False);
        XSetWindowAttributes attributes {};
        // A new window for each call, so an answer found on it cannot be left over from an earlier
        // question. It is never mapped: it only has to carry the property.
        probe = x->xCreateWindow (display, root, 0, 0, 1, 1, 0, CopyFromParent, InputOutput, nullptr, 0, &attributes);

        XClientMessageEvent message {};
        message.type = ClientMessage;
        message.display = display;
        message.window = probe;
        message.message_type = request;
        message.format = 32;
        // These masks are the ones a window manager selects on the root, which is how the message
        // reaches it. The message's window field names the probe, so the answer is put there.
        x->xSendEvent (display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, (XEvent*) &message);
        x->xSync (display, False);
    }

    // A missing property still returns Success, with a type of None, so both are tested. The
    // extents themselves are not read: their presence is the answer.
    const auto answered = [&]
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        Atom type = None;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        const auto found = x->xGetWindowProperty (display, probe, extents, 0, 4, False, AnyPropertyType, &type, &format,
                                                  &count, &remaining, &data) == Success
                           && type != None;

        if (data != nullptr)
            x->xFree (data);

        return found;
    };

    const auto deadline = juce::Time::getMillisecondCounter() + 30000;
    auto caughtUp = answered();

    while (! caughtUp && juce::Time::getMillisecondCounter() < deadline)
    {
        // The lock is held only inside each check, so other threads can use the connection during
        // the wait.
        juce::Thread::sleep (5);
        caughtUp = answered();
    }

    juce::XWindowSystemUtilities::ScopedXLock lock;
    x->xDestroyWindow (display, probe);
    return caughtUp;
}
} // namespace zorv::test
