#pragma once

#include "framework/editor/PresetBrowser.h"
#include "framework/presets/PresetTestSupport.h"
#include "kit/controls/ClassicTheme.h"
#include "kit/controls/JuceCompat.h"
#include "tests/kit/controls/ControlsTestSupport.h"

#include <memory>

namespace juce
{
inline void PrintTo (const StringArray& lines, std::ostream* os)
{
    *os << "{ " << lines.joinIntoString (" | ") << " }";
}
} // namespace juce

namespace zorv::test
{
/** A complete preset for PresetTestProcessor with its descriptive attributes. */
inline juce::String browserPreset (float level, const juce::String& author, const juce::String& categories,
                                   const juce::String& description = {})
{
    auto xml = juce::parseXML (testPreset (level));
    xml->setAttribute ("author", author);
    xml->setAttribute ("description", description);
    xml->setAttribute ("categories", categories);
    return xml->toString();
}

/** The classic theme as JUCE's default look-and-feel while it lives. */
struct ScopedClassicTheme
{
    ScopedClassicTheme() { tovi::compat::setDefaultLookAndFeel (&theme); }
    ~ScopedClassicTheme() { tovi::compat::setDefaultLookAndFeel (nullptr); }

    tovi::ClassicTheme theme;
};

/** A file below <build>/artefacts (a temporary folder when there is no build folder). */
inline juce::File artefactFile (const juce::String& name)
{
    auto build = getBuildDir();
    if (build == juce::File())
        build = juce::File::getSpecialLocation (juce::File::tempDirectory);

    const auto folder = build.getChildFile ("artefacts");
    folder.createDirectory();
    return folder.getChildFile (name);
}

inline bool savePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    return stream.openedOk() && png.writeImageToStream (image, stream);
}

/** The names of a table's rows, in row order. */
inline juce::StringArray rowNames (const tarsik::PresetTableView& table)
{
    juce::StringArray names;
    for (const auto& row : table.getRows())
        names.add (row.name);
    return names;
}

/** The tree's shown items, one line each: two blanks per level below the top folders, the
    item's text, "+" when it may hold sub-folders, "*" when selected, and its tooltip. */
inline juce::StringArray treeLines (tarsik::PresetTree& tree, bool withTooltips = true)
{
    juce::StringArray lines;
    auto& view = tree.getTreeView();

    for (int i = 0; i < view.getNumRowsInTree(); ++i)
    {
        auto* item = dynamic_cast<tarsik::PresetTreeItem*> (view.getItemOnRow (i));
        if (item == nullptr)
            continue;

        int depth = 0;
        for (auto* parent = item->getParentItem(); parent != nullptr && parent->getParentItem() != nullptr;
             parent = parent->getParentItem())
            ++depth;

        auto line = juce::String::repeatedString ("  ", depth) + item->getText();
        if (item->mightContainSubItems())
            line << " +";
        if (item->isSelected())
            line << " *";
        if (withTooltips && item->getTooltip().isNotEmpty())
            line << " (" << item->getTooltip() << ")";
        lines.add (line);
    }

    return lines;
}

inline juce::StringArray badgeTexts (const tarsik::PresetBrowser& browser, bool selectedOnly = false)
{
    juce::StringArray texts;
    for (auto* badge : browser.getBadges())
        if (! selectedOnly || badge->isSelected())
            texts.add (badge->getText());
    return texts;
}

/** The tree item showing a folder, found by its text (opening nothing). */
inline tarsik::PresetTreeItem* findFolderItem (tarsik::PresetTree& tree, const juce::String& text)
{
    auto& view = tree.getTreeView();

    for (int i = 0; i < view.getNumRowsInTree(); ++i)
        if (auto* item = dynamic_cast<tarsik::PresetTreeItem*> (view.getItemOnRow (i)))
            if (item->getText() == text)
                return item;

    return nullptr;
}

/** The row number of a preset in the table, -1 when it is not listed. */
inline int rowOf (const tarsik::PresetTableView& table, const juce::String& name)
{
    return rowNames (table).indexOf (name);
}
} // namespace zorv::test
