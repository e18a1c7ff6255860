/*
 * Covers four small helpers with tables of inputs and expected results: a sample delay, a ring of
 * doubles, mid/side conversion, and version and parameter handling in a saved state tree. The
 * delay and the ring keep their contents between calls, so their tests depend on the order of
 * pushes. The mid/side and version functions are checked by their results alone, and the parameter
 * functions by what they change in a ValueTree.
 */
#include "framework/dsp/DelayLine.h"
#include "framework/dsp/MidSide.h"
#include "framework/dsp/RingBuffer.h"
#include "framework/dsp/StateMigration.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tarsik;

//==============================================================================
TEST (DelayLine, OutputIsTheInputDelayedBySizeSamples)
{
    // Output begins with as many zeros as the line is long, then the input follows. Sizes of 0 and
    // below mean no delay, so the input passes straight through.
    struct Case { int size; std::vector<double> in, out; };
    const Case cases[] = {
        { 3, { 1, 2, 3, 4, 5 }, { 0, 0, 0, 1, 2 } },
        { 1, { 1, 2, 3 }, { 0, 1, 2 } },
        { 0, { 1, 2, 3 }, { 1, 2, 3 } },
        { -4, { 7, 8 }, { 7, 8 } },
        { 2, { 1, -1, 2, -2, 3, -3, 4 }, { 0, 0, 1, -1, 2, -2, 3 } },
    };

    for (const auto& c : cases)
    {
        DelayLine line;
        line.setSize (c.size);
        std::vector<double> out;
        for (auto x : c.in)
            out.push_back (line.process (x));
        EXPECT_EQ (out, c.out) << "size " << c.size;
    }
}

TEST (DelayLine, SetSizeClearsTheLine)
{
    DelayLine line;
    line.setSize (2);
    line.process (5.0);
    line.process (6.0);
    // Setting the same size again must still clear the line. Otherwise 5.0 and 6.0 would come out
    // in place of the two zeros below.
    line.setSize (2);
    EXPECT_EQ (line.process (1.0), 0.0);
    EXPECT_EQ (line.process (1.0), 0.0);
    EXPECT_EQ (line.process (1.0), 1.0);
}

TEST (DelayLine, DelayInMillisecondsIsTruncatedToSamples)
{
    // 1 ms at 44.1 kHz is 44.1 samples and becomes 44, and 0.01 ms is 0.441 and becomes 0.
    // Negative, NaN and infinite times also give 0, so no such value reaches the size.
    struct Case { float ms, rate; int samples; };
    const Case cases[] = {
        { 10.0f, 48000.0f, 480 }, { 1.0f, 44100.0f, 44 }, { 0.01f, 44100.0f, 0 },
        { 0.0f, 48000.0f, 0 },    { -5.0f, 48000.0f, 0 }, { NAN, 48000.0f, 0 },
        { INFINITY, 48000.0f, 0 },
    };

    for (const auto& c : cases)
    {
        DelayLine line;
        line.setDelay (c.ms, c.rate);
        EXPECT_EQ (line.getSize(), c.samples) << c.ms << " ms at " << c.rate;
    }
}

//==============================================================================
TEST (RingBuffer, ReadOutsStartAtTheHeadAndWrap)
{
    // The head is the index of the first value read out. It is wrapped by the ring's length in
    // both directions: with three values, 4 becomes 1 and -1 becomes 2. An empty ring has no
    // length to wrap by and must simply give nothing.
    struct Case { std::vector<double> values; int head; std::vector<double> expected; };
    const Case cases[] = {
        { { 10, 20, 30 }, 1, { 20, 30, 10 } },
        { { 10, 20, 30 }, 0, { 10, 20, 30 } },
        { { 10, 20, 30 }, 2, { 30, 10, 20 } },
        { { 10, 20, 30 }, 4, { 20, 30, 10 } },  // wrapped into the ring
        { { 10, 20, 30 }, -1, { 30, 10, 20 } },
        { { 0.1 }, 0, { 0.1 } },
        { {}, 3, {} },
    };

    for (const auto& c : cases)
    {
        const RingBuffer ring (juce::Array<double> (c.values.data(), (int) c.values.size()), c.head);
        const auto doubles = ring.toDoubleArray();
        const auto floats = ring.toFloatArray();
        const auto buffer = ring.toAudioBuffer();

        ASSERT_EQ (doubles.size(), (int) c.expected.size());
        ASSERT_EQ (floats.size(), (int) c.expected.size());
        // Even an empty ring gives a buffer with one channel, of zero samples.
        ASSERT_EQ (buffer.getNumChannels(), 1);
        ASSERT_EQ (buffer.getNumSamples(), (int) c.expected.size());

        for (int i = 0; i < doubles.size(); ++i)
        {
            EXPECT_EQ (doubles[i], c.expected[(size_t) i]);
            // The expected value is narrowed in the same way, since 0.1 as a float differs from
            // 0.1 as a double.
            EXPECT_EQ (floats[i], (float) c.expected[(size_t) i]);
            EXPECT_EQ (buffer.getSample (0, i), (float) c.expected[(size_t) i]);
        }
    }
}

TEST (RingBuffer, PushOverwritesTheOldest)
{
    RingBuffer ring (3);
    // A new ring is already full, with zeros, so read-outs have the ring's whole length from the
    // start.
    EXPECT_EQ (ring.toDoubleArray(), juce::Array<double> ({ 0.0, 0.0, 0.0 }));

    for (auto v : { 1.0, 2.0, 3.0, 4.0 })
        ring.push (v);

    // The fourth push wraps round and replaces 1.0 in slot 0. The head then stands at slot 1, on
    // 2.0, the oldest value left and the next to be overwritten.
    EXPECT_EQ (ring.getHeadIndex(), 1);
    EXPECT_EQ (ring.toDoubleArray(), juce::Array<double> ({ 2.0, 3.0, 4.0 }));

    RingBuffer empty (0);
    // A ring of size 0 has no slot to write to, so a push must be ignored.
    empty.push (1.0);
    EXPECT_TRUE (empty.toFloatArray().isEmpty());
}

//==============================================================================
TEST (MidSide, EncodeAndDecodeRoundTrip)
{
    // Mid is half the sum and side half the difference: -0.75 and 0.25 give -0.25 and -0.5.
    // Decoding adds and subtracts them, so -0.25 + -0.5 returns the left -0.75.
    struct Case { float left, right, mid, side; };
    const Case cases[] = {
        { 1.0f, 1.0f, 1.0f, 0.0f },   { 1.0f, -1.0f, 0.0f, 1.0f }, { 0.5f, 0.0f, 0.25f, 0.25f },
        { 0.0f, 0.0f, 0.0f, 0.0f },   { -0.75f, 0.25f, -0.25f, -0.5f },
        { 0.3f, 0.7f, 0.5f, -0.2f },
    };

    for (const auto& c : cases)
    {
        float mid, side, left, right;
        encodeMidSide (c.left, c.right, mid, side);
        EXPECT_FLOAT_EQ (mid, c.mid);
        EXPECT_FLOAT_EQ (side, c.side);

        decodeMidSide (mid, side, left, right);
        // Values such as 0.3 and 0.7 have no exact float form, so the way back is allowed a tiny
        // rounding error.
        EXPECT_NEAR (left, c.left, 1.0e-7f);
        EXPECT_NEAR (right, c.right, 1.0e-7f);
    }
}

//==============================================================================
TEST (StateVersion, NewerAndOlder)
{
    struct Case { const char* a; const char* b; bool newer, older; };
    const Case cases[] = {
        { "1.6.0", "0.9.1", true, false },
        { "0.9.1", "0.9.1", false, false },
        { "1.6", "0.9.1", false, true },
        { "", "1.0.0", true, false },
        { "1.0.0", "", true, false },
        { "0.9.0", "0.9.1", false, true },
        { "nover", "0.9.1", false, true },
        { "1.0.0", "0.9.1", true, false },
        { "0.10.0", "0.9.1", true, false },   // parts compare as numbers, not text
        { "0.9.10", "0.9.9", true, false },
        { "1.0.0.0", "0.9.1", false, true },
        { "2.0.0", "10.0.0", false, true },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (isNewerVersion (c.a, c.b), c.newer) << c.a << " vs " << c.b;
        EXPECT_EQ (isOlderVersion (c.a, c.b), c.older) << c.a << " vs " << c.b;
    }
}

TEST (StateVersion, ParameterNodes)
{
    juce::ValueTree state ("zorv");
    addParameterNode (state, "q", "0.707");
    addParameterNode (state, "gain", "3");
    addParameterNode (state, "q", "9");  // a second child with the same id is never read

    // Adding appends without looking for an existing id, so both q nodes are present.
    EXPECT_EQ (state.getNumChildren(), 3);
    EXPECT_EQ (state.getChild (0).getType().toString(), "PARAM");
    EXPECT_EQ (getParameterValueText (state, "q"), "0.707");
    EXPECT_EQ (getParameterValueText (state, "gain"), "3");
    // An unknown id reads as the text -1, which cannot be told apart from a parameter that really
    // holds -1.
    EXPECT_EQ (getParameterValueText (state, "missing"), "-1");

    EXPECT_TRUE (setParameterValueText (state, "q", "2.5"));
    // The value stays text in the tree and is not turned into a number.
    EXPECT_TRUE (state.getChild (0).getProperty ("value").isString());
    EXPECT_EQ (getParameterValueText (state, "q"), "2.5");
    // Writing finds the same first match as reading does, so the later q keeps its 9.
    EXPECT_EQ (state.getChild (2).getProperty ("value").toString(), "9");
    // Setting an unknown id reports false and adds no node, as the unchanged child count below
    // confirms.
    EXPECT_FALSE (setParameterValueText (state, "missing", "1"));
    EXPECT_EQ (state.getNumChildren(), 3);

    setStateVersion (state, "0.9.1");
    EXPECT_EQ (state.getProperty ("version").toString(), "0.9.1");
}
