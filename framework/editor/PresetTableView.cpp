/*
 * Keeps two lists: listed has the presets below the chosen folder, and rows has those that pass
 * the category filter and are drawn. showTreeNode refills listed, setFilter changes the
 * conditions, and both end in applyFilter, which derives rows afresh. Clicks and arrow keys only
 * report a preset index through onPresetChosen; the owner loads it and calls selectPresetRow. Row
 * numbers are valid only until the next applyFilter, so the owner has to select again after it.
 */
#include "framework/editor/PresetTableView.h"

#include "framework/processor/SystemOpener.h"
#include "kit/controls/GetToviLookAndFeel.h"

namespace tarsik
{
namespace
{
constexpr int columnFlags = juce::TableHeaderComponent::visible
                          | juce::TableHeaderComponent::resizable
                          | juce::TableHeaderComponent::draggable
                          | juce::TableHeaderComponent::appearsOnColumnMenu;

/** Shows a preset's file in the system's file browser. A preset without a file (the
    initial patch) or a file that has gone starts nothing. */
void revealPresetFile (const juce::String& path)
{
    // juce::File expects an absolute path, and an empty path does not count as one.
    if (juce::File::isAbsolutePath (path))
        SystemOpener::revealFile (juce::File (path));
}
} // namespace

PresetTableView::PresetTableView()
    : tableBox ({}, this)
{
    addAndMakeVisible (tableBox);
    // With the inner table out of the way, arrow keys arrive at this component's keyPressed.
    tableBox.setWantsKeyboardFocus (false);

    auto& header = tableBox.getHeader();
    // The -1 sets no maximum width.
    header.addColumn ("Name", nameColumn, 150, minimumColumnWidth, -1, columnFlags);
    header.addColumn ("Author", authorColumn, 100, minimumColumnWidth, -1, columnFlags);
    header.addColumn ("Categories", categoriesColumn, 100, minimumColumnWidth, -1, columnFlags);
    header.addColumn ("Description", descriptionColumn, 100, minimumColumnWidth, -1, columnFlags);
}

PresetTableView::~PresetTableView()
{
    // The table box is destroyed after this body has run, so it must not keep a pointer to this
    // model.
    tableBox.setModel (nullptr);
}

//==============================================================================
int PresetTableView::getNumRows()
{
    // The extra row gives paintRowBackground a place for its message. Row 0 can therefore be
    // painted or clicked while rows is empty, which is why the cell methods check the row number
    // against rows.size().
    return juce::jmax (1, rows.size());
}

void PresetTableView::paintRowBackground (juce::Graphics& g, int, int width, int height, bool rowIsSelected)
{
    if (rows.isEmpty())
    {
        g.setFont (tovi::getToviLookAndFeel (*this).getFont (10.0f));
        g.setColour (findColour (tovi::ColourIds::textColourId));
        g.drawFittedText ("No presets found", 0, 0, width, height, juce::Justification::centred, 1);
        return;
    }

    if (rowIsSelected)
        g.fillAll (findColour (tovi::ColourIds::primaryColourId));
}

void PresetTableView::paintCell (juce::Graphics& g, int rowNumber, int columnId, int width, int height, bool)
{
    if (! juce::isPositiveAndBelow (rowNumber, rows.size()))
        return;

    g.setFont (tovi::getToviLookAndFeel (*this).getFont (10.0f));
    g.setColour (findColour (tovi::ColourIds::highlightedTextColourId));
    g.drawText (getCellText (rows.getReference (rowNumber), columnId), 4, 0, width - 4, height,
                juce::Justification::centredLeft, true);
}

juce::String PresetTableView::getCellText (const PresetInfo& preset, int columnId)
{
    switch (columnId)
    {
        case nameColumn:        return preset.name;
        case authorColumn:      return preset.author;
        case categoriesColumn:  return preset.categories.joinIntoString (", ");
        case descriptionColumn: return preset.description;
        default:                return {};
    }
}

void PresetTableView::cellClicked (int rowNumber, int, const juce::MouseEvent& e)
{
    if (! juce::isPositiveAndBelow (rowNumber, rows.size()))
        return;

    // A copy, so it stays valid even if the callback leads to a refill of rows.
    const auto row = rows.getReference (rowNumber);

    if (e.mods.isPopupMenu())
        showRowMenu (row, e.getScreenPosition());
    else if (onPresetChosen)
        onPresetChosen (row.preset_index);
}

void PresetTableView::showRowMenu (const PresetInfo& row, juce::Point<int> screenPosition)
{
    // The action holds the row's path, not its number: the rows may change while the menu is open.
    juce::PopupMenu menu;
    menu.addItem ("Reveal location", [path = row.path] { revealPresetFile (path); });
    menu.showMenuAsync (juce::PopupMenu::Options()
                            .withTargetComponent (this)
                            .withTargetScreenArea ({ screenPosition.x, screenPosition.y, 1, 1 }));
}

bool PresetTableView::keyPressed (const juce::KeyPress& key)
{
    const auto selected = tableBox.getSelectedRow();

    // Without this check the message row could count as selected while there is no preset behind
    // it.
    if (selected < 0 || rows.isEmpty())
        return false;

    if (key == juce::KeyPress::upKey && selected > 0 && selected - 1 < rows.size())
    {
        onPresetChosen (rows.getReference (selected - 1).preset_index);
        return true;
    }

    // With three rows, down on row 1 reports row 2. On row 2 the test 2 < 2 fails and the key is
    // returned as unused, so a parent may handle it.
    if (key == juce::KeyPress::downKey && selected < getNumRows() - 1)
    {
        onPresetChosen (rows.getReference (selected + 1).preset_index);
        return true;
    }

    return false;
}

void PresetTableView::resized()
{
    tableBox.setBounds (getLocalBounds());

    auto& header = tableBox.getHeader();

    if (getWidth() < 400)
    {
        header.setColumnWidth (nameColumn, 140);
        header.setColumnWidth (authorColumn, 70);
        header.setColumnVisible (descriptionColumn, false);
        return;
    }

    // Description takes what the other columns leave. With widths of 150, 100 and 100, a table 582
    // wide gives it 232; at 400 the remaining 50 is raised to the minimum of 70.
    const auto used = header.getColumnWidth (nameColumn) + header.getColumnWidth (authorColumn)
                    + header.getColumnWidth (categoriesColumn);
    header.setColumnWidth (descriptionColumn, getWidth() - used);
}

//==============================================================================
void PresetTableView::selectPresetRow (int presetIndex)
{
    for (int i = 0; i < rows.size(); ++i)
    {
        if (rows.getReference (i).preset_index == presetIndex)
        {
            tableBox.selectRow (i);
            return;
        }
    }

    // The current preset may be in another folder or filtered out, and then no row may look
    // current.
    tableBox.deselectAllRows();
}

void PresetTableView::setFilter (const juce::StringArray& categories, bool showMatching, bool matchAll)
{
    filterCategories = categories;
    showPresets = showMatching;
    matchAllCategories = matchAll;
    applyFilter();
}

bool PresetTableView::passesFilter (const PresetInfo& preset, const juce::StringArray& categories,
                                    bool showMatching, bool matchAll)
{
    // Needed in both modes: with no categories, the Any test 0 < 0 would reject all presets.
    if (categories.isEmpty())
        return true;

    // Counts the chosen categories the preset lacks, comparing case-sensitively. For the filter
    // Bass, Lead and a preset with only Bass, missing is 1 of 2: matching all fails and matching
    // any succeeds. Hiding gives the exact opposite of showing in either mode.
    int missing = 0;
    for (const auto& category : categories)
        if (! preset.categories.contains (category, false))
            ++missing;

    if (matchAll)
        return showMatching ? missing == 0 : missing > 0;

    return showMatching ? missing < categories.size() : missing == categories.size();
}

void PresetTableView::applyFilter()
{
    // listed stays untouched, so loosening the filter brings presets back without walking the tree
    // again.
    rows.clearQuick();

    for (const auto& preset : listed)
        if (passesFilter (preset, filterCategories, showPresets, matchAllCategories))
            rows.add (preset);

    // updateContent makes the table ask for the row count again; the repaint covers rows whose
    // number is the same but whose presets differ.
    tableBox.updateContent();
    tableBox.repaint();
}

void PresetTableView::showTreeNode (const juce::ValueTree& node)
{
    listed.clearQuick();
    collectPresets (node);
    applyFilter();
}

void PresetTableView::collectPresets (const juce::ValueTree& node)
{
    // A std::function, because the lambda must call itself by name. It goes depth first: preset A,
    // a folder holding B, then preset C are listed as A, B, C.
    std::function<void (const juce::ValueTree&)> walk = [this, &walk] (const juce::ValueTree& parent)
    {
        for (const auto& child : parent)
        {
            if (child.hasType ("preset"))
                listed.add (PresetInfo (child));
            else
                walk (child);
        }
    };

    walk (node);
}

int PresetTableView::getRandomPresetIndex() const
{
    if (rows.isEmpty())
        return -1;

    // nextInt gives 0 to size - 1 and needs a size above zero, hence the check before it.
    return rows.getReference (juce::Random::getSystemRandom().nextInt (rows.size())).preset_index;
}
} // namespace tarsik
