#pragma once

#include "framework/presets/PresetInfo.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tarsik
{
/** The presets of the chosen folder in a table, filtered by category. Choosing a row (a
    click or an arrow key) reports its preset index; the selection follows only when the
    owner reports the load back through selectPresetRow. */
class PresetTableView : public juce::Component,
                        public juce::TableListBoxModel
{
public:
    enum ColumnIds
    {
        nameColumn = 2,
        authorColumn = 3,
        categoriesColumn = 4,
        descriptionColumn = 5
    };

    /** Narrowest a column may be made, by the layout or by dragging. */
    static constexpr int minimumColumnWidth = 70;

    PresetTableView();
    ~PresetTableView() override;

    //==============================================================================
    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int rowNumber, int width, int height, bool rowIsSelected) override;
    void paintCell (juce::Graphics&, int rowNumber, int columnId, int width, int height, bool rowIsSelected) override;
    void cellClicked (int rowNumber, int columnId, const juce::MouseEvent&) override;

    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

    //==============================================================================
    /** Selects the first row of that preset (scrolled into view), or none. */
    void selectPresetRow (int presetIndex);
    void setFilter (const juce::StringArray& categories, bool showMatching, bool matchAll);
    void applyFilter();
    /** Lists every preset below a node of the preset tree, in tree order, and filters. */
    void showTreeNode (const juce::ValueTree& node);

    /** The number of rows that passed the filter (the table shows one more, the empty
        message, when there are none). */
    int getNumPresetRows() const noexcept { return rows.size(); }
    /** A random row's preset index, -1 without rows. */
    int getRandomPresetIndex() const;

    const juce::Array<PresetInfo>& getRows() const noexcept { return rows; }
    const juce::Array<PresetInfo>& getListed() const noexcept { return listed; }
    juce::TableListBox& getTableBox() noexcept { return tableBox; }

    /** The cell text of a preset in a column. */
    static juce::String getCellText (const PresetInfo&, int columnId);

    /** Whether a preset passes a category filter (no categories: every preset). */
    static bool passesFilter (const PresetInfo&, const juce::StringArray& categories, bool showMatching, bool matchAll);

    std::function<void (int)> onPresetChosen = [] (int) {};

private:
    void collectPresets (const juce::ValueTree& node);
    void showRowMenu (const PresetInfo& row, juce::Point<int> screenPosition);

    juce::TableListBox tableBox;
    juce::Array<PresetInfo> listed, rows;
    juce::StringArray filterCategories;
    bool showPresets = true;
    bool matchAllCategories = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetTableView)
};
} // namespace tarsik
