// Kept apart from the JUCE code: the X11 headers define macros that clash with its names.
#include "tests/support/XErrorHandling.h"

#include <X11/Xlib.h>

#include <dlfcn.h>

namespace zorv::test
{
namespace
{
using SetErrorHandler = XErrorHandler (*) (XErrorHandler);

XErrorHandler previousHandler = nullptr;

int handleError (Display* display, XErrorEvent* event)
{
    if (event->error_code == BadWindow)
        return 0;

    return previousHandler != nullptr ? previousHandler (display, event) : 0;
}
} // namespace

void tolerateVanishedWindows()
{
    // libX11 is loaded at run time, as JUCE loads it: no link-time dependency.
    auto* library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL);
    if (library == nullptr)
        return;

    if (auto* setHandler = reinterpret_cast<SetErrorHandler> (dlsym (library, "XSetErrorHandler")))
    {
        const auto previous = setHandler (handleError);
        if (previous != handleError)
            previousHandler = previous;
    }
}
} // namespace zorv::test
