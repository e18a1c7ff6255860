// Preset files come from anywhere (copied packs): declarations and entities in them are
// refused, never expanded, when listing and when loading.
#include "PresetTestSupport.h"

using namespace zorv::test;

namespace
{
// A damaged preset text and the label that names it in a failure.
struct Hostile
{
    const char* label;
    juce::String text;
};

// Builds each text from one valid preset, so that the added declaration or entity is the sole
// reason to refuse it. The two secret files are written into the same folder.
std::vector<Hostile> hostileFiles (const juce::File& folder)
{
    const auto valid = testPreset (9.0f, 90.0f, 1.0f);
    // Puts the declaration in front of the root element and the entity into the author attribute,
    // where an expansion would show up in the listing.
    const auto withAuthor = [&valid] (const juce::String& declaration, const juce::String& author)
    {
        return valid.replace ("<zorv ", declaration + "<zorv ").replace ("author=\"\"", "author=\"" + author + "\"");
    };

    // A file beside the preset that an external entity or an external declaration names.
    writeFile (folder.getChildFile ("secret.txt"), "SECRET");
    writeFile (folder.getChildFile ("secret.dtd"), "<!ENTITY leak \"SECRET\">");

    // Each level repeats the one below ten times: a0 has 12 letters, a1 120, and a7 would have 120
    // million.
    juce::String nested = "<!DOCTYPE zorv [<!ENTITY a0 \"SECRETSECRET\">";
    for (int i = 1; i < 8; ++i)
        nested << "<!ENTITY a" << i << " \"" << juce::String::repeatedString ("&a" + juce::String (i - 1) + ";", 10) << "\">";
    nested << "]>";

    // The two "Ann" cases use no entity, so the declaration alone must be enough for a refusal.
    // The last case has an entity but no declaration.
    return {
        { "internal entity", withAuthor ("<!DOCTYPE zorv [<!ENTITY e \"SECRET\">]>", "&e;") },
        { "nested entities", withAuthor (nested, "&a7;") },
        { "external entity", withAuthor ("<!DOCTYPE zorv [<!ENTITY x SYSTEM \""
                                             + folder.getChildFile ("secret.txt").getFullPathName() + "\">]>", "&x;") },
        { "external declarations", withAuthor ("<!DOCTYPE zorv SYSTEM \"secret.dtd\">", "&leak;") },
        { "declaration only", withAuthor ("<!DOCTYPE zorv>", "Ann") },
        { "lower-case declaration", withAuthor ("<!doctype zorv>", "Ann") },
        { "undeclared entity", withAuthor ({}, "&leak;") },
    };
}

class UntrustedPreset : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // With the factory root in place "Initial Patch" takes index 0 and the first user preset
        // index 1.
        folders.factoryRoot().createDirectory();
        folders.userRoot().createDirectory();
    }

    PresetFolders folders;
};
} // namespace

TEST_F (UntrustedPreset, DeclarationsAndEntitiesAreNotListed)
{
    for (const auto& hostile : hostileFiles (folders.userRoot()))
    {
        SCOPED_TRACE (hostile.label);
        // A good file beside the bad one shows that a refusal does not end the scan.
        writeFile (folders.userRoot().getChildFile ("Good.tpre"), testPreset (1.0f));
        writeFile (folders.userRoot().getChildFile ("Hostile.tpre"), hostile.text);

        PresetTestProcessor processor;
        juce::StringArray names;
        for (const auto& preset : processor.getPresetManager().getPresets())
        {
            names.add (preset.name);
            EXPECT_FALSE (preset.author.contains ("SECRET"));
        }

        EXPECT_EQ (names, juce::StringArray ({ "Initial Patch", "Good" }));
    }
}

TEST_F (UntrustedPreset, DeclarationsAndEntitiesAreRefusedWhenLoadedAndChangeNothing)
{
    for (const auto& hostile : hostileFiles (folders.userRoot()))
    {
        SCOPED_TRACE (hostile.label);
        // Each round writes the valid text back before the new processor scans, so the file is
        // listed at index 1. The load must then check the content again and not rely on the scan.
        const auto file = writeFile (folders.userRoot().getChildFile ("Victim.tpre"), testPreset (9.0f, 90.0f, 1.0f));

        PresetTestProcessor processor;
        auto& manager = processor.getPresetManager();
        ToastLog toasts (manager);
        ASSERT_EQ (2, manager.getNumPresets());

        // Changed on disk after the scan.
        file.replaceWithText (hostile.text);
        expectLoadRefusedAndNothingChanged (processor, toasts, 1);
    }
}

// The counterpart to the refusals: XML's predefined entities and numeric character references need
// no declaration.
TEST_F (UntrustedPreset, OrdinaryEscapesStillRead)
{
    // What JUCE's writer itself produces for special characters.
    const auto text = testPreset (3.0f).replace ("description=\"\"", "description=\"Bass &amp; drums &lt;live&gt;&#13;&#10;&quot;x&quot; &#x41;\"");
    writeFile (folders.userRoot().getChildFile ("Escaped.tpre"), text);

    PresetTestProcessor processor;
    auto& manager = processor.getPresetManager();
    ASSERT_EQ (2, manager.getNumPresets());
    // &#13;&#10; turns into a carriage return and line feed, and &#x41; into "A".
    EXPECT_EQ (manager.getPresetByIndex (1).description, "Bass & drums <live>\r\n\"x\" A");

    EXPECT_TRUE (manager.loadPreset (1));
    EXPECT_FLOAT_EQ (3.0f, processor.value ("level"));
}
