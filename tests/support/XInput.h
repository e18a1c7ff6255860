#pragma once

#include <optional>
#include <vector>

namespace zorv::test
{
/** Moves the X display's pointer as a user's mouse would (XTest); false when there is no
    display or no XTest extension. */
bool xMovePointer (int screenX, int screenY);

/** Presses and releases the first mouse button where the pointer is (XTest). */
bool xClick();

/** Turns the mouse wheel where the pointer is by this many notches (XTest buttons 4 and 5):
    away from the user (up) when positive, towards when negative. */
bool xScrollWheel (int notches);

/** A short click, while the application is busy: presses and releases the first mouse
    button where the pointer is, and returns once the display has carried out the release
    (a window manager may hold the press for its own handling first) without running this
    process's message loop, so that the application gets press and release in one batch,
    as a host that handles its windows' events only now and then gives them. False without
    a display or when the button is still down after `timeoutMs`. */
bool xShortClick (int timeoutMs = 30000);

/** Presses and releases the keys of these key symbols' names ("a", "Return", "Down"), one
    after another, as a keyboard would (XTest). */
bool xPressKeys (const std::vector<const char*>& keySymbolNames);
} // namespace zorv::test

namespace zorv::test
{
struct XScreenArea
{
    int x = 0, y = 0, width = 0, height = 0;
};

/** True when a top-level window (below any window manager frame) carries this name. */
bool xHasWindowNamed (const char* name);

/** Where the window of this name shows on the screen, while it is shown (viewable). */
std::optional<XScreenArea> xShownWindowNamed (const char* name);
} // namespace zorv::test
