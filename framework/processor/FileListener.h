#pragma once

#include <juce_events/juce_events.h>

namespace tarsik
{
/** Watches a file's modification time, polled once a second on the message thread,
    and sends a change message whenever it differs from the last one seen (a file that
    disappears or reappears counts as a change). */
class FileListener : public juce::ChangeBroadcaster,
                     public juce::Timer
{
public:
    explicit FileListener (const juce::File& fileToWatch);
    ~FileListener() override;

    /** One poll; the timer calls it every 1000 ms. */
    void timerCallback() override;

    const juce::File& getFile() const noexcept { return file; }

    static constexpr int pollIntervalMs = 1000;

private:
    static juce::int64 readModificationTime (const juce::File& f);

    juce::File file;
    juce::int64 lastModificationTime = 0;

    JUCE_DECLARE_NON_COPYABLE (FileListener)
};
} // namespace tarsik
