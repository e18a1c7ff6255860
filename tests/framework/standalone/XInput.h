#pragma once

namespace zorv::test
{
/** Moves the X display's pointer as a user's mouse would (XTest); false when there is no
    display or no XTest extension. */
bool xMovePointer (int screenX, int screenY);
} // namespace zorv::test

namespace zorv::test
{
/** True when a top-level window (below any window manager frame) carries this name. */
bool xHasWindowNamed (const char* name);
} // namespace zorv::test
