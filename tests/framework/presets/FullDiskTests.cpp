// Saving a preset over an existing one when the disk fills up during the write.
#include "PresetTestSupport.h"
#include "support/FullDisk.h"

namespace
{
using namespace zorv::test;
using tarsik::PresetManager;
} // namespace

// Each case saves a first version, halves the room a file may take, saves again by its own route
// and then compares the file, the folder, the settings and the current preset with what they were
// before.
TEST (PresetFullDisk, AnOverwriteThatRunsOutOfRoomKeepsTheOldPreset)
{
    const PresetFolders folders;
    folders.userRoot().createDirectory();

    // The two ways a user saves over a preset: the save dialog, and a chosen file.
    struct Case
    {
        const char* name;
        std::function<void (PresetManager&, const juce::File&)> save;
    };
    const Case cases[] = {
        { "save dialog, overwrite accepted",
          [] (PresetManager& m, const juce::File&) { m.savePreset ({ "Keep", "Bob", "changed", "Other" }); } },
        { "save as, over the same file",
          [] (PresetManager& m, const juce::File& target)
          {
              m.launchChooser = [target] (juce::FileChooser&, int, std::function<void (const juce::File&)> done) { done (target); };
              m.savePresetAs ("Keep", "changed", "Other", "Bob");
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PresetTestProcessor processor;
        auto& manager = processor.getPresetManager();
        // Needed for the first save as well: in the second case Keep.tpre is still there from the
        // first.
        manager.confirmOverwrite = [] (auto&&...) { return true; };
        manager.savePreset ({ "Keep", "Ann", "first", "Keys" });

        const auto target = folders.userRoot().getChildFile ("Keep.tpre");
        const auto old = target.loadFileAsString();
        // Shows that the description reaches the file, so the later comparison of the text can
        // reveal an overwrite.
        ASSERT_TRUE (old.contains ("first"));
        const auto settings = processor.getSettingsFile().getFile();
        const auto settingsBefore = settings.loadFileAsString();
        processor.set ("level", 17.0f);

        // Attached after the first save, so its success message is not in the list.
        ToastLog toasts (manager);
        {
            // An old file of 600 characters gives a limit of 300 bytes, too few for a new one of
            // similar length. The limit ends with the block, before the checks and the next case.
            const ScopedFileSizeLimit full ((rlim_t) old.length() / 2); // the new file stops half way
            ASSERT_TRUE (full.isApplied());
            c.save (manager, target);
        }

        EXPECT_EQ (toasts.entries.joinIntoString (" | "), juce::String ("error: Couldn't save preset!"));
        EXPECT_EQ (target.loadFileAsString(), old) << "the old preset was not kept";
        EXPECT_EQ (namesIn (folders.userRoot()), "Keep.tpre") << "a temporary file stayed";
        EXPECT_EQ (settings.loadFileAsString(), settingsBefore) << "a failed save stored its author";
        EXPECT_EQ (manager.getCurrentPreset().description, "first");
    }
}
