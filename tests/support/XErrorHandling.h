#pragma once

namespace zorv::test
{
/** Keeps X errors about windows that are already gone (BadWindow) from ending the test
    process: outside a JUCE application nothing replaces Xlib's default handler, which exits,
    and windows of other processes on the display may vanish while this one asks about
    them. Other X errors still go to the previous handler. Does nothing without libX11. */
void tolerateVanishedWindows();
} // namespace zorv::test
