// The preset browser over a library of factory and user folders: tree, rows, badges,
// filtering, layout, random choice and its reactions to the preset manager.
#include "PresetBrowserTestSupport.h"

#include "tests/support/HeadlessWindow.h"

#include <thread>

using namespace zorv::test;

namespace
{
/** A left or right press on a component, sent to its own handler. */
void press (juce::Component& c, bool right = false)
{
    // Exactly one button is set, so a handler sees either a plain left press or a plain right
    // press.
    const auto mods = juce::ModifierKeys (right ? juce::ModifierKeys::rightButtonModifier : juce::ModifierKeys::leftButtonModifier);
    const auto at = c.getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    // Calls the handler directly, without a window, a hit test or a matching mouseUp. It suits
    // parts that react to the press itself; the table needs real events through a peer, as
    // ClickingTheCurrentRowLoadsItsFileAgain sends them.
    c.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods,
                                   juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                   &c, &c, now, at, now, 1, false));
}

/** Factory: Initial Patch, Lead, Soft Pad, Foreign/ (nothing of ours), Keys/Piano,
    Keys/Soft/Warm. User: Bbb, Ccc, Mine (no categories), Empty/ (a broken file). */
void writeLibrary (const PresetFolders& folders)
{
    const auto factory = folders.factoryRoot();
    const auto user = folders.userRoot();

    // Categories are split at commas with or without a space after them: this preset counts as
    // "Leads" and "Pads", and Warm below as "Pads" and "Keys".
    writeFile (factory.getChildFile ("Lead.tpre"), browserPreset (1.0f, "Ann", "Leads, Pads", "Bright lead"));
    // Differs from "Pads" only in case. It gets no badge of its own and the "Pads" filter does not
    // match it.
    writeFile (factory.getChildFile ("Soft Pad.tpre"), browserPreset (2.0f, "Bob", "pads", "Lower-case category"));
    // A valid preset of another product: its folder shows in the tree but lists no rows.
    writeFile (factory.getChildFile ("Foreign/Other.tpre"), testPreset (3.0f, 50.0f, 0.0f, "otherproduct"));
    writeFile (factory.getChildFile ("Keys/Piano.tpre"), browserPreset (4.0f, "Ann", "Keys"));
    // The text of this file becomes the tooltip of the Keys folder.
    writeFile (factory.getChildFile ("Keys/_description.txt"), "Keyboard sounds");
    writeFile (factory.getChildFile ("Keys/Soft/Warm.tpre"), browserPreset (5.0f, "Cid", "Pads,Keys"));

    // The names leave room for "Aaa", which the save tests add in front so that the presets after
    // it get new indices.
    writeFile (user.getChildFile ("Bbb.tpre"), browserPreset (6.0f, "Me", "Bass"));
    writeFile (user.getChildFile ("Ccc.tpre"), browserPreset (7.0f, "Me", "Bass"));
    writeFile (user.getChildFile ("Mine.tpre"), browserPreset (8.0f, "Me", ""));
    // Cannot be read as a preset, so the folder stays in the tree with an empty list.
    writeFile (user.getChildFile ("Empty/Broken.tpre"), "not a preset");
}

// Runs a whole browser on the manager of a real test processor, over the files from writeLibrary.
// The tests act through the browser's parts and then read the tree, the rows, the badges and the
// manager's current preset.
class PresetBrowserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The files must be on disk before make() creates the processor, whose manager lists them.
        writeLibrary (folders);
        make();
    }

    void make()
    {
        // The browser is built on the manager inside the processor, so an old one has to go before
        // the next line replaces that processor.
        browser.reset();
        processor = std::make_unique<PresetTestProcessor>();
        toasts = std::make_unique<ToastLog> (manager());
        browser = std::make_unique<tarsik::PresetBrowser> (manager());
        browser->setBounds (0, 0, 600, 562); // over the content of a 600 x 630 editor
        // A component starts out invisible, and it is the showing that fills the tree, the rows
        // and the badges.
        browser->setVisible (true);
    }

    void TearDown() override
    {
        // The same order as in make(): first the browser, then the processor that owns its
        // manager.
        browser.reset();
        processor.reset();
    }

    // Fetched anew on each call, so it stays right after make() has replaced the processor.
    tarsik::PresetManager& manager() { return processor->getPresetManager(); }
    tarsik::PresetTableView& table() { return browser->getTable(); }

    // Finds only folders that have a row in the tree at the moment; a folder inside a closed one
    // needs its parent opened first. A failed ASSERT leaves just this helper, and the test carries
    // on with the old choice.
    void chooseFolder (const juce::String& text)
    {
        auto* item = findFolderItem (browser->getTree(), text);
        ASSERT_NE (nullptr, item) << text.toStdString();
        item->setSelected (true, true);
    }

    // Compares the exact text and gives nullptr when there is no such badge. The tests look a
    // badge up again for each use instead of keeping the pointer, since the browser can rebuild
    // its badges.
    tarsik::CategoryBadge* badge (const juce::String& text)
    {
        for (auto* b : browser->getBadges())
            if (b->getText() == text)
                return b;
        return nullptr;
    }

    // Declared first and so destroyed last: the default look-and-feel outlasts the browser that
    // draws with it.
    ScopedClassicTheme theme;
    PresetFolders folders;
    std::unique_ptr<PresetTestProcessor> processor;
    std::unique_ptr<ToastLog> toasts;
    std::unique_ptr<tarsik::PresetBrowser> browser;
};

TEST_F (PresetBrowserTest, ShowingBuildsTreeRowsAndBadges)
{
    // Factory starts open and chosen, User and Keys start closed. Soft and Empty therefore have no
    // lines yet and show only as plus signs.
    EXPECT_EQ (juce::StringArray ({ "Factory + *", "  Foreign", "  Keys + (Keyboard sounds)", "User +" }),
               treeLines (browser->getTree()));
    EXPECT_TRUE (browser->getTree().getTreeView().areOpenCloseButtonsVisible());

    // A folder's own presets come first, then those of its sub-folders, down to Keys/Soft/Warm.
    EXPECT_EQ (juce::StringArray ({ "Initial Patch", "Lead", "Soft Pad", "Piano", "Warm" }), rowNames (table()));
    // Collected from the whole library, not just the chosen folder: "Bass" occurs only among the
    // user presets. "Tools" belongs to the Initial Patch.
    EXPECT_EQ (juce::StringArray ({ "Bass", "Keys", "Leads", "Pads", "Tools" }), badgeTexts (*browser));
    EXPECT_TRUE (badgeTexts (*browser, true).isEmpty());

    // The manager's current preset is shown and its row selected without any click.
    EXPECT_EQ (juce::String ("Initial Patch"), browser->getDisplay().getPreset().name);
    EXPECT_EQ (0, table().getTableBox().getSelectedRow());
    EXPECT_TRUE (browser->getRandomButton().isEnabled());
    EXPECT_TRUE (browser->getCategoryLabel().isVisible());
    EXPECT_EQ (juce::String ("Category Filter"), browser->getCategoryLabel().getText());

    // Row 1 is "Lead". Column ids start at 2, so 2 to 5 give name, author, categories and
    // description.
    const auto& lead = table().getRows().getReference (1);
    const juce::StringArray cells { tarsik::PresetTableView::getCellText (lead, 2), tarsik::PresetTableView::getCellText (lead, 3),
                                    tarsik::PresetTableView::getCellText (lead, 4), tarsik::PresetTableView::getCellText (lead, 5) };
    EXPECT_EQ (juce::StringArray ({ "Lead", "Ann", "Leads, Pads", "Bright lead" }), cells);

    EXPECT_EQ (juce::String ("Category Filter: Show only presets with a category of 'Pads'. Multiple filters can be "
                             "selected. Right click to clear filters."),
               badge ("Pads")->getTooltip());
    EXPECT_EQ (juce::String ("Random Preset: Select a random preset from the list"), browser->getRandomButton().getTooltip());
}

TEST_F (PresetBrowserTest, EveryFolderListsThePresetsBelowIt)
{
    // "opened" names the folder that has to be opened before the wanted one gets a row, or is
    // nullptr when it is already shown.
    struct Case { const char* folder; const char* opened; juce::StringArray rows; };
    const Case cases[] = {
        { "Factory", nullptr, { "Initial Patch", "Lead", "Soft Pad", "Piano", "Warm" } },
        { "Foreign", nullptr, {} },
        { "Keys", nullptr, { "Piano", "Warm" } },
        { "Soft", "Keys", { "Warm" } },
        { "User", nullptr, { "Bbb", "Ccc", "Mine" } },
        { "Empty", "User", {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.folder);

        // Soft has no item to find until Keys is open, and the same goes for Empty inside User.
        if (c.opened != nullptr)
            findFolderItem (browser->getTree(), c.opened)->setOpen (true);

        chooseFolder (c.folder);
        EXPECT_EQ (c.rows, rowNames (table()));
        EXPECT_EQ (c.rows.size(), table().getNumPresetRows());
        // An empty folder still has one row, for the message: Foreign has 0 preset rows but 1
        // table row.
        EXPECT_EQ (juce::jmax (1, c.rows.size()), table().getNumRows());
        EXPECT_EQ (! c.rows.isEmpty(), browser->getRandomButton().isEnabled());
    }

    // Every row carries the index of its preset in the manager's list.
    const auto presets = manager().getPresets();
    // The loop ended on Empty, which has no rows, so without this step the check below would look
    // at nothing.
    chooseFolder ("Factory");
    for (const auto& row : table().getRows())
        EXPECT_EQ (presets[row.preset_index].path, row.path) << row.name;
}

TEST_F (PresetBrowserTest, CategoryFilterModes)
{
    // "all" asks for every chosen category instead of at least one; "show" keeps the matching
    // presets and its opposite drops them.
    struct Case { juce::StringArray categories; bool all, show; juce::StringArray rows; };
    // With Pads and Keys chosen, Warm has both, Lead only Pads and Piano only Keys. Hiding with
    // "all" drops just Warm, while hiding with "any" drops all three and leaves Initial Patch and
    // Soft Pad. With no category chosen, everything is listed whatever the toggles say. Bass finds
    // nothing because its presets are outside the chosen Factory folder.
    const Case cases[] = {
        { {}, true, true, { "Initial Patch", "Lead", "Soft Pad", "Piano", "Warm" } },
        { {}, false, false, { "Initial Patch", "Lead", "Soft Pad", "Piano", "Warm" } },
        // "Soft Pad" carries "pads": a category differing in case does not match.
        { { "Pads" }, true, true, { "Lead", "Warm" } },
        { { "Pads" }, true, false, { "Initial Patch", "Soft Pad", "Piano" } },
        { { "Pads", "Keys" }, true, true, { "Warm" } },
        { { "Pads", "Keys" }, true, false, { "Initial Patch", "Lead", "Soft Pad", "Piano" } },
        { { "Pads", "Keys" }, false, true, { "Lead", "Piano", "Warm" } },
        { { "Pads", "Keys" }, false, false, { "Initial Patch", "Soft Pad" } },
        { { "Tools" }, false, true, { "Initial Patch" } },
        { { "Bass" }, true, true, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.categories.joinIntoString ("+") + (c.all ? " all" : " any") + (c.show ? " show" : " hide"));

        press (*badge ("Tools"), true); // right click: clears the filter
        // Each case depends on this: a category left over would be deselected by the press meant
        // to select it.
        ASSERT_TRUE (browser->getSelectedCategories().isEmpty());

        // The toggles keep their state from the case before. Pressing the option that is already
        // selected does nothing, so this sets the wanted state either way.
        press (c.show ? browser->getShowToggle().getFirstOption() : browser->getShowToggle().getSecondOption());
        press (c.all ? browser->getMatchToggle().getFirstOption() : browser->getMatchToggle().getSecondOption());
        for (const auto& category : c.categories)
            press (*badge (category));

        // The browser keeps the categories in the order they were pressed, here Pads before Keys.
        EXPECT_EQ (c.categories, browser->getSelectedCategories());
        auto expectedBadges = c.categories;
        // The badges stand in alphabetical order, so the expected list has to be sorted before it
        // can be compared with them.
        expectedBadges.sort (true);
        EXPECT_EQ (expectedBadges, badgeTexts (*browser, true));
        EXPECT_EQ (c.rows, rowNames (table()));
        EXPECT_EQ (! c.rows.isEmpty(), browser->getRandomButton().isEnabled());
    }

    // A second press on a selected badge deselects it.
    press (*badge ("Pads"), true);
    // The right press above cleared the filter, so this press selects the badge and the next one
    // deselects it.
    press (*badge ("Pads"));
    EXPECT_TRUE (badge ("Pads")->isSelected());
    press (*badge ("Pads"));
    EXPECT_FALSE (badge ("Pads")->isSelected());
    EXPECT_TRUE (browser->getSelectedCategories().isEmpty());
}

TEST_F (PresetBrowserTest, FilterStateSurvivesHidingAndShowing)
{
    // Hiding "Pads" drops Lead and Warm from the factory list and keeps Soft Pad, whose category
    // is in lower case.
    press (browser->getShowToggle().getSecondOption());
    press (*badge ("Pads"));
    ASSERT_EQ (juce::StringArray ({ "Initial Patch", "Soft Pad", "Piano" }), rowNames (table()));

    // Showing builds the contents again, so the filter has to be kept outside them and put back on
    // the badges, the toggle and the rows.
    browser->setVisible (false);
    browser->setVisible (true);

    EXPECT_EQ (juce::StringArray ({ "Pads" }), browser->getSelectedCategories());
    EXPECT_EQ (juce::StringArray ({ "Pads" }), badgeTexts (*browser, true));
    EXPECT_FALSE (browser->getShowToggle().getState());
    EXPECT_EQ (juce::StringArray ({ "Initial Patch", "Soft Pad", "Piano" }), rowNames (table()));
}

TEST_F (PresetBrowserTest, LayoutFollowsTheWidth)
{
    struct Case { int width, column; };
    // The right-hand column is 150 px wide below a browser width of 700 and 200 px from there on;
    // 699 and 700 stand on either side of the step.
    for (const auto& c : { Case { 650, 150 }, Case { 699, 150 }, Case { 700, 200 }, Case { 900, 200 } })
    {
        SCOPED_TRACE (c.width);
        const int height = 500;
        browser->setSize (c.width, height);

        // The column inset by 5 px on each side: at width 650 it starts at 505 and is 140 px wide.
        const juce::Rectangle<int> columnArea (c.width - c.column + 5, 5, c.column - 10, height - 10);
        EXPECT_EQ (columnArea, browser->getDisplay().getBounds());
        EXPECT_EQ (juce::Rectangle<int> (5, 5, 200, height - 10), browser->getTree().getBounds());
        // The bar follows the tree without a gap, from 205 to 213, where the table starts.
        EXPECT_EQ (juce::Rectangle<int> (205, 5, 8, height - 10), browser->getResizerBar().getBounds());
        // At width 650 this is 490, which leaves the table 282 px. It ends at 495, 10 px short of
        // the display.
        const auto working = c.width - 10 - c.column;
        EXPECT_EQ (juce::Rectangle<int> (213, 5, working - 208, height - 10), table().getBounds());
        EXPECT_EQ (juce::Rectangle<int> (columnArea.getX(), height - 25, columnArea.getWidth(), 20),
                   browser->getRandomButton().getBounds());

        // Badges stack at the bottom of the column above the button, left to right.
        const auto& badges = browser->getBadges();
        // Leaves out the lowest 50 px of the column, which hold the random button: with a height
        // of 500 the badges must end at 445.
        const auto badgeArea = columnArea.withHeight (height - 10 - 50);
        int lowest = 0;
        for (auto* b : badges)
        {
            EXPECT_TRUE (badgeArea.contains (b->getBounds())) << b->getText() << " " << b->getBounds().toString();
            EXPECT_EQ (16, b->getHeight());
            // The text width is rounded up to a whole pixel and 10 px of padding is added.
            const auto expectedWidth = (int) std::ceil (tovi::compat::makeFont (14.0f).getStringWidthFloat (b->getText())) + 10;
            EXPECT_EQ (expectedWidth, b->getWidth()) << b->getText();
            lowest = juce::jmax (lowest, b->getBottom());
        }
        // The last line of badges may end at most 2 px above the bottom of the area.
        EXPECT_GE (lowest, badgeArea.getBottom() - 2);
        EXPECT_LE (lowest, badgeArea.getBottom());

        const auto& label = browser->getCategoryLabel();
        // Placed from the first badge, which is in the top line, so the label moves up as the
        // badges need more lines. Of the 50 px between them, the label takes 20 and the toggles
        // run from 25 to 41.
        EXPECT_EQ (juce::Rectangle<int> (columnArea.getX(), badges.getFirst()->getY() - 50, columnArea.getWidth(), 20),
                   label.getBounds());

        // The toggles share the label's width, 20 px apart, below it.
        const auto half = (columnArea.getWidth() - 20) / 2;
        // In a column of 140 px each toggle is 60 px wide: 60 + 20 + 60 fills it exactly.
        EXPECT_EQ (juce::Rectangle<int> (columnArea.getX(), label.getY() + 25, half, 16), browser->getShowToggle().getBounds());
        EXPECT_EQ (juce::Rectangle<int> (columnArea.getX() + half + 20, label.getY() + 25, half, 16),
                   browser->getMatchToggle().getBounds());
        EXPECT_TRUE (label.isVisible());
        EXPECT_TRUE (browser->getShowToggle().isVisible());
        EXPECT_TRUE (browser->getMatchToggle().isVisible());
    }
}

TEST_F (PresetBrowserTest, ColumnWidthsAtTheEditorsTableWidthAndAt600)
{
    // The browser over a 600 x 630 editor leaves the table 232 px.
    ASSERT_EQ (232, table().getWidth());
    // 232 is what remains of 600 after 10 px, the column of 150 and the 208 for the tree and the
    // bar.
    auto& header = table().getTableBox().getHeader();
    EXPECT_EQ (140, header.getColumnWidth (2));
    EXPECT_EQ (70, header.getColumnWidth (3));
    EXPECT_EQ (100, header.getColumnWidth (4));
    // The first three columns already ask for 310 px, more than the table has, so Description
    // starts hidden.
    EXPECT_FALSE (header.isColumnVisible (5));

    // After that, a wider table gives Description the rest but leaves it hidden.
    table().setSize (600, 300);
    EXPECT_EQ (140, header.getColumnWidth (2));
    EXPECT_EQ (70, header.getColumnWidth (3));
    // 600 less 140, 70 and 100 leaves 290. The width is stored even though the column stays
    // hidden.
    EXPECT_EQ (290, header.getColumnWidth (5));
    EXPECT_FALSE (header.isColumnVisible (5));

    // A table first laid out at 600 keeps its starting widths.
    tarsik::PresetTableView fresh;
    // The first layout decides: the same 600 px gives other widths here than in the table above,
    // which began at 232. The starting widths 150, 100, 100 and 250 fill it exactly.
    fresh.setSize (600, 300);
    auto& freshHeader = fresh.getTableBox().getHeader();
    const juce::StringArray titles { freshHeader.getColumnName (2), freshHeader.getColumnName (3),
                                     freshHeader.getColumnName (4), freshHeader.getColumnName (5) };
    EXPECT_EQ (juce::StringArray ({ "Name", "Author", "Categories", "Description" }), titles);
    EXPECT_EQ (150, freshHeader.getColumnWidth (2));
    EXPECT_EQ (100, freshHeader.getColumnWidth (3));
    EXPECT_EQ (100, freshHeader.getColumnWidth (4));
    EXPECT_EQ (250, freshHeader.getColumnWidth (5));
    EXPECT_TRUE (freshHeader.isColumnVisible (5));
}

TEST_F (PresetBrowserTest, RandomLoadsARowButNeverTheInitialPatch)
{
    // Index 1 is "Lead". Loading it first makes any later load of the Initial Patch visible.
    ASSERT_TRUE (manager().loadPreset (1));

    press (*badge ("Tools")); // only "Initial Patch" is left
    ASSERT_EQ (juce::StringArray ({ "Initial Patch" }), rowNames (table()));
    // The button goes by whether there are rows, so it is enabled although there is nothing it may
    // load.
    EXPECT_TRUE (browser->getRandomButton().isEnabled());

    // Repeated because the choice is random and a single click could miss a wrong pick.
    // triggerClick only posts a message, so the clicks take effect when the messages are run
    // below.
    for (int i = 0; i < 20; ++i)
        browser->getRandomButton().triggerClick();
    ASSERT_TRUE (runPostedMessages());
    EXPECT_EQ (juce::String ("Lead"), manager().getCurrentPreset().name);

    press (*badge ("Tools"), true);
    chooseFolder ("Keys");
    juce::StringArray loaded;
    // Enough draws for both presets of the folder to turn up with near certainty.
    for (int i = 0; i < 40; ++i)
    {
        // Called directly, this loads at once, so the display and the selection can be checked
        // without running messages.
        browser->loadRandomPreset();
        loaded.addIfNotAlreadyThere (manager().getCurrentPreset().name);
        EXPECT_EQ (manager().getCurrentPreset().name, browser->getDisplay().getPreset().name);
        EXPECT_EQ (rowOf (table(), manager().getCurrentPreset().name), table().getTableBox().getSelectedRow());
    }
    // The order in which the two came up is random, so it is removed before comparing.
    loaded.sort (false);
    EXPECT_EQ (juce::StringArray ({ "Piano", "Warm" }), loaded);

    chooseFolder ("Foreign");
    EXPECT_FALSE (browser->getRandomButton().isEnabled());
    // With no rows the direct call must do nothing: the current preset is still the last one
    // loaded from Keys.
    browser->loadRandomPreset();
    EXPECT_TRUE (loaded.contains (manager().getCurrentPreset().name));
}

TEST_F (PresetBrowserTest, ClickingTheCurrentRowLoadsItsFileAgain)
{
    // Gives the browser a window with a peer, so that clicks take JUCE's own route through the
    // table.
    HeadlessWindow window (*browser);
    auto& box = table().getTableBox();
    // Event times are made up from here on and moved forward by hand, so the clicks do not depend
    // on the speed of the machine.
    auto time = juce::Time::currentTimeMillis();

    // A move, a press and a release on the row's name, through the window's peer.
    const auto clickRow = [&] (const juce::String& name)
    {
        const auto row = rowOf (table(), name);
        ASSERT_GE (row, 0) << name;
        // The cell is given relative to the table box, and the line below turns its centre into
        // window coordinates.
        const auto cell = box.getCellPosition (tarsik::PresetTableView::nameColumn, row, true);
        const auto at = window.getLocalPoint (&box, cell.getCentre()).toFloat();
        const auto send = [&] (juce::ModifierKeys mods)
        {
            // The peer is told only which buttons are down. Going from none to left counts as the
            // press, and from left back to none as the release.
            window.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                                juce::MouseInputSource::defaultPressure,
                                                juce::MouseInputSource::defaultOrientation, time);
        };
        time += 1000; // never a double click
        send ({});
        send (juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
        time += 60;
        send ({});
    };

    clickRow ("Lead");
    ASSERT_EQ (juce::String ("Lead"), manager().getCurrentPreset().name);
    EXPECT_FLOAT_EQ (1.0f, processor->value ("level"));

    // Moves the value away from the file while "Lead" stays the current preset, so only a real
    // load can bring 1.0 back.
    processor->set ("level", -5.0f);
    ASSERT_FLOAT_EQ (-5.0f, processor->value ("level"));

    // The row is already selected, so the selection does not change. The click alone has to cause
    // the load.
    clickRow ("Lead");
    EXPECT_FLOAT_EQ (1.0f, processor->value ("level")); // the file's value
    EXPECT_EQ (juce::String ("Lead"), manager().getCurrentPreset().name);
    EXPECT_EQ (juce::String ("Lead"), browser->getDisplay().getPreset().name);
    EXPECT_EQ (rowOf (table(), "Lead"), box.getSelectedRow());
}

TEST_F (PresetBrowserTest, SaveWhileShownRebuildsRowsTreeAndBadges)
{
    // Opened as well as chosen, to show that the rebuild after saving keeps both.
    findFolderItem (browser->getTree(), "User")->setOpen (true);
    chooseFolder ("User");
    ASSERT_EQ (juce::StringArray ({ "Bbb", "Ccc", "Mine" }), rowNames (table()));

    // Unlike any level in the library files, and saved with the new preset.
    processor->set ("level", 9.0f);
    manager().savePreset ({ "Aaa", "Me", "Saved here", "Zed" });
    ASSERT_TRUE (toasts->entries.contains ("success: Preset saved"));

    // The user folder stays chosen and open, and the rows carry the new numbering.
    EXPECT_EQ (juce::StringArray ({ "Factory +", "  Foreign", "  Keys + (Keyboard sounds)", "User + *", "  Empty" }),
               treeLines (browser->getTree()));
    // "Aaa" sorts before the others and pushes their indices on. Rows kept from before the save
    // would point at the wrong files, which the loop below checks by path.
    EXPECT_EQ (juce::StringArray ({ "Aaa", "Bbb", "Ccc", "Mine" }), rowNames (table()));

    const auto presets = manager().getPresets();
    for (const auto& row : table().getRows())
        EXPECT_EQ (presets[row.preset_index].path, row.path) << row.name;

    // The saved preset becomes the current one, so the display and the selected row move to it.
    EXPECT_EQ (juce::String ("Aaa"), browser->getDisplay().getPreset().name);
    EXPECT_EQ (0, table().getTableBox().getSelectedRow());
    EXPECT_TRUE (badgeTexts (*browser).contains ("Zed"));
}

TEST_F (PresetBrowserTest, SaveWhileHiddenShowsAtTheNextShowing)
{
    browser->setVisible (false);
    manager().savePreset ({ "Aaa", "Me", "", "Zed" });

    // The display follows the manager even while the browser is hidden; the badges wait until it
    // is shown again.
    EXPECT_EQ (juce::String ("Aaa"), browser->getDisplay().getPreset().name);
    EXPECT_FALSE (badgeTexts (*browser).contains ("Zed"));

    browser->setVisible (true);
    EXPECT_TRUE (badgeTexts (*browser).contains ("Zed"));
    // Showing it builds the tree anew, so the item is looked up only now. Choosing the folder also
    // selects the row of the current preset, "Aaa".
    findFolderItem (browser->getTree(), "User")->setSelected (true, true);
    EXPECT_EQ (juce::StringArray ({ "Aaa", "Bbb", "Ccc", "Mine" }), rowNames (table()));
    EXPECT_EQ (0, table().getTableBox().getSelectedRow());
}

TEST_F (PresetBrowserTest, HostThreadLoadReachesTheBrowserOnTheMessageThread)
{
    // Index 4 is "Warm". Joining before the messages are run makes sure the load has finished and
    // its notice is already waiting.
    std::thread host ([this] { manager().loadPreset (4); });
    host.join();
    ASSERT_TRUE (runPostedMessages()); // the load reaches the browser through the message thread

    EXPECT_EQ (juce::String ("Warm"), browser->getDisplay().getPreset().name);
    EXPECT_EQ (rowOf (table(), "Warm"), table().getTableBox().getSelectedRow());
}

TEST_F (PresetBrowserTest, PaintsBackgroundAndDividers)
{
    const auto image = browser->createComponentSnapshot (browser->getLocalBounds(), false);
    const auto background = theme.theme.findColour (tovi::ColourIds::backgroundColourId);
    const auto panel = theme.theme.findColour (tovi::ColourIds::panelColourId);

    // In the 5 px margin to the left of the tree, where no child covers the browser's own
    // background.
    EXPECT_TRUE (pixelIs (image, 2, 300, background));
    // The first pixel right of the table, at x 445. With y at 2 and 560 the samples lie above and
    // below the table, which covers 5 to 557, so the divider must run on through both margins.
    EXPECT_TRUE (pixelIs (image, table().getRight(), 2, panel));
    EXPECT_TRUE (pixelIs (image, table().getRight(), 560, panel));
}

//==============================================================================
TEST (PresetBrowserWithoutCategories, HidesTheLabelAndPutsRandomAtTheBottomLeft)
{
    // Built on its own rather than on the fixture, whose library has categories. Locals are
    // destroyed in reverse order, so the browser goes before the processor and the theme goes
    // last.
    ScopedClassicTheme theme;
    PresetFolders folders;
    writeFile (folders.userRoot().getChildFile ("Plain.tpre"), browserPreset (1.0f, "Me", ""));
    writeFile (folders.userRoot().getChildFile ("Simple.tpre"), browserPreset (2.0f, "Me", "", "No category either"));

    PresetTestProcessor processor;
    tarsik::PresetBrowser browser (processor.getPresetManager());
    browser.setBounds (0, 0, 600, 562);
    browser.setVisible (true);

    // There is no "Tools" badge either: with no factory files the Initial Patch is not listed.
    EXPECT_TRUE (browser.getBadges().isEmpty());
    EXPECT_FALSE (browser.getCategoryLabel().isVisible());
    EXPECT_EQ (juce::StringArray ({ "Factory *", "User" }), treeLines (browser.getTree()));
    EXPECT_FALSE (browser.getTree().getTreeView().areOpenCloseButtonsVisible());
    EXPECT_TRUE (rowNames (browser.getTable()).isEmpty()); // the factory folder is empty

    struct Case { int width, column; };
    // The same step at 700 as with categories; the tree, the bar, the table and the display keep
    // the bounds they have there.
    for (const auto& c : { Case { 600, 150 }, Case { 699, 150 }, Case { 700, 200 }, Case { 900, 200 } })
    {
        SCOPED_TRACE (c.width);
        const int height = 500;
        browser.setSize (c.width, height);

        EXPECT_EQ (juce::Rectangle<int> (c.width - c.column + 5, 5, c.column - 10, height - 10), browser.getDisplay().getBounds());
        EXPECT_EQ (juce::Rectangle<int> (5, 5, 200, height - 10), browser.getTree().getBounds());
        EXPECT_EQ (juce::Rectangle<int> (205, 5, 8, height - 10), browser.getResizerBar().getBounds());
        EXPECT_EQ (juce::Rectangle<int> (213, 5, c.width - 10 - c.column - 208, height - 10), browser.getTable().getBounds());
        // Without badges the button moves from the column to the left margin, but its width still
        // follows the column: 130 px for a column of 150 and 180 px for one of 200.
        EXPECT_EQ (juce::Rectangle<int> (5, height - 25, c.column - 20, 20), browser.getRandomButton().getBounds());
        EXPECT_FALSE (browser.getCategoryLabel().isVisible());

        // The toggles stay where they were: never laid out, they take no room.
        EXPECT_TRUE (browser.getShowToggle().isVisible());
        // Visible but with empty bounds, so they neither draw nor take clicks.
        EXPECT_EQ (juce::Rectangle<int>(), browser.getShowToggle().getBounds());
        EXPECT_EQ (juce::Rectangle<int>(), browser.getMatchToggle().getBounds());
    }

    // Back to the size used over the editor, so the picture saved below does not have the 900 px
    // layout.
    browser.setSize (600, 562);
    findFolderItem (browser.getTree(), "User")->setSelected (true, true);
    ASSERT_EQ (juce::StringArray ({ "Plain", "Simple" }), rowNames (browser.getTable()));
    EXPECT_TRUE (savePng (browser.createComponentSnapshot (browser.getLocalBounds(), false),
                          artefactFile ("preset-browser-no-categories.png")));
}
} // namespace
