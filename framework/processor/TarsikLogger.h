#pragma once

#include <juce_core/juce_core.h>

namespace tarsik
{
/** Appends every message, time-stamped, to the user's "log.log". */
class TarsikLogger : public juce::Logger
{
public:
    TarsikLogger();
    ~TarsikLogger() override;

    void logMessage (const juce::String& message) override;

    const juce::File& getFile() const noexcept { return file; }

    /** The local-time prefix of a log line: "%d/%m/%Y %H:%M:%S ". */
    static juce::String formatTimeStamp (juce::Time time);

private:
    juce::File file;
    juce::CriticalSection lock;

    JUCE_DECLARE_NON_COPYABLE (TarsikLogger)
};
} // namespace tarsik
