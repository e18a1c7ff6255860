#include "kit/graphs/SpectrumAnalyser.h"

#include <cmath>
#include <cstring>

namespace tovi
{
SpectrumAnalyser::SpectrumAnalyser (tarsik::AnalyserFifo* analyserToUse)
    : analyser (analyserToUse)
{
    minDecibels = -60;
    maxDecibels = 0;
    for (int v = 0; v >= minDecibels; v -= 12)
        decibelLabelValues.add (v);

    minFrequency = 17;
    maxFrequency = 22050;

    peakHold.insertMultiple (0, 0.0f, numBins);
    frame.ensureStorageAllocated (numBins);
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
        checkedFrame.swapWith (scratchFrame);
        checkedSampleRate = sampleRate;
    }

    return changed;
}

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

    if (isEnabled())
        drawSpectrum (g);

    paintOverlay (g);
}

float SpectrumAnalyser::magnitudeToDecibels (float magnitude) noexcept
{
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

    const auto first = (int) juce::jlimit (0.0, (double) (size - 1), std::ceil (fLow / binWidth));
    const auto last = (int) juce::jlimit (0.0, (double) (size - 1), std::floor (fHigh / binWidth));

    if (last >= first)
    {
        auto value = a[first];
        for (int i = first + 1; i <= last; ++i)
            value = juce::jmax (value, a[i]);
        return value;
    }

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
    if (w == columnsWidth && minFrequency == columnsMinFrequency && maxFrequency == columnsMaxFrequency)
        return;

    const auto pixelsPerDecade = (double) w / getDecades();
    columns.resize ((size_t) w);
    for (int j = 0; j < w; ++j)
        columns[(size_t) j] = { (double) minFrequency * std::pow (10.0, juce::jmax (j - 0.5, 0.0) / pixelsPerDecade),
                                (double) minFrequency * std::pow (10.0, juce::jmin (j + 0.5, (double) w) / pixelsPerDecade),
                                (double) minFrequency * std::pow (10.0, j / pixelsPerDecade) };

    columnsWidth = w;
    columnsMinFrequency = minFrequency;
    columnsMaxFrequency = maxFrequency;
}

void SpectrumAnalyser::drawSpectrum (juce::Graphics& g)
{
    if (analyser == nullptr || ! canDraw())
        return;

    const auto sampleRate = analyser->copyMagnitudes (frame);

    if (! (std::isfinite (sampleRate) && sampleRate > 0.0))
        return;

    // The bins of another sample rate stand for other frequencies.
    if (sampleRate != lastSampleRate)
    {
        if (lastSampleRate > 0.0)
            resetPeakHold();
        lastSampleRate = sampleRate;
    }

    // Only bins up to half the sample rate carry data; the rest mirror them.
    const auto binWidth = (double) (float) (sampleRate / (double) numBins);
    const auto nyquistBins = (int) std::floor (sampleRate * 0.5 / binWidth) + 1;
    const auto n = juce::jmin (peakHold.size(), frame.size(), nyquistBins);
    if (n <= 0)
        return;

    auto* live = frame.getRawDataPointer();
    auto* peak = peakHold.getRawDataPointer();

    for (int i = 0; i < n; ++i)
    {
        if (! std::isfinite (live[i]) || live[i] < 0.0f)
            live[i] = 0.0f;

        peak[i] = juce::jmax (peak[i], live[i]);
    }

    const juce::Graphics::ScopedSaveState saved (g);
    const auto inner = graphArea.getWidth() < 3 || graphArea.getHeight() < 3 ? juce::Rectangle<int>()
                                                                               : graphArea.reduced (1);
    g.reduceClipRegion (inner);

    const auto w = graphArea.getWidth();
    const auto h = graphArea.getHeight();
    updateColumns();
    const auto nyquist = sampleRate * 0.5;

    livePath.clear();
    peakPath.clear();
    livePath.preallocateSpace (3 * (w + 4));
    peakPath.preallocateSpace (3 * (w + 2));

    for (int j = 0; j < w; ++j)
    {
        const auto [fLow, fHigh, fCentre] = columns[(size_t) j];

        // A column wholly above half the sample rate has no data: it reads silence.
        const auto hasData = fLow <= nyquist;
        const auto liveValue = hasData ? columnValue (live, n, fLow, fHigh, fCentre, binWidth) : 0.0f;
        const auto peakValue = hasData ? columnValue (peak, n, fLow, fHigh, fCentre, binWidth) : 0.0f;

        const auto x = (float) (graphArea.getX() + j);
        const auto liveY = yForDecibels (magnitudeToDecibels (liveValue));
        const auto peakY = yForDecibels (magnitudeToDecibels (peakValue));

        if (j == 0)
        {
            livePath.startNewSubPath (x, liveY);
            peakPath.startNewSubPath (x, peakY);
        }
        else
        {
            livePath.lineTo (x, liveY);
            peakPath.lineTo (x, peakY);
        }
    }

    livePath.lineTo ((float) (graphArea.getX() + w), (float) (graphArea.getY() + h));
    livePath.lineTo ((float) graphArea.getX(), (float) (graphArea.getY() + h));
    livePath.closeSubPath();

    const auto colour = findColour (lineColourId).withAlpha (alpha);

    if ((drawFlags & spectrumFill) != 0)
    {
        g.setColour (colour);
        g.fillPath (livePath);
    }

    if ((drawFlags & peakLine) != 0)
    {
        g.setColour (colour);
        g.strokePath (peakPath, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }
}

juce::Point<float> SpectrumAnalyser::pointFor (float frequency, double magnitude) const
{
    if (! canDraw())
        return {};

    auto x = (double) graphArea.getX();
    if (std::isfinite (frequency) && frequency > (float) minFrequency)
        x += graphArea.getWidth() * std::log10 ((double) frequency / (double) minFrequency) / getDecades();
    else if (std::isnan (frequency))
        return {};

    x = juce::jlimit ((double) graphArea.getX(), (double) graphArea.getRight() - 1.0, x);

    const auto m = std::isfinite (magnitude) ? (float) magnitude : 0.0f;
    return { (float) x, yForDecibels (magnitudeToDecibels (m)) };
}
} // namespace tovi
