#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <typeinfo>
#include <vector>

namespace zorv::test
{
/** The interval a timer runs at as the message loop sees it: 0 when it is stopped. */
inline int runningInterval (const juce::Timer& timer)
{
    return timer.isTimerRunning() ? timer.getTimerInterval() : 0;
}

/** A timer base of T, also one that T keeps private (a C-style cast may name it). */
template <typename T>
const juce::Timer& timerOf (const T& object)
{
    return *(const juce::Timer*) &object;
}

/** Every timer in a component tree by the component's type name: the public timer bases, and
    those of the listed types, which keep theirs private. */
template <typename... PrivateTimers>
std::map<juce::String, std::vector<int>> runningTimers (juce::Component& root)
{
    std::map<juce::String, std::vector<int>> timers;

    std::function<void (juce::Component&)> visit = [&] (juce::Component& component)
    {
        const juce::Timer* timer = dynamic_cast<const juce::Timer*> (&component);
        ((timer == nullptr && dynamic_cast<PrivateTimers*> (&component) != nullptr
              ? (void) (timer = &timerOf (*dynamic_cast<PrivateTimers*> (&component)))
              : (void) 0), ...);

        if (timer != nullptr)
            timers[typeid (component).name()].push_back (runningInterval (*timer));

        for (auto* child : component.getChildren())
            visit (*child);
    };

    visit (root);
    return timers;
}

/** Lets the message loop run, timers included, for about this long. */
inline void runMessageLoopFor (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}
} // namespace zorv::test
