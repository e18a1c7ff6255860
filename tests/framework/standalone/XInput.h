#pragma once

#include <vector>

namespace zorv::test
{
/** Real pointer input on the X display (XTest): what a user's mouse would send. Each
    returns false when there is no display or no XTest extension. */
bool xMovePointer (int screenX, int screenY);
bool xPressButton (bool down);
} // namespace zorv::test

namespace zorv::test
{
/** True when a top-level window (below any window manager frame) carries this name. */
bool xHasWindowNamed (const char* name);

/** The first top-level window found with this name (0 when none). */
unsigned long xFindWindowNamed (const char* name);

/** The screen position of a window's top-left corner, inside any window manager frame. */
bool xGetWindowOrigin (unsigned long window, int& screenX, int& screenY);

/** True when the window is mapped and its parents are too. */
bool xIsViewable (unsigned long window);

/** The colour on screen at this point as 0xRRGGBB (0 also when there is no display). */
unsigned int xGetScreenPixel (int screenX, int screenY);

/** Asks a window to close as the window manager's close button does (WM_DELETE_WINDOW). */
bool xRequestClose (unsigned long window);

/** The window that has the keyboard focus (0 when none or no display). */
unsigned long xFocusedWindow();

/** Presses and releases the key with this keysym name ("Down", "Return"). */
bool xTypeKey (const char* keysymName);

/** The whole screen as 0xAARRGGBB pixels, row by row. */
bool xGrabScreen (int& width, int& height, std::vector<unsigned int>& pixels);
} // namespace zorv::test
