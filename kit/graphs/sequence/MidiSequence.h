#pragma once

// The kit's MIDI pattern: notes in rows (a row is a MIDI note number), one loop per row and
// controller lanes, stored as a value tree and rendered to MIDI. A plain value type without
// user interface or threads of its own; juce_graphics is used for its geometry only (the
// curve of a lane is a juce::Path).

#include "kit/graphs/sequence/MusicalTime.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <optional>
#include <utility>

namespace tovi
{
/** How a note repeats inside its own length. */
struct GridDivisionSetting
{
    enum Mode
    {
        none = 0,
        divisionRepeat = 1, ///< struck again every `division`; `value` holds the division's id
        ratchet = 2         ///< split into `value` equal strikes
    };

    GridDivisionSetting() = default;

    /** Mode 0 forces the value to 0; mode 1 looks the division up by the value (its id). */
    GridDivisionSetting (int modeToUse, int valueToUse);

    int mode = none;
    int value = 0;
    GridDivision division;
};

/** One note of a sequence with its randomisation and repeat. */
struct SequenceNote
{
    SequenceNote (int number, std::pair<int, int> velocityRange, int timestamp, int length, int channel);

    /** A "note" tree with a "mods" child when any modification differs from its default. The
        channel is not stored.
    */
    juce::ValueTree toValueTree() const;

    /** Reads a "note" tree; a tree of another type gives an empty note on channel 0. */
    static SequenceNote fromValueTree (const juce::ValueTree&);

    /** Compares the XML text of the two trees (so the channel takes no part). */
    bool operator== (const SequenceNote& other) const;
    bool operator!= (const SequenceNote& other) const { return ! operator== (other); }

    int chance = 100;
    int transposeMin = 0, transposeMax = 0;
    int octaveMin = 0, octaveMax = 0;
    int velocityMin = 0, velocityMax = 0;
    int number = 0;
    int timestamp = 0;
    int length = 0;
    int channel = 1;
    GridDivisionSetting repeat;
};

/** The loop range of a row, in ticks; (-1, -1) is no loop. */
struct SequenceLoop
{
    SequenceLoop() = default;
    SequenceLoop (int startTick, int endTick) noexcept : start (startTick), end (endTick) {}

    bool isEmpty() const noexcept { return start == -1 && end == -1; }

    bool operator== (const SequenceLoop& other) const noexcept { return start == other.start && end == other.end; }
    bool operator!= (const SequenceLoop& other) const noexcept { return ! operator== (other); }

    int start = -1;
    int end = -1;
};

/** A point of a controller lane: the segment that ends here has the point's tension and shape. */
struct CurvePoint
{
    enum Shape
    {
        line = 0,
        quadratic = 1,
        cubic = 2
    };

    /** The first (or, with second, the second) control point of the segment from previous to
        this point, rounded to whole ticks and values.
    */
    juce::Point<int> getControlPoint (const CurvePoint& previous, bool second) const;

    bool operator== (const CurvePoint& other) const noexcept
    {
        return timestamp == other.timestamp && value == other.value && curve == other.curve && shape == other.shape;
    }

    bool operator!= (const CurvePoint& other) const noexcept { return ! operator== (other); }

    int timestamp = 0;
    int value = 0;     ///< 0..127 on a controller lane, -8192..8191 on a pitch-bend lane
    float curve = 0.5f; ///< 0..1; 0.5 is straight
    int shape = line;
};

/** What a lane automates. */
struct ControllerLaneDescriptor
{
    enum Kind
    {
        controller = 0,
        pitchBend = 1
    };

    ControllerLaneDescriptor() = default;
    ControllerLaneDescriptor (int kindToUse, int numberToUse, int channelToUse, juce::String nameToUse = {})
        : kind (kindToUse), number (numberToUse), channel (channelToUse), name (std::move (nameToUse)) {}

    /** The name, or "CC n - controller name", or "Pitch Bend", plus " (Ch: n)" above channel 1. */
    juce::String getDisplayName() const;

    juce::ValueTree toValueTree() const;

    /** Reads a "controller_type" tree; a tree of another type gives `unchanged`. */
    static ControllerLaneDescriptor fromValueTree (const juce::ValueTree&, const ControllerLaneDescriptor& unchanged);

    int kind = pitchBend;
    int number = -1;
    int channel = 1;
    juce::String name;
};

/** Controller-change or pitch-bend automation: points in tick order (kept so by their editor). */
struct ControllerLane
{
    /** Controller 1 on channel 1, no points. */
    ControllerLane();
    explicit ControllerLane (ControllerLaneDescriptor);

    /** The curve in (tick, value) space: level from tick 0 to the first point, then one
        segment per point. Empty without points.
    */
    juce::Path getPath() const;

    const ControllerLaneDescriptor& getDescriptor() const noexcept { return descriptor; }
    void setDescriptor (ControllerLaneDescriptor newDescriptor) { descriptor = std::move (newDescriptor); }
    void setName (const juce::String& newName) { descriptor.name = newName; }

    juce::ValueTree toValueTree() const;

    /** Reads a "controller" tree; a tree of another type gives the default lane. */
    static ControllerLane fromValueTree (const juce::ValueTree&);

    juce::Array<CurvePoint> points;
    ControllerLaneDescriptor descriptor;
};

/** The kit's MIDI pattern. Callers may change the members directly and then call
    updateContent; every function below keeps the invariants itself.
*/
class MidiSequence
{
public:
    static constexpr int numRows = 128;

    MidiSequence();
    MidiSequence (const MidiSequence&);
    MidiSequence (MidiSequence&&) noexcept;
    MidiSequence& operator= (const MidiSequence&);
    MidiSequence& operator= (MidiSequence&&) noexcept;
    ~MidiSequence() = default;

    //==============================================================================
    /** Sorts the notes by start (keeping the order of notes on one tick), recomputes the content
        end and drops loops that span exactly the whole length.
    */
    void updateContent();

    int getLength() const noexcept { return length; }
    void setLength (int newLength);
    const TimeSignature& getTimeSignature() const noexcept { return timeSignature; }
    void setTimeSignature (TimeSignature newTimeSignature);
    const juce::String& getName() const noexcept { return name; }
    void setName (const juce::String& newName) { name = newName; }
    int getLoopCount() const noexcept { return loopCount; }
    void setLoopCount (int newLoopCount) noexcept { loopCount = newLoopCount; }
    int getContentEnd() const noexcept { return contentEnd; }
    juce::Array<int> getBarStartTicks() const { return timeSignature.getBarStartTicks (length); }
    juce::Array<int> getBeatStartTicks() const { return timeSignature.getBeatStartTicks (length); }

    //==============================================================================
    /** Moves every note start to the nearest multiple of the division (halves to even), or to
        the nearest one within the int range where that lies beyond it.
    */
    void quantise (const GridDivision&);
    /** Keeps the first of the notes on each tick and lets every note but the last last until the
        next (at most the int range).
    */
    void makeLegato();
    /** Scales every time by the factor (rounded, halves to even). */
    void scaleTime (float factor);
    /** Deletes a row's notes; with shiftRows, the rows above and their loops move down by one. */
    void removeRow (int row, bool shiftRows);
    /** Moves a row's notes and loop to another row, shifting the rows between. */
    void moveRow (int from, int to);
    /** Renumbers the rows in use to 0, 1, ... in their order; returns how many there are. */
    int compactRows();
    /** The lowest and highest note number, (-1, -1) without notes. */
    juce::Range<int> getRowRange() const;

    //==============================================================================
    /** Sets a row's loop; rows outside 0..127 are ignored. */
    void setLoop (int row, SequenceLoop);
    /** A row's loop, (0, 0) outside 0..127. */
    SequenceLoop getLoop (int row) const;
    /** Replaces the table; it is cut or padded with empty loops to 128 entries. */
    void setLoops (const juce::Array<SequenceLoop>&);
    juce::Array<SequenceLoop> getLoops() const { return loops; }
    void setAllLoops (SequenceLoop);

    //==============================================================================
    /** A copy of the first lane of the descriptor's kind (and controller number); the channel is
        not compared. A new empty lane when none matches.
    */
    ControllerLane getLane (const ControllerLaneDescriptor&) const;
    /** Overwrites the lane of the same kind, channel (and controller number), else appends it. */
    void storeLane (const ControllerLane&);
    void copyLanePoints (int sourceIndex, int destinationIndex);
    /** Replaces a lane's descriptor, converting its values when the kind changes. */
    void setLaneDescriptor (int laneIndex, const ControllerLaneDescriptor&);
    /** Whether every lane of each sequence has an identical lane in the other. */
    bool lanesMatch (const MidiSequence& other) const;

    //==============================================================================
    juce::ValueTree toValueTree() const;
    static MidiSequence fromValueTree (const juce::ValueTree&);

    /** Compares notes, loops, settings and the XML text of the trees; not transposeAsSysEx. */
    bool operator== (const MidiSequence& other) const;
    bool operator!= (const MidiSequence& other) const { return ! operator== (other); }

    //==============================================================================
    /** Renders the pattern with its randomisation; timestamps are ticks. */
    juce::MidiMessageSequence toMidiMessages() const;

    /** Renders a copy on a background thread and hands the result to the callback there. When
        no thread can be started, nothing is rendered and the callback is not called.
    */
    void renderAsync (std::function<void (juce::MidiMessageSequence)> callback) const;

    /** Adds one row's note events, drawing from the generator. Rows outside 0..127 add nothing. */
    void renderRow (juce::MidiMessageSequence& out, int row, juce::Random& random) const;

    /** Adds one lane's controller-change or pitch-wheel events, one evaluation per tick. */
    void renderLane (juce::MidiMessageSequence& out, const ControllerLane& lane) const;

    /** Adds a repeat strike: a note-off and the note-on again, both at the tick. */
    static void addRetrigger (juce::MidiMessageSequence& out, const juce::MidiMessage& noteOn, int tick);

    /** A sounding instance of a note. */
    struct Occurrence
    {
        const SequenceNote* note = nullptr;
        int start = 0;
        int length = 0;
    };

    /** Adds a repeat strike of an occurrence as transposed-note system-exclusive messages. */
    static void addRetriggerAsSysEx (juce::MidiMessageSequence& out, const Occurrence&, int velocity,
                                     int semitones, int tick);

    //==============================================================================
    juce::OwnedArray<SequenceNote> notes;
    juce::Array<SequenceLoop> loops;
    juce::Array<ControllerLane> lanes;
    /** Sends transposed notes as system-exclusive note messages; never stored. */
    bool transposeAsSysEx = false;
    int length = 4 * ticksPerQuarterNote;
    int contentEnd = 0;
    TimeSignature timeSignature;
    juce::String name;
    int loopCount = -1;

private:
    static void addLaneValue (juce::MidiMessageSequence& out, const ControllerLaneDescriptor&, int value,
                              int tick, std::optional<int>& lastSent);
    void copyFrom (const MidiSequence&);
    void copySettingsFrom (const MidiSequence&);
    void takeFrom (MidiSequence&);

    JUCE_LEAK_DETECTOR (MidiSequence)
};

//==============================================================================
/** Adds the loop-count marker F0 2A (loopCount + 2) F7 at tick 0 (the count byte limited to 0..127). */
void addLoopCountMarker (juce::MidiMessageSequence&, int loopCount);

/** The loop count of the first marker, -1 without one; with remove, the marker is deleted. */
int readLoopCountMarker (juce::MidiMessageSequence&, bool remove);

/** A note-on or note-off as the 7-byte transposed-note message F0 44|45 ch n v s F7, with
    s = semitones + 100 limited to 0..127; other messages come back unchanged.
*/
juce::MidiMessage wrapAsTransposeSysEx (const juce::MidiMessage&, int semitones);

/** The note-on or note-off inside a transposed-note message, its transposition in semitones;
    other messages come back unchanged and leave semitones alone.
*/
juce::MidiMessage unwrapTransposeSysEx (const juce::MidiMessage&, int& semitones);

/** The tick of the first end-of-track event, else of the last event; 0 when empty. */
int getSequenceEndTick (const juce::MidiMessageSequence&);
} // namespace tovi
