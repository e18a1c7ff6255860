#pragma once

#include <string>

namespace zorv::test
{
/** Keeps X errors about windows that are already gone (BadWindow) from ending the test
    process: outside a JUCE application nothing replaces Xlib's default handler, which exits,
    and windows of other processes on the display may vanish while this one asks about
    them. Other X errors still go to the previous handler, but while a RecordedXErrors
    exists. Does nothing without libX11. */
void tolerateVanishedWindows();

/** While one exists (one at a time), the X errors other than BadWindow that any connection
    of the process gets are kept here instead of ending the process. */
class RecordedXErrors
{
public:
    RecordedXErrors();
    ~RecordedXErrors();

    /** The errors so far, one a line, as Xlib names them (empty when there were none). */
    std::string describe() const;

    RecordedXErrors (const RecordedXErrors&) = delete;
    RecordedXErrors& operator= (const RecordedXErrors&) = delete;
};
} // namespace zorv::test
