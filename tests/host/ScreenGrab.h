#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zorv::host
{
/** The pixels of an area of the X display's root window (as a person sees the screen,
    native child windows included); an invalid image without a display. */
juce::Image grabScreenArea (juce::Rectangle<int> area);
} // namespace zorv::host
