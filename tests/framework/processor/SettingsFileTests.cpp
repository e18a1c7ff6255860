/*
 * Exercises saving, reloading and failing to save the settings, and the polling listener that
 * notices a file written by another instance. The settings location derives from the per-user
 * base, so a test that saves chooses that base before it makes a settings object. Failures are
 * checked through JUCE's current logger, which a capturing one replaces for a scope. Only the
 * delayed save waits for real time; the listener's polls are driven by hand.
 */
#include "framework/processor/FileListener.h"
#include "framework/processor/ProductInfo.h"
#include "framework/processor/SettingsFile.h"
#include "support/FullDisk.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
/** Collects what is logged while it is JUCE's current logger. */
struct CapturingLogger : juce::Logger
{
    // The current logger is remembered before it is replaced and put back at destruction, so these
    // scopes have to nest.
    CapturingLogger() : previous (juce::Logger::getCurrentLogger()) { juce::Logger::setCurrentLogger (this); }
    ~CapturingLogger() override { juce::Logger::setCurrentLogger (previous); }
    void logMessage (const juce::String& message) override { messages.add (message); }

    juce::Logger* previous;
    juce::StringArray messages;
};

/** Points the per-user folder somewhere else for one test. */
struct ScopedUserFolder
{
    // Only the per-user base is redirected. The destructor clears both overrides and does not
    // restore earlier ones, so two of these must not be nested.
    explicit ScopedUserFolder (const juce::File& userBase) { tarsik::SystemFolders::setOverrides (userBase, {}); }
    ~ScopedUserFolder() { tarsik::SystemFolders::setOverrides ({}, {}); }
};

struct ChangeCounter : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

// Runs one poll without waiting for the timer. Change messages are asynchronous, so they are
// dispatched here; otherwise the counter would not move until a message loop ran. The result is
// the number of callbacks from this poll alone.
int pollAndDeliver (tarsik::FileListener& listener, ChangeCounter& counter)
{
    const auto before = counter.count;
    listener.timerCallback();
    listener.dispatchPendingMessages();
    return counter.count - before;
}
} // namespace

TEST (SettingsFile, LivesInTheUserFolderAndStartsEmpty)
{
    const zorv::test::ScopedTempFolder base ("appdata");
    const ScopedUserFolder folder (base.get());

    tarsik::SettingsFile settings;
    EXPECT_EQ (settings.getFile(), base.get().getChildFile ("Tarsik").getChildFile ("Zorv").getChildFile ("settings.settings"));
    EXPECT_FALSE (settings.containsKey ("scale"));
    EXPECT_FALSE (settings.getFile().getParentDirectory().exists()); // not created until a save
}

TEST (SettingsFile, SavesPropertyXmlAndKeepsUnknownKeys)
{
    const zorv::test::ScopedTempFolder base ("appdata");
    const ScopedUserFolder folder (base.get());
    const auto file = tarsik::SettingsFile::getLocation();
    file.getParentDirectory().createDirectory();
    // Written before the settings object is made, so that it is loaded with it. Nothing below sets
    // "theme", so finding it afterwards shows that a save keeps keys it does not know.
    file.replaceWithText ("<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"theme\" val=\"dark\"/></PROPERTIES>");

    {
        tarsik::SettingsFile settings;
        settings.setValue ("scale", 1.25);
        settings.setValue ("Scale", "other key");
        EXPECT_TRUE (settings.saveIfNeeded());
    }

    auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PROPERTIES");
    EXPECT_EQ (xml->getChildByAttribute ("name", "theme")->getStringAttribute ("val"), "dark");
    EXPECT_EQ (xml->getChildByAttribute ("name", "scale")->getStringAttribute ("val"), "1.25");
    EXPECT_EQ (xml->getChildByAttribute ("name", "Scale")->getStringAttribute ("val"), "other key"); // case-sensitive keys
}

TEST (SettingsFile, ChangesAreSavedThreeSecondsLater)
{
    const zorv::test::ScopedTempFolder base ("appdata");
    const ScopedUserFolder folder (base.get());

    tarsik::SettingsFile settings;
    // Taken before the value is set, so the measured time covers the whole delay.
    const auto start = juce::Time::getMillisecondCounter();
    settings.setValue ("preset_author_name", "Ann");

    // The delayed save needs a running message loop, so the test pumps it in slices of 20 ms;
    // merely sleeping would not let it happen. The 30 seconds only bound a failing run.
    while (! settings.getFile().existsAsFile() && juce::Time::getMillisecondCounter() - start < 30000)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    ASSERT_TRUE (settings.getFile().existsAsFile());
    // Allows 50 ms below the nominal 3000 for timer inaccuracy.
    EXPECT_GE (juce::Time::getMillisecondCounter() - start, 2950u);
    juce::PropertiesFile reread (settings.getFile(), tarsik::SettingsFile::makeOptions());
    EXPECT_EQ (reread.getValue ("preset_author_name"), "Ann");
}

TEST (SettingsFile, AFolderThatCannotBeWrittenIsReportedInTheLog)
{
    const zorv::test::ScopedTempFolder base ("appdata");
    // A plain file with the folder's name makes creating the folder fail whatever rights the test
    // runs with, which removing write permission would not ensure.
    base.get().getChildFile ("Tarsik").replaceWithText ("a file where the folder should be");
    const ScopedUserFolder folder (base.get());

    CapturingLogger log;
    {
        tarsik::SettingsFile settings;
        settings.setValue ("scale", 2.0);
        EXPECT_FALSE (settings.saveIfNeeded());
    }

    // Counted after the settings object has gone, so a message from its destruction is included;
    // the total must still be one.
    ASSERT_EQ (log.messages.size(), 1);
    EXPECT_TRUE (log.messages[0].contains ("settings.settings")) << log.messages[0];
}

TEST (SettingsFile, NoUsableFolderWritesNothingAnywhere)
{
    for (const auto* base : { "/", "relative/folder" })
    {
        // The two bases take different routes: "/" is set as an override, while a relative path
        // cannot be a juce::File, so the override is cleared and the path goes through the
        // environment.
        tarsik::SystemFolders::setOverrides (juce::File::isAbsolutePath (base) ? juce::File (base) : juce::File(), {});
        if (! juce::File::isAbsolutePath (base))
            setenv ("TARSIK_APPDATA", base, 1);

        EXPECT_EQ (tarsik::ProductInfo::getUserFolder(), juce::File()) << base;
        EXPECT_EQ (tarsik::SettingsFile::getLocation(), juce::File()) << base;

        CapturingLogger log;
        {
            tarsik::SettingsFile settings;
            settings.setValue ("scale", 1.5);
            EXPECT_FALSE (settings.saveIfNeeded());
        }
        EXPECT_EQ (log.messages.size(), 1);
        EXPECT_FALSE (juce::File ("/settings.settings").exists());
        EXPECT_FALSE (juce::File ("/Tarsik").exists());
    }

    // Overrides and environment outlive this test, so both return to the values of the test run.
    tarsik::SystemFolders::setOverrides ({}, {});
    setenv ("TARSIK_APPDATA", zorv::test::getTestHome().getChildFile (".config").getFullPathName().toRawUTF8(), 1);
}

//==============================================================================
TEST (FileListener, PollsOnceASecondAndReportsOnlyChangedTimes)
{
    const zorv::test::ScopedTempFolder folder ("watch");
    const auto file = folder.get().getChildFile ("settings.settings");
    file.replaceWithText ("one");
    // A fixed time, set before the listener is made, gives it a known starting point. The later
    // step of 5 seconds is then a clear difference even on a file system with coarse times.
    file.setLastModificationTime (juce::Time (2026, 0, 1, 12, 0, 0));

    tarsik::FileListener listener (file);
    ChangeCounter counter;
    listener.addChangeListener (&counter);

    EXPECT_EQ (listener.getTimerInterval(), 1000);

    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (pollAndDeliver (listener, counter), 0);

    file.setLastModificationTime (juce::Time (2026, 0, 1, 12, 0, 5)); // touched, same content
    EXPECT_EQ (pollAndDeliver (listener, counter), 1);
    EXPECT_EQ (pollAndDeliver (listener, counter), 0);

    // A file that disappears counts as one change, and its continued absence as none.
    file.deleteFile();
    EXPECT_EQ (pollAndDeliver (listener, counter), 1);
    EXPECT_EQ (pollAndDeliver (listener, counter), 0);

    file.replaceWithText ("two");
    EXPECT_EQ (pollAndDeliver (listener, counter), 1);

    // The counter is declared after the listener and destroyed before it, so it is taken off the
    // list first.
    listener.removeChangeListener (&counter);
}

TEST (FileListener, AnotherInstanceSavingIsSeenAtTheNextPoll)
{
    const zorv::test::ScopedTempFolder base ("appdata");
    const ScopedUserFolder folder (base.get());

    // Two objects on one path play two plug-in instances. The first has loaded before the second
    // saves, so it does not know the new value until it reloads.
    tarsik::SettingsFile mine, theirs;
    tarsik::FileListener listener (mine.getFile()); // the file does not exist yet
    ChangeCounter counter;
    listener.addChangeListener (&counter);

    theirs.setValue ("scale", 0.75);
    ASSERT_TRUE (theirs.saveIfNeeded());

    EXPECT_EQ (pollAndDeliver (listener, counter), 1);
    // The listener only announces the change; reading the file again is up to whoever receives it.
    mine.reload();
    EXPECT_DOUBLE_EQ (mine.getDoubleValue ("scale"), 0.75);

    listener.removeChangeListener (&counter);
}

TEST (SettingsFile, ASaveThatRunsOutOfRoomKeepsTheFileAndIsLogged)
{
    const zorv::test::ScopedTempFolder base ("appdata");
    const ScopedUserFolder folder (base.get());
    {
        tarsik::SettingsFile settings;
        settings.setValue ("scale", 1.25);
        settings.setValue ("preset_author_name", "Ann");
        ASSERT_TRUE (settings.saveIfNeeded());
    }
    const auto file = tarsik::SettingsFile::getLocation();
    const auto before = file.loadFileAsString();
    ASSERT_TRUE (before.contains ("1.25"));

    // Where the disk fills up: before a file the size of the old one is written, or during
    // the new one, which a longer author name makes longer than the old.
    for (const auto room : { (rlim_t) 40, (rlim_t) before.length() + 20 })
    {
        SCOPED_TRACE ((int) room);
        CapturingLogger log;
        {
            // Made before the settings object and so destroyed after it, which keeps the limit in
            // force during the save at destruction.
            const zorv::test::ScopedFileSizeLimit full (room);
            ASSERT_TRUE (full.isApplied());
            tarsik::SettingsFile settings;
            settings.setValue ("scale", 2.0);
            // The name grows from 3 to 280 characters, far more than the 20 spare bytes of the
            // second limit, so that save breaks off within the new text.
            settings.setValue ("preset_author_name", juce::String::repeatedString ("Ann Long-Name ", 20));
            EXPECT_FALSE (settings.saveIfNeeded());
            EXPECT_EQ (file.loadFileAsString(), before);
        } // destroyed while the disk is full: its last save fails too, and says so

        EXPECT_EQ (file.loadFileAsString(), before);
        EXPECT_EQ (zorv::test::namesIn (file.getParentDirectory()), "settings.settings") << "a temporary file stayed";
        // One message covers both failed attempts, the explicit save and the one at destruction.
        ASSERT_EQ (log.messages.size(), 1);
        EXPECT_EQ (log.messages[0], "Could not save the settings file " + file.getFullPathName());
    }
}
