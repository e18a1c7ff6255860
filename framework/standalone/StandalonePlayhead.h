#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace tarsik
{
/** The standalone host's transport: a fixed tempo, 4/4, advanced by the audio callback.

    The audio thread advances it and the message thread (toolbar read-out, Play and Stop,
    test-audio changes) reads and resets it, so every field is atomic. A rewind or a new
    sample rate set from the message thread is applied at once for readers and applied
    again by the audio thread at the start of its next callback (applyPendingChanges), so
    an advance that was under way cannot undo it.
*/
class StandalonePlayhead : public juce::AudioPlayHead
{
public:
    StandalonePlayhead() = default;

    /** Rewinds and measures the tempo against a new rate. */
    void setSampleRate (double rate);

    /** Moves the position on by numSamples while playing. Audio thread. */
    void advance (int numSamples);

    /** Both positions back to 0. */
    void rewind();

    /** Called by the audio thread before it uses the playhead in a callback. */
    void applyPendingChanges();

    void setPlaying (bool shouldPlay) noexcept { playing.store (shouldPlay); }
    bool isPlaying() const noexcept { return playing.load(); }

    juce::Optional<PositionInfo> getPosition() const override;

    double getSampleRate() const noexcept { return sampleRate.load(); }
    int getBpm() const noexcept { return bpm; }
    double getSamplesPerBeat() const noexcept { return samplesPerBeat.load(); }
    double getBeatsPerSample() const noexcept { return beatsPerSample.load(); }
    double getQuarterNotePosition() const noexcept { return position.load(); }
    double getLastPosition() const noexcept { return lastPosition.load(); }

private:
    void applyRate (double rate);

    static constexpr double initialRate = 44100.0;
    static constexpr int tempo = 93;

    std::atomic<bool> playing { true };
    std::atomic<double> sampleRate { initialRate };
    const int bpm = tempo;
    std::atomic<double> samplesPerBeat { initialRate / tempo * 60.0 };
    std::atomic<double> beatsPerSample { 1.0 / (initialRate / tempo * 60.0) };
    std::atomic<double> position { 0.0 };
    std::atomic<double> lastPosition { 0.0 };

    // Requests from the message thread, taken by the audio thread.
    std::atomic<bool> rewindPending { false };
    std::atomic<double> pendingRate { 0.0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandalonePlayhead)
};
} // namespace tarsik
