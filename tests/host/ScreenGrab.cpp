// Kept apart from the JUCE code: the X11 headers define macros that clash with its names.
#include "tests/host/ScreenGrab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <set>

namespace zorv::host
{
// Reads the root window through a display connection opened for this call and copies it pixel by
// pixel into an RGB image. The result stays invalid when the area is empty, lies wholly off the
// screen or cannot be read.
juce::Image grabScreenArea (juce::Rectangle<int> area)
{
    if (area.isEmpty())
        return {};

    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return {};

    juce::Image result;
    const auto root = DefaultRootWindow (display);
    XWindowAttributes rootAttributes;
    XGetWindowAttributes (display, root, &rootAttributes);
    // XGetImage raises an X error for an area reaching past the root window, so the area is
    // clipped first. The picture can then be smaller than asked: x = -10 with width 100 becomes x
    // = 0 with width 90.
    area = area.getIntersection ({ 0, 0, rootAttributes.width, rootAttributes.height });

    if (! area.isEmpty())
    {
        if (auto* pixels = XGetImage (display, root, area.getX(), area.getY(), (unsigned int) area.getWidth(),
                                      (unsigned int) area.getHeight(), AllPlanes, ZPixmap))
        {
            result = juce::Image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
            const juce::Image::BitmapData out (result, juce::Image::BitmapData::writeOnly);

            for (int y = 0; y < area.getHeight(); ++y)
                for (int x = 0; x < area.getWidth(); ++x)
                {
                    // The shifts fit 8-bit channels with red at bit 16 and green at bit 8:
                    // 0x336699 gives 0x33, 0x66 and 0x99.
                    const auto p = XGetPixel (pixels, x, y);
                    out.setPixelColour (x, y, juce::Colour ((juce::uint8) ((p & pixels->red_mask) >> 16),
                                                            (juce::uint8) ((p & pixels->green_mask) >> 8),
                                                            (juce::uint8) (p & pixels->blue_mask)));
                }

            XDestroyImage (pixels);
        }
    }

    XCloseDisplay (display);
    return result;
}

// Samples from the top left corner; a 7 by 4 picture at step 3 reads six pixels. The step must be
// positive or the loops never advance. An invalid image counts 0.
size_t countColours (const juce::Image& picture, int step)
{
    std::set<juce::uint32> colours;

    for (int y = 0; y < picture.getHeight(); y += step)
        for (int x = 0; x < picture.getWidth(); x += step)
            colours.insert (picture.getPixelAt (x, y).getARGB());

    return colours.size();
}

juce::Image grabWindowArea (void* nativeWindow, juce::Rectangle<int> area)
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr || nativeWindow == nullptr)
    {
        if (display != nullptr)
            XCloseDisplay (display);
        return {};
    }

    int rootX = 0, rootY = 0;
    Window child = 0;
    // Translating the window's origin gives its place on the root: at (200, 150), an area starting
    // at (10, 20) is grabbed from (210, 170).
    const auto translated = XTranslateCoordinates (display, (Window) reinterpret_cast<juce::pointer_sized_uint> (nativeWindow),
                                                   DefaultRootWindow (display), 0, 0, &rootX, &rootY, &child);
    XCloseDisplay (display);

    return translated ? grabScreenArea (area.translated (rootX, rootY)) : juce::Image();
}
} // namespace zorv::host
