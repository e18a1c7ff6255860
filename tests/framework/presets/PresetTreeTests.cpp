// Folder scan, sort, numbering and the menu that mirrors the tree.
#include "PresetTestSupport.h"

#include <unistd.h>

using namespace zorv::test;
using tarsik::PresetInfo;

namespace
{
/** The menu as lines: "Folder/Sub/Name=id" for items, "Folder/Sub/" for a sub-menu
    (with "(greyed)" when it has no items) and "---" for a separator. */
void flattenMenu (const juce::PopupMenu& menu, const juce::String& prefix, juce::StringArray& lines)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();

        // The order of the tests matters: a separator first, then a sub-menu, and what is left is
        // an item with an id.
        if (item.isSeparator)
            lines.add (prefix + "---");
        else if (item.subMenu != nullptr)
        {
            // "(greyed)" is derived from the empty sub-menu, not from an enabled flag. It goes on
            // this line alone; the recursion below gets the plain folder prefix, so entries read
            // "User/Mine=7".
            lines.add (prefix + item.text + "/" + (item.subMenu->getNumItems() == 0 ? " (greyed)" : ""));
            flattenMenu (*item.subMenu, prefix + item.text + "/", lines);
        }
        else
            lines.add (prefix + item.text + "=" + juce::String (item.itemID));
    }
}

juce::StringArray flattenMenu (const juce::PopupMenu& menu)
{
    juce::StringArray lines;
    // The empty prefix leaves top-level entries without a leading slash.
    flattenMenu (menu, {}, lines);
    return lines;
}

// One row of the expected list. The index is both the position in getPresets() and the
// preset_index stored in the record.
struct ExpectedPreset
{
    const char* name;
    int index;
    bool factory;
    const char* folderPath; // folder names below the root, joined with "/"
};
} // namespace

class PresetTree : public ::testing::Test
{
protected:
    // googletest builds a new fixture object for each test, so no test sees another's folders.
    PresetFolders folders;
};

// Writes both roots with files that must and must not be listed, then checks one scan three ways:
// as a flat list, as a tree and as a menu.
TEST_F (PresetTree, FixtureGivesSortedTreeNumberingAndMenu)
{
    const auto factory = folders.factoryRoot();
    const auto user = folders.userRoot();

    writeFile (factory.getChildFile ("Lead.tpre"), testPreset (1.0f));
    // The extension counts in any case, as with Pad.Tpre below. The lower-case name also tests the
    // order: "Zeta" comes before "bass", because capitals sort first.
    writeFile (factory.getChildFile ("bass.TPRE"), testPreset (2.0f));
    writeFile (factory.getChildFile ("Zeta.tpre"), testPreset (3.0f));
    writeFile (factory.getChildFile ("Keys/Pad.Tpre"), testPreset (4.0f));
    writeFile (factory.getChildFile ("Keys/_description.txt"), "Keyboard sounds");
    writeFile (factory.getChildFile ("Keys/Soft/Warm.tpre"), testPreset (5.0f));
    writeFile (factory.getChildFile ("Keys/Soft/_description.txt"), "Soft ones");
    // A preset of another product is left out although its extension and form are right.
    writeFile (factory.getChildFile ("Other.tpre"), testPreset (6.0f, 50.0f, 0.0f, "otherproduct"));
    // A leading dot hides a file from the scan even when its content is a valid preset.
    writeFile (factory.getChildFile (".Lead_temp1a2b3c.tpre"), testPreset (7.0f));
    writeFile (factory.getChildFile (".sync/Ghost.tpre"), testPreset (12.0f)); // hidden folders are not entered
    writeFile (factory.getChildFile ("notes.txt"), "not a preset");

    writeFile (user.getChildFile ("Mine.tpre"), testPreset (8.0f));
    // "My Bass" and "my_bass" fall together into one node, f_my_bass, once letters are lower case
    // and spaces are underscores.
    writeFile (user.getChildFile ("My Bass/Sub.tpre"), testPreset (9.0f));
    writeFile (user.getChildFile ("my_bass/Deep.tpre"), testPreset (10.0f));
    // A product name that differs only in case is foreign as well. The folder still gets a node,
    // which the menu shows greyed.
    writeFile (user.getChildFile ("Empty/Foreign.tpre"), testPreset (11.0f, 50.0f, 0.0f, "ZORV"));
    writeFile (user.getChildFile ("Broken.tpre"), "garbage, not XML");
    writeFile (user.getChildFile (".Trash/Old/Removed.tpre"), testPreset (13.0f));
    // A link from the user folder to itself: a scan that followed it would list the same presets
    // again at each level down.
    ASSERT_EQ (0, symlink (user.getFullPathName().toRawUTF8(), user.getChildFile ("Loop").getFullPathName().toRawUTF8()));

    PresetTestProcessor processor;
    auto& manager = processor.getPresetManager();

    // Numbers run on from the factory tree into the user tree. Within a folder its own presets
    // come first, then the sub-folders, so "Pad" in Keys follows "bass" in the root.
    const ExpectedPreset expected[] = {
        { "Initial Patch", 0, true, "" },
        { "Lead", 1, true, "" },
        { "Zeta", 2, true, "" },
        { "bass", 3, true, "" },
        { "Pad", 4, true, "Keys" },
        { "Warm", 5, true, "Keys/Soft" },
        { "Mine", 6, false, "" },
        { "Deep", 7, false, "my_bass" },
        { "Sub", 8, false, "my_bass" },
    };

    const auto presets = manager.getPresets();
    juce::StringArray listed;
    for (const auto& p : presets)
        listed.add (p.path);
    // Stops the test on a wrong count, since the loop below indexes the array with the table's
    // numbers. The paths in the message show which file is extra or absent.
    ASSERT_EQ ((int) std::size (expected), presets.size()) << listed.joinIntoString ("\n");
    EXPECT_EQ (presets.size(), manager.getNumPresets());

    for (const auto& e : expected)
    {
        SCOPED_TRACE (e.name);
        const auto& preset = presets.getReference (e.index);
        EXPECT_EQ (juce::String (e.name), preset.name);
        EXPECT_EQ (e.index, preset.preset_index);
        EXPECT_EQ (e.factory, preset.factory);

        // The initial patch is not read from a file, so there is no folder to compare.
        if (e.index == 0)
            EXPECT_TRUE (preset.path.isEmpty());
        else
        {
            const auto file = juce::File (preset.path);
            const auto root = e.factory ? factory : user;
            // Both sides are brought to one form. A file directly in the root has the relative
            // path ".", which becomes empty, and Sub.tpre's real folder "My Bass" becomes
            // "my_bass".
            EXPECT_EQ (juce::String (e.folderPath).toLowerCase(),
                       file.getParentDirectory().getRelativePathFrom (root).replace (".", "").replaceCharacter (' ', '_').toLowerCase());
        }
    }

    EXPECT_TRUE (manager.factoryPresetsFound);
    EXPECT_EQ (0, manager.getCurrentPresetIndex());

    // Folder nodes: types, names and descriptions.
    const auto tree = manager.getPresetTree();
    ASSERT_EQ (2, tree.getNumChildren());
    EXPECT_EQ (juce::String ("f_factory"), tree.getChild (0).getType().toString());
    EXPECT_EQ (juce::String ("f_user"), tree.getChild (1).getType().toString());

    const auto keys = tree.getChild (0).getChildWithName ("f_keys");
    EXPECT_EQ (juce::String ("Keyboard sounds"), keys["description"].toString());
    EXPECT_EQ (juce::String ("Soft ones"), keys.getChildWithName ("f_soft")["description"].toString());
    // Without a _description.txt the property is absent, not empty.
    EXPECT_FALSE (tree.getChild (0).hasProperty ("description"));

    const auto merged = tree.getChild (1).getChildWithName ("f_my_bass");
    EXPECT_EQ (2, merged.getNumChildren());
    // "My Bass/..." sorts before "my_bass/...": the later directory's name stays.
    EXPECT_EQ (merged["folder_name"].toString(), "my_bass");

    // The menu mirrors the tree; ids are the index plus one.
    const auto lines = flattenMenu (manager.getPresetMenu());

    // Factory entries sit at the top level, user entries below "User/". Lead has index 1 and so id
    // 2; the offset keeps 0 free, which JUCE returns when a menu is dismissed without a choice.
    const juce::StringArray expectedMenu {
        "Initial Patch=1", "Lead=2", "Zeta=3", "bass=4",
        "Keys/", "Keys/Pad=5", "Keys/Soft/", "Keys/Soft/Warm=6",
        "---",
        "User/", "User/Mine=7", "User/Empty/ (greyed)", "User/my_bass/", "User/my_bass/Deep=8", "User/my_bass/Sub=9"
    };
    EXPECT_EQ (expectedMenu.joinIntoString ("\n"), lines.joinIntoString ("\n"));
}

TEST_F (PresetTree, FactoryRootStatesDecideInitialPatchAndFlag)
{
    // A state of the factory root and its result: whether "Initial Patch" is listed, and whether
    // factoryPresetsFound is set.
    struct Case
    {
        const char* label;
        bool createFactoryRoot;
        bool foreignFileOnly;
        bool expectInitialPatch;
        bool expectFlag;
    };

    // The two results are separate: the folder's existence gives the initial patch, while the flag
    // needs a preset file in it, even one of another product that is not listed.
    const Case cases[] = {
        { "missing factory root", false, false, false, false },
        { "empty factory root", true, false, true, false },
        { "only another product's preset", true, true, true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // One fixture serves all three cases, so the factory folder an earlier case made has to go
        // first.
        folders.factoryRoot().getParentDirectory().deleteRecursively();

        if (c.createFactoryRoot)
            folders.factoryRoot().createDirectory();
        if (c.foreignFileOnly)
            writeFile (folders.factoryRoot().getChildFile ("Alien.tpre"), testPreset (0.0f, 50.0f, 0.0f, "alien"));

        writeFile (folders.userRoot().getChildFile ("Mine.tpre"), testPreset (1.0f));

        PresetTestProcessor processor;
        auto& manager = processor.getPresetManager();
        const auto presets = manager.getPresets();

        EXPECT_EQ (c.expectFlag, manager.factoryPresetsFound.load());
        // Also guards presets[0] below: one entry, "Mine", is left when there is no initial patch.
        ASSERT_EQ (c.expectInitialPatch ? 2 : 1, presets.size());
        EXPECT_EQ (c.expectInitialPatch, presets[0].name == "Initial Patch");
        EXPECT_EQ (juce::String ("Mine"), presets.getLast().name);

        // Without the initial patch "Mine" moves up to index 0 and id 1, and the separator goes
        // too, as nothing stands above it.
        const auto lines = flattenMenu (manager.getPresetMenu());
        if (c.expectInitialPatch)
            EXPECT_EQ (juce::String ("Initial Patch=1\n---\nUser/\nUser/Mine=2"), lines.joinIntoString ("\n"));
        else
            EXPECT_EQ (juce::String ("User/\nUser/Mine=1"), lines.joinIntoString ("\n"));
    }
}

// The user sub-menu stays in the menu, greyed, even when there is no user preset at all.
TEST_F (PresetTree, UserFolderWithoutPresetsGivesGreyedUserMenu)
{
    folders.factoryRoot().createDirectory();
    PresetTestProcessor processor;
    EXPECT_EQ (juce::String ("Initial Patch=1\n---\nUser/ (greyed)"),
               flattenMenu (processor.getPresetManager().getPresetMenu()).joinIntoString ("\n"));
}

TEST_F (PresetTree, InitialPatchRecordAndCategoriesFromNode)
{
    folders.factoryRoot().createDirectory();
    PresetTestProcessor processor;

    const auto initial = processor.getPresetManager().getPresetByIndex (0);
    EXPECT_EQ (juce::String ("Initial Patch"), initial.name);
    EXPECT_EQ (juce::String ("Tarsik"), initial.author);
    EXPECT_EQ (juce::String ("A blank patch"), initial.description);
    EXPECT_EQ (juce::StringArray { "Tools" }, initial.categories);
    EXPECT_TRUE (initial.factory);

    juce::ValueTree node ("preset");
    // Entries are trimmed and sorted. The blank one between two commas is kept as an empty string
    // and sorts first.
    node.setProperty ("categories", "  Drums , keys,   ,Bass", nullptr);
    const PresetInfo fromNode (node);
    EXPECT_EQ ((juce::StringArray { "", "Bass", "Drums", "keys" }), fromNode.categories);
    // A node without an index property reads as 0.
    EXPECT_EQ (0, fromNode.preset_index);

    // An absent property gives no categories at all, not one empty category.
    EXPECT_TRUE (PresetInfo (juce::ValueTree ("preset")).categories.isEmpty());
    node.setProperty ("categories", "a,,b", nullptr);
    EXPECT_EQ ((juce::StringArray { "", "a", "b" }), PresetInfo (node).categories);
}

TEST (PresetSorterRules, OrderWithinAFolder)
{
    const auto preset = [] (const char* name)
    {
        juce::ValueTree node ("preset");
        node.setProperty ("name", name, nullptr);
        return node;
    };
    // A folder node keeps its name in "folder_name". All of these have the type f_x, so only that
    // property can tell them apart.
    const auto folder = [] (const char* name)
    {
        juce::ValueTree node ("f_x");
        node.setProperty ("folder_name", name, nullptr);
        return node;
    };

    struct Case { juce::ValueTree first, second; int expected; };
    // "Initial Patch" leads even "A", presets come before folders whatever their names, and
    // capitals come before small letters: "Zeta" before "alpha". Results are exactly -1, 0 or 1,
    // and the first two rules are checked in both directions.
    const Case cases[] = {
        { preset ("Initial Patch"), preset ("Initial Patch"), 0 },
        { preset ("Initial Patch"), preset ("A"), -1 },
        { preset ("A"), preset ("Initial Patch"), 1 },
        { preset ("Zeta"), preset ("alpha"), -1 },
        { preset ("b"), preset ("B"), 1 },
        { preset ("z"), folder ("A"), -1 },
        { folder ("A"), preset ("z"), 1 },
        { folder ("Beta"), folder ("alpha"), -1 },
        { folder ("Same"), folder ("Same"), 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.expected, tarsik::PresetSorter::compareElements (c.first, c.second));
}
