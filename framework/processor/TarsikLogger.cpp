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
    const auto line = formatTimeStamp (juce::Time::getCurrentTime()) + message;

    if (file == juce::File())
    {
        std::cerr << "(no log folder) " << line << std::endl;
        return;
    }

    // FileOutputStream creates a missing file, but not its folders.
    file.getParentDirectory().createDirectory();

    juce::FileOutputStream out (file, 256);

    if (out.openedOk())
    {
        const auto start = out.getPosition();
        out << line << out.getNewLineString();
        out.flush();

        // Another process may have added its lines since: only a file that ends short of
        // this line's end has been cut.
        if (out.getStatus().wasOk() && file.getSize() >= out.getPosition())
            return;

        // A full disk cuts the line short without an error: the log keeps whole lines only.
        out.setPosition (start);
        out.truncate();
    }

    std::cerr << "(cannot write " << file.getFullPathName() << ") " << line << std::endl;
}
} // namespace tarsik
