#pragma once

#include <cstdint>
#include <vector>

namespace zorv::host
{
/** Reads an area of the X screen (as shown, child windows of other processes included)
    as 0xAARRGGBB pixels, row by row. False without a display or outside the screen. */
bool captureScreenArea (int x, int y, int width, int height, std::vector<uint32_t>& pixels);
} // namespace zorv::host
