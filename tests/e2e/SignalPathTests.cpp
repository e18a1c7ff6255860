// The signal path end to end: the built deliverables loaded through the test host (the VST3
// one unless a test names the format).
#include "host/PluginHost.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <limits>

using zorv::host::Format;
using zorv::host::LoadedPlugin;

namespace
{
const double pi = juce::MathConstants<double>::pi;

// Owns one loaded and prepared instance for a test, which then calls set() and process(). Loading,
// prepare() and set() report failure by throwing, because GoogleTest's ASSERT macros cannot be
// used in a constructor; the exception ends the test with its message. rate and block are set
// before the constructor body runs, since prepare() reads them.
class Plugin
{
public:
    Plugin (double sampleRate = 48000.0, int blockSize = 512, int channels = 2, Format format = Format::vst3)
        : rate (sampleRate), block (blockSize)
    {
        juce::String error;
        plugin = zorv::host::load (format, zorv::host::deliverableInBuild (zorv::test::getBuildDir(), format), error);
        if (plugin == nullptr)
            throw std::runtime_error (error.toStdString());
        prepare (channels);
    }

    // Also callable later on the same instance, with the same rate and block size, as
    // RecoversFromANanBurst does.
    void prepare (int channels)
    {
        if (! plugin->prepare (rate, block, channels))
            throw std::runtime_error ("prepare failed");
    }

    // Takes the value in the parameter's own units, such as 1000 for a frequency in Hz or -18 for
    // a level in dB, not normalised to 0...1. A misspelt name throws instead of leaving the test
    // running on a default.
    void set (const juce::String& name, float value)
    {
        if (! zorv::host::setPlainValue (*plugin, name, value))
            throw std::runtime_error (("no parameter " + name).toStdString());
    }

    /** Runs `main` through in host-sized blocks, with an optional mono sidechain. */
    void process (juce::AudioBuffer<float>& main, const juce::AudioBuffer<float>* sidechain = nullptr)
    {
        for (int start = 0; start < main.getNumSamples(); start += block)
        {
            // The last block may be shorter: 48000 samples in blocks of 512 make 93 full ones and
            // one of 384.
            const auto n = juce::jmin (block, main.getNumSamples() - start);
            // The view refers to main's own samples, so the plug-in's output replaces the input in
            // place. A test that needs the input afterwards must copy it first.
            juce::AudioBuffer<float> view (main.getArrayOfWritePointers(), main.getNumChannels(), start, n);
            juce::AudioBuffer<float> sideView;
            // Only channel 0 is handed over, at the same offset as the main block, so the
            // sidechain must be at least as long as main. The cast is there because
            // setDataToReferTo takes non-const pointers.
            if (sidechain != nullptr)
                sideView.setDataToReferTo (const_cast<float**> (sidechain->getArrayOfReadPointers()), 1, start, n);
            // A failure here returns from this method only; the calling test carries on with a
            // partly processed buffer.
            ASSERT_TRUE (plugin->process (view, sidechain != nullptr ? &sideView : nullptr));
        }
    }

    double rate;
    // The size announced in prepare(); process() never sends a longer block.
    int block;
    std::unique_ptr<LoadedPlugin> plugin;
};

// The same tone in every channel, starting at phase zero. The phase comes from the sample index
// rather than a running sum, so a test can recompute any sample exactly.
juce::AudioBuffer<float> sine (int channels, int numSamples, double frequency, double sampleRate, float amplitude)
{
    juce::AudioBuffer<float> b (channels, numSamples);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            b.setSample (ch, i, amplitude * (float) std::sin (2.0 * pi * frequency * i / sampleRate));
    return b;
}

// Peak of the second half of the output over the input's amplitude; the first half is left out
// while filters and smoothing settle. For 48000 samples it reads 24000 to 47999, and a peak of
// 0.398 from an input of 0.1 gives 3.98.
float settledGain (const juce::AudioBuffer<float>& out, int channel, float inputAmplitude)
{
    const auto from = out.getNumSamples() / 2;
    return out.getMagnitude (channel, from, out.getNumSamples() - from) / inputAmplitude;
}

// A 12 dB peak at 1 kHz, a gain of 10^(12/20) = 3.98 there. Mod Minimum at 100 keeps the detector
// from moving it, where the sidechain test uses 0 to let it move.
void setStaticPeak (Plugin& p)
{
    p.set ("Type", 3.0f);
    p.set ("Frequency", 1000.0f);
    p.set ("Q", 1.0f);
    p.set ("Gain", 12.0f);
    p.set ("Mod Minimum", 100.0f);
}
} // namespace

TEST (SignalPathEndToEnd, EnableOffPassesAudioBitExactly)
{
    Plugin p;
    setStaticPeak (p);
    // The 12 dB peak stays set, so any filtering left running would alter the noise.
    p.set ("Enable", 0.0f);

    juce::AudioBuffer<float> buffer (2, 8192);
    juce::Random random (3);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 8192; ++i)
            buffer.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);
    const juce::AudioBuffer<float> input (buffer);

    p.process (buffer);
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (std::memcmp (buffer.getReadPointer (ch), input.getReadPointer (ch), sizeof (float) * 8192), 0);
}

const Format allFormats[] = { Format::vst3, Format::vst, Format::aax };

TEST (SignalPathEndToEnd, StaticPeakLiftsOneKilohertzByTwelveDecibels)
{
    // Each channel its own tone: what the host gets back on a channel is that channel's.
    for (const auto format : allFormats)
    {
        SCOPED_TRACE (zorv::host::toString (format).toStdString());
        Plugin p (48000.0, 512, 2, format);
        setStaticPeak (p);
        auto buffer = sine (2, 48000, 1000.0, 48000.0, 0.1f);
        // The right input is now 0.05, hence the different divisor below. Swapped channels would
        // read 1.99 and 7.96 instead of 3.98 twice.
        buffer.applyGain (1, 0, buffer.getNumSamples(), 0.5f);
        p.process (buffer);
        EXPECT_NEAR (settledGain (buffer, 0, 0.1f), 3.98f, 0.01f);
        EXPECT_NEAR (settledGain (buffer, 1, 0.05f), 3.98f, 0.01f);
    }
}

TEST (SignalPathEndToEnd, DcSidechainMovesThePeakDownFromItsBase)
{
    // Base 4 kHz, minimum 0: an envelope of 0.5 puts the peak at 2 kHz, or with Inverse
    // ((1 - 0.5)^3 = 0.125) at 500 Hz.
    struct Case { bool inverse; double lifted, other; };
    // Each format hands the host's sidechain to the processor its own way.
    for (const auto format : allFormats)
    for (const auto& c : { Case { false, 2000.0, 500.0 }, Case { true, 500.0, 2000.0 } })
        for (const auto probe : { c.lifted, c.other })
        {
            SCOPED_TRACE (zorv::host::toString (format).toStdString());
            Plugin p (48000.0, 512, 2, format);
            p.set ("Type", 3.0f);
            p.set ("Frequency", 4000.0f);
            p.set ("Q", 1.0f);
            p.set ("Gain", 12.0f);
            p.set ("Mod Minimum", 0.0f);
            p.set ("Sidechain", 1.0f);
            p.set ("Inverse", c.inverse ? 1.0f : 0.0f);

            auto buffer = sine (2, 48000, probe, 48000.0, 0.1f);
            juce::AudioBuffer<float> sidechain (1, 48000);
            sidechain.clear();
            // A constant level gives the detector a steady envelope, so the peak comes to rest
            // before the second half is measured.
            juce::FloatVectorOperations::fill (sidechain.getWritePointer (0), 0.5f, 48000);
            p.process (buffer, &sidechain);

            const auto gain = settledGain (buffer, 0, 0.1f);
            if (probe == c.lifted)
                EXPECT_NEAR (gain, 3.98f, 0.02f) << "inverse " << c.inverse;
            else
                EXPECT_LT (gain, 1.5f) << "inverse " << c.inverse;
        }
}

TEST (SignalPathEndToEnd, OutputGainScalesTheFilteredSignal)
{
    Plugin p;
    setStaticPeak (p);
    p.set ("Output", -18.0f);
    auto buffer = sine (2, 48000, 1000.0, 48000.0, 0.1f);
    p.process (buffer);
    // 12 dB of peak and -18 dB of output make -6 dB, a gain of about 0.501.
    EXPECT_NEAR (settledGain (buffer, 0, 0.1f), 3.981f * 0.125893f, 0.002f);
}

TEST (SignalPathEndToEnd, EachRoutingChangesOnlyTheChannelOrComponentItNames)
{
    // Left carries 1 kHz plus a quiet 1 kHz in right: mid and side both hold 1 kHz.
    struct Case { float mode; float leftGain, rightGain; bool rightUntouched, leftUntouched; };
    const Case cases[] = {
        { 2.0f, 3.98f, 3.98f, false, false }, // all
        { 3.0f, 3.98f, 1.0f, true, false },   // left
        { 4.0f, 1.0f, 3.98f, false, true },   // right
    };

    for (const auto& c : cases)
    {
        Plugin p;
        setStaticPeak (p);
        p.set ("Mid/Side Mode", c.mode);
        auto buffer = sine (2, 48000, 1000.0, 48000.0, 0.1f);
        const juce::AudioBuffer<float> input (buffer);
        p.process (buffer);

        EXPECT_NEAR (settledGain (buffer, 0, 0.1f), c.leftGain, 0.01f) << "mode " << c.mode;
        EXPECT_NEAR (settledGain (buffer, 1, 0.1f), c.rightGain, 0.01f) << "mode " << c.mode;
        // The gain check allows 0.01 either way; comparing the bits shows that the unnamed channel
        // was not processed at all.
        if (c.rightUntouched)
            EXPECT_EQ (std::memcmp (buffer.getReadPointer (1), input.getReadPointer (1), sizeof (float) * 48000), 0);
        if (c.leftUntouched)
            EXPECT_EQ (std::memcmp (buffer.getReadPointer (0), input.getReadPointer (0), sizeof (float) * 48000), 0);
    }

    // Mid and side: a 1 kHz mid (same in both channels) and a 1 kHz side (opposite signs).
    for (const auto mode : { 0.0f, 1.0f })
        for (const auto sideSignal : { false, true })
        {
            Plugin p;
            setStaticPeak (p);
            p.set ("Mid/Side Mode", mode);
            auto buffer = sine (2, 48000, 1000.0, 48000.0, 0.1f);
            // Flipping the right channel cancels the mid and leaves only side.
            if (sideSignal)
                buffer.applyGain (1, 0, 48000, -1.0f);
            p.process (buffer);

            // Mode 0 filters mid and mode 1 side, so the tone is lifted when signal and mode
            // match: mode 0 with a mid signal gives true != false, mode 1 with a side signal false
            // != true.
            const auto filtered = (mode == 0.0f) != sideSignal;
            EXPECT_NEAR (settledGain (buffer, 0, 0.1f), filtered ? 3.98f : 1.0f, 0.01f) << "mode " << mode << " side " << sideSignal;
            EXPECT_NEAR (settledGain (buffer, 1, 0.1f), filtered ? 3.98f : 1.0f, 0.01f) << "mode " << mode << " side " << sideSignal;
        }
}

TEST (SignalPathEndToEnd, PreviewPlaysTheDetectorSignalWithMakeUpGain)
{
    for (const auto useSidechain : { false, true })
    {
        Plugin p;
        setStaticPeak (p);
        p.set ("Mod Preview", 1.0f);
        p.set ("Mod Makup Gain", 6.0f);
        // The expected samples below hold only the make-up gain, so this -18 dB, like the peak,
        // must not reach the preview.
        p.set ("Output", -18.0f);
        p.set ("Sidechain", useSidechain ? 1.0f : 0.0f);

        auto buffer = sine (2, 4800, 1000.0, 48000.0, 0.1f);
        const auto sidechain = sine (1, 4800, 300.0, 48000.0, 0.2f);
        // The sidechain is connected in both runs, so the Sidechain parameter alone decides which
        // signal is heard.
        p.process (buffer, &sidechain);

        const auto g = juce::Decibels::decibelsToGain (6.0f);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 4800; ++i)
            {
                // Written in the same order of operations as sine(), because the comparison is
                // exact and starts at the first sample.
                const auto source = useSidechain ? sidechain.getSample (0, i)
                                                 : 0.1f * (float) std::sin (2.0 * pi * 1000.0 * i / 48000.0);
                ASSERT_EQ (buffer.getSample (ch, i), source * g) << "sidechain " << useSidechain;
            }
    }
}

TEST (SignalPathEndToEnd, StaysFiniteAndStableAtEverySampleRateAndBlockSize)
{
    for (const auto sampleRate : { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 })
        for (const auto blockSize : { 1, 64, 4096 })
        {
            Plugin p (sampleRate, blockSize);
            p.set ("Type", 6.0f); // low pass, fourth order
            // At 22050 Hz this lies above half the sample rate, 11025 Hz, so the filter settings
            // are tested beyond what that rate can carry.
            p.set ("Frequency", 20000.0f);
            p.set ("Q", 15.0f);
            p.set ("Mod Minimum", 50.0f);
            p.set ("Mod EQ", 1.0f);
            p.set ("Mod Filter Freq", 20000.0f);

            juce::AudioBuffer<float> buffer (2, 16384);
            // Seeded by block size, so a failure repeats and each sample rate gets the same noise.
            juce::Random random (blockSize);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (ch, i, (random.nextFloat() * 2.0f - 1.0f) * 0.5f
                                                 + 0.4f * (float) std::sin (2.0 * pi * 9000.0 * i / sampleRate));
            p.process (buffer);

            for (int ch = 0; ch < 2; ++ch)
            {
                const auto range = juce::FloatVectorOperations::findMinAndMax (buffer.getReadPointer (ch), buffer.getNumSamples());
                ASSERT_TRUE (std::isfinite (range.getStart()) && std::isfinite (range.getEnd())) << sampleRate << " Hz, block " << blockSize;
                // The larger of the two magnitudes is the peak: a range of -3 to 2 gives 3. The
                // input stays within 0.9, so 64 leaves room for resonance but catches a filter
                // that runs away.
                ASSERT_LT (juce::jmax (-range.getStart(), range.getEnd()), 64.0f) << sampleRate << " Hz, block " << blockSize;
            }
        }
}

TEST (SignalPathEndToEnd, RecoversFromANanBurst)
{
    Plugin p;
    p.set ("Mod Minimum", 20.0f);
    p.set ("Mod EQ", 1.0f);

    auto burst = sine (2, 4096, 700.0, 48000.0, 0.3f);
    // These samples fall in the second block of 512; six blocks of ordinary tone follow within the
    // burst. Its own output is not checked, only what comes after.
    for (int i = 1000; i < 1010; ++i)
        for (int ch = 0; ch < 2; ++ch)
            burst.setSample (ch, i, std::numeric_limits<float>::quiet_NaN());
    p.process (burst);

    // The run without a new prepare() must come first: it shows that the instance recovers while
    // playing, before preparing again could reset anything.
    for (const auto prepareAgain : { false, true })
    {
        if (prepareAgain)
            p.prepare (2);

        auto after = sine (2, 8192, 700.0, 48000.0, 0.3f);
        p.process (after);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < after.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (after.getSample (ch, i))) << "prepared again " << prepareAgain;
    }
}
