/*
 * Compares periodic readings of one file's time stamp and broadcasts a change when they differ;
 * the first reading is taken at construction, so a file already there sends nothing.
 */
#include "framework/processor/FileListener.h"

namespace tarsik
{
FileListener::FileListener (const juce::File& fileToWatch)
    : file (fileToWatch),
      lastModificationTime (readModificationTime (fileToWatch))
{
    startTimer (pollIntervalMs);
}

FileListener::~FileListener()
{
    stopTimer();
}

juce::int64 FileListener::readModificationTime (const juce::File& f)
{
    // Zero stands for a missing file.
    if (f == juce::File() || ! f.exists())
        return 0;

    return f.getLastModificationTime().toMilliseconds();
}

void FileListener::timerCallback()
{
    const auto time = readModificationTime (file);

    if (time != lastModificationTime)
    {
        lastModificationTime = time;
        sendChangeMessage();
    }
}
} // namespace tarsik
