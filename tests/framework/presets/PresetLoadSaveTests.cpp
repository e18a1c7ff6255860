// Loading, saving, overwriting, re-selecting, host programs and save-as.
#include "PresetTestSupport.h"

using namespace zorv::test;
using tarsik::PresetInfo;
using tarsik::PresetManager;

namespace
{
// Keeps notifications as text in the order they arrive, so one comparison checks kind, name,
// number and order. The manager is given a plain pointer and the listener is declared after the
// processor, so it dies first and the tests remove it before that.
struct RecordingListener : PresetManager::Listener
{
    void presetSaved (PresetInfo p) override { events.add ("saved " + p.name); }
    void presetLoaded (PresetInfo p) override { events.add ("loaded " + p.name); }
    juce::StringArray events;
};

// The default categories are one string with a comma in it, which lets a test see how the manager
// splits them.
PresetManager::PresetSaveRequest request (const juce::String& name, const juce::String& author = "Ann",
                                          const juce::String& description = "Bright", const juce::String& categories = "Keys, Pads")
{
    return { name, author, description, categories };
}

/** Stream that drops everything after the first few bytes but reports success. */
struct ShortWriteStream : juce::OutputStream
{
    explicit ShortWriteStream (const juce::File& f) : inner (f) {}
    void flush() override { inner.flush(); }
    bool setPosition (juce::int64 p) override { return inner.setPosition (p); }
    juce::int64 getPosition() override { return inner.getPosition(); }
    // A single write of 300 bytes leaves 10 in the file and still returns true, so the return
    // value alone cannot reveal the loss.
    bool write (const void* data, size_t n) override { inner.write (data, juce::jmin ((size_t) 10, n)); return true; }
    juce::FileOutputStream inner;
};

/** Stream that fails every write. */
struct FailingStream : juce::OutputStream
{
    void flush() override {}
    bool setPosition (juce::int64) override { return false; }
    juce::int64 getPosition() override { return 0; }
    bool write (const void*, size_t) override { return false; }
};
} // namespace

class PresetLoadSave : public ::testing::Test
{
protected:
    // The factory folder exists even though it is empty: the tests count on the initial patch
    // being listed at index 0, which puts the first user preset at index 1.
    void SetUp() override
    {
        folders.factoryRoot().createDirectory();
        folders.userRoot().createDirectory();
    }

    // A member of the fixture, so the folders outlive the processors that the test bodies create.
    PresetFolders folders;
};

// One processor goes through the whole sequence, and each step builds on the one before: index 0
// is the initial patch and index 1 the preset saved here.
TEST_F (PresetLoadSave, SaveListLoadByIndexAndProgramThenOverwrite)
{
    PresetTestProcessor processor;
    auto& manager = processor.getPresetManager();
    ToastLog toasts (manager);
    RecordingListener listener;
    manager.addListener (&listener);

    int questions = 0;
    bool answer = false;
    // Captures by reference, so the test can count the questions and switch the answer from no to
    // yes between two saves.
    manager.confirmOverwrite = [&] (const juce::String& title, const juce::String& message)
    {
        ++questions;
        EXPECT_EQ (juce::String ("Overwite Preset?"), title);
        EXPECT_EQ (juce::String ("A preset already exists with that name. Would you like to overwrite it?"), message);
        return answer;
    };

    // These two values differ from the defaults and must come back when program 1 is loaded
    // further down.
    processor.set ("level", 6.0f);
    processor.set ("mode", 2.0f);
    manager.savePreset (request ("Bright Keys"));

    const auto file = folders.userRoot().getChildFile ("Bright Keys.tpre");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (0, questions);
    EXPECT_EQ (juce::StringArray { "success: Preset saved" }, toasts.entries);
    EXPECT_EQ (juce::StringArray { "saved Bright Keys" }, listener.events);
    EXPECT_EQ (juce::String ("Ann"), processor.getSettingsFile().getValue ("preset_author_name"));

    // Listed and current, with the categories split and sorted.
    ASSERT_EQ (2, manager.getNumPresets());
    auto current = manager.getCurrentPreset();
    EXPECT_EQ (juce::String ("Bright Keys"), current.name);
    EXPECT_EQ (1, current.preset_index);
    EXPECT_FALSE (current.factory);
    EXPECT_EQ (file.getFullPathName(), current.path);
    EXPECT_EQ ((juce::StringArray { "Keys", "Pads" }), current.categories);
    // Asked in lower case, since the lookup by name ignores case.
    EXPECT_TRUE (manager.userPresetExists ("bright keys"));
    EXPECT_FALSE (manager.factoryPresetExists ("bright keys"));
    EXPECT_EQ ((juce::StringArray { "Tools", "Keys", "Pads" }), manager.getAllCategories());

    // Initial patch by index, the saved preset by host program.
    EXPECT_TRUE (manager.loadPreset (0));
    EXPECT_FLOAT_EQ (0.0f, processor.value ("level"));
    EXPECT_EQ (0, processor.getCurrentProgram());

    EXPECT_EQ (2, processor.getNumPrograms());
    EXPECT_EQ (juce::String ("Bright Keys"), processor.getProgramName (1));
    // Host programs and preset indices share one numbering, so program 1 is the preset at index 1.
    processor.setCurrentProgram (1);
    EXPECT_FLOAT_EQ (6.0f, processor.value ("level"));
    EXPECT_FLOAT_EQ (2.0f, processor.value ("mode"));
    EXPECT_EQ (1, processor.getCurrentProgram());

    // Declined overwrite changes nothing.
    processor.set ("level", -3.0f);
    const auto before = file.loadFileAsString();
    listener.events.clear();
    toasts.entries.clear();
    manager.savePreset (request ("Bright Keys", "Bob"));
    EXPECT_EQ (1, questions);
    EXPECT_EQ (before, file.loadFileAsString());
    EXPECT_TRUE (listener.events.isEmpty());
    EXPECT_TRUE (toasts.entries.isEmpty());

    // Accepted overwrite replaces the file and re-selects it.
    answer = true;
    manager.savePreset (request ("Bright Keys", "Bob"));
    EXPECT_EQ (2, questions);
    EXPECT_NE (before, file.loadFileAsString());
    EXPECT_EQ (juce::String ("Bob"), manager.getCurrentPreset().author);
    EXPECT_EQ (juce::StringArray { "saved Bright Keys" }, listener.events);
    // The load brings back -3, the level at the time of the accepted overwrite, and not the 6 of
    // the first save.
    EXPECT_TRUE (manager.loadPreset (1));
    EXPECT_FLOAT_EQ (-3.0f, processor.value ("level"));
    // The list was cleared before the declined save, so it holds just the accepted save and this
    // load.
    EXPECT_EQ ((juce::StringArray { "saved Bright Keys", "loaded Bright Keys" }), listener.events);

    // Navigation has no wrap-around; out-of-range indices change nothing.
    EXPECT_FALSE (manager.loadNextPreset());
    EXPECT_FALSE (manager.loadPreset (-1));
    EXPECT_EQ (1, manager.getCurrentPresetIndex());
    EXPECT_TRUE (manager.loadPreviousPreset());
    EXPECT_EQ (0, manager.getCurrentPresetIndex());

    manager.removeListener (&listener);
}

// Checks the raw bytes first, because an XML parser hides line ends and the declaration, and then
// the parsed content.
TEST_F (PresetLoadSave, SavedFileHasTheFileFormat)
{
    PresetTestProcessor processor;
    auto& manager = processor.getPresetManager();

    // A host save leaves "preset_path" in the state; presets never carry it.
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    // Set by hand as well, so the check below does not depend on what the host save leaves behind.
    processor.getParameterState().state.setProperty ("preset_path", "/somewhere/else.tpre", nullptr);

    processor.set ("width", 75.0f);
    manager.savePreset (request ("Format", "Ann", {}, {}));

    const auto file = folders.userRoot().getChildFile ("Format.tpre");
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    const auto text = bytes.toString();

    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<zorv "));
    EXPECT_TRUE (text.endsWith ("</zorv>\r\n"));
    // Once the CR LF pairs are gone, any newline still there would be a bare LF.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));
    // 0xef is the first byte of a UTF-8 byte order mark, which must not precede the declaration.
    EXPECT_NE ((juce::uint8) 0xef, ((const juce::uint8*) bytes.getData())[0]);

    const auto xml = juce::parseXML (text);
    ASSERT_NE (nullptr, xml);
    EXPECT_EQ (juce::String ("zorv"), xml->getTagName());
    EXPECT_FALSE (xml->hasAttribute ("preset_path"));
    EXPECT_FALSE (xml->hasAttribute ("name"));
    // The exact count rules out further attributes, and the positions below fix their order.
    ASSERT_EQ (4, xml->getNumAttributes());
    EXPECT_EQ (juce::String ("version"), xml->getAttributeName (0));
    EXPECT_EQ (juce::String ("author"), xml->getAttributeName (1));
    EXPECT_EQ (juce::String ("description"), xml->getAttributeName (2));
    EXPECT_EQ (juce::String ("categories"), xml->getAttributeName (3));
    EXPECT_EQ (juce::String ("1.6.0"), xml->getStringAttribute ("version"));
    // The fallback text tells an absent attribute from an empty one: an empty description is still
    // written.
    EXPECT_EQ (juce::String (), xml->getStringAttribute ("description", "missing"));

    ASSERT_EQ (3, xml->getNumChildElements());
    const auto* width = xml->getChildByAttribute ("id", "width");
    ASSERT_NE (nullptr, width);
    EXPECT_EQ (juce::String ("PARAM"), width->getTagName());
    // Values are stored in real units, 75 and not 0.75.
    EXPECT_DOUBLE_EQ (75.0, width->getDoubleAttribute ("value"));
}

// Each case starts from a valid file that gets listed and is then spoilt, so the refusal has to
// come from the load and not from the scan.
TEST_F (PresetLoadSave, BrokenPresetFilesAreRefusedAndChangeNothing)
{
    struct Case
    {
        const char* label;
        const char* content; // nullptr: the file is removed after the scan
    };

    // None of the three values is a default, so a load that got part of the way would show.
    const auto valid = testPreset (9.0f, 90.0f, 1.0f);
    const auto wrongRoot = testPreset (9.0f, 90.0f, 1.0f, "other");
    // This string and wrongRoot need names of their own: the cases keep raw pointers into them,
    // which would dangle if they came from temporaries.
    const auto notXml = juce::String ("this is not xml at all");

    const Case cases[] = {
        { "empty", "" },
        { "not XML", notXml.toRawUTF8() },
        { "wrong root", wrongRoot.toRawUTF8() },
        { "unreadable (gone after the scan)", nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Written anew in each round, because the round before replaced or deleted it.
        const auto file = writeFile (folders.userRoot().getChildFile ("Victim.tpre"), valid);

        PresetTestProcessor processor;
        auto& manager = processor.getPresetManager();
        ToastLog toasts (manager);
        RecordingListener listener;
        manager.addListener (&listener);
        // The count includes the initial patch, so 2 means the victim was listed while it was
        // still valid.
        ASSERT_EQ (2, manager.getNumPresets());

        // Replace the listed file after the scan, as a user or another program might.
        if (c.content == nullptr)
            file.deleteFile();
        else
            file.replaceWithText (c.content);

        // The initial patch is current, so a load of index 1 that went through would show as a
        // change of index.
        ASSERT_EQ (0, manager.getCurrentPresetIndex());
        expectLoadRefusedAndNothingChanged (processor, toasts, 1);
        EXPECT_TRUE (listener.events.isEmpty());
        manager.removeListener (&listener);
    }
}

// A parameter that the file lacks, or whose value cannot be read, goes to its default, and the
// load as a whole still succeeds. One bad value does not cost the others: with a width of
// 1e-99999999999 the level still becomes 9 and the mode 2.
TEST_F (PresetLoadSave, PresetsLackingParametersOrWithUnreadableValuesLoadWithDefaults)
{
    struct Case
    {
        const char* label;
        juce::String content;
        // The values expected after the load. Where the file gives nothing usable they are the
        // defaults 0, 50 and 0.
        float level, width, mode;
    };

    // Written before a parameter existed, or edited by hand. Values the number reader cannot
    // take (1.5 and 20 with overlong exponents of either sign) are left to their defaults.
    const Case cases[] = {
        { "missing parameter", presetText ({ { "level", 9.0f }, { "mode", 2.0f } }), 9.0f, 50.0f, 2.0f },
        { "only one parameter", presetText ({ { "width", 80.0f } }), 0.0f, 80.0f, 0.0f },
        { "no parameters", presetText ({}), 0.0f, 50.0f, 0.0f },
        { "overlong exponents", testPreset (9.0f, 80.0f, 2.0f).replace ("value=\"9.0\"", "value=\"15e-000000000001\"")
                                                              .replace ("value=\"80.0\"", "value=\"2e+000000000001\""),
          0.0f, 50.0f, 2.0f },
        { "overlong negative exponent", testPreset (9.0f, 80.0f, 2.0f).replace ("value=\"80.0\"", "value=\"1e-99999999999\""),
          9.0f, 50.0f, 2.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto file = writeFile (folders.userRoot().getChildFile ("Old.tpre"), c.content);

        PresetTestProcessor processor;
        auto& manager = processor.getPresetManager();
        ToastLog toasts (manager);
        RecordingListener listener;
        manager.addListener (&listener);
        ASSERT_EQ (2, manager.getNumPresets());

        // These three values are neither defaults nor in any of the files, so a parameter that the
        // load left untouched is noticed.
        processor.set ("level", 4.0f);
        processor.set ("width", 10.0f);
        processor.set ("mode", 1.0f);

        EXPECT_TRUE (manager.loadPreset (1));
        EXPECT_FLOAT_EQ (c.level, processor.value ("level"));
        EXPECT_FLOAT_EQ (c.width, processor.value ("width"));
        EXPECT_FLOAT_EQ (c.mode, processor.value ("mode"));
        EXPECT_EQ (juce::StringArray { "loaded Old" }, listener.events);
        EXPECT_EQ (1, manager.getCurrentPresetIndex());
        EXPECT_EQ (file.getFullPathName(), manager.getCurrentPreset().path);
        EXPECT_TRUE (toasts.entries.isEmpty()) << toasts.entries.joinIntoString (", ");
        manager.removeListener (&listener);
        file.deleteFile();
    }
}

// Uses the same kind of overlong exponents as the test above, but in texts. The rule for
// unreadable numbers must apply to parameter values and leave names, authors, descriptions and
// categories alone.
TEST_F (PresetLoadSave, NamesAndDescriptionsThatLookLikeNumbersAreKept)
{
    PresetTestProcessor processor;
    auto& manager = processor.getPresetManager();
    ToastLog toasts (manager);

    processor.set ("level", 6.0f);
    processor.set ("width", 75.0f);
    // The name becomes the file name too, so it has to survive both the file system and the XML.
    manager.savePreset (request ("Take 5e12345", "Ann 1E+99999", "1e-99999999999 dB", "Mix 2e12345"));
    EXPECT_EQ (juce::StringArray { "success: Preset saved" }, toasts.entries);

    // Listed with its texts, and current.
    ASSERT_EQ (2, manager.getNumPresets());
    const auto preset = manager.getCurrentPreset();
    EXPECT_EQ (juce::String ("Take 5e12345"), preset.name);
    EXPECT_EQ (juce::String ("Ann 1E+99999"), preset.author);
    EXPECT_EQ (juce::String ("1e-99999999999 dB"), preset.description);
    EXPECT_EQ (juce::StringArray { "Mix 2e12345" }, preset.categories);

    // Loads, and a host state saved with it current restores in a fresh instance.
    processor.set ("level", -3.0f);
    EXPECT_TRUE (manager.loadPreset (1));
    EXPECT_FLOAT_EQ (6.0f, processor.value ("level"));
    // Changed after the load and not saved to the preset, so the fresh instance can get mode 2
    // from the host state but not from the file.
    processor.set ("mode", 2.0f);
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);

    PresetTestProcessor fresh;
    fresh.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_FLOAT_EQ (6.0f, fresh.value ("level"));
    EXPECT_FLOAT_EQ (75.0f, fresh.value ("width"));
    EXPECT_FLOAT_EQ (2.0f, fresh.value ("mode"));
    // The path is compared and not just the name, which shows that the restored state points at
    // the same file.
    EXPECT_EQ (preset.path, fresh.getPresetManager().getCurrentPreset().path);
}

// Index 0 is not reserved for the initial patch: without a factory folder that entry is absent and
// the first user preset moves up from 1 to 0.
TEST_F (PresetLoadSave, IndexZeroLoadsAUserPresetWhenThereIsNoFactoryFolder)
{
    // SetUp has created this folder, so it has to go before the processor is built and lists its
    // presets.
    folders.factoryRoot().deleteRecursively();
    writeFile (folders.userRoot().getChildFile ("First.tpre"), testPreset (12.0f));

    PresetTestProcessor processor;
    auto& manager = processor.getPresetManager();
    ASSERT_EQ (1, manager.getNumPresets());
    EXPECT_EQ (juce::String ("First"), manager.getPresetByIndex (0).name);

    EXPECT_TRUE (manager.loadPreset (0));
    EXPECT_FLOAT_EQ (12.0f, processor.value ("level"));
    EXPECT_EQ (juce::String ("First"), manager.getCurrentPreset().name);
}

TEST_F (PresetLoadSave, UnsafeNamesAreRefused)
{
    PresetTestProcessor processor;
    auto& manager = processor.getPresetManager();
    ToastLog toasts (manager);

    // Empty and blank names, steps to the parent folder, both kinds of separator, a drive colon, a
    // leading dot and a double dot inside a name: each could lead to a file outside the user root,
    // or to a hidden or nameless one.
    const char* names[] = { "", "   ", "../Escape", "..", "sub/Name", "sub\\Name", "C:Name", ".hidden", "a..b" };

    for (const auto* name : names)
    {
        SCOPED_TRACE (name);
        toasts.entries.clear();
        manager.savePreset (request (name));
        EXPECT_EQ (juce::StringArray { "error: Unable to create a suitable preset file" }, toasts.entries);
    }

    juce::Array<juce::File> written;
    // Searches the whole temporary tree and not just the user root, so a file that landed in a
    // neighbouring folder is found as well.
    folders.base().findChildFiles (written, juce::File::findFiles, true, "*.tpre");
    EXPECT_TRUE (written.isEmpty());
    // Just the initial patch: no refused name has entered the list.
    EXPECT_EQ (1, manager.getNumPresets());

    // What the save dialog admits stays usable.
    manager.savePreset (request ("My Preset (2)_b"));
    EXPECT_TRUE (folders.userRoot().getChildFile ("My Preset (2)_b.tpre").existsAsFile());
}

// The overwrite is accepted each time, so each save gets as far as the stream, and it is the
// stream that fails in three different ways. All three must end alike: old text kept, one error
// message, no notification.
TEST_F (PresetLoadSave, FailedOrShortWriteKeepsTheOldFile)
{
    PresetTestProcessor processor;
    auto& manager = processor.getPresetManager();
    ToastLog toasts (manager);
    RecordingListener listener;
    manager.addListener (&listener);
    manager.confirmOverwrite = [] (auto&&...) { return true; };

    manager.savePreset (request ("Keep"));
    const auto file = folders.userRoot().getChildFile ("Keep.tpre");
    const auto original = file.loadFileAsString();
    ASSERT_TRUE (original.isNotEmpty());

    using StreamFactory = std::function<std::unique_ptr<juce::OutputStream> (const juce::File&)>;
    // The factories differ in where the failure shows: a write that claims success, a write that
    // reports failure, and no stream to write to.
    const std::pair<const char*, StreamFactory> faults[] = {
        { "short write", [] (const juce::File& f) { return std::make_unique<ShortWriteStream> (f); } },
        { "failing write", [] (const juce::File&) { return std::make_unique<FailingStream>(); } },
        { "no stream", [] (const juce::File&) { return std::unique_ptr<juce::OutputStream>(); } },
    };

    // Together with the other author this makes the new content differ from the old, so a replaced
    // file cannot pass for the original.
    processor.set ("level", 17.0f);

    for (const auto& [label, factory] : faults)
    {
        SCOPED_TRACE (label);
        toasts.entries.clear();
        listener.events.clear();
        // Swapped in after the first save, which needed the normal stream to create the file.
        manager.openOutputStream = factory;

        manager.savePreset (request ("Keep", "Other"));

        EXPECT_EQ (original, file.loadFileAsString());
        EXPECT_EQ (juce::StringArray { "error: Couldn't save preset!" }, toasts.entries);
        EXPECT_TRUE (listener.events.isEmpty());

        juce::Array<juce::File> leftovers;
        // The pattern takes in files of any name, because a temporary file need not end in .tpre;
        // the one match allowed is Keep.tpre.
        folders.userRoot().findChildFiles (leftovers, juce::File::findFiles, false, "*");
        EXPECT_EQ (1, leftovers.size()); // no temporary file left behind
    }

    manager.removeListener (&listener);
}

// The first instance is gone before the second one restores, so the current preset and the values
// have to come out of the stored block and the shared folder.
TEST_F (PresetLoadSave, HostStateCarriesTheCurrentPreset)
{
    writeFile (folders.userRoot().getChildFile ("Alpha.tpre"), testPreset (5.0f));
    writeFile (folders.userRoot().getChildFile ("Beta.tpre"), testPreset (-5.0f));

    juce::MemoryBlock blob;
    {
        PresetTestProcessor processor;
        // Index 0 is the initial patch and 1 is Alpha, so 2 is Beta.
        ASSERT_TRUE (processor.getPresetManager().loadPreset (2));
        // Changed after the load, so Beta's file does not know of it; a restore that loaded the
        // file over the state would lose the 10.
        processor.set ("width", 10.0f);
        processor.getStateInformation (blob);
    }

    PresetTestProcessor restored;
    restored.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_EQ (juce::String ("Beta"), restored.getPresetManager().getCurrentPreset().name);
    EXPECT_EQ (2, restored.getCurrentProgram());
    EXPECT_FLOAT_EQ (-5.0f, restored.value ("level"));
    EXPECT_FLOAT_EQ (10.0f, restored.value ("width"));
    // The path travels in the stored block and is taken out of the live state again after the
    // restore.
    EXPECT_FALSE (restored.getParameterState().state.hasProperty ("preset_path"));

}

// Reads the path as a host would get it, by saving the state and parsing the result. A state
// without the attribute gives an empty string, while the text in brackets marks a block that could
// not be parsed.
juce::String savedPresetPath (tarsik::TarsikProcessor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    const auto xml = tarsik::TarsikProcessor::readStateXml (blob.getData(), (int) blob.getSize());
    return xml != nullptr ? xml->getStringAttribute ("preset_path") : "(no state)";
}

/** A restored state names a preset that the restoring instance's list lacks. */
struct UnlistedCase
{
    const char* name;
    bool savedInThisProcess; // else written by another program after this instance listed its presets
    // The deletion comes after the state was captured and before it is restored.
    bool fileDeleted;
};

// Without this GoogleTest prints the bytes of the struct in its messages. It is found through the
// argument's type, so it has to stay in the same namespace as UnlistedCase.
void PrintTo (const UnlistedCase& c, std::ostream* os) { *os << c.name; }

// Adds the parameter to the existing fixture, so these cases get the same folders and SetUp as the
// plain tests.
struct UnlistedPresetRestore : PresetLoadSave, ::testing::WithParamInterface<UnlistedCase> {};

// The order matters: the restoring instance lists its presets first, then the new file appears and
// a second instance stores a state that names it, then the file may be deleted, and the restore
// comes last. The path in the state must win over whatever the older list contains.
TEST_P (UnlistedPresetRestore, KeepsItsPathAndName)
{
    const auto& c = GetParam();
    writeFile (folders.userRoot().getChildFile ("Alpha.tpre"), testPreset (5.0f));

    PresetTestProcessor restored; // lists Initial Patch and Alpha
    RecordingListener listener;
    restored.getPresetManager().addListener (&listener);

    juce::MemoryBlock blob;
    const auto file = folders.userRoot().getChildFile ("Host Named.tpre");
    {
        // Written before the other instance is built, so that one can already list it.
        if (! c.savedInThisProcess)
            writeFile (file, testPreset (-7.0f));

        PresetTestProcessor other;
        // Set by hand, so the state holds -7 on both routes, whether the preset is saved here or
        // just made current by its path.
        other.set ("level", -7.0f);
        if (c.savedInThisProcess)
            other.getPresetManager().savePreset (request ("Host Named"));
        else
            other.getPresetManager().setCurrentPresetByPath (file.getFullPathName());
        ASSERT_EQ (juce::String ("Host Named"), other.getPresetManager().getCurrentPreset().name);
        // Set after the preset was saved or made current, so 20 can reach the restored instance
        // through the state alone.
        other.set ("width", 20.0f);
        other.getStateInformation (blob);
    }

    if (c.fileDeleted)
        ASSERT_TRUE (file.deleteFile());

    restored.setStateInformation (blob.getData(), (int) blob.getSize());

    auto& manager = restored.getPresetManager();
    EXPECT_EQ (juce::String ("Host Named"), manager.getCurrentPreset().name) << "the restore made another preset current";
    EXPECT_EQ (file.getFullPathName(), savedPresetPath (restored)) << "the next host save lost the restored preset";
    EXPECT_FLOAT_EQ (-7.0f, restored.value ("level"));
    EXPECT_FLOAT_EQ (20.0f, restored.value ("width"));

    if (c.fileDeleted)
    {
        // Not listed: no program stands for it, and stepping goes to the first preset.
        EXPECT_EQ (2, restored.getNumPrograms());
        // -1 means that the current preset is not in the list. A host is given program 0 in that
        // case, so the two numbers differ here.
        EXPECT_EQ (-1, manager.getCurrentPresetIndex());
        EXPECT_EQ (0, restored.getCurrentProgram());
        // Nothing lies before -1, so the step fails and the unlisted preset stays current.
        EXPECT_FALSE (manager.loadPreviousPreset());
        EXPECT_EQ (juce::String ("Host Named"), manager.getCurrentPreset().name);
    }
    else
    {
        // Listed in order, and the host's current program is the restored preset.
        ASSERT_EQ (3, restored.getNumPrograms());
        EXPECT_EQ (juce::String ("Host Named"), restored.getProgramName (2));
        EXPECT_EQ (2, restored.getCurrentProgram());
        EXPECT_EQ (2, manager.getCurrentPresetIndex());
        // The file itself has no width of 20, so the two values together show that the restored
        // settings were not replaced by the preset's own.
        EXPECT_FLOAT_EQ (-7.0f, restored.value ("level")); // listing it loaded nothing
        EXPECT_FLOAT_EQ (20.0f, restored.value ("width"));
        EXPECT_EQ (file.getFullPathName(), savedPresetPath (restored));
        // Steps from 2 to 1, which is Alpha, and causes the one notification expected below.
        EXPECT_TRUE (manager.loadPreviousPreset());
        EXPECT_EQ (juce::String ("Alpha"), manager.getCurrentPreset().name);
    }

    // Lets waiting messages run first, so a notification that was posted for later would be in the
    // list too.
    pumpMessages();
    EXPECT_EQ (juce::StringArray (c.fileDeleted ? juce::StringArray() : juce::StringArray { "loaded Alpha" }), listener.events);
    manager.removeListener (&listener);
}

// The names become part of the test names, where GoogleTest accepts letters, digits and
// underscores, hence no spaces.
INSTANTIATE_TEST_SUITE_P (PresetLoadSave, UnlistedPresetRestore, ::testing::Values (
    UnlistedCase { "saved_through_another_instance", true, false },
    UnlistedCase { "written_by_another_program", false, false },
    UnlistedCase { "deleted_since", true, true }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// The current preset is tracked by its path and not by its position. The list changes from Initial
// Patch, Alpha, Zeta to Initial Patch, Beta, Zeta, so an index of 1 that was simply kept would now
// stand for Beta.
TEST_F (PresetLoadSave, ACurrentPresetDeletedBeforeARescanStaysCurrentUnlisted)
{
    const auto alpha = writeFile (folders.userRoot().getChildFile ("Alpha.tpre"), testPreset (5.0f));
    writeFile (folders.userRoot().getChildFile ("Zeta.tpre"), testPreset (-5.0f));

    PresetTestProcessor processor;
    auto& manager = processor.getPresetManager();
    ASSERT_TRUE (manager.loadPreset (1));
    ASSERT_TRUE (alpha.deleteFile());

    {
        // Saving through a second instance is what makes the first one list the folder again.
        PresetTestProcessor other;
        other.getPresetManager().savePreset (request ("Beta"));
    }

    ASSERT_EQ (3, processor.getNumPrograms()); // Initial Patch, Beta and Zeta: no Alpha
    // The list had three entries before as well, so it is the name at 1 that shows it was rebuilt.
    EXPECT_EQ (juce::String ("Beta"), processor.getProgramName (1));
    EXPECT_EQ (-1, manager.getCurrentPresetIndex()) << "the deleted preset took the place of another";
    EXPECT_EQ (juce::String ("Alpha"), manager.getCurrentPreset().name);
    EXPECT_EQ (alpha.getFullPathName(), savedPresetPath (processor));
    // Still the level from Alpha's file: the new listing leaves the parameters alone.
    EXPECT_FLOAT_EQ (5.0f, processor.value ("level"));
}

// Two instances share one user folder. A save through the second must show up in the first one's
// programs and menu, while its current preset and its values stay as they are.
TEST_F (PresetLoadSave, APresetSavedThroughOneInstanceIsListedByTheOthersWithoutLoading)
{
    writeFile (folders.userRoot().getChildFile ("Alpha.tpre"), testPreset (5.0f));
    writeFile (folders.userRoot().getChildFile ("Zeta.tpre"), testPreset (-5.0f));

    PresetTestProcessor first, second;
    // Zeta is at index 2 now and moves to 3 once Middle is sorted in before it.
    ASSERT_TRUE (first.getPresetManager().loadPreset (2));
    first.set ("width", 10.0f);
    ASSERT_EQ (3, second.getNumPrograms());

    RecordingListener listener;
    first.getPresetManager().addListener (&listener);
    // Clears out what is still waiting from the setup, so events recorded later can be put down to
    // the other instance's save.
    pumpMessages();
    listener.events.clear();

    // This level goes into Middle's file and is what the first instance must show after its
    // program change at the end.
    second.set ("level", 3.0f);
    second.getPresetManager().savePreset (request ("Middle"));
    ASSERT_EQ (4, second.getNumPrograms());

    // The first instance's host program list, with its current preset kept by its path.
    EXPECT_EQ (4, first.getNumPrograms()) << "the preset saved through the other instance is not listed";
    juce::StringArray programs;
    for (int i = 0; i < first.getNumPrograms(); ++i)
        programs.add (first.getProgramName (i));
    EXPECT_EQ (juce::String ("Initial Patch, Alpha, Middle, Zeta"), programs.joinIntoString (", "));
    EXPECT_EQ (3, first.getCurrentProgram());
    EXPECT_EQ (juce::String ("Zeta"), first.getPresetManager().getCurrentPreset().name);

    // Its menu has the same ids; nothing was loaded.
    juce::StringArray items;
    const auto menu = first.getPresetManager().getPresetMenu();
    // The iterator also enters submenus. Entries with id 0, such as separators, cannot be chosen
    // and are skipped; the rest have the program index plus one as their id, so Middle at index 2
    // has id 3.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().itemID != 0)
            items.add (juce::String (it.getItem().itemID) + " " + it.getItem().text);
    EXPECT_EQ (juce::String ("1 Initial Patch, 2 Alpha, 3 Middle, 4 Zeta"), items.joinIntoString (", "));
    EXPECT_FLOAT_EQ (-5.0f, first.value ("level"));
    EXPECT_FLOAT_EQ (10.0f, first.value ("width"));
    pumpMessages();
    EXPECT_TRUE (listener.events.isEmpty()) << listener.events.joinIntoString (", ");

    // Its program change loads what the host was told.
    first.setCurrentProgram (2);
    EXPECT_FLOAT_EQ (3.0f, first.value ("level"));
    EXPECT_EQ (juce::String ("Middle"), first.getPresetManager().getCurrentPreset().name);
    first.getPresetManager().removeListener (&listener);
}

TEST_F (PresetLoadSave, UnknownIndexGivesDefaultRecordAndToast)
{
    PresetTestProcessor processor;
    auto& manager = processor.getPresetManager();
    ToastLog toasts (manager);

    // The list holds just the initial patch, so 7 is past its end.
    const auto info = manager.getPresetByIndex (7);
    EXPECT_TRUE (info.name.isEmpty());
    // The default record has index 0, the same as a real first entry, so a caller can tell a
    // failed lookup by the empty name but not by the index.
    EXPECT_EQ (0, info.preset_index);
    EXPECT_EQ (juce::StringArray { "error: Invalid preset index: 7" }, toasts.entries);
}

TEST_F (PresetLoadSave, UserFolderIsCreatedWhenMissing)
{
    // Removes two levels above the user root as well, so the folders in between have to be created
    // too.
    folders.userRoot().getParentDirectory().getParentDirectory().deleteRecursively();
    PresetTestProcessor processor;
    auto& manager = processor.getPresetManager();
    ToastLog toasts (manager);

    EXPECT_TRUE (manager.ensureUserPresetFolder());
    EXPECT_TRUE (folders.userRoot().isDirectory());
    // A folder that already exists counts as success, so the call can be repeated.
    EXPECT_TRUE (manager.ensureUserPresetFolder());
    EXPECT_TRUE (toasts.entries.isEmpty());
}

// The file dialog is replaced by a function that answers at once. Each save is therefore finished
// when savePresetAs returns, and its effects can be checked on the next line.
TEST_F (PresetLoadSave, SaveAsWritesWhatTheChooserAnswers)
{
    PresetTestProcessor processor;
    auto& manager = processor.getPresetManager();
    ToastLog toasts (manager);
    RecordingListener listener;
    manager.addListener (&listener);

    // A default File stands for a dismissed dialog. The function below reads this variable at each
    // call, so assigning to it sets the next answer.
    juce::File answer;
    int launchedFlags = 0;
    manager.launchChooser = [&] (juce::FileChooser&, int flags, std::function<void (const juce::File&)> done)
    {
        launchedFlags = flags;
        done (answer);
    };

    const auto chooser = manager.launchSaveChooser (folders.userRoot().getChildFile ("Start"));
    ASSERT_NE (nullptr, chooser);
    EXPECT_EQ (juce::File(), chooser->getResult());

    // Dismissed: nothing written, nothing notified.
    manager.savePresetAs ("Chosen", "d", "c", "Ann");
    // The flag for overwriting leaves that question to the dialog itself, which is why this test
    // sets no confirmOverwrite.
    EXPECT_EQ (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                   | juce::FileBrowserComponent::warnAboutOverwriting,
               launchedFlags);
    EXPECT_TRUE (toasts.entries.isEmpty());
    EXPECT_TRUE (listener.events.isEmpty());

    // Into the user root: listed and current.
    answer = folders.userRoot().getChildFile ("Chosen.tpre");
    manager.savePresetAs ("Chosen", "d", "c", "Ann");
    EXPECT_TRUE (answer.existsAsFile());
    EXPECT_EQ (juce::String ("Chosen"), manager.getCurrentPreset().name);
    EXPECT_EQ (juce::StringArray { "saved Chosen" }, listener.events);

    // Outside the roots: written and reported, but the current preset stays.
    answer = folders.base().getChildFile ("elsewhere/Outside.tpre");
    // The target folder is made beforehand, so the save has a place to write to.
    answer.getParentDirectory().createDirectory();
    manager.savePresetAs ("Outside", "d", "c", "Ann");
    EXPECT_TRUE (answer.existsAsFile());
    EXPECT_EQ (juce::String ("Chosen"), manager.getCurrentPreset().name);
    EXPECT_EQ ((juce::StringArray { "success: Preset saved", "success: Preset saved" }), toasts.entries);
    // The second event says Chosen although the file is Outside.tpre: listeners are told the
    // current preset, which a save outside the roots does not change.
    EXPECT_EQ ((juce::StringArray { "saved Chosen", "saved Chosen" }), listener.events);

    manager.removeListener (&listener);
}

// Listeners are called in the order they were added, and a callback may remove itself or another
// one while the round is running.
TEST_F (PresetLoadSave, ListenersInOrderAndRemovalDuringNotification)
{
    writeFile (folders.userRoot().getChildFile ("One.tpre"), testPreset (1.0f));
    PresetTestProcessor processor;
    auto& manager = processor.getPresetManager();

    juce::StringArray calls;
    // Removes its victim, if it has one, from inside the callback, so the manager's list changes
    // while it is being walked.
    struct Named : PresetManager::Listener
    {
        Named (const char* n, juce::StringArray& c, PresetManager& m) : name (n), calls (c), manager (m) {}
        void presetLoaded (PresetInfo) override
        {
            // Noted before the removal, so a listener that removes itself still appears in the
            // list.
            calls.add (name);
            if (victim != nullptr)
                manager.removeListener (victim);
        }
        juce::String name;
        juce::StringArray& calls;
        PresetManager& manager;
        PresetManager::Listener* victim = nullptr;
    };

    Named first ("first", calls, manager), second ("second", calls, manager), third ("third", calls, manager);
    manager.addListener (&first);
    manager.addListener (&second);
    // The repeated listener and the null pointer must both have no effect; the list below has
    // "second" just once.
    manager.addListener (&second);
    manager.addListener (nullptr);
    manager.addListener (&third);

    ASSERT_TRUE (manager.loadPreset (1));
    EXPECT_EQ ((juce::StringArray { "first", "second", "third" }), calls);

    // A listener removes itself; the others still run.
    calls.clear();
    // This leaves first and third registered. Third must still get its turn although the list
    // became shorter in the middle of the round.
    second.victim = &second;
    ASSERT_TRUE (manager.loadPreset (1));
    EXPECT_EQ ((juce::StringArray { "first", "second", "third" }), calls);

    // A listener removes one that has not been called yet: it is skipped.
    calls.clear();
    // Added again at the end, so the order is now first, third, second. First removes third before
    // its turn, which leaves first and second in the list of calls.
    manager.addListener (&second);
    first.victim = &third;
    ASSERT_TRUE (manager.loadPreset (1));
    EXPECT_EQ ((juce::StringArray { "first", "second" }), calls);

    manager.removeListener (&first);
    // Second still had itself as its victim in the last round and is already gone, so removing a
    // listener that is not registered has to be harmless. Third was removed by first.
    manager.removeListener (&second);
}

// Sets its own folder overrides instead of using the fixture, because it needs an application-data
// folder that will be refused.
TEST (PresetNoFolders, WithoutApplicationDataNothingIsWrittenAnywhere)
{
    ScopedTempFolder common ("common");
    // A filesystem root is refused as an application-data folder: the user root is empty.
    tarsik::SystemFolders::setOverrides (juce::File ("/"), common.get());

    {
        // The inner block destroys the processor before the overrides are cleared, so it does not
        // run on into the real folders.
        PresetTestProcessor processor;
        auto& manager = processor.getPresetManager();
        ToastLog toasts (manager);
        EXPECT_TRUE (manager.getUserRoot().isEmpty());

        manager.savePreset (request ("Anything"));
        EXPECT_FALSE (manager.ensureUserPresetFolder());
        // One message from the save and one from the folder call, in that order; neither fails
        // silently.
        ASSERT_EQ (2, toasts.entries.size());
        EXPECT_EQ (juce::String ("error: Unable to create a suitable preset file"), toasts.entries[0]);
        EXPECT_TRUE (toasts.entries[1].startsWith ("error: Unable to create user preset folder: "));
        // These are the places that would be written to if the empty root were joined with a name
        // as though it were the top of the file system.
        EXPECT_FALSE (juce::File ("/Presets").exists());
        EXPECT_FALSE (juce::File ("/Anything.tpre").exists());
    }

    tarsik::SystemFolders::setOverrides ({}, {});
}
