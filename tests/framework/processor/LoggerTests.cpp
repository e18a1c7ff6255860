/*
 * Tests the file logger, the holder that shares one object between owners, and the logger that
 * processors share. The file tests point the user folder at a temporary directory, log through a
 * TarsikLogger and read the file back, taking each line apart as a 20-character stamp, the message
 * and a CRLF. When no file can be written, the message is looked for in a capture of descriptor 2
 * instead. The folder overrides, stderr and JUCE's current logger are process-wide, so a test that
 * changes one puts it back before it ends.
 */
#include "framework/processor/ProductInfo.h"
#include "framework/processor/SharedInstance.h"
#include "framework/processor/TarsikLogger.h"
#include "support/TestSupport.h"
#include "tests/framework/processor/TestProcessor.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <set>
#include <thread>
#include <unistd.h>

namespace
{
// Declare it after the temporary folder and before the logger: destruction runs in reverse, so the
// override outlasts the logger and is cleared before the folder object goes.
struct ScopedUserFolder
{
    explicit ScopedUserFolder (const juce::File& userBase) { tarsik::SystemFolders::setOverrides (userBase, {}); }
    ~ScopedUserFolder() { tarsik::SystemFolders::setOverrides ({}, {}); }
};

juce::File logFileBelow (const juce::File& base)
{
    return base.getChildFile ("Tarsik").getChildFile ("Zorv").getChildFile ("log.log");
}

/** Everything written to stderr while it lives. */
class StderrCapture
{
public:
    StderrCapture() : file (juce::File::createTempFile ("stderr"))
    {
        std::cerr.flush();
        // Keeps a second descriptor for the real stderr, since the dup2 below closes descriptor 2
        // and finish() needs a way back.
        saved = dup (2);
        const auto fd = open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Redirecting the descriptor rather than the std::cerr buffer also catches output written
        // through C stdio or write(). Descriptor 2 then keeps the file open, so fd can be closed.
        dup2 (fd, 2);
        close (fd);
    }

    // Call this once per capture: it restores stderr, and it closes the saved descriptor and
    // deletes the file on the way out.
    juce::String finish()
    {
        // Text still buffered must reach the file before descriptor 2 points back at the real
        // stderr.
        std::cerr.flush();
        dup2 (saved, 2);
        close (saved);
        const auto text = file.loadFileAsString();
        file.deleteFile();
        return text;
    }

private:
    juce::File file;
    int saved = -1;
};

bool isTimeStamp (const juce::String& text)
{
    // dd/mm/yyyy hh:mm:ss followed by one space
    if (text.length() != 20 || text[19] != ' ')
        return false;
    // A 'd' in the pattern accepts any digit and other characters must match exactly. Only the
    // shape is checked, so 99/99/9999 99:99:99 would pass.
    for (int i = 0; i < 19; ++i)
    {
        const auto expected = juce::String ("dd/dd/dddd dd:dd:dd")[i];
        if (expected == 'd' ? ! juce::CharacterFunctions::isDigit (text[i]) : text[i] != expected)
            return false;
    }
    return true;
}

/** The local time a stamp names, to the second. */
juce::Time timeOfStamp (const juce::String& stamp)
{
    const auto number = [&stamp] (int start, int length) { return stamp.substring (start, start + length).getIntValue(); };
    // juce::Time counts months from 0, so "04/07/2026" gives month 6. Milliseconds are set to 0
    // because the stamp has none.
    return juce::Time (number (6, 4), number (3, 2) - 1, number (0, 2), number (11, 2), number (14, 2), number (17, 2), 0, true);
}
} // namespace

TEST (TarsikLogger, TimeStampFormat)
{
    EXPECT_EQ (tarsik::TarsikLogger::formatTimeStamp (juce::Time (2026, 6, 4, 9, 5, 3, 0, true)), "04/07/2026 09:05:03 ");
    // The 999 milliseconds are dropped; rounding up would move the stamp into the next year.
    EXPECT_EQ (tarsik::TarsikLogger::formatTimeStamp (juce::Time (2025, 11, 31, 23, 59, 59, 999, true)), "31/12/2025 23:59:59 ");
}

TEST (TarsikLogger, CreatesTheFileAndItsFolderAndWritesStampedLines)
{
    const zorv::test::ScopedTempFolder base ("appdata");
    const ScopedUserFolder folder (base.get());

    tarsik::TarsikLogger logger;
    EXPECT_EQ (logger.getFile(), logFileBelow (base.get()));
    ASSERT_TRUE (logger.getFile().existsAsFile());
    EXPECT_EQ (logger.getFile().getSize(), 0);

    // Rounded down to a whole second, as the stamp is. A message written at 5.7 s is stamped 5 s
    // and would otherwise seem older than the start.
    const auto before = juce::Time::getCurrentTime().toMilliseconds() / 1000 * 1000;
    logger.logMessage (juce::CharPointer_UTF8 ("first message \xc3\xa9"));
    logger.logMessage ({});
    const auto after = juce::Time::getCurrentTime().toMilliseconds();

    const auto firstText = logger.getFile().loadFileAsString();
    EXPECT_TRUE (isTimeStamp (firstText.substring (0, 20))) << firstText;
    // The stamp is the local time of writing.
    const auto stamped = timeOfStamp (firstText.substring (0, 20)).toMilliseconds();
    EXPECT_TRUE (stamped >= before && stamped <= after)
        << firstText << "written between " << juce::Time (before).toString (true, true) << " and "
        << juce::Time (after).toString (true, true);
    // Positions count characters, not bytes: the é is two bytes but one character, so the message
    // has 15, and 20 + 15 + 2 for the CRLF gives 37.
    EXPECT_EQ (firstText.substring (20, 37), juce::String (juce::CharPointer_UTF8 ("first message \xc3\xa9\r\n")));
    EXPECT_TRUE (isTimeStamp (firstText.substring (37, 57)));
    EXPECT_EQ (firstText.substring (57), "\r\n"); // an empty message is a stamp and a line end

    // Removed folders are made again on the next message.
    logger.getFile().getParentDirectory().getParentDirectory().deleteRecursively();
    logger.logMessage ("after removal");

    juce::MemoryBlock bytes;
    ASSERT_TRUE (logger.getFile().loadFileAsData (bytes));
    const auto text = juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int) bytes.getSize());
    ASSERT_TRUE (text.endsWith ("after removal\r\n"));
    EXPECT_TRUE (isTimeStamp (text.substring (0, 20))) << text;
    // Stamp, 13 characters of message and CRLF: the exact length shows that nothing from the
    // deleted file came back.
    EXPECT_EQ (text.length(), 20 + 13 + 2);
}

TEST (TarsikLogger, SeveralThreadsWritingAtOnceLoseNoLine)
{
    const zorv::test::ScopedTempFolder base ("appdata");
    const ScopedUserFolder folder (base.get());
    tarsik::TarsikLogger logger;

    constexpr int numThreads = 8, perThread = 150;
    const auto padding = juce::String::repeatedString ("x", 300); // longer than the stream's buffer
    std::vector<std::thread> threads;
    for (int t = 0; t < numThreads; ++t)
        threads.emplace_back ([&, t]
        {
            for (int m = 0; m < perThread; ++m)
                logger.logMessage ("thread " + juce::String (t) + " message " + juce::String (m) + " " + padding);
        });
    for (auto& thread : threads)
        thread.join();

    const auto text = logger.getFile().loadFileAsString();
    EXPECT_TRUE (text.endsWith ("\r\n"));
    juce::StringArray lines;
    // Dropping the final CRLF first avoids an empty last token. Splitting at "\n" leaves a "\r" on
    // each line except the last, hence the two endings accepted below.
    lines.addTokens (text.upToLastOccurrenceOf ("\r\n", false, false), "\n", {});

    ASSERT_EQ (lines.size(), numThreads * perThread);
    std::set<juce::String> seen;
    for (const auto& line : lines)
    {
        ASSERT_TRUE (line.endsWith (padding + "\r") || line.endsWith (padding)) << line;
        ASSERT_TRUE (isTimeStamp (line.substring (0, 20))) << line;
        // The key is what lies between stamp and padding, such as "thread 3 message 17". Counting
        // distinct keys catches a lost line that a repeated one would hide in the total of 1200.
        seen.insert (line.substring (20).upToFirstOccurrenceOf (" x", false, false));
    }
    EXPECT_EQ (seen.size(), (size_t) (numThreads * perThread));
}

TEST (TarsikLogger, AFolderThatCannotBeWrittenGoesToStderr)
{
    const zorv::test::ScopedTempFolder base ("appdata");
    // A plain file with the folder's name keeps the directory from being created.
    base.get().getChildFile ("Tarsik").replaceWithText ("a file where the folder should be");
    const ScopedUserFolder folder (base.get());

    tarsik::TarsikLogger logger;
    StderrCapture capture;
    logger.logMessage ("cannot be written");
    const auto text = capture.finish();

    EXPECT_TRUE (text.contains ("cannot be written")) << text;
    EXPECT_TRUE (base.get().getChildFile ("Tarsik").existsAsFile());
}

TEST (TarsikLogger, NoUsableFolderGoesToStderrAndWritesNoFile)
{
    tarsik::SystemFolders::setOverrides (juce::File ("/"), {});
    tarsik::TarsikLogger logger;
    EXPECT_EQ (logger.getFile(), juce::File());

    StderrCapture capture;
    logger.logMessage ("nowhere to go");
    const auto text = capture.finish();
    // Reset by hand, as no ScopedUserFolder is used here. The check above is an EXPECT, which does
    // not leave the test on failure, so this line is still reached.
    tarsik::SystemFolders::setOverrides ({}, {});

    EXPECT_TRUE (text.contains ("nowhere to go"));
    EXPECT_FALSE (juce::File ("/log.log").exists());
}

//==============================================================================
struct Counted
{
    Counted() { ++constructed; }
    // Atomic because threads may construct at the same time. It is never reset, so the test
    // expects running totals: 1, then 2.
    static inline std::atomic<int> constructed { 0 };
};

TEST (SharedInstance, OneObjectWhileOwnedAndAFreshOneAfterwards)
{
    tarsik::SharedInstance<Counted> holder;
    // Sized up front so that each thread writes only its own element and the vector never
    // reallocates under them.
    std::vector<std::shared_ptr<Counted>> owners (16);
    std::vector<std::thread> threads;
    for (auto& owner : owners)
        threads.emplace_back ([&holder, &owner] { owner = holder.get(); });
    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ (Counted::constructed.load(), 1);
    for (const auto& owner : owners)
        EXPECT_EQ (owner, owners.front());

    // Drops the last owners while the holder lives on. The holder does not keep the object alive
    // itself, so the next get() constructs a second one.
    owners.clear();
    auto later = holder.get();
    EXPECT_EQ (Counted::constructed.load(), 2);
}

TEST (SharedLogger, SharedByProcessorsAndCurrentWhileOneLives)
{
    const auto logFile = logFileBelow (zorv::test::getTestHome().getChildFile (".config"));

    auto first = std::make_unique<TestProcessor>();
    auto* logger = juce::Logger::getCurrentLogger();
    ASSERT_NE (dynamic_cast<tarsik::TarsikProcessor::SharedLogger*> (logger), nullptr);

    auto second = std::make_unique<TestProcessor>();
    EXPECT_EQ (juce::Logger::getCurrentLogger(), logger);
    EXPECT_EQ (tarsik::TarsikProcessor::SharedLogger::getInstance().get(), logger);

    // The second processor still owns the logger, so destroying the one that came first must not
    // unregister it.
    first.reset();
    EXPECT_EQ (juce::Logger::getCurrentLogger(), logger);
    juce::Logger::writeToLog ("still logging");
    EXPECT_TRUE (logFile.loadFileAsString().contains ("still logging"));

    second.reset();
    EXPECT_EQ (juce::Logger::getCurrentLogger(), nullptr);

    // A later processor gets a new logger: it makes the removed log file again.
    logFile.deleteFile();
    auto third = std::make_unique<TestProcessor>();
    // Checks the type and not the address, since a new logger may be allocated where the old one
    // was.
    EXPECT_NE (dynamic_cast<tarsik::TarsikProcessor::SharedLogger*> (juce::Logger::getCurrentLogger()), nullptr);
    EXPECT_TRUE (logFile.existsAsFile());
}

TEST (SharedLogger, LeavesAnotherCurrentLoggerInPlace)
{
    struct Other : juce::Logger
    {
        void logMessage (const juce::String&) override {}
    } other;

    auto processor = std::make_unique<TestProcessor>();
    // Replaces the logger after the processor has installed its own, so the processor's
    // destruction finds a current logger that is not its own and must leave it.
    juce::Logger::setCurrentLogger (&other);
    processor.reset();

    EXPECT_EQ (juce::Logger::getCurrentLogger(), &other);
    // The local logger is about to go out of scope, and JUCE would be left with a dangling pointer
    // to it.
    juce::Logger::setCurrentLogger (nullptr);
}
