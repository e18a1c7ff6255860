/*
 * Checks how the processor saves and restores its state through the byte block a host keeps, and
 * how a restore holds back program changes for a second. Helpers build whole, damaged and random
 * blocks; the tests hand them to setStateInformation and then compare parameter values, the live
 * tree and the recorded events. Other tests run saves, restores and parameter changes on several
 * threads at once. The pause tests replace the processor's static clock with a number they move by
 * hand, and the last ones drive a model host through sequences of program changes, restores and
 * blocks. Clock and folder overrides outlive a processor, so they are put back after use.
 */
#include "tests/framework/processor/TestProcessor.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>
#include <map>
#include <optional>
#include <random>
#include <thread>
#include <utility>
#include <vector>

namespace
{
// Opens a block, low byte first; a block that starts with another number is ignored.
constexpr juce::uint32 magic = 0x21324356;

// Lays out a block as number, length, UTF-8 text and a zero byte: n bytes of text give n + 9. The
// optional arguments falsify one part at a time, so a test can give a wrong length over a sound
// text.
juce::MemoryBlock makeBlob (const juce::String& xmlText, std::optional<juce::int32> lengthField = {},
                            juce::uint32 magicNumber = magic, bool terminatingZero = true)
{
    juce::MemoryOutputStream out;
    out.writeInt ((int) magicNumber);
    // The length counts bytes, not characters, and leaves out the closing zero.
    out.writeInt (lengthField.value_or ((juce::int32) xmlText.getNumBytesAsUTF8()));
    out.write (xmlText.toRawUTF8(), xmlText.getNumBytesAsUTF8());
    if (terminatingZero)
        out.writeByte (0);
    return out.getMemoryBlock();
}

// The parameters come first and `extra` goes in unescaped after them, so a test can add a child
// element or broken markup.
juce::String stateXml (float frequency, float type, float enable, const juce::String& root = "zorv",
                       const juce::String& extra = {})
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><" + root + " version=\"1.6.0\" preset_path=\"\">"
           "<PARAM id=\"frequency\" value=\"" + juce::String (frequency) + "\"/>"
           "<PARAM id=\"type\" value=\"" + juce::String (type) + "\"/>"
           "<PARAM id=\"enable\" value=\"" + juce::String (enable) + "\"/>"
           + extra + "</" + root + ">";
}

juce::MemoryBlock randomBytes (int size, unsigned seed, bool withMagic)
{
    // The standard fixes the sequence mt19937 gives for a seed, so a failure comes back with the
    // same bytes on every run.
    std::mt19937 generator (seed);
    juce::MemoryBlock block ((size_t) size);
    for (size_t i = 0; i < block.getSize(); ++i)
        block[i] = (char) (generator() & 0xff);
    // The number takes four bytes; a smaller block has no room for it.
    if (withMagic && size >= 4)
    {
        // Puts the low byte first in memory on either kind of machine, as writeInt does in
        // makeBlob.
        const auto m = juce::ByteOrder::swapIfBigEndian (magic);
        block.copyFrom (&m, 0, sizeof (m));
    }
    return block;
}

/** The live state and values, to show that an ignored blob changed nothing. */
struct Snapshot
{
    // Takes the tree as well as the values: a property added to the tree would not show in the
    // three numbers.
    explicit Snapshot (TestProcessor& p)
        : xml (p.getParameterState().copyState().toXmlString()),
          frequency (p.getValue ("frequency")), type (p.getValue ("type")), enable (p.getValue ("enable"))
    {
    }

    bool operator== (const Snapshot& other) const
    {
        // Compares floats exactly, since an ignored block must not set a parameter even to nearly
        // the same value.
        return xml == other.xml && frequency == other.frequency && type == other.type && enable == other.enable;
    }

    juce::String xml;
    float frequency, type, enable;
};

// The defaults are 1000, 0 and 1. Each value here differs from its default, so a reset shows as
// clearly as a wrong value.
void setNonDefaults (TestProcessor& p)
{
    p.setValue ("frequency", 250.0f);
    p.setValue ("type", 2.0f);
    p.setValue ("enable", 0.0f);
}
} // namespace

TEST (HostState, SavedBlobHasTheBlockFormatAndTheStampedTree)
{
    TestProcessor p;
    setNonDefaults (p);

    juce::MemoryBlock blob;
    p.getStateInformation (blob);

    // Nine bytes are the frame alone: number, length and closing zero. The subtractions below
    // would wrap around on a smaller block.
    ASSERT_GE (blob.getSize(), 9u);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (blob.getData()), magic);
    EXPECT_EQ ((size_t) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (blob.getData(), 4)), blob.getSize() - 9);
    EXPECT_EQ (blob[blob.getSize() - 1], 0);

    // The text starts after the two 4-byte fields and ends before the closing zero.
    const auto text = juce::String::fromUTF8 (juce::addBytesToPointer (static_cast<const char*> (blob.getData()), 8),
                                              (int) blob.getSize() - 9);
    EXPECT_TRUE (text.startsWith ("<?xml"));
    EXPECT_FALSE (text.containsChar ('\n'));

    auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "zorv");
    EXPECT_EQ (xml->getStringAttribute ("version"), "1.6.0");
    EXPECT_TRUE (xml->hasAttribute ("preset_path"));
    EXPECT_EQ (xml->getNumChildElements(), 3);
    EXPECT_DOUBLE_EQ (xml->getChildByAttribute ("id", "type")->getDoubleAttribute ("value"), 2.0);

    // Saving stamps a copy: the live tree carries no preset path.
    EXPECT_FALSE (p.getParameterState().state.hasProperty ("preset_path"));
    // A save reports itself once before and once after, and raises no load event.
    EXPECT_EQ (p.events, juce::StringArray ({ "aboutToSave(0,0)", "saved(0,0)" }));
}

TEST (HostState, RoundTripIntoAFreshInstance)
{
    // The source is destroyed before the restore, so the block is all that passes between the two
    // instances.
    juce::MemoryBlock blob;
    {
        TestProcessor source;
        setNonDefaults (source);
        source.getStateInformation (blob);
    }

    TestProcessor restored;
    restored.setStateInformation (blob.getData(), (int) blob.getSize());

    // Allows for rounding, as a parameter value passes through the range 0 to 1 on its way. The
    // two whole-number parameters come back exactly.
    EXPECT_NEAR (restored.getValue ("frequency"), 250.0f, 1.0e-3f);
    EXPECT_EQ (restored.getValue ("type"), 2.0f);
    EXPECT_EQ (restored.getValue ("enable"), 0.0f);
    EXPECT_NEAR ((float) restored.lastValues["frequency"], 250.0f, 1.0e-3f); // the listener saw the change
    EXPECT_EQ (restored.getParameterState().state.getType().toString(), "zorv");
    // The path travels in the block but does not stay in the live tree; the version does.
    EXPECT_FALSE (restored.getParameterState().state.hasProperty ("preset_path"));
    EXPECT_EQ (restored.getParameterState().state.getProperty ("version").toString(), "1.6.0");
    EXPECT_EQ (restored.events, juce::StringArray ({ "aboutToLoad(0,0)", "loaded(0,0)" }));
}

// A named bad block. It is held as a function, so it is built when its test runs and not while the
// suite is being registered.
struct IgnoredBlob
{
    const char* name;
    std::function<juce::MemoryBlock()> make;
};

// googletest finds this by argument type and prints the name; otherwise it would dump the object's
// bytes.
static void PrintTo (const IgnoredBlob& blob, std::ostream* os) { *os << blob.name; }

class IgnoredBlobs : public ::testing::TestWithParam<IgnoredBlob> {};

TEST_P (IgnoredBlobs, LeaveEverythingAsItWas)
{
    TestProcessor p;
    setNonDefaults (p);
    // Only events raised by the restore itself may count below.
    p.events.clear();
    const Snapshot before (p);

    const auto blob = GetParam().make();
    // The empty case passes a null pointer with size 0, as a host without a saved state might.
    p.setStateInformation (blob.isEmpty() ? nullptr : blob.getData(), (int) blob.getSize());

    EXPECT_TRUE (Snapshot (p) == before);
    EXPECT_TRUE (p.events.isEmpty()) << p.events.joinIntoString (" ");
    EXPECT_FALSE (p.isProgramChangeAllowed()); // the pause starts whatever the data
}

// The cases follow the reader's path: too few bytes for the frame, a wrong number or length, cut
// text, a wrong root, then XML that must be refused though much of it is well formed. A length of
// 40 ends just after the 38-character XML declaration, at "<z". "zorvx" shows that the whole tag
// is compared and not only its start. For every one of them values, tree and events must stay as
// they were.
INSTANTIATE_TEST_SUITE_P (
    HostState, IgnoredBlobs,
    ::testing::Values (
        IgnoredBlob { "Empty", [] { return juce::MemoryBlock(); } },
        IgnoredBlob { "OneByte", [] { return juce::MemoryBlock ("V", 1); } },
        IgnoredBlob { "EightBytes", [] { auto b = makeBlob ({}, 100); b.setSize (8); return b; } },
        IgnoredBlob { "WrongMagic", [] { return makeBlob (stateXml (100, 1, 1), {}, 0x21324357); } },
        IgnoredBlob { "LengthZero", [] { return makeBlob (stateXml (100, 1, 1), 0); } },
        IgnoredBlob { "NegativeLength", [] { return makeBlob (stateXml (100, 1, 1), -5); } },
        IgnoredBlob { "TruncatedText", [] { auto b = makeBlob (stateXml (100, 1, 1)); b.setSize (b.getSize() / 2); return b; } },
        IgnoredBlob { "LengthCutsTheText", [] { return makeBlob (stateXml (100, 1, 1), 40); } },
        IgnoredBlob { "NotXml", [] { return makeBlob ("this is not xml at all"); } },
        IgnoredBlob { "WrongRootTag", [] { return makeBlob (stateXml (100, 1, 1, "otherplugin")); } },
        IgnoredBlob { "RootTagWithPrefix", [] { return makeBlob (stateXml (100, 1, 1, "zorvx")); } },
        IgnoredBlob { "RandomBytes", [] { return randomBytes (4096, 7, false); } },
        IgnoredBlob { "RandomBytesAfterMagic", [] { return randomBytes (4096, 11, true); } },
        IgnoredBlob { "TextCutInsideMultibyteCharacter", // the bytes as they stand, not read as Latin-1
                      [] { return makeBlob (juce::String (juce::CharPointer_UTF8 ("<zorv a=\"\xe2\x82")), 200, magic, false); } },
        IgnoredBlob { "HugeLengthOverTruncatedText", [] { return makeBlob ("<zorv version=\"1.6.0\"><PARAM id=\"type\" value=\"1\"", 0x7fffffff, magic, false); } },
        IgnoredBlob { "SelfReferencingEntity",
                      [] { return makeBlob ("<?xml version=\"1.0\"?><!DOCTYPE zorv [<!ENTITY a \"&a;&a;\">]>"
                                            "<zorv version=\"&a;\"><PARAM id=\"type\" value=\"1\"/></zorv>"); } },
        IgnoredBlob { "ManyEntityExpansions",
                      [] {
                          // Ten letters at the bottom and ten references per level: e1 stands for
                          // 100 letters and e11 for 10 to the power of 12, more than memory could
                          // hold if it were expanded.
                          juce::String dtd = "<!ENTITY e0 \"xxxxxxxxxx\">";
                          for (int i = 1; i < 12; ++i)
                              dtd << "<!ENTITY e" << i << " \"" << juce::String::repeatedString ("&e" + juce::String (i - 1) + ";", 10) << "\">";
                          return makeBlob ("<?xml version=\"1.0\"?><!DOCTYPE zorv [" + dtd + "]><zorv version=\"&e11;\"/>");
                      } },
        IgnoredBlob { "AttributeGivenTwice", // found by fuzzing
                      [] { return makeBlob ("<zorv version=\"1.6.0\"><PARAM id=\"type\" value=\"2\" value=\"0\"/></zorv>"); } },
        IgnoredBlob { "UndeclaredEntity",
                      [] { return makeBlob (stateXml (250.0f, 2.0f, 0.0f, "zorv", "<PARAM id=\"x\" value=\"&secret;\"/>")); } },
        IgnoredBlob { "EntityDeclarationWithoutDocumentType",
                      [] { return makeBlob ("<!ENTITY e \"x\">" + stateXml (250.0f, 2.0f, 0.0f)); } }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

// The tag is compared without regard to case, but the live tree takes the lower-case name, which
// is also the tag the next save writes.
TEST (HostState, RootTagInCapitalsIsAcceptedAndStoredInLowerCase)
{
    TestProcessor p;
    const auto blob = makeBlob (stateXml (440, 1, 0, "ZORV"));
    p.setStateInformation (blob.getData(), (int) blob.getSize());

    EXPECT_EQ (p.getParameterState().state.getType().toString(), "zorv");
    EXPECT_NEAR (p.getValue ("frequency"), 440.0f, 1.0e-3f);
    EXPECT_EQ (p.getValue ("type"), 1.0f);
}

TEST (HostState, LengthBeyondTheDataCutsTheTextAtTheEndOfTheBlock)
{
    TestProcessor p;
    // Claims about a thousand million bytes and has no closing zero, so the reader must stop at
    // the end of the block. The text itself is complete, unlike in the HugeLengthOverTruncatedText
    // case, and therefore loads.
    const auto blob = makeBlob (stateXml (440, 2, 0), 1 << 30, magic, false);
    p.setStateInformation (blob.getData(), (int) blob.getSize());

    EXPECT_NEAR (p.getValue ("frequency"), 440.0f, 1.0e-3f);
    EXPECT_EQ (p.getValue ("type"), 2.0f);
}

TEST (HostState, UnknownParametersAreIgnoredAndMissingOnesReturnToTheirDefaults)
{
    TestProcessor p;
    setNonDefaults (p);

    // One known parameter, one with an unknown id and one without an id. "type" and "enable" are
    // absent and go from 2 and 0 to their defaults 0 and 1; they do not keep the values set above.
    const auto xml = "<zorv version=\"0.9\"><PARAM id=\"frequency\" value=\"5000\"/>"
                     "<PARAM id=\"nosuchparameter\" value=\"3\"/><PARAM value=\"7\"/></zorv>";
    const auto blob = makeBlob (xml);
    p.setStateInformation (blob.getData(), (int) blob.getSize());

    EXPECT_NEAR (p.getValue ("frequency"), 5000.0f, 0.01f);
    EXPECT_EQ (p.getValue ("type"), 0.0f);
    EXPECT_EQ (p.getValue ("enable"), 1.0f);
    EXPECT_EQ (p.getParameterState().state.getProperty ("version").toString(), "0.9"); // any version loads
}

TEST (HostState, OutOfRangeAndNonNumericValuesStayInsideTheRange)
{
    TestProcessor p;
    // Moved off its default of 1, so that the return to the default at the end can be seen.
    p.setValue ("enable", 0.0f);
    const auto blob = makeBlob ("<zorv><PARAM id=\"frequency\" value=\"1e30\"/><PARAM id=\"type\" value=\"-4\"/>"
                                "<PARAM id=\"enable\" value=\"nan\"/></zorv>");
    p.setStateInformation (blob.getData(), (int) blob.getSize());

    for (const auto* id : { "frequency", "type", "enable" })
    {
        const auto value = p.getValue (id);
        const auto range = p.getParameterState().getParameterRange (id);
        // Checked apart from the range because "nan" is neither below nor above a limit, and a
        // clamp made of two comparisons could let it through.
        EXPECT_TRUE (std::isfinite (value)) << id;
        EXPECT_GE (value, range.start) << id;
        EXPECT_LE (value, range.end) << id;
    }
    EXPECT_EQ (p.getValue ("enable"), 1.0f); // not a number: the default
}

TEST (HostState, ValuesWithOverlongExponentsTakeTheirDefaultsAndTheRestLoads)
{
    // Each of these overflows JUCE's number reader; the last two, read anyway, would give
    // 1500 and 0.
    const char* values[] = { "1e1222540054", "-1E+99999", "1e-99999999999", "15e+000000000002", "2.5e-12345" };

    for (const auto* tag : { "PARAM", "OTHER" }) // the parameter state reads a child of any type by its id
    {
        for (const auto* value : values)
        {
            SCOPED_TRACE (juce::String (tag) + " " + value);
            TestProcessor p;
            setNonDefaults (p);

            const auto blob = makeBlob (juce::String ("<zorv version=\"1.6.0\"><") + tag + " id=\"frequency\" value=\"" + value + "\"/>"
                                        "<PARAM id=\"type\" value=\"1\"/><PARAM id=\"enable\" value=\"1\"/></zorv>");
            p.setStateInformation (blob.getData(), (int) blob.getSize());

            // The default, not the 250 set before: an unreadable number counts like an absent
            // parameter. The other two load as usual, so one bad value does not spoil the block.
            EXPECT_FLOAT_EQ (p.getValue ("frequency"), 1000.0f);
            EXPECT_EQ (p.getValue ("type"), 1.0f);
            EXPECT_EQ (p.getValue ("enable"), 1.0f);
            // The tree must agree with the parameter; the overlong text may not stay there and
            // come out again with the next save.
            EXPECT_NEAR ((double) p.getParameterState().state.getChildWithProperty ("id", "frequency").getProperty ("value"), 1000.0, 0.01);
        }
    }
}

// The guard against overlong exponents applies to parameter values. Text of the same shape in
// another attribute has to load and come back letter for letter.
TEST (HostState, FreeTextThatLooksLikeANumberDoesNotMakeAStateUnreadable)
{
    TestProcessor saved;
    saved.setValue ("frequency", 250.0f);
    saved.setValue ("type", 2.0f);
    // Set on the live tree, from which the save takes its copy, so the text gets into the block.
    saved.getParameterState().state.setProperty ("description", "Take 5e12345, 1e-99999999999 dB", nullptr);
    juce::MemoryBlock blob;
    saved.getStateInformation (blob);

    TestProcessor restored;
    restored.setStateInformation (blob.getData(), (int) blob.getSize());

    EXPECT_NEAR (restored.getValue ("frequency"), 250.0f, 0.01f);
    EXPECT_EQ (restored.getValue ("type"), 2.0f);
    EXPECT_EQ (restored.getParameterState().state.getProperty ("description").toString(), "Take 5e12345, 1e-99999999999 dB");
}

TEST (HostState, HugeValidBlobIsRestored)
{
    TestProcessor p;
    // Eight letters repeated 1,048,576 times. Size alone is no reason to refuse a block, and the
    // unknown element that carries the text does no harm.
    const auto filler = juce::String::repeatedString ("abcdefgh", 1 << 20); // 8 MB attribute
    const auto blob = makeBlob (stateXml (3000, 1, 0, "zorv", "<extra note=\"" + filler + "\"/>"));
    p.setStateInformation (blob.getData(), (int) blob.getSize());

    EXPECT_NEAR (p.getValue ("frequency"), 3000.0f, 0.01f);
}

TEST (HostState, StateLoadCallbackSeesTheTreeAndItsChangesAreRestored)
{
    TestProcessor p;
    juce::String seenPath;
    // The tree is passed by value, but a ValueTree is a handle to shared data, so a change made
    // here reaches the tree that is being restored.
    p.setStateLoadCallback ([&] (juce::ValueTree tree)
    {
        seenPath = tree.getProperty ("preset_path").toString();
        tree.getChildWithProperty ("id", "type").setProperty ("value", 2.0f, nullptr);
    });

    // The block says type 1 and the callback makes it 2. The path has to be there for the callback
    // and gone from the live tree afterwards.
    const auto blob = makeBlob ("<zorv preset_path=\"/some/where.tpre\"><PARAM id=\"type\" value=\"1\"/></zorv>");
    p.setStateInformation (blob.getData(), (int) blob.getSize());

    EXPECT_EQ (seenPath, "/some/where.tpre");
    EXPECT_EQ (p.getValue ("type"), 2.0f);
    EXPECT_FALSE (p.getParameterState().state.hasProperty ("preset_path"));
}

TEST (HostState, ConcurrentSavesAndRestoresKeepTheStateWhole)
{
    TestProcessor p;
    // Two states whose values belong together: 100 Hz with type 1, and 8000 Hz with type 2.
    juce::MemoryBlock a, b;
    p.setValue ("frequency", 100.0f);
    p.setValue ("type", 1.0f);
    p.getStateInformation (a);
    p.setValue ("frequency", 8000.0f);
    p.setValue ("type", 2.0f);
    p.getStateInformation (b);

    std::atomic<bool> torn { false };
    auto worker = [&] (const juce::MemoryBlock& blob)
    {
        for (int i = 0; i < 200; ++i)
        {
            p.setStateInformation (blob.getData(), (int) blob.getSize());
            juce::MemoryBlock saved;
            p.getStateInformation (saved);
            // Either thread may have restored last, so the values are not compared here. A save
            // has to be readable and hold all three parameters.
            auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
            if (xml == nullptr || xml->getNumChildElements() != 3)
                torn = true;
        }
    };

    std::thread first (worker, std::cref (a)), second (worker, std::cref (b));
    first.join();
    second.join();

    EXPECT_FALSE (torn);
    // Read after both joins, when nothing changes any more. A mix such as 100 Hz with type 2 would
    // mean that two restores ran into each other.
    const auto frequency = p.getValue ("frequency");
    const auto type = p.getValue ("type");
    EXPECT_TRUE ((std::abs (frequency - 100.0f) < 0.01f && type == 1.0f)
                 || (std::abs (frequency - 8000.0f) < 0.1f && type == 2.0f));
}

TEST (HostState, ParameterChangesDuringRestoresOnAnotherThreadNeverDeadlock)
{
    // A host thread automating parameters while another restores states: JUCE holds a
    // parameter's lock while it calls the listener, and a restore holds the processing
    // lock while it sets that parameter.
    TestProcessor p;
    juce::MemoryBlock blob;
    p.getStateInformation (blob);

    // Runs apart from the test thread so that the wait below can have a time limit; a direct call
    // would hang in a deadlock and report nothing.
    auto done = std::async (std::launch::async, [&]
    {
        std::thread restorer ([&]
        {
            for (int i = 0; i < 300; ++i)
                p.setStateInformation (blob.getData(), (int) blob.getSize());
        });
        // The value differs from one step to the next, going from 100 to 149 and round again,
        // because JUCE may skip the listener when a value has not changed.
        for (int i = 0; i < 3000; ++i)
            p.setValue ("frequency", 100.0f + (float) (i % 50));
        restorer.join();
    });

    ASSERT_EQ (done.wait_for (std::chrono::seconds (60)), std::future_status::ready) << "deadlocked";
}

TEST (ParameterChange, WhileAnotherThreadHoldsTheProcessingLockItIsAppliedBeforeTheNextBlock)
{
    TestProcessor p;
    p.setValue ("frequency", 200.0f);
    ASSERT_NEAR ((float) p.lastValues["frequency"], 200.0f, 0.1f);

    // Two signals: `locked` says that the other thread holds the lock, `release` tells it to let
    // go. They fix the order without relying on sleeps.
    std::promise<void> locked, release;
    auto releaseSignal = release.get_future().share();
    // Plays the audio thread in the middle of a block. It has to be another thread, as JUCE's
    // CriticalSection lets its owner enter again.
    std::thread block ([&]
    {
        const juce::ScopedLock sl (p.getProcessLock());
        locked.set_value();
        releaseSignal.wait();
    });
    // Without this wait the change could run before the lock is taken, and the test would prove
    // nothing.
    locked.get_future().wait();

    // Not waited for: the change returns while the lock is held elsewhere...
    auto change = std::async (std::launch::async, [&] { p.setValue ("frequency", 3000.0f); });
    // Ten seconds is only the limit for a failure; the change should return at once.
    EXPECT_EQ (change.wait_for (std::chrono::seconds (10)), std::future_status::ready);
    EXPECT_NEAR (p.getValue ("frequency"), 3000.0f, 1.0f);
    // The parameter already reads 3000, but the listener still has 200: its call is put off and
    // not made without the lock.
    EXPECT_NEAR ((float) p.lastValues["frequency"], 200.0f, 0.1f);

    // The lock must be free and its thread finished before processBlock, which stands for the next
    // block.
    release.set_value();
    block.join();

    // ...and reaches the listener, with the latest value, before the next block.
    juce::AudioBuffer<float> buffer (2, 16);
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
    EXPECT_NEAR ((float) p.lastValues["frequency"], 3000.0f, 1.0f);
}

//==============================================================================
class ProgramChangePause : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // millisecondClock() returns a reference to a static function, so assigning to it swaps
        // the clock for every processor. The lambda reads `now` from this fixture and must be
        // taken out again in TearDown, before the fixture is destroyed.
        saved = tarsik::TarsikProcessor::millisecondClock();
        tarsik::TarsikProcessor::millisecondClock() = [this] { return now; };
    }

    void TearDown() override { tarsik::TarsikProcessor::millisecondClock() = saved; }

    // Starts above 0 so that a time since the restore cannot be confused with the clock's own
    // reading.
    juce::uint32 now = 5000;
    std::function<juce::uint32()> saved;
};

TEST_F (ProgramChangePause, OnlyWithinOneSecondAfterARestore)
{
    // A factory and a user preset, so that a program change has something to load.
    zorv::test::ScopedTempFolder folders ("programs");
    tarsik::SystemFolders::setOverrides (folders.get().getChildFile ("user"), folders.get().getChildFile ("common"));
    const auto write = [] (const juce::File& file, float frequency)
    {
        // An ASSERT returns from the enclosing function without a value, which is allowed here
        // because the lambda returns nothing.
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText (stateXml (frequency, 1.0f, 1.0f)));
    };
    write (folders.get().getChildFile ("common/Tarsik/Zorv/Presets/Factory One.tpre"), 2000.0f);
    write (folders.get().getChildFile ("user/Tarsik/Zorv/Presets/Loud.tpre"), 300.0f);

    {
        // The processor lives in an inner block so that it is gone before the folder overrides are
        // cleared.
        TestProcessor p;
        // Initial Patch, Factory One and Loud, so Loud is program 2.
        ASSERT_EQ (p.getNumPrograms(), 3);
        ASSERT_EQ (p.getProgramName (2), "Loud");
        EXPECT_TRUE (p.isProgramChangeAllowed()); // no restore yet

        p.setValue ("frequency", 250.0f);
        juce::MemoryBlock blob;
        p.getStateInformation (blob);
        p.setStateInformation (blob.getData(), (int) blob.getSize());
        ASSERT_EQ (p.getCurrentProgram(), 0);

        struct Case { juce::uint32 elapsed; bool allowed; };
        // The limit itself is allowed: 999 ms is still refused and 1000 is not. The refused cases
        // have to come first, because they expect program 0 and an allowed change leaves 2 behind.
        for (const auto c : { Case { 0, false }, Case { 500, false }, Case { 999, false },
                              Case { 1000, true }, Case { 1500, true }, Case { 100000, true } })
        {
            SCOPED_TRACE (c.elapsed);
            // Set afresh in each round, since an allowed change leaves 300 and the next one could
            // not be told from it.
            p.setValue ("frequency", 250.0f);
            now = 5000 + c.elapsed;
            EXPECT_EQ (p.isProgramChangeAllowed(), c.allowed);

            p.setCurrentProgram (2);
            EXPECT_NEAR (p.getValue ("frequency"), c.allowed ? 300.0f : 250.0f, 0.1f);
            EXPECT_EQ (p.getCurrentProgram(), c.allowed ? 2 : 0);
        }
    }

    tarsik::SystemFolders::setOverrides ({}, {});
}

TEST_F (ProgramChangePause, CountsAcrossTheWrapOfTheMillisecondCounter)
{
    TestProcessor p;
    // 256 ms before the 32-bit counter wraps. Unsigned subtraction still gives the true distance:
    // 0x100 less 0xffffff00 is 512, and 0x2f0 gives 752 + 256 = 1008.
    now = 0xffffff00u;
    // No data at all is enough to start the pause.
    p.setStateInformation (nullptr, 0);

    now = 0x100u; // 512 ms later
    EXPECT_FALSE (p.isProgramChangeAllowed());
    now = 0x2f0u; // 1008 ms later
    EXPECT_TRUE (p.isProgramChangeAllowed());
}

TEST_F (ProgramChangePause, EveryRestoreStartsItAgain)
{
    TestProcessor p;
    juce::MemoryBlock blob;
    p.getStateInformation (blob);

    // Restores come at 5000 and 5900. At 6800 the first lies 1800 ms back but the second only 900,
    // so the pause still holds; it ends at 6900.
    p.setStateInformation (blob.getData(), (int) blob.getSize());
    now += 900;
    p.setStateInformation (blob.getData(), (int) blob.getSize());
    now += 900;
    EXPECT_FALSE (p.isProgramChangeAllowed());
    now += 100;
    EXPECT_TRUE (p.isProgramChangeAllowed());
}

//==============================================================================
namespace
{
/** A host on JUCE's VST3 wrapper. The wrapper keeps what the processor reports away from its
    message thread, the latest of each parameter, and hands it to the host at the end of the
    block (`atBlockEnd`); on its message thread it tells the host at once (`atOnce`). It drops
    what a state restore reports and what the host itself sets. The host adopts what it is
    told and sets it again before the next block. */
class Vst3StyleHost : private juce::AudioProcessorListener
{
public:
    enum class Delivery { atBlockEnd, atOnce };

    // Registers with the processor for its whole life, so a host must be declared after its
    // processor and destroyed before it.
    Vst3StyleHost (TestProcessor& p, Delivery d) : processor (p), delivery (d) { processor.addListener (this); }
    ~Vst3StyleHost() override { processor.removeListener (this); }

    void restore (const juce::MemoryBlock& blob)
    {
        // Reports raised inside the restore are dropped, but what was pending before it stays.
        // ScopedValueSetter puts the old flag back at the end.
        const juce::ScopedValueSetter<bool> inSetState (dropping, true);
        processor.setStateInformation (blob.getData(), (int) blob.getSize());
    }

    // The order makes a stale value possible. Loud leaves 300 Hz pending, a restore sets 250
    // without a report, this block's end tells the host 300, and the next block would set 300
    // again over the restored state. The restore tests watch for exactly that.
    void processBlock()
    {
        {
            const juce::ScopedValueSetter<bool> settingItself (dropping, true);
            // exchange empties the map before the loop, so each value is set once and not again in
            // later blocks.
            for (const auto& [index, value] : std::exchange (toSetAgain, {}))
                processor.getParameters()[index]->setValueNotifyingHost (value);
        }

        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);

        // Delivered after the block, so what the host is told here is set again at the start of
        // the next call.
        for (const auto& [index, value] : std::exchange (pending, {}))
            tell (index, value);
    }

    /** The last value the host was told of each parameter. */
    std::map<int, float> told;

private:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        if (dropping)
            return;
        if (delivery == Delivery::atOnce)
            tell (index, value);
        else
            pending[index] = value;
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    void tell (int index, float value)
    {
        told[index] = value;
        toSetAgain[index] = value;
    }

    TestProcessor& processor;
    const Delivery delivery;
    bool dropping = false;
    // Keyed by parameter index. A value goes from `pending` to `told` and `toSetAgain`, or
    // straight to those two when the host is told at once.
    std::map<int, float> pending, toSetAgain;
};

enum class Step { program, restore, block, oneAndAHalfSeconds };

// A sequence of host actions and its winner: programWins is true when the preset's values must
// stand at the end, false when the restored state's must.
struct RestoreCase
{
    const char* name;
    Vst3StyleHost::Delivery delivery;
    std::vector<Step> steps;
    bool programWins;
};

void PrintTo (const RestoreCase& c, std::ostream* os)
{
    *os << c.name;
}

// Takes the hand-moved clock from ProgramChangePause. That base is already a googletest fixture,
// so the parameter comes from WithParamInterface and not from TestWithParam.
class RestoreAndProgram : public ProgramChangePause,
                          public ::testing::WithParamInterface<RestoreCase>
{
};
} // namespace

TEST_P (RestoreAndProgram, EndsWithTheStateOrTheProgramThatCameLastAsTheRulesSay)
{
    zorv::test::ScopedTempFolder folders ("programs");
    tarsik::SystemFolders::setOverrides (folders.get().getChildFile ("user"), folders.get().getChildFile ("common"));
    for (const auto& [path, frequency] : { std::make_pair ("common/Tarsik/Zorv/Presets/Factory One.tpre", 2000.0f),
                                           std::make_pair ("user/Tarsik/Zorv/Presets/Loud.tpre", 300.0f) })
    {
        const auto file = folders.get().getChildFile (path);
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText (stateXml (frequency, 1.0f, 1.0f)));
    }

    juce::MemoryBlock blob;
    {
        // A separate instance makes the block, so the processor under test starts from its
        // defaults and with no pause running.
        TestProcessor source;
        setNonDefaults (source); // 250 Hz, type 2, off
        source.getStateInformation (blob);
    }

    {
        TestProcessor p;
        ASSERT_EQ (p.getProgramName (2), "Loud");
        // Attached before the first step, so that it hears of a program change that opens the
        // sequence.
        Vst3StyleHost host (p, GetParam().delivery);

        for (const auto step : GetParam().steps)
        {
            switch (step)
            {
                case Step::program:            p.setCurrentProgram (2); break;
                case Step::restore:            host.restore (blob); break;
                case Step::block:              host.processBlock(); break;
                case Step::oneAndAHalfSeconds: now += 1500; break;
            }
        }
        // Three blocks let an echo run its course: the first ends by telling the host, the second
        // sets those values again, and the third shows that the result stays.
        for (int i = 0; i < 3; ++i)
            host.processBlock();

        const auto wins = GetParam().programWins;
        // Loud holds 300 Hz, type 1 and on; the saved state holds 250 Hz, type 2 and off. All
        // three differ, so a mixture cannot pass.
        const std::map<juce::String, float> expected { { "frequency", wins ? 300.0f : 250.0f },
                                                       { "type", wins ? 1.0f : 2.0f },
                                                       { "enable", wins ? 1.0f : 0.0f } };
        for (const auto& [id, value] : expected)
        {
            SCOPED_TRACE (id);
            auto* parameter = p.getParameterState().getParameter (id);
            EXPECT_NEAR (p.getValue (id), value, 0.01f);
            EXPECT_NEAR ((float) p.lastValues[id], value, 0.01f); // what the signal path was given
            // The host may not have heard of a parameter, as reports during a restore are dropped.
            // If it has, its last word must agree.
            const auto told = host.told.find (parameter->getParameterIndex());
            if (told != host.told.end())
            {
                EXPECT_NEAR (parameter->convertFrom0to1 (told->second), value, 0.01f) << "the host's last word";
            }
        }
        EXPECT_EQ (p.getCurrentProgram(), wins ? 2 : 0);
        if (wins)
        {
            // Without this the check above would pass for a host that was never told anything.
            EXPECT_FALSE (host.told.empty()) << "the host was told of the program's values";
        }
    }

    tarsik::SystemFolders::setOverrides ({}, {});
}

// A state after a program wins, however often it comes and however the host is told.
// "StateThenProgram" goes to the state as well, because the program falls into the pause; after
// 1500 ms, or with no restore at all, the program gets through.
INSTANTIATE_TEST_SUITE_P (
    Hosts, RestoreAndProgram,
    ::testing::Values (
        RestoreCase { "ProgramThenState", Vst3StyleHost::Delivery::atBlockEnd, { Step::program, Step::restore }, false },
        RestoreCase { "ProgramThenStateToldAtOnce", Vst3StyleHost::Delivery::atOnce, { Step::program, Step::restore }, false },
        RestoreCase { "ProgramBlockState", Vst3StyleHost::Delivery::atBlockEnd, { Step::program, Step::block, Step::restore }, false },
        RestoreCase { "ProgramThenTwoStates", Vst3StyleHost::Delivery::atBlockEnd, { Step::program, Step::restore, Step::restore }, false },
        RestoreCase { "StateThenProgram", Vst3StyleHost::Delivery::atBlockEnd, { Step::restore, Step::program }, false },
        RestoreCase { "StateThenProgramLater", Vst3StyleHost::Delivery::atBlockEnd,
                      { Step::restore, Step::block, Step::oneAndAHalfSeconds, Step::program }, true },
        RestoreCase { "ProgramStateThenTheProgramAgainLater", Vst3StyleHost::Delivery::atBlockEnd,
                      { Step::program, Step::restore, Step::oneAndAHalfSeconds, Step::program }, true },
        RestoreCase { "ProgramWithoutState", Vst3StyleHost::Delivery::atBlockEnd, { Step::block, Step::program }, true },
        RestoreCase { "ProgramWithoutStateToldAtOnce", Vst3StyleHost::Delivery::atOnce, { Step::program }, true }),
    [] (const auto& test) { return std::string (test.param.name); });
