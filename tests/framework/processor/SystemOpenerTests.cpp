/*
 * Checks what is handed to the system when files, folders and links are opened, with a recorder in
 * place of the launcher so that no desktop program starts. Commands are lists of arguments and not
 * shell lines, so a path must arrive as one element whatever characters it holds.
 */
#include "framework/processor/SystemOpener.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
using tarsik::SystemOpener;

struct RecordingLauncher
{
    // The launcher keeps a pointer to this object, so the destructor has to clear it. The result
    // is read at each launch, which lets a test change it after construction.
    RecordingLauncher()
    {
        SystemOpener::setLauncher ([this] (const juce::StringArray& command)
                                   {
                                       commands.add (command);
                                       return result;
                                   });
    }
    ~RecordingLauncher() { SystemOpener::setLauncher ({}); }

    juce::Array<juce::StringArray> commands;
    bool result = true;
};

TEST (SystemOpener, PassesAPathWithShellCharactersAsOneArgument)
{
    zorv::test::ScopedTempFolder temp ("opener");
    // The special characters are in the folder's name, so they reach both commands: the file's
    // path and the parent's path.
    const auto file = temp.get().getChildFile ("pack $(touch pwned) `id` 'q' \"d\"").getChildFile ("a b.tpre");
    ASSERT_TRUE (file.create().wasOk());

    RecordingLauncher launcher;
    EXPECT_TRUE (SystemOpener::openFile (file));
    EXPECT_TRUE (SystemOpener::revealFile (file));

    ASSERT_EQ (launcher.commands.size(), 2);
    EXPECT_EQ (launcher.commands[0], (juce::StringArray { "xdg-open", file.getFullPathName() }));
    // Revealing a file opens the folder that holds it.
    EXPECT_EQ (launcher.commands[1], (juce::StringArray { "xdg-open", file.getParentDirectory().getFullPathName() }));
}

TEST (SystemOpener, StartsNothingForMissingFilesOrOtherSchemes)
{
    RecordingLauncher launcher;
    zorv::test::ScopedTempFolder temp ("opener");

    EXPECT_FALSE (SystemOpener::openFile (temp.get().getChildFile ("missing.pdf")));
    EXPECT_FALSE (SystemOpener::openFile (temp.get())); // a folder is not a file to open
    EXPECT_FALSE (SystemOpener::revealFile (temp.get().getChildFile ("missing.log")));
    EXPECT_FALSE (SystemOpener::revealFile (juce::File()));
    EXPECT_FALSE (SystemOpener::openUrl (juce::URL ("file:///etc/passwd")));
    EXPECT_FALSE (SystemOpener::openUrl (juce::URL ("javascript:alert(1)")));
    EXPECT_TRUE (launcher.commands.isEmpty());

    // An accepted link after the refusals shows that the recorder was listening all along. The
    // part after # must survive.
    EXPECT_TRUE (SystemOpener::openUrl (juce::URL ("https://example.invalid/plugins/zorv#plugindownloads")));
    ASSERT_EQ (launcher.commands.size(), 1);
    EXPECT_EQ (launcher.commands[0][1], "https://example.invalid/plugins/zorv#plugindownloads");
}

TEST (SystemOpener, ReportsALauncherThatFails)
{
    RecordingLauncher launcher;
    launcher.result = false;
    zorv::test::ScopedTempFolder temp ("opener");
    const auto file = temp.get().getChildFile ("manual.pdf");
    ASSERT_TRUE (file.create().wasOk());

    EXPECT_FALSE (SystemOpener::openFile (file));
    // The file exists and one launch was tried, so the false comes from the launcher and there is
    // no second attempt.
    EXPECT_EQ (launcher.commands.size(), 1);
}
} // namespace
