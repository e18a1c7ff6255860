// Kept apart from JUCE: Xlib's macros clash with JUCE's names.
#include "tests/host/ScreenCapture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace zorv::host
{
// Uses a display connection of its own for each call and copies the area from the root window in
// one request, then unpacks it row by row. An empty area or a missing display gives false.
bool captureScreenArea (int x, int y, int width, int height, std::vector<uint32_t>& pixels)
{
    if (width <= 0 || height <= 0)
        return false;

    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;

    XSync (display, False);
    XImage* image = XGetImage (display, DefaultRootWindow (display), x, y, (unsigned) width, (unsigned) height,
                               AllPlanes, ZPixmap);
    bool ok = false;

    if (image != nullptr)
    {
        // Sized only once the image is in hand, so a failed call leaves the caller's vector as it
        // was.
        pixels.resize ((size_t) width * (size_t) height);

        // The low 24 bits are kept and alpha is forced to opaque: 0x00123456 becomes 0xff123456.
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
                pixels[(size_t) row * (size_t) width + (size_t) column]
                    = 0xff000000u | (uint32_t) (XGetPixel (image, column, row) & 0xffffffu);

        XDestroyImage (image);
        ok = true;
    }

    XCloseDisplay (display);
    return ok;
}
} // namespace zorv::host
