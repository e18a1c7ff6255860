#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zorv::host
{
/** The pixels of an area of the X display's root window (as a person sees the screen,
    native child windows included); an invalid image without a display. */
juce::Image grabScreenArea (juce::Rectangle<int> area);

/** The pixels of an area of a native window as it shows on the screen, the area given in the
    window's own coordinates: the window's place is asked of the X server, which knows it
    whether or not the toolkit has heard yet where the window manager put it. */
juce::Image grabWindowArea (void* nativeWindow, juce::Rectangle<int> area);

/** How many colours the pixels on a grid of this step hold: an editor that has drawn its
    controls shows many, a window that has not yet been painted a few. */
size_t countColours (const juce::Image& picture, int step = 3);
} // namespace zorv::host
