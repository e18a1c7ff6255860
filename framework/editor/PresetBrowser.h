#pragma once

#include "framework/editor/CategoryBadge.h"
#include "framework/editor/FilterOptionsToggle.h"
#include "framework/editor/PresetDisplay.h"
#include "framework/editor/PresetTableView.h"
#include "framework/editor/PresetTree.h"
#include "framework/presets/PresetManager.h"
#include "kit/controls/Label.h"

#include <memory>

namespace tarsik
{
/** The preset browser: the folders of the preset tree, the presets of the chosen folder,
    the current preset's details, the category filter and a random choice. The editor
    lays it over its content; every showing rebuilds it from the manager. Message thread
    only (the manager delivers its notifications there). */
class PresetBrowser : public juce::Component,
                      public PresetManager::Listener
{
public:
    explicit PresetBrowser (PresetManager&);
    ~PresetBrowser() override;

    //==============================================================================
    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    void presetSaved (PresetInfo) override;
    void presetLoaded (PresetInfo) override;
    void presetListChanged() override;

    //==============================================================================
    /** Marks the badges and refilters the table by the chosen categories and modes. */
    void applyCategoryFilter();
    /** Lists the presets below a folder of the tree. */
    void showFolderPresets (const juce::ValueTree& node);
    void updatePresetDisplay();
    /** Loads a random row of the table ("Initial Patch" is drawn but not loaded). */
    void loadRandomPreset();

    //==============================================================================
    PresetTree& getTree() noexcept { return tree; }
    PresetTableView& getTable() noexcept { return table; }
    PresetDisplay& getDisplay() noexcept { return display; }
    tovi::Label& getCategoryLabel() noexcept { return categoryLabel; }
    const juce::OwnedArray<CategoryBadge>& getBadges() const noexcept { return badges; }
    const juce::StringArray& getSelectedCategories() const noexcept { return selectedCategories; }
    juce::TextButton& getRandomButton() noexcept { return randomButton; }
    FilterOptionsToggle& getShowToggle() noexcept { return showToggle; }
    FilterOptionsToggle& getMatchToggle() noexcept { return matchToggle; }
    juce::StretchableLayoutResizerBar& getResizerBar() noexcept { return *resizerBar; }

private:
    /** Rebuilds tree, rows and badges from the manager; keepFolders keeps the open and
        chosen folders (a rescan while visible). */
    void rebuild (bool keepFolders);
    void rebuildBadges();
    void selectCurrentPresetRow();
    void updateRandomButton();

    PresetTree tree;
    PresetTableView table;
    PresetDisplay display;
    PresetManager& presetManager;
    tovi::Label categoryLabel;
    juce::OwnedArray<CategoryBadge> badges;
    juce::StringArray selectedCategories;
    juce::TextButton randomButton { "Random" };
    FilterOptionsToggle showToggle { "Show", "Hide" };
    FilterOptionsToggle matchToggle { "All", "Any" };
    bool showPresets = true;
    bool matchAllCategories = true;
    juce::StretchableLayoutManager layout;
    std::unique_ptr<juce::StretchableLayoutResizerBar> resizerBar;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBrowser)
};
} // namespace tarsik
