// Kept apart from JUCE's headers: Xlib's macros clash with them.
#include "tests/support/XInput.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace zorv::test
{
namespace
{
// One connection, apart from JUCE's, opened at first use and shared by all functions here. A
// failure is kept as well: later calls get null without another attempt.
Display* getDisplay()
{
    static Display* display = []() -> Display*
    {
        auto* d = XOpenDisplay (nullptr);
        int event = 0, error = 0, major = 0, minor = 0;

        // Without the XTEST extension no input can be faked, so this counts as having no display,
        // for the window searches too.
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

    // The position is in physical pixels from the root's corner, and -1 means the screen the
    // pointer is on. CurrentTime is zero, which XTEST takes as no delay.
    XTestFakeMotionEvent (display, -1, screenX, screenY, CurrentTime);
    // Xlib buffers requests, so without this the motion could stay in the process. True means
    // sent, not yet handled by any window.
    XFlush (display);
    return true;
}

namespace
{
bool pressAndRelease (unsigned int button, int times)
{
    auto* display = getDisplay();

    if (display == nullptr)
        return false;

    for (int i = 0; i < times; ++i)
    {
        // Each press is released before the next, so no button is left down; zero times sends
        // nothing and still succeeds.
        XTestFakeButtonEvent (display, button, True, CurrentTime);
        XTestFakeButtonEvent (display, button, False, CurrentTime);
    }
    XFlush (display);
    return true;
}
} // namespace

bool xClick()
{
    return pressAndRelease (1, 1);
}

bool xScrollWheel (int notches)
{
    // X reports the wheel as buttons, 4 for up and 5 for down, with one click for each notch: 3
    // clicks button 4 three times, -2 clicks button 5 twice.
    return pressAndRelease (notches > 0 ? 4 : 5, std::abs (notches));
}

bool xShortClick (int timeoutMs)
{
    if (! xClick())
        return false;

    // Not null here, since xClick has just succeeded on the same connection.
    auto* display = getDisplay();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

    for (;;)
    {
        Window root = 0, child = 0;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned int mask = 0;

        // Asks the server itself whether button 1 is up again. A failed query, as with the pointer
        // on another screen, counts as not yet.
        if (XQueryPointer (display, DefaultRootWindow (display), &root, &child, &rootX, &rootY, &x, &y, &mask)
            && (mask & Button1Mask) == 0)
            return true;

        // Tested after the query, so even a timeout of 0 gets one look.
        if (std::chrono::steady_clock::now() > deadline)
            return false;

        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
}

bool xPressKeys (const std::vector<const char*>& keySymbolNames)
{
    auto* display = getDisplay();

    if (display == nullptr)
        return false;

    for (const auto* name : keySymbolNames)
    {
        // A code of 0 means that no key of the current keyboard mapping gives the symbol.
        const auto code = XKeysymToKeycode (display, XStringToKeysym (name));

        if (code == 0)
            return false;

        // Keys go down and up one at a time with no modifier held, so a list of names is a
        // sequence and not a chord.
        XTestFakeKeyEvent (display, code, True, CurrentTime);
        XTestFakeKeyEvent (display, code, False, CurrentTime);
    }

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

    // The length counts units of 32 bits, so up to 1024 bytes are read. A window without the
    // property gives Success with null data, which is no match.
    if (XGetWindowProperty (display, window, property, 0, 256, False, AnyPropertyType, &type, &format,
                            &count, &remaining, &data) != Success || data == nullptr)
        return false;

    // Format 8 makes count a number of bytes. The whole name has to be equal, not just its start.
    const auto matches = format == 8 && std::string (reinterpret_cast<const char*> (data), count) == name;
    XFree (data);
    return matches;
}

// Goes depth first and tests a window before its children, so the first match wins.
Window findNamed (Display* display, Window window, const char* name, int depth)
{
    if (hasName (display, window, name))
        return window;

    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;

    // The root is depth 0, so windows down to depth 4 are tested by name, but those at 4 are not
    // searched further. A window that vanishes meanwhile has no children here, provided the error
    // handler in place tolerates BadWindow.
    if (depth > 3 || XQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return 0;

    Window found = 0;

    for (unsigned int i = 0; i < count && found == 0; ++i)
        found = findNamed (display, children[i], name, depth + 1);

    if (children != nullptr)
        XFree (children);

    return found;
}
} // namespace

bool xHasWindowNamed (const char* name)
{
    auto* display = getDisplay();
    // Hidden windows count too, unlike in xShownWindowNamed.
    return display != nullptr && findNamed (display, DefaultRootWindow (display), name, 0) != 0;
}

std::optional<XScreenArea> xShownWindowNamed (const char* name)
{
    auto* display = getDisplay();
    const auto window = display != nullptr ? findNamed (display, DefaultRootWindow (display), name, 0) : 0;
    XWindowAttributes attributes {};

    // Only the first window found is judged: if it is hidden, no other of the same name is tried.
    if (window == 0 || XGetWindowAttributes (display, window, &attributes) == 0 || attributes.map_state != IsViewable)
        return {};

    int x = 0, y = 0;
    Window child = 0;

    // Taken from the root, as the attributes' position is relative to a parent that may be a
    // frame.
    if (! XTranslateCoordinates (display, window, DefaultRootWindow (display), 0, 0, &x, &y, &child))
        return {};

    return XScreenArea { x, y, attributes.width, attributes.height };
}
} // namespace zorv::test
