#pragma once

// Musical time for the kit's sequencing classes: int tick counts at 960 per quarter note,
// note-value grid divisions and time signatures. No user interface here; the division menu
// is built by the kit's graphs (GridDivisionMenu.cpp).

#include <juce_core/juce_core.h>

namespace juce
{
class PopupMenu;
}

namespace tovi
{
/** Ticks per quarter note; a whole note is 3840 ticks. */
constexpr int ticksPerQuarterNote = 960;

/** A note value such as 1/16, 1/8d (dotted) or 1/4t (triplet) with its length in ticks. */
struct GridDivision
{
    enum Style
    {
        plain = 1,
        dotted = 2,
        triplet = 4
    };

    /** 1/16 plain. */
    GridDivision();

    /** The note value 1/denominator in a style. A denominator below 1 is taken as 1; one above
        3840 gives a division of 0 ticks, which grids treat as no grid.
    */
    GridDivision (int denominator, int style);

    /** The eight plain divisions 1/1 .. 1/128, then the dotted ones, then the triplets. */
    static juce::Array<GridDivision> getAll();

    /** The listed division with this id, or 1/16 plain when none has it. */
    static GridDivision fromId (int id);

    /** A menu of all divisions: plain items at the top, the "Triplets" submenu when styleFlags
        has the triplet bit, then the "Dotted" submenu when it has the dotted bit; the item
        whose id is selectedId is ticked. Result ids are the division ids.
    */
    static juce::PopupMenu createMenu (int selectedId, int styleFlags);

    bool operator== (const GridDivision& other) const noexcept;
    bool operator!= (const GridDivision& other) const noexcept { return ! operator== (other); }

    int denominator = 16;
    int style = plain;
    int id = 104;
    int ticks = 240;
    juce::String name { "1/16" };
};

/** Beats per bar over the beat's note value (4 = quarter). */
struct TimeSignature
{
    TimeSignature() = default;
    TimeSignature (int numeratorToUse, int denominatorToUse) noexcept
        : numerator (numeratorToUse), denominator (denominatorToUse) {}

    bool operator== (const TimeSignature& other) const noexcept
    {
        return numerator == other.numerator && denominator == other.denominator;
    }

    bool operator!= (const TimeSignature& other) const noexcept { return ! operator== (other); }

    /** 4 / denominator quarter notes, in ticks. */
    float getBeatLengthInTicks() const noexcept;

    /** The ticks of the bar starts that lie before lengthTicks. Empty when either field is not
        positive or the length is 0 or less.
    */
    juce::Array<int> getBarStartTicks (int lengthTicks) const;

    /** The ticks of the beat starts that lie before lengthTicks. */
    juce::Array<int> getBeatStartTicks (int lengthTicks) const;

    int numerator = 4;
    int denominator = 4;
};
} // namespace tovi
