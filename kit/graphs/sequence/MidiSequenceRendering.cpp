// Rendering of a sequence to MIDI (timestamps in ticks) and the kit's own system-exclusive
// messages: the loop-count marker and transposed notes.

#include "kit/graphs/sequence/MidiSequence.h"

#include <vector>

namespace tovi
{
namespace
{
    constexpr juce::uint8 sysExStart = 0xf0, sysExEnd = 0xf7;
    constexpr juce::uint8 loopCountTag = 0x2a, transposedNoteOnTag = 0x44, transposedNoteOffTag = 0x45;

    int clampToInt (juce::int64 value) noexcept
    {
        return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(),
                                   (juce::int64) std::numeric_limits<int>::max(), value);
    }

    // MIDI data bytes hold 7 bits, so other values are limited, not wrapped: 130 gives 127 and -5
    // gives 0. The 64-bit parameter leaves room for an added offset.
    juce::uint8 dataByte (juce::int64 value) noexcept
    {
        return (juce::uint8) juce::jlimit ((juce::int64) 0, (juce::int64) 127, value);
    }

    int midiChannel (int channel) noexcept
    {
        return juce::jlimit (1, 16, channel);
    }

    /** JUCE's nextInt over (lowest, highest + 1), where an empty range gives lowest; every call
        takes one draw from the generator.
    */
    int drawBetween (juce::Random& random, int lowest, int highest)
    {
        // Both ends count: 60 to 64 has a span of 5, and nextInt (5) adds 0 to 4. 64 bits are
        // needed because highest + 1 can overflow int.
        const auto span = juce::jmin ((juce::int64) highest + 1 - lowest, (juce::int64) std::numeric_limits<int>::max());

        if (span <= 0)
        {
            // Drawn and thrown away, so an empty range does not shift the values drawn after it.
            random.nextInt();
            return lowest;
        }

        return clampToInt (lowest + (juce::int64) random.nextInt ((int) span));
    }

    juce::MidiMessage at (juce::MidiMessage message, juce::int64 tick)
    {
        message.setTimeStamp ((double) tick);
        return message;
    }
} // namespace

//==============================================================================
juce::MidiMessageSequence MidiSequence::toMidiMessages() const
{
    juce::MidiMessageSequence result;
    addLoopCountMarker (result, loopCount);

    // Seeded from the clock, so two renders can differ. The rows share this generator and draw
    // from it in rising order.
    juce::Random random (juce::Time::currentTimeMillis());

    if (! notes.isEmpty())
    {
        for (int row = 0; row < numRows; ++row)
        {
            juce::MidiMessageSequence rowEvents;
            renderRow (rowEvents, row, random);

            if (rowEvents.getNumEvents() > 0)
                result.addSequence (rowEvents, 0.0);
        }
    }

    // Links note-ons to their note-offs. The lanes add no notes and can follow without a second
    // pass; notes sent as system-exclusive bytes are not note-ons to JUCE and stay unlinked.
    result.updateMatchedPairs();

    for (const auto& lane : lanes)
        renderLane (result, lane);

    // Note-offs can fall on the length itself. addEvent inserts after events of the same time, so
    // adding the end of track last puts it behind them.
    result.addEvent (juce::MidiMessage::endOfTrack(), (double) length);
    return result;
}

void MidiSequence::renderRow (juce::MidiMessageSequence& out, int row, juce::Random& random) const
{
    if (! juce::isPositiveAndBelow (row, numRows))
        return;

    const auto loop = getLoop (row);
    const auto total = (juce::int64) length;
    // A loop end within the length also ends the first pass. With length 400 and loop (100, 200),
    // a note at 50 sounds once, one at 120 sounds again at 220 and 320, and one at 180 with length
    // 50 is cut to 20.
    const auto renderEnd = loop.end != -1 && loop.end <= length ? (juce::int64) loop.end : total;

    std::vector<Occurrence> occurrences;

    for (auto* note : notes)
    {
        // Stopping here needs the notes in start order, as updateContent leaves them.
        if (note->timestamp > renderEnd)
            break;

        if (note->number != row)
            continue;

        const auto cut = juce::jmin ((juce::int64) note->length, renderEnd - note->timestamp);
        occurrences.push_back ({ note, note->timestamp, note->length > cut ? (int) cut : note->length });
    }

    // The looped part repeats up to the length. A loop without length (or ending before its
    // start) never reaches it and is not repeated.
    if (! occurrences.empty() && loop.start != -1 && loop.end != -1)
    {
        const auto loopStart = (juce::int64) loop.start;
        const auto period = (juce::int64) loop.end - loop.start;

        if (period > 0)
        {
            // Copied out first because occurrences grows below, and adding to a vector while
            // iterating over it can invalidate the iterators. The second value is the distance
            // from the loop start.
            std::vector<std::pair<Occurrence, juce::int64>> body;

            for (const auto& occurrence : occurrences)
                if (occurrence.start >= loopStart)
                    body.push_back ({ occurrence, occurrence.start - loopStart });

            for (auto g = loopStart + period; g < total && ! body.empty(); g += period)
            {
                for (const auto& [occurrence, offset] : body)
                {
                    const auto u = g + offset;

                    if (u < total)
                        occurrences.push_back ({ occurrence.note, (int) u, (int) juce::jmin ((juce::int64) occurrence.length, total - u) });
                }
            }
        }
    }

    for (const auto& occurrence : occurrences)
    {
        const auto& note = *occurrence.note;

        // nextInt (100) gives 0 to 99, so chance 100 always sounds and 0 never does. Each repeat
        // of a loop is an occurrence of its own and draws anew, so the passes can differ.
        if (random.nextInt (100) >= note.chance)
            continue;

        // Draw order: chance (above), velocity, transposition, octave.
        const auto velocity = (int) dataByte (drawBetween (random, note.velocityMin, note.velocityMax));
        const auto transposition = drawBetween (random, note.transposeMin, note.transposeMax);
        const auto octaves = drawBetween (random, note.octaveMin, note.octaveMax);
        const auto semitones = clampToInt (transposition + 12 * (juce::int64) octaves);
        const auto channel = midiChannel (note.channel);
        const auto occurrenceEnd = (juce::int64) occurrence.start + occurrence.length;

        // Used for the note-on and the note-off, so both carry the same pitch. The wrapped form
        // keeps the written number and sends the semitones beside it; the plain form shifts the
        // number and wraps at 128, so 120 + 12 gives 4.
        auto transposed = [&] (juce::MidiMessage message)
        {
            if (semitones != 0 && transposeAsSysEx)
                return wrapAsTransposeSysEx (message, semitones);

            message.setNoteNumber ((int) (((juce::int64) note.number + semitones) & 0x7f));
            return message;
        };

        const auto noteOn = transposed (at (juce::MidiMessage::noteOn (channel, note.number & 0x7f, (juce::uint8) velocity),
                                            occurrence.start));
        out.addEvent (noteOn);

        auto strike = [&] (juce::int64 tick)
        {
            // The first byte shows whether the note-on was wrapped; its strikes take the same
            // form.
            if (noteOn.getRawData()[0] == sysExStart)
                addRetriggerAsSysEx (out, occurrence, velocity, semitones, (int) tick);
            else
                addRetrigger (out, noteOn, (int) tick);
        };

        if (note.repeat.mode == GridDivisionSetting::ratchet)
        {
            // At most one strike per tick of the note.
            const auto count = juce::jmin (note.repeat.value, note.length);
            // The spacing comes from the note's full length even when the occurrence is cut:
            // length 96 with 4 strikes gives a step of 24 and strikes at 24, 48 and 72 after the
            // note-on, and a cut to 50 leaves 24 and 48. jmax avoids a division by zero.
            const auto step = (float) note.length / (float) juce::jmax (1, count);

            for (int k = 1; k < count; ++k)
            {
                const auto tick = occurrence.start + (juce::int64) juce::roundToInt ((float) k * step);

                if (tick >= total || tick >= occurrenceEnd)
                    break;

                strike (tick);
            }
        }
        else if (note.repeat.mode == GridDivisionSetting::divisionRepeat && note.repeat.division.ticks > 0)
        {
            // Strikes stay inside the occurrence, so each is ended by the note-off below.
            const auto step = (juce::int64) note.repeat.division.ticks;

            // The first strike comes one step after the note-on: start 10, end 82 and step 24 give
            // 34 and 58, while 82 itself is left to the note-off.
            for (auto tick = occurrence.start + step; tick < occurrenceEnd && tick < total; tick += step)
                strike (tick);
        }

        out.addEvent (transposed (at (juce::MidiMessage::noteOff (channel, note.number & 0x7f), occurrenceEnd)));
    }
}

void MidiSequence::addRetrigger (juce::MidiMessageSequence& out, const juce::MidiMessage& noteOn, int tick)
{
    // The note-off has to be added first: events on one tick keep the order of adding, and the
    // other way round it would end the new strike at once. The number taken from the note-on is
    // already transposed.
    const auto channel = midiChannel (noteOn.getChannel());
    out.addEvent (at (juce::MidiMessage::noteOff (channel, noteOn.getNoteNumber(), (juce::uint8) 0), tick));
    out.addEvent (at (juce::MidiMessage::noteOn (channel, noteOn.getNoteNumber(), noteOn.getVelocity()), tick));
}

void MidiSequence::addRetriggerAsSysEx (juce::MidiMessageSequence& out, const Occurrence& occurrence, int velocity,
                                        int semitones, int tick)
{
    const auto channel = midiChannel (occurrence.note->channel);
    // The untransposed number is sent, since the message carries the semitones separately.
    const auto number = occurrence.note->number & 0x7f;

    out.addEvent (wrapAsTransposeSysEx (at (juce::MidiMessage::noteOff (channel, number, (juce::uint8) 0), tick), semitones));
    out.addEvent (wrapAsTransposeSysEx (at (juce::MidiMessage::noteOn (channel, number, dataByte (velocity)), tick), semitones));
}

//==============================================================================
void MidiSequence::renderLane (juce::MidiMessageSequence& out, const ControllerLane& lane) const
{
    const auto& points = lane.points;

    if (points.isEmpty())
        return;

    // Flattening turns the curves into straight pieces with x in ticks and y in values. Pieces and
    // points are only walked forward along with the tick, which needs the points in tick order.
    const auto path = lane.getPath();
    juce::PathFlatteningIterator piece (path);
    bool havePiece = false, pathEnded = false;
    float x1 = 0.0f, y1 = 0.0f, x2 = 0.0f, y2 = 0.0f;

    const auto first = points.getFirst();
    const auto last = points.getLast();
    int next = 0;
    std::optional<int> lastSent;

    // The events go to a sequence of their own first and are merged at the end: the same order
    // as adding each one after the events already on its tick, without a search per event.
    juce::MidiMessageSequence events;
    auto send = [&] (int value, int tick) { addLaneValue (events, lane.descriptor, value, tick, lastSent); };

    for (int tick = 0; tick < length; ++tick)
    {
        while (next < points.size() && points.getReference (next).timestamp < tick)
            ++next;

        // Outside the points the nearest value holds. addLaneValue drops repeated values, so such
        // a stretch adds at most one event.
        if (tick < first.timestamp)
        {
            send (first.value, tick);
        }
        else if (tick > last.timestamp)
        {
            send (last.value, tick);
        }
        else if (next < points.size() && points.getReference (next).timestamp == tick)
        {
            // Several points on one tick form a jump: their values go out in order and the last
            // one remains. A point's own value is used here, not one read from the flattened path.
            for (; next < points.size() && points.getReference (next).timestamp == tick; ++next)
                send (points.getReference (next).value, tick);
        }
        else
        {
            while (! pathEnded && (! havePiece || x2 < (float) tick))
            {
                if (piece.next())
                {
                    x1 = piece.x1; y1 = piece.y1; x2 = piece.x2; y2 = piece.y2;
                    havePiece = true;
                }
                else
                {
                    pathEnded = true;
                }
            }

            // On a piece from (10, 0) to (20, 50), tick 14 gives 50 * 4 / 10 = 20. A piece without
            // width gives its end value, which avoids a division by zero.
            if (! havePiece)
                send (last.value, tick);
            else if (x2 > x1)
                send (juce::roundToInt (y1 + (y2 - y1) * ((float) tick - x1) / (x2 - x1)), tick);
            else
                send (juce::roundToInt (y2), tick);
        }
    }

    if (events.getNumEvents() > 0)
        out.addSequence (events, 0.0);
}

void MidiSequence::addLaneValue (juce::MidiMessageSequence& out, const ControllerLaneDescriptor& descriptor, int value,
                                 int tick, std::optional<int>& lastSent)
{
    // Any int could be a real value, so an empty optional marks that nothing has been sent yet,
    // and the first value always passes.
    if (lastSent.has_value() && *lastSent == value)
        return;

    lastSent = value;
    const auto channelNibble = midiChannel (descriptor.channel) - 1;

    // The pitch wheel sends its low 7 bits, then the high 7 with the centre at 64: value 0 gives
    // the bytes 0 and 64, -8192 gives 0 and 0, -1 gives 127 and 63, and 8191 gives 127 and 127.
    if (descriptor.kind == ControllerLaneDescriptor::controller)
        out.addEvent (juce::MidiMessage (0xb0 | channelNibble, descriptor.number & 0x7f, value & 0x7f, (double) tick));
    else if (descriptor.kind == ControllerLaneDescriptor::pitchBend)
        out.addEvent (juce::MidiMessage (0xe0 | channelNibble, value & 0x7f, ((value >> 7) + 64) & 0x7f, (double) tick));
}

//==============================================================================
void MidiSequence::renderAsync (std::function<void (juce::MidiMessageSequence)> callback) const
{
    // The copy is taken here, on the caller's thread; the sequence may change meanwhile.
    juce::Thread::launch ([copy = MidiSequence (*this), callback = std::move (callback)]
                          {
                              auto result = copy.toMidiMessages();

                              // Calling an empty std::function would throw, so without a callback
                              // the result is dropped.
                              if (callback != nullptr)
                                  callback (result);
                          });
}

//==============================================================================
void addLoopCountMarker (juce::MidiMessageSequence& out, int loopCount)
{
    // The offset of 2 lets -1 fit a data byte: -1 is sent as 1 and 3 as 5. Counts above 125 are
    // read back as 125.
    const juce::uint8 bytes[] = { sysExStart, loopCountTag, dataByte ((juce::int64) loopCount + 2), sysExEnd };
    out.addEvent (juce::MidiMessage (bytes, (int) sizeof (bytes), 0.0));
}

int readLoopCountMarker (juce::MidiMessageSequence& sequence, bool remove)
{
    for (int i = 0; i < sequence.getNumEvents(); ++i)
    {
        const auto& message = sequence.getEventPointer (i)->message;

        if (message.isSysEx() && message.getRawDataSize() == 4 && message.getSysExData()[0] == loopCountTag)
        {
            // Taken before the event is deleted, because message refers to data inside that event.
            const auto loopCount = (int) message.getSysExData()[1] - 2;

            if (remove)
                sequence.deleteEvent (i, false);

            return loopCount;
        }
    }

    return -1;
}

juce::MidiMessage wrapAsTransposeSysEx (const juce::MidiMessage& message, int semitones)
{
    if (message.getRawDataSize() < 1 || message.getRawData()[0] >= 0xa0 || ! message.isNoteOnOrOff())
        return message;

    // The offset of 100 keeps -100 to 27 semitones intact: -5 is sent as 95, while 30 is limited
    // to 127 and comes back as 27. JUCE's isNoteOn is false at velocity 0, so such a message gets
    // the note-off tag.
    const juce::uint8 bytes[] = { sysExStart,
                                  message.isNoteOn() ? transposedNoteOnTag : transposedNoteOffTag,
                                  dataByte (message.getChannel()),
                                  dataByte (message.getNoteNumber()),
                                  dataByte (message.getVelocity()),
                                  dataByte ((juce::int64) semitones + 100),
                                  sysExEnd };

    return juce::MidiMessage (bytes, (int) sizeof (bytes), message.getTimeStamp());
}

juce::MidiMessage unwrapTransposeSysEx (const juce::MidiMessage& message, int& semitones)
{
    if (! message.isSysEx())
        return message;

    const auto* data = message.getSysExData();
    const auto size = message.getSysExDataSize();

    // The size leaves out F0 and F7, so the 7-byte message counts 5. Testing it first keeps the
    // reads of data within bounds.
    if (size != 5 || (data[0] != transposedNoteOnTag && data[0] != transposedNoteOffTag))
        return message;

    semitones = (int) data[4] - 100;

    // Limits each byte to what JUCE accepts for a note message: a channel byte of 0 becomes
    // channel 1, and one of 20 becomes 16.
    const auto channel = juce::jlimit (1, 16, (int) data[1]);
    const auto number = data[2] & 0x7f;
    const auto velocity = (juce::uint8) juce::jmin (127, (int) data[3]);

    auto result = data[0] == transposedNoteOnTag ? juce::MidiMessage::noteOn (channel, number, velocity)
                                                 : juce::MidiMessage::noteOff (channel, number, velocity);
    result.setTimeStamp (message.getTimeStamp());
    return result;
}

int getSequenceEndTick (const juce::MidiMessageSequence& sequence)
{
    for (const auto* event : sequence)
        if (event->message.isEndOfTrackMetaEvent())
            return juce::roundToInt (event->message.getTimeStamp());

    // Without events there is no last index to read. Otherwise the last event is the latest, as
    // the sequence is kept in time order.
    if (sequence.getNumEvents() == 0)
        return 0;

    return juce::roundToInt (sequence.getEventPointer (sequence.getNumEvents() - 1)->message.getTimeStamp());
}
} // namespace tovi
