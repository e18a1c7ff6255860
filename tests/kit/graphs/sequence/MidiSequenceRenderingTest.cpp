/*
 * Compares the MIDI events rendered from a MidiSequence with exact expected lists. The table test
 * builds one sequence per case, lets updateContent put its notes in order and turns the result of
 * toMidiMessages into text. Other tests render a single row with a seeded random generator and
 * replay its draws, or try the system exclusive and loop count helpers on single messages. The
 * background tests give renderAsync a callback that stores the result and then signals, so the
 * waiting test reads it after delivery.
 */
#include "tests/kit/graphs/sequence/SequenceTestSupport.h"

#include <functional>
#include <iterator>

namespace
{
using namespace tovi;
using zorv::test::eventList;
using zorv::test::fixedNote;
using zorv::test::point;
using D = ControllerLaneDescriptor;
using Events = std::vector<std::string>;

// One row of the table. build receives a new sequence of 3840 ticks. Each expected string is a
// decimal tick followed by the message bytes in hex, so "240 81 40 00" is a note-off for note 64
// on channel 2 at tick 240.
struct RenderCase
{
    const char* name;
    std::function<void (MidiSequence&)> build;
    Events expected;
};

// Hands back the pointer it was given, so it can wrap fixedNote inside notes.add. Mode 1 takes
// value as a code for a grid division: 104 strikes every 240 ticks, so 960 ticks hold four
// strikes. Mode 2 takes it as a number of equal strikes: 4 in 480 ticks strike every 120, and a
// count above the number of ticks gives one strike per tick.
SequenceNote* withRepeat (SequenceNote* note, int mode, int value)
{
    note->repeat = { mode, value };
    return note;
}

// Equal bounds leave one possible transposition, which makes the rendered number predictable. The
// sum wraps at 128: note 126 raised by 3 is 129 and sounds as note 1.
SequenceNote* transposedBy (SequenceNote* note, int semitones)
{
    note->transposeMin = note->transposeMax = semitones;
    return note;
}

// The points keep the order given, and two of them may share a tick to form a step. The lane is
// stored last, once it holds all its points.
void addLane (MidiSequence& s, D descriptor, std::initializer_list<CurvePoint> points)
{
    ControllerLane lane (descriptor);

    for (const auto& p : points)
        lane.points.add (p);

    s.storeLane (lane);
}

TEST (SequenceRendering, EventLists)
{
    // The first event holds the loop count plus 2, limited to 127: the default of -1 gives 01, 3
    // gives 05 and 300 gives 7F. The last event is the end of track at the sequence length. Where
    // a strike ends on the tick the next one begins, the note-off must come first or it would
    // silence the new strike.
    const RenderCase cases[] = {
        { "empty", [] (MidiSequence&) {}, { "0 F0 2A 01 F7", "3840 FF 2F 00" } },
        { "loop count", [] (MidiSequence& s) { s.setLoopCount (3); s.setLength (960); }, { "0 F0 2A 05 F7", "960 FF 2F 00" } },
        { "loop count limited to a data byte", [] (MidiSequence& s) { s.setLoopCount (300); }, { "0 F0 2A 7F F7", "3840 FF 2F 00" } },
        { "notes", [] (MidiSequence& s)
          {
              s.notes.add (fixedNote (60, 0, 480));
              s.notes.add (fixedNote (64, 0, 240, 90, 2));
              // Channel 16 is the highest and appears as F in the low half of the status byte,
              // giving 9F and 8F.
              s.notes.add (fixedNote (127, 960, 100, 1, 16));
          },
          { "0 F0 2A 01 F7", "0 90 3C 64", "0 91 40 5A", "240 81 40 00", "480 80 3C 00", "960 9F 7F 01", "1060 8F 7F 00", "3840 FF 2F 00" } },
        { "note cut at the length and one starting at it", [] (MidiSequence& s)
          {
              // This note would last until 5000 and is ended at 3840. A note starting exactly at
              // 3840 still gives an on and off pair with no duration, while one starting at 3841
              // is left out.
              s.notes.add (fixedNote (60, 3000, 2000));
              s.notes.add (fixedNote (62, 3840, 100));
              s.notes.add (fixedNote (63, 3841, 100));
          },
          { "0 F0 2A 01 F7", "3000 90 3C 64", "3840 80 3C 00", "3840 90 3E 64", "3840 80 3E 00", "3840 FF 2F 00" } },
        { "row loop", [] (MidiSequence& s)
          {
              // This note lies before the loop start and sounds once. The one at 960 comes back
              // every 960 ticks, at 1920 and 2880; the repetition that would begin at 3840, the
              // sequence length, is not rendered.
              s.notes.add (fixedNote (60, 0, 120));
              s.notes.add (fixedNote (60, 960, 240));
              s.setLoop (60, { 960, 1920 });
          },
          { "0 F0 2A 01 F7", "0 90 3C 64", "120 80 3C 00", "960 90 3C 64", "1200 80 3C 00", "1920 90 3C 64", "2160 80 3C 00",
            "2880 90 3C 64", "3120 80 3C 00", "3840 FF 2F 00" } },
        { "loop repetition cut at the length", [] (MidiSequence& s)
          {
              // The note would run from 300 to 600, but the loop ends at 400 and cuts it to 100
              // ticks. Its repetition sounds from 700 to 800, and the next would start at 1100,
              // past the length of 1000.
              s.setLength (1000);
              s.notes.add (fixedNote (60, 300, 300));
              s.setLoop (60, { 0, 400 });
          },
          { "0 F0 2A 01 F7", "300 90 3C 64", "400 80 3C 00", "700 90 3C 64", "800 80 3C 00", "1000 FF 2F 00" } },
        { "loops without length are not repeated", [] (MidiSequence& s)
          {
              s.notes.add (fixedNote (60, 0, 100));
              // An end equal to the start, or before it as in row 61, gives no span to step by, so
              // the row plays once.
              s.setLoop (60, { 500, 500 });
              s.notes.add (fixedNote (61, 0, 100));
              s.setLoop (61, { 900, 300 });
          },
          { "0 F0 2A 01 F7", "0 90 3C 64", "0 90 3D 64", "100 80 3C 00", "100 80 3D 00", "3840 FF 2F 00" } },
        { "ratchet", [] (MidiSequence& s) { s.notes.add (withRepeat (fixedNote (60, 0, 480), 2, 4)); },
          { "0 F0 2A 01 F7", "0 90 3C 64", "120 80 3C 00", "120 90 3C 64", "240 80 3C 00", "240 90 3C 64",
            "360 80 3C 00", "360 90 3C 64", "480 80 3C 00", "3840 FF 2F 00" } },
        { "ratchet of more strikes than ticks", [] (MidiSequence& s) { s.notes.add (withRepeat (fixedNote (60, 0, 3), 2, 1000000000)); },
          { "0 F0 2A 01 F7", "0 90 3C 64", "1 80 3C 00", "1 90 3C 64", "2 80 3C 00", "2 90 3C 64", "3 80 3C 00", "3840 FF 2F 00" } },
        { "division repeat", [] (MidiSequence& s) { s.notes.add (withRepeat (fixedNote (60, 200, 960), 1, 104)); },
          { "0 F0 2A 01 F7", "200 90 3C 64", "440 80 3C 00", "440 90 3C 64", "680 80 3C 00", "680 90 3C 64",
            "920 80 3C 00", "920 90 3C 64", "1160 80 3C 00", "3840 FF 2F 00" } },
        { "division repeat in a looped row", [] (MidiSequence& s)
          {
              // The length is doubled because a loop from 0 to 3840 would otherwise cover the
              // whole sequence and count as no loop. The strikes of the second pass are those of
              // the first plus 3840: 200 becomes 4040.
              s.setLength (7680);
              s.notes.add (withRepeat (fixedNote (60, 200, 960), 1, 104));
              s.setLoop (60, { 0, 3840 });
          },
          { "0 F0 2A 01 F7", "200 90 3C 64", "440 80 3C 00", "440 90 3C 64", "680 80 3C 00", "680 90 3C 64",
            "920 80 3C 00", "920 90 3C 64", "1160 80 3C 00",
            "4040 90 3C 64", "4280 80 3C 00", "4280 90 3C 64", "4520 80 3C 00", "4520 90 3C 64",
            "4760 80 3C 00", "4760 90 3C 64", "5000 80 3C 00", "7680 FF 2F 00" } },
        { "division repeat ends with its occurrence", [] (MidiSequence& s)
          {
              // The loop end at 3200 leaves 200 ticks of this note. That is less than the 240
              // between strikes, so a single strike remains, and it ends with the loop rather than
              // at 3240.
              s.notes.add (withRepeat (fixedNote (60, 3000, 960), 1, 104));
              s.setLoop (60, { 0, 3200 });
          },
          { "0 F0 2A 01 F7", "3000 90 3C 64", "3200 80 3C 00", "3840 FF 2F 00" } },
        { "transposition wraps the note number", [] (MidiSequence& s) { s.notes.add (transposedBy (fixedNote (126, 0, 10), 3)); },
          { "0 F0 2A 01 F7", "0 90 01 64", "10 80 01 00", "3840 FF 2F 00" } },
        { "transposed as system exclusive", [] (MidiSequence& s)
          {
              // A transposed note keeps its own number and is sent as F0, 44 for on or 45 for off,
              // channel, number, velocity, transposition plus 100, F7. Here 2 becomes 102, or 66
              // in hex. The untransposed note 62 stays an ordinary note message.
              s.transposeAsSysEx = true;
              s.notes.add (withRepeat (transposedBy (fixedNote (60, 0, 480), 2), 2, 2));
              s.notes.add (fixedNote (62, 0, 100));
          },
          { "0 F0 2A 01 F7", "0 F0 44 01 3C 64 66 F7", "0 90 3E 64", "100 80 3E 00", "240 F0 45 01 3C 00 66 F7",
            "240 F0 44 01 3C 64 66 F7", "480 F0 45 01 3C 00 66 F7", "3840 FF 2F 00" } },
        { "system exclusive bytes stay data bytes", [] (MidiSequence& s)
          {
              s.transposeAsSysEx = true;
              // Velocity 300 and transposition 40 + 100 = 140 both exceed a data byte and become
              // 7F.
              s.notes.add (transposedBy (fixedNote (60, 0, 10, 300), 40));
              // Both values fall below 0 and become 00. With velocity 0 the start of the note
              // counts as a note-off, so 45 is sent at tick 20 as well as at tick 30.
              s.notes.add (transposedBy (fixedNote (61, 20, 10, -5), -300));
          },
          { "0 F0 2A 01 F7", "0 F0 44 01 3C 7F 7F F7", "10 F0 45 01 3C 00 7F F7", "20 F0 45 01 3D 00 00 F7",
            "30 F0 45 01 3D 00 00 F7", "3840 FF 2F 00" } },
        { "velocities limited to 0..127", [] (MidiSequence& s)
          {
              s.notes.add (fixedNote (60, 0, 10, 300));
              // The start is still sent as a 90 message with velocity 0, and its note-off follows
              // at tick 10.
              s.notes.add (fixedNote (61, 0, 10, -5));
          },
          { "0 F0 2A 01 F7", "0 90 3C 7F", "0 90 3D 00", "10 80 3C 00", "10 80 3D 00", "3840 FF 2F 00" } },
        { "chance 0 never sounds", [] (MidiSequence& s)
          {
              auto* silent = fixedNote (60, 0, 10);
              // A silent note must leave out its note-off as well as its note-on.
              silent->chance = 0;
              s.notes.add (silent);
          },
          { "0 F0 2A 01 F7", "3840 FF 2F 00" } },
        { "flat pitch-bend lanes", [] (MidiSequence& s)
          {
              // Bend values are sent as value + 8192, low seven bits first: -8192 gives 00 00, 0
              // gives 00 40 and -1 gives 7F 3F. A lane with a single point holds its value from
              // tick 0, even when the point lies at 100 or 2000. Events on one tick follow the
              // order in which the lanes were stored, not their channels, so channel 16 comes
              // before 3.
              addLane (s, D (D::pitchBend, -1, 1), { point (0, -8192) });
              addLane (s, D (D::pitchBend, -1, 2), { point (100, 8191) });
              addLane (s, D (D::pitchBend, -1, 16), { point (0, 0) });
              addLane (s, D (D::pitchBend, -1, 3), { point (2000, -1) });
          },
          { "0 F0 2A 01 F7", "0 E0 00 00", "0 E1 7F 7F", "0 EF 00 40", "0 E2 7F 3F", "3840 FF 2F 00" } },
        { "controller lane starting late", [] (MidiSequence& s) { addLane (s, D (D::controller, 7, 2), { point (1000, 30) }); },
          { "0 F0 2A 01 F7", "0 B1 07 1E", "3840 FF 2F 00" } },
        { "controller ramp and step", [] (MidiSequence& s)
          {
              s.setLength (12);
              // The rise from 0 to 4 sends one event per tick, and the level part up to 8 sends
              // nothing. Of the two points on tick 8 the later one counts, giving 20 (14 in hex).
              // The fall to 10 then passes 15 on tick 9.
              addLane (s, D (D::controller, 1, 1), { point (0, 0), point (4, 4), point (8, 4), point (8, 20), point (10, 10) });
          },
          { "0 F0 2A 01 F7", "0 B0 01 00", "1 B0 01 01", "2 B0 01 02", "3 B0 01 03", "4 B0 01 04", "8 B0 01 14",
            "9 B0 01 0F", "10 B0 01 0A", "12 FF 2F 00" } },
        { "lane events follow notes on a tick", [] (MidiSequence& s)
          {
              s.notes.add (fixedNote (60, 0, 10));
              addLane (s, D (D::controller, 64, 1), { point (0, 127) });
          },
          { "0 F0 2A 01 F7", "0 90 3C 64", "0 B0 40 7F", "10 80 3C 00", "3840 FF 2F 00" } },
        { "lane of an unknown kind sends nothing", [] (MidiSequence& s) { addLane (s, D (7, 1, 1), { point (0, 5) }); },
          { "0 F0 2A 01 F7", "3840 FF 2F 00" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new sequence for each case keeps lanes, loops and flags from reaching the next one.
        MidiSequence s;
        c.build (s);
        // The cases put notes straight into the array, so the order and the content end are
        // brought up to date before rendering.
        s.updateContent();
        EXPECT_EQ (eventList (s.toMidiMessages()), c.expected);
    }
}

// Counts the open notes per number over looped, repeated and cut notes, where an on or off could
// most easily be lost.
TEST (SequenceRendering, EveryNoteOnIsEnded)
{
    MidiSequence s;
    s.setLength (1000);
    s.notes.add (withRepeat (fixedNote (60, 100, 900), 1, 107)); // 1/128 repeats beyond the loop end
    // Neither the 900 ticks of the note nor the 100 left before the loop end divide evenly by 16,
    // so strike bounds must be rounded. The row repeats every 150 ticks from 350, and the pass
    // starting at 950 meets the sequence end at 1000.
    s.notes.add (withRepeat (fixedNote (62, 350, 900), 2, 16));
    s.setLoop (60, { 0, 300 });
    s.setLoop (62, { 300, 450 });
    s.updateContent();

    const auto events = s.toMidiMessages();
    int sounding[128] = {};

    for (const auto* event : events)
    {
        const auto& m = event->message;

        if (m.isNoteOn())
        {
            ++sounding[m.getNoteNumber()];
        }
        else if (m.isNoteOff())
        {
            // The count must return to exactly 0, so this also fails when a second strike of the
            // same number starts before the first has ended.
            EXPECT_EQ (--sounding[m.getNoteNumber()], 0) << "note-off without a note-on at " << m.getTimeStamp();
        }
    }

    // A count left above 0 is a note that would go on sounding after the end.
    for (auto count : sounding)
        EXPECT_EQ (count, 0);
}

// Two generators with one seed run side by side, one inside renderRow and one here. A draw added,
// dropped or moved in the renderer shifts the numbers that follow and shows up as a mismatch.
TEST (SequenceRendering, DrawsChanceVelocityTranspositionAndOctaveInThatOrder)
{
    MidiSequence s;
    // The velocity is drawn from 20 to 110, both included; the note starts at 0, lasts 10 ticks
    // and uses channel 1.
    auto* note = new SequenceNote (60, { 20, 110 }, 0, 10, 1);
    note->transposeMin = -3;
    note->transposeMax = 4;
    note->octaveMin = -1;
    note->octaveMax = 1;
    s.notes.add (note);
    // Turns the one note into many occurrences, each with draws of its own. Being 10 ticks long
    // within a loop of 100, no occurrence overlaps the next.
    s.setLoop (60, { 0, 100 });
    s.updateContent();

    for (juce::int64 seed : { 1, 42, 987654321 })
    {
        juce::Random random (seed), replay (seed);
        juce::MidiMessageSequence out;
        s.renderRow (out, 60, random);
        ASSERT_EQ (out.getNumEvents(), 2 * 39); // 0, 100, ... 3800

        // Each occurrence gives a note-on directly followed by its note-off, so i / 2 is the
        // number of the occurrence.
        for (int i = 0; i < out.getNumEvents(); i += 2)
        {
            replay.nextInt (100);
            // The end of a juce::Range is excluded, so the ranges here reach one past the highest
            // value of the note: 111 for 110, 5 for 4 and 2 for 1.
            const auto velocity = replay.nextInt (juce::Range<int> (20, 111));
            // The sum lies between -3 - 12 = -15 and 4 + 12 = 16, so note 60 stays within 45 to 76
            // and no wrapping is involved.
            const auto semitones = replay.nextInt (juce::Range<int> (-3, 5)) + 12 * replay.nextInt (juce::Range<int> (-1, 2));
            const auto& on = out.getEventPointer (i)->message;
            EXPECT_EQ (on.getTimeStamp(), i / 2 * 100);
            EXPECT_EQ (on.getVelocity(), velocity);
            EXPECT_EQ (on.getNoteNumber(), 60 + semitones);
            // The note-off must reuse the number drawn for its note-on; a fresh draw would leave
            // the first note sounding.
            EXPECT_EQ (out.getEventPointer (i + 1)->message.getNoteNumber(), 60 + semitones);
        }
    }

    // Every occurrence draws for its chance even when it always sounds; a silent one draws
    // nothing more.
    note->chance = 50;
    juce::Random random (7), replay (7);
    juce::MidiMessageSequence out;
    s.renderRow (out, 60, random);
    int expectedEvents = 0;

    for (int i = 0; i < 39; ++i)
        if (replay.nextInt (100) < 50)
        {
            expectedEvents += 2;
            replay.nextInt (juce::Range<int> (20, 111));
            replay.nextInt (juce::Range<int> (-3, 5));
            replay.nextInt (juce::Range<int> (-1, 2));
        }

    EXPECT_EQ (out.getNumEvents(), expectedEvents);
    // These two bounds show that the seed gave both sounding and silent occurrences, so both paths
    // were tried.
    EXPECT_GT (expectedEvents, 0);
    EXPECT_LT (expectedEvents, 78);
    // Equal next values show that both generators have advanced by the same number of draws.
    EXPECT_EQ (random.nextInt(), replay.nextInt());

    juce::MidiMessageSequence nothing;
    // Rows run from 0 to 127; one just outside at either end adds no events.
    s.renderRow (nothing, 128, random);
    s.renderRow (nothing, -1, random);
    EXPECT_EQ (nothing.getNumEvents(), 0);
}

TEST (SequenceRendering, SystemExclusiveHelpers)
{
    // The time stamp is not part of the raw bytes, so wrapping and unwrapping each have to carry
    // it over.
    const auto on = juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100).withTimeStamp (480.0);
    const auto wrapped = wrapAsTransposeSysEx (on, 2);
    EXPECT_EQ (juce::String::toHexString (wrapped.getRawData(), wrapped.getRawDataSize()), "f0 44 01 3c 64 66 f7");
    EXPECT_EQ (wrapped.getTimeStamp(), 480.0);

    int semitones = 0;
    const auto unwrapped = unwrapTransposeSysEx (wrapped, semitones);
    EXPECT_TRUE (unwrapped.isNoteOn());
    EXPECT_EQ (unwrapped.getNoteNumber(), 60);
    EXPECT_EQ (unwrapped.getVelocity(), 100);
    EXPECT_EQ (unwrapped.getTimeStamp(), 480.0);
    EXPECT_EQ (semitones, 2);

    // A note-on with velocity 0 counts as a note-off and is wrapped with 45. Channel 16 is written
    // as 10 in hex, and -100 is the lowest transposition that fits, as byte 00.
    const auto off = wrapAsTransposeSysEx (juce::MidiMessage::noteOn (16, 1, (juce::uint8) 0), -100);
    EXPECT_EQ (juce::String::toHexString (off.getRawData(), off.getRawDataSize()), "f0 45 10 01 00 00 f7");
    EXPECT_TRUE (unwrapTransposeSysEx (off, semitones).isNoteOff());
    EXPECT_EQ (semitones, -100);

    // Each out-of-range byte is handled in its own way: channel 0 is raised to 1, note 85 keeps
    // its low seven bits and becomes 5, and velocity 90 (144) is limited to 127 rather than cut to
    // 16.
    const juce::uint8 oddChannels[] = { 0xf0, 0x44, 0x00, 0x85, 0x90, 0x64, 0xf7 };
    const auto odd = unwrapTransposeSysEx (juce::MidiMessage (oddChannels, 7), semitones);
    EXPECT_EQ (odd.getChannel(), 1);
    EXPECT_EQ (odd.getNoteNumber(), 5);
    EXPECT_EQ (odd.getVelocity(), 127);

    // Channel byte 30 is 48 and is limited to 16.
    const juce::uint8 highChannel[] = { 0xf0, 0x45, 0x30, 0x05, 0x00, 0x64, 0xf7 };
    EXPECT_EQ (unwrapTransposeSysEx (juce::MidiMessage (highChannel, 7), semitones).getChannel(), 16);

    // Everything else comes back unchanged and leaves the transposition alone.
    semitones = 77;
    const auto controller = juce::MidiMessage::controllerEvent (1, 7, 100);
    const auto same = wrapAsTransposeSysEx (controller, 3);
    EXPECT_EQ (juce::String::toHexString (same.getRawData(), same.getRawDataSize()), "b0 07 64");
    // The first has another second byte. The other starts with the right 44 but is too short to
    // hold a note, so the length has to be checked before the later bytes are read.
    const juce::uint8 other[] = { 0xf0, 0x43, 0x01, 0xf7 }, short44[] = { 0xf0, 0x44, 0x01, 0xf7 };
    EXPECT_EQ (unwrapTransposeSysEx (juce::MidiMessage (other, 4), semitones).getRawDataSize(), 4);
    EXPECT_EQ (unwrapTransposeSysEx (juce::MidiMessage (short44, 4), semitones).getRawDataSize(), 4);
    EXPECT_TRUE (unwrapTransposeSysEx (on, semitones).isNoteOn());
    EXPECT_EQ (semitones, 77);
}

TEST (SequenceRendering, LoopCountMarkerAndEndTick)
{
    juce::MidiMessageSequence none;
    // Without a marker the answer is -1, the same as for a marker that holds -1.
    EXPECT_EQ (readLoopCountMarker (none, false), -1);
    EXPECT_EQ (getSequenceEndTick (none), 0);

    juce::MidiMessageSequence marked;
    // The end is given as a whole tick, so 100.4 becomes 100.
    marked.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 1).withTimeStamp (100.4));
    EXPECT_EQ (getSequenceEndTick (marked), 100);
    addLoopCountMarker (marked, -1);
    addLoopCountMarker (marked, 5);
    // With false the marker stays in the list, as the count of 3 events below shows. With true it
    // is taken out, so repeated calls walk through the markers in the order they were added and
    // then find none.
    EXPECT_EQ (readLoopCountMarker (marked, false), -1);
    EXPECT_EQ (marked.getNumEvents(), 3);
    EXPECT_EQ (readLoopCountMarker (marked, true), -1);
    EXPECT_EQ (readLoopCountMarker (marked, true), 5);
    EXPECT_EQ (readLoopCountMarker (marked, true), -1);
    EXPECT_EQ (marked.getNumEvents(), 1);

    MidiSequence s;
    s.setLength (1234);
    s.setLoopCount (9);
    auto rendered = s.toMidiMessages();
    // There are no notes here, so the end tick comes from the end-of-track event.
    EXPECT_EQ (getSequenceEndTick (rendered), 1234);
    EXPECT_EQ (readLoopCountMarker (rendered, true), 9);
}

TEST (SequenceRendering, NotesAreLinkedToTheirNoteOffs)
{
    MidiSequence s;
    s.notes.add (withRepeat (fixedNote (60, 0, 480), 2, 2));
    s.updateContent();
    const auto events = s.toMidiMessages();
    // Index 0 is the loop count marker, so the first note-on is at index 1.
    ASSERT_EQ (eventList (events)[1], "0 90 3C 64");
    ASSERT_NE (events.getEventPointer (1)->noteOffObject, nullptr);
    // Two strikes in 480 ticks make the first one end at 240, and the link must lead there and not
    // to the end of the whole note.
    EXPECT_EQ (events.getEventPointer (1)->noteOffObject->message.getTimeStamp(), 240.0);
}

//==============================================================================
/** Waits for one background rendering and records where and what it delivered. */
struct RenderResult
{
    juce::WaitableEvent done;
    juce::MidiMessageSequence events;
    // Starts as true so that a callback that never ran cannot pass for one on another thread.
    bool onMessageThread = true;

    // The callback holds a pointer to this object, which must therefore stay in place and alive
    // until the rendering has delivered.
    std::function<void (juce::MidiMessageSequence)> callback()
    {
        return [this] (juce::MidiMessageSequence result)
        {
            events = std::move (result);
            onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
            // Signalled last, since the waiting thread may read both fields as soon as it wakes.
            done.signal();
        };
    }
};

// Mixes looped repeats, a ratchet and two curved lanes. No value is left to chance, so any two
// renderings of it can be compared event by event.
MidiSequence backgroundFixture()
{
    MidiSequence s;
    s.setLength (7680);
    s.setLoopCount (1);
    s.notes.add (withRepeat (fixedNote (60, 200, 960), 1, 104));
    s.notes.add (withRepeat (fixedNote (64, 0, 480), 2, 4));
    s.setLoop (60, { 0, 3840 });
    addLane (s, D (D::controller, 1, 1), { point (0, 0), point (960, 127, 0.2f, CurvePoint::cubic), point (3840, 0) });
    addLane (s, D (D::pitchBend, -1, 2), { point (100, -8192), point (7000, 8191, 0.7f, CurvePoint::quadratic) });
    s.updateContent();
    return s;
}

TEST (SequenceRenderingInBackground, GivesTheSameEventsOnAnotherThread)
{
    const auto s = backgroundFixture();
    RenderResult result;
    s.renderAsync (result.callback());

    // The limit is in milliseconds. Stopping here on a timeout avoids comparing a result that has
    // not arrived.
    ASSERT_TRUE (result.done.wait (20000));
    EXPECT_FALSE (result.onMessageThread);
    EXPECT_EQ (eventList (result.events), eventList (s.toMidiMessages()));
    // Keeps the comparison above from passing on two nearly empty lists.
    EXPECT_GT (result.events.getNumEvents(), 100);
}

TEST (SequenceRenderingInBackground, RendersTheSequenceAsItWasWhenAsked)
{
    const auto expected = eventList (backgroundFixture().toMidiMessages());

    // Each rendering is asked of a sequence of its own that is changed straight after asking
    // and stays changed until every result has arrived, so a rendering that read the sequence
    // instead of its copy would see the change.
    MidiSequence sequences[] = { backgroundFixture(), backgroundFixture(), backgroundFixture(), backgroundFixture() };
    // One result per sequence, so each callback writes to an object of its own.
    RenderResult results[std::size (sequences)];

    for (size_t i = 0; i < std::size (sequences); ++i)
    {
        auto& s = sequences[i];
        s.renderAsync (results[i].callback());

        s.notes.clear();
        s.lanes.clear();
        s.setLoopCount (5);
        s.setLength (10);
    }

    // Waiting starts once all renderings have been asked for, which lets them overlap.
    for (auto& result : results)
    {
        ASSERT_TRUE (result.done.wait (20000)) << "a background rendering never delivered its result";
        EXPECT_EQ (eventList (result.events), expected);
    }
}
} // namespace
