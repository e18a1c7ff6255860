/*
 * Turns blocks of stereo audio into one correlation value and draws that value as a marker on a
 * gradient bar. Sample pairs fill a fixed window. Each time the window is full, its normalised
 * product sum becomes the target of a ramp that advances by one step per sample and is published
 * atomically. The meter only polls that atomic on a timer, so painting does not wait for the audio
 * lock. The source has to be prepared with a usable sample rate first, because an empty window
 * makes pushing do nothing.
 */
#include "kit/graphs/CorrelationMeter.h"

#include "kit/graphs/MeterDrawing.h"

#include <cmath>

namespace tovi
{
void CorrelationSource::prepare (double newSampleRate)
{
    // The window is rebuilt under the same lock that push holds for a whole buffer, so neither
    // sees the other half done.
    const juce::ScopedLock sl (lock);

    sampleRate = newSampleRate > 0.0 && std::isfinite (newSampleRate) ? newSampleRate : 0.0;
    // A ramp of floor (rate * 0.5) steps; an unusable rate gives none (and an empty window).
    smoothed.reset ((int) std::floor (sampleRate * 0.5));
    smoothed.setCurrentAndTargetValue (1.0f);
    writeIndex = 0;

    // The window is 0.01 s in single precision, widened: 440 pairs at 44.1 kHz.
    const auto length = (int) (sampleRate * (double) 0.01f);
    // The zero pairs are placeholders: sums are taken only once writeIndex has wrapped, and by
    // then every pair has been overwritten. Truncation matters for the length, as 0.01f lies just
    // below 0.01: 48 kHz gives 479 pairs, not 480.
    pairs.clearQuick();
    pairs.insertMultiple (0, { 0.0f, 0.0f }, length);
}

int CorrelationSource::getWindowLength() const
{
    const juce::ScopedLock sl (lock);
    return pairs.size();
}

void CorrelationSource::push (const juce::AudioBuffer<float>& buffer)
{
    const auto numChannels = buffer.getNumChannels();

    if (numChannels == 0)
        return;

    const juce::ScopedLock sl (lock);

    if (pairs.isEmpty())
        return;

    const auto* left = buffer.getReadPointer (0);
    // A mono buffer supplies the same samples to both sides, so its three sums are equal and the
    // result is 1.
    const auto* right = buffer.getReadPointer (numChannels > 1 ? 1 : 0);
    // Samples within 0.0001 of zero become exactly zero, so faint noise takes the no-energy branch
    // below instead of swinging the marker.
    const auto gate = [] (float v) { return v > -0.0001f && v < 0.0001f ? 0.0f : v; };

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        pairs.setUnchecked (writeIndex, { gate (left[i]), gate (right[i]) });

        // Windows do not overlap: the sums are built afresh once per full window, which keeps
        // rounding errors from piling up.
        if (++writeIndex >= pairs.size())
        {
            writeIndex = 0;

            double sLL = 0.0, sRR = 0.0, sLR = 0.0;

            for (const auto& p : pairs)
            {
                sLL += (double) p.first * p.first;
                sRR += (double) p.second * p.second;
                sLR += (double) p.first * p.second;
            }

            // No energy in the product counts as fully correlated; a window holding a
            // non-finite sample gives no new value.
            const auto energy = sLL * sRR;
            // Dividing by the root of both energies removes level: constant 0.5 and 0.25 give
            // 0.125 / 0.125 = 1, while 0.5 and -0.25 give -1.
            auto value = energy > 0.0 ? (float) (sLR / std::sqrt (energy)) : 1.0f;

            if (std::isfinite (value) && ! juce::approximatelyEqual (value, smoothed.getTargetValue()))
                smoothed.setTargetValue (juce::jlimit (-1.0f, 1.0f, value));
        }

        // The ramp moves once per sample whether or not a window has just ended. Relaxed order is
        // enough because no other data is handed over with the value.
        correlation.store (smoothed.getNextValue(), std::memory_order_relaxed);
    }
}

//==============================================================================
CorrelationMeter::CorrelationMeter (CorrelationSource* s) : source (s)
{
    setOpaque (true);
    startTimer (33);
}

CorrelationMeter::~CorrelationMeter()
{
    stopTimer();
}

// The 2 pixels taken off are the marker's own width, so it stays inside at +1. At width 102, -1
// gives 0, 0 gives 50 and +1 gives 100.
int CorrelationMeter::markerX (float value) const noexcept
{
    return (int) ((value + 1.0f) * 0.5f * (float) (getWidth() - 2));
}

void CorrelationMeter::paint (juce::Graphics& g)
{
    const auto w = getWidth();

    g.fillAll (findColour (backgroundColourId));

    juce::ColourGradient gradient (findColour (outOfPhaseColourId), 0.0f, 0.0f,
                                   findColour (inPhaseColourId), (float) w, 0.0f, false);
    gradient.addColour (0.5, findColour (middleColourId));
    g.setGradientFill (gradient);

    // A disabled meter shows neither bar nor marker, only dimmed labels. The text colour set in
    // either branch is also the one the labels use.
    if (isEnabled())
    {
        g.fillRect (0, 2, w, 10);
        g.setColour (findColour (textColourId));
        g.drawLine ((float) w * 0.5f, 2.0f, (float) w * 0.5f, 12.0f);

        // Too narrow for a marker: the bar alone shows.
        if (source != nullptr && w >= 2)
        {
            const auto value = juce::jlimit (-1.0f, 1.0f, source->getCorrelation());
            g.drawRect (markerX (value), 0, 2, 14, 1);
        }
    }
    else
    {
        g.setColour (meterdrawing::dimmed (findColour (textColourId)));
    }

    g.setFont (meterdrawing::font (*this, 10.0f));
    const auto area = getLocalBounds();
    g.drawText ("-1", area, juce::Justification::bottomLeft, true);
    g.drawText ("Correlation", area, juce::Justification::centredBottom, true);
    g.drawText ("+1", area, juce::Justification::bottomRight, true);
}
} // namespace tovi
