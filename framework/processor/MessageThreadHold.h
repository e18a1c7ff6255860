#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace tarsik
{
/** Holds JUCE's message thread for its scope when a host's own thread makes or deletes a
    processor while a message loop runs beside it, as under JUCE's VST3 wrapper on Linux,
    which runs a message thread of its own. The parameter state's timer and the processor's
    components run on that thread, and must not see the processor half made or half deleted.

    It holds nothing on the message thread itself, nor for the other wrappers: they make and
    delete the processor on the message thread or under its lock already, or run no message
    loop at all (the AAX layer), where waiting for the loop would never end. */
class ScopedMessageThreadHold
{
public:
    explicit ScopedMessageThreadHold (juce::AudioProcessor::WrapperType wrapper);

private:
    std::optional<juce::MessageManagerLock> lock;

    JUCE_DECLARE_NON_COPYABLE (ScopedMessageThreadHold)
};
} // namespace tarsik
