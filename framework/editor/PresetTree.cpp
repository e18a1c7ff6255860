/*
 * Shows the folders of a preset ValueTree in a juce::TreeView and reports the chosen folder's node
 * through onNodeChosen. One root item lives across rebuilds; each rebuild gives it the new node,
 * replaces its children and selects the first folder. Items create their children on opening and
 * drop them on closing, so whether a folder can be opened is read from its node instead. A caller
 * wanting to keep open and chosen folders takes the openness state before rebuild and restores it
 * afterwards.
 */
#include "framework/editor/PresetTree.h"

#include "kit/controls/GetToviLookAndFeel.h"

#include "ZorvBinaryData.h"

namespace tarsik
{
namespace
{
const juce::Identifier presetType ("preset");

bool isFolderNode (const juce::ValueTree& node)
{
    return node.getType().toString().startsWith ("f_");
}
} // namespace

//==============================================================================
PresetTreeItem::PresetTreeItem (const juce::ValueTree& folderNode, PresetTree* treeOwner)
    : node (folderNode), owner (treeOwner)
{
    readNode();

    // Opening here also creates the folder's sub-items, through itemOpennessChanged.
    if (node.hasType ("f_factory"))
        setOpen (true);
}

void PresetTreeItem::readNode()
{
    hasSubFolders = false;

    for (const auto& child : node)
        hasSubFolders = hasSubFolders || ! child.hasType (presetType);

    tooltip = isFolderNode (node) ? node.getProperty ("description").toString() : juce::String();
}

// Leaves the existing sub-items alone; the caller has to follow with addSubItems, as
// PresetTree::rebuild does.
void PresetTreeItem::setNode (const juce::ValueTree& newNode)
{
    node = newNode;
    readNode();
}

void PresetTreeItem::addSubItems()
{
    clearSubItems();

    for (const auto& child : node)
        if (! child.hasType (presetType))
            addSubItem (new PresetTreeItem (child, owner));
}

bool PresetTreeItem::mightContainSubItems()
{
    // A closed folder has no sub-items to count, so the answer comes from the flag set by
    // readNode.
    return hasSubFolders;
}

void PresetTreeItem::itemOpennessChanged (bool isNowOpen)
{
    if (isNowOpen)
        addSubItems();
    else
        clearSubItems();
}

void PresetTreeItem::itemSelectionChanged (bool isNowSelected)
{
    // Losing the selection is not reported, so moving between folders gives one call, for the new
    // one.
    if (isNowSelected && owner != nullptr && owner->onNodeChosen)
        owner->onNodeChosen (node);
}

juce::String PresetTreeItem::getTooltip()
{
    return tooltip;
}

juce::String PresetTreeItem::getUniqueName() const
{
    // Folder nodes are told apart by type alone, so the type names a folder among its siblings.
    return node.getType().toString();
}

juce::String PresetTreeItem::getText() const
{
    const auto folderName = node.getProperty ("folder_name").toString();
    return folderName.isNotEmpty() ? folderName : node.getProperty ("name").toString();
}

void PresetTreeItem::paintItem (juce::Graphics& g, int width, int height)
{
    if (auto icon = juce::Drawable::createFromImageData (ZorvBinaryData::folder_svg, (size_t) ZorvBinaryData::folder_svgSize))
    {
        icon->replaceColour (juce::Colours::black, juce::Colours::white);
        // The icon keeps 5 pixels free on each side: a row 24 high gives a side of 14, and the
        // text starts at x = 28.
        const auto side = (float) juce::jmax (height - 10, 0);
        icon->drawWithin (g, { 5.0f, 5.0f, side, side }, juce::RectanglePlacement::centred, 1.0f);
    }

    if (owner == nullptr)
        return;

    g.setColour (owner->findColour (tovi::ColourIds::highlightedTextColourId));
    g.setFont (tovi::getToviLookAndFeel (*owner).getFont (10.0f));
    g.drawText (getText(), height + 4, 0, width - height - 4, height, juce::Justification::centredLeft, true);
}

//==============================================================================
PresetTree::PresetTree()
{
    addAndMakeVisible (treeView);
    treeView.setDefaultOpenness (false);
    treeView.setRootItemVisible (false);
    treeView.setMultiSelectEnabled (false);
    treeView.setWantsKeyboardFocus (false);
    if (auto* viewport = treeView.getViewport())
        viewport->setWantsKeyboardFocus (false);
    setWantsKeyboardFocus (false);
}

PresetTree::~PresetTree()
{
    // The tree view does not own its root item, so it has to let go before the item is deleted.
    treeView.setRootItem (nullptr);
    rootItem.reset();
}

void PresetTree::resized()
{
    treeView.setBounds (getLocalBounds());
}

void PresetTree::rebuild (const juce::ValueTree& presetTree)
{
    // Assigning a ValueTree shares the same nodes; the data is not duplicated.
    treeCopy = presetTree;

    if (rootItem == nullptr)
    {
        rootItem = std::make_unique<PresetTreeItem> (treeCopy, this);
    }
    else
    {
        rootItem->setNode (treeCopy);
        // The root is already open, so setOpen below would change nothing and not create the new
        // children.
        rootItem->addSubItems();
    }

    treeView.setRootItem (rootItem.get());
    rootItem->setOpen (true);
    chooseFirstFolder();

    const auto hasSubFolders = [this] (int index)
    {
        // getSubItem returns null past the end, so a tree with fewer than two folders is handled
        // too.
        auto* item = rootItem->getSubItem (index);
        return item != nullptr && item->mightContainSubItems();
    };

    treeView.setOpenCloseButtonsVisible (hasSubFolders (0) || hasSubFolders (1));
}

void PresetTree::chooseFirstFolder()
{
    // The item reports only a change of selection, which holds after a rebuild because its items
    // are new.
    if (rootItem != nullptr)
        if (auto* first = rootItem->getSubItem (0))
            first->setSelected (true, true);
}

std::unique_ptr<juce::XmlElement> PresetTree::getOpennessState() const
{
    return treeView.getOpennessState (true);
}

void PresetTree::restoreOpennessState (const juce::XmlElement& state)
{
    treeView.restoreOpennessState (state, true);

    // Restoring clears the selection first, so nothing is selected if the remembered folder is not
    // found.
    if (treeView.getNumSelectedItems() == 0)
        chooseFirstFolder();
}
} // namespace tarsik
