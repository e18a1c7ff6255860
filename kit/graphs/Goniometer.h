#pragma once

#include "kit/controls/ColourIds.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tovi
{
/** One second of rotated stereo points for a goniometer, each also divided by the held
    peak at the time it was written. Pushed on the audio thread and copied by the display,
    both under the source's own lock.
*/
class GonioMeterSource
{
public:
    /** Fall of the held peak once the hold is over, in amplitude per second: a full-scale
        peak falls to silence in one second, so the trace grows back soon after a loud part. */
    static constexpr float defaultDecayPerSecond = 1.0f;

    GonioMeterSource() = default;

    void prepare (double sampleRate);

    /** Channel 0 is left, channel 1 right; a mono buffer counts as both. */
    void push (const juce::AudioBuffer<float>& buffer);

    struct Snapshot
    {
        int writeIndex = 0;
        juce::Array<juce::Point<float>> points;
    };

    /** The write position and a copy of the scaled ring. */
    Snapshot getPoints() const;

    /** The held-peak step of push on its own, for a block of numSamples. */
    void updatePeak (int numSamples);

    /** (left, right) rotated by 225 degrees: mono goes straight up on screen, left alone to
        the upper left, right alone to the upper right. */
    static juce::Point<float> rotatePoint (float left, float right) noexcept;

    void setDecayPerSecond (float amplitudePerSecond);
    float getDecayPerSecond() const;
    float getHeldPeak() const;

private:
    void updatePeakLocked (int numSamples) noexcept;
    void recordMagnitude (float magnitude) noexcept;
    float ringMaximum() const noexcept;

    float decayPerSecond = defaultDecayPerSecond;
    juce::Array<juce::Point<float>> rawPoints;
    juce::Array<juce::Point<float>> scaledPoints;
    int writeIndex = 0;
    double sampleRate = 0.0;
    float heldPeak = 0.0f;
    int samplesSincePeak = 0;
    int holdSamples = 0;
    juce::CriticalSection lock;

    // Running maximum of the ring's coordinate magnitudes: a queue of (sample number,
    // magnitude) with falling magnitudes, so the largest is always at the front and each
    // point enters and leaves once instead of the ring being scanned for every block.
    struct Candidate
    {
        juce::int64 sampleNumber = 0;
        float magnitude = 0.0f;
    };

    std::vector<Candidate> candidates;
    size_t candidateFront = 0, candidateCount = 0;
    juce::int64 samplesWritten = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GonioMeterSource)
};

/** Stereo vector trace of the last second as a density image, with diagonals, a centre
    line and "L" and "R" over the corners. Polls its source every 33 ms.
*/
class GonioMeter : public juce::Component,
                   private juce::Timer,
                   public juce::SettableTooltipClient
{
public:
    enum ColourIds
    {
        backgroundColourId = ComponentColourIds::gonioMeterBackground,
        traceColourId      = ComponentColourIds::gonioMeterTrace,
        textColourId       = ComponentColourIds::gonioMeterText
    };

    explicit GonioMeter (GonioMeterSource* source);
    ~GonioMeter() override;

    /** Takes the source's snapshot, as the timer does. */
    void refresh();

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void timerCallback() override { refresh(); }

    juce::Array<juce::Point<float>> points;
    juce::Array<juce::Array<float>> densityGrid;
    int readIndex = 0;
    GonioMeterSource* source = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GonioMeter)
};
} // namespace tovi
