// Kept apart from the JUCE code: the X11 headers define macros that clash with its names.
#include "tests/support/XErrorHandling.h"

#include <X11/Xlib.h>

#include <dlfcn.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace zorv::test
{
namespace
{
/** libX11 is loaded at run time, as JUCE loads it: no link-time dependency. */
template <typename Function>
Function* findX11 (const char* name)
{
    // Opened once and kept for the life of the process. If the library is already loaded, this
    // yields the same copy, so a handler set through it also covers JUCE's connections.
    static auto* library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL);
    return library != nullptr ? reinterpret_cast<Function*> (dlsym (library, name)) : nullptr;
}

// The text is fetched when the error arrives, but the request stays as numbers: naming it can take
// round trips to the server, which an error handler must not make.
struct Recorded
{
    std::string text;
    int request = 0, minor = 0;
};

// Must never be handleError itself, or an error passed on would call it without end.
XErrorHandler previousHandler = nullptr;

// Xlib calls the handler on whichever thread reads a connection.
std::mutex recordedLock;
// Read and written under recordedLock, together with the list below.
bool recording = false;
std::vector<Recorded> recorded;

// BadWindow is dropped first, even while recording; other errors are kept while recording and
// passed on otherwise. The lock is released before the previous handler runs, as that one may not
// return.
int handleError (Display* display, XErrorEvent* event)
{
    if (event->error_code == BadWindow)
        return 0;

    {
        const std::lock_guard<std::mutex> lock (recordedLock);
        if (recording)
        {
            char text[128] = {};
            if (auto* getText = findX11<decltype (XGetErrorText)> ("XGetErrorText"))
                getText (display, event->error_code, text, (int) sizeof (text));
            recorded.push_back ({ text, event->request_code, event->minor_code });
            return 0;
        }
    }

    return previousHandler != nullptr ? previousHandler (display, event) : 0;
}

/** The request's name from Xlib's error database, as its default handler prints it:
    "X_ShmPutImage" for an extension's, "X_CreateWindow" for a core one. */
std::string nameRequest (Display* display, int request, int minor)
{
    auto* lookUp = findX11<decltype (XGetErrorDatabaseText)> ("XGetErrorDatabaseText");
    auto* list = findX11<decltype (XListExtensions)> ("XListExtensions");
    auto* query = findX11<decltype (XQueryExtension)> ("XQueryExtension");
    auto* freeList = findX11<decltype (XFreeExtensionList)> ("XFreeExtensionList");
    auto key = std::to_string (request);

    // Core requests are found in the database by number, so 1 stays "1". Numbers from 128 up are
    // given to extensions by the server, so the owner has to be looked up: if MIT-SHM has 130,
    // request 130 with minor 3 becomes "MIT-SHM.3".
    if (request >= 128 && list != nullptr && query != nullptr && freeList != nullptr)
    {
        int count = 0;
        auto** names = list (display, &count);
        for (int i = 0; i < count; ++i)
        {
            int major = 0, firstEvent = 0, firstError = 0;
            if (query (display, names[i], &major, &firstEvent, &firstError) && major == request)
                key = std::string (names[i]) + "." + std::to_string (minor);
        }
        if (names != nullptr)
            freeList (names);
    }

    char name[128] = {};
    // The empty default leaves the name empty for a key the database lacks, and the result is then
    // the key itself, as in "request 130".
    if (lookUp != nullptr)
        lookUp (display, "XRequest", key.c_str(), "", name, (int) sizeof (name));
    return name[0] != 0 ? std::string (name) : "request " + key;
}
} // namespace

void tolerateVanishedWindows()
{
    if (auto* setHandler = findX11<decltype (XSetErrorHandler)> ("XSetErrorHandler"))
    {
        const auto previous = setHandler (handleError);
        // On a repeated call the handler replaced is often handleError, and storing that would
        // lose the real previous one.
        if (previous != handleError)
            previousHandler = previous;
    }
}

RecordedXErrors::RecordedXErrors()
{
    // Repeated for each recording, since other code may have set its own handler in the meantime;
    // that one then becomes the previous handler.
    tolerateVanishedWindows();
    const std::lock_guard<std::mutex> lock (recordedLock);
    recording = true;
    recorded.clear();
}

RecordedXErrors::~RecordedXErrors()
{
    // Only the recording ends. The handler stays installed, so vanished windows remain tolerated.
    const std::lock_guard<std::mutex> lock (recordedLock);
    recording = false;
    recorded.clear();
}

std::string RecordedXErrors::describe() const
{
    std::vector<Recorded> errors;
    {
        // The lock must not be held further down: the calls to the server there can raise errors
        // themselves, and handleError would then wait for this same mutex on this same thread.
        const std::lock_guard<std::mutex> lock (recordedLock);
        errors = recorded;
    }
    if (errors.empty())
        return {};

    auto* open = findX11<decltype (XOpenDisplay)> ("XOpenDisplay");
    auto* close = findX11<decltype (XCloseDisplay)> ("XCloseDisplay");
    // A connection of its own, as the one that got the error may be closed by now. If it cannot be
    // opened, requests are given by number alone.
    auto* display = open != nullptr ? open (nullptr) : nullptr;

    // Each kind of error once, in the order they came, with how often it came.
    std::vector<std::pair<std::string, int>> kinds;
    for (const auto& error : errors)
    {
        const auto line = error.text + " on " + (display != nullptr ? nameRequest (display, error.request, error.minor)
                                                                    : "request " + std::to_string (error.request));
        auto kind = std::find_if (kinds.begin(), kinds.end(), [&] (const auto& k) { return k.first == line; });
        if (kind == kinds.end())
            kinds.emplace_back (line, 1);
        else
            ++kind->second;
    }

    std::string result;
    // Three equal errors and then a different one give two lines, the first ending in "(3 times)".
    for (const auto& [line, count] : kinds)
        result += line + (count > 1 ? " (" + std::to_string (count) + " times)" : std::string()) + "\n";

    if (display != nullptr && close != nullptr)
        close (display);
    return result;
}
} // namespace zorv::test
