#pragma once

#include <memory>
#include <string>

namespace zorv::host
{
/** A host's top-level window made with Xlib alone, on its own connection to the display, as
    GTK and Qt hosts make theirs: the window manager manages it, and when it is given the
    focus (WM_TAKE_FOCUS, which the window manager sends at a click into the window) it puts
    the keyboard on a focus window of its own, outside any window embedded in it. The owner
    runs `handleEvents` whenever the connection has data (`getConnectionNumber`). */
class X11HostWindow
{
public:
    /** Null without a display. */
    static std::unique_ptr<X11HostWindow> create (const std::string& title, int width, int height);
    ~X11HostWindow();

    unsigned long getWindow() const noexcept { return window; }
    int getConnectionNumber() const;

    void setSize (int width, int height);

    /** Handles every event the connection holds. */
    void handleEvents();

    /** Where the window's own point (x, y) shows on the screen; false when the window system
        cannot say. */
    bool toScreen (int& x, int& y) const;

private:
    X11HostWindow() = default;

    void* display = nullptr;
    unsigned long window = 0, focusWindow = 0;
    unsigned long protocolsAtom = 0, takeFocusAtom = 0;
};
} // namespace zorv::host
