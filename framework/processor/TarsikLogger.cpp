#include "framework/processor/TarsikLogger.h"
#include "framework/processor/ProductInfo.h"

#include <iostream>

namespace tarsik
{
TarsikLogger::TarsikLogger()
{
    const auto folder = ProductInfo::getUserFolder();
    if (folder != juce::File())
        file = folder.getChildFile ("log.log");

    if (file != juce::File() && ! file.existsAsFile())
        file.create();
}

TarsikLogger::~TarsikLogger() = default;

juce::String TarsikLogger::formatTimeStamp (juce::Time time)
{
    return time.formatted ("%d/%m/%Y %H:%M:%S ");
}

void TarsikLogger::logMessage (const juce::String& message)
{
    const juce::ScopedLock sl (lock);

    if (file == juce::File())
    {
        std::cerr << message << std::endl;
        return;
    }

    // FileOutputStream appends and creates a missing file, but not missing folders.
    if (! file.getParentDirectory().isDirectory())
        file.getParentDirectory().createDirectory();

    juce::FileOutputStream out (file, 256);
    if (! out.openedOk())
        return;

    out << formatTimeStamp (juce::Time::getCurrentTime()) << message << out.getNewLineString();
}
} // namespace tarsik
