/*
 * Checks how a MidiSequence and its parts are edited and compared, without looking at rendered
 * events in detail. Most tests fill the note array, loop table or lanes, call one operation and
 * compare the state left behind, using small helpers for note numbers, note starts and the whole
 * loop table. Notes added straight to the array are not yet in order, so tests that depend on time
 * order call updateContent or an operation that sorts. Tables at the int limits cover overflow,
 * and the last test reads the include lines of the model's own sources.
 */
#include "tests/kit/graphs/sequence/SequenceTestSupport.h"

#include "support/TestSupport.h"

#include <limits>

namespace
{
using namespace tovi;
using zorv::test::fixedNote;
using zorv::test::point;

// Gives the numbers in the order the notes are stored, so a comparison checks the order as well as
// the values.
std::vector<int> numbersOf (const MidiSequence& s)
{
    std::vector<int> numbers;

    for (auto* note : s.notes)
        numbers.push_back (note->number);

    return numbers;
}

std::vector<int> startsOf (const MidiSequence& s)
{
    std::vector<int> starts;

    for (auto* note : s.notes)
        starts.push_back (note->timestamp);

    return starts;
}

// Rows that are not listed must equal a default loop, so a change that spills into another row is
// caught. When a row is listed twice, the later entry counts.
bool hasFullEmptyTableExcept (const MidiSequence& s, std::initializer_list<std::pair<int, SequenceLoop>> set)
{
    // Checked first because getLoop also answers for rows outside the table, which would hide a
    // wrong size.
    if (s.loops.size() != 128)
        return false;

    for (int row = 0; row < 128; ++row)
    {
        SequenceLoop expected;

        for (const auto& [r, loop] : set)
            if (r == row)
                expected = loop;

        if (s.getLoop (row) != expected)
            return false;
    }

    return true;
}

TEST (MidiSequence, NewSequenceDefaults)
{
    // No updateContent is called: a new sequence has to be valid as it stands.
    const MidiSequence s;
    EXPECT_TRUE (hasFullEmptyTableExcept (s, {}));
    EXPECT_EQ (s.getLength(), 3840);
    EXPECT_EQ (s.getTimeSignature(), TimeSignature (4, 4));
    // -1 stands for no loop count having been set.
    EXPECT_EQ (s.getLoopCount(), -1);
    EXPECT_EQ (s.getContentEnd(), 0);
    EXPECT_FALSE (s.transposeAsSysEx);
    // Without notes both ends are -1, which no real row can be.
    EXPECT_EQ (s.getRowRange(), juce::Range<int> (-1, -1));
    EXPECT_EQ (s.getBarStartTicks(), juce::Array<int> ({ 0 }));
    // The 3840 ticks hold four beats of 960, and the tick at the end starts no further beat.
    EXPECT_EQ (s.getBeatStartTicks(), juce::Array<int> ({ 0, 960, 1920, 2880 }));
}

TEST (MidiSequence, LoopTableKeepsItsRows)
{
    MidiSequence s;
    s.setLoop (5, { 0, 3840 });
    EXPECT_EQ (s.getLoop (5), SequenceLoop()); // the whole length counts as no loop

    // Half the length, so this one is kept. Row 127 below is the last valid row.
    s.setLoop (5, { 0, 1920 });
    s.setLoop (127, { 960, 1920 });
    s.setLoop (128, { 1, 2 });  // outside the table: ignored, nothing appended
    s.setLoop (-1, { 1, 2 });
    s.setLoop (1000, { 1, 2 });
    EXPECT_TRUE (hasFullEmptyTableExcept (s, { { 5, { 0, 1920 } }, { 127, { 960, 1920 } } }));
    EXPECT_EQ (s.getLoop (128), SequenceLoop (0, 0));
    EXPECT_EQ (s.getLoop (-1), SequenceLoop (0, 0));

    // A whole table of the wrong size is cut or padded to 128 rows.
    s.setLoops ({ SequenceLoop (1, 2), SequenceLoop (3, 4) });
    EXPECT_TRUE (hasFullEmptyTableExcept (s, { { 0, { 1, 2 } }, { 1, { 3, 4 } } }));

    juce::Array<SequenceLoop> tooMany;
    // 300 rows are more than the table holds; the first 128 are kept.
    tooMany.insertMultiple (0, SequenceLoop (7, 8), 300);
    s.setLoops (tooMany);
    EXPECT_EQ (s.loops.size(), 128);
    EXPECT_EQ (s.getLoop (127), SequenceLoop (7, 8));

    s.setAllLoops ({ 0, 100 });
    EXPECT_EQ (s.getLoops().size(), 128);
    EXPECT_EQ (s.getLoop (64), SequenceLoop (0, 100));

    // A loop that became the whole length through a new length disappears.
    s.setLength (100);
    EXPECT_EQ (s.getLoop (64), SequenceLoop());
}

TEST (MidiSequence, NotesStaySortedAndContentEndFollows)
{
    MidiSequence s;
    // Added out of time order on purpose. After sorting, this note gives the content end: 960 +
    // 480 = 1440.
    s.notes.add (fixedNote (60, 960, 480));
    s.notes.add (fixedNote (62, 0, 100));
    s.updateContent();
    EXPECT_EQ (startsOf (s), (std::vector<int> { 0, 960 }));
    EXPECT_EQ (s.getContentEnd(), 1440);

    ControllerLane lane;
    lane.points.add (point (5000, 3));
    // Storing a lane brings the content end up to date by itself, without a call to updateContent.
    // The end may lie past the sequence length of 3840.
    s.storeLane (lane);
    EXPECT_EQ (s.getContentEnd(), 5000);
}

// The 200 notes share five start ticks from 0 to 960, and each is one tick longer than the one
// added before it. The length therefore records the order of adding and can be checked after
// sorting.
TEST (MidiSequence, SortingKeepsTheOrderOfNotesOnOneTick)
{
    MidiSequence s;

    // Enough notes that an unstable sort would reorder those on a shared tick.
    for (int i = 0; i < 200; ++i)
        s.notes.add (fixedNote (i % 128, (i * 7919) % 5 * 240, 100 + i));

    s.updateContent();

    for (int i = 1; i < s.notes.size(); ++i)
    {
        if (s.notes[i - 1]->timestamp == s.notes[i]->timestamp)
        {
            // On a shared tick a longer note was added later, so lengths must rise.
            ASSERT_LT (s.notes[i - 1]->length, s.notes[i]->length) << "at " << i;
        }
    }

    // Copying must keep the order too; the numbers are compared separately to show it.
    const MidiSequence copy (s);
    EXPECT_TRUE (copy == s);
    EXPECT_EQ (numbersOf (copy), numbersOf (s));
}

TEST (MidiSequence, CopyAndMove)
{
    MidiSequence s;
    s.notes.add (fixedNote (60, 0, 480));
    s.setLoop (60, { 0, 960 });
    // A lane without points is still stored and has to travel with a move.
    s.storeLane (ControllerLane (ControllerLaneDescriptor (ControllerLaneDescriptor::controller, 7, 1)));
    s.transposeAsSysEx = true;
    s.setName ("Groove");
    s.setLoopCount (3);
    s.updateContent();

    MidiSequence copy;
    copy = s;
    EXPECT_TRUE (copy == s);
    EXPECT_TRUE (copy.transposeAsSysEx);
    // Changes the copy alone; if both shared the note, the original would change and still compare
    // equal.
    copy.notes[0]->number = 61;
    EXPECT_EQ (s.notes[0]->number, 60); // the copy owns its own notes
    EXPECT_FALSE (copy == s);

    MidiSequence moved (std::move (s));
    EXPECT_EQ (moved.notes.size(), 1);
    EXPECT_EQ (moved.getLoop (60), SequenceLoop (0, 960));
    EXPECT_EQ (moved.lanes.size(), 1);
    EXPECT_TRUE (moved.transposeAsSysEx);

    // What is left behind is a valid empty pattern with its full loop table.
    EXPECT_EQ (s.notes.size(), 0);
    EXPECT_TRUE (hasFullEmptyTableExcept (s, {}));
    s.setLoop (3, { 0, 10 });
    EXPECT_EQ (s.getLoop (3), SequenceLoop (0, 10));
    // An empty pattern still renders two events, the loop count marker and the end of track.
    EXPECT_EQ (s.toMidiMessages().getNumEvents(), 2);

    MidiSequence assigned;
    assigned = std::move (moved);
    EXPECT_EQ (assigned.getName(), "Groove");
    // Move assignment, like move construction, has to leave the full table behind, since rows are
    // looked up by number.
    EXPECT_EQ (moved.loops.size(), 128);
}

TEST (MidiSequence, EqualityIgnoresTheSysExFlagAndTheNoteChannel)
{
    MidiSequence a, b;
    // The notes differ in channel, 1 against 5, and the sequences in the flag set below. Neither
    // counts for equality.
    a.notes.add (fixedNote (60, 0, 480, 100, 1));
    b.notes.add (fixedNote (60, 0, 480, 100, 5));
    b.transposeAsSysEx = true;
    EXPECT_TRUE (a == b);

    b.setLoop (60, { 0, 240 });
    EXPECT_TRUE (a != b);
    // Puts row 60 back to its default, so the time signature is the single difference in the next
    // check.
    b.setLoop (60, {});
    b.setTimeSignature ({ 3, 4 });
    EXPECT_TRUE (a != b);

    EXPECT_TRUE (*a.notes[0] == *b.notes[0]);
    // Unlike the channel, the chance of a note does count.
    b.notes[0]->chance = 50;
    EXPECT_TRUE (*a.notes[0] != *b.notes[0]);
}

TEST (MidiSequence, Quantise)
{
    MidiSequence s;
    // The sixteenth grid is 240 ticks wide. 120 is half a step and goes to 0, 360 is 1.5 steps and
    // goes to 480, 600 is 2.5 steps and also goes to 480, -130 goes to -240 and 250 to 240.
    for (auto start : { 120, 360, 600, -130, 250 })
        s.notes.add (fixedNote (60, start, 33));

    s.quantise (GridDivision (16, GridDivision::plain));
    // The starts come out in time order although updateContent was not called, so quantise sorts
    // the notes itself.
    EXPECT_EQ (startsOf (s), (std::vector<int> { -240, 0, 240, 480, 480 })); // halves to the even multiple
    EXPECT_EQ (s.notes[0]->length, 33);

    s.quantise (GridDivision (5000, GridDivision::plain)); // a division of 0 ticks leaves the notes
    EXPECT_EQ (startsOf (s), (std::vector<int> { -240, 0, 240, 480, 480 }));
}

TEST (MidiSequence, MakeLegato)
{
    // Of two notes on one tick the first is kept and the second removed. The kept one is stretched
    // to the next start, 480, and the last note keeps its length because nothing follows it.
    MidiSequence s;
    s.notes.add (fixedNote (60, 0, 100));
    s.notes.add (fixedNote (61, 0, 200));
    s.notes.add (fixedNote (62, 480, 50));
    s.updateContent();
    s.makeLegato();

    ASSERT_EQ (s.notes.size(), 2);
    EXPECT_EQ (s.notes[0]->number, 60);
    EXPECT_EQ (s.notes[0]->length, 480);
    EXPECT_EQ (s.notes[1]->timestamp, 480);
    EXPECT_EQ (s.notes[1]->length, 50);
}

constexpr int intMin = std::numeric_limits<int>::min(), intMax = std::numeric_limits<int>::max();

// The denominators 1, 16 and 128 give steps of 3840, 240 and 30 ticks.
struct QuantiseCase
{
    int start, denominator, expected;
};

// The largest int, 2147483647, lies 127 ticks after the multiple 2147483520 and 113 before
// 2147483760. The upper one is nearer but does not fit, so the lower is taken. Merely limiting the
// result to the int range would leave a start that is off the grid.
TEST (MidiSequence, QuantiseStaysOnTheGridAtTheIntLimits)
{
    // Where the nearest multiple lies beyond the int range, the nearest one inside it is taken.
    const QuantiseCase cases[] = {
        { intMax, 16, 2147483520 },  // nearest 2147483760 lies beyond
        { intMin, 16, -2147483520 }, // nearest -2147483760 lies beyond
        { intMax, 1, 2147481600 },   // nearest 2147485440 lies beyond
        { intMin, 1, -2147481600 },
        { intMax, 128, 2147483640 }, // the nearest multiple fits
        { 2147483400, 16, 2147483520 }, // an exact half goes to the even multiple, which fits
        { -2147483400, 16, -2147483520 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.start) + " to 1/" + juce::String (c.denominator));
        MidiSequence s;
        s.notes.add (fixedNote (60, c.start, 10));
        s.quantise (GridDivision (c.denominator, GridDivision::plain));
        EXPECT_EQ (s.notes[0]->timestamp, c.expected);
    }
}

// Starts of two notes, and the length the first must have after makeLegato.
struct LegatoCase
{
    int first, second, expectedLength;
};

// The distance between two int starts can need more than an int: from -2000000000 to 2000000000 it
// is 4000000000. From the lowest int to -1 it is exactly the highest int and still fits, while to
// 0 it is one too many.
TEST (MidiSequence, MakeLegatoLimitsLengthsToTheIntRange)
{
    const LegatoCase cases[] = {
        { -2000000000, 2000000000, intMax },
        { intMin, intMax, intMax },
        { intMin, 0, intMax },
        { intMin, -1, intMax },
        { -1, intMax, intMax },
        { 0, intMax, intMax },
        { -480, 480, 960 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.first) + " then " + juce::String (c.second));
        MidiSequence s;
        s.notes.add (fixedNote (60, c.first, 10));
        s.notes.add (fixedNote (61, c.second, 20));
        // makeLegato works on neighbours in time, so the notes are put in order first.
        s.updateContent();
        s.makeLegato();
        ASSERT_EQ (s.notes.size(), 2);
        EXPECT_EQ (s.notes[0]->length, c.expectedLength);
        EXPECT_EQ (s.notes[1]->length, 20);
        // The sum is formed in 64 bits because a start at the highest int plus 20 would overflow;
        // the content end stops at the highest int instead.
        EXPECT_EQ (s.getContentEnd(), (int) juce::jmin ((juce::int64) intMax, (juce::int64) c.second + 20));
    }
}

// The length is that of the whole sequence after scaling, starting from 3840.
struct ScaleCase
{
    float factor;
    SequenceLoop before, after;
    int length;
};

// Start and end must each be scaled from their old values. For 100 to 150 doubled, storing the
// start of 200 first and raising the end to it before scaling would give 400 instead of 300.
TEST (MidiSequence, ScaleTimeScalesEachLoopBoundOnce)
{
    // A bound of -1 is left as it is and not multiplied. With 0.5, 500.5 becomes 500 and 501.5
    // becomes 502.
    const ScaleCase cases[] = {
        { 0.5f, { -1, -1 }, { -1, -1 }, 1920 },
        { 0.5f, { 0, 1000 }, { 0, 500 }, 1920 },
        { 0.5f, { 1001, 1003 }, { 500, 502 }, 1920 }, // halves to even
        { 2.0f, { 100, 150 }, { 200, 300 }, 7680 },
        { 2.0f, { 960, 1920 }, { 1920, 3840 }, 7680 },
        { 1.5f, { 960, 1000 }, { 1440, 1500 }, 5760 },
        { 2.0f, { -1, 200 }, { -1, 400 }, 7680 },
        { 2.0f, { 0, -1 }, { 0, -1 }, 7680 },
        { 2.0f, { 300, -1 }, { 600, 600 }, 7680 }, // an end below the start is raised to it
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.factor) + " on (" + juce::String (c.before.start) + ", " + juce::String (c.before.end) + ")");
        MidiSequence s;
        s.setLoop (9, c.before);
        s.scaleTime (c.factor);
        EXPECT_EQ (s.getLoop (9), c.after);
        EXPECT_EQ (s.getLength(), c.length);
    }

    // Scaling moves and stretches notes and moves lane points, but leaves the point values alone.
    MidiSequence s;
    s.notes.add (fixedNote (60, 100, 60));
    ControllerLane lane;
    lane.points.add (point (50, 70));
    s.storeLane (lane);
    s.scaleTime (2.0f);
    EXPECT_EQ (s.notes[0]->timestamp, 200);
    EXPECT_EQ (s.notes[0]->length, 120);
    EXPECT_EQ (s.lanes[0].points[0].timestamp, 100);
    EXPECT_EQ (s.lanes[0].points[0].value, 70);
}

TEST (MidiSequence, RemoveRow)
{
    // Builds the same pattern for each variant, since removing a row changes it. Row 3 has two
    // notes, and the loops in rows 4 and 127 show whether the table moved.
    auto make = []
    {
        MidiSequence s;
        for (auto n : { 2, 3, 4, 3, 5 })
            s.notes.add (fixedNote (n, 0, 10));
        s.setLoop (3, { 0, 100 });
        s.setLoop (4, { 0, 200 });
        s.setLoop (127, { 0, 300 });
        return s;
    };

    auto shifted = make();
    // Both notes of row 3 go, and everything above moves down one: notes 4 and 5 become 3 and 4,
    // the loop of row 127 arrives in 126, and 127 is left with a default loop.
    shifted.removeRow (3, true);
    EXPECT_EQ (numbersOf (shifted), (std::vector<int> { 2, 3, 4 }));
    EXPECT_TRUE (hasFullEmptyTableExcept (shifted, { { 3, { 0, 200 } }, { 126, { 0, 300 } } }));

    auto kept = make();
    // Without shifting, the notes of the row go but its loop stays in place.
    kept.removeRow (3, false);
    EXPECT_EQ (numbersOf (kept), (std::vector<int> { 2, 4, 5 }));
    EXPECT_TRUE (hasFullEmptyTableExcept (kept, { { 3, { 0, 100 } }, { 4, { 0, 200 } }, { 127, { 0, 300 } } }));

    auto outside = make();
    outside.removeRow (200, true); // no row there: the table keeps its 128 rows
    EXPECT_EQ (outside.loops.size(), 128);
    EXPECT_EQ (outside.getLoop (127), SequenceLoop (0, 300));
}

TEST (MidiSequence, MoveRow)
{
    MidiSequence s;
    for (auto n : { 1, 2, 3, 4, 5, 6 })
        s.notes.add (fixedNote (n, 0, 10));
    s.setLoop (2, { 0, 20 });
    s.setLoop (5, { 0, 50 });

    // Row 2 moves to 5, and rows 3 to 5 each step down by one to close the gap. The loops follow
    // the same path: that of row 2 goes to 5 and that of row 5 to 4. Notes keep their places in
    // the array and just change numbers.
    s.moveRow (2, 5);
    EXPECT_EQ (numbersOf (s), (std::vector<int> { 1, 5, 2, 3, 4, 6 }));
    EXPECT_TRUE (hasFullEmptyTableExcept (s, { { 4, { 0, 50 } }, { 5, { 0, 20 } } }));

    // The opposite move restores every number and loop, which also covers moving downwards.
    s.moveRow (5, 2);
    EXPECT_EQ (numbersOf (s), (std::vector<int> { 1, 2, 3, 4, 5, 6 }));
    EXPECT_TRUE (hasFullEmptyTableExcept (s, { { 2, { 0, 20 } }, { 5, { 0, 50 } } }));

    s.moveRow (2, 300); // the notes go, the table stays as it is
    EXPECT_EQ (s.loops.size(), 128);
    EXPECT_EQ (s.getLoop (2), SequenceLoop (0, 20));
}

TEST (MidiSequence, CompactRowsAndRowRange)
{
    MidiSequence s;
    for (auto n : { 60, 64, 60, 67 })
        s.notes.add (fixedNote (n, 0, 10));
    s.setLoop (64, { 0, 10 });

    // The end of this range is the highest used row itself, not one past it as is usual for
    // juce::Range.
    EXPECT_EQ (s.getRowRange(), juce::Range<int> (60, 67));
    // The used numbers are renumbered from 0 in rising order: 60, 64 and 67 become 0, 1 and 2, and
    // the result is how many there are. The loops do not move along, so the one in row 64 stays
    // there.
    EXPECT_EQ (s.compactRows(), 3);
    EXPECT_EQ (numbersOf (s), (std::vector<int> { 0, 1, 0, 2 }));
    EXPECT_EQ (s.getLoop (64), SequenceLoop (0, 10));
    EXPECT_EQ (s.getRowRange(), juce::Range<int> (0, 2));
}

TEST (MidiSequence, LanesAreFoundByKindAndNumberAndStoredByChannelToo)
{
    using D = ControllerLaneDescriptor;
    MidiSequence s;
    ControllerLane volume (D (D::controller, 7, 1));
    volume.points.add (point (0, 100));
    s.storeLane (volume);

    // The channel takes no part in finding a lane...
    const auto found = s.getLane (D (D::controller, 7, 2));
    EXPECT_EQ (found.descriptor.channel, 1);
    EXPECT_EQ (found.points.size(), 1);

    // A lane that is not found comes back as a new one with the requested descriptor. It is not
    // stored, as the count of 2 further down confirms.
    const auto missing = s.getLane (D (D::controller, 8, 2));
    EXPECT_EQ (missing.descriptor.number, 8);
    EXPECT_TRUE (missing.points.isEmpty());

    // ...but it does in storing one.
    ControllerLane onTwo (D (D::controller, 7, 2));
    s.storeLane (onTwo);
    EXPECT_EQ (s.lanes.size(), 2);

    // The name takes no part in matching, so this replaces the first lane completely, including
    // its points.
    ControllerLane renamed (D (D::controller, 7, 1, "Volume"));
    s.storeLane (renamed);
    ASSERT_EQ (s.lanes.size(), 2);
    EXPECT_EQ (s.lanes[0].descriptor.name, "Volume");
    EXPECT_TRUE (s.lanes[0].points.isEmpty());

    s.lanes.getReference (1).points.add (point (10, 20));
    // Copies points from the first index to the second and leaves the target's descriptor alone,
    // so lane 0 keeps channel 1.
    s.copyLanePoints (1, 0);
    EXPECT_EQ (s.lanes[0].points.size(), 1);
    EXPECT_EQ (s.lanes[0].descriptor.channel, 1);
    // An index outside the two lanes, as source or as target, changes nothing.
    s.copyLanePoints (5, 0);
    s.copyLanePoints (-1, 0);
    s.copyLanePoints (0, 2);
    EXPECT_EQ (s.lanes[0].points.size(), 1);
}

TEST (MidiSequence, ChangingALaneKindConvertsItsValues)
{
    using D = ControllerLaneDescriptor;
    MidiSequence s;
    ControllerLane lane (D (D::controller, 1, 1));
    for (auto v : { 0, 64, 127 })
        lane.points.add (point (v, v));
    s.storeLane (lane);

    // Going to pitch bend, a value v becomes v * 129 - 8192, which spreads 0 to 127 over the full
    // range: 127 gives 16383 - 8192 = 8191.
    s.setLaneDescriptor (0, D (D::pitchBend, -1, 1));
    EXPECT_EQ (s.lanes[0].points[0].value, -8192);
    EXPECT_EQ (s.lanes[0].points[1].value, 64 * 129 - 8192);
    EXPECT_EQ (s.lanes[0].points[2].value, 8191);

    s.lanes.getReference (0).points.getReference (1).value = 0;
    // The way back is (v + 8192) / 129 with the fraction dropped: 0 gives 63.5 and so 63. A bend
    // centre therefore does not return as 64.
    s.setLaneDescriptor (0, D (D::controller, 1, 1));
    EXPECT_EQ (s.lanes[0].points[0].value, 0);
    EXPECT_EQ (s.lanes[0].points[1].value, 63);
    EXPECT_EQ (s.lanes[0].points[2].value, 127);

    // With the kind unchanged the values stay as they are, even though number, channel and name
    // all change.
    s.setLaneDescriptor (0, D (D::controller, 2, 3, "Same kind"));
    EXPECT_EQ (s.lanes[0].points[2].value, 127);
    EXPECT_EQ (s.lanes[0].descriptor.getDisplayName(), "Same kind (Ch: 3)");

    // Indexes outside the lanes are ignored, and no lane is added for them.
    s.setLaneDescriptor (4, D());
    s.setLaneDescriptor (-1, D());
    EXPECT_EQ (s.lanes.size(), 1);
}

TEST (MidiSequence, LanesMatchComparesEveryLaneBothWays)
{
    using D = ControllerLaneDescriptor;
    MidiSequence a, b;
    ControllerLane mod (D (D::controller, 1, 1));
    mod.points.add (point (0, 5));
    a.storeLane (mod);
    // Asked both ways because b has no lane of its own: a check that walks through its own lanes
    // alone would find nothing different from b's side.
    EXPECT_FALSE (a.lanesMatch (b));
    EXPECT_FALSE (b.lanesMatch (a));

    b.storeLane (mod);
    EXPECT_TRUE (a.lanesMatch (b));

    b.lanes.getReference (0).points.getReference (0).value = 6;
    EXPECT_FALSE (a.lanesMatch (b));
}

TEST (CurvePoint, ControlPointsAndLanePaths)
{
    // With amount a, the first control point lies a of the way along in time and 1 - a of the way
    // in value: 1.0 gives the far end in time at the starting value. The second one swaps the two
    // shares, so 0.25 gives 720 and 25.
    EXPECT_EQ (point (960, 100, 0.5f, CurvePoint::quadratic).getControlPoint (point (0, 0), false), juce::Point<int> (480, 50));
    EXPECT_EQ (point (960, 100, 1.0f, CurvePoint::quadratic).getControlPoint (point (0, 0), false), juce::Point<int> (960, 0));
    EXPECT_EQ (point (960, 100, 0.25f).getControlPoint (point (0, 0), true), juce::Point<int> (720, 25));
    EXPECT_EQ (point (3, 1, 0.5f).getControlPoint (point (0, 0), false), juce::Point<int> (2, 0)); // 1.5 -> 2, 0.5 -> 0

    ControllerLane empty;
    EXPECT_TRUE (empty.getPath().isEmpty());
    EXPECT_TRUE (empty.getPath().isUsingNonZeroWinding());

    ControllerLane one;
    // A single point gives a level line, starting at tick 0 with the value of the point.
    one.points.add (point (500, 30));
    juce::Path expected;
    expected.startNewSubPath (0.0f, 30.0f);
    expected.lineTo (500.0f, 30.0f);
    EXPECT_EQ (one.getPath().toString(), expected.toString());

    // Expected numbers for the cubic part, from (960, 100) to (1920, 0) with 0.25: the first
    // control point is 960 + 240 = 1200 and 100 - 75 = 25, the second 960 + 720 = 1680 and 100 -
    // 25 = 75.
    ControllerLane shaped;
    shaped.points.add (point (0, 0));
    shaped.points.add (point (960, 100, 0.5f, CurvePoint::quadratic));
    shaped.points.add (point (1920, 0, 0.25f, CurvePoint::cubic));
    shaped.points.add (point (2880, 0, 0.9f, CurvePoint::cubic)); // level: a straight line
    shaped.points.add (point (3000, 60, 0.5f, 7));                // no such shape: adds nothing
    shaped.points.add (point (3100, 70));
    juce::Path curve;
    curve.startNewSubPath (0.0f, 0.0f);
    // The first point is drawn to as well, so a lane starting at tick 0 begins with a line of no
    // length.
    curve.lineTo (0.0f, 0.0f);
    curve.quadraticTo (480.0f, 50.0f, 960.0f, 100.0f);
    curve.cubicTo (1200.0f, 25.0f, 1680.0f, 75.0f, 1920.0f, 0.0f);
    curve.lineTo (2880.0f, 0.0f);
    // The line runs from the point at 2880, because the point with the unknown shape was passed
    // over entirely.
    curve.lineTo (3100.0f, 70.0f);
    EXPECT_EQ (shaped.getPath().toString(), curve.toString());
}

TEST (ControllerLaneDescriptor, DisplayNames)
{
    using D = ControllerLaneDescriptor;
    // A name given by the caller replaces the text for kind and number. The channel is added for
    // controller and pitch-bend lanes when it is not 1. Numbers without a known name, such as 3,
    // 200 or -1, are shown alone, and an unknown kind reads as pitch bend with no channel.
    const std::pair<D, const char*> cases[] = {
        { D (D::controller, 1, 3), "CC 1 - Modulation Wheel (Ch: 3)" },
        { D (D::controller, 7, 1), "CC 7 - Volume" },
        { D (D::controller, 3, 1), "CC 3" },
        { D (D::controller, 200, 2), "CC 200 (Ch: 2)" },
        { D (D::controller, -1, 1), "CC -1" },
        { D (D::controller, 74, 1, "Cutoff"), "Cutoff" },
        { D (D::pitchBend, -1, 2, "Bend"), "Bend (Ch: 2)" },
        { D (D::pitchBend, -1, 1), "Pitch Bend" },
        { D (D::pitchBend, -1, 16), "Pitch Bend (Ch: 16)" },
        { D (5, 1, 4), "Pitch Bend" },
    };

    for (const auto& [descriptor, name] : cases)
        EXPECT_EQ (descriptor.getDisplayName(), name);

    // The two defaults differ: a bare descriptor is pitch bend without a number, while a new lane
    // is controller 1. Passing a bare descriptor to a controller lane therefore also changes its
    // kind.
    EXPECT_EQ (D().kind, D::pitchBend);
    EXPECT_EQ (D().number, -1);
    EXPECT_EQ (ControllerLane().descriptor.kind, D::controller);
    EXPECT_EQ (ControllerLane().descriptor.number, 1);
}

TEST (GridDivisionSetting, Construction)
{
    // The mode decides what the second argument means. Mode 0 drops it, mode 1 keeps it and also
    // decodes it into a grid division, and mode 2 keeps it as a plain count with a default
    // division.
    const GridDivisionSetting none (0, 5);
    EXPECT_EQ (none.value, 0);
    EXPECT_EQ (none.division, GridDivision());

    const GridDivisionSetting repeat (1, 113);
    EXPECT_EQ (repeat.value, 113);
    EXPECT_EQ (repeat.division, GridDivision (8, GridDivision::dotted));

    const GridDivisionSetting ratchet (2, 4);
    EXPECT_EQ (ratchet.value, 4);
    EXPECT_EQ (ratchet.division, GridDivision());
}

// Holds the model to a fixed list of includes. A source in this folder that needs another header
// fails here until the list below is extended.
TEST (MidiSequence, ModelIncludesNoUserInterfaceModule)
{
    const auto folder = zorv::test::getSourceDir().getChildFile ("kit/graphs/sequence");
    // The false keeps the search to this folder and out of its subfolders.
    const auto files = folder.findChildFiles (juce::File::findFiles, false);
    // Without files the loop below would check nothing and the test would pass.
    ASSERT_FALSE (files.isEmpty());

    for (const auto& file : files)
    {
        juce::StringArray lines;
        file.readLines (lines);

        for (const auto& line : lines)
        {
            // Leading spaces are ignored, so includes indented inside a conditional block are
            // checked too.
            if (line.trimStart().startsWith ("#include"))
            {
                EXPECT_TRUE (line.contains ("juce_core/") || line.contains ("juce_audio_basics/")
                             || line.contains ("juce_data_structures/") || line.contains ("juce_graphics/")
                             || line.contains ("kit/graphs/sequence/") || line.contains ("<functional>")
                             || line.contains ("<optional>") || line.contains ("<utility>") || line.contains ("<vector>"))
                    << file.getFileName() << ": " << line;
            }
        }
    }
}
} // namespace
