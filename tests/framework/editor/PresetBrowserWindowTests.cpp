// The browser in a window on the display, driven with mouse and key events through the
// window's peer, over the shipped factory presets.
#include "PresetBrowserTestSupport.h"

#include "Plugins/Zorv/DynamicEqAudioProcessor.h"
#include "framework/processor/SystemOpener.h"
#include "support/UserInput.h"

#include <thread>

using namespace zorv::test;

namespace
{
/** Stands in for the editor: the browser over its content; records the keys that reach it. */
struct HostWindow : juce::Component
{
    // JUCE offers a key to the focused component first and then to its parents, so a key is
    // recorded here when the browser's components let it pass. Returning true ends its journey.
    // The tests read this list to tell keys the table used from keys it handed on.
    bool keyPressed (const juce::KeyPress& key) override
    {
        keys.add (key.getKeyCode());
        return true;
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

    juce::Array<int> keys;
};

/** The user's pointer and keys on the window. */
struct Pointer
{
    explicit Pointer (juce::Component& w) : window (w) {}

    // An ASSERT in a helper like this returns from the helper, not from the test: the failure is
    // recorded and the test body carries on with its next line.
    void moveTo (juce::Component& target, juce::Point<int> local)
    {
        ASSERT_TRUE (input.moveTo (target, local));
    }

    /** A click; what it set going on the message thread has happened when this returns. */
    void click (juce::Component& target, juce::Point<int> local, bool right = false)
    {
        ensureWindowFocus(); // an open menu closes itself while the process has no focus
        ASSERT_TRUE (input.click (target, local, {}, right ? juce::ModifierKeys::rightButtonModifier : juce::ModifierKeys::leftButtonModifier));
        ASSERT_TRUE (runPostedMessages());
    }

    /** Brings the window back to the front when another program took the display's focus
        (other tests share the display); JUCE then gives the keys back to the component that
        had them. */
    void ensureWindowFocus()
    {
        ASSERT_TRUE (UserInput::focus (window));
    }

    // The key goes in through the window, so it takes the same route as a typed one: to whichever
    // component has the focus, or to an open menu. Posted messages run before the return, so the
    // caller can check the result at once.
    void key (int keyCode)
    {
        ensureWindowFocus();
        UserInput::key (window, juce::KeyPress (keyCode));
        ASSERT_TRUE (runPostedMessages());
    }

    juce::Component& window;
    UserInput input;
};

class PresetBrowserWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The test body is skipped, but googletest still calls TearDown after a skip or a failed
        // assertion here. TearDown therefore has to cope with a processor and a browser that were
        // not made yet.
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "needs a display";

        // One window of these tests at a time on the display: they depend on its focus.
        ASSERT_TRUE (displayLock.enter (300000));

        // The wait for the lock above is in milliseconds: 300000 is five minutes, after which the
        // test fails instead of hanging behind another one.
        const auto source = getSourceDir();
        ASSERT_TRUE (source.getChildFile ("assets/presets").isDirectory()) << "source folder not found";

        juce::ChildProcess install;
        // The script and its target go in as separate arguments, so spaces in either path do not
        // split them.
        ASSERT_TRUE (install.start (juce::StringArray { "sh", source.getChildFile ("tools/install-presets.sh").getFullPathName(),
                                                        folders.base().getChildFile ("common").getFullPathName() }));
        // Reading the output to its end waits for the script, so the exit code read below is that
        // of a finished process, and its text is at hand for the failure message.
        const auto output = install.readAllProcessOutput();
        ASSERT_EQ (0u, install.getExitCode()) << output;

        const auto factory = folders.factoryRoot();
        const auto user = folders.userRoot();
        user.createDirectory();
        // The copies are expected to be listed as "Bbb" and "Ccc", after their file names. That
        // leaves room for "Aaa", which later tests save to push both down a row.
        ASSERT_TRUE (factory.getChildFile ("Vocals/De-Esser.tpre").copyFileTo (user.getChildFile ("Bbb.tpre")));
        ASSERT_TRUE (factory.getChildFile ("Mixing/Kick Duck For Bass.tpre").copyFileTo (user.getChildFile ("Ccc.tpre")));

        // A preset pack copied in from elsewhere, its folder named with shell syntax.
        pack = user.getChildFile ("Pack $(touch injected) \"quoted\" 'single' `touch ticked`");
        // "Creative" holds one preset, "Envelope Filter". That is why the user folder is expected
        // to list "Bbb", "Ccc" and "Envelope Filter".
        ASSERT_TRUE (factory.getChildFile ("Creative").copyDirectoryTo (pack));

        processor = std::make_unique<DynamicEqAudioProcessor>();
        // Both kinds of toast are collected, with errors marked by a prefix, so an empty list
        // means nothing at all was reported. The sink captures this fixture; TearDown destroys the
        // processor while the list still exists.
        manager().toastSink = [this] (bool isError, const juce::String& message) { toasts.add ((isError ? "error: " : "") + message); };

        browser = std::make_unique<tarsik::PresetBrowser> (manager());
        // The sizes are those of the editor: 38 pixels for the top bar, 562 for the browser and 30
        // left at the bottom make 630.
        window.setSize (600, 630);
        // Unlike addAndMakeVisible, this leaves the browser hidden. It appears when a test calls
        // show(), so the tests cover what happens at that moment too.
        window.addChildComponent (*browser);
        browser->setAlwaysOnTop (true);
        browser->setBounds (0, 38, 600, 562);

        // The window needs its native peer before it can be given the focus or receive events.
        // With no style flags it is a bare window without a title bar.
        window.addToDesktop (0);
        window.setTopLeftPosition (100, 100);
        window.setVisible (true);
        pointer.ensureWindowFocus();

        // The launcher is shared by the whole process. This one records the command, starts
        // nothing and reports success. TearDown has to put it back, or a later test would call
        // into a fixture that is gone.
        tarsik::SystemOpener::setLauncher ([this] (const juce::StringArray& command)
        {
            launched.add (command);
            return true;
        });
    }

    // The order matters: open menus are dismissed and their messages run while the browser still
    // exists, and the browser goes before the processor, whose preset manager it was built on.
    void TearDown() override
    {
        tarsik::SystemOpener::setLauncher ({});
        juce::PopupMenu::dismissAllActiveMenus();
        runPostedMessages();
        browser.reset();
        window.removeFromDesktop();
        processor.reset();
    }

    tarsik::PresetManager& manager() { return processor->getPresetManager(); }
    tarsik::PresetTableView& table() { return browser->getTable(); }
    juce::String current() { return manager().getCurrentPreset().name; }

    void show()
    {
        // Focus comes before visibility because the tests expect the table to hold the keyboard
        // focus as soon as the browser is shown.
        pointer.ensureWindowFocus();
        browser->setVisible (true);
        ASSERT_TRUE (runPostedMessages()); // the tree places its items asynchronously
    }

    // The item position is asked for relative to the tree view, so it can be used as a click
    // position there. 30 pixels in from the item's left edge is clear of the open/close button,
    // and half the item height is the middle of the line.
    void clickFolder (const juce::String& text)
    {
        auto* item = findFolderItem (browser->getTree(), text);
        ASSERT_NE (nullptr, item) << text;
        auto& view = browser->getTree().getTreeView();
        const auto area = item->getItemPosition (true);
        pointer.click (view, { area.getX() + 30, area.getY() + item->getItemHeight() / 2 });
        EXPECT_TRUE (item->isSelected()) << text;
    }

    // The button is drawn to the left of the item's own area, hence the click 10 pixels before its
    // left edge. The folder has to be listed already, so its parents must be open.
    void openFolder (const juce::String& text)
    {
        auto* item = findFolderItem (browser->getTree(), text);
        ASSERT_NE (nullptr, item) << text;
        auto& view = browser->getTree().getTreeView();
        const auto area = item->getItemPosition (true);
        pointer.click (view, { area.getX() - 10, area.getY() + item->getItemHeight() / 2 }); // the open/close button
    }

    // The row is scrolled into view first and the messages run, since the cell position is
    // relative to the table and a row out of view would give a point outside it. The click lands
    // 10 pixels into the name column at mid height.
    void clickRow (const juce::String& name, bool right = false)
    {
        const auto row = rowOf (table(), name);
        ASSERT_GE (row, 0) << name;
        auto& box = table().getTableBox();
        box.scrollToEnsureRowIsOnscreen (row);
        ASSERT_TRUE (runPostedMessages());
        const auto cell = box.getCellPosition (tarsik::PresetTableView::nameColumn, row, true);
        pointer.click (box, cell.getCentre().withX (cell.getX() + 10), right);
    }

    // The first badge with exactly this text is clicked and the method returns, so the failure
    // below is reached just when no badge matches.
    void clickBadge (const juce::String& text, bool right = false)
    {
        for (auto* badge : browser->getBadges())
            if (badge->getText() == text)
                return pointer.click (*badge, badge->getLocalBounds().getCentre(), right);

        FAIL() << "no badge " << text;
    }

    // The menu appears asynchronously. When the wait runs out, the result is null rather than a
    // failure, so callers assert on it before using it.
    juce::Component* openMenu()
    {
        waitUntil ([] { return juce::Component::getCurrentlyModalComponent() != nullptr; });
        return juce::Component::getCurrentlyModalComponent();
    }

    void keep (juce::Component& c, const juce::String& name)
    {
        EXPECT_TRUE (savePng (c.createComponentSnapshot (c.getLocalBounds(), true), artefactFile (name)));
    }

    // Nothing releases this lock by hand; its destruction does. Members are destroyed in reverse
    // order, so being first keeps the display reserved until the window and everything on it are
    // gone.
    juce::InterProcessLock displayLock { getDisplayLockName() };
    // Declared before the components so that it outlives them: they draw with it.
    ScopedClassicTheme theme;
    PresetFolders folders;
    juce::File pack;
    std::unique_ptr<DynamicEqAudioProcessor> processor;
    HostWindow window;
    std::unique_ptr<tarsik::PresetBrowser> browser;
    // Holds a reference to the window, so it has to be declared after it.
    Pointer pointer { window };
    juce::StringArray toasts;
    juce::Array<juce::StringArray> launched;
};

// "Initial Patch" leads, then the folders follow in tree order: one preset from Creative, two from
// Mastering, three from Mixing and two from Vocals, nine rows in all.
const juce::StringArray factoryRows { "Initial Patch", "Envelope Filter", "Dynamic Air", "Side Low Cleanup",
                                      "Kick Duck For Bass", "Tame Boomy Low End", "Vocal Pocket Dip",
                                      "De-Esser", "Harshness Control" };

TEST_F (PresetBrowserWindowTest, ShowsTheFactoryPresetsAndTakesTheKeys)
{
    show();
    EXPECT_TRUE (table().hasKeyboardFocus (false));
    EXPECT_EQ (factoryRows, rowNames (table()));
    EXPECT_EQ (juce::StringArray ({ "Factory + *", "  Creative", "  Mastering", "  Mixing", "  Vocals", "User +" }),
               treeLines (browser->getTree(), false));
    EXPECT_EQ (juce::StringArray ({ "Bass", "Creative", "De-essing", "Filter", "Low End", "Mastering", "Mixing",
                                    "Sidechain", "Stereo", "Tone", "Tools", "Vocals" }),
               badgeTexts (*browser));

    clickRow ("Dynamic Air");
    EXPECT_EQ (juce::String ("Dynamic Air"), current());

    // A badge under the mouse is drawn brighter.
    auto* bass = browser->getBadges().getFirst();
    const auto element = theme.theme.findColour (tovi::ColourIds::elementColourId);
    // The pixel at (2, 8) lies close to the badge's left edge, where its fill can be sampled
    // without hitting the text. The last argument is the tolerance for the colour.
    EXPECT_TRUE (pixelIs (paintComponent (*bass), 2, 8, element, 2));
    pointer.moveTo (*bass, { 5, 5 });
    EXPECT_TRUE (bass->isMouseOver());
    EXPECT_TRUE (pixelIs (paintComponent (*bass), 2, 8, element.brighter (0.4f), 2));
    // Moves the pointer off the badge, so the kept picture shows none of them highlighted.
    pointer.moveTo (browser->getRandomButton(), { 10, 10 });
    keep (window, "preset-browser.png");
    EXPECT_TRUE (toasts.isEmpty()) << toasts.joinIntoString ("\n");
}

TEST_F (PresetBrowserWindowTest, BrowseClickAndStepWithTheArrowKeys)
{
    show();
    clickFolder ("Mixing");
    ASSERT_EQ (juce::StringArray ({ "Kick Duck For Bass", "Tame Boomy Low End", "Vocal Pocket Dip" }), rowNames (table()));
    EXPECT_TRUE (table().hasKeyboardFocus (false)); // clicking the tree leaves the keys with the table
    // Showing a folder selects nothing by itself: the current preset is not among its rows.
    EXPECT_EQ (-1, table().getTableBox().getSelectedRow());

    clickRow ("Tame Boomy Low End");
    EXPECT_EQ (juce::String ("Tame Boomy Low End"), current());
    EXPECT_EQ (juce::String ("Tame Boomy Low End"), browser->getDisplay().getPreset().name);
    EXPECT_EQ (1, table().getTableBox().getSelectedRow());

    // Reads the live parameter of the processor. Comparing it with the value in the preset file
    // shows that the sound was loaded, and not just the name in the display.
    const auto frequency = [this] { return processor->getParameterState().getRawParameterValue ("frequency")->load(); };
    const auto expectedFrequency = [] (const juce::String& path)
    {
        // Works for presets that have a file with a "frequency" entry. "Initial Patch" has no
        // file, so the parse would give null here.
        return (float) juce::parseXML (juce::File (path))->getChildByAttribute ("id", "frequency")->getDoubleAttribute ("value");
    };
    EXPECT_NEAR (expectedFrequency (manager().getCurrentPreset().path), frequency(), 0.5f);

    pointer.key (juce::KeyPress::downKey);
    EXPECT_EQ (juce::String ("Vocal Pocket Dip"), current());
    EXPECT_EQ (2, table().getTableBox().getSelectedRow());
    EXPECT_NEAR (expectedFrequency (manager().getCurrentPreset().path), frequency(), 0.5f);
    // The table used the key, so it did not travel on to the window.
    EXPECT_TRUE (window.keys.isEmpty());

    pointer.key (juce::KeyPress::downKey); // the last row: the key goes on to the editor
    EXPECT_EQ (juce::String ("Vocal Pocket Dip"), current());
    EXPECT_EQ (juce::Array<int> ({ juce::KeyPress::downKey }), window.keys);

    // Two steps up lead from row 2 over row 1 to row 0. The next press finds no row above and
    // passes to the window, like the one at the bottom.
    pointer.key (juce::KeyPress::upKey);
    pointer.key (juce::KeyPress::upKey);
    EXPECT_EQ (juce::String ("Kick Duck For Bass"), current());
    EXPECT_EQ (0, table().getTableBox().getSelectedRow());
    pointer.key (juce::KeyPress::upKey);
    EXPECT_EQ (juce::Array<int> ({ juce::KeyPress::downKey, juce::KeyPress::upKey }), window.keys);

    // Clicking the row of the current preset loads it again and keeps it selected.
    clickRow ("Kick Duck For Bass");
    EXPECT_EQ (juce::String ("Kick Duck For Bass"), current());
    EXPECT_EQ (0, table().getTableBox().getSelectedRow());
}

TEST_F (PresetBrowserWindowTest, FilterByCategoryAndPickAtRandom)
{
    show();

    clickBadge ("Low End");
    // Two rows carry "Low End". Adding "Mastering" under the default All keeps the one row that
    // has both.
    EXPECT_EQ (juce::StringArray ({ "Side Low Cleanup", "Tame Boomy Low End" }), rowNames (table()));
    clickBadge ("Mastering");
    EXPECT_EQ (juce::StringArray ({ "Side Low Cleanup" }), rowNames (table()));

    auto& match = browser->getMatchToggle();
    pointer.click (match.getSecondOption(), { 5, 5 }); // Any
    // Any takes the union: the two "Mastering" rows and the two "Low End" rows share "Side Low
    // Cleanup", which makes three.
    EXPECT_EQ (juce::StringArray ({ "Dynamic Air", "Side Low Cleanup", "Tame Boomy Low End" }), rowNames (table()));

    // From here on the name means the toggle and hides the fixture's show(). Hide lists the
    // complement of what matched: 9 - 3 = 6 rows with Any, and 9 - 1 = 8 with All.
    auto& show = browser->getShowToggle();
    pointer.click (show.getSecondOption(), { 5, 5 }); // Hide
    EXPECT_EQ (juce::StringArray ({ "Initial Patch", "Envelope Filter", "Kick Duck For Bass", "Vocal Pocket Dip",
                                    "De-Esser", "Harshness Control" }),
               rowNames (table()));
    pointer.click (match.getFirstOption(), { 5, 5 }); // All + Hide
    EXPECT_EQ (juce::StringArray ({ "Initial Patch", "Envelope Filter", "Dynamic Air", "Kick Duck For Bass",
                                    "Tame Boomy Low End", "Vocal Pocket Dip", "De-Esser", "Harshness Control" }),
               rowNames (table()));
    keep (*browser, "preset-browser-filtered.png");

    clickBadge ("Mastering"); // a second click deselects
    EXPECT_EQ (juce::StringArray ({ "Low End" }), browser->getSelectedCategories());

    pointer.click (show.getFirstOption(), { 5, 5 });
    clickBadge ("Vocals");
    clickBadge ("Tools", true); // right click clears every filter
    EXPECT_TRUE (browser->getSelectedCategories().isEmpty());
    EXPECT_EQ (factoryRows, rowNames (table()));

    clickFolder ("Vocals");
    juce::StringArray picked;
    // If each pick were an even toss between the two presets, 30 picks would miss one of them with
    // a chance of 2 / 2^30, about one in 500 million.
    for (int i = 0; i < 30; ++i)
    {
        pointer.click (browser->getRandomButton(), { 20, 10 });
        picked.addIfNotAlreadyThere (current());
        EXPECT_EQ (rowOf (table(), current()), table().getTableBox().getSelectedRow());
    }
    picked.sort (false);
    EXPECT_EQ (juce::StringArray ({ "De-Esser", "Harshness Control" }), picked);

    // A row holding only "Initial Patch" is drawn but never loaded.
    clickFolder ("Factory");
    clickBadge ("Tools");
    ASSERT_EQ (juce::StringArray ({ "Initial Patch" }), rowNames (table()));
    // The current preset is still one from "Vocals", so loading "Initial Patch" would show as a
    // change of name.
    const auto before = current();
    for (int i = 0; i < 10; ++i)
        pointer.click (browser->getRandomButton(), { 20, 10 });
    EXPECT_EQ (before, current());
    EXPECT_TRUE (toasts.isEmpty()) << toasts.joinIntoString ("\n");
}

TEST_F (PresetBrowserWindowTest, RevealLocationHandsThePathOverAsItStands)
{
    show();
    clickFolder ("User");
    // The pack is a subfolder of "User" and gets its line in the tree once that is open.
    openFolder ("User");
    const auto packItem = pack.getFileName();
    ASSERT_NE (nullptr, findFolderItem (browser->getTree(), packItem)) << treeLines (browser->getTree()).joinIntoString ("\n");
    clickFolder (packItem);
    ASSERT_EQ (juce::StringArray ({ "Envelope Filter" }), rowNames (table()));

    clickRow ("Envelope Filter", true);
    auto* menu = openMenu();
    ASSERT_NE (nullptr, menu);
    // The menu opens at the pointer; 30 pixels of slack allow for the way it is placed beside it.
    EXPECT_TRUE (menu->getScreenBounds().expanded (30).contains (juce::Desktop::getMousePosition()));
    keep (*menu, "preset-browser-row-menu.png");
    // With nothing highlighted yet, the first down key picks the first entry and return chooses
    // it. The answer arrives asynchronously, hence the wait.
    pointer.key (juce::KeyPress::downKey);
    pointer.key (juce::KeyPress::returnKey);
    ASSERT_TRUE (waitUntil ([&] { return ! launched.isEmpty(); })) << "nothing was opened";
    ASSERT_TRUE (runPostedMessages());

    // Checked after the remaining messages have run, so a second launch would be counted too.
    ASSERT_EQ (1, launched.size());
    // The containing folder is opened, not the preset file, and its path is one argument with no
    // quoting or escaping added.
    EXPECT_EQ ((juce::StringArray { juce::String ("xdg-open"), pack.getFullPathName() }), launched.getReference (0));
    EXPECT_EQ (manager().getCurrentPreset().name, juce::String ("Initial Patch")); // a right click loads nothing
    // Had a shell expanded the folder's name, its touch command would have left this file in the
    // working directory.
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("injected").exists());

    // "Initial Patch" has no file: the menu is offered and starts nothing.
    clickFolder ("Factory");
    clickRow ("Initial Patch", true);
    ASSERT_NE (nullptr, openMenu());
    pointer.key (juce::KeyPress::downKey);
    pointer.key (juce::KeyPress::returnKey);
    ASSERT_TRUE (waitUntil ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; })) << "the menu stayed open";
    ASSERT_TRUE (runPostedMessages()); // the menu's answer among them
    EXPECT_EQ (1, launched.size());
}

TEST_F (PresetBrowserWindowTest, AClickAfterASaveLoadsTheRowItShows)
{
    show();
    clickFolder ("User");
    ASSERT_EQ (juce::StringArray ({ "Bbb", "Ccc", "Envelope Filter" }), rowNames (table()));

    manager().savePreset ({ "Aaa", "Me", "Saved while the browser is open", "Mine" });
    ASSERT_TRUE (toasts.contains ("Preset saved")) << toasts.joinIntoString ("\n");
    // No messages are run in between: a save on the message thread has to refresh the rows before
    // it returns.
    EXPECT_EQ (juce::StringArray ({ "Aaa", "Bbb", "Ccc", "Envelope Filter" }), rowNames (table()));

    // "Bbb" moved from row 0 to row 1 when "Aaa" was saved. A row that still used its old place in
    // the list would load the wrong preset.
    clickRow ("Bbb");
    EXPECT_EQ (juce::String ("Bbb"), current());
    EXPECT_EQ (1, table().getTableBox().getSelectedRow());

    pointer.key (juce::KeyPress::downKey);
    EXPECT_EQ (juce::String ("Ccc"), current());
    pointer.key (juce::KeyPress::upKey);
    pointer.key (juce::KeyPress::upKey);
    EXPECT_EQ (juce::String ("Aaa"), current());
}

TEST_F (PresetBrowserWindowTest, APresetSavedThroughAnotherInstanceShowsNextTimeAndItsRowLoadsIt)
{
    show();
    clickRow ("De-Esser");
    ASSERT_EQ (juce::String ("De-Esser"), current());
    browser->setVisible (false);

    {
        // A second processor with its own preset manager writes to the same user folder. Its sink
        // is empty, so its messages do not land in the list of this fixture.
        DynamicEqAudioProcessor other;
        other.getPresetManager().toastSink = [] (bool, const juce::String&) {};
        other.getPresetManager().savePreset ({ "Aaa", "Me", "Saved in another instance", "Mine" });
    }

    show();
    EXPECT_EQ (juce::String ("De-Esser"), current()); // nothing loaded
    EXPECT_EQ (juce::String ("De-Esser"), browser->getDisplay().getPreset().name);
    clickFolder ("User");
    EXPECT_EQ (juce::StringArray ({ "Aaa", "Bbb", "Ccc", "Envelope Filter" }), rowNames (table()))
        << "the browser lacks the preset saved through the other instance";
    keep (*browser, "preset-browser-other-instance-saved.png");

    clickRow ("Aaa");
    EXPECT_EQ (juce::String ("Aaa"), current());
    clickRow ("Bbb");
    EXPECT_EQ (juce::String ("Bbb"), current());
}

TEST_F (PresetBrowserWindowTest, WhileShownItFollowsTheListTheHostHadRescannedAndItsRowsLoadWhatTheyShow)
{
    show();
    clickFolder ("User");
    ASSERT_EQ (juce::StringArray ({ "Bbb", "Ccc", "Envelope Filter" }), rowNames (table()));
    const auto listed = manager().getNumPresets();

    {
        DynamicEqAudioProcessor other;
        other.getPresetManager().toastSink = [] (bool, const juce::String&) {};
        other.getPresetManager().savePreset ({ "Aaa", "Me", "Saved in another instance", "Mine" });
    }

    // The host asks for the program list on its own thread; the list moves under the rows.
    int programs = 0;
    std::thread host ([&] { programs = processor->getNumPrograms(); });
    // The message thread is blocked here until the host thread ends, so a program query that
    // waited for the message thread would hang the test.
    host.join();
    ASSERT_EQ (listed + 1, programs);
    // The rescan happened on the other thread; the browser's refresh needs the message thread and
    // runs here.
    ASSERT_TRUE (runPostedMessages());

    EXPECT_EQ (juce::StringArray ({ "Aaa", "Bbb", "Ccc", "Envelope Filter" }), rowNames (table()))
        << "the shown browser kept the rows of the list before the rescan";
    // "Aaa" now has the place "Bbb" had before the rescan, so a row with a stale index would load
    // "Aaa".
    clickRow ("Bbb");
    EXPECT_EQ (juce::String ("Bbb"), current()) << "the row \"Bbb\" loaded another preset";
}
} // namespace
