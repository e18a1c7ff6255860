#pragma once

#include "framework/dsp/EnvelopeFollower.h"
#include "kit/controls/ColourIds.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

namespace tovi
{
/** Peak, mean and held-peak levels of a signal, fed sample by sample on the audio thread
    and read by a LevelMeter on the message thread. The three levels are published as
    atomics; the followers belong to the audio thread (prepare before audio starts).
*/
class LevelMeterSource
{
public:
    /** Linear amplitudes (1.0 = 0 dBFS). */
    struct Levels
    {
        double peak = 0.0;
        double mean = 0.0;
        double hold = 0.0;
    };

    LevelMeterSource() = default;

    void prepare (int releaseMs, float sampleRate);

    void pushSample (float x) noexcept;
    /** Per sample the larger magnitude of channels 0 and 1 (channel 0 alone when mono). */
    void pushBlock (const juce::dsp::AudioBlock<float>& block) noexcept;
    void pushBuffer (const juce::AudioBuffer<float>& buffer) noexcept;
    /** Every sample of one channel; a channel the buffer lacks is ignored. */
    void pushChannel (const juce::AudioBuffer<float>& buffer, int channel) noexcept;

    Levels getLevels() const noexcept;
    void setLevels (const Levels& newLevels) noexcept;

private:
    template <typename ReadSample>
    void pushTwoChannels (size_t numChannels, size_t numSamples, ReadSample&& read) noexcept;

    tarsik::EnvelopeFollower peakFollower;
    tarsik::EnvelopeFollower holdFollower;
    tarsik::EnvelopeFollower meanFollower;

    struct AtomicLevels
    {
        std::atomic<double> peak { 0.0 }, mean { 0.0 }, hold { 0.0 };
    };

    AtomicLevels levels;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelMeterSource)
};

/** Bar meter over -60..0 dB: a dimmed peak bar, a mean bar over it and a hold line; vertical
    or horizontal by its shape, optionally inverted. Polls its source every 33 ms.
*/
class LevelMeter : public juce::Component,
                   private juce::Timer
{
public:
    enum ColourIds
    {
        backgroundColourId = ComponentColourIds::levelMeterBackground,
        meterColourId      = ComponentColourIds::levelMeterMeter,
        peakHoldColourId   = ComponentColourIds::levelMeterPeakHold,
        clipColourId       = ComponentColourIds::levelMeterClip
    };

    LevelMeter();
    ~LevelMeter() override;

    /** Attaches a source (not owned; it must outlive the attachment) and starts polling. */
    void setSource (LevelMeterSource* newSource);
    void clearSource();

    void setInverted (bool shouldBeInverted);
    bool isInverted() const noexcept { return inverted; }

    void setLevels (const LevelMeterSource::Levels& levels);
    void setLevels (double peak, double hold, double mean);

    void setShowPeakBar (bool shouldShow) { showPeakBar = shouldShow; repaint(); }
    void setShowMeanBar (bool shouldShow) { showMeanBar = shouldShow; repaint(); }
    void setShowHoldLine (bool shouldShow) { showHoldLine = shouldShow; repaint(); }

    /** Position of a level on the -60..0 dB scale, 0..1. */
    static double positionForLevel (double level) noexcept;

    void paint (juce::Graphics&) override;

private:
    void timerCallback() override;

    double peakLevel = 0.0;
    double holdLevel = 0.0;
    double meanLevel = 0.0;
    bool inverted = false;
    LevelMeterSource* source = nullptr;
    bool showPeakBar = true;
    bool showMeanBar = true;
    bool showHoldLine = true;
    bool levelsPending = false;
    LevelMeterSource::Levels pendingLevels;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelMeter)
};
} // namespace tovi
