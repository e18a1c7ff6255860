/*
 * Connects a folder tree, a preset table, a details panel and category badges to one
 * PresetManager. Choosing a folder fills the table, choosing a row loads that preset by its index,
 * and the manager's notifications then bring the panel and the selected row up to date. The badges
 * and the two toggles change shared filter state, which applyCategoryFilter hands to the table.
 * Preset indices hold only until the next rescan, so rebuild renews tree, rows and badges
 * together, and a refill of the rows is followed by finding the current preset's row again.
 */
#include "framework/editor/PresetBrowser.h"

#include "kit/controls/ColourIds.h"
#include "kit/controls/JuceCompat.h"

#include <cmath>

namespace tarsik
{
PresetBrowser::PresetBrowser (PresetManager& manager)
    : presetManager (manager)
{
    addAndMakeVisible (tree);
    addAndMakeVisible (table);
    addAndMakeVisible (display);

    // The argument is the manager's preset index, not a row number. The selected row is not moved
    // here; presetLoaded does that.
    table.onPresetChosen = [this] (int presetIndex)
    {
        presetManager.loadPreset (presetIndex);
        updatePresetDisplay();
    };
    tree.onNodeChosen = [this] (juce::ValueTree node) { showFolderPresets (node); };

    // Clicking a folder must not take the keyboard from the table, whose keyPressed steps through
    // the presets.
    tree.setWantsKeyboardFocus (false);
    table.setWantsKeyboardFocus (true);
    setOpaque (true);

    presetManager.addListener (this);

    categoryLabel.setText ("Category Filter", juce::dontSendNotification);
    addAndMakeVisible (categoryLabel);

    randomButton.setTooltip ("Random Preset: Select a random preset from the list");
    randomButton.onClick = [this] { loadRandomPreset(); };
    addAndMakeVisible (randomButton);

    showToggle.setTooltips ("Show: Show any presets which match the filter",
                            "Hide: Hide any presets which match the filter");
    showToggle.onChange = [this]
    {
        showPresets = showToggle.getState();
        applyCategoryFilter();
    };
    addAndMakeVisible (showToggle);

    matchToggle.setTooltips ("All: Presets must match all categories", "Any: Presets can match any category");
    matchToggle.onChange = [this]
    {
        matchAllCategories = matchToggle.getState();
        applyCategoryFilter();
    };
    addAndMakeVisible (matchToggle);

    // Items 0, 1 and 2 are tree, bar and table, in the order of the parts array in resized().
    // Positive sizes are pixels, negative ones shares of the total: the tree stays within 200 to
    // 400, the bar is fixed at 8 and the table prefers 95%.
    layout.setItemLayout (0, 200, 400, 200);
    layout.setItemLayout (1, 8, 8, 8);
    layout.setItemLayout (2, 0, -1.0, -0.95);

    resizerBar = std::make_unique<juce::StretchableLayoutResizerBar> (&layout, 1, true);
    addAndMakeVisible (*resizerBar);
}

PresetBrowser::~PresetBrowser()
{
    // The manager is held by reference and must outlive the browser, which it would otherwise go
    // on notifying.
    presetManager.removeListener (this);
}

//==============================================================================
void PresetBrowser::visibilityChanged()
{
    if (isVisible())
        rebuild (false);
}

void PresetBrowser::rebuild (bool keepFolders)
{
    presetManager.rescanIfOutdated();
    // Taken before tree.rebuild, which replaces the folder items that hold this state.
    const auto folders = keepFolders ? tree.getOpennessState() : nullptr;

    // Selects the first folder before returning, which fills the table through showFolderPresets.
    // Restoring the state below then selects the earlier folder and fills the table again by the
    // same path.
    tree.rebuild (presetManager.getPresetTree());

    if (folders != nullptr)
        tree.restoreOpennessState (*folders);

    updatePresetDisplay();
    selectCurrentPresetRow();
    // New badges start without marks or bounds, so applyCategoryFilter and resized() have to
    // follow. selectedCategories survives the rebuild and supplies the marks.
    rebuildBadges();
    applyCategoryFilter();
    resized();

    // Only a fresh showing moves the focus; a rescan while visible leaves it where the user put
    // it. JUCE expects a component to be showing when it grabs the focus.
    if (! keepFolders && table.isShowing())
        table.grabKeyboardFocus();
}

void PresetBrowser::rebuildBadges()
{
    auto categories = presetManager.getAllCategories();
    categories.sort (true);

    badges.clear();

    for (const auto& category : categories)
    {
        auto* badge = badges.add (new CategoryBadge (category));
        badge->setTooltip ("Category Filter: Show only presets with a category of '" + category
                           + "'. Multiple filters can be selected. Right click to clear filters.");
        badge->onSelect = [this] (const juce::String& text)
        {
            selectedCategories.addIfNotAlreadyThere (text);
            applyCategoryFilter();
        };
        badge->onDeselect = [this] (const juce::String& text)
        {
            selectedCategories.removeString (text);
            applyCategoryFilter();
        };
        badge->onRightClick = [this]
        {
            // Emptying the shared list and refiltering unmarks all badges, not just the clicked
            // one.
            selectedCategories.clear();
            applyCategoryFilter();
        };
        addAndMakeVisible (badge);
    }
}

void PresetBrowser::applyCategoryFilter()
{
    for (auto* badge : badges)
    {
        badge->setSelected (selectedCategories.contains (badge->getText()));
        badge->repaint();
    }

    table.setFilter (juce::StringArray (selectedCategories), showPresets, matchAllCategories);
    // Filtering shifts the row numbers, so the current preset is looked up again by its index.
    selectCurrentPresetRow();
    updateRandomButton();
}

void PresetBrowser::showFolderPresets (const juce::ValueTree& node)
{
    table.showTreeNode (node);
    selectCurrentPresetRow();
    updateRandomButton();
}

void PresetBrowser::updatePresetDisplay()
{
    display.setPreset (presetManager.getCurrentPreset());
}

void PresetBrowser::selectCurrentPresetRow()
{
    table.selectPresetRow (presetManager.getCurrentPresetIndex());
}

void PresetBrowser::updateRandomButton()
{
    randomButton.setEnabled (table.getNumPresetRows() > 0);
}

void PresetBrowser::loadRandomPreset()
{
    const auto presetIndex = table.getRandomPresetIndex();

    // Skips -1, the answer for an empty table, and index 0. No second draw is made, so such a
    // click changes nothing.
    if (presetIndex > 0)
        presetManager.loadPreset (presetIndex);
}

//==============================================================================
void PresetBrowser::presetSaved (PresetInfo)
{
    // A save rescans the library and renumbers the presets, so rows built before it would
    // load the wrong preset: rebuild at once while visible (a hidden browser rebuilds when shown).
    if (isVisible())
    {
        rebuild (true);
        return;
    }

    updatePresetDisplay();
    selectCurrentPresetRow();
}

void PresetBrowser::presetListChanged()
{
    // Rows built before the rescan would load the wrong presets.
    if (isVisible())
        rebuild (true);
}

void PresetBrowser::presetLoaded (PresetInfo)
{
    updatePresetDisplay();
    selectCurrentPresetRow();
}

//==============================================================================
void PresetBrowser::paint (juce::Graphics& g)
{
    g.fillAll (findColour (tovi::ColourIds::backgroundColourId));

    g.setColour (findColour (tovi::ColourIds::panelColourId));
    g.fillRect (tree.getRight(), 0, 1, getHeight());
    g.fillRect (table.getRight(), 0, 1, getHeight());
}

void PresetBrowser::resized()
{
    const auto width = getWidth();
    const auto height = getHeight();
    // At width 700 the right column is 200: the details start at x = 505 and are 190 wide, and
    // tree, bar and table share 490 pixels from x = 5. At 699 the column drops to 150.
    const auto column = width < 700 ? 150 : 200;
    const auto inner = juce::jmax (height - 10, 0);

    const juce::Rectangle<int> columnArea (width - column + 5, 5, juce::jmax (column - 10, 0), inner);
    display.setBounds (columnArea);

    const auto innerWidth = juce::jmax (width - 10, 0);
    const auto working = innerWidth - juce::jmin (innerWidth, column);
    juce::Component* parts[] = { &tree, resizerBar.get(), &table };
    layout.layOutComponents (parts, 3, 5, 5, working, inner, false, true);

    // Without badges the button goes to the bottom left and the toggles keep their bounds.
    const auto hasBadges = ! badges.isEmpty();
    categoryLabel.setVisible (hasBadges);

    if (! hasBadges)
    {
        randomButton.setBounds (5, height - 25, column - 20, 20);
        return;
    }

    juce::FlexBox badgeBox;
    badgeBox.flexDirection = juce::FlexBox::Direction::row;
    badgeBox.flexWrap = juce::FlexBox::Wrap::wrap;
    badgeBox.alignContent = juce::FlexBox::AlignContent::flexEnd;
    badgeBox.alignItems = juce::FlexBox::AlignItems::flexStart;
    badgeBox.justifyContent = juce::FlexBox::JustifyContent::flexStart;

    const auto measure = tovi::compat::makeFont (14.0f);

    for (auto* badge : badges)
    {
        // The minimum equals the width, so a long category name is not squeezed by the flex
        // layout.
        const auto badgeWidth = std::ceil (measure.getStringWidthFloat (badge->getText())) + 10.0f;
        badgeBox.items.add (juce::FlexItem (*badge)
                                .withWidth (badgeWidth).withHeight (16.0f)
                                .withMinWidth (badgeWidth).withMinHeight (16.0f)
                                .withMargin (juce::FlexItem::Margin (0.0f, 2.0f, 2.0f, 0.0f)));
    }

    // Lines of badges stack up from the bottom of this area, whose last 50 pixels are left to the
    // random button. At height 600 the area ends at y = 545 and the button starts at 575.
    badgeBox.performLayout (columnArea.withHeight (juce::jmax (inner - 50, 0)));

    // Needs the badge layout above to have run. The first badge is on the top line; the 50 pixels
    // over it hold the label (20), a gap of 5, the toggles (16) and a gap of 9.
    categoryLabel.setBounds (columnArea.getX(), badges.getFirst()->getY() - 50, columnArea.getWidth(), 20);

    juce::FlexBox toggleBox;
    toggleBox.flexDirection = juce::FlexBox::Direction::row;
    toggleBox.flexWrap = juce::FlexBox::Wrap::noWrap;
    toggleBox.alignItems = juce::FlexBox::AlignItems::stretch;
    toggleBox.items.add (juce::FlexItem (showToggle).withFlex (1.0f).withMargin (juce::FlexItem::Margin (0.0f, 20.0f, 0.0f, 0.0f)));
    toggleBox.items.add (juce::FlexItem (matchToggle).withFlex (1.0f));
    toggleBox.performLayout (juce::Rectangle<int> (categoryLabel.getX(), categoryLabel.getY() + 25, categoryLabel.getWidth(), 16));

    randomButton.setBounds (columnArea.getX(), height - 25, columnArea.getWidth(), 20);

    // Dragging the bar calls resized() without changing this component's size, yet moves the edges
    // at which paint draws its separators.
    repaint();
}
} // namespace tarsik
