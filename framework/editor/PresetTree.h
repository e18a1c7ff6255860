#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace tarsik
{
class PresetTree;

/** One folder of the preset tree (or its hidden root). Preset nodes never become items. */
class PresetTreeItem : public juce::TreeViewItem
{
public:
    PresetTreeItem (const juce::ValueTree& node, PresetTree* owner);

    const juce::ValueTree& getNode() const noexcept { return node; }
    void setNode (const juce::ValueTree& newNode);

    /** Replaces the sub-items with one item per folder child of the node, in child order. */
    void addSubItems();

    bool mightContainSubItems() override;
    void itemOpennessChanged (bool isNowOpen) override;
    void itemSelectionChanged (bool isNowSelected) override;
    juce::String getTooltip() override;
    juce::String getUniqueName() const override;
    void paintItem (juce::Graphics&, int width, int height) override;

    /** The text the item shows: the folder's name, else the node's name. */
    juce::String getText() const;

private:
    void readNode();

    juce::ValueTree node;
    PresetTree* owner;
    juce::String tooltip;
    bool hasSubFolders = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetTreeItem)
};

/** The folders of the preset tree in a tree view. */
class PresetTree : public juce::Component
{
public:
    PresetTree();
    ~PresetTree() override;

    /** Shows a new preset tree: the factory folder comes out open and selected, which
        reports it through onNodeChosen. */
    void rebuild (const juce::ValueTree& presetTree);

    /** Which folders are open and which one is chosen, to survive a rebuild. */
    std::unique_ptr<juce::XmlElement> getOpennessState() const;
    /** Restores a state from getOpennessState; when its chosen folder has gone, the
        factory folder is chosen again. */
    void restoreOpennessState (const juce::XmlElement& state);

    void resized() override;

    juce::TreeView& getTreeView() noexcept { return treeView; }
    PresetTreeItem* getRootItem() const noexcept { return rootItem.get(); }

    std::function<void (juce::ValueTree)> onNodeChosen = [] (juce::ValueTree) {};

private:
    void chooseFirstFolder();

    juce::ValueTree treeCopy;
    juce::TreeView treeView;
    std::unique_ptr<PresetTreeItem> rootItem;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetTree)
};
} // namespace tarsik
