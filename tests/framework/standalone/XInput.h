#pragma once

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
} // namespace zorv::test
