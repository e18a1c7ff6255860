// Kept apart from JUCE's headers: Xlib's macros clash with them.
#include "XInput.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <string>

namespace zorv::test
{
namespace
{
Display* getDisplay()
{
    // Opened once, on the first call, and shared by the functions below. A failed open or a
    // missing XTest extension is remembered as null too, so later calls report failure without
    // trying again.
    static Display* display = []() -> Display*
    {
        auto* d = XOpenDisplay (nullptr);
        int event = 0, error = 0, major = 0, minor = 0;

        if (d != nullptr && ! XTestQueryExtension (d, &event, &error, &major, &minor))
        {
            XCloseDisplay (d);
            return nullptr;
        }

        return d;
    }();

    return display;
}
} // namespace

bool xMovePointer (int screenX, int screenY)
{
    auto* display = getDisplay();

    if (display == nullptr)
        return false;

    // Screen -1 means the screen the pointer is on. The last argument is a delay in milliseconds,
    // and CurrentTime is 0, so the move happens at once.
    XTestFakeMotionEvent (display, -1, screenX, screenY, CurrentTime);
    // Xlib queues requests on the client side. Without the flush the event could wait there until
    // some later call sends it.
    XFlush (display);
    return true;
}

bool xPressButton (bool down)
{
    auto* display = getDisplay();

    if (display == nullptr)
        return false;

    // Press and release are separate calls: after true, button 1 stays down until a call with
    // false.
    XTestFakeButtonEvent (display, 1, down ? True : False, CurrentTime);
    XFlush (display);
    return true;
}
} // namespace zorv::test

namespace zorv::test
{
namespace
{
bool hasName (Display* display, Window window, const char* name)
{
    // JUCE writes WM_NAME as UTF8_STRING, which XFetchName does not read.
    const auto property = XInternAtom (display, "WM_NAME", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;

    // The length counts 32-bit units, so 256 reads at most 1024 bytes. A window without the
    // property still gives Success, but with null data.
    if (XGetWindowProperty (display, window, property, 0, 256, False, AnyPropertyType, &type, &format,
                            &count, &remaining, &data) != Success || data == nullptr)
        return false;

    // count is a number of bytes only when format is 8, hence that test comes first.
    const auto matches = format == 8 && std::string (reinterpret_cast<const char*> (data), count) == name;
    XFree (data);
    return matches;
}

// Depth-first search that tests a window before its children. The root is depth 0 and windows at
// depth 4 are still tested but not opened further, so a match may lie up to four levels below the
// root.
Window findNamed (Display* display, Window window, const char* name, int depth)
{
    if (hasName (display, window, name))
        return window;

    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;

    if (depth > 3 || XQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return 0;

    Window found = 0;

    // The first match ends the loop, so with duplicate names the earliest in XQueryTree's order
    // wins, which is the lowest in the stacking.
    for (unsigned int i = 0; i < count && found == 0; ++i)
        found = findNamed (display, children[i], name, depth + 1);

    if (children != nullptr)
        XFree (children);

    return found;
}
} // namespace

bool xHasWindowNamed (const char* name)
{
    return xFindWindowNamed (name) != 0;
}

// Zero stands both for no display and for no match.
unsigned long xFindWindowNamed (const char* name)
{
    auto* display = getDisplay();
    return display != nullptr ? findNamed (display, DefaultRootWindow (display), name, 0) : 0;
}

bool xGetWindowOrigin (unsigned long window, int& screenX, int& screenY)
{
    auto* display = getDisplay();
    Window child = 0;

    return display != nullptr
        && XTranslateCoordinates (display, window, DefaultRootWindow (display), 0, 0, &screenX, &screenY, &child) != 0;
}

bool xIsViewable (unsigned long window)
{
    auto* display = getDisplay();
    XWindowAttributes attributes {};

    // IsViewable needs the window's ancestors to be mapped as well; a mapped window in an unmapped
    // parent counts as not viewable.
    return display != nullptr && XGetWindowAttributes (display, window, &attributes) != 0
        && attributes.map_state == IsViewable;
}

unsigned int xGetScreenPixel (int screenX, int screenY)
{
    auto* display = getDisplay();

    if (display == nullptr)
        return 0;

    auto* image = XGetImage (display, DefaultRootWindow (display), screenX, screenY, 1, 1, AllPlanes, ZPixmap);

    if (image == nullptr)
        return 0;

    // Keeps the low 24 bits, so 0xff336699 becomes 0x336699. A result of 0 can also mean that
    // nothing was read.
    const auto pixel = (unsigned int) (XGetPixel (image, 0, 0) & 0xffffffu);
    XDestroyImage (image);
    return pixel;
}

bool xRequestClose (unsigned long window)
{
    auto* display = getDisplay();

    if (display == nullptr)
        return false;

    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom (display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) XInternAtom (display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the message to the client that created the
    // window. True means it was sent; closing is up to that client.
    const auto sent = XSendEvent (display, window, False, NoEventMask, &event) != 0;
    XFlush (display);
    return sent;
}

bool xTypeKey (const char* keysymName)
{
    auto* display = getDisplay();
    const auto keysym = XStringToKeysym (keysymName);

    if (display == nullptr || keysym == NoSymbol)
        return false;

    const auto keycode = XKeysymToKeycode (display, keysym);
    // No modifier goes down with the key, so a keysym that needs Shift arrives as its unshifted
    // key.
    XTestFakeKeyEvent (display, keycode, True, CurrentTime);
    XTestFakeKeyEvent (display, keycode, False, CurrentTime);
    XFlush (display);
    return keycode != 0;
}

unsigned long xFocusedWindow()
{
    auto* display = getDisplay();

    if (display == nullptr)
        return 0;

    Window focus = 0;
    int revert = 0;
    XGetInputFocus (display, &focus, &revert);
    // Besides a window this can be None (0) or PointerRoot (1).
    return (unsigned long) focus;
}

bool xGrabScreen (int& width, int& height, std::vector<unsigned int>& pixels)
{
    auto* display = getDisplay();

    if (display == nullptr)
        return false;

    const auto root = DefaultRootWindow (display);
    XWindowAttributes attributes {};
    XGetWindowAttributes (display, root, &attributes);
    auto* image = XGetImage (display, root, 0, 0, (unsigned int) attributes.width, (unsigned int) attributes.height,
                             AllPlanes, ZPixmap);

    if (image == nullptr)
        return false;

    width = attributes.width;
    height = attributes.height;
    pixels.resize ((size_t) width * (size_t) height);

    // Rows follow each other from the top: at width 1920, the pixel at x 2, y 1 has index 1922.
    // The top byte is set to ff, which makes it an opaque ARGB value.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[(size_t) y * (size_t) width + (size_t) x] = 0xff000000u | (unsigned int) (XGetPixel (image, x, y) & 0xffffffu);

    XDestroyImage (image);
    return true;
}
} // namespace zorv::test
