// Kept apart from JUCE's headers: Xlib's macros clash with them.
#include "XInput.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace zorv::test
{
namespace
{
Display* getDisplay()
{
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

    XTestFakeMotionEvent (display, -1, screenX, screenY, CurrentTime);
    XFlush (display);
    return true;
}

bool xPressButton (bool down)
{
    auto* display = getDisplay();

    if (display == nullptr)
        return false;

    XTestFakeButtonEvent (display, 1, down ? True : False, CurrentTime);
    XFlush (display);
    return true;
}
} // namespace zorv::test
