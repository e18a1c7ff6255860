#pragma once

#include "tests/support/WindowSystem.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <initializer_list>
#include <memory>
#include <typeinfo>

namespace zorv::test
{
/** Runs the message loop, the window system's events included, until the condition holds or
    the time is up; returns whether it held. The default deadline is generous: it is there for
    a condition that never comes, not to time a slow one.
*/
template <typename Condition>
bool waitUntil (Condition&& condition, int timeoutMs = 30000)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    for (;;)
    {
        handleWindowSystemEvents();

        if (condition())
            return true;

        if (juce::Time::getMillisecondCounter() > deadline)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
}

/** Waits until every message posted to the message thread so far has been delivered. */
inline ::testing::AssertionResult runPostedMessages()
{
    auto delivered = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([delivered] { *delivered = true; });

    if (waitUntil ([&] { return *delivered; }))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "the posted messages were never delivered";
}

/** Waits until every timer of the application whose period is this long or shorter has fired
    at least once from now on (a witness timer of that period, started now, fires twice first),
    and the messages they posted have been delivered.
*/
inline ::testing::AssertionResult letTimersRun (int periodMs)
{
    struct Witness : juce::Timer
    {
        void timerCallback() override { ++calls; }
        int calls = 0;
    };

    Witness witness;
    witness.startTimer (periodMs);

    if (waitUntil ([&] { return witness.calls >= 2; }))
        return runPostedMessages();

    return ::testing::AssertionFailure() << "timers of " << periodMs << " ms never ran";
}

/** A user's mouse and keys, for windows on the display.

    A gesture starts with the display's own pointer moved to where it acts, and waits until the
    application has handled what the window system said of that move: menus and buttons read
    the pointer's live position. Its presses, drags and releases then reach the window's peer as
    the window system's event handler passes them on, one after another with no message loop in
    between, so that nothing the window system says can come between them. The events carry
    their own clock: 10 ms apart within a gesture, a second apart between gestures, so that no
    machine speed makes or breaks a double click or a long press.
*/
class UserInput
{
public:
    using Mods = juce::ModifierKeys;

    /** Brings the window that holds the component to the front with the keyboard focus, and
        waits until the application knows it is in the foreground: an open menu closes itself
        while the application believes it is not.
    */
    static ::testing::AssertionResult focus (juce::Component& inWindow)
    {
        juce::Component::SafePointer<juce::Component> window (inWindow.getTopLevelComponent());

        if (window->getPeer() == nullptr)
            return ::testing::AssertionFailure() << describe (*window) << " is not on the screen";

        auto lastAsked = juce::Time::getMillisecondCounter() - 1000;

        if (waitUntil ([&]
            {
                if (window == nullptr || window->getPeer() == nullptr)
                    return true;

                if (juce::Process::isForegroundProcess() && window->getPeer()->isFocused())
                    return true;

                // The window manager takes its time: ask again now and then.
                if (juce::Time::getMillisecondCounter() - lastAsked > 500)
                {
                    lastAsked = juce::Time::getMillisecondCounter();
                    window->toFront (true);
                }

                return false;
            }))
        {
            if (window == nullptr || window->getPeer() == nullptr)
                return ::testing::AssertionFailure() << "the window left the screen";

            return ::testing::AssertionSuccess();
        }

        return ::testing::AssertionFailure() << describe (*window) << " never got the keyboard focus";
    }

    /** Moves the pointer to a point of the target, in its own coordinates, holding the keys. */
    ::testing::AssertionResult moveTo (juce::Component& target, juce::Point<int> local, Mods keys = {})
    {
        if (target.getPeer() == nullptr || ! target.isShowing())
            return ::testing::AssertionFailure() << describe (target) << " is not showing";

        // The pointer goes where the window system has the window, once JUCE has it there too.
        juce::Component::SafePointer<juce::Component> safeTarget (&target);
        const auto placed = waitUntil ([&]
        {
            return safeTarget == nullptr || safeTarget->getPeer() == nullptr || isPlacedOnScreen (*safeTarget->getPeer());
        });

        auto* peer = safeTarget != nullptr ? safeTarget->getPeer() : nullptr;

        if (peer == nullptr)
            return ::testing::AssertionFailure() << "the target left the screen";

        if (! placed)
            return ::testing::AssertionFailure() << describe (target) << " never took its place on the screen: JUCE has its window at "
                                                 << peer->getBounds().toString() << ", the window system at "
                                                 << windowSystemPosition (*peer).value_or (juce::Point<int> (-1, -1)).toString();

        const auto inPeer = peer->getComponent().getLocalPoint (&target, local);
        const auto onScreen = peer->localToGlobal (inPeer.toFloat()).roundToInt();

        juce::Desktop::setMousePosition (onScreen);

        if (! waitUntil ([&] { return juce::Desktop::getMousePosition() == onScreen; }))
            return ::testing::AssertionFailure() << "the pointer never got to " << onScreen.toString();

        if (safeTarget == nullptr || safeTarget->getPeer() != peer)
            return ::testing::AssertionFailure() << "the target left the screen";

        startGesture();
        send (*peer, inPeer, keys);

        auto* under = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
        auto* expected = peer->getComponent().getComponentAt (inPeer);

        if (under != expected)
            return ::testing::AssertionFailure() << "the pointer at " << onScreen.toString() << " is over "
                                                 << (under != nullptr ? describe (*under) : "nothing") << ", not "
                                                 << (expected != nullptr ? describe (*expected) : "nothing");

        return ::testing::AssertionSuccess();
    }

    /** Presses and releases a button at a point of the target. */
    ::testing::AssertionResult click (juce::Component& target, juce::Point<int> local, Mods keys = {},
                                      int button = Mods::leftButtonModifier)
    {
        auto moved = moveTo (target, local, keys);

        if (! moved)
            return moved;

        press (target, local, keys, button);
        release (target, local, keys);
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult click (juce::Component& target) { return click (target, target.getLocalBounds().getCentre()); }

    ::testing::AssertionResult rightClick (juce::Component& target, juce::Point<int> local)
    {
        return click (target, local, {}, Mods::rightButtonModifier);
    }

    /** Two clicks at the same point, the second 100 ms after the first. */
    ::testing::AssertionResult doubleClick (juce::Component& target, juce::Point<int> local, Mods keys = {})
    {
        auto first = click (target, local, keys);

        if (! first)
            return first;

        eventTime += 80;
        press (target, local, keys);
        release (target, local, keys);
        return ::testing::AssertionSuccess();
    }

    /** Presses at a point of the target, drags through the others and releases at the last. */
    ::testing::AssertionResult drag (juce::Component& target, juce::Point<int> from,
                                     std::initializer_list<juce::Point<int>> through, Mods keys = {})
    {
        auto moved = moveTo (target, from, keys);

        if (! moved)
            return moved;

        press (target, from, keys);
        auto last = from;

        for (auto point : through)
        {
            dragTo (target, point, keys);
            last = point;
        }

        release (target, last, keys);
        return ::testing::AssertionSuccess();
    }

    /** The parts of a gesture, after a moveTo. */
    void press (juce::Component& target, juce::Point<int> local, Mods keys = {}, int button = Mods::leftButtonModifier)
    {
        sendWithinGesture (target, local, keys.withFlags (button));
    }

    void dragTo (juce::Component& target, juce::Point<int> local, Mods keys = {}, int button = Mods::leftButtonModifier)
    {
        sendWithinGesture (target, local, keys.withFlags (button));
    }

    /** The pointer itself ends where the button goes up: a button takes a click only while
        the live pointer is over it. */
    void release (juce::Component& target, juce::Point<int> local, Mods keys = {})
    {
        if (auto* peer = target.getPeer())
            juce::Desktop::setMousePosition (peer->localToGlobal (peer->getComponent().getLocalPoint (&target, local).toFloat()).roundToInt());

        sendWithinGesture (target, local, keys);
        juce::ModifierKeys::currentModifiers = {};
    }

    /** A key press, as the window system hands it to the focused window. */
    static bool key (juce::Component& inWindow, const juce::KeyPress& keyPress)
    {
        auto* peer = inWindow.getPeer();
        return peer != nullptr && peer->handleKeyPress (keyPress);
    }

    static void type (juce::Component& inWindow, const juce::String& text)
    {
        for (auto character : text)
            key (inWindow, juce::KeyPress ((int) character, {}, character));
    }

    /** Opens nothing itself: chooses an item of the menu that is open now, through its
        submenus, with the pointer. An item is known by its text. Waits out the quarter of a
        second in which a new menu takes no choice, by JUCE's own clock, without running the
        message loop: an open menu closes itself if it hears that the application lost the
        focus, which a window manager may take for a moment. The choice is the menu's to
        deliver: wait for its effect.
    */
    ::testing::AssertionResult choose (const juce::StringArray& path)
    {
        for (int i = 0; i < path.size(); ++i)
        {
            juce::Component* item = nullptr;

            if (! waitUntil ([&] { return (item = findMenuItem (path[i])) != nullptr; }))
                return ::testing::AssertionFailure() << "no menu item \"" << path[i] << "\" showed";

            const auto seen = juce::Time::getMillisecondCounter();
            juce::Component::SafePointer<juce::Component> safeItem (item);
            auto moved = moveTo (*item, item->getLocalBounds().getCentre());

            if (! moved)
                return moved;

            if (i < path.size() - 1)
                continue; // its submenu opens while the pointer rests on it

            while (juce::Time::getMillisecondCounter() <= seen + 250)
                juce::Thread::sleep (5);

            if (safeItem == nullptr || findMenuItem (path[i]) != item)
                return ::testing::AssertionFailure() << "the menu closed before \"" << path[i] << "\" could be chosen";

            press (*item, item->getLocalBounds().getCentre());
            release (*item, item->getLocalBounds().getCentre());
        }

        return ::testing::AssertionSuccess();
    }

    /** The showing menu item with this text, in any open menu. */
    static juce::Component* findMenuItem (const juce::String& text)
    {
        auto& desktop = juce::Desktop::getInstance();

        for (int i = desktop.getNumComponents(); --i >= 0;)
            if (auto* found = findMenuItemIn (*desktop.getComponent (i), text))
                return found;

        return nullptr;
    }

    juce::int64 eventTime = juce::Time::currentTimeMillis();

private:
    static juce::String describe (const juce::Component& c)
    {
        const auto name = c.getName().isNotEmpty() ? c.getName() : c.getTitle();
        return "the " + juce::String (typeid (c).name()) + (name.isNotEmpty() ? " \"" + name + "\"" : juce::String())
             + " at " + c.getScreenBounds().toString();
    }

    static juce::Component* findMenuItemIn (juce::Component& c, const juce::String& text)
    {
        if (! c.isShowing())
            return nullptr;

        if (auto* handler = c.getAccessibilityHandler())
            if (handler->getRole() == juce::AccessibilityRole::menuItem && handler->getTitle() == text)
                return &c;

        for (auto* child : c.getChildren())
            if (auto* found = findMenuItemIn (*child, text))
                return found;

        return nullptr;
    }

    /** A gesture's first event comes a second after the last gesture's, and never before now. */
    void startGesture() { eventTime = juce::jmax (eventTime + 1000, juce::Time::currentTimeMillis()); }

    void sendWithinGesture (juce::Component& target, juce::Point<int> local, Mods mods)
    {
        if (auto* peer = target.getPeer())
            send (*peer, peer->getComponent().getLocalPoint (&target, local), mods);
        else
            ADD_FAILURE() << describe (target) << " left the screen during a gesture";
    }

    void send (juce::ComponentPeer& peer, juce::Point<int> inPeer, Mods mods)
    {
        eventTime += 10;
        // What the window system's event handler records before it passes an event on.
        juce::ModifierKeys::currentModifiers = mods;
        peer.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inPeer.toFloat(), mods,
                               juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, eventTime);
    }
};
} // namespace zorv::test
