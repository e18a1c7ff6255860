/*
 * Checks the upgrade of saved plugin states in two ways. The first test builds small trees by
 * hand, passes them to migrateState and compares the result as one line of text, so values, child
 * order and version are all checked together. The second saves a real processor's state, rewrites
 * it to look old and restores it, to show that restoring by itself leaves the old value alone.
 */
#include "Plugins/Zorv/DynamicEqAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
/** A saved state: the tree's "version" (none when null) and its PARAM children. */
juce::ValueTree fixture (const char* version, std::initializer_list<std::pair<const char*, const char*>> params)
{
    juce::ValueTree state ("zorv");
    if (version != nullptr)
        state.setProperty ("version", version, nullptr);

    for (const auto& [id, value] : params)
    {
        juce::ValueTree child ("PARAM");
        child.setProperty ("id", id, nullptr);
        child.setProperty ("value", value, nullptr);
        state.appendChild (child, nullptr);
    }
    return state;
}

/** The tree as one line: version, then id=value for each child in order. */
juce::String describe (const juce::ValueTree& state)
{
    // A missing version reads "(none)", so it can't be mistaken for an empty one.
    auto text = state.hasProperty ("version") ? state.getProperty ("version").toString() : juce::String ("(none)");
    for (const auto& child : state)
        text << " " << child.getProperty ("id").toString() << "=" << child.getProperty ("value").toString();
    return text;
}

struct MigrationCase
{
    const char* name;
    juce::ValueTree before;
    const char* after;
};
} // namespace

TEST (StateMigration, FixtureTrees)
{
    // Versions before 0.9.1, missing ones and "nover" are upgraded: modminimum goes from fraction
    // to percent (0.25 becomes 25), then enable and modpreview are appended. From 0.9.1 on nothing
    // changes, even if those two are absent.
    const MigrationCase cases[] = {
        { "no version", fixture (nullptr, { { "modminimum", "0.25" }, { "q", "1" } }),
          "0.9.1 modminimum=25 q=1 enable=1 modpreview=0" },
        { "0.9.0", fixture ("0.9.0", { { "modminimum", "0.5" } }), "0.9.1 modminimum=50 enable=1 modpreview=0" },
        { "0.9.1", fixture ("0.9.1", { { "modminimum", "0.5" } }), "0.9.1 modminimum=0.5" },
        { "1.6.0", fixture ("1.6.0", { { "modminimum", "30" }, { "enable", "0" } }), "1.6.0 modminimum=30 enable=0" },
        { "nover", fixture ("nover", { { "modminimum", "1" } }), "0.9.1 modminimum=100 enable=1 modpreview=0" },
        { "without modminimum", fixture ("0.8.2", { { "q", "2" } }), "0.9.1 q=2 enable=1 modpreview=0" },
        { "1.2.0", fixture ("1.2.0", { { "modminimum", "0.5" } }), "1.2.0 modminimum=0.5" },
        { "two-part version", fixture ("0.9", { { "modminimum", "0.1" } }), "0.9.1 modminimum=10 enable=1 modpreview=0" },
    };

    for (const auto& c : cases)
    {
        // Copies the handle, not the nodes. If migrateState built a new tree instead of editing
        // this one, c.before would keep its old text and the check would fail.
        auto tree = c.before;
        DynamicEqAudioProcessor::migrateState (tree);
        EXPECT_EQ (describe (c.before), juce::String (c.after)) << c.name;  // changed in place: the tree is a shared handle
    }
}

TEST (StateMigration, RestoringAnOldStateDoesNotMigrateIt)
{
    DynamicEqAudioProcessor processor;
    auto& state = processor.getParameterState();

    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    ASSERT_NE (xml, nullptr);

    // Both edits are needed for a believable old state: the early version and modminimum as a
    // fraction.
    xml->setAttribute ("version", "0.9.0");
    for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
        if (param->getStringAttribute ("id") == "modminimum")
            param->setAttribute ("value", 0.25);

    juce::MemoryBlock old;
    juce::AudioProcessor::copyXmlToBinary (*xml, old);
    processor.setStateInformation (old.getData(), (int) old.getSize());

    // A migration during the restore would have turned 0.25 into 25.
    EXPECT_FLOAT_EQ (state.getRawParameterValue ("modminimum")->load(), 0.25f);
    // The tree keeps its own copy of the value, so it is checked apart from the parameter.
    EXPECT_EQ (state.state.getChildWithProperty ("id", "modminimum").getProperty ("value").toString(), "0.25");
}
