/*
 * Checks the tick arithmetic of note grids and time signatures, based on 960 ticks per quarter
 * note. The GridDivision tests fix the full table of divisions, the values computed for unusual
 * arguments, and the lookup by id. The TimeSignature tests fix where bars and beats start within a
 * given length, including for signatures and lengths that yield no positions.
 */
#include "kit/graphs/sequence/MusicalTime.h"

#include <gtest/gtest.h>

namespace
{
using tovi::GridDivision;
using tovi::TimeSignature;

// Expected values for one division; the name also labels failures in the loops below.
struct DivisionCase
{
    int denominator, style, id, ticks;
    const char* name;
};

// A plain division has 3840 / denominator ticks, a dotted one 3/2 of that and a triplet 2/3: 1/8d
// is 480 * 3 / 2 = 720 and 1/4t is 960 * 2 / 3 = 640. The id is 100, plus 0, 10 or 20 for the
// style, plus log2 of the denominator. The triplet style has the value 4 but the offset 20, so
// 1/4t is 100 + 20 + 2 = 122.
TEST (GridDivision, AllDivisionsInOrderWithTheirTicksIdsAndNames)
{
    const DivisionCase expected[] = {
        { 1, 1, 100, 3840, "1/1" },     { 2, 1, 101, 1920, "1/2" },     { 4, 1, 102, 960, "1/4" },
        { 8, 1, 103, 480, "1/8" },      { 16, 1, 104, 240, "1/16" },    { 32, 1, 105, 120, "1/32" },
        { 64, 1, 106, 60, "1/64" },     { 128, 1, 107, 30, "1/128" },
        { 1, 2, 110, 5760, "1/1d" },    { 2, 2, 111, 2880, "1/2d" },    { 4, 2, 112, 1440, "1/4d" },
        { 8, 2, 113, 720, "1/8d" },     { 16, 2, 114, 360, "1/16d" },   { 32, 2, 115, 180, "1/32d" },
        { 64, 2, 116, 90, "1/64d" },    { 128, 2, 117, 45, "1/128d" },
        { 1, 4, 120, 2560, "1/1t" },    { 2, 4, 121, 1280, "1/2t" },    { 4, 4, 122, 640, "1/4t" },
        { 8, 4, 123, 320, "1/8t" },     { 16, 4, 124, 160, "1/16t" },   { 32, 4, 125, 80, "1/32t" },
        { 64, 4, 126, 40, "1/64t" },    { 128, 4, 127, 20, "1/128t" },
    };

    const auto all = GridDivision::getAll();
    // Must stop the test on a mismatch, because the loop runs to the size of this list while
    // indexing the 24 expected entries.
    ASSERT_EQ (all.size(), 24);

    for (int i = 0; i < all.size(); ++i)
    {
        SCOPED_TRACE (expected[i].name);
        EXPECT_EQ (all[i].denominator, expected[i].denominator);
        EXPECT_EQ (all[i].style, expected[i].style);
        EXPECT_EQ (all[i].id, expected[i].id);
        EXPECT_EQ (all[i].ticks, expected[i].ticks);
        EXPECT_EQ (all[i].name, expected[i].name);
    }
}

TEST (GridDivision, ConstructionAndLookup)
{
    // Arguments outside the table still give a division. For 5000, 3840 / 5000 truncates to 0
    // ticks and log2 truncates to 12, so the id 112 is the same as that of 1/4d. Code that looks
    // up by id relies on denominators from the table.
    const DivisionCase cases[] = {
        { 16, 1, 104, 240, "1/16" },
        { 8, 2, 113, 720, "1/8d" },
        { 4, 4, 122, 640, "1/4t" },
        { 3, 1, 101, 1280, "1/3" },    // no power of two: log2 truncated, the id collides with 1/2
        { 16, 7, 104, 240, "1/16" },   // an unknown style leaves the plain values
        { 5000, 1, 112, 0, "1/5000" }, // finer than a tick: no grid
        { 0, 1, 100, 3840, "1/1" },    // below 1: taken as a whole note
        { -4, 2, 110, 5760, "1/1d" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const GridDivision division (c.denominator, c.style);
        EXPECT_EQ (division.id, c.id);
        EXPECT_EQ (division.ticks, c.ticks);
        EXPECT_EQ (division.name, c.name);
    }

    EXPECT_EQ (GridDivision(), GridDivision (16, GridDivision::plain));
    EXPECT_EQ (GridDivision::fromId (113), GridDivision (8, GridDivision::dotted));
    EXPECT_EQ (GridDivision::fromId (127).ticks, 20);
    EXPECT_EQ (GridDivision::fromId (127).name, "1/128t");
    // Unknown ids fall back to the default, plain 1/16. 99 lies below the first id, and 108 in the
    // gap between 1/128 (107) and 1/1d (110).
    EXPECT_EQ (GridDivision::fromId (99), GridDivision());
    EXPECT_EQ (GridDivision::fromId (108), GridDivision());
}

struct PositionCase
{
    int numerator, denominator, length;
    std::vector<int> bars, beats;
};

// The length is exclusive: 3840 ticks of 4/4 hold one bar start, and one more tick adds the start
// at 3840. In 6/8 a beat is 3840 / 8 = 480 ticks and a bar 6 * 480 = 2880, so 5761 ticks reach the
// third bar start at 5760. A length, numerator or denominator of zero or less gives empty lists.
TEST (TimeSignature, BarAndBeatStarts)
{
    const PositionCase cases[] = {
        { 4, 4, 3840, { 0 }, { 0, 960, 1920, 2880 } },
        { 4, 4, 3841, { 0, 3840 }, { 0, 960, 1920, 2880, 3840 } },
        { 4, 4, 0, {}, {} },
        { 4, 4, -10, {}, {} },
        { 6, 8, 5761, { 0, 2880, 5760 }, { 0, 480, 960, 1440, 1920, 2400, 2880, 3360, 3840, 4320, 4800, 5280, 5760 } },
        { 7, 16, 1681, { 0, 1680 }, { 0, 240, 480, 720, 960, 1200, 1440, 1680 } },
        { 3, 3, 2561, { 0 }, { 0, 1280, 2560 } }, // a beat of 4/3 quarter notes
        { 0, 4, 3840, {}, {} },
        { 4, 0, 3840, {}, {} },
        { -3, 4, 3840, {}, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.numerator) + "/" + juce::String (c.denominator) + " over " + juce::String (c.length));
        const TimeSignature signature (c.numerator, c.denominator);
        const auto bars = signature.getBarStartTicks (c.length);
        const auto beats = signature.getBeatStartTicks (c.length);
        // Copied into vectors so that the comparison does not depend on the container the method
        // returns.
        EXPECT_EQ (std::vector<int> (bars.begin(), bars.end()), c.bars);
        EXPECT_EQ (std::vector<int> (beats.begin(), beats.end()), c.beats);
    }

    EXPECT_FLOAT_EQ (TimeSignature (6, 8).getBeatLengthInTicks(), 480.0f);
    EXPECT_EQ (TimeSignature(), TimeSignature (4, 4));
    EXPECT_NE (TimeSignature (3, 4), TimeSignature (4, 4));
}

TEST (TimeSignature, BeatsFinerThanATickStayBounded)
{
    // A beat of a hundredth of a tick would otherwise list a hundred positions per tick.
    const TimeSignature signature (1, 384000);
    // Beats 3840 / 384000 = 0.01 ticks apart would make 384000 entries here; at most one per tick
    // is accepted, and the exact number is left open. With a numerator of 1 a bar is as short as a
    // beat, so bar starts need the same limit.
    EXPECT_LE (signature.getBeatStartTicks (3840).size(), 3840);
    EXPECT_LE (signature.getBarStartTicks (3840).size(), 3840);
}
} // namespace
