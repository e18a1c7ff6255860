/*
 * Turns note values and time signatures into tick counts and positions. A grid division works out
 * its ticks, id and name once, on construction, and lookup by id searches the freshly built list
 * of divisions. Bar and beat starts share one walk that differs only in how many beats it moves
 * per step.
 */
#include "kit/graphs/sequence/MusicalTime.h"

namespace tovi
{
namespace
{
    constexpr int wholeNoteTicks = 4 * ticksPerQuarterNote;

    // Counts the halvings until 1 is left, so 16 gives 4 and the id 104. Values of 1 or less give
    // 0.
    int floorLog2 (int n) noexcept
    {
        int result = 0;

        while ((n >>= 1) > 0)
            ++result;

        return result;
    }

    /** Positions k * step (rounded) while a float running sum of the steps stays below the
        length. The sum stopping to grow, or more positions than ticks, ends the walk.
    */
    juce::Array<int> positionsBefore (int lengthTicks, float beat, int beatsPerStep)
    {
        juce::Array<int> positions;

        // Written as a negated comparison so that NaN is refused too.
        if (lengthTicks <= 0 || beatsPerStep <= 0 || ! (beat > 0.0f) || ! std::isfinite (beat))
            return positions;

        const auto step = (float) beatsPerStep * beat;
        float sum = 0.0f;

        for (int k = 0; sum < (float) lengthTicks && positions.size() < lengthTicks; k += beatsPerStep)
        {
            // Computed afresh from k, so rounding errors in the running sum do not build up in the
            // positions. In 6/8 the beat is 480 ticks and the step 2880, so a length of 5760 gives
            // 0 and 2880.
            positions.add (juce::roundToInt ((float) k * beat));

            const auto next = sum + step;

            if (! (next > sum))
                break;

            sum = next;
        }

        return positions;
    }
} // namespace

GridDivision::GridDivision() = default;

GridDivision::GridDivision (int denominatorToUse, int styleToUse)
    : denominator (juce::jmax (1, denominatorToUse)),
      style (styleToUse),
      id (floorLog2 (denominator) + 100),
      ticks (wholeNoteTicks / denominator),
      name ("1/" + juce::String (denominator))
{
    // From 480 ticks for 1/8, dotted gives 720 and triplet 320. The offsets 10 and 20 keep the
    // listed ids apart: 100 to 107, 110 to 117 and 120 to 127.
    if (style == dotted)
    {
        ticks += ticks / 2;
        id += 10;
        name << "d";
    }
    else if (style == triplet)
    {
        ticks -= ticks / 3;
        id += 20;
        name << "t";
    }
}

juce::Array<GridDivision> GridDivision::getAll()
{
    juce::Array<GridDivision> all;

    for (auto styleToUse : { plain, dotted, triplet })
        for (int n = 1; n <= 128; n *= 2)
            all.add ({ n, styleToUse });

    return all;
}

GridDivision GridDivision::fromId (int idToFind)
{
    for (const auto& division : getAll())
        if (division.id == idToFind)
            return division;

    return {};
}

bool GridDivision::operator== (const GridDivision& other) const noexcept
{
    return denominator == other.denominator && style == other.style && id == other.id
        && ticks == other.ticks && name == other.name;
}

float TimeSignature::getBeatLengthInTicks() const noexcept
{
    return 4.0f / (float) denominator * (float) ticksPerQuarterNote;
}

juce::Array<int> TimeSignature::getBarStartTicks (int lengthTicks) const
{
    if (denominator <= 0)
        return {};

    return positionsBefore (lengthTicks, getBeatLengthInTicks(), numerator);
}

juce::Array<int> TimeSignature::getBeatStartTicks (int lengthTicks) const
{
    // The numerator needs its own test here because the step passed on is always 1. For bars it is
    // the step, and positionsBefore() refuses it.
    if (numerator <= 0 || denominator <= 0)
        return {};

    return positionsBefore (lengthTicks, getBeatLengthInTicks(), 1);
}
} // namespace tovi
