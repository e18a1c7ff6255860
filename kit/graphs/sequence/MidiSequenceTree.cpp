// The stored form of a sequence: a "sequence" value tree with "notes", "loops" and
// "controllers" children. Reading never fails: wrong types give defaults, missing
// properties their default values.

#include "kit/graphs/sequence/MidiSequence.h"

namespace tovi
{
namespace
{
namespace Tree
{
    // These strings are the stored format. Writing and reading share them, so changing one makes
    // trees saved earlier read as if that property or child were missing. The nested namespace
    // keeps names such as number, length and name apart from the class members of the same name
    // used in the functions below.
    const juce::Identifier sequence { "sequence" }, notes { "notes" }, note { "note" }, mods { "mods" },
        loops { "loops" }, loop { "loop" }, controllers { "controllers" }, controller { "controller" },
        controllerType { "controller_type" }, points { "points" }, point { "point" };

    const juce::Identifier length { "length" }, numerator { "time_signature_numerator" },
        denominator { "time_signature_denominator" }, name { "name" }, loopCount { "loop_count" };

    const juce::Identifier number { "number" }, velocityMin { "velocity_min" }, velocityMax { "velocity_max" },
        timestamp { "timestamp" }, channel { "channel" }, chance { "chance" }, transposeMin { "transpose_min" },
        transposeMax { "transpose_max" }, octaveMin { "octave_min" }, octaveMax { "octave_max" },
        repeatStyle { "repeat_style" }, repeatCount { "repeat_count" };

    const juce::Identifier row { "row" }, start { "start" }, end { "end" }, type { "type" }, value { "value" },
        curve { "curve" }, shape { "shape" };
} // namespace Tree

    // The default covers a missing property only. A property that is present but holds text that
    // is not a number converts to 0, whatever default was passed.
    int readInt (const juce::ValueTree& tree, const juce::Identifier& property, int defaultValue)
    {
        return (int) tree.getProperty (property, defaultValue);
    }
} // namespace

//==============================================================================
juce::ValueTree SequenceNote::toValueTree() const
{
    juce::ValueTree tree (Tree::note);
    tree.setProperty (Tree::number, number, nullptr);
    tree.setProperty (Tree::velocityMin, velocityMin, nullptr);
    tree.setProperty (Tree::velocityMax, velocityMax, nullptr);
    tree.setProperty (Tree::timestamp, timestamp, nullptr);
    tree.setProperty (Tree::length, length, nullptr);
    tree.setProperty (Tree::channel, 1, nullptr);

    // Optional settings are gathered in their own child first. It joins the note only when
    // something was put in it, so a plain note stays a single node without children.
    juce::ValueTree modifications (Tree::mods);

    // 100 is what reading assumes when the property is absent, so only lower values need storing.
    if (chance < 100)
        modifications.setProperty (Tree::chance, chance, nullptr);

    // Both ends are written as soon as one differs from 0: a range of 0 to 7 stores the 0 as well.
    if (transposeMin != 0 || transposeMax != 0)
    {
        modifications.setProperty (Tree::transposeMin, transposeMin, nullptr);
        modifications.setProperty (Tree::transposeMax, transposeMax, nullptr);
    }

    if (octaveMin != 0 || octaveMax != 0)
    {
        modifications.setProperty (Tree::octaveMin, octaveMin, nullptr);
        modifications.setProperty (Tree::octaveMax, octaveMax, nullptr);
    }

    // With mode none the repeat value is not stored either, so a value left over from an earlier
    // mode does not survive a save and load.
    if (repeat.mode != GridDivisionSetting::none)
    {
        modifications.setProperty (Tree::repeatStyle, repeat.mode, nullptr);
        modifications.setProperty (Tree::repeatCount, repeat.value, nullptr);
    }

    if (modifications.getNumProperties() > 0)
        tree.appendChild (modifications, nullptr);

    return tree;
}

// Builds a note from the properties written by toValueTree(). A tree of another type, including an
// invalid one, gives a note with zero pitch, velocities, time and length instead of an error, so
// callers that must tell the two apart have to check the type themselves.
SequenceNote SequenceNote::fromValueTree (const juce::ValueTree& tree)
{
    if (! tree.hasType (Tree::note))
        return { 0, { 0, 0 }, 0, 0, 0 };

    // The minimum is read first because it is the floor for the maximum, which keeps min <= max.
    // Stored values 90 and 40 become 90 and 90, and a minimum of 64 without a maximum becomes 64
    // and 64.
    const auto velocityMin = readInt (tree, Tree::velocityMin, 0);
    SequenceNote note (readInt (tree, Tree::number, 0),
                       { velocityMin, juce::jmax (velocityMin, readInt (tree, Tree::velocityMax, 0)) },
                       readInt (tree, Tree::timestamp, 0),
                       readInt (tree, Tree::length, 0),
                       readInt (tree, Tree::channel, 1));

    // An absent child comes back as an invalid tree, and the note then keeps the values its
    // constructor gave it.
    const auto modifications = tree.getChildWithName (Tree::mods);

    if (modifications.isValid())
    {
        // The two ranges follow the velocity rule: the lower end is kept and the upper end is
        // raised if needed. A minimum of 3 with no maximum gives 3 to 3, while -12 and -7 stay as
        // they are. Chance and repeat are taken over without a range check.
        note.transposeMin = readInt (modifications, Tree::transposeMin, 0);
        note.transposeMax = juce::jmax (note.transposeMin, readInt (modifications, Tree::transposeMax, 0));
        note.octaveMin = readInt (modifications, Tree::octaveMin, 0);
        note.octaveMax = juce::jmax (note.octaveMin, readInt (modifications, Tree::octaveMax, 0));
        note.chance = readInt (modifications, Tree::chance, 100);
        note.repeat = { readInt (modifications, Tree::repeatStyle, 0), readInt (modifications, Tree::repeatCount, 0) };
    }

    return note;
}

//==============================================================================
juce::ValueTree ControllerLaneDescriptor::toValueTree() const
{
    juce::ValueTree tree (Tree::controllerType);
    tree.setProperty (Tree::type, kind, nullptr);
    tree.setProperty (Tree::channel, channel, nullptr);

    // Only the controller kind stores its number. Other kinds read back as -1, even if the
    // descriptor held another number when it was saved.
    if (kind == controller)
        tree.setProperty (Tree::number, number, nullptr);

    if (name.isNotEmpty())
        tree.setProperty (Tree::name, name, nullptr);

    return tree;
}

// The caller supplies the result for a tree of the wrong type. A lane without a descriptor child
// relies on this: it passes its own default descriptor and gets it back.
ControllerLaneDescriptor ControllerLaneDescriptor::fromValueTree (const juce::ValueTree& tree,
                                                                  const ControllerLaneDescriptor& unchanged)
{
    if (! tree.hasType (Tree::controllerType))
        return unchanged;

    return { readInt (tree, Tree::type, pitchBend), readInt (tree, Tree::number, -1), readInt (tree, Tree::channel, 1),
             tree.getProperty (Tree::name, juce::String()).toString() };
}

juce::ValueTree ControllerLane::toValueTree() const
{
    juce::ValueTree tree (Tree::controller);
    tree.appendChild (descriptor.toValueTree(), nullptr);

    juce::ValueTree pointTrees (Tree::points);

    for (const auto& p : points)
    {
        juce::ValueTree pointTree (Tree::point);
        pointTree.setProperty (Tree::timestamp, p.timestamp, nullptr);
        pointTree.setProperty (Tree::value, p.value, nullptr);
        // A var holds floating-point values as double. Widening the float and narrowing it again
        // on reading returns exactly the same value.
        pointTree.setProperty (Tree::curve, (double) p.curve, nullptr);
        pointTree.setProperty (Tree::shape, p.shape, nullptr);
        pointTrees.appendChild (pointTree, nullptr);
    }

    if (pointTrees.getNumChildren() > 0)
        tree.appendChild (pointTrees, nullptr);

    return tree;
}

ControllerLane ControllerLane::fromValueTree (const juce::ValueTree& tree)
{
    ControllerLane lane;

    if (! tree.hasType (Tree::controller))
        return lane;

    lane.descriptor = ControllerLaneDescriptor::fromValueTree (tree.getChildWithName (Tree::controllerType), lane.descriptor);

    // All children are walked, so the points of several point lists are joined in tree order. They
    // are neither sorted nor checked for duplicate timestamps.
    for (const auto& child : tree)
    {
        if (! child.hasType (Tree::points))
            continue;

        // The type of each entry is not tested: whatever the list contains becomes a point, with 0
        // for properties it lacks.
        for (const auto& pointTree : child)
        {
            CurvePoint p;
            p.timestamp = readInt (pointTree, Tree::timestamp, 0);
            p.value = readInt (pointTree, Tree::value, 0);
            p.curve = (float) (double) pointTree.getProperty (Tree::curve, 0.0);
            p.shape = readInt (pointTree, Tree::shape, 0);
            lane.points.add (p);
        }
    }

    return lane;
}

//==============================================================================
juce::ValueTree MidiSequence::toValueTree() const
{
    juce::ValueTree tree (Tree::sequence);
    tree.setProperty (Tree::length, length, nullptr);
    tree.setProperty (Tree::numerator, timeSignature.numerator, nullptr);
    tree.setProperty (Tree::denominator, timeSignature.denominator, nullptr);

    if (name.isNotEmpty())
        tree.setProperty (Tree::name, name, nullptr);

    // -1 is the value reading falls back to, so it can be left out.
    if (loopCount != -1)
        tree.setProperty (Tree::loopCount, loopCount, nullptr);

    juce::ValueTree noteTrees (Tree::notes);

    for (auto* note : notes)
        noteTrees.appendChild (note->toValueTree(), nullptr);

    if (noteTrees.getNumChildren() > 0)
        tree.appendChild (noteTrees, nullptr);

    juce::ValueTree loopTrees (Tree::loops);

    // Empty loops are skipped, so a loop's place in the tree is not its row. The row is therefore
    // stored with it: with loops in rows 0 and 2 only, the second entry carries row 2 and goes
    // back there on reading.
    for (int row = 0; row < loops.size(); ++row)
    {
        const auto& loop = loops.getReference (row);

        if (loop.isEmpty())
            continue;

        juce::ValueTree loopTree (Tree::loop);
        loopTree.setProperty (Tree::row, row, nullptr);
        loopTree.setProperty (Tree::start, loop.start, nullptr);
        loopTree.setProperty (Tree::end, loop.end, nullptr);
        loopTrees.appendChild (loopTree, nullptr);
    }

    if (loopTrees.getNumChildren() > 0 || loopTrees.getNumProperties() > 0)
        tree.appendChild (loopTrees, nullptr);

    juce::ValueTree laneTrees (Tree::controllers);

    for (const auto& lane : lanes)
        laneTrees.appendChild (lane.toValueTree(), nullptr);

    // Unlike the notes and loops children, this one is appended even when it has no lanes.
    tree.appendChild (laneTrees, nullptr);
    return tree;
}

MidiSequence MidiSequence::fromValueTree (const juce::ValueTree& tree)
{
    MidiSequence sequence;

    if (! tree.hasType (Tree::sequence))
        return sequence;

    // Absent signature fields read as 0, which the check below turns into "keep the default".
    const auto storedLength = readInt (tree, Tree::length, 0);
    const auto numerator = readInt (tree, Tree::numerator, 0);
    const auto denominator = readInt (tree, Tree::denominator, 0);
    sequence.name = tree.getProperty (Tree::name, juce::String()).toString();
    sequence.loopCount = readInt (tree, Tree::loopCount, -1);

    // The signature is replaced as a whole or not at all. A stored 3 over 0 leaves the default in
    // place, which also keeps a zero denominator out of the beat length division.
    if (numerator > 0 && denominator > 0)
        sequence.timeSignature = { numerator, denominator };

    // The new sequence's own notes and loops are reset before the stored ones are added, so
    // default content does not mix with what the tree holds.
    sequence.notes.clear();
    sequence.setLength (storedLength);
    sequence.setAllLoops ({});

    // An absent notes child is an invalid tree, and looping over it does nothing. A child of
    // another type inside it still adds a note, the zero one from SequenceNote::fromValueTree().
    for (const auto& noteTree : tree.getChildWithName (Tree::notes))
        sequence.notes.add (new SequenceNote (SequenceNote::fromValueTree (noteTree)));

    juce::Array<ControllerLane> readLanes;

    // Every loops or controllers child found here is read, whereas only the first notes child was.
    for (const auto& child : tree)
    {
        if (child.hasType (Tree::loops))
        {
            for (const auto& loopTree : child)
            {
                // A loop that ends before it starts becomes one of zero length at its start: 960
                // to 480 turns into 960 to 960.
                const auto end = readInt (loopTree, Tree::end, 0);
                const auto start = readInt (loopTree, Tree::start, 0);
                const auto row = readInt (loopTree, Tree::row, 0);
                sequence.setLoop (row, { start, juce::jmax (start, end) });
            }
        }
        else if (child.hasType (Tree::controllers))
        {
            for (const auto& laneTree : child)
                readLanes.add (ControllerLane::fromValueTree (laneTree));
        }
    }

    // Lanes are set in one go after the walk, and updateContent() follows once notes, loops and
    // lanes are all in place.
    sequence.lanes = readLanes;
    sequence.updateContent();
    return sequence;
}
} // namespace tovi
