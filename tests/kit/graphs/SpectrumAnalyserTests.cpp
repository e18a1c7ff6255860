/*
 * Checks how a spectrum display turns audio into a live curve, a held peak curve, a grid and
 * labels. Tests push samples into a fifo, paint the display into an image, then read the curves'
 * points or the image's pixels. The order matters: the fifo is prepared with a sample rate, then
 * filled, then painted, and only then are paths and held peaks read. The last part compares
 * clipped repaints with whole ones. The tests share one fixture that joins a fifo to a 600 by 192
 * display, so fixed coordinates depend on that size.
 */
#include "tests/kit/graphs/GraphTestSupport.h"

#include "kit/graphs/SpectrumAnalyser.h"

namespace
{
using namespace zorv::test;
using tovi::SpectrumAnalyser;

/** Pushes `seconds` of a sine (or a constant when frequency is 0) into the buffer. */
void pushTone (tarsik::AnalyserFifo& fifo, double sampleRate, double frequency, float amplitude, int numSamples = 8192)
{
    juce::AudioBuffer<float> buffer (1, numSamples);
    for (int i = 0; i < numSamples; ++i)
        buffer.setSample (0, i, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate));

    // The block only refers to this pointer array and the buffer behind it, so both must outlive
    // the push.
    const float* channels[] = { buffer.getReadPointer (0) };
    fifo.push (juce::dsp::AudioBlock<const float> (channels, 1, (size_t) numSamples));
}

struct SpectrumTest : ControlsFixture
{
    SpectrumTest()
    {
        // Margins of 30 left, right and below and 10 above leave a graph area of 540 by 152 at
        // (30, 10). The point counts and the rectangles written out further down rely on these
        // numbers.
        display.setBounds (0, 0, 600, 192);
        display.sendLookAndFeelChange();
    }

    // The image is discarded; callers want the curves and held peaks as they stand after a paint.
    void paint() { paintComponent (display); }

    /** The y of the live (or peak) curve in the column of a frequency. */
    float curveYAt (const juce::Path& path, double frequency) const
    {
        // Point i of a path belongs to column i of the graph area, and frequencyToX counts from
        // the area's left edge, so the rounded x serves as the index. The corners that close the
        // live path come after the columns and don't shift it. An empty or short path makes at()
        // throw instead of reading out of range.
        const auto points = pointsOf (path);
        const auto column = juce::roundToInt (display.frequencyToX (frequency));
        return points.at ((size_t) column).y;
    }

    // getBottom() is exclusive, so the last row lies one above it: 10 + 152 - 1 = 161.
    float bottom() const { return (float) (display.graphArea.getBottom() - 1); }

    // Declared before the display, which keeps its address: members are destroyed in reverse
    // order, so the fifo outlives its reader.
    tarsik::AnalyserFifo fifo;
    SpectrumAnalyser display { &fifo };
};

TEST_F (SpectrumTest, ConstructorSetsTheSpectrumScale)
{
    EXPECT_EQ (display.minDecibels, -60);
    EXPECT_EQ (display.maxDecibels, 0);
    EXPECT_EQ (display.decibelLabelValues, juce::Array<int> ({ 0, -12, -24, -36, -48, -60 }));
    EXPECT_EQ (display.peakHold.size(), 2048);
    EXPECT_TRUE (display.isTimerRunning());
    EXPECT_EQ (display.getTimerInterval(), 33);
}

TEST_F (SpectrumTest, ToneShowsAtItsFrequencyAndSilenceLiesOnTheBottom)
{
    fifo.prepare (44100.0);
    pushTone (fifo, 44100.0, 1000.0, 0.5f);
    paint();

    const auto live = display.getLivePath();
    // An amplitude of 0.5 is about -6 dB, some 15 px below the top on 152 px for 60 dB. The 40 px
    // limit, about -16 dB, leaves room for a tone that falls between two bins.
    EXPECT_LT (curveYAt (live, 1000.0), (float) display.graphArea.getY() + 40.0f);
    EXPECT_FLOAT_EQ (curveYAt (live, 15000.0), bottom());

    // 540 columns plus the two corners that close the fill.
    EXPECT_EQ (pointsOf (live).size(), 542u);
    // The peak curve is an open line, so it has no closing corners.
    EXPECT_EQ (pointsOf (display.getPeakPath()).size(), 540u);

    // Preparing again at the same rate empties the fifo but must leave the display's held peaks
    // alone.
    fifo.prepare (44100.0); // silence
    paint();
    // The closing corners are among these points, hence at or below the last row instead of equal
    // to it.
    for (const auto& p : pointsOf (display.getLivePath()))
        EXPECT_GE (p.y, bottom());

    // The peak line stays where it was, until a click anywhere clears it.
    EXPECT_LT (curveYAt (display.getPeakPath(), 1000.0), (float) display.graphArea.getY() + 40.0f);

    for (const auto mods : { Mouse::left(), Mouse::right() })
    {
        // Each round needs a fresh peak, since the previous click cleared the last one.
        pushTone (fifo, 44100.0, 1000.0, 0.5f);
        paint();
        // This position is left of and below the graph area, so it shows that the margins accept
        // the click too.
        Mouse::press (display, { 10.0f, 180.0f }, mods);
        // Without silence here, the next paint would raise the peak again from the same tone.
        fifo.prepare (44100.0);
        paint();
        EXPECT_FLOAT_EQ (curveYAt (display.getPeakPath(), 1000.0), bottom());
    }
}

TEST_F (SpectrumTest, NarrowHighPeakKeptByTheColumnMaximum)
{
    // A bin-centred tone far up, where one column spans several bins; one analysis, so
    // bin 700 holds the tone's own level, 0.5, and its neighbours half of it.
    const auto binWidth = 44100.0 / 2048.0;
    fifo.prepare (44100.0);
    // 700 whole cycles fit into the 2048 samples, at about 15073 Hz.
    pushTone (fifo, 44100.0, 700 * binWidth, 0.5f, 2048);
    paint();

    for (const auto* path : { &display.getLivePath(), &display.getPeakPath() })
    {
        const auto y = curveYAt (*path, 700 * binWidth);
        // yToDecibels expects y relative to the area's top. The target is -6.02 dB; averaging the
        // bin with its two neighbours would give 0.333, or -9.5 dB, far outside the tolerance.
        EXPECT_NEAR (display.yToDecibels (y - (float) display.graphArea.getY()), 20.0 * std::log10 (0.5), 0.1);
    }
}

TEST_F (SpectrumTest, LowColumnsInterpolateBetweenBins)
{
    fifo.prepare (44100.0);
    pushTone (fifo, 44100.0, 100.0, 0.5f);
    paint();

    // Below ~200 Hz a column is narrower than a bin: neighbouring columns differ smoothly.
    const auto points = pointsOf (display.getLivePath());
    // At 44.1 kHz a bin is about 21.5 Hz wide, so 60 to 90 Hz runs from bin 2.8 to 4.2. Taking the
    // nearest bin would give a step or two over the whole range, while interpolation changes y in
    // most columns.
    const auto a = juce::roundToInt (display.frequencyToX (60.0));
    const auto b = juce::roundToInt (display.frequencyToX (90.0));
    int distinct = 0;
    for (int i = a; i < b; ++i)
        distinct += points[(size_t) i].y != points[(size_t) i + 1].y ? 1 : 0;
    EXPECT_GT (distinct, (b - a) / 2);
}

// One sample rate with a tone and the places to look for it, all frequencies in Hz.
struct RateCase
{
    double sampleRate;
    double tone;
    double shownAt;   // where the tone must show, 0 for nowhere
    double silentAt;  // a frequency that must read silence
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in RateCase's namespace;
// failures then name the case instead of dumping its bytes.
void PrintTo (const RateCase& c, std::ostream* os) { *os << c.sampleRate << " Hz, tone " << c.tone; }

// Adds the parameter to the existing fixture, which already brings in the GoogleTest base class.
class SpectrumRate : public SpectrumTest, public ::testing::WithParamInterface<RateCase> {};

TEST_P (SpectrumRate, NothingPastHalfTheSampleRateIsShownAsData)
{
    const auto c = GetParam();
    fifo.prepare (c.sampleRate);
    pushTone (fifo, c.sampleRate, c.tone, 1.0f);
    paint();

    if (c.shownAt > 0.0)
    {
        EXPECT_LT (curveYAt (display.getLivePath(), c.shownAt), (float) display.graphArea.getY() + 40.0f);
    }

    // Equality with the bottom row means that nothing reaches above -60 dB, even with a full-scale
    // tone.
    EXPECT_FLOAT_EQ (curveYAt (display.getLivePath(), c.silentAt), bottom());
    EXPECT_FLOAT_EQ (curveYAt (display.getPeakPath(), c.silentAt), bottom());
}

// A mirror lies at the sample rate minus the tone: 32000 - 15000 = 17000, and 22050 - 10000 =
// 12050, both past half the rate.
INSTANTIATE_TEST_SUITE_P (Spectrum, SpectrumRate, ::testing::Values (
    // 48 kHz: a 23 kHz tone lies past the axis and bin 940; nothing of it shows at 22 kHz.
    RateCase { 48000.0, 23000.0, 0.0, 21900.0 },
    // 32 kHz: a 15 kHz tone shows; its mirror at 17 kHz must not.
    RateCase { 32000.0, 15000.0, 15000.0, 17000.0 },
    RateCase { 22050.0, 10000.0, 10000.0, 12050.0 }));

TEST_F (SpectrumTest, PeakHoldOfAnotherSampleRateIsDropped)
{
    fifo.prepare (96000.0);
    pushTone (fifo, 96000.0, 1000.0, 0.5f);
    paint();
    EXPECT_LT (curveYAt (display.getPeakPath(), 1000.0), (float) display.graphArea.getY() + 40.0f);

    // A bin's frequency scales with the rate: bin 21 is 984 Hz at 96 kHz but 328 Hz at 32 kHz, so
    // old peaks would appear at the wrong place. No click is needed to drop them.
    fifo.prepare (32000.0);
    paint();
    for (const auto& p : pointsOf (display.getPeakPath()))
        EXPECT_FLOAT_EQ (p.y, bottom());
}

TEST_F (SpectrumTest, NonFiniteInputNeverGivesNonFiniteCoordinates)
{
    fifo.prepare (44100.0);
    juce::AudioBuffer<float> buffer (1, 4096);
    buffer.clear();
    // The two bad samples fall into different stretches of 2048, and a transform spreads either
    // one over all its bins.
    buffer.setSample (0, 100, std::numeric_limits<float>::infinity());
    buffer.setSample (0, 3000, std::numeric_limits<float>::quiet_NaN());
    const float* channels[] = { buffer.getReadPointer (0) };
    fifo.push (juce::dsp::AudioBlock<const float> (channels, 1, 4096));
    paint();
    // The second paint starts from the peaks held by the first, where a bad value would persist.
    paint();

    for (const auto* path : { &display.getLivePath(), &display.getPeakPath() })
        for (const auto& p : pointsOf (*path))
        {
            ASSERT_TRUE (std::isfinite (p.x) && std::isfinite (p.y));
            EXPECT_GE (p.y, (float) display.graphArea.getY());
            EXPECT_LE (p.y, (float) display.graphArea.getBottom());
        }

    for (auto v : display.peakHold)
        ASSERT_TRUE (std::isfinite (v));

    const auto nan = std::numeric_limits<float>::quiet_NaN();
    for (const auto point : { display.pointFor (nan, 1.0), display.pointFor (1000.0f, (double) nan),
                              display.pointFor (1000.0f, std::numeric_limits<double>::infinity()) })
        EXPECT_TRUE (std::isfinite (point.x) && std::isfinite (point.y));

    // The margins need 60 by 40, so no graph area remains; pointFor then answers with the origin,
    // and painting must still get through.
    display.setBounds (0, 0, 50, 20);
    EXPECT_EQ (display.pointFor (1000.0f, 1.0), juce::Point<float>());
    paint();
}

TEST_F (SpectrumTest, PointForMapsFrequencyAndMagnitude)
{
    const auto area = display.graphArea;
    EXPECT_EQ (display.pointFor (10.0f, 1.0), juce::Point<float> ((float) area.getX(), (float) area.getY()));
    // Magnitude 0 has no finite decibel value and must land on the last row.
    EXPECT_FLOAT_EQ (display.pointFor (22050.0f, 0.0).x, (float) area.getRight() - 1.0f);
    EXPECT_FLOAT_EQ (display.pointFor (22050.0f, 0.0).y, (float) area.getBottom() - 1.0f);
    // 0.1 is -20 dB, a third of the 60 dB range: 10 + 152 / 3 = 60.67. The narrow tolerance also
    // shows that y isn't rounded to a pixel.
    EXPECT_NEAR (display.pointFor (1000.0f, 0.1).y, (float) area.getY() + (float) area.getHeight() / 3.0f, 1e-3);
    EXPECT_NEAR (display.pointFor (1000.0f, 0.1).x, area.getX() + display.frequencyToX (1000.0), 1e-3);
}

TEST_F (SpectrumTest, DisabledDisplayDrawsNoCurvesAndHoldsNoPeaks)
{
    fifo.prepare (44100.0);
    pushTone (fifo, 44100.0, 1000.0, 0.5f);
    // Disabled after the push, so a tone is waiting that the paint must not turn into peaks.
    display.setEnabled (false);
    paint();

    for (auto v : display.peakHold)
        ASSERT_EQ (v, 0.0f);
    EXPECT_TRUE (display.getLivePath().isEmpty());
}

TEST_F (SpectrumTest, CurvesOnlyFlagsLeaveTheBackgroundTransparent)
{
    // An opaque background colour makes the alpha checks below meaningful: if it were painted,
    // alpha would not be 0.
    display.setColour (tovi::LogGraphBase::backgroundColourId, juce::Colours::black);
    display.sendLookAndFeelChange();
    display.drawFlags = SpectrumAnalyser::spectrumFill | SpectrumAnalyser::peakLine;
    fifo.prepare (44100.0);
    pushTone (fifo, 44100.0, 1000.0, 0.5f);

    const auto image = paintComponent (display);
    EXPECT_EQ (image.getPixelAt (5, 5).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (300, 185).getAlpha(), 0); // where labels would be
    EXPECT_GT (image.getPixelAt (juce::roundToInt (display.graphArea.getX() + display.frequencyToX (1000.0)),
                                 display.graphArea.getBottom() - 3).getAlpha(), 0);

    display.drawFlags = 0x7FFFFFFF;
    saveArtefact (paintComponent (display), "spectrum-analyser.png");
}

TEST_F (SpectrumTest, NullBufferDrawsGridButNoCurve)
{
    SpectrumAnalyser empty (nullptr);
    empty.setColour (tovi::LogGraphBase::backgroundColourId, juce::Colours::black);
    empty.setColour (tovi::LogGraphBase::lineColourId, juce::Colours::white);
    empty.setColour (tovi::LogGraphBase::outlineColourId, juce::Colours::blue);
    empty.setColour (tovi::LogGraphBase::textColourId, juce::Colours::red);
    empty.setBounds (0, 0, 400, 200);
    empty.sendLookAndFeelChange();
    const auto image = paintComponent (empty);
    const auto area = empty.graphArea;
    // An assertion, because the pixel positions below are derived from this area.
    ASSERT_EQ (area, juce::Rectangle<int> (30, 10, 340, 160));

    // Vertical lines (strong at label frequencies) on a row between two horizontal lines,
    // horizontal lines every 3 dB left of the 20 Hz line, the outline along the top.
    const auto row = expectedY (area.getY(), area.getHeight(), -31.5, -60, 0);
    EXPECT_TRUE (pixelIs (image, expectedX (area.getX(), area.getWidth(), 1000), row, juce::Colour::greyLevel (0.5f), 2));
    EXPECT_TRUE (pixelIs (image, expectedX (area.getX(), area.getWidth(), 30), row, juce::Colour::greyLevel (0.2f), 2));
    const auto x = area.getX() + 5;
    EXPECT_TRUE (pixelIs (image, x, expectedY (area.getY(), area.getHeight(), -30, -60, 0), juce::Colour::greyLevel (0.2f), 2));
    EXPECT_TRUE (pixelIs (image, x, row, juce::Colours::black));
    EXPECT_TRUE (pixelIs (image, x, area.getY(), juce::Colours::blue, 2));

    // Six decibel labels on the left, ten frequency labels below.
    EXPECT_EQ (clustersOf (reddishRows (image, { 0, 0, area.getX(), area.getBottom() + 2 }), 3).size(), 6u);
    EXPECT_EQ (clustersOf (reddishColumns (image, { 0, area.getBottom() + 3, 400, 20 }), 2).size(), 10u);

    // No curve: the area's bottom stays the background.
    EXPECT_TRUE (empty.getLivePath().isEmpty());
    EXPECT_TRUE (empty.getPeakPath().isEmpty());
    EXPECT_TRUE (pixelIs (image, x, area.getBottom() - 3, juce::Colours::black));
    saveArtefact (image, "spectrum-analyser-no-buffer.png");
}
} // namespace

namespace
{
using namespace zorv::test;

/** Paints a component into an image filled with `ground`, clipped to `clip` when given. */
juce::Image paintOver (juce::Component& component, juce::Colour ground, juce::Rectangle<int> clip = {})
{
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    image.clear (image.getBounds(), ground);
    juce::Graphics g (image);
    // An empty rectangle, the default, means no clipping.
    if (! clip.isEmpty())
        g.reduceClipRegion (clip);
    component.paintEntireComponent (g, true);
    return image;
}

// Gives the largest difference in any colour channel or alpha, 0 to 255, within the area. Pixels
// outside a clip keep the ground colour, so callers pass the clipped part.
int largestDifference (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    auto largest = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            largest = std::max ({ largest, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                  std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()) });
        }
    return largest;
}

// (Within one level: a shorter path rounds its edges' coverage a little differently.)
TEST_F (SpectrumTest, RepaintingPartOfTheAreaDrawsWhatAWholePaintDrawsThere)
{
    fifo.prepare (48000.0);
    // The fixed seed gives the same noise on each run.
    juce::Random random (7);
    juce::AudioBuffer<float> noise (1, 8192);
    for (int i = 0; i < noise.getNumSamples(); ++i)
        noise.setSample (0, i, 0.3f * (float) std::sin (0.05 * i) + 0.1f * (random.nextFloat() - 0.5f));
    const float* channels[] = { noise.getReadPointer (0) };
    fifo.push (juce::dsp::AudioBlock<const float> (channels, 1, (size_t) noise.getNumSamples()));

    const auto whole = paintOver (display, juce::Colours::black);

    // Parts at the edges of the area and inside it, wide and narrow, short and tall.
    const juce::Rectangle<int> parts[] = { { 30, 10, 40, 152 }, { 200, 60, 90, 30 }, { 540, 10, 30, 152 },
                                           { 300, 100, 3, 20 }, { 0, 0, 600, 192 }, { 100, 150, 400, 12 } };
    // Nothing is pushed between these paints, so both images show the same data.
    for (const auto& part : parts)
    {
        const auto partial = paintOver (display, juce::Colours::black, part);
        EXPECT_LE (largestDifference (whole, partial, part), 1) << part.toString();
    }

    // New magnitudes draw new curves, in whole and in part alike.
    pushTone (fifo, 48000.0, 3000.0, 0.8f);
    const auto wholeAgain = paintOver (display, juce::Colours::black);
    // Makes sure the curves really changed; otherwise the comparison below could pass on stale
    // ones.
    EXPECT_GT (largestDifference (whole, wholeAgain, display.graphArea), 20);
    const juce::Rectangle<int> part (150, 10, 200, 152);
    EXPECT_LE (largestDifference (wholeAgain, paintOver (display, juce::Colours::black, part), part), 1);
}
} // namespace
