/*
 * Turns stereo samples into points on a rotated plane and paints the last second of them as a
 * fading cloud. GonioMeterSource::push writes each point into a ring, once raw and once divided by
 * a held peak that follows the largest magnitude in the ring. GonioMeter copies the scaled ring on
 * a timer and adds its points up in a pixel grid. One lock guards the source's state, and prepare
 * must size the ring before push stores anything.
 */
#include "kit/graphs/Goniometer.h"

#include "kit/graphs/MeterDrawing.h"

#include <cmath>

namespace tovi
{
namespace
{
    /** Largest coordinate magnitude of a point; a point that is not finite counts as 0,
        so one bad sample cannot make the scale itself not finite. */
    float magnitudeOf (juce::Point<float> p) noexcept
    {
        const auto m = juce::jmax (std::abs (p.x), std::abs (p.y));
        return std::isfinite (m) ? m : 0.0f;
    }
}

void GonioMeterSource::prepare (double newSampleRate)
{
    const juce::ScopedLock sl (lock);

    sampleRate = newSampleRate > 0.0 && std::isfinite (newSampleRate) ? newSampleRate : 0.0;
    const auto length = (int) sampleRate;

    rawPoints.clearQuick();
    rawPoints.insertMultiple (0, {}, length);
    // Both rings have the same length, so one write index serves them both.
    scaledPoints = rawPoints;
    writeIndex = 0;
    holdSamples = (int) (sampleRate * 0.0);
    heldPeak = 0.0f;
    samplesSincePeak = 0;

    // At least one slot keeps the modulo in recordMagnitude away from zero. One slot per ring
    // point is enough, because the expired entry leaves before a new one is added.
    candidates.assign ((size_t) juce::jmax (1, length), {});
    candidateFront = candidateCount = 0;
    samplesWritten = 0;
}

juce::Point<float> GonioMeterSource::rotatePoint (float left, float right) noexcept
{
    const auto r = std::sqrt (left * left + right * right);
    // The added angle is 225 degrees. Equal channels (1, 1) land at (0, -1.41), straight up since
    // y grows downwards; left alone goes to the upper left, right alone to the upper right, and
    // opposite channels lie on the horizontal.
    const auto angle = std::atan2 (right, left) + 3.9269908169872414f;
    return { r * std::cos (angle), r * std::sin (angle) };
}

float GonioMeterSource::ringMaximum() const noexcept
{
    // Points older than the ring have been evicted; the ring's other slots hold zeros or
    // smaller magnitudes, so an empty queue means 0.
    return candidateCount > 0 ? candidates[candidateFront].magnitude : 0.0f;
}

void GonioMeterSource::recordMagnitude (float magnitude) noexcept
{
    // The queue keeps magnitudes in strictly falling order from front to back, so the front is the
    // ring's maximum without a search. After 0.3, 0.8 and 0.5 it holds 0.8 and 0.5.
    const auto capacity = candidates.size();
    const auto ringLength = (juce::int64) rawPoints.size();

    // The point now written replaces the one written ringLength samples ago.
    if (candidateCount > 0 && candidates[candidateFront].sampleNumber <= samplesWritten - ringLength)
    {
        candidateFront = (candidateFront + 1) % capacity;
        --candidateCount;
    }

    while (candidateCount > 0)
    {
        const auto back = (candidateFront + candidateCount - 1) % capacity;

        // Entries that are not larger than the new one can go: it stays in the ring longer, so
        // they can no longer be the maximum.
        if (candidates[back].magnitude > magnitude)
            break;

        --candidateCount;
    }

    candidates[(candidateFront + candidateCount) % capacity] = { samplesWritten, magnitude };
    ++candidateCount;
    ++samplesWritten;
}

void GonioMeterSource::updatePeakLocked (int numSamples) noexcept
{
    // The caller must hold the lock. A louder ring raises the peak at once; a quieter one lets it
    // sink by one step per call.
    const auto m = ringMaximum();

    if (m >= heldPeak)
    {
        heldPeak = m;
        samplesSincePeak = 0;
    }
    else if (heldPeak > 0.0f)
    {
        // The step grows with the block length, so the fall per second does not depend on block
        // size. At 48000 Hz, 480 samples and a decay of 0.5 per second lower the peak by 0.005.
        if (samplesSincePeak > holdSamples && sampleRate > 0.0)
            heldPeak -= (float) (numSamples / sampleRate * decayPerSecond);

        if (heldPeak > 2.0f)
            heldPeak = 0.0f;
    }

    // The last step can overshoot zero, and dividing by a negative peak would mirror the points.
    if (heldPeak < 0.0f)
        heldPeak = 0.0f;
}

void GonioMeterSource::updatePeak (int numSamples)
{
    const juce::ScopedLock sl (lock);
    updatePeakLocked (numSamples);
}

void GonioMeterSource::push (const juce::AudioBuffer<float>& buffer)
{
    const auto numChannels = buffer.getNumChannels();

    if (numChannels == 0)
        return;

    const juce::ScopedLock sl (lock);

    // Without a ring the unchecked writes below would have no slot to go to.
    if (rawPoints.isEmpty())
        return;

    const auto numSamples = buffer.getNumSamples();
    const auto* left = buffer.getReadPointer (0);
    const auto* right = buffer.getReadPointer (numChannels > 1 ? 1 : 0);

    // Runs before the new points are stored, so a block is scaled by the peak of earlier ones. The
    // first block after prepare finds a peak of 0 and is stored unscaled.
    updatePeakLocked (numSamples);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto p = rotatePoint (left[i], right[i]);
        rawPoints.setUnchecked (writeIndex, p);
        scaledPoints.setUnchecked (writeIndex, heldPeak == 0.0f ? p : p / heldPeak);
        recordMagnitude (magnitudeOf (p));
        ++samplesSincePeak;

        if (++writeIndex >= rawPoints.size())
            writeIndex = 0;
    }
}

GonioMeterSource::Snapshot GonioMeterSource::getPoints() const
{
    const juce::ScopedLock sl (lock);
    // The write index marks the slot to be overwritten next, which is the oldest point. Copying
    // both under one lock keeps them matched.
    return { writeIndex, scaledPoints };
}

void GonioMeterSource::setDecayPerSecond (float amplitudePerSecond)
{
    const juce::ScopedLock sl (lock);
    // A negative decay becomes 0, which stops the gradual fall.
    decayPerSecond = std::isfinite (amplitudePerSecond) ? juce::jmax (0.0f, amplitudePerSecond) : defaultDecayPerSecond;
}

float GonioMeterSource::getDecayPerSecond() const
{
    const juce::ScopedLock sl (lock);
    return decayPerSecond;
}

float GonioMeterSource::getHeldPeak() const
{
    const juce::ScopedLock sl (lock);
    return heldPeak;
}

//==============================================================================
GonioMeter::GonioMeter (GonioMeterSource* s) : source (s)
{
    setOpaque (true);
    startTimer (33);
}

GonioMeter::~GonioMeter()
{
    stopTimer();
}

void GonioMeter::refresh()
{
    if (source != nullptr)
    {
        auto snapshot = source->getPoints();
        // Swapping takes over the snapshot's storage without a second copy.
        points.swapWith (snapshot.points);
        readIndex = snapshot.writeIndex;
    }

    repaint();
}

void GonioMeter::resized()
{
    const auto w = getWidth(), h = getHeight();
    densityGrid.resize (w);

    // One column per pixel of width, one cell per pixel of height. paint reuses this grid and
    // draws no trace if its size does not match.
    for (auto& column : densityGrid)
        column.resize (h);
}

void GonioMeter::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();

    g.fillAll (findColour (backgroundColourId));

    const auto textColour = findColour (textColourId);
    g.setColour (isEnabled() ? textColour : meterdrawing::dimmed (textColour));

    const auto iw = (float) juce::jmax (0, w - 40);
    const auto ih = (float) juce::jmax (0, h - 40);
    g.drawLine (20.0f, 20.0f, 20.0f + iw, 20.0f + ih);
    g.drawLine (20.0f + iw, 20.0f, 20.0f, 20.0f + ih);
    g.drawLine (20.0f + iw * 0.5f, 0.0f, 20.0f + iw * 0.5f, (float) h);

    g.setFont (meterdrawing::font (*this, 12.0f));
    g.drawText ("L", juce::Rectangle<int> (0, 0, 20, 20), juce::Justification::bottomRight, false);
    g.drawText ("R", juce::Rectangle<int> ((int) (iw + 20.0f), 0, 20, 20), juce::Justification::bottomLeft, false);

    // The order matters: the first column may be accessed once the width is known to be positive
    // and equal to the number of columns.
    if (! isEnabled() || w <= 0 || h <= 0 || densityGrid.size() != w || densityGrid.getReference (0).size() != h)
        return;

    for (auto& column : densityGrid)
        column.fill (0.0f);

    const auto n = points.size();
    const auto s = (float) (w - 1) * 0.5f;
    // Starts at the oldest point, so that i below measures age.
    auto index = juce::isPositiveAndBelow (readIndex, n) ? readIndex : 0;

    for (int i = 0; i < n; ++i)
    {
        const auto p = points.getUnchecked (index);

        if (++index >= n)
            index = 0;

        // Maps -1..1 to 0..w - 1, with the width as scale for both axes. At width 201, the point
        // (0.5, -0.5) falls on column 150, row 50.
        const auto column = p.x * s + s;
        const auto row = p.y * s + s;

        // The comparisons are false for NaN, which is skipped with the rest.
        if (! (column >= 0.0f && column <= (float) (w - 1) && row >= 0.0f && row <= (float) (h - 1)))
            continue;

        // The oldest point adds 0 and the newest almost 0.5, so the trace fades with age. Points
        // on the same pixel add up, and the sum is limited to 1 when it becomes the alpha.
        densityGrid.getReference ((int) column).getReference ((int) row) += (float) i / (float) n * 0.5f;
    }

    const auto traceColour = findColour (traceColourId);

    for (int x = 0; x < w; ++x)
    {
        const auto& column = densityGrid.getReference (x);

        for (int y = 0; y < h; ++y)
            if (const auto v = column.getUnchecked (y); v > 0.0f)
            {
                g.setColour (traceColour.withAlpha (juce::jlimit (0.0f, 1.0f, v)));
                g.fillRect (x, y, 1, 1);
            }
    }
}
} // namespace tovi
