// Kept apart from the JUCE code: the X11 headers define macros that clash with its names.
#include "tests/host/X11HostWindow.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace zorv::host
{
namespace
{
// The header holds the display as void* and so needs no Xlib header; the destructor and the
// methods below cast it back here.
Display* asDisplay (void* d) { return static_cast<Display*> (d); }
} // namespace

std::unique_ptr<X11HostWindow> X11HostWindow::create (const std::string& title, int width, int height)
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return {};

    // The constructor is private, so std::make_unique could not call it; a member may.
    std::unique_ptr<X11HostWindow> result (new X11HostWindow());
    result->display = display;

    const auto screen = DefaultScreen (display);
    XSetWindowAttributes attributes {};
    attributes.background_pixel = BlackPixel (display, screen);
    attributes.event_mask = StructureNotifyMask | FocusChangeMask | ExposureMask;
    result->window = XCreateWindow (display, RootWindow (display, screen), 60, 60, (unsigned int) width,
                                    (unsigned int) height, 0, CopyFromParent, InputOutput, CopyFromParent,
                                    CWBackPixel | CWEventMask, &attributes);

    // As GDK's toplevels have: a window for the keyboard that shows nothing and takes no
    // clicks.
    XSetWindowAttributes focusAttributes {};
    focusAttributes.event_mask = KeyPressMask | KeyReleaseMask | FocusChangeMask;
    // An InputOnly window must have depth 0 and border 0, or the server answers BadMatch. At (-1,
    // -1) and 1 x 1 it lies wholly outside its parent's area.
    result->focusWindow = XCreateWindow (display, result->window, -1, -1, 1, 1, 0, 0, InputOnly, CopyFromParent,
                                         CWEventMask, &focusAttributes);
    // The server refuses the focus to a window that is not viewable, so this one is mapped now and
    // becomes viewable together with its parent.
    XMapWindow (display, result->focusWindow);

    XStoreName (display, result->window, title.c_str());
    const auto utf8 = XInternAtom (display, "UTF8_STRING", False);
    XChangeProperty (display, result->window, XInternAtom (display, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                     reinterpret_cast<const unsigned char*> (title.c_str()), (int) title.size());

    XWMHints hints {};
    hints.flags = InputHint | StateHint;
    hints.input = True;
    hints.initial_state = NormalState;
    XSetWMHints (display, result->window, &hints);

    XSizeHints size {};
    size.flags = PPosition | PSize;
    size.x = 60;
    size.y = 60;
    size.width = width;
    size.height = height;
    XSetWMNormalHints (display, result->window, &size);

    result->protocolsAtom = XInternAtom (display, "WM_PROTOCOLS", False);
    result->takeFocusAtom = XInternAtom (display, "WM_TAKE_FOCUS", False);
    Atom protocols[] = { (Atom) result->takeFocusAtom, XInternAtom (display, "WM_DELETE_WINDOW", False) };
    XSetWMProtocols (display, result->window, protocols, 2);

    // Mapped last: the window manager reads the name, hints and protocols when the window appears.
    XMapRaised (display, result->window);
    // Xlib buffers requests; without the flush the window might not show until something else uses
    // the connection.
    XFlush (display);
    return result;
}

X11HostWindow::~X11HostWindow()
{
    auto* d = asDisplay (display);
    // Destroying the parent also destroys the focus window inside it.
    XDestroyWindow (d, window);
    XCloseDisplay (d);
}

int X11HostWindow::getConnectionNumber() const
{
    return ConnectionNumber (asDisplay (display));
}

void X11HostWindow::setSize (int width, int height)
{
    XResizeWindow (asDisplay (display), window, (unsigned int) width, (unsigned int) height);
    XFlush (asDisplay (display));
}

void X11HostWindow::handleEvents()
{
    auto* d = asDisplay (display);

    // Drains the queue to its end, because events Xlib has already read no longer make the
    // connection's descriptor readable.
    while (XPending (d) > 0)
    {
        XEvent event;
        XNextEvent (d, &event);

        if (event.type == ClientMessage && event.xclient.window == window
            && (unsigned long) event.xclient.message_type == protocolsAtom
            && (unsigned long) event.xclient.data.l[0] == takeFocusAtom)
        {
            // The time must come from the message: the server ignores a focus request older than
            // the last focus change.
            XSetInputFocus (d, focusWindow, RevertToParent, (Time) event.xclient.data.l[1]);
            XFlush (d);
        }
    }
}

bool X11HostWindow::toScreen (int& x, int& y) const
{
    // x and y go in by value and come out through their addresses, so the caller's point is
    // overwritten in place.
    auto* d = asDisplay (display);
    Window child = 0;
    return XTranslateCoordinates (d, window, DefaultRootWindow (d), x, y, &x, &y, &child) != 0;
}
} // namespace zorv::host
