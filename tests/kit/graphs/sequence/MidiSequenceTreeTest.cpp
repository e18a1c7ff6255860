/*
 * Pins how a MidiSequence and its notes, controller lanes and loops are written to a
 * juce::ValueTree and read back. Two tests compare the exact XML text, so attribute order, child
 * order and left-out defaults all count as part of the format. The round-trip test builds a
 * sequence, writes it, reads it back both from the tree and from its XML text, and compares the
 * results. The remaining tests feed hand-written XML to the fromValueTree functions to fix what
 * happens with missing, reversed, out-of-range or wrongly named input.
 */
#include "tests/kit/graphs/sequence/SequenceTestSupport.h"

#include <functional>
#include <limits>

namespace
{
using namespace tovi;
using zorv::test::fixedNote;
using zorv::test::point;
using zorv::test::xmlOf;
using D = ControllerLaneDescriptor;

// Malformed XML gives an invalid tree instead of an error, and MidiSequence reads an invalid tree
// as a default sequence. A typo in a test's XML can therefore look like a fallback to defaults.
juce::ValueTree parse (const juce::String& xml)
{
    return juce::ValueTree::fromXml (xml);
}

TEST (SequenceTree, DefaultSequenceText)
{
    // The controllers element is written even when there are no lanes, while notes, loops, name
    // and loop_count are left out of a default sequence. The length of 3840 is one 4/4 bar at 960
    // ticks per quarter note.
    EXPECT_EQ (xmlOf (MidiSequence().toValueTree()),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
               "\r\n"
               "<sequence length=\"3840\" time_signature_numerator=\"4\" time_signature_denominator=\"4\">\r\n"
               "  <controllers/>\r\n"
               "</sequence>\r\n");
}

// Items are added here in a different order from the one expected in the text. The note at tick 0
// is written before the one at tick 480 although it was added second, and loop row 0 comes before
// row 127. Lanes appear in the order they were stored.
TEST (SequenceTree, FullSequenceText)
{
    MidiSequence s;
    s.setName ("Bass");
    s.setLoopCount (2);
    s.setTimeSignature ({ 7, 8 });

    // Channel 5 is deliberately not what the text shows: notes are written with channel 1 whatever
    // they hold. Lanes do keep their channel, as the Cutoff lane on channel 2 shows.
    auto* note = new SequenceNote (36, { 90, 110 }, 480, 240, 5);
    note->chance = 75;
    // Only one end of the transpose range and one end of the octave range is set, yet both ends of
    // each appear in the mods element, the untouched one as 0.
    note->transposeMin = -2;
    note->octaveMax = 1;
    note->repeat = { 2, 3 };
    s.notes.add (note);
    s.notes.add (fixedNote (127, 0, 960));
    s.setLoop (127, { -1, 200 });
    s.setLoop (0, { 960, 1920 });

    ControllerLane lane (D (D::controller, 74, 2, "Cutoff"));
    lane.points.add (point (0, 10, 0.25f, CurvePoint::cubic));
    s.storeLane (lane);
    // A lane without points gets no points element. Pitch bend, with number -1 and no name, is
    // written without the number and name attributes.
    s.storeLane (ControllerLane (D (D::pitchBend, -1, 1)));

    EXPECT_EQ (xmlOf (s.toValueTree()),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
               "\r\n"
               "<sequence length=\"3840\" time_signature_numerator=\"7\" time_signature_denominator=\"8\"\r\n"
               "          name=\"Bass\" loop_count=\"2\">\r\n"
               "  <notes>\r\n"
               "    <note number=\"127\" velocity_min=\"100\" velocity_max=\"100\" timestamp=\"0\"\r\n"
               "          length=\"960\" channel=\"1\"/>\r\n"
               "    <note number=\"36\" velocity_min=\"90\" velocity_max=\"110\" timestamp=\"480\"\r\n"
               "          length=\"240\" channel=\"1\">\r\n"
               "      <mods chance=\"75\" transpose_min=\"-2\" transpose_max=\"0\" octave_min=\"0\"\r\n"
               "            octave_max=\"1\" repeat_style=\"2\" repeat_count=\"3\"/>\r\n"
               "    </note>\r\n"
               "  </notes>\r\n"
               "  <loops>\r\n"
               "    <loop row=\"0\" start=\"960\" end=\"1920\"/>\r\n"
               "    <loop row=\"127\" start=\"-1\" end=\"200\"/>\r\n"
               "  </loops>\r\n"
               "  <controllers>\r\n"
               "    <controller>\r\n"
               "      <controller_type type=\"0\" channel=\"2\" number=\"74\" name=\"Cutoff\"/>\r\n"
               "      <points>\r\n"
               "        <point timestamp=\"0\" value=\"10\" curve=\"0.25\" shape=\"2\"/>\r\n"
               "      </points>\r\n"
               "    </controller>\r\n"
               "    <controller>\r\n"
               "      <controller_type type=\"1\" channel=\"1\"/>\r\n"
               "    </controller>\r\n"
               "  </controllers>\r\n"
               "</sequence>\r\n");
}

// One named way of filling a sequence. The build function receives a fresh default sequence, so a
// case states just what differs from the defaults and an empty function tests the defaults
// themselves.
struct RoundTrip
{
    const char* name;
    std::function<void (MidiSequence&)> build;
};

// Anything a case sets must survive writing and reading unchanged, so the cases lean towards
// limits: rows 0 and 127, velocities 1 and 127, the largest int as length, and a negative length.
// All notes stay on channel 1, because another channel would not come back.
TEST (SequenceTree, RoundTrips)
{
    const RoundTrip cases[] = {
        { "default", [] (MidiSequence&) {} },
        { "settings", [] (MidiSequence& s) { s.setName ("Lead & <Pad>"); s.setLoopCount (0); s.setTimeSignature ({ 5, 16 }); s.setLength (7 * 960); } },
        { "notes", [] (MidiSequence& s)
          {
              // Two notes share number 60 and tick 0 and differ in length and velocity, so both
              // must come back as separate notes. The later additions are out of time order: tick
              // 3000 is added before tick 960.
              s.notes.add (fixedNote (60, 0, 240));
              s.notes.add (fixedNote (60, 0, 120, 1));
              s.notes.add (fixedNote (0, 3000, 840, 127));
              s.notes.add (fixedNote (127, 960, 1));
              auto* modded = new SequenceNote (64, { 10, 127 }, 480, 480, 1);
              modded->chance = 0;
              modded->transposeMin = -12;
              modded->transposeMax = 12;
              modded->octaveMin = -2;
              modded->octaveMax = -1;
              modded->repeat = { 1, 124 };
              s.notes.add (modded);
          } },
        { "loops", [] (MidiSequence& s)
          {
              s.setLoop (0, { 0, 1920 });
              s.setLoop (1, { -1, 200 });
              // A loop of zero length, starting and ending at 960, has to be kept as it is.
              s.setLoop (64, { 960, 960 });
              s.setLoop (127, { 3000, 3840 });
          } },
        { "lanes", [] (MidiSequence& s)
          {
              ControllerLane mod (D (D::controller, 1, 16));
              mod.points.add (point (0, 0));
              // Two points at the same tick with different values form a jump. Neither may be
              // merged away, and their order has to stay, since the point arrays are compared
              // element by element below.
              mod.points.add (point (960, 127, 0.1f, CurvePoint::quadratic));
              mod.points.add (point (960, 3, 0.9f, CurvePoint::cubic));
              s.storeLane (mod);
              ControllerLane bend (D (D::pitchBend, -1, 3, "Wobble"));
              bend.points.add (point (100, -8192, 0.3f, CurvePoint::cubic));
              // This point lies past the default length of 3840 and must still be kept. The values
              // -8192 and 8191 are the ends of the 14-bit pitch bend range.
              bend.points.add (point (5000, 8191));
              s.storeLane (bend);
              s.storeLane (ControllerLane (D (D::controller, 0, 1)));
          } },
        { "long", [] (MidiSequence& s)
          {
              s.setLength (2000000);
              // The note ends at 1999000 + 1000 = 2000000, exactly at the sequence's end.
              s.notes.add (fixedNote (60, 1999000, 1000));
              s.setLoop (60, { 1000000, 2000000 });
          } },
        { "longest", [] (MidiSequence& s) { s.setLength (std::numeric_limits<int>::max()); } },
        { "negative length", [] (MidiSequence& s) { s.setLength (-50); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MidiSequence s;
        c.build (s);
        // Has to come after the build function, which adds to the notes list directly, and before
        // the tree is made, so that the written and the compared state are the same.
        s.updateContent();

        const auto tree = s.toValueTree();
        const auto back = MidiSequence::fromValueTree (tree);
        EXPECT_TRUE (back == s);
        EXPECT_EQ (back.getLength(), s.getLength());
        // Writing the sequence that was read must give the same text again, which also catches a
        // difference that operator== might not look at. The separate checks that follow show which
        // part differs.
        EXPECT_EQ (xmlOf (back.toValueTree()), xmlOf (tree));
        EXPECT_EQ (back.getLoops(), s.getLoops());
        EXPECT_EQ (back.lanes.size(), s.lanes.size());

        for (int i = 0; i < s.lanes.size(); ++i)
        {
            EXPECT_EQ (back.lanes[i].points, s.lanes[i].points);
            EXPECT_EQ (back.lanes[i].descriptor.getDisplayName(), s.lanes[i].descriptor.getDisplayName());
        }

        // Through the XML text as well.
        EXPECT_TRUE (MidiSequence::fromValueTree (parse (xmlOf (tree))) == s);
    }
}

// Each kind of modifier is written only if it differs from its default, and a note with none of
// them has no mods element at all. Ranges are written as a pair, so setting one end yields two
// attributes, while chance yields one.
TEST (SequenceTree, NoteModsAreWrittenOnlyWhenSet)
{
    SequenceNote plain (60, { 100, 100 }, 0, 10, 1);
    EXPECT_FALSE (plain.toValueTree().getChildWithName ("mods").isValid());

    SequenceNote up = plain;
    up.transposeMax = 3;
    const auto upMods = up.toValueTree().getChildWithName ("mods");
    EXPECT_EQ ((int) upMods["transpose_min"], 0);
    EXPECT_EQ ((int) upMods["transpose_max"], 3);
    EXPECT_EQ (upMods.getNumProperties(), 2);

    SequenceNote down = plain;
    down.transposeMin = -2;
    const auto downMods = down.toValueTree().getChildWithName ("mods");
    EXPECT_EQ ((int) downMods["transpose_min"], -2);
    EXPECT_EQ ((int) downMods["transpose_max"], 0);

    SequenceNote likely = plain;
    // One below 100, the value a note has when chance is absent, so this is the nearest value that
    // must be written.
    likely.chance = 99;
    const auto likelyMods = likely.toValueTree().getChildWithName ("mods");
    EXPECT_EQ ((int) likelyMods["chance"], 99);
    EXPECT_EQ (likelyMods.getNumProperties(), 1);
    EXPECT_EQ (SequenceNote::fromValueTree (likely.toValueTree()).chance, 99);

    // The channel is lost in writing: a note on 5 is stored as 1 and read back as 1.
    SequenceNote onFive (60, { 100, 100 }, 0, 10, 5);
    EXPECT_EQ ((int) onFive.toValueTree()["channel"], 1);
    EXPECT_EQ (SequenceNote::fromValueTree (onFive.toValueTree()).channel, 1);
}

TEST (SequenceTree, ReadingNotesLanesAndLoops)
{
    // Both ranges are reversed. A maximum below its minimum is raised to it, so velocity 90 to 60
    // becomes 90 to 90 and transpose 4 to 1 becomes 4 to 4. The missing octave_max counts as 0 and
    // is raised to 1 in the same way.
    const auto note = SequenceNote::fromValueTree (parse ("<note number=\"61\" velocity_min=\"90\" velocity_max=\"60\">"
                                                          "<mods transpose_min=\"4\" transpose_max=\"1\" octave_min=\"1\"/></note>"));
    EXPECT_EQ (note.number, 61);
    EXPECT_EQ (note.velocityMin, 90);
    EXPECT_EQ (note.velocityMax, 90);
    EXPECT_EQ (note.channel, 1);
    EXPECT_EQ (note.transposeMax, 4);
    EXPECT_EQ (note.octaveMax, 1);
    EXPECT_EQ (note.chance, 100);
    EXPECT_EQ (note.repeat.mode, GridDivisionSetting::none);

    // An element of another type is not read at all: its number 5 is ignored, and the channel is 0
    // rather than the 1 that a note element without a channel gets.
    const auto notANote = SequenceNote::fromValueTree (parse ("<other number=\"5\"/>"));
    EXPECT_EQ (notANote.number, 0);
    EXPECT_EQ (notANote.channel, 0);
    EXPECT_EQ (notANote.chance, 100);

    const auto lane = ControllerLane::fromValueTree (parse ("<controller><controller_type channel=\"3\"/>"
                                                            "<points><point timestamp=\"5\" value=\"-7\" curve=\"0.75\" shape=\"1\"/></points>"
                                                            "<points><anything value=\"2\"/></points></controller>"));
    EXPECT_EQ (lane.descriptor.kind, D::pitchBend); // no "type": pitch bend
    EXPECT_EQ (lane.descriptor.number, -1);
    EXPECT_EQ (lane.descriptor.channel, 3);
    // Both points elements are read into one list, and a child of any name counts as a point. The
    // order is that of the XML, not of time: tick 5 stays before tick 0. A missing curve is read
    // as 0, unlike the test helper's default of 0.5.
    EXPECT_EQ (lane.points, juce::Array<CurvePoint> ({ point (5, -7, 0.75f, 1), point (0, 2, 0.0f, 0) }));

    // Without any controller_type the lane falls back to controller 1, whereas a controller_type
    // that merely lacks its type attribute means pitch bend.
    const auto bare = ControllerLane::fromValueTree (parse ("<controller/>"));
    EXPECT_EQ (bare.descriptor.kind, D::controller);
    EXPECT_EQ (bare.descriptor.number, 1);
    EXPECT_FALSE (bare.toValueTree().getChildWithName ("points").isValid());

    const auto volume = ControllerLane (D (D::controller, 7, 2)).toValueTree().getChildWithName ("controller_type");
    EXPECT_EQ ((int) volume["type"], 0);
    EXPECT_EQ ((int) volume["number"], 7);
    EXPECT_EQ ((int) volume["channel"], 2);
    EXPECT_FALSE (ControllerLane (D()).toValueTree().getChildWithName ("controller_type").hasProperty ("number"));

    // Loops and controllers each appear twice, and both blocks of each must be read.
    const auto s = MidiSequence::fromValueTree (parse ("<sequence length=\"3840\" time_signature_numerator=\"3\" time_signature_denominator=\"0\">"
                                                       "<loops><loop row=\"4\" start=\"500\" end=\"100\"/><loop row=\"128\" start=\"1\" end=\"2\"/>"
                                                       "<loop row=\"-1\" start=\"1\" end=\"2\"/><x row=\"127\" start=\"7\" end=\"9\"/></loops>"
                                                       "<controllers><controller/></controllers>"
                                                       "<loops><loop row=\"5\" start=\"0\" end=\"3840\"/><loop row=\"6\" end=\"10\"/></loops>"
                                                       "<controllers><controller/></controllers></sequence>"));
    // A denominator of 0 discards the whole signature, so the valid numerator 3 is not kept
    // either.
    EXPECT_EQ (s.getTimeSignature(), TimeSignature (4, 4));
    // There is one entry for each row from 0 to 127 however many loops were read; rows 128 and -1
    // are ignored.
    EXPECT_EQ (s.loops.size(), 128);
    // An end before the start is moved up to the start, so 500 to 100 becomes an empty loop at
    // 500.
    EXPECT_EQ (s.getLoop (4), SequenceLoop (500, 500));
    EXPECT_EQ (s.getLoop (127), SequenceLoop (7, 9));
    // A loop from 0 to 3840 spans the whole sequence and compares equal to a default loop. Row 6
    // from the same block is read, so row 5 was not skipped because of its place.
    EXPECT_EQ (s.getLoop (5), SequenceLoop());
    EXPECT_EQ (s.getLoop (6), SequenceLoop (0, 10));
    EXPECT_EQ (s.lanes.size(), 2);
}

TEST (SequenceTree, ReadingSequenceSettings)
{
    // A missing length is read as 0, not as the default of 3840, and a negative one is kept rather
    // than clamped.
    EXPECT_EQ (MidiSequence::fromValueTree (parse ("<sequence/>")).getLength(), 0);
    EXPECT_EQ (MidiSequence::fromValueTree (parse ("<sequence length=\"-50\"/>")).getLength(), -50);
    EXPECT_EQ (MidiSequence::fromValueTree (parse ("<sequence length=\"2000000000\"/>")).getLength(), 2000000000);

    const auto named = MidiSequence::fromValueTree (parse ("<sequence length=\"960\" name=\"Hat\" loop_count=\"4\" "
                                                           "time_signature_numerator=\"6\" time_signature_denominator=\"8\"/>"));
    EXPECT_EQ (named.getName(), "Hat");
    EXPECT_EQ (named.getLoopCount(), 4);
    EXPECT_EQ (named.getTimeSignature(), TimeSignature (6, 8));
    EXPECT_TRUE (named.lanes.isEmpty());

    // With another root type nothing is taken over, not even the length of 960. An invalid tree
    // gives the same default sequence.
    const auto wrong = MidiSequence::fromValueTree (parse ("<pattern length=\"960\"/>"));
    EXPECT_TRUE (wrong == MidiSequence());
    EXPECT_TRUE (MidiSequence::fromValueTree ({}) == MidiSequence());

    const auto odd = MidiSequence::fromValueTree (parse ("<sequence length=\"960\"><notes><x number=\"3\"/>"
                                                         "<note number=\"9\" timestamp=\"10\"/></notes></sequence>"));
    // Stops the test if a note is missing, since the lines below dereference both entries.
    ASSERT_EQ (odd.notes.size(), 2);
    EXPECT_EQ (odd.notes[0]->number, 0); // children of "notes" of any type are read as notes
    EXPECT_EQ (odd.notes[1]->number, 9);
}
} // namespace
