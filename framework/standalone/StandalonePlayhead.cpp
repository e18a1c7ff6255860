/*
 * Keeps a position in beats that moves on with the samples played, at a fixed tempo. In a callback
 * applyPendingChanges has to run first and advance last, so that whoever asks for the position in
 * between gets that of the block's start. While stopped, the position stays where it is.
 */
#include "framework/standalone/StandalonePlayhead.h"

namespace tarsik
{
void StandalonePlayhead::applyRate (double rate)
{
    position.store (0.0);
    lastPosition.store (0.0);
    sampleRate.store (rate);
    // At 44100 Hz and 93 bpm: 44100 / 93 * 60, about 28452 samples to a beat.
    samplesPerBeat.store (rate / bpm * 60.0);
    beatsPerSample.store (1.0 / samplesPerBeat.load());
}

void StandalonePlayhead::setSampleRate (double rate)
{
    // The negated comparison refuses NaN as well as zero and negative rates.
    if (! (rate > 0.0) || ! std::isfinite (rate))
        return;

    applyRate (rate);
    pendingRate.store (rate);
}

void StandalonePlayhead::rewind()
{
    position.store (0.0);
    lastPosition.store (0.0);
    rewindPending.store (true);
}

void StandalonePlayhead::applyPendingChanges()
{
    const auto rate = pendingRate.exchange (0.0);

    if (rate > 0.0)
        applyRate (rate);

    if (rewindPending.exchange (false))
    {
        position.store (0.0);
        lastPosition.store (0.0);
    }
}

void StandalonePlayhead::advance (int numSamples)
{
    if (! playing.load())
        return;

    const auto current = position.load();
    lastPosition.store (current);
    position.store (current + numSamples * beatsPerSample.load());
}

juce::Optional<juce::AudioPlayHead::PositionInfo> StandalonePlayhead::getPosition() const
{
    PositionInfo info;
    info.setTimeSignature (TimeSignature { 4, 4 });
    info.setLoopPoints (LoopPoints { 0.0, 0.0 });
    info.setPpqPosition (position.load());
    info.setPpqPositionOfLastBarStart (lastPosition.load());
    info.setBpm (bpm);
    info.setIsPlaying (playing.load());
    return info;
}
} // namespace tarsik
