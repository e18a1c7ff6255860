/*
 * Checks the playhead without any audio device, by calling it as the message thread and the audio
 * callback would. advance() moves the position by a number of samples converted to quarter notes,
 * and getPosition() reports it in JUCE's form. rewind() and an accepted setSampleRate() show
 * position 0 at once and also leave a rewind pending, which applyPendingChanges() carries out. A
 * callback therefore calls applyPendingChanges() first and advance() after it.
 */
#include "framework/standalone/StandalonePlayhead.h"

#include <gtest/gtest.h>

namespace
{
using tarsik::StandalonePlayhead;

TEST (StandalonePlayhead, StartsAt93BpmIn44100)
{
    StandalonePlayhead playhead;
    EXPECT_TRUE (playhead.isPlaying());
    EXPECT_EQ (playhead.getBpm(), 93);
    EXPECT_DOUBLE_EQ (playhead.getSampleRate(), 44100.0);
    // About 28451.6 samples per quarter note; the next value is its reciprocal.
    EXPECT_DOUBLE_EQ (playhead.getSamplesPerBeat(), 44100.0 / 93.0 * 60.0);
    EXPECT_DOUBLE_EQ (playhead.getBeatsPerSample(), 1.0 / (44100.0 / 93.0 * 60.0));

    const auto info = playhead.getPosition();
    ASSERT_TRUE (info.hasValue());
    EXPECT_EQ (*info->getTimeSignature(), (juce::AudioPlayHead::TimeSignature { 4, 4 }));
    EXPECT_EQ (*info->getLoopPoints(), (juce::AudioPlayHead::LoopPoints { 0.0, 0.0 }));
    EXPECT_DOUBLE_EQ (*info->getBpm(), 93.0);
    EXPECT_DOUBLE_EQ (*info->getPpqPosition(), 0.0);
    EXPECT_DOUBLE_EQ (*info->getPpqPositionOfLastBarStart(), 0.0);
    EXPECT_TRUE (info->getIsPlaying());
    // The time fields are left unset rather than reported as 0.
    EXPECT_FALSE (info->getTimeInSamples().hasValue());
    EXPECT_FALSE (info->getTimeInSeconds().hasValue());
    EXPECT_FALSE (info->getFrameRate().hasValue());
}

/** One step of a transport session and what the playhead reports after it. */
struct Step
{
    const char* what;
    std::function<void (StandalonePlayhead&)> action;
    // In quarter notes. lastPosition is where the latest advance that moved the playhead began,
    // and it is reported as the last bar start.
    double position, lastPosition;
    bool playing;
    double sampleRate;
};

TEST (StandalonePlayhead, FollowsPlayStopAndRateChanges)
{
    const auto perBlock44 = 512.0 / (44100.0 / 93.0 * 60.0); // about 0.018 quarter notes
    const auto perBlock48 = 512.0 / (48000.0 / 93.0 * 60.0);

    // The order of a real callback: a pending rewind is carried out before the block is counted.
    const auto advance = [] (int n) { return [n] (StandalonePlayhead& p) { p.applyPendingChanges(); p.advance (n); }; };
    const auto stop = [] (StandalonePlayhead& p) { p.setPlaying (false); };
    const auto play = [] (StandalonePlayhead& p) { p.rewind(); p.setPlaying (true); };
    const auto rate = [] (double r) { return [r] (StandalonePlayhead& p) { p.setSampleRate (r); }; };

    // Each step continues from the one before. For six quarter notes at 48000 Hz, 6 * 48000 * 60 /
    // 93 is 185806 in whole numbers; the 512 samples already played are taken off, and the lost
    // fraction stays far below the tolerance.
    const std::vector<Step> steps {
        { "one block at 44100", advance (512), perBlock44, 0.0, true, 44100.0 },
        { "a second block", advance (512), 2 * perBlock44, perBlock44, true, 44100.0 },
        { "stop", stop, 2 * perBlock44, perBlock44, false, 44100.0 },
        { "a block while stopped", advance (512), 2 * perBlock44, perBlock44, false, 44100.0 },
        { "play rewinds", play, 0.0, 0.0, true, 44100.0 },
        { "a block after play", advance (512), perBlock44, 0.0, true, 44100.0 },
        { "a new rate rewinds", rate (48000.0), 0.0, 0.0, true, 48000.0 },
        { "a block at 48000", advance (512), perBlock48, 0.0, true, 48000.0 },
        { "six quarter notes at 48000", advance (6 * 48000 * 60 / 93 - 512), 6.0, perBlock48, true, 48000.0 },
        { "an odd rate is refused", rate (0.0), 6.0, perBlock48, true, 48000.0 },
    };

    StandalonePlayhead playhead;
    EXPECT_NEAR (perBlock44, 0.018, 0.0001);

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        step.action (playhead);
        const auto info = playhead.getPosition();
        ASSERT_TRUE (info.hasValue());
        EXPECT_NEAR (*info->getPpqPosition(), step.position, 1e-4);
        EXPECT_NEAR (*info->getPpqPositionOfLastBarStart(), step.lastPosition, 1e-4);
        EXPECT_EQ (info->getIsPlaying(), step.playing);
        EXPECT_DOUBLE_EQ (playhead.getSampleRate(), step.sampleRate);
        EXPECT_DOUBLE_EQ (playhead.getSamplesPerBeat(), step.sampleRate / 93.0 * 60.0);
        EXPECT_DOUBLE_EQ (*info->getBpm(), 93.0);
    }
}

TEST (StandalonePlayhead, RewindDuringAnAdvanceWinsAtTheNextCallback)
{
    StandalonePlayhead playhead;
    // 44100 / 28451.6 is about 1.55 quarter notes, hence the check for more than 1 at the end.
    playhead.advance (44100);
    const auto before = playhead.getQuarterNotePosition();

    // The message thread rewinds while the audio thread is inside advance: that advance
    // may still write its result, but the next callback starts from 0.
    playhead.rewind();
    // Without applyPendingChanges() before it, this stands for an advance that was already under
    // way.
    playhead.advance (512);
    EXPECT_GT (playhead.getQuarterNotePosition(), 0.0);

    // The pending rewind discards what that advance wrote, including the last position.
    playhead.applyPendingChanges();
    EXPECT_DOUBLE_EQ (playhead.getQuarterNotePosition(), 0.0);
    EXPECT_DOUBLE_EQ (playhead.getLastPosition(), 0.0);

    // A new rate leaves a rewind pending in the same way, but the rate itself stays.
    playhead.setSampleRate (96000.0);
    playhead.advance (44100);
    playhead.applyPendingChanges();
    EXPECT_DOUBLE_EQ (playhead.getQuarterNotePosition(), 0.0);
    EXPECT_DOUBLE_EQ (playhead.getSampleRate(), 96000.0);
    EXPECT_GT (before, 1.0);
}
} // namespace
