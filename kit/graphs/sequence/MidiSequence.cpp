/*
 * Keeps a MIDI pattern editable: notes, one loop per row and controller lanes are changed here and
 * read later by the renderer. Edits of times, loops and lanes end in updateContent, which sorts
 * the notes by start, recomputes the content end and brings the loop table to 128 entries. Other
 * edits and the renderer rely on that order, so code that changes the public members directly has
 * to call updateContent before using them. Notes and lanes are compared by the XML text of their
 * value trees, so whatever a tree leaves out does not count.
 */
#include "kit/graphs/sequence/MidiSequence.h"

namespace tovi
{
namespace
{
    /** Rounds to the nearest integer, an exact half to even, within the int range. */
    int roundHalfEven (double value) noexcept
    {
        // Limiting comes first because roundToInt gives no usable result for a value beyond int.
        // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
        const auto limit = (double) std::numeric_limits<int>::max();
        return juce::roundToInt (juce::jlimit (-limit, limit, value));
    }

    int clampedToInt (juce::int64 value) noexcept
    {
        return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(),
                                   (juce::int64) std::numeric_limits<int>::max(), value);
    }

    int scaled (int ticks, float factor) noexcept
    {
        return roundHalfEven ((double) ((float) ticks * factor));
    }

    juce::Array<SequenceLoop> emptyLoopTable()
    {
        juce::Array<SequenceLoop> table;
        table.insertMultiple (0, {}, MidiSequence::numRows);
        return table;
    }

    bool isRow (int row) noexcept
    {
        return juce::isPositiveAndBelow (row, MidiSequence::numRows);
    }

    // Compares instead of subtracting, since the difference of two distant int ticks can overflow.
    struct NotesByStart
    {
        static int compareElements (const SequenceNote* a, const SequenceNote* b) noexcept
        {
            return a->timestamp < b->timestamp ? -1 : (b->timestamp < a->timestamp ? 1 : 0);
        }
    };

    // Allows a comparison by content; ValueTree's own == only asks whether both refer to the same
    // node.
    juce::String textOf (const juce::ValueTree& tree)
    {
        return tree.toXmlString();
    }
} // namespace

//==============================================================================
GridDivisionSetting::GridDivisionSetting (int modeToUse, int valueToUse)
    : mode (modeToUse), value (modeToUse == none ? 0 : valueToUse)
{
    if (mode == divisionRepeat)
        division = GridDivision::fromId (value);
}

SequenceNote::SequenceNote (int noteNumber, std::pair<int, int> velocityRange, int start, int duration, int midiChannel)
    : velocityMin (velocityRange.first),
      velocityMax (velocityRange.second),
      number (noteNumber),
      timestamp (start),
      length (duration),
      channel (midiChannel)
{
}

bool SequenceNote::operator== (const SequenceNote& other) const
{
    return textOf (toValueTree()) == textOf (other.toValueTree());
}

//==============================================================================
juce::Point<int> CurvePoint::getControlPoint (const CurvePoint& previous, bool second) const
{
    // The first control point takes the fraction curve of the time and 1 - curve of the value; the
    // second swaps the fractions. From (0, 0) to (100, 100) with curve 0.25 they are (25, 75) and
    // (75, 25). At 0.5 both fall on (50, 50), which makes the segment straight.
    const auto dt = (float) (timestamp - previous.timestamp);
    const auto dv = (float) (value - previous.value);
    const auto c = second ? 1.0f - curve : curve;

    return { juce::roundToInt ((float) previous.timestamp + dt * c),
             juce::roundToInt ((float) previous.value + dv * (1.0f - c)) };
}

juce::String ControllerLaneDescriptor::getDisplayName() const
{
    const auto channelSuffix = channel > 1 ? " (Ch: " + juce::String (channel) + ")" : juce::String();

    if (name.isNotEmpty())
        return name + channelSuffix;

    if (kind == controller)
    {
        auto text = "CC " + juce::String (number);

        if (juce::isPositiveAndBelow (number, 128))
            if (auto* controllerName = juce::MidiMessage::getControllerName (number))
                text << " - " << juce::String (controllerName).replace (" (coarse)", {});

        return text + channelSuffix;
    }

    if (kind == pitchBend)
        return "Pitch Bend" + channelSuffix;

    return "Pitch Bend";
}

ControllerLane::ControllerLane() : descriptor (ControllerLaneDescriptor::controller, 1, 1) {}

ControllerLane::ControllerLane (ControllerLaneDescriptor d) : descriptor (std::move (d)) {}

juce::Path ControllerLane::getPath() const
{
    juce::Path path;

    if (points.isEmpty())
        return path;

    // An assumed predecessor at tick 0 with the first point's own value makes the lead-in flat
    // whatever that point's shape, because equal values are drawn as a plain line below.
    CurvePoint previous;
    previous.timestamp = 0;
    previous.value = points.getReference (0).value;
    path.startNewSubPath (0.0f, (float) previous.value);

    for (const auto& point : points)
    {
        const auto end = juce::Point<float> ((float) point.timestamp, (float) point.value);

        if (point.value == previous.value || point.shape == CurvePoint::line)
            path.lineTo (end);
        else if (point.shape == CurvePoint::quadratic)
            path.quadraticTo (point.getControlPoint (previous, false).toFloat(), end);
        else if (point.shape == CurvePoint::cubic)
            path.cubicTo (point.getControlPoint (previous, false).toFloat(),
                          point.getControlPoint (previous, true).toFloat(), end);

        previous = point;
    }

    return path;
}

//==============================================================================
MidiSequence::MidiSequence() : loops (emptyLoopTable())
{
    updateContent();
}

MidiSequence::MidiSequence (const MidiSequence& other)
{
    copyFrom (other);
}

MidiSequence::MidiSequence (MidiSequence&& other) noexcept
{
    takeFrom (other);
}

MidiSequence& MidiSequence::operator= (const MidiSequence& other)
{
    // Without this test a self-assignment would clear the notes before copying them.
    if (this != &other)
        copyFrom (other);

    return *this;
}

MidiSequence& MidiSequence::operator= (MidiSequence&& other) noexcept
{
    if (this != &other)
        takeFrom (other);

    return *this;
}

void MidiSequence::copyFrom (const MidiSequence& other)
{
    // The array owns its notes, so each one is duplicated; shared pointers would be deleted twice.
    // The settings come last because copySettingsFrom ends in updateContent, which needs notes,
    // loops and lanes in place.
    notes.clear();

    for (auto* note : other.notes)
        notes.add (new SequenceNote (*note));

    loops = other.loops;
    lanes = other.lanes;
    copySettingsFrom (other);
}

void MidiSequence::copySettingsFrom (const MidiSequence& other)
{
    transposeAsSysEx = other.transposeAsSysEx;
    length = other.length;
    contentEnd = other.contentEnd;
    timeSignature = other.timeSignature;
    name = other.name;
    loopCount = other.loopCount;
    // Has to follow the new length, since loops are judged against it: under the old length, a
    // loop that happens to span it would be dropped.
    updateContent();
}

void MidiSequence::takeFrom (MidiSequence& other)
{
    // Clearing first means the swap hands the source an empty array. Loops and lanes are swapped
    // with their contents, so the source's are reset below; its length, name and other settings
    // stay.
    notes.clear();
    notes.swapWith (other.notes);
    loops.swapWith (other.loops);
    lanes.swapWith (other.lanes);
    copySettingsFrom (other);

    // What is left behind stays a valid, empty pattern with its full loop table.
    other.loops = emptyLoopTable();
    other.lanes.clear();
    other.updateContent();
}

void MidiSequence::updateContent()
{
    // The true asks for a stable sort. renderRow stops at the first note past its end and
    // makeLegato compares neighbours, so both depend on this order.
    NotesByStart byStart;
    notes.sort (byStart, true);

    // A note counts up to its end, a lane point with its tick: a note at 90 of length 20 and a
    // point at 100 give 110. An empty pattern gives 0, and the result may lie beyond length.
    juce::int64 end = 0;

    for (auto* note : notes)
        end = juce::jmax (end, (juce::int64) note->timestamp + note->length);

    for (const auto& lane : lanes)
        for (const auto& point : lane.points)
            end = juce::jmax (end, (juce::int64) point.timestamp);

    contentEnd = clampedToInt (end);

    if (loops.size() != numRows)
    {
        loops.resize (juce::jmin (loops.size(), numRows));

        while (loops.size() < numRows)
            loops.add ({});
    }

    // A loop over the whole length renders like no loop: with length 400, (0, 400) is reset and
    // (0, 200) stays. A later change of length does not bring the loop back.
    for (auto& loop : loops)
        if (loop.start == 0 && loop.end == length)
            loop = {};
}

void MidiSequence::setLength (int newLength)
{
    length = newLength;
    updateContent();
}

void MidiSequence::setTimeSignature (TimeSignature newTimeSignature)
{
    timeSignature = newTimeSignature;
    updateContent();
}

//==============================================================================
void MidiSequence::quantise (const GridDivision& division)
{
    if (division.ticks > 0)
    {
        const auto grid = (juce::int64) division.ticks;

        // The nearest multiple, or the nearest one within the int range when it lies beyond.
        for (auto* note : notes)
        {
            // On a grid of 24, a start at 36 is 1.5 steps and goes to 48, while 12 is 0.5 steps
            // and goes to 0. The product is taken in 64 bits: on a grid of 1000, 2147483647 first
            // gives 2147484000, and one step back gives 2147483000, which fits.
            const auto snapped = roundHalfEven ((double) note->timestamp / (double) grid) * grid;
            note->timestamp = (int) (snapped > std::numeric_limits<int>::max()   ? snapped - grid
                                     : snapped < std::numeric_limits<int>::min() ? snapped + grid
                                                                                 : snapped);
        }
    }

    updateContent();
}

void MidiSequence::makeLegato()
{
    // Walking down keeps the indices still to visit unchanged by a removal. Only neighbours are
    // compared, so the notes must already be in start order.
    for (int i = notes.size(); --i > 0;)
        if (notes.getUnchecked (i)->timestamp == notes.getUnchecked (i - 1)->timestamp)
            notes.remove (i);

    if (notes.size() >= 2)
        for (int i = 0; i < notes.size() - 1; ++i)
            notes.getUnchecked (i)->length = clampedToInt ((juce::int64) notes.getUnchecked (i + 1)->timestamp
                                                           - notes.getUnchecked (i)->timestamp);

    updateContent();
}

void MidiSequence::scaleTime (float factor)
{
    for (auto* note : notes)
    {
        note->timestamp = scaled (note->timestamp, factor);
        note->length = scaled (note->length, factor);
    }

    // Each positive bound is scaled once from its own value; an end that lies below a scaled
    // start is raised to it (and not scaled again).
    for (auto& loop : loops)
    {
        // Bounds of 0 and below pass through, among them the -1 of an empty loop. At factor 0.5
        // the loop (7, 9) gives 3.5 and 4.5, both rounded to 4, and renderRow does not repeat a
        // loop without length.
        const auto start = loop.start > 0 ? scaled (loop.start, factor) : loop.start;
        auto end = loop.end > 0 ? scaled (loop.end, factor) : loop.end;

        if (loop.start > 0 && end < start)
            end = start;

        loop = { start, end };
    }

    for (auto& lane : lanes)
        for (auto& point : lane.points)
            point.timestamp = scaled (point.timestamp, factor);

    // Scaled before updateContent, which compares the scaled loops with it.
    length = scaled (length, factor);
    updateContent();
}

void MidiSequence::removeRow (int row, bool shiftRows)
{
    for (int i = notes.size(); --i >= 0;)
        if (notes.getUnchecked (i)->number == row)
            notes.remove (i);

    if (shiftRows)
    {
        for (auto* note : notes)
            if (note->number > row)
                --note->number;

        if (isRow (row))
        {
            // Later loops move down with their notes, so the loop of row 61 becomes that of row 60
            // when 60 is removed. The empty loop added at the end keeps the table at 128 entries.
            loops.remove (row);
            loops.add ({});
        }
    }

    updateContent();
}

void MidiSequence::moveRow (int from, int to)
{
    // Gathered before any number changes, because shifted notes may take the number from and could
    // then no longer be told from the moving ones.
    juce::Array<SequenceNote*> moving;

    for (auto* note : notes)
        if (note->number == from)
            moving.add (note);

    // Moving row 2 to 5 turns rows 3, 4, 5 into 2, 3, 4; moving 5 to 2 turns 2, 3, 4 into 3, 4, 5.
    for (auto* note : notes)
    {
        if (from < to && note->number > from && note->number <= to)
            --note->number;
        else if (to < from && note->number >= to && note->number < from)
            ++note->number;
    }

    for (auto* note : moving)
        note->number = to;

    // Array::move shifts the entries between in the same way as the notes above. If either row
    // lies outside the table, only the notes move.
    if (from != to && isRow (from) && isRow (to))
        loops.move (from, to);

    updateContent();
}

int MidiSequence::compactRows()
{
    // The set holds each number once in rising order, so its index is the new row: notes on 36, 38
    // and 42 go to 0, 1 and 2. It must be complete before the first note is renumbered. Starts and
    // lengths stay, so neither the order nor the content end changes.
    juce::SortedSet<int> used;

    for (auto* note : notes)
        used.add (note->number);

    for (auto* note : notes)
        note->number = used.indexOf (note->number);

    return used.size();
}

juce::Range<int> MidiSequence::getRowRange() const
{
    if (notes.isEmpty())
        return { -1, -1 };

    // The range ends at the highest number itself, not one past it, so a single row in use gives a
    // range of length 0.
    auto lowest = notes.getFirst()->number, highest = lowest;

    for (auto* note : notes)
    {
        lowest = juce::jmin (lowest, note->number);
        highest = juce::jmax (highest, note->number);
    }

    return { lowest, highest };
}

//==============================================================================
void MidiSequence::setLoop (int row, SequenceLoop loop)
{
    if (isRow (row))
        loops.set (row, loop);

    updateContent();
}

SequenceLoop MidiSequence::getLoop (int row) const
{
    return isRow (row) && row < loops.size() ? loops.getUnchecked (row) : SequenceLoop (0, 0);
}

void MidiSequence::setLoops (const juce::Array<SequenceLoop>& table)
{
    loops = table;
    updateContent();
}

void MidiSequence::setAllLoops (SequenceLoop loop)
{
    loops.clearQuick();
    loops.insertMultiple (0, loop, numRows);
    updateContent();
}

//==============================================================================
ControllerLane MidiSequence::getLane (const ControllerLaneDescriptor& descriptor) const
{
    // With several matching lanes on different channels, the first in the list wins. storeLane
    // does compare the channel.
    for (const auto& lane : lanes)
        if (lane.descriptor.kind == descriptor.kind
            && (descriptor.kind != ControllerLaneDescriptor::controller || lane.descriptor.number == descriptor.number))
            return lane;

    return ControllerLane (descriptor);
}

void MidiSequence::storeLane (const ControllerLane& lane)
{
    const auto& wanted = lane.descriptor;

    for (auto& existing : lanes)
    {
        const auto& d = existing.descriptor;

        if (d.kind == wanted.kind && d.channel == wanted.channel
            && (wanted.kind != ControllerLaneDescriptor::controller || d.number == wanted.number))
        {
            existing = lane;
            updateContent();
            return;
        }
    }

    lanes.add (lane);
    updateContent();
}

void MidiSequence::copyLanePoints (int sourceIndex, int destinationIndex)
{
    if (! juce::isPositiveAndBelow (sourceIndex, lanes.size()) || ! juce::isPositiveAndBelow (destinationIndex, lanes.size()))
        return;

    lanes.getReference (destinationIndex).points = lanes.getReference (sourceIndex).points;
    updateContent();
}

void MidiSequence::setLaneDescriptor (int laneIndex, const ControllerLaneDescriptor& descriptor)
{
    if (! juce::isPositiveAndBelow (laneIndex, lanes.size()))
        return;

    auto& lane = lanes.getReference (laneIndex);
    // Read before the descriptor is replaced, as only a change of kind converts the values.
    const auto oldKind = lane.descriptor.kind;
    lane.descriptor = descriptor;

    if (descriptor.kind != oldKind)
    {
        for (auto& point : lane.points)
        {
            // 16383 is 129 * 127, so a controller value survives the way there and back: 0, 64 and
            // 127 become -8192, 64 and 8191, and (64 + 8192) * 127 / 16383 is 64 again. The other
            // way loses detail, as the division drops the fraction: pitch bend 0 gives 63.
            const auto v = (juce::int64) point.value;
            const auto converted = descriptor.kind == ControllerLaneDescriptor::pitchBend ? v * 129 - 8192
                                                                                          : (v + 8192) * 127 / 16383;
            point.value = clampedToInt (converted);
        }
    }

    updateContent();
}

bool MidiSequence::lanesMatch (const MidiSequence& other) const
{
    // Run in both directions, since one alone would miss extra lanes in the other sequence. Order
    // and duplicates do not count: lanes A, A, B match B, A.
    auto everyLaneIn = [] (const juce::Array<ControllerLane>& these, const juce::Array<ControllerLane>& those)
    {
        for (const auto& lane : these)
        {
            const auto text = textOf (lane.toValueTree());

            if (! std::any_of (those.begin(), those.end(), [&] (const ControllerLane& l) { return textOf (l.toValueTree()) == text; }))
                return false;
        }

        return true;
    };

    return everyLaneIn (lanes, other.lanes) && everyLaneIn (other.lanes, lanes);
}

bool MidiSequence::operator== (const MidiSequence& other) const
{
    if (notes.size() != other.notes.size() || loops != other.loops || length != other.length
        || timeSignature != other.timeSignature || name != other.name || loopCount != other.loopCount)
        return false;

    // Compared by index, so both sequences should be in start order; the XML of the whole patterns
    // is built only if these cheaper tests agree.
    for (int i = 0; i < notes.size(); ++i)
        if (*notes.getUnchecked (i) != *other.notes.getUnchecked (i))
            return false;

    return textOf (toValueTree()) == textOf (other.toValueTree());
}
} // namespace tovi
