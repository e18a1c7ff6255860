// Writes of the log that fail once they have begun.
#include "framework/processor/ProductInfo.h"
#include "support/FullDisk.h"
#include "support/TestSupport.h"
#include "tests/framework/processor/TestProcessor.h"

#include <gtest/gtest.h>

namespace
{
using zorv::test::ScopedFileSizeLimit;

// Redirects the user folder for as long as it lives. The override is static, so the destructor
// clears it for the tests that follow.
struct ScopedUserFolder
{
    explicit ScopedUserFolder (const juce::File& userBase) { tarsik::SystemFolders::setOverrides (userBase, {}); }
    ~ScopedUserFolder() { tarsik::SystemFolders::setOverrides ({}, {}); }
};
} // namespace

TEST (FullDisk, TheLogKeepsItsWholeLinesAndTakesTheNextMessageOnceThereIsRoom)
{
    const zorv::test::ScopedTempFolder base ("appdata");
    // Declared after the temporary folder, so the override is cleared before that folder goes.
    const ScopedUserFolder folder (base.get());
    const auto log = base.get().getChildFile ("Tarsik/Zorv/log.log");

    // How the write fails: the disk fills up during it, or a folder took the file's place.
    struct Case
    {
        const char* name;
        // Makes the next write fail. A returned limit holds while the object lives; null means
        // that the failure lies in the folder and stays until mend.
        std::function<std::unique_ptr<ScopedFileSizeLimit> (const juce::File&)> fail;
        std::function<void (const juce::File&)> mend;
    };
    // Twelve bytes of room end inside the 19-character time stamp, so part of the line could be
    // written. With no room nothing can. The last case moves the text to "kept" and back.
    const Case cases[] = {
        { "disk full after a few bytes",
          [] (const juce::File& f) { return std::make_unique<ScopedFileSizeLimit> ((rlim_t) f.getSize() + 12); },
          [] (const juce::File&) {} },
        { "disk full before the first byte",
          [] (const juce::File& f) { return std::make_unique<ScopedFileSizeLimit> ((rlim_t) f.getSize()); },
          [] (const juce::File&) {} },
        { "a folder in place of the file",
          [] (const juce::File& f) { const auto kept = f.loadFileAsString(); f.deleteFile(); f.createDirectory();
                                     f.getSiblingFile ("kept").replaceWithText (kept); return nullptr; },
          [] (const juce::File& f) { f.deleteRecursively(); f.getSiblingFile ("kept").moveFileTo (f); } },
    };

    // Created after the override, so that its log goes to the temporary folder.
    TestProcessor processor; // its shared logger is JUCE's current one
    // Gives the log a whole line that a failed write could damage.
    juce::Logger::writeToLog ("first line");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto before = log.loadFileAsString();
        ASSERT_TRUE (before.endsWith ("\r\n"));
        {
            // The limit lives only in this inner block; it is gone before the log is mended and
            // read.
            const auto limit = c.fail (log);
            ASSERT_TRUE (limit == nullptr || limit->isApplied());
            juce::Logger::writeToLog ("a message that finds no room");
        }
        c.mend (log);
        EXPECT_EQ (log.loadFileAsString(), before) << "the log lost lines or kept part of one";

        juce::Logger::writeToLog ("room again");
        const auto after = log.loadFileAsString();
        EXPECT_TRUE (after.startsWith (before));
        EXPECT_TRUE (after.endsWith (" room again\r\n")) << after.substring (before.length());
        // Exactly one line was added: 19 characters of time stamp, a space, 10 of text and 2 of
        // line end make 32. A late copy of the lost message would make it longer.
        EXPECT_EQ (after.substring (before.length()).length(), juce::String ("dd/mm/yyyy hh:mm:ss room again\r\n").length());
    }
}
