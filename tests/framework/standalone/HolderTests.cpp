/*
 * Drives a StandalonePluginHolder through a fake audio device and compares the recorded output
 * sample by sample with what the looped test file should give. The fixture keeps one temporary
 * folder and one property set for the whole test, while makeHolder() replaces holder and device
 * together. Several tests turn the processor's enable parameter off so that the output equals the
 * file; others compare with a second processor run by hand, or read back the stored settings. The
 * last test swaps processors and files while the device runs on its own thread.
 */
#include "StandaloneTestSupport.h"

namespace
{
using namespace zorv::test;
using tarsik::StandalonePluginHolder;

/** A holder on its own property set, with a fake device in place of a sound card. */
struct HolderTest : ::testing::Test
{
    HolderTest()
    {
        settingsFile = folder.get().getChildFile ("holder.settings");
        juce::PropertiesFile::Options options;
        // The holder gets only a raw pointer to this set, so the same set can be handed to one
        // holder after another to play several program starts.
        settings = std::make_unique<juce::PropertiesFile> (settingsFile, options);
    }

    StandalonePluginHolder& makeHolder (int numOuts = 2, int blockSize = 512)
    {
        // The new holder is built before the assignment destroys an old one. A test that needs a
        // second holder resets the first one beforehand, so that the two never share the property
        // set.
        holder = std::make_unique<StandalonePluginHolder> (settings.get());
        // Two inputs always; only the outputs and the block size vary. The holder must exist
        // first, as the fake device is installed in it.
        device = useFakeDevice (*holder, 2, numOuts, blockSize);
        return *holder;
    }

    juce::File writeTestFile (const juce::AudioBuffer<float>& audio, const juce::String& name = "test.wav")
    {
        const auto file = folder.get().getChildFile (name);
        writeWav (file, audio);
        return file;
    }

    // Members are destroyed from the last to the first: the holder goes before the settings it
    // points to, and the settings before the folder that contains their file.
    ScopedTempFolder folder { "standalone" };
    juce::File settingsFile;
    std::unique_ptr<juce::PropertiesFile> settings;
    std::unique_ptr<StandalonePluginHolder> holder;
    // Not owned here. Treat it as invalid once the holder is gone.
    FakeAudioDevice* device = nullptr;
};

/** Compares the recorded outputs with a file looped from its start, channel by channel. */
::testing::AssertionResult isLoopOf (const juce::AudioBuffer<float>& recorded, const juce::AudioBuffer<float>& file,
                                     std::function<int (int)> sourceChannel)
{
    // The comparison is exact, without a tolerance, and the recording must begin at file sample 0.
    // The file needs at least one sample, because its length is the divisor of the modulo.
    for (int k = 0; k < recorded.getNumChannels(); ++k)
        for (int i = 0; i < recorded.getNumSamples(); ++i)
        {
            const auto expected = file.getSample (sourceChannel (k), i % file.getNumSamples());

            if (recorded.getSample (k, i) != expected)
                return ::testing::AssertionFailure() << "channel " << k << " sample " << i << " is "
                                                     << recorded.getSample (k, i) << ", expected " << expected;
        }

    return ::testing::AssertionSuccess();
}

TEST_F (HolderTest, LoadsTheDefaultLoopAtStart)
{
    auto& h = makeHolder();
    const auto file = StandalonePluginHolder::getDefaultTestAudioFile();
    EXPECT_EQ (file, getTestHome().getChildFile (".config/Tarsik/Zorv/Test Audio/Zorv Loop.wav"));
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_TRUE (h.isTestAudioReady());
    EXPECT_EQ (h.getTestAudioChannels(), 2);
    EXPECT_EQ (h.getTestAudioLength(), 227613);
    EXPECT_DOUBLE_EQ (h.getFileSampleRate(), 44100.0);
    ASSERT_NE (h.getProcessor(), nullptr);
    EXPECT_NE (dynamic_cast<DynamicEqAudioProcessor*> (h.getProcessor()), nullptr); // made by the plug-in's factory
    EXPECT_EQ (h.getProcessor()->wrapperType, juce::AudioProcessor::wrapperType_Standalone);
    // The same object, not a copy: the processor reads the position that the holder's playhead
    // advances.
    EXPECT_EQ (h.getProcessor()->getPlayHead(), &h.getPlayhead());
    EXPECT_EQ (h.getProcessor()->getBusCount (true), 2);
    // The bus exists but is off, so the processor takes just the two main inputs.
    EXPECT_FALSE (h.getProcessor()->getBus (true, 1)->isEnabled()); // the sidechain
    EXPECT_TRUE (h.getProcessorHasPotentialFeedbackLoop());
    EXPECT_EQ (h.getNumInputChannels(), 2);
    EXPECT_EQ (h.getNumOutputChannels(), 2);
}

TEST_F (HolderTest, WithEnableOffTheOutputIsTheLoopedFile)
{
    auto& h = makeHolder();
    // 12 blocks of 512 are 6144 samples, so the loop wraps six times; the first wrap falls on
    // sample 488 of the second block (512 + 488 = 1000).
    const auto audio = makeSignal (2, 1000); // shorter than two blocks: wraps inside blocks
    ASSERT_TRUE (h.loadTestAudioFile (writeTestFile (audio)));
    setParameter (*h.getProcessor(), ParameterIds::enable, 0.0f);

    const auto recorded = device->runBlocks (12, 512);
    EXPECT_TRUE (isLoopOf (recorded, audio, [] (int k) { return k; }));
}

/** Runs the same looped file through a processor of our own, block by block. */
juce::AudioBuffer<float> processedByPlugin (const juce::AudioBuffer<float>& file, int numBlocks, int blockLength,
                                            const std::function<void (tarsik::TarsikProcessor&)>& setUp)
{
    DynamicEqAudioProcessor reference;
    // The holder's processor has its sidechain off as well, and both must have the same layout for
    // equal results.
    reference.disableNonMainBuses();
    // The parameters are set before the processor is prepared and before its first block, so it
    // does not begin with the defaults and change over during the recording.
    setUp (reference);
    reference.setPlayConfigDetails (2, 2, 44100.0, blockLength);
    reference.prepareToPlay (44100.0, blockLength);

    juce::AudioBuffer<float> result (2, numBlocks * blockLength);
    juce::AudioBuffer<float> block (2, blockLength);
    juce::MidiBuffer midi;

    for (int b = 0; b < numBlocks; ++b)
    {
        // The block is refilled completely each time, since processBlock() works in place and
        // leaves its result there. With 512-sample blocks and a file of 3000, block 5 reaches file
        // sample 0 again at i = 440 (2560 + 440 = 3000).
        for (int k = 0; k < 2; ++k)
            for (int i = 0; i < blockLength; ++i)
                block.setSample (k, i, file.getSample (k, (b * blockLength + i) % file.getNumSamples()));

        reference.processBlock (block, midi);

        for (int k = 0; k < 2; ++k)
            result.copyFrom (k, b * blockLength, block, k, 0, blockLength);
    }

    return result;
}

struct ProcessingCase
{
    // setUp is applied twice, to the holder's processor and to the reference, so it must depend on
    // nothing but its argument. changesTheSound makes sure that two outputs do not agree merely
    // because neither processor did anything.
    const char* name;
    std::function<void (tarsik::TarsikProcessor&)> setUp;
    bool changesTheSound;
};

TEST_F (HolderTest, TheOutputIsThePluginsOwnProcessing)
{
    const std::vector<ProcessingCase> cases {
        { "default state", [] (tarsik::TarsikProcessor&) {}, false },
        { "a dynamic cut at 200 Hz", [] (tarsik::TarsikProcessor& p)
          {
              setParameter (p, ParameterIds::frequency, 200.0f);
              setParameter (p, ParameterIds::gain, -12.0f);
              setParameter (p, ParameterIds::q, 2.0f);
              setParameter (p, ParameterIds::moddestination, 2.0f);
              setParameter (p, ParameterIds::output, 3.0f);
          }, true },
    };

    auto& h = makeHolder();
    const auto audio = makeSignal (2, 3000);
    ASSERT_TRUE (h.loadTestAudioFile (writeTestFile (audio)));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // A fresh processor, set up like the reference, as "Reset to default state" makes one.
        h.disconnectProcessor();
        // Deleted only after it was disconnected, so that no callback can still be using it. The
        // parameters are then set between creating and connecting, before the new processor sees a
        // block.
        h.deleteProcessor();
        h.createProcessor();
        c.setUp (dynamic_cast<DynamicEqAudioProcessor&> (*h.getProcessor()));
        h.connectProcessor();

        // The first case ends in the middle of the loop (5120 % 3000 = 2120), while the reference
        // begins at file sample 0. The second case therefore matches only if the steps above have
        // started the loop anew.
        const auto recorded = device->runBlocks (10, 512);
        const auto expected = processedByPlugin (audio, 10, 512, c.setUp);

        auto differsFromInput = false;

        for (int k = 0; k < 2; ++k)
            for (int i = 0; i < recorded.getNumSamples(); ++i)
            {
                // Exact equality is expected: the same code gets the same samples in the same
                // block sizes. ASSERT stops at the first mismatch instead of reporting thousands.
                ASSERT_EQ (recorded.getSample (k, i), expected.getSample (k, i)) << "channel " << k << " sample " << i;
                // The margin of 0.001 keeps plain rounding from counting as a change of the sound.
                differsFromInput = differsFromInput || std::abs (recorded.getSample (k, i) - audio.getSample (k, i % 3000)) > 1e-3f;
            }

        EXPECT_EQ (differsFromInput, c.changesTheSound);
    }
}

TEST_F (HolderTest, OutputsSilenceWhenNothingCanPlay)
{
    auto& h = makeHolder();

    // No test audio: an empty file gives nothing to play.
    ASSERT_TRUE (h.loadTestAudioFile (writeTestFile (juce::AudioBuffer<float> (2, 0))));
    EXPECT_FALSE (h.isTestAudioReady());
    // With the position at 0 before the blocks, any advance would show afterwards.
    h.getPlayhead().rewind();
    auto recorded = device->runBlocks (3, 512);
    EXPECT_EQ (recorded.getMagnitude (0, recorded.getNumSamples()), 0.0f);
    EXPECT_EQ (h.getPlayhead().getQuarterNotePosition(), 0.0); // the processor was not called

    // Test audio but no processor connected.
    ASSERT_TRUE (h.loadTestAudioFile (writeTestFile (makeSignal (2, 800))));
    // Loading has made the test audio ready again, so the missing connection is now the only
    // reason for silence.
    h.disconnectProcessor();
    recorded = device->runBlocks (3, 512);
    EXPECT_EQ (recorded.getMagnitude (0, recorded.getNumSamples()), 0.0f);
    EXPECT_EQ (h.getPlayhead().getQuarterNotePosition(), 0.0);

    // Before this the processor still existed, only unconnected; now the holder has none at all.
    h.deleteProcessor();
    recorded = device->runBlocks (3, 512);
    EXPECT_EQ (recorded.getMagnitude (0, recorded.getNumSamples()), 0.0f);
}

struct ChannelCase
{
    const char* name;
    int fileChannels, deviceOutputs;
    // Maps a device output to the file channel it should carry. It is asked only for outputs the
    // processor takes, so with three file channels k % 3 yields 0 and 1.
    std::function<int (int)> sourceChannel;
};

TEST_F (HolderTest, FeedsEveryOutputFromTheFilesChannels)
{
    const std::vector<ChannelCase> cases {
        { "mono file on a stereo device", 1, 2, [] (int) { return 0; } },
        { "stereo file on four outputs", 2, 4, [] (int k) { return k % 2; } },
        { "three channels on four outputs", 3, 4, [] (int k) { return k % 3; } },
        { "stereo file on one output", 2, 1, [] (int) { return 0; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Cleared before the holder goes, so that no stale pointer stays behind; the check after
        // makeHolder() then proves that a new device was made.
        device = nullptr;
        holder.reset();
        auto& h = makeHolder (c.deviceOutputs);
        ASSERT_NE (device, nullptr);

        const auto audio = makeSignal (c.fileChannels, 700);
        ASSERT_TRUE (h.loadTestAudioFile (writeTestFile (audio)));
        setParameter (*h.getProcessor(), ParameterIds::enable, 0.0f);

        // The processor takes as many of the device's outputs as it can, with as many
        // inputs; with enable off it passes the block on, and the further outputs are silent.
        const auto recorded = device->runBlocks (4, 512);
        ASSERT_EQ (recorded.getNumChannels(), c.deviceOutputs);
        // Stereo is the most the processor takes: four outputs give 2, a single output gives 1.
        const auto taken = juce::jmin (2, c.deviceOutputs);
        EXPECT_EQ (h.getProcessor()->getMainBusNumInputChannels(), taken);
        EXPECT_EQ (h.getProcessor()->getMainBusNumOutputChannels(), taken);

        for (int k = 0; k < taken; ++k)
            for (int i = 0; i < recorded.getNumSamples(); ++i)
                ASSERT_EQ (recorded.getSample (k, i), audio.getSample (c.sourceChannel (k), i % 700))
                    << "channel " << k << " sample " << i;

        // Runs only for the four-output cases, where outputs 2 and 3 are left over.
        for (int k = taken; k < c.deviceOutputs; ++k)
            EXPECT_EQ (recorded.getMagnitude (k, 0, recorded.getNumSamples()), 0.0f) << "channel " << k;
    }
}

TEST_F (HolderTest, ExtraDeviceChannelsNeverReadPastTheFile)
{
    auto& h = makeHolder (2);
    const auto audio = makeSignal (2, 600);
    ASSERT_TRUE (h.loadTestAudioFile (writeTestFile (audio)));
    setParameter (*h.getProcessor(), ParameterIds::enable, 0.0f);

    // Six output channels handed straight to the holder, more than the device announced:
    // the processor is given the two it was prepared for.
    h.getPlayhead().rewind();
    // Prefilled with a marker, so that a channel the holder leaves unwritten shows up as neither
    // file audio nor silence.
    std::vector<std::vector<float>> channels (6, std::vector<float> (512, FakeAudioDevice::staleMarker));
    std::vector<float*> pointers;

    // These pointers go into the inner vectors, so channels must not be resized after this.
    for (auto& c : channels)
        pointers.push_back (c.data());

    h.disconnectProcessor(); // the processor is not needed to see the feed
    h.connectProcessor();
    // Bypasses the fake device's own block runner, which would pass on only the two outputs it
    // announced. There are no inputs, hence the null pointer.
    h.audioDeviceIOCallbackWithContext (nullptr, 0, pointers.data(), 6, 512, {});

    // No modulo is needed: the 512 samples end before the 600-sample file wraps.
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ (channels[(size_t) k][(size_t) i], audio.getSample (k, i)) << k << " " << i;

    // The stereo processor leaves the extra channels silent; nothing stale and nothing invented.
    for (int k = 2; k < 6; ++k)
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ (channels[(size_t) k][(size_t) i], 0.0f) << k << " " << i;
}

TEST_F (HolderTest, AFileNoReaderOpensKeepsTheAudioThereIs)
{
    auto& h = makeHolder();
    const auto audio = makeSignal (2, 900);
    ASSERT_TRUE (h.loadTestAudioFile (writeTestFile (audio)));
    setParameter (*h.getProcessor(), ParameterIds::enable, 0.0f);

    const auto junk = folder.get().getChildFile ("junk.wav");
    junk.replaceWithText ("RIFF this is no wave file at all");
    auto truncated = folder.get().getChildFile ("truncated.wav");
    writeWav (truncated, makeSignal (2, 5000));
    juce::MemoryBlock head;
    // The bytes are read into memory first because the same file is then overwritten with its own
    // beginning. 30 bytes are fewer than a RIFF head and a format chunk take (12 + 24 = 36), so no
    // audio data is left.
    truncated.loadFileAsData (head);
    truncated.replaceWithData (head.getData(), 30);

    EXPECT_FALSE (h.loadTestAudioFile (junk));
    EXPECT_FALSE (h.loadTestAudioFile (truncated));
    EXPECT_FALSE (h.loadTestAudioFile (folder.get()));                              // a folder
    EXPECT_FALSE (h.loadTestAudioFile (folder.get().getChildFile ("missing.wav"))); // missing
    EXPECT_FALSE (h.loadTestAudioFile (juce::File()));

    // Five refused loads later the earlier audio is still there, with its length and its content
    // unchanged.
    EXPECT_TRUE (h.isTestAudioReady());
    EXPECT_EQ (h.getTestAudioLength(), 900);
    EXPECT_TRUE (isLoopOf (device->runBlocks (4, 512), audio, [] (int k) { return k; }));

    // The loader reports failure as an empty buffer. The sample rate comes back through an
    // optional pointer, which this call leaves out.
    EXPECT_EQ (tarsik::loadAudioFileToBuffer (junk.getFullPathName()).getNumSamples(), 0);
    double rate = 0.0;
    EXPECT_EQ (tarsik::loadAudioFileToBuffer (folder.get().getChildFile ("test.wav").getFullPathName(), &rate).getNumSamples(), 900);
    EXPECT_DOUBLE_EQ (rate, 44100.0);
}

TEST_F (HolderTest, ADeviceWithoutABlockSizeStillPlays)
{
    // The device announces a block size of 0 but then delivers 700 samples at a time. The three
    // blocks make 2100 samples, so the 1500-sample loop also wraps inside the last one.
    auto& h = makeHolder (2, 0);
    const auto audio = makeSignal (2, 1500);
    ASSERT_TRUE (h.loadTestAudioFile (writeTestFile (audio)));
    setParameter (*h.getProcessor(), ParameterIds::enable, 0.0f);

    // Returns (no endless loop of empty chunks) and plays the loop.
    EXPECT_TRUE (isLoopOf (device->runBlocks (3, 700), audio, [] (int k) { return k; }));
}

TEST (CallbackMaxSizeEnforcer, CallsInChunksOfTheAnnouncedSize)
{
    // Notes the length and first input sample of each call, and writes the number of the call into
    // the second output. The test can then tell where in the big buffers each chunk began.
    struct Recorder : juce::AudioIODeviceCallback
    {
        void audioDeviceAboutToStart (juce::AudioIODevice*) override {}
        void audioDeviceStopped() override {}
        void audioDeviceIOCallbackWithContext (const float* const* ins, int numIns, float* const* outs, int numOuts,
                                               int numSamples, const juce::AudioIODeviceCallbackContext&) override
        {
            lengths.push_back (numSamples);
            firstIn.push_back (numIns > 0 ? ins[0][0] : -1.0f);
            EXPECT_EQ (numOuts, 2);
            // The length was already pushed, so the first call writes 1, not 0.
            outs[1][0] = (float) lengths.size();
        }

        std::vector<int> lengths;
        std::vector<float> firstIn;
    };

    // 1000 samples at 256 give three full chunks and a rest of 232. An announced size of zero or
    // less means no splitting, and an empty block causes no call at all.
    const std::vector<std::tuple<int, int, std::vector<int>>> cases {
        { 256, 1000, { 256, 256, 256, 232 } },
        { 512, 512, { 512 } },
        { 0, 300, { 300 } },   // a device that reports no block size
        { -4, 300, { 300 } },
        { 128, 0, {} },
    };

    for (const auto& [announced, length, chunks] : cases)
    {
        SCOPED_TRACE (announced);
        Recorder recorder;
        StandalonePluginHolder::CallbackMaxSizeEnforcer enforcer (recorder);
        FakeAudioDevice device (1, 2, announced, 44100.0);
        // The channel sets are bit masks: 1 opens one input, 3 (binary 11) opens two outputs.
        device.open (1, 3, 44100.0, announced);
        // The enforcer learns the announced size here, so this has to come before the audio
        // callback.
        enforcer.audioDeviceAboutToStart (&device);

        // At least one element, so that the zero-length case still has valid pointers.
        std::vector<float> in ((size_t) juce::jmax (1, length)), outL ((size_t) juce::jmax (1, length)), outR ((size_t) juce::jmax (1, length));

        // Each sample holds its own index, so a chunk's first input sample is its offset: 0, 256,
        // 512 and 768 in the first case.
        for (size_t i = 0; i < in.size(); ++i)
            in[i] = (float) i;

        const float* ins[] = { in.data() };
        float* outs[] = { outL.data(), outR.data() };
        enforcer.audioDeviceIOCallbackWithContext (ins, 1, outs, 2, length, {});

        EXPECT_EQ (recorder.lengths, chunks);

        // The comma expression adds the current chunk's length before c moves on; the other way
        // round, start would skip by the next chunk's length.
        for (size_t c = 0, start = 0; c < chunks.size(); start += (size_t) chunks[c], ++c)
        {
            EXPECT_EQ (recorder.firstIn[c], (float) start);
            EXPECT_EQ (outR[start], (float) (c + 1));
        }
    }
}

TEST_F (HolderTest, APlayingLoopAdvancesThePlayhead)
{
    auto& h = makeHolder();
    h.getPlayhead().rewind();
    device->runBlocks (1, 512);
    // 28451.6 is the number of samples per quarter note at 93 BPM and 44100 Hz (44100 * 60 / 93),
    // so one block moves the playhead by about 0.018.
    EXPECT_NEAR (h.getPlayhead().getQuarterNotePosition(), 512.0 / 28451.6, 1e-4);
}

TEST_F (HolderTest, KeepsDeviceAndPluginStateInTheSettings)
{
    {
        auto& h = makeHolder();
        setParameter (*h.getProcessor(), ParameterIds::frequency, 1234.0f);
        h.getMuteInputValue() = false;
        h.storePluginState();
        // Ends the first run. The property set outlives the holder, so what it stored can be read
        // below.
        holder.reset();
    }

    EXPECT_TRUE (settings->containsKey ("filterState"));
    EXPECT_TRUE (settings->containsKey ("audioSetup"));
    // The fallback is true, so a missing key would fail this check as well.
    EXPECT_FALSE (settings->getBoolValue ("shouldMuteInput", true));
    const auto setup = settings->getXmlValue ("audioSetup");
    ASSERT_NE (setup, nullptr);
    EXPECT_TRUE (setup->hasTagName ("DEVICESETUP"));
    EXPECT_EQ (setup->getStringAttribute ("audioOutputDeviceName"), "Fake Device");
    EXPECT_EQ (setup->getDoubleAttribute ("audioDeviceRate"), 44100.0);

    // No fake device is installed this time, so the stored device name matches nothing on the
    // machine.
    holder = std::make_unique<StandalonePluginHolder> (settings.get());
    EXPECT_NEAR (holder->getProcessor()->getParameterState().getRawParameterValue (ParameterIds::frequency)->load(), 1234.0f, 0.01f);
    EXPECT_FALSE ((bool) holder->getMuteInputValue().getValue());

    // The next start hands the stored setup to the device manager, which keeps it for the
    // next store even though this machine has no such device.
    const auto handed = holder->deviceManager.createStateXml();
    ASSERT_NE (handed, nullptr) << "the stored device setup was not handed to the device manager";
    // The false makes the order of attributes count too.
    EXPECT_TRUE (handed->isEquivalentTo (setup.get(), false)) << handed->toString();
    holder.reset();
    const auto storedAgain = settings->getXmlValue ("audioSetup");
    ASSERT_NE (storedAgain, nullptr) << "the second run forgot the device setup";
    EXPECT_TRUE (storedAgain->isEquivalentTo (setup.get(), false)) << storedAgain->toString();
    holder = std::make_unique<StandalonePluginHolder> (settings.get());

    // Broken or empty state text is ignored.
    for (const auto* text : { "", "not base64 at all!", "AAAA" })
    {
        SCOPED_TRACE (text);
        // The old holder goes before the text is put in, so that nothing it might store on its way
        // out can replace the text.
        holder.reset();
        settings->setValue ("filterState", text);
        holder = std::make_unique<StandalonePluginHolder> (settings.get());
        // The parameter's default: neither the unusable text nor the 1234 Hz of the first run may
        // show through.
        EXPECT_NEAR (holder->getProcessor()->getParameterState().getRawParameterValue (ParameterIds::frequency)->load(), 5000.0f, 0.01f);
    }
}

TEST_F (HolderTest, LastStateFileDefaultsToDocuments)
{
    auto& h = makeHolder();
    EXPECT_EQ (h.getLastStateFile(), juce::File::getSpecialLocation (juce::File::userDocumentsDirectory));
    const auto chosen = folder.get().getChildFile ("state.bin");
    h.setLastStateFile (chosen);
    EXPECT_EQ (settings->getValue ("lastStateFile"), chosen.getFullPathName());
    EXPECT_EQ (h.getLastStateFile(), chosen);
    // Without an extension there is no pattern; a leading dot is accepted but not doubled.
    EXPECT_EQ (StandalonePluginHolder::getFilePatterns ({}), "");
    EXPECT_EQ (StandalonePluginHolder::getFilePatterns ("xml"), "*.xml");
    EXPECT_EQ (StandalonePluginHolder::getFilePatterns (".xml"), "*.xml");
}

//==============================================================================
// Run also under ThreadSanitizer: the device thread plays while the message thread
// replaces processors and test audio, and then tears the holder down.
TEST_F (HolderTest, ResetAndTeardownWhileTheDeviceRuns)
{
    auto& h = makeHolder();
    const auto shortLoop = writeTestFile (makeSignal (2, 1200), "short.wav");
    const auto monoLoop = writeTestFile (makeSignal (1, 5000), "mono.wav");
    // From here on blocks run on the device's thread, at any moment during the calls below.
    device->startThread();

    for (int round = 0; round < 6; ++round)
    {
        // Read before the swap, so the wait at the end of the round also counts blocks that ran
        // during it.
        const auto blocksBefore = device->blocksRun.load();

        // What "Reset to default state" does, and what the test-file menu does.
        h.disconnectProcessor();
        h.deleteProcessor();
        h.createProcessor();
        h.connectProcessor();
        h.loadTestAudioFile (round % 2 == 0 ? shortLoop : monoLoop);
        h.prepareTestAudio();
        h.getPlayhead().rewind();
        // Rounds 1 and 4 are stopped, the others play. As the files alternate between even and odd
        // rounds, both files are met playing and stopped.
        h.getPlayhead().setPlaying (round % 3 != 1);

        // Gives the device thread time to work with the new processor and file before the next
        // round replaces them.
        while (device->blocksRun.load() < blocksBefore + 5)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    // Teardown with the device still running.
    EXPECT_GT (device->blocksRun.load(), 30);
    // The test does not stop the device thread, so destroying the holder has to end the callbacks
    // by itself.
    device = nullptr;
    holder.reset();
}
} // namespace
