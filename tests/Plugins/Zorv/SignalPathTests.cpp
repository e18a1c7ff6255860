/*
 * Checks the audio path of the processor from input block to output block: filter, modulation,
 * routing, preview, analyser feed and recovery from bad samples. A typical test makes a processor,
 * sets parameters, processes a known signal and then compares either the samples or copies of the
 * internal filter cascades with what is expected. Where samples must match exactly, a filter
 * copied before the first block serves as the reference and repeats the same float arithmetic.
 * Buffers are processed in place, so tests that compare with the input copy it first.
 */
#include "SignalPathTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

using namespace zorv::test;
using tarsik::BiquadCascade;

namespace
{
// Peak 1 kHz, Q 1, +12 dB, held at the user's values.
void setStaticPeak (DynamicEqAudioProcessor& p, float gainDb = 12.0f)
{
    setParameter (p, ParameterIds::type, 3.0f);
    setParameter (p, ParameterIds::frequency, 1000.0f);
    setParameter (p, ParameterIds::q, 1.0f);
    setParameter (p, ParameterIds::gain, gainDb);
    // A minimum of 100 % puts the lower end of the modulation range at the base value, so the
    // envelope has no room to move the filter.
    setParameter (p, ParameterIds::modminimum, 100.0f);
}

// The copy carries both settings and history. Taken before the first block it can act as a
// reference filter; taken afterwards it shows where the modulation has moved the filter.
BiquadCascade copyOfLeftFilter (DynamicEqAudioProcessor& p)
{
    BiquadCascade base, left, modulator;
    p.copyFilterCascades (base, left, modulator);
    return left;
}

// The channels hold different tones, so mid and side are both non-zero and a swapped channel shows
// up. A third channel, the sidechain, stays silent; pass 2 for a layout without that bus.
juce::AudioBuffer<float> stereoTestSignal (int numSamples, double sampleRate, int totalChannels = 3)
{
    juce::AudioBuffer<float> buffer (totalChannels, numSamples);
    buffer.clear();
    fillSine (buffer, 0, 1000.0, sampleRate, 0.3f);
    fillSine (buffer, 1, 440.0, sampleRate, 0.2f);
    juce::AudioBuffer<float> other (1, numSamples);
    fillSine (other, 0, 3000.0, sampleRate, 0.1f);
    buffer.addFrom (1, 0, other, 0, 0, numSamples);
    return buffer;
}
} // namespace

TEST (SignalPath, EnableOffPassesTheBlockUntouched)
{
    auto p = makeProcessor (48000.0);
    setStaticPeak (*p);
    setParameter (*p, ParameterIds::enable, 0.0f);
    // With an editor open the analyser would normally be fed, so the zero fill index at the end
    // shows that the disabled path skips it.
    p->editorOpened();

    juce::AudioBuffer<float> buffer (3, 4096);
    fillMusicLike (buffer, 48000.0);
    juce::AudioBuffer<float> input (buffer);

    processInBlocks (*p, buffer, 512);

    // Compares bits rather than values, so even a multiplication that only rounds would be
    // noticed. The sidechain channel is included.
    for (int ch = 0; ch < 3; ++ch)
        EXPECT_EQ (std::memcmp (buffer.getReadPointer (ch), input.getReadPointer (ch), sizeof (float) * 4096), 0);
    EXPECT_EQ (p->getAnalyser().getFillIndex(), 0);
}

TEST (SignalPath, StaticPeakLiftsItsCentreByTwelveDecibels)
{
    for (const auto sampleRate : { 44100.0, 48000.0, 96000.0 })
    {
        auto p = makeProcessor (sampleRate);
        setStaticPeak (*p);

        juce::AudioBuffer<float> buffer (3, (int) sampleRate);
        buffer.clear();
        fillSine (buffer, 0, 1000.0, sampleRate, 0.1f);
        fillSine (buffer, 1, 1000.0, sampleRate, 0.1f);
        processInBlocks (*p, buffer, 480);

        // The first half second is left out so that the filter's onset does not count towards the
        // peak.
        const auto settled = buffer.getNumSamples() / 2;
        // 12 dB is a factor of 10^(12/20) = 3.981, so the sine of 0.1 should come out at about
        // 0.398.
        EXPECT_NEAR (peakOf (buffer, 0, settled) / 0.1f, 3.981f, 0.01f);
        EXPECT_NEAR (peakOf (buffer, 1, settled) / 0.1f, 3.981f, 0.01f);
    }
}

TEST (SignalPath, DcSidechainMovesTheFrequencyBetweenMinimumAndBase)
{
    // The share is what remains of the base frequency for a constant detector level of 0.5. From
    // 4000 Hz, 0.5 gives 2000 Hz and 0.125 gives 500 Hz. The inverse share is not the plain 1 -
    // 0.5, so the two directions follow different curves.
    struct Case { bool inverse; double envelopeShare; };
    for (const auto& c : { Case { false, 0.5 }, Case { true, 0.125 } })
    {
        auto p = makeProcessor (48000.0);
        setParameter (*p, ParameterIds::frequency, 4000.0f);
        setParameter (*p, ParameterIds::modminimum, 0.0f);
        setParameter (*p, ParameterIds::sidechain, 1.0f);
        setParameter (*p, ParameterIds::inverse, c.inverse ? 1.0f : 0.0f);

        juce::AudioBuffer<float> buffer (3, 48000);
        buffer.clear();
        // Only the sidechain carries a signal. If the detector listened to the silent main
        // channels instead, the frequency would end at one end of its range. One second gives the
        // envelope time to settle.
        juce::FloatVectorOperations::fill (buffer.getWritePointer (2), 0.5f, 48000);
        processInBlocks (*p, buffer, 512);

        BiquadCascade base, left, modulator;
        p->copyFilterCascades (base, left, modulator);
        const auto b = rawParameter (*p, ParameterIds::frequency);
        // The base cascade must keep the user's setting exactly while the left one is moved by the
        // envelope.
        EXPECT_EQ (base.getFrequency(), (double) b);
        EXPECT_NEAR (left.getFrequency(), b * c.envelopeShare, 1e-3);
        EXPECT_NEAR (left.getFrequency(), c.inverse ? 500.0 : 2000.0, 0.01);
        // The modulated frequency has to reach every section of the cascade, not only the value
        // the cascade reports.
        for (const auto& section : left.sections)
            EXPECT_EQ (section.getFrequency(), left.getFrequency());
    }
}

TEST (SignalPath, SilenceTakesEachDestinationToItsFloorAndInverseToTheBase)
{
    struct Case { int destination; bool inverse; double expected; };
    // With the minimum at 0 % the floors are 20 Hz, a Q of 0.1 and 0 dB. For the gain that means
    // no boost or cut, not the most negative gain.
    const Case cases[] = {
        { ModDestination::frequency, false, 20.0 },
        { ModDestination::q, false, 0.1 },
        { ModDestination::gain, false, 0.0 },
        { ModDestination::frequency, true, 1000.0 },
        { ModDestination::q, true, 4.0 },
        { ModDestination::gain, true, -12.0 },
    };

    for (const auto& c : cases)
    {
        // "sidechain" on with no sidechain channel: the detector reads 0.
        auto p = makeProcessor (44100.0, 2, false);
        setParameter (*p, ParameterIds::frequency, 1000.0f);
        setParameter (*p, ParameterIds::q, 4.0f);
        setParameter (*p, ParameterIds::gain, -12.0f);
        setParameter (*p, ParameterIds::moddestination, (float) c.destination);
        setParameter (*p, ParameterIds::modminimum, 0.0f);
        setParameter (*p, ParameterIds::sidechain, 1.0f);
        setParameter (*p, ParameterIds::inverse, c.inverse ? 1.0f : 0.0f);

        juce::AudioBuffer<float> buffer (2, 44100);
        // The main channels are deliberately loud: if the detector fell back to them when the
        // sidechain is absent, the envelope would leave zero and the expected ends would be
        // missed.
        fillMusicLike (buffer, 44100.0);
        processInBlocks (*p, buffer, 256);

        const auto left = copyOfLeftFilter (*p);
        const auto value = c.destination == ModDestination::frequency ? left.getFrequency()
                         : c.destination == ModDestination::q         ? left.getQ()
                                                                      : left.getGain();
        EXPECT_NEAR (value, c.expected, 1e-4) << "destination " << c.destination << " inverse " << c.inverse;
    }
}

TEST (SignalPath, GainDestinationKeepsTheSignOfTheDesignGain)
{
    for (const auto level : { 0.0f, 1.0f })
    {
        auto p = makeProcessor (48000.0);
        setParameter (*p, ParameterIds::gain, -12.0f);
        setParameter (*p, ParameterIds::moddestination, (float) ModDestination::gain);
        setParameter (*p, ParameterIds::modminimum, 50.0f);
        setParameter (*p, ParameterIds::sidechain, 1.0f);

        juce::AudioBuffer<float> buffer (3, 24000);
        buffer.clear();
        juce::FloatVectorOperations::fill (buffer.getWritePointer (2), level, 24000);
        processInBlocks (*p, buffer, 512);

        // At a minimum of 50 %, silence leaves half of the gain, -12 * 0.5 = -6 dB, and full level
        // gives all of it, -12 dB. A cut must stay a cut at both ends.
        EXPECT_NEAR (copyOfLeftFilter (*p).getGain(), level == 0.0f ? -6.0 : -12.0, 1e-4);
    }
}

TEST (SignalPath, EachRoutingChangesOnlyWhatItNames)
{
    const auto sampleRate = 48000.0;
    const auto out = juce::Decibels::decibelsToGain (-18.0f);

    for (const auto mode : { MidSideMode::all, MidSideMode::left, MidSideMode::right, MidSideMode::mid, MidSideMode::side })
        for (const auto outputDb : { 0.0f, -18.0f })
        {
            auto p = makeProcessor (sampleRate);
            setStaticPeak (*p);
            setParameter (*p, ParameterIds::midside, (float) mode);
            setParameter (*p, ParameterIds::output, outputDb);
            const auto gain = outputDb == 0.0f ? 1.0f : out;

            // Copied after the parameters are set and before any block, so the reference has the
            // processor's settings and no history yet.
            auto filter = copyOfLeftFilter (*p);
            auto rightFilter = filter; // the right channel's own filter, same settings
            auto buffer = stereoTestSignal (8192, sampleRate);
            const juce::AudioBuffer<float> input (buffer);
            // 8192 samples in blocks of 300 make 27 full blocks and one of 92. The reference runs
            // straight through, so a filter that lost its history at a block edge would fail here.
            processInBlocks (*p, buffer, 300);

            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const auto l = input.getSample (0, i), r = input.getSample (1, i);
                // The defaults are the plain input: a channel the mode does not name must come out
                // without filter and without output gain.
                auto el = l, er = r;
                // Holds the filter by reference because each call advances its history, so it may
                // run only once per sample. The cast to float comes before the gain, as a
                // different order could round differently and break the exact comparison.
                auto filtered = [&filter, gain] (float x) { return (float) filter.processSample (x) * gain; };

                switch (mode)
                {
                    case MidSideMode::all:
                        el = filtered (l);
                        er = (float) rightFilter.processSample (r) * gain;
                        break;
                    case MidSideMode::left:  el = filtered (l); break;
                    case MidSideMode::right: er = filtered (r); break;
                    case MidSideMode::mid:
                    {
                        // For l = 0.3 and r = 0.1, mid is 0.2 and side 0.1; their sum gives l back
                        // and their difference r. Filter and output gain touch only the mid, while
                        // the side returns at its own level.
                        const auto mid = filtered ((l + r) * 0.5f), side = (l - r) * 0.5f;
                        el = mid + side; er = mid - side;
                        break;
                    }
                    case MidSideMode::side:
                    default:
                    {
                        const auto mid = (l + r) * 0.5f, side = filtered ((l - r) * 0.5f);
                        el = mid + side; er = mid - side;
                        break;
                    }
                }

                ASSERT_EQ (buffer.getSample (0, i), el) << "mode " << mode << " sample " << i;
                ASSERT_EQ (buffer.getSample (1, i), er) << "mode " << mode << " sample " << i;
            }

            // The sidechain channel is never written.
            EXPECT_EQ (std::memcmp (buffer.getReadPointer (2), input.getReadPointer (2), sizeof (float) * 8192), 0);
        }
}

TEST (SignalPath, OutputGainScalesTheFilteredPartByItsDecibels)
{
    auto p = makeProcessor (44100.0);
    // At 0 dB the peak leaves the signal as it is, so the output gain is the only change left:
    // 10^(-18/20) = 0.125893. The tolerance allows for rounding in the filter.
    setStaticPeak (*p, 0.0f); // flat
    setParameter (*p, ParameterIds::output, -18.0f);

    auto buffer = stereoTestSignal (4096, 44100.0);
    const juce::AudioBuffer<float> input (buffer);
    processInBlocks (*p, buffer, 512);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 4096; ++i)
            ASSERT_NEAR (buffer.getSample (ch, i), input.getSample (ch, i) * 0.125893f, 1e-6f);
}

TEST (SignalPath, MonoLayoutFiltersTheOnlyChannelWhateverTheRouting)
{
    // Right and side refer to a second main channel that a mono layout does not have; each must
    // act like the plain filter on channel 0.
    for (const auto mode : { MidSideMode::all, MidSideMode::right, MidSideMode::side })
    {
        auto p = makeProcessor (48000.0, 1);
        setStaticPeak (*p);
        setParameter (*p, ParameterIds::midside, (float) mode);
        auto filter = copyOfLeftFilter (*p);

        // Channel 1 is the sidechain here, not a right channel, because the main bus takes up only
        // one.
        juce::AudioBuffer<float> buffer (2, 2048);
        buffer.clear();
        fillSine (buffer, 0, 1000.0, 48000.0, 0.2f);
        const juce::AudioBuffer<float> input (buffer);
        processInBlocks (*p, buffer, 128);

        // No gain is applied to the reference, so this also relies on the output parameter being 0
        // dB by default.
        for (int i = 0; i < 2048; ++i)
            ASSERT_EQ (buffer.getSample (0, i), (float) filter.processSample (input.getSample (0, i)));
    }
}

TEST (SignalPath, PreviewPlaysTheDetectorSignalWithMakeUpGain)
{
    // The third case asks for the sidechain while its bus is disabled. The last two send the
    // chosen source through the modulator filter first.
    struct Case { bool sidechainOn, sidechainBus, modFilter; };
    const Case cases[] = {
        { false, true, false }, { true, true, false }, { true, false, false },
        { false, true, true },  { true, true, true },
    };

    for (const auto& c : cases)
    {
        auto p = makeProcessor (48000.0, 2, c.sidechainBus);
        setParameter (*p, ParameterIds::modpreview, 1.0f);
        setParameter (*p, ParameterIds::modmakeupgain, 6.0f);
        setParameter (*p, ParameterIds::output, -18.0f); // not applied to the preview
        setParameter (*p, ParameterIds::sidechain, c.sidechainOn ? 1.0f : 0.0f);
        setParameter (*p, ParameterIds::modeq, c.modFilter ? 1.0f : 0.0f);
        setParameter (*p, ParameterIds::modtype, 6.0f); // low pass
        setParameter (*p, ParameterIds::modfrequency, 800.0f);

        BiquadCascade base, left, modulator;
        p->copyFilterCascades (base, left, modulator);
        // Two copies, as left and right each need their own history, even when both are fed the
        // same sidechain sample.
        auto previewLeft = modulator, previewRight = modulator;

        const auto channels = c.sidechainBus ? 3 : 2;
        auto buffer = stereoTestSignal (4096, 48000.0, channels);
        if (c.sidechainBus)
            fillSine (buffer, 2, 200.0, 48000.0, 0.4f);
        const juce::AudioBuffer<float> input (buffer);

        processInBlocks (*p, buffer, 512);

        const auto g = juce::Decibels::decibelsToGain (6.0f);
        // Without a sidechain bus the preview falls back to the main channels. The envelope
        // differs: in the silence test above it reads 0 for the same setting.
        const auto fromSidechain = c.sidechainOn && c.sidechainBus;
        for (int i = 0; i < 4096; ++i)
        {
            const auto sl = fromSidechain ? input.getSample (2, i) : input.getSample (0, i);
            const auto sr = fromSidechain ? input.getSample (2, i) : input.getSample (1, i);
            // Filter first, then a cast to float, then the make-up gain of 6 dB, about 1.995. The
            // order matters for the exact comparison below.
            const auto el = (c.modFilter ? (float) previewLeft.processSample (sl) : sl) * g;
            const auto er = (c.modFilter ? (float) previewRight.processSample (sr) : sr) * g;
            ASSERT_EQ (buffer.getSample (0, i), el);
            ASSERT_EQ (buffer.getSample (1, i), er);
        }

        // The equaliser did not advance: the envelope-driven filter still sits at its base.
        EXPECT_EQ (copyOfLeftFilter (*p).getFrequency(), rawParameter (*p, ParameterIds::frequency));
    }
}

TEST (SignalPath, StereoDetectorTakesTheLouderChannelWithItsSign)
{
    auto p = makeProcessor (44100.0);
    // The detector's sample is read back from the modulator cascade, so that filter has to be
    // switched on.
    setParameter (*p, ParameterIds::modeq, 1.0f);

    for (const auto& lr : { std::pair<float, float> { 0.5f, -0.5f }, std::pair<float, float> { 0.5f, -0.25f },
                            std::pair<float, float> { -0.1f, 0.3f } })
    {
        // A single sample per block, so the value read back belongs to this pair. The silent third
        // channel has no part in it as long as the sidechain parameter is off by default.
        juce::AudioBuffer<float> buffer (3, 1);
        buffer.clear();
        buffer.setSample (0, 0, lr.first);
        buffer.setSample (1, 0, lr.second);
        juce::MidiBuffer midi;
        p->processBlock (buffer, midi);

        BiquadCascade base, left, modulator;
        p->copyFilterCascades (base, left, modulator);
        // The comparison is strict, so a tie goes to the right channel: 0.5 and -0.5 give -0.5.
        // The other pairs give 0.5 and 0.3, each with its own sign.
        const auto expected = std::abs (lr.first) > std::abs (lr.second) ? lr.first : lr.second;
        EXPECT_EQ (modulator.sections[0].x1, (double) expected);
    }
}

TEST (SignalPath, StaysFiniteAndStableAtEverySampleRateAndBlockSize)
{
    // Extreme corners of the parameter ranges, run at 5 rates and 4 block sizes, 100 runs in all.
    // At 22050 Hz the upper settings lie above half the sample rate, 11025 Hz, so the filter
    // design has to cope with frequencies it cannot reach.
    struct Setting { int type; int destination; float frequency, q, gain, minimum; bool modFilter; int midSide; };
    const Setting settings[] = {
        { 6, ModDestination::frequency, 20000.0f, 15.0f, 18.0f, 100.0f, false, MidSideMode::all }, // low pass at the top
        { 3, ModDestination::frequency, 20000.0f, 15.0f, 18.0f, 0.0f, true, MidSideMode::all },
        { 5, ModDestination::q, 15000.0f, 15.0f, 18.0f, 0.0f, false, MidSideMode::mid },
        { 1, ModDestination::gain, 20.0f, 0.1f, -18.0f, 20.0f, true, MidSideMode::side },
        { 4, ModDestination::frequency, 19000.0f, 0.1f, 0.0f, 0.0f, false, MidSideMode::right },
    };

    for (const auto sampleRate : { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 })
        for (const auto blockSize : { 1, 17, 512, 4096 })
            for (const auto& s : settings)
            {
                // Prepared with the same block size that is used below, so no block is longer than
                // announced.
                auto p = makeProcessor (sampleRate, 2, true, blockSize);
                setParameter (*p, ParameterIds::type, (float) s.type);
                setParameter (*p, ParameterIds::moddestination, (float) s.destination);
                setParameter (*p, ParameterIds::frequency, s.frequency);
                setParameter (*p, ParameterIds::q, s.q);
                setParameter (*p, ParameterIds::gain, s.gain);
                setParameter (*p, ParameterIds::modminimum, s.minimum);
                setParameter (*p, ParameterIds::modeq, s.modFilter ? 1.0f : 0.0f);
                setParameter (*p, ParameterIds::modfrequency, 20000.0f);
                setParameter (*p, ParameterIds::modq, 15.0f);
                setParameter (*p, ParameterIds::midside, (float) s.midSide);

                // Room for at least two blocks, so that state is carried across a boundary even at
                // the largest size.
                juce::AudioBuffer<float> buffer (3, juce::jmax (8192, 2 * blockSize));
                fillMusicLike (buffer, sampleRate, (unsigned) blockSize);
                processInBlocks (*p, buffer, blockSize);

                for (int ch = 0; ch < 2; ++ch)
                {
                    const auto range = juce::FloatVectorOperations::findMinAndMax (buffer.getReadPointer (ch), buffer.getNumSamples());
                    ASSERT_TRUE (std::isfinite (range.getStart()) && std::isfinite (range.getEnd()))
                        << sampleRate << " Hz, block " << blockSize << ", type " << s.type;
                    // 64 is about 36 dB above full scale. It is a limit that a runaway filter
                    // would cross, not a level to expect. The lower end is negated so that a
                    // negative peak counts too.
                    ASSERT_LT (juce::jmax (-range.getStart(), range.getEnd()), 64.0f)
                        << sampleRate << " Hz, block " << blockSize << ", type " << s.type;
                }
            }
}

TEST (SignalPath, ANonFiniteBurstDoesNotPoisonTheInstance)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();

    // Returns the processed buffer. Each phase passes its own seed, and the same seed gives the
    // same input on two instances.
    auto runMusic = [] (DynamicEqAudioProcessor& p, unsigned seed)
    {
        juce::AudioBuffer<float> buffer (3, 4096);
        fillMusicLike (buffer, 48000.0, seed);
        processInBlocks (p, buffer, 512);
        return buffer;
    };

    for (const auto bad : { nan, inf, -inf })
        for (const auto recovery : { 0, 1, 2 }) // none, reset(), prepareToPlay
        {
            auto p = makeProcessor (48000.0);
            // Switches the modulator filter on as well, so the bad samples also pass through its
            // history.
            setParameter (*p, ParameterIds::modeq, 1.0f);
            setParameter (*p, ParameterIds::modminimum, 10.0f);
            setParameter (*p, ParameterIds::frequency, 2000.0f);
            p->editorOpened();

            runMusic (*p, 1);

            juce::AudioBuffer<float> burst (3, 2048);
            fillMusicLike (burst, 48000.0, 2);
            // Ten bad samples in the first block, on the main channels and the sidechain. The rest
            // of the burst is finite, which gives the instance time to recover by itself when
            // neither reset() nor prepareToPlay() follows.
            for (int i = 100; i < 110; ++i)
                for (int ch = 0; ch < 3; ++ch)
                    burst.setSample (ch, i, bad);
            processInBlocks (*p, burst, 512);

            if (recovery == 1)
                p->reset();
            else if (recovery == 2)
                p->prepareToPlay (48000.0, 512);

            const auto after = runMusic (*p, 3);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < after.getNumSamples(); ++i)
                    ASSERT_TRUE (std::isfinite (after.getSample (ch, i))) << "recovery " << recovery << " sample " << i;

            const auto left = copyOfLeftFilter (*p);
            // A non-finite value left in the envelope would show here as a frequency that never
            // becomes a number again.
            EXPECT_TRUE (std::isfinite (left.getFrequency()));

            // Without a reset or prepare only the audio and the filter have to recover; the
            // spectrum is not checked in that case.
            if (recovery == 0)
                continue;

            // The spectrum is clean again once the instance is reset or prepared.
            juce::Array<float> magnitudes;
            p->getAnalyser().copyMagnitudes (magnitudes);
            for (auto m : magnitudes)
                ASSERT_TRUE (std::isfinite (m));

            if (recovery == 1)
            {
                // After reset() the instance behaves as a fresh one.
                auto fresh = makeProcessor (48000.0);
                setParameter (*fresh, ParameterIds::modeq, 1.0f);
                setParameter (*fresh, ParameterIds::modminimum, 10.0f);
                setParameter (*fresh, ParameterIds::frequency, 2000.0f);
                // Prepared again with the parameters in place, because p too is reset after its
                // own were set. Otherwise the two could start from different filter settings.
                fresh->prepareToPlay (48000.0, 512);
                // The run with seed 3 has left new history behind, so p needs another reset before
                // the comparison.
                p->reset();
                const auto a = runMusic (*p, 4), b = runMusic (*fresh, 4);
                // Both get the music of seed 4 and must agree bit for bit. Only p has an open
                // editor, so the analyser must not influence the audio either.
                for (int ch = 0; ch < 2; ++ch)
                    EXPECT_EQ (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * 4096), 0);
            }
        }
}

TEST (SignalPath, AnalyserHearsTheWholeBufferOnlyWhileAnEditorIsOpen)
{
    auto p = makeProcessor (44100.0);
    juce::AudioBuffer<float> buffer (3, 1000);
    fillMusicLike (buffer, 44100.0);

    processInBlocks (*p, buffer, 1000);
    EXPECT_EQ (p->getAnalyser().getFillIndex(), 0);

    p->editorOpened();
    // The block of 1000 samples is longer than the 512 given to prepareToPlay, and the analyser
    // still has to take all of it.
    processInBlocks (*p, buffer, 1000);
    EXPECT_EQ (p->getAnalyser().getFillIndex(), 1000);

    p->editorClosed();
    processInBlocks (*p, buffer, 1000);
    // Closing the editor stops the feed but leaves the fill index where it was; it does not go
    // back to 0.
    EXPECT_EQ (p->getAnalyser().getFillIndex(), 1000);
}
