#include "framework/processor/MessageThreadHold.h"

namespace tarsik
{
ScopedMessageThreadHold::ScopedMessageThreadHold (juce::AudioProcessor::WrapperType wrapper)
{
    if (wrapper != juce::AudioProcessor::wrapperType_VST3)
        return;

    // Once the wrapper's message thread has ended, its loop refuses messages and the lock
    // returns at once, not gained, rather than waiting.
    if (auto* messageManager = juce::MessageManager::getInstanceWithoutCreating())
        if (! messageManager->currentThreadHasLockedMessageManager())
            lock.emplace();
}
} // namespace tarsik
