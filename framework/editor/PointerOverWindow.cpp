// The X headers come in through JUCE's own, with its handling of their macros: this file
// builds without the precompiled headers.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "framework/editor/PointerOverWindow.h"

#include <optional>

namespace tarsik
{
#if JUCE_LINUX || JUCE_BSD
namespace
{
/** Where the pointer is in the window's native window, in the window system's pixels, when
    that window is the innermost one the pointer is over; unset otherwise. */
std::optional<juce::Point<int>> pointerInNativeWindow (juce::ComponentPeer& peer)
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr && windowSystem->isX11Available() ? windowSystem->getDisplay() : nullptr;
    if (display == nullptr)
        return {};

    auto* x = juce::X11Symbols::getInstance();
    const auto own = (::Window) (juce::pointer_sized_uint) peer.getNativeHandle();
    juce::XWindowSystemUtilities::ScopedXLock xLock;

    ::Window root = 0, child = 0;
    int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
    unsigned int mask = 0;

    // Cheap first: outside the window's own area it cannot be over it.
    ::Window geometryRoot = 0;
    int left = 0, top = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;
    if (! x->xQueryPointer (display, own, &root, &child, &rootX, &rootY, &windowX, &windowY, &mask)
        || ! x->xGetGeometry (display, (::Drawable) own, &geometryRoot, &left, &top, &width, &height, &border, &depth)
        || windowX < 0 || windowY < 0 || windowX >= (int) width || windowY >= (int) height)
        return {};

    // Then down from the root to the innermost window under the pointer.
    auto current = root;
    for (;;)
    {
        if (! x->xQueryPointer (display, current, &root, &child, &rootX, &rootY, &windowX, &windowY, &mask))
            return {};
        if (child == 0)
            break;
        current = child;
    }

    if (current != own)
        return {};
    return juce::Point<int> (windowX, windowY);
}
} // namespace
#endif

juce::Component* findComponentUnderPointer (juce::Component& window)
{
    auto mouse = juce::Desktop::getInstance().getMainMouseSource();
    auto* underMouse = mouse.getComponentUnderMouse();
    auto* own = underMouse != nullptr && underMouse->getTopLevelComponent() == &window ? underMouse : nullptr;

   #if JUCE_LINUX || JUCE_BSD
    auto* peer = window.getPeer();
    if (mouse.isDragging() || peer == nullptr)
        return own;

    const auto inNative = pointerInNativeWindow (*peer);
    if (! inNative.has_value())
        return nullptr;

    // As JUCE's mouse source maps a point of the peer into its component.
    const auto inPeer = inNative->toFloat() / (float) peer->getPlatformScaleFactor();
    return window.getComponentAt (inPeer / window.getDesktopScaleFactor());
   #else
    return own;
   #endif
}

EmbeddedWindowToFront::EmbeddedWindowToFront (juce::Component& w) : window (w)
{
    juce::Desktop::getInstance().addGlobalMouseListener (this);
}

EmbeddedWindowToFront::~EmbeddedWindowToFront()
{
    juce::Desktop::getInstance().removeGlobalMouseListener (this);
}

void EmbeddedWindowToFront::bringToFrontIfPointerOver()
{
   #if JUCE_LINUX || JUCE_BSD
    auto& desktop = juce::Desktop::getInstance();
    auto* peer = window.getPeer();
    if (peer == nullptr || desktop.getMainMouseSource().isDragging())
        return;

    // Cheap first: only a visible window after this one in the order can be taken to cover it.
    bool behindAnother = false;
    for (int i = desktop.getNumComponents(); --i >= 0 && ! behindAnother;)
    {
        auto* other = desktop.getComponent (i);
        if (other == &window)
            break;
        behindAnother = other->isVisible();
    }

    if (behindAnother && pointerInNativeWindow (*peer).has_value())
        peer->handleBroughtToFront();
   #endif
}
} // namespace tarsik
