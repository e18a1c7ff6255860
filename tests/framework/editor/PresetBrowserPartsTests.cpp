// The browser's parts on their own: badges, the two-way toggle, the display, the table and the tree.
#include "PresetBrowserTestSupport.h"
#include "tests/support/RecordingContext.h"

using namespace zorv::test;

namespace
{
// Exercises the parts without a PresetBrowser or a preset manager. Presses go in through the Mouse
// helper and come out as recorded callbacks; painting goes into an image whose pixels are compared
// with the theme's colours, or into a recording context that yields the texts drawn. The table and
// tree tests feed hand-built ValueTrees shaped by the folder and preset helpers, and TableTest
// adds a table with a small library. The fixture installs its theme before a test body creates a
// component, so the parts and the expected colours use the same ClassicTheme.
struct PartsTest : ::testing::Test
{
    juce::Colour colour (int id) const { return theme.theme.findColour (id); }

    // Outlives the components in the test bodies and in TableTest, since base members go last. The
    // default look-and-feel is therefore withdrawn only after they are gone.
    ScopedClassicTheme theme;
};

//==============================================================================
TEST_F (PartsTest, BadgeReportsClicksButNeverSelectsItself)
{
    tarsik::CategoryBadge badge ("Pads");
    badge.setSize (40, 16);
    juce::StringArray calls;
    badge.onSelect = [&] (const juce::String& t) { calls.add ("select " + t); };
    badge.onDeselect = [&] (const juce::String& t) { calls.add ("deselect " + t); };
    badge.onRightClick = [&] { calls.add ("right"); };

    // The badge picks the callback by its present state and leaves that state alone. It is the
    // owner that must call setSelected, so this press reports "select" and the badge stays
    // unselected.
    Mouse::press (badge, { 5, 5 });
    EXPECT_FALSE (badge.isSelected());
    badge.setSelected (true);
    Mouse::press (badge, { 5, 5 });
    // A right press reports only onRightClick, even on a selected badge, so the list ends with
    // exactly three entries.
    Mouse::press (badge, { 5, 5 }, Mouse::right());
    EXPECT_TRUE (badge.isSelected());
    EXPECT_EQ (juce::StringArray ({ "select Pads", "deselect Pads", "right" }), calls);

    tarsik::CategoryBadge silent ("Keys"); // no callbacks set: nothing happens
    silent.setSize (40, 16);
    Mouse::press (silent, { 5, 5 });
    Mouse::press (silent, { 5, 5 }, Mouse::right());
}

TEST_F (PartsTest, BadgePaintsElementOrPrimaryWithWhiteText)
{
    tarsik::CategoryBadge badge ("Pads");
    badge.setSize (60, 16);

    auto image = paintComponent (badge);
    // The sample sits at the left edge, halfway down: clear of the text and of the rounded
    // corners, so it shows the plain fill.
    EXPECT_TRUE (pixelIs (image, 2, 8, colour (tovi::ColourIds::elementColourId), 2));
    EXPECT_TRUE (areaContains (image, { 15, 2, 30, 12 }, juce::Colours::white, 30));
    EXPECT_FALSE (pixelIs (image, 0, 0, colour (tovi::ColourIds::elementColourId), 2)); // curved corner

    badge.setSelected (true);
    image = paintComponent (badge);
    EXPECT_TRUE (pixelIs (image, 2, 8, colour (tovi::ColourIds::primaryColourId), 2));
}

TEST_F (PartsTest, ToggleFlipsOnlyOnTheOtherOption)
{
    // The first option stands for state true and is selected from the start; the second stands for
    // false.
    tarsik::FilterOptionsToggle toggle ("Show", "Hide");
    toggle.setTooltips ("first tip", "second tip");
    toggle.setSize (101, 16);
    int changes = 0;
    toggle.onChange = [&] { ++changes; };

    // An odd width shows the rounding: each option of the 101 px toggle is 51 px wide and the
    // second starts at 50, so both cover pixel column 50.
    EXPECT_EQ (juce::Rectangle<int> (0, 0, 51, 16), toggle.getFirstOption().getBounds());
    EXPECT_EQ (juce::Rectangle<int> (50, 0, 51, 16), toggle.getSecondOption().getBounds());
    EXPECT_EQ (juce::String ("second tip"), toggle.getSecondOption().getTooltip());
    EXPECT_TRUE (toggle.getState());
    EXPECT_TRUE (toggle.getFirstOption().isSelected());

    // Neither a left press on the option already selected nor a right press may change the state
    // or call onChange.
    Mouse::press (toggle.getFirstOption(), { 5, 5 });
    Mouse::press (toggle.getFirstOption(), { 5, 5 }, Mouse::right());
    EXPECT_EQ (0, changes);
    EXPECT_TRUE (toggle.getState());

    Mouse::press (toggle.getSecondOption(), { 5, 5 });
    EXPECT_EQ (1, changes);
    EXPECT_FALSE (toggle.getState());
    EXPECT_TRUE (toggle.getSecondOption().isSelected());
    EXPECT_FALSE (toggle.getFirstOption().isSelected());

    // The second option is now the selected one, so pressing it again must not flip the state
    // back.
    Mouse::press (toggle.getSecondOption(), { 5, 5 });
    EXPECT_EQ (1, changes);

    // At width 0 the shared pixel column must vanish too: the second option has width 0, not 1.
    toggle.setSize (0, 0);
    EXPECT_EQ (0, toggle.getSecondOption().getWidth());
}

// Only the description varies; the display tests below rely on the other values, such as the two
// categories that are shown joined as "Leads, Pads". Path and index keep their defaults.
tarsik::PresetInfo describedPreset (const juce::String& description)
{
    tarsik::PresetInfo preset;
    preset.name = "Lead";
    preset.author = "Ann Kowalski";
    preset.categories = { "Leads", "Pads" };
    preset.description = description;
    return preset;
}

TEST_F (PartsTest, DisplayPaintsNothingWithoutAName)
{
    tarsik::PresetDisplay display;
    display.setSize (140, 300);

    auto image = paintComponent (display);
    // A width of 140 only proves that transparent pixels reach both sides. The grid below also
    // samples the inside, at every seventh pixel each way.
    EXPECT_TRUE (boundsOfColour (image, juce::Colours::transparentBlack, 0).getWidth() == 140);
    for (int y = 0; y < image.getHeight(); y += 7)
        for (int x = 0; x < image.getWidth(); x += 7)
            ASSERT_EQ (0, image.getPixelAt (x, y).getAlpha()) << x << "," << y;

    display.setPreset (describedPreset ("A long description that has to wrap over several lines of the column"));

    image = paintComponent (display);
    // Near the bottom right corner, away from the text: once the preset has a name, the background
    // is filled as well.
    EXPECT_TRUE (pixelIs (image, 130, 295, colour (tovi::ColourIds::backgroundColourId)));
    EXPECT_TRUE (areaContains (image, { 10, 10, 60, 11 }, colour (tovi::ColourIds::primaryColourId), 30));   // name
    EXPECT_TRUE (areaContains (image, { 10, 56, 80, 10 }, colour (tovi::ColourIds::textColourId), 30));      // "Categories"
    // The first description line has its baseline at 125, as the next test shows. Text between y
    // 150 and 180 can therefore only come from wrapped lines.
    EXPECT_TRUE (areaContains (image, { 10, 150, 120, 30 }, colour (tovi::ColourIds::highlightedTextColourId), 30)); // wrapped
}

TEST_F (PartsTest, DisplayShowsEachDetailOfThePresetOnItsLine)
{
    tarsik::PresetDisplay display;
    display.setSize (160, 300);

    display.setPreset (describedPreset ("Bright and wide"));
    savePng (paintComponent (display), artefactFile ("preset-display.png"));

    // Records the drawn texts with their start, colour and glyphs, which pixels could not tell
    // apart reliably. The Graphics only refers to the context, so it ends with its block before
    // the recording is read.
    RecordingContext context (display.getLocalBounds());
    {
        juce::Graphics g (context);
        display.paintEntireComponent (g, false);
    }

    struct Line
    {
        float baseline;
        const char* text;
        int colourId;
    };
    // In drawing order. A value stands 15 px below its heading and the next heading 30 px below
    // that value: 65 to 80, then 110.
    const Line lines[] = {
        { 20.0f, "Lead", tovi::ColourIds::primaryColourId },
        { 35.0f, "by Ann Kowalski", tovi::ColourIds::highlightedTextColourId },
        { 65.0f, "Categories", tovi::ColourIds::textColourId },
        { 80.0f, "Leads, Pads", tovi::ColourIds::highlightedTextColourId },
        { 110.0f, "Description", tovi::ColourIds::textColourId },
        { 125.0f, "Bright and wide", tovi::ColourIds::highlightedTextColourId },
    };

    const auto texts = context.texts();
    // Must stop the test on a mismatch, because the loop runs over the recorded texts and would
    // index past the end of lines if there were more of them.
    ASSERT_EQ (texts.size(), std::size (lines));
    for (size_t i = 0; i < texts.size(); ++i)
    {
        SCOPED_TRACE (lines[i].text);
        // Spaces draw no glyph.
        EXPECT_EQ (texts[i].text, juce::String (lines[i].text).removeCharacters (" "));
        EXPECT_EQ (texts[i].start, juce::Point<float> (10.0f, lines[i].baseline));
        EXPECT_EQ (hex (texts[i].colour), hex (colour (lines[i].colourId)));
    }
}

//==============================================================================
/** A folder node holding the given children. */
juce::ValueTree folder (const juce::String& type, const juce::String& name, std::initializer_list<juce::ValueTree> children = {})
{
    // An empty name leaves the property out altogether, which is how the tree test builds its
    // root.
    juce::ValueTree node (type);
    if (name.isNotEmpty())
        node.setProperty ("folder_name", name, nullptr);
    // A ValueTree is a handle to shared data, so the child appended is the caller's own node. The
    // tree test relies on this when it adds a folder to "user" after the root is built.
    for (const auto& child : children)
        node.appendChild (child, nullptr);
    return node;
}

// The index is what the table reports for a chosen preset, independent of the row the preset ends
// up in.
juce::ValueTree preset (const juce::String& name, int index, const juce::String& categories = {})
{
    juce::ValueTree node ("preset");
    node.setProperty ("name", name, nullptr);
    node.setProperty ("path", "/presets/" + name + ".tpre", nullptr);
    node.setProperty ("categories", categories, nullptr);
    node.setProperty ("preset_index", index, nullptr);
    return node;
}

// Presets One, Two and Three have the indices 1, 2 and 3 but appear in rows 0, 1 and 2, so a test
// notices when an index is mistaken for a row.
struct TableTest : PartsTest
{
    TableTest()
    {
        node = folder ("f_factory", "Factory", { preset ("One", 1), preset ("Two", 2),
                                                 folder ("f_sub", "Sub", { preset ("Three", 3) }) });

        table.setSize (400, 200);
        // Only records the choice. Nothing is loaded, so nothing moves the selection in answer to
        // it.
        table.onPresetChosen = [this] (int index) { chosen.add (index); };
    }

    /** Paints row 0 with its first cell, as the list box does. */
    juce::Image paintFirstRow (bool selected)
    {
        // Starts out cleared, so a colour found later was painted by the table. The background
        // comes before the cell, which would otherwise be covered.
        juce::Image row (juce::Image::ARGB, 400, 22, true);
        juce::Graphics g (row);
        table.paintRowBackground (g, 0, 400, 22, selected);
        table.paintCell (g, 0, tarsik::PresetTableView::nameColumn, 150, 22, selected);
        return row;
    }

    juce::ValueTree node;
    tarsik::PresetTableView table;
    // Preset indices, not row numbers, in the order they were reported.
    juce::Array<int> chosen;
};

TEST_F (TableTest, ListsRecursivelyAndStepsWithTheArrowKeys)
{
    table.showTreeNode (node);
    ASSERT_EQ (juce::StringArray ({ "One", "Two", "Three" }), rowNames (table));

    const juce::KeyPress up (juce::KeyPress::upKey), down (juce::KeyPress::downKey);
    EXPECT_FALSE (table.keyPressed (down)); // nothing selected

    // Takes a preset index: 1 is "One", which is in row 0.
    table.selectPresetRow (1);
    EXPECT_EQ (0, table.getTableBox().getSelectedRow());
    EXPECT_FALSE (table.keyPressed (up));  // first row: on to the parent
    EXPECT_TRUE (table.keyPressed (down));
    EXPECT_EQ (0, table.getTableBox().getSelectedRow()); // the selection waits for the load

    // Index 3 is "Three" in row 2, so the up key chooses "Two".
    table.selectPresetRow (3);
    EXPECT_TRUE (table.keyPressed (up));
    EXPECT_FALSE (table.keyPressed (down)); // last row
    EXPECT_FALSE (table.keyPressed (juce::KeyPress ('a')));
    // Down from "One" and up from "Three" both report index 2; the refused keys reported nothing.
    EXPECT_EQ (juce::Array<int> ({ 2, 2 }), chosen);

    // An index that is not listed clears the selection instead of keeping the old row.
    table.selectPresetRow (42);
    EXPECT_EQ (-1, table.getTableBox().getSelectedRow());
}

TEST_F (TableTest, AnEmptyTableShowsItsMessageAndIgnoresInput)
{
    table.showTreeNode (folder ("f_empty", "Empty"));
    // The message takes up a row of its own, so getNumRows is 1 here and only getNumPresetRows
    // tells that there are no presets.
    EXPECT_EQ (1, table.getNumRows());
    EXPECT_EQ (0, table.getNumPresetRows());
    EXPECT_EQ (-1, table.getRandomPresetIndex());

    // The list box can select the message row, but the arrow keys must not treat it as a preset.
    table.getTableBox().selectRow (0);
    EXPECT_FALSE (table.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_FALSE (table.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));

    const auto row = paintFirstRow (true);
    const auto text = boundsOfColour (row, colour (tovi::ColourIds::textColourId), 30);
    EXPECT_FALSE (text.isEmpty());
    // The expected centre is 200, half of the 400 px row, and not 75, the middle of the 150 px
    // name cell.
    EXPECT_NEAR (200, text.getCentreX(), 3); // centred in the whole row
    EXPECT_FALSE (areaContains (row, row.getBounds(), colour (tovi::ColourIds::primaryColourId), 2));
    EXPECT_TRUE (chosen.isEmpty());
}

TEST_F (TableTest, SelectedRowsAreFilledWithThePrimaryColour)
{
    table.showTreeNode (node);
    const auto row = paintFirstRow (true);
    // Lies far beyond the 150 px cell, so the fill must span the whole row.
    EXPECT_TRUE (pixelIs (row, 399, 0, colour (tovi::ColourIds::primaryColourId)));
    EXPECT_TRUE (areaContains (row, { 4, 0, 40, 22 }, colour (tovi::ColourIds::highlightedTextColourId), 30));
    // The text keeps clear of the first four pixels of the cell.
    EXPECT_FALSE (areaContains (row, { 0, 0, 4, 22 }, colour (tovi::ColourIds::highlightedTextColourId), 30));
}

TEST_F (TableTest, ColumnsAreTheFourDescribedOnesAndMayShrinkTo70)
{
    auto& header = table.getTableBox().getHeader();
    // Passing false counts hidden columns too.
    EXPECT_EQ (4, header.getNumColumns (false));

    for (int id = 2; id <= 5; ++id)
    {
        SCOPED_TRACE (id);
        const auto flags = header.getColumnPosition (header.getIndexOfColumnId (id, false)).isEmpty() ? 0 : 1;
        EXPECT_EQ (1, flags);
        // A width of 10 is raised to the minimum, while the 5000 below is taken as it is.
        header.setColumnWidth (id, 10);
        EXPECT_EQ (tarsik::PresetTableView::minimumColumnWidth, header.getColumnWidth (id));
        header.setColumnWidth (id, 5000);
        EXPECT_EQ (5000, header.getColumnWidth (id)); // no maximum
    }
}

//==============================================================================
TEST_F (PartsTest, TreeShowsFoldersOnlyAndChoosesTheFactoryFolderAtEveryRebuild)
{
    auto user = folder ("f_user", "User", { preset ("Two", 2) });
    auto root = folder ("presets", {}, { folder ("f_factory", "Factory", { preset ("Initial Patch", 0), preset ("One", 1) }),
                                         user });

    tarsik::PresetTree tree;
    tree.setSize (200, 300);
    juce::StringArray chosen;
    tree.onNodeChosen = [&] (juce::ValueTree node) { chosen.add (node["folder_name"].toString()); };

    // Rebuilding selects the factory folder by itself and reports it through onNodeChosen, without
    // any click. The presets in the folders get no lines.
    tree.rebuild (root);
    EXPECT_EQ (juce::StringArray ({ "Factory *", "User" }), treeLines (tree));
    EXPECT_FALSE (tree.getTreeView().areOpenCloseButtonsVisible());
    EXPECT_FALSE (tree.getTreeView().getWantsKeyboardFocus());
    // The viewport is a component with a focus flag of its own, so it is checked apart from the
    // tree view.
    EXPECT_FALSE (tree.getTreeView().getViewport()->getWantsKeyboardFocus());
    EXPECT_FALSE (tree.getWantsKeyboardFocus());

    // The second argument deselects the other items first, hence the star moves from Factory to
    // User.
    findFolderItem (tree, "User")->setSelected (true, true);
    EXPECT_EQ (juce::StringArray ({ "Factory", "User *" }), treeLines (tree));

    // A sub-folder in the second top folder shows the open/close buttons.
    user.appendChild (folder ("f_more", "More"), nullptr);
    tree.rebuild (root);
    // User was selected before this rebuild, yet Factory is chosen again. User is closed, so
    // "More" shows only as the plus sign.
    EXPECT_EQ (juce::StringArray ({ "Factory *", "User +" }), treeLines (tree));
    EXPECT_TRUE (tree.getTreeView().areOpenCloseButtonsVisible());
    // One entry for the first rebuild, one for the selection of User and one for the second
    // rebuild.
    EXPECT_EQ (juce::StringArray ({ "Factory", "User", "Factory" }), chosen);

    ASSERT_TRUE (runPostedMessages()); // the view places its items asynchronously
    auto image = paintComponent (tree);
    savePng (image, artefactFile ("preset-tree-parts.png"));
    // Relative to the tree view, so that scrolling is taken into account and the position fits the
    // painted image.
    const auto item = findFolderItem (tree, "Factory")->getItemPosition (true);
    EXPECT_TRUE (areaContains (image, { item.getX() + 5, item.getY() + 5, 10, 10 }, juce::Colours::white, 10)); // folder icon
    EXPECT_TRUE (areaContains (image, { 0, 0, 200, 20 }, colour (juce::TreeView::selectedItemBackgroundColourId), 2));
    EXPECT_TRUE (areaContains (image, { item.getX() + 24, 20, 60, 20 }, colour (tovi::ColourIds::highlightedTextColourId), 40)); // "User"
}
} // namespace
