/*
 * Checks the goniometer from stereo samples to its picture. The source rotates each left/right
 * pair into a point, keeps one second of points in a ring and tracks a held peak by which points
 * are scaled; the meter draws them with axes and labels. Pushing looks at the ring before writing
 * the new block, so a block's own peak counts from the next push onwards, and several tests push
 * twice for that reason. The paint tests fill the source, size the meter, call refresh and then
 * paint.
 */
#include "tests/kit/graphs/MeterTestSupport.h"

#include "kit/graphs/Goniometer.h"
#include "kit/graphs/MeterDrawing.h"
#include "tests/support/RecordingContext.h"

#include <vector>

using namespace zorv::test;

namespace
{
/** The held-peak rule written plainly: scan the whole ring before every block. */
struct ScanningPeakModel
{
    // The ring holds one second of points, all starting at the origin. The rate must be at least
    // 1, or the ring is empty and push has no slot to write to.
    explicit ScanningPeakModel (double rate) : sampleRate (rate), ring ((size_t) (int) rate) {}

    void push (const juce::AudioBuffer<float>& buffer)
    {
        float m = 0.0f;

        for (auto p : ring)
        {
            // A magnitude that is not finite counts as 0. Otherwise one bad sample would dominate
            // the maximum for as long as it stayed in the ring.
            const auto magnitude = juce::jmax (std::abs (p.x), std::abs (p.y));
            m = juce::jmax (m, std::isfinite (magnitude) ? magnitude : 0.0f);
        }

        // Equality counts as a new peak, so a steady level renews the hold on each push and no
        // decay starts while the ring still contains it.
        if (m >= heldPeak)
        {
            heldPeak = m;
            samplesSincePeak = 0;
        }
        else if (heldPeak > 0.0f)
        {
            // The counter is still 0 here only if nothing but empty blocks came since the peak was
            // taken. The fall is linear in time: 10 samples at 1000 Hz take off a hundredth of the
            // per-second rate.
            if (samplesSincePeak > 0)
                heldPeak -= (float) (buffer.getNumSamples() / sampleRate * tovi::GonioMeterSource::defaultDecayPerSecond);

            // Applies only while falling: a peak above 2.0 is kept as long as the ring holds it,
            // then dropped at once instead of sinking slowly.
            if (heldPeak > 2.0f)
                heldPeak = 0.0f;
        }

        // A long block can subtract more than is left, so the result is clamped at 0.
        if (heldPeak < 0.0f)
            heldPeak = 0.0f;

        // Mono input uses channel 0 for both sides.
        const auto right = buffer.getNumChannels() > 1 ? 1 : 0;

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            ring[(size_t) writeIndex] = tovi::GonioMeterSource::rotatePoint (buffer.getSample (0, i), buffer.getSample (right, i));
            ++samplesSincePeak;
            writeIndex = (writeIndex + 1) % (int) ring.size();
        }
    }

    double sampleRate;
    std::vector<juce::Point<float>> ring;
    int writeIndex = 0, samplesSincePeak = 0;
    float heldPeak = 0.0f;
};
} // namespace

TEST (GonioMeterSource, RotatesMonoUpLeftToTheUpperLeftRightToTheUpperRight)
{
    const auto r = 1.0f / std::sqrt (2.0f);

    struct Case
    {
        float left, right;
        juce::Point<float> expected;
    };

    // The expected values amount to x = (right - left) * r and y = -(left + right) * r. Screen y
    // grows downwards, so positive mono, with y = -2r, points up.
    const Case cases[] = {
        { 1.0f, 1.0f, { 0.0f, -2.0f * r } },
        { -1.0f, -1.0f, { 0.0f, 2.0f * r } },
        { 1.0f, 0.0f, { -r, -r } },
        { 0.0f, 1.0f, { r, -r } },
        { 0.0f, -1.0f, { -r, r } },
        { 1.0f, -1.0f, { -2.0f * r, 0.0f } },
        { 0.0f, 0.0f, { 0.0f, 0.0f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.left) + ", " + juce::String (c.right));
        const auto p = tovi::GonioMeterSource::rotatePoint (c.left, c.right);
        EXPECT_NEAR (p.x, c.expected.x, 1.0e-6f);
        EXPECT_NEAR (p.y, c.expected.y, 1.0e-6f);
    }
}

TEST (GonioMeterSource, RunningMaximumGivesTheScannedHeldPeak)
{
    // Loud, quiet, very loud (dropped above 2.0), silent and noisy passages in uneven blocks.
    constexpr double rate = 1000.0;
    tovi::GonioMeterSource source;
    source.prepare (rate);
    ScanningPeakModel model (rate);

    // A fixed seed keeps the block lengths and noise the same on every run.
    juce::Random random (7);
    const float levels[] = { 0.9f, 0.1f, 1.8f, 0.0f, 0.4f, 0.05f };
    int checks = 0;

    // Each level lasts at least 1500 samples, longer than the 1000-sample ring, so the previous
    // passage leaves it completely and the fall is exercised. Noise at 1.8 can reach 1.8 * sqrt
    // (2) = 2.55 after rotation, above the drop limit.
    for (auto level : levels)
        for (int samples = 0; samples < 1500;)
        {
            const auto length = 1 + random.nextInt (96);
            auto block = noiseBuffer (2, length, level, random.nextInt64());
            source.push (block);
            model.push (block);
            samples += length;
            // Compared bit for bit, not within a tolerance, so the model must do its float and
            // double arithmetic in the same order and precision as the source.
            ASSERT_EQ (source.getHeldPeak(), model.heldPeak) << "after " << checks << " blocks";
            ++checks;
        }

    // Guards against a loop that compares too little. Lengths average 48.5 samples, which gives
    // about 31 blocks per level.
    EXPECT_GT (checks, 100);
}

TEST (GonioMeterSource, HeldPeakRecoversAfterALoudPassage)
{
    tovi::GonioMeterSource source;
    source.prepare (1000.0);
    EXPECT_EQ (source.getDecayPerSecond(), tovi::GonioMeterSource::defaultDecayPerSecond);

    // Blocks of 10 samples of the left channel alone at a constant level.
    const auto push = [&source] (float level, int blocks)
    {
        // Ten samples at 1000 Hz are 10 ms, so 100 blocks are one second, exactly one ring.
        auto block = silentBuffer (2, 10);
        juce::FloatVectorOperations::fill (block.getWritePointer (0), level, 10);

        for (int i = 0; i < blocks; ++i)
            source.push (block);
    };

    push (1.0f, 100);                         // one second of left at full scale
    EXPECT_NEAR (source.getHeldPeak(), 1.0f / std::sqrt (2.0f), 1.0e-6f);

    // The last of these pushes still finds 10 loud samples before overwriting them, so the decay
    // starts with the following call.
    push (0.1f, 100);                         // the loud part leaves the ring after a second...
    push (0.1f, 30);                          // ...then the held peak falls at the default rate
    EXPECT_LT (source.getHeldPeak(), 0.5f);

    push (0.1f, 100);                         // and meets the quiet level again
    EXPECT_NEAR (source.getHeldPeak(), 0.1f / std::sqrt (2.0f), 1.0e-6f);

    // Scaled points follow: the quiet trace fills the display again.
    const auto snapshot = source.getPoints();
    // The write index is the slot to be filled next, so the newest point is one before it. Adding
    // the size first keeps the index from going negative when the write index is 0.
    const auto newest = snapshot.points[(snapshot.writeIndex + snapshot.points.size() - 1) % snapshot.points.size()];
    // The raw point has both coordinates at -0.0707. Divided by the held peak of 0.0707 it becomes
    // (-1, -1), at distance sqrt (2).
    EXPECT_NEAR (newest.getDistanceFromOrigin(), std::sqrt (2.0f), 1.0e-5f);
}

TEST (GonioMeterSource, DropsAPeakAboveTwoWhenTheLevelFalls)
{
    tovi::GonioMeterSource source;
    source.prepare (1000.0);
    auto loud = silentBuffer (2, 1000);
    for (int i = 0; i < 1000; ++i)
        loud.setSample (0, i, 2.0f), loud.setSample (1, i, 2.0f);

    // This push still scans an empty ring. The next one finds the peak, 4 / sqrt (2) = 2.83, and
    // keeps it although it is above 2.0.
    source.push (loud);
    source.push (silentBuffer (2, 1000));   // the loud second is still in the ring before this block
    ASSERT_NEAR (source.getHeldPeak(), 2.0f * std::sqrt (2.0f), 1.0e-5f);

    source.push (silentBuffer (2, 10));     // ring now holds less than the held peak
    EXPECT_EQ (source.getHeldPeak(), 0.0f);
}

TEST (GonioMeterSource, MonoBuffersUnpreparedSourcesAndBadSamples)
{
    tovi::GonioMeterSource unprepared;
    unprepared.push (sineBuffer (2, 64, 48000.0, 440.0, 0.5f));
    EXPECT_TRUE (unprepared.getPoints().points.isEmpty());

    tovi::GonioMeterSource source;
    source.prepare (48000.0);
    const auto mono = sineBuffer (1, 4800, 48000.0, 440.0, 0.5f);
    source.push (mono);

    const auto snapshot = source.getPoints();
    // Stops the test on a wrong size, since the loop below indexes the points directly.
    ASSERT_EQ (snapshot.points.size(), 48000);
    EXPECT_EQ (snapshot.writeIndex, 4800);

    for (int i = 0; i < 4800; ++i)
        ASSERT_NEAR (snapshot.points[i].x, 0.0f, 1.0e-6f);   // mono is vertical

    auto broken = sineBuffer (2, 64, 48000.0, 440.0, 0.5f);
    broken.setSample (0, 3, std::numeric_limits<float>::infinity());
    broken.setSample (1, 5, std::numeric_limits<float>::quiet_NaN());
    // The first push only writes the bad points; the second is the one that scans them.
    source.push (broken);
    source.push (broken);

    // The bad points count as silence: the peak stays the one of the sine written before.
    float sinePeak = 0.0f;
    for (int i = 0; i < mono.getNumSamples(); ++i)
    {
        const auto p = tovi::GonioMeterSource::rotatePoint (mono.getSample (0, i), mono.getSample (0, i));
        sinePeak = juce::jmax (sinePeak, std::abs (p.x), std::abs (p.y));
    }
    // Makes sure the reference is meaningful: equal channels at 0.5 give up to 1 / sqrt (2) =
    // 0.707.
    ASSERT_GT (sinePeak, 0.7f);
    EXPECT_EQ (source.getHeldPeak(), sinePeak);

    // Preparing with an invalid rate must discard the earlier points, and the push after it must
    // store nothing.
    source.prepare (-1.0);
    source.push (broken);
    EXPECT_TRUE (source.getPoints().points.isEmpty());
}

//==============================================================================
using GonioMeterPaint = MeterFixture;

TEST_F (GonioMeterPaint, TracesPointTheRightWay)
{
    const auto trace = colour (tovi::GonioMeter::traceColourId);

    struct Case
    {
        const char* name;
        float left, right;
        juce::Rectangle<int> inside, outside;
    };

    // A 101 x 101 meter centres its trace at (50, 50).
    const Case cases[] = {
        { "mono goes straight up", 1.0f, 1.0f, { 50, 0, 1, 51 }, { 0, 51, 101, 50 } },
        { "left alone towards the L corner", 1.0f, 0.0f, { 0, 0, 51, 51 }, { 51, 0, 50, 101 } },
        { "right alone towards the R corner", 0.0f, 1.0f, { 50, 0, 51, 51 }, { 0, 0, 50, 101 } },
    };

    juce::Image pictures (juce::Image::ARGB, 3 * 101, 101, true);

    for (int n = 0; n < 3; ++n)
    {
        const auto& c = cases[n];
        SCOPED_TRACE (c.name);

        tovi::GonioMeterSource source;
        // One buffer is exactly one ring at this rate, so the second push below overwrites every
        // point and does so with the held peak already known.
        source.prepare (4800.0);

        // Positive samples rising from 0 to full scale, repeated.
        auto buffer = silentBuffer (2, 4800);
        for (int i = 0; i < 4800; ++i)
        {
            // Keeping the samples positive sends the trace from the centre in a single direction.
            // A sine would also draw the opposite half and light the outside area.
            const auto v = (float) (i % 480) / 480.0f;
            buffer.setSample (0, i, v * c.left);
            buffer.setSample (1, i, v * c.right);
        }

        source.push (buffer);
        source.push (buffer);

        tovi::GonioMeter meter (&source);
        meter.setSize (101, 101);
        meter.refresh();
        const auto image = paintComponent (meter);

        const auto lit = [&] (juce::Rectangle<int> area)
        {
            int count = 0;
            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                {
                    const auto p = image.getPixelAt (x, y);
                    // The trace blends towards the trace colour; axes and labels are grey.
                    if (p.getBlue() > p.getRed() + 20)
                        ++count;
                }
            return count;
        };

        // The inside needs more than a stray pixel to prove a line, while a single lit pixel
        // outside fails the case.
        EXPECT_GT (lit (c.inside), 20);
        EXPECT_EQ (lit (c.outside), 0);
        juce::ignoreUnused (trace);

        juce::Graphics g (pictures);
        g.drawImageAt (image, n * 101, 0);
    }

    saveArtefact (pictures, "goniometer", 2);
}

TEST_F (GonioMeterPaint, AxesLabelsAndNoTraceWhenDisabled)
{
    tovi::GonioMeterSource source;
    source.prepare (4800.0);
    source.push (sineBuffer (2, 4800, 4800.0, 50.0, 0.5f));

    tovi::GonioMeter meter (&source);
    meter.setSize (140, 140);
    meter.refresh();

    const auto text = colour (tovi::GonioMeter::textColourId);
    const auto background = colour (tovi::GonioMeter::backgroundColourId);
    auto image = paintComponent (meter);
    // The centre line at x = 70.0 covers half of pixels 69 and 70.
    EXPECT_TRUE (pixelIs (image, 70, 2, text.interpolatedWith (background, 0.5f), 4));
    EXPECT_TRUE (pixelIs (image, 25, 25, text, 60));      // diagonal
    EXPECT_TRUE (areaContains (image, { 0, 0, 20, 20 }, text, 60));     // "L"
    EXPECT_TRUE (areaContains (image, { 120, 0, 20, 20 }, text, 60));   // "R"

    // Which letter stands on which side: left-only content leans towards the "L".
    RecordingContext context (meter.getLocalBounds());
    {
        // Recording the drawing calls tells the letters apart, which the colour checks above
        // cannot do. Both letters arrive as one text with two glyphs, and each glyph must lie
        // within 20 px of a side edge.
        juce::Graphics g (context);
        meter.paint (g);
    }
    const auto texts = context.texts();
    ASSERT_EQ (texts.size(), 1u);
    EXPECT_EQ (texts[0].text, "LR");
    EXPECT_EQ (context.drawnGlyphs.size(), 2u);
    for (const auto& glyph : context.drawnGlyphs)
        EXPECT_TRUE (glyph.position.x < 20.0f || glyph.position.x >= 120.0f) << glyph.position.x;

    // Nothing else changes between the two pictures: the source keeps its points and refresh is
    // not called again.
    meter.setEnabled (false);
    image = paintComponent (meter);
    const auto dim = tovi::meterdrawing::dimmed (text);
    EXPECT_TRUE (pixelIs (image, 70, 2, dim.interpolatedWith (background, 0.5f), 4));
    EXPECT_FALSE (areaContains (image, { 0, 20, 140, 120 }, colour (tovi::GonioMeter::traceColourId), 60));
}

TEST_F (GonioMeterPaint, EmptyAndUnsizedMetersPaintSafely)
{
    tovi::GonioMeterSource source;
    source.prepare (480.0);
    source.push (sineBuffer (2, 480, 480.0, 5.0, 0.5f));

    // Covers no area, no height, no width and a single pixel. There is nothing to compare, so the
    // test passes if sizing, refreshing and painting complete.
    for (auto size : { juce::Point<int> (0, 0), juce::Point<int> (60, 0), juce::Point<int> (0, 60), juce::Point<int> (1, 1) })
    {
        tovi::GonioMeter meter (&source);
        meter.setSize (size.x, size.y);
        meter.refresh();
        paintComponent (meter);
    }

    // A meter without a source must also get through refresh and paint.
    tovi::GonioMeter withoutSource (nullptr);
    withoutSource.setSize (60, 60);
    withoutSource.refresh();
    paintComponent (withoutSource);
}
