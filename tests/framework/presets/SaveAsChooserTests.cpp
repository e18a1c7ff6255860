// The save-as chooser as it shows on the display. JUCE takes the platform's dialog when it
// finds one on the PATH; the test runs with a PATH that has none, so JUCE's own dialog
// shows, and what it lists can be read.
#include "PresetTestSupport.h"
#include "tests/kit/graphs/GraphTestSupport.h"

#include <cstdlib>

namespace
{
using namespace zorv::test;

/** An empty PATH for as long as it lives. */
struct EmptyPath
{
    EmptyPath() { setenv ("PATH", folder.get().getFullPathName().toRawUTF8(), 1); }
    ~EmptyPath() { setenv ("PATH", saved.toRawUTF8(), 1); }

    const juce::String saved = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    const ScopedTempFolder folder { "no-programs" };
};

template <typename Type, typename Predicate>
Type* findChild (juce::Component& parent, Predicate&& accept)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* found = dynamic_cast<Type*> (child); found != nullptr && accept (*found))
            return found;
        if (auto* found = findChild<Type> (*child, accept))
            return found;
    }
    return nullptr;
}

TEST (SaveAsChooser, ListsThePresetFilesOfTheUserFolder)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "needs a display with a window manager";

    // The chooser moves the display's one pointer and focus: one test process at a time.
    juce::InterProcessLock displayLock (getDisplayLockName());
    ASSERT_TRUE (displayLock.enter (300000));

    const EmptyPath path;
    ASSERT_FALSE (juce::FileChooser::isPlatformDialogAvailable())
        << "JUCE looked for a platform dialog before this test hid them, and keeps its first answer";

    PresetFolders folders;
    for (auto* name : { "Kick.tpre", "Pad.tpre", "notes.txt", "Kick.xml" })
        writeFile (folders.userRoot().getChildFile (name), testPreset (1.0f));
    PresetTestProcessor processor;
    auto& manager = processor.getPresetManager();
    ToastLog toasts (manager);

    manager.savePresetAs ("Snare", "d", "c", "Ann");
    juce::Component* dialog = nullptr;
    ASSERT_TRUE (waitUntil ([&]
    {
        dialog = juce::ModalComponentManager::getInstance()->getModalComponent (0);
        return dynamic_cast<juce::FileChooserDialogBox*> (dialog) != nullptr;
    })) << "the chooser never showed";
    EXPECT_EQ (dialog->getName(), "Choose the location to save...");

    auto* browser = findChild<juce::FileBrowserComponent> (*dialog, [] (auto&) { return true; });
    ASSERT_NE (browser, nullptr);
    EXPECT_EQ (browser->getRoot(), folders.userRoot());
    const auto& list = browser->getDisplayComponent()->directoryContentsList;
    ASSERT_TRUE (waitUntil ([&] { return ! list.isStillLoading(); })) << "the chooser never finished reading the folder";

    juce::StringArray listed;
    for (int i = 0; i < list.getNumFiles(); ++i)
        if (list.getFile (i).existsAsFile())
            listed.add (list.getFile (i).getFileName());
    listed.sort (false);
    EXPECT_EQ (listed.joinIntoString (", "), juce::String ("Kick.tpre, Pad.tpre"));
    ASSERT_TRUE (waitUntil ([&] { return dialog->isShowing(); }));
    saveArtefact (dialog->createComponentSnapshot (dialog->getLocalBounds(), true, 1.0f), "save-as-chooser.png");

    // The user cancels: nothing is written.
    auto* cancel = findChild<juce::TextButton> (*dialog, [] (juce::TextButton& b) { return b.getButtonText() == "Cancel"; });
    ASSERT_NE (cancel, nullptr);
    UserInput input;
    ASSERT_TRUE (input.click (*cancel));
    EXPECT_TRUE (waitUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; }))
        << "the chooser stayed open";
    EXPECT_FALSE (folders.userRoot().getChildFile ("Snare.tpre").exists());
    EXPECT_TRUE (toasts.entries.isEmpty());
}
} // namespace
