/*
 * Draws an analyser's magnitudes against logarithmic frequency and decibels. A timer asks for
 * repaints; paint lays down background, grid and labels, then drawSpectrum takes a frame, unless
 * takeFrame already ran for this paint, and draws it. takeFrame cleans the bins, raises the peak
 * hold and calls buildPaths only when the mapping, sample rate, bin count or bin values differ
 * from those last drawn. buildPaths reduces the bins to one y per pixel column, kept in liveY and
 * peakY, so that a partial repaint can draw just the columns its clip reaches.
 */
#include "kit/graphs/SpectrumAnalyser.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tovi
{
SpectrumAnalyser::SpectrumAnalyser (tarsik::AnalyserFifo* analyserToUse)
    : analyser (analyserToUse)
{
    minDecibels = -60;
    maxDecibels = 0;
    // Gives 0, -12, -24, -36, -48 and -60. The loop reads minDecibels, so the limit has to be set
    // first.
    for (int v = 0; v >= minDecibels; v -= 12)
        decibelLabelValues.add (v);

    minFrequency = 17;
    maxFrequency = 22050;

    // takeFrame uses the size of this array as one limit on its bin count, so while it is empty no
    // frame would be drawn.
    peakHold.insertMultiple (0, 0.0f, numBins);
    frame.ensureStorageAllocated (numBins);
    drawnFrame.ensureStorageAllocated (numBins);
    drawnPeak.ensureStorageAllocated (numBins);
    startTimer (33);
}

SpectrumAnalyser::~SpectrumAnalyser()
{
    stopTimer();
}

void SpectrumAnalyser::timerCallback()
{
    repaint();
}

void SpectrumAnalyser::mouseDown (const juce::MouseEvent&)
{
    resetPeakHold();
    repaint();
}

// Keeps its own copy of the last bins checked, apart from the frames taken for painting, so
// calling it does not disturb the curves.
bool SpectrumAnalyser::hasNewData()
{
    if (analyser == nullptr)
        return false;

    const auto sampleRate = analyser->copyMagnitudes (scratchFrame);
    const auto changed = sampleRate != checkedSampleRate || scratchFrame.size() != checkedFrame.size()
                      || std::memcmp (scratchFrame.begin(), checkedFrame.begin(),
                                      sizeof (float) * (size_t) scratchFrame.size()) != 0;

    if (changed)
    {
        // Swapping avoids a copy: the older array becomes the scratch space of the next call.
        checkedFrame.swapWith (scratchFrame);
        checkedSampleRate = sampleRate;
    }

    return changed;
}

// Clears only the held bins. The drawn peak line follows at the next takeFrame, which finds that
// they differ from drawnPeak.
void SpectrumAnalyser::resetPeakHold()
{
    peakHold.fill (0.0f);
}

void SpectrumAnalyser::paint (juce::Graphics& g)
{
    if ((drawFlags & background) != 0)
        g.fillAll (backgroundColour);

    if ((drawFlags & gridLines) != 0)
        drawGridLines (g);

    if ((drawFlags & decibelLabels) != 0)
        drawDecibelLabels (g, true);

    if ((drawFlags & frequencyLabels) != 0)
        drawFrequencyLabels (g);

    // While disabled, paint takes no frame, so it does not raise the peak hold either.
    if (isEnabled())
        drawSpectrum (g);

    paintOverlay (g);
}

float SpectrumAnalyser::magnitudeToDecibels (float magnitude) noexcept
{
    // A magnitude of 0.5 gives about -6 dB. Zero, negative and NaN values fail the test and get
    // the floor of -100, which also keeps the logarithm away from them.
    if (magnitude > 0.0f)
        return juce::jmax (20.0f * std::log10 (magnitude), -100.0f);

    return -100.0f;
}

float SpectrumAnalyser::yForDecibels (float decibels) const noexcept
{
    const auto h = (float) graphArea.getHeight();
    const auto top = (float) graphArea.getY();
    const auto bottom = top + h - 1.0f;
    const auto clamped = juce::jlimit ((float) minDecibels, (float) maxDecibels, decibels);
    // With 240 pixels from y 0 and a range of -60 to 0, -15 dB gives 45 * -240 / 60 + 240 = 60.
    // The lowest level would give 240, one past the last row, so the result is limited to 239.
    const auto y = top + ((clamped - (float) minDecibels) * (-h) / (float) (maxDecibels - minDecibels) + h);
    return juce::jlimit (top, bottom, y);
}

namespace
{
/** The value of one pixel column of a bin array: the maximum of the bins whose centres lie
    in the column, else a linear interpolation at the column's centre. Bins at or past
    `size` read as 0. */
float columnValue (const float* a, int size, double fLow, double fHigh, double fCentre, double binWidth) noexcept
{
    if (size <= 0)
        return 0.0f;

    // Bin i is centred at i * binWidth. With bins 10 Hz wide, a column from 95 to 124 Hz covers
    // bins 10 to 12 and returns their maximum, so a narrow peak is not lost between pixels. A
    // column beyond the last bin has both ends clamped to that bin.
    const auto first = (int) juce::jlimit (0.0, (double) (size - 1), std::ceil (fLow / binWidth));
    const auto last = (int) juce::jlimit (0.0, (double) (size - 1), std::floor (fHigh / binWidth));

    if (last >= first)
    {
        auto value = a[first];
        for (int i = first + 1; i <= last; ++i)
            value = juce::jmax (value, a[i]);
        return value;
    }

    // Reached when no bin centre lies in the column, as at low frequencies where several pixels
    // share a bin. With 10 Hz bins and a centre of 103 Hz, p is 10.3, so the result lies 0.3 of
    // the way from bin 10 to bin 11.
    const auto p = fCentre / binWidth;
    const auto floored = std::floor (p);
    const auto i0 = floored < 0.0 ? 0 : (int) juce::jmin ((double) (size - 1), floored);
    const auto i1 = juce::jlimit (0, size - 1, i0 + 1);
    const auto t = (float) juce::jlimit (0.0, 1.0, p - i0);
    return a[i0] + (a[i1] - a[i0]) * t;
}
} // namespace

void SpectrumAnalyser::updateColumns()
{
    const auto w = graphArea.getWidth();
    // The column frequencies depend only on the width and the two frequency limits, so the powers
    // below are computed again only when one of these changes.
    if (w == columnsWidth && minFrequency == columnsMinFrequency && maxFrequency == columnsMaxFrequency)
        return;

    const auto pixelsPerDecade = (double) w / getDecades();
    columns.resize ((size_t) w);
    // Each column reaches half a pixel to either side of its centre, cut off at the ends of the
    // area. At 100 pixels per decade from 17 Hz, column 100 is centred at 170 Hz and spans about
    // 168 to 172 Hz.
    for (int j = 0; j < w; ++j)
        columns[(size_t) j] = { (double) minFrequency * std::pow (10.0, juce::jmax (j - 0.5, 0.0) / pixelsPerDecade),
                                (double) minFrequency * std::pow (10.0, juce::jmin (j + 0.5, (double) w) / pixelsPerDecade),
                                (double) minFrequency * std::pow (10.0, j / pixelsPerDecade) };

    columnsWidth = w;
    columnsMinFrequency = minFrequency;
    columnsMaxFrequency = maxFrequency;
}

void SpectrumAnalyser::takeFrame()
{
    // Marked as taken even if a return below leaves nothing to draw, so that drawSpectrum does not
    // try again in the same paint. frameDrawable turns true only at the very end.
    frameTaken = true;
    frameDrawable = false;

    if (analyser == nullptr || ! canDraw())
        return;

    const auto sampleRate = analyser->copyMagnitudes (frame);

    if (! (std::isfinite (sampleRate) && sampleRate > 0.0))
        return;

    // The bins of another sample rate stand for other frequencies.
    if (sampleRate != lastSampleRate)
    {
        // The first valid rate has no older peaks to discard.
        if (lastSampleRate > 0.0)
            resetPeakHold();
        lastSampleRate = sampleRate;
    }

    // Only bins up to half the sample rate carry data; the rest mirror them.
    const auto binWidth = (double) (float) (sampleRate / (double) numBins);
    // For 1024 bins this comes to about 513, from bin 0 up to the one at half the rate. buildPaths
    // derives binWidth by the same expression, so both agree on where a bin lies.
    const auto nyquistBins = (int) std::floor (sampleRate * 0.5 / binWidth) + 1;
    const auto n = juce::jmin (peakHold.size(), frame.size(), nyquistBins);
    if (n <= 0)
        return;

    auto* live = frame.getRawDataPointer();
    auto* peak = peakHold.getRawDataPointer();

    for (int i = 0; i < n; ++i)
    {
        // Must come before the peak hold is raised: an infinite bin would otherwise stay there
        // until the next reset.
        if (! std::isfinite (live[i]) || live[i] < 0.0f)
            live[i] = 0.0f;

        peak[i] = juce::jmax (peak[i], live[i]);
    }

    // Between two analyses the magnitudes stay the same: the paths of the last paint still hold.
    const PathKey key { getMapping(), sampleRate, n };
    const auto sameGeometry = key == drawnKey;
    auto sameValues = [n] (const juce::Array<float>& drawn, const float* values)
    {
        // The size test keeps memcmp inside the array, which is empty before the first frame has
        // been drawn.
        return drawn.size() >= n && std::memcmp (drawn.begin(), values, sizeof (float) * (size_t) n) == 0;
    };
    const auto liveUnchanged = sameGeometry && sameValues (drawnFrame, live);
    const auto peakUnchanged = sameGeometry && sameValues (drawnPeak, peak);

    if (! (liveUnchanged && peakUnchanged))
        buildPaths (live, peak, n, sampleRate, liveUnchanged, peakUnchanged);

    drawnKey = key;
    // Only after buildPaths, since live points into frame. The swap keeps the cleaned bins for the
    // next comparison and reuses the older storage.
    drawnFrame.swapWith (frame);
    if (! peakUnchanged)
    {
        drawnPeak.resize (peakHold.size());
        std::copy (peakHold.begin(), peakHold.end(), drawnPeak.begin());
    }

    frameDrawable = true;
}

juce::Rectangle<int> SpectrumAnalyser::getCurveClip() const noexcept
{
    // Under 3 pixels either way, no usable interior is left inside the one-pixel border, so the
    // empty rectangle clips everything away.
    return graphArea.getWidth() < 3 || graphArea.getHeight() < 3 ? juce::Rectangle<int>() : graphArea.reduced (1);
}

void SpectrumAnalyser::drawSpectrum (juce::Graphics& g)
{
    if (! frameTaken)
        takeFrame();

    // Each frame serves one drawSpectrum; the next call takes a new one unless its owner has
    // already done so.
    frameTaken = false;
    if (! frameDrawable)
        return;

    const juce::Graphics::ScopedSaveState saved (g);
    const auto reaching = beginCurves (g);
    if (reaching.isEmpty())
        return;

    if ((drawFlags & spectrumFill) != 0)
    {
        const auto w = graphArea.getWidth();
        if (reaching.getLength() == w)
        {
            g.fillPath (livePath);
        }
        else
        {
            // The range's end is exclusive, while columnLine is given the last column itself.
            const auto first = reaching.getStart(), last = reaching.getEnd() - 1;
            const auto bottom = (float) (graphArea.getY() + graphArea.getHeight());
            auto part = columnLine (liveY.data(), first, last);
            // The last column of the area closes at the right edge, as livePath does: at a width
            // of 300, column 299 closes at 300 but column 150 at 150.
            part.lineTo ((float) (graphArea.getX() + (last == w - 1 ? w : last)), bottom);
            part.lineTo ((float) (graphArea.getX() + first), bottom);
            part.closeSubPath();
            g.fillPath (part);
        }
    }

    if ((drawFlags & peakLine) != 0)
        strokePeakLine (g, reaching);
}

void SpectrumAnalyser::drawPeakLine (juce::Graphics& g)
{
    // Takes no frame of its own, so takeFrame or drawSpectrum has to have run before.
    if (! frameDrawable)
        return;

    const juce::Graphics::ScopedSaveState saved (g);
    const auto reaching = beginCurves (g);
    if (! reaching.isEmpty())
        strokePeakLine (g, reaching);
}

// Leaves the clip and colour changed in g, so callers save the graphics state first.
juce::Range<int> SpectrumAnalyser::beginCurves (juce::Graphics& g)
{
    g.reduceClipRegion (getCurveClip());
    g.setColour (findColour (lineColourId).withAlpha (alpha));

    // A frame that repaints a part of the area draws only the columns that reach into it:
    // the rest of the paths would cost as much and show nothing.
    return columnsReaching (g.getClipBounds(), curveReach);
}

void SpectrumAnalyser::strokePeakLine (juce::Graphics& g, juce::Range<int> reaching)
{
    // The full line was stroked once in buildPaths and needs only a fill here. A partial one is
    // stroked on the spot with the same thickness, joints and ends.
    if (reaching.getLength() == graphArea.getWidth())
        g.fillPath (peakOutline);
    else
        g.strokePath (columnLine (peakY.data(), reaching.getStart(), reaching.getEnd() - 1),
                      juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

// A kept curve retains both its y values and its path. takeFrame asks for that only if the key and
// that curve's bins are unchanged.
void SpectrumAnalyser::buildPaths (const float* live, const float* peak, int n, double sampleRate,
                                   bool keepLive, bool keepPeak)
{
    const auto w = graphArea.getWidth();
    const auto h = graphArea.getHeight();
    updateColumns();

    const auto binWidth = (double) (float) (sampleRate / (double) numBins);
    const auto nyquist = sampleRate * 0.5;

    liveY.resize ((size_t) w);
    peakY.resize ((size_t) w);

    for (int j = 0; j < w; ++j)
    {
        const auto [fLow, fHigh, fCentre] = columns[(size_t) j];

        // A column wholly above half the sample rate has no data: it reads silence.
        const auto hasData = fLow <= nyquist;

        if (! keepLive)
            liveY[(size_t) j] = yForDecibels (magnitudeToDecibels (hasData ? columnValue (live, n, fLow, fHigh, fCentre, binWidth) : 0.0f));

        if (! keepPeak)
            peakY[(size_t) j] = yForDecibels (magnitudeToDecibels (hasData ? columnValue (peak, n, fLow, fHigh, fCentre, binWidth) : 0.0f));
    }

    if (! keepLive)
    {
        livePath = columnLine (liveY.data(), 0, w - 1);
        livePath.lineTo ((float) (graphArea.getX() + w), (float) (graphArea.getY() + h));
        livePath.lineTo ((float) graphArea.getX(), (float) (graphArea.getY() + h));
        livePath.closeSubPath();
    }

    if (! keepPeak)
    {
        // Left open, unlike livePath, because it is a line to stroke and not an area to fill.
        peakPath = columnLine (peakY.data(), 0, w - 1);
        peakOutline.clear();
        juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
            .createStrokedPath (peakOutline, peakPath);
    }
}

juce::Point<float> SpectrumAnalyser::pointFor (float frequency, double magnitude) const
{
    if (! canDraw())
        return {};

    auto x = (double) graphArea.getX();
    // Frequencies at or below minFrequency, zero and negative ones included, stay at the left
    // edge, so the logarithm only sees ratios above 1.
    if (std::isfinite (frequency) && frequency > (float) minFrequency)
        x += graphArea.getWidth() * std::log10 ((double) frequency / (double) minFrequency) / getDecades();
    else if (std::isnan (frequency))
        return {};

    x = juce::jlimit ((double) graphArea.getX(), (double) graphArea.getRight() - 1.0, x);

    // A magnitude that is not finite is treated as silence and lands at the bottom.
    const auto m = std::isfinite (magnitude) ? (float) magnitude : 0.0f;
    return { (float) x, yForDecibels (magnitudeToDecibels (m)) };
}
} // namespace tovi
