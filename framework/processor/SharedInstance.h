#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace tarsik
{
/** Hands out shared ownership of one T per loaded build: created on first use,
    destroyed with its last owner, created anew by the next call after that. */
template <typename T>
class SharedInstance
{
public:
    std::shared_ptr<T> get()
    {
        const juce::SpinLock::ScopedLockType sl (lock);

        if (auto existing = instance.lock())
            return existing;

        auto created = std::make_shared<T>();
        instance = created;
        return created;
    }

private:
    juce::SpinLock lock;
    std::weak_ptr<T> instance;
};
} // namespace tarsik
