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
