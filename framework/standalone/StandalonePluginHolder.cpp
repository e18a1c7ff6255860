/*
 * Runs the processor as an application of its own: it opens the audio and MIDI devices, plays a
 * looped audio file into the processor's inputs and sends the result to the device. Device blocks
 * pass through CallbackMaxSizeEnforcer, which cuts them to the announced size, then through the
 * holder's callback to the processor player. The message thread creates, swaps and deletes what
 * the callback uses; it does so under the device manager's callback lock, with processorConnected
 * and testAudioReady telling the callback when it has to play silence. Device setup, mute choice
 * and plug-in state are kept in the settings, when there are any. The settings component at the
 * end edits the device setup and the mute choice.
 */
#include "framework/standalone/StandalonePluginHolder.h"

#include "framework/dsp/OutsideNumbers.h"
#include "framework/processor/FileReplacement.h"
#include "framework/processor/TarsikProcessor.h"
#include "framework/processor/ProductInfo.h"

#include <ZorvStandaloneData.h>

namespace tarsik
{
namespace
{
// Larger files are refused rather than risking an allocation that cannot succeed.
constexpr juce::int64 maximumTestAudioValues = juce::int64 { 1 } << 27;

// Fills destination and rate only on success, so a caller's values survive a failed read. A file
// with no samples in it counts as read and gives an empty buffer.
bool readWholeFile (const juce::File& file, juce::AudioBuffer<float>& destination, double& rate)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    // The length is held against the int range before it is multiplied by the channel count, which
    // keeps the product within 64 bits. The limit counts values over all channels: 2^27 values are
    // 67108864 stereo frames, or 512 MiB of floats. The negated rate test also refuses NaN.
    if (reader == nullptr || reader->numChannels == 0 || reader->lengthInSamples < 0
        || reader->lengthInSamples > std::numeric_limits<int>::max()
        || reader->lengthInSamples * (juce::int64) reader->numChannels > maximumTestAudioValues
        || ! (reader->sampleRate > 0.0))
        return false;

    const auto length = (int) reader->lengthInSamples;
    juce::AudioBuffer<float> buffer ((int) reader->numChannels, length);

    if (length > 0 && ! reader->read (&buffer, 0, length, 0, true, true))
        return false;

    destination = std::move (buffer);
    rate = reader->sampleRate;
    return true;
}

// The block size the processor is prepared for when a device announces none.
constexpr int blockSizeWhenNoneAnnounced = 512;

// Both the enforcer and the holder take their block size from here, so the pieces the one passes
// on fit the buffers the other allocates.
int announcedBlockSize (juce::AudioIODevice& device)
{
    const auto size = device.getCurrentBufferSizeSamples();
    return size > 0 ? size : blockSizeWhenNoneAnnounced;
}

/** The device as the processor player is told of it: the real device's rate, its block
    size (or the default one) and the number of channels the processor is given, the same
    for inputs and outputs. The player prepares the processor from these alone. */
class DeviceShape final : public juce::AudioIODevice
{
public:
    DeviceShape (juce::AudioIODevice& device, int numChannels, int blockSize)
        : juce::AudioIODevice (device.getName(), device.getTypeName()),
          rate (device.getCurrentSampleRate()),
          size (blockSize)
    {
        // Sets the lowest numChannels bits: 2 channels give bits 0 and 1. The mask serves for
        // inputs and outputs alike, whichever channels of the real device are active.
        channels.setRange (0, numChannels, true);
    }

    juce::StringArray getOutputChannelNames() override { return {}; }
    juce::StringArray getInputChannelNames() override { return {}; }
    juce::Array<double> getAvailableSampleRates() override { return { rate }; }
    juce::Array<int> getAvailableBufferSizes() override { return { size }; }
    int getDefaultBufferSize() override { return size; }
    juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override { return {}; }
    void close() override {}
    bool isOpen() override { return true; }
    void start (juce::AudioIODeviceCallback*) override {}
    void stop() override {}
    bool isPlaying() override { return true; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return size; }
    double getCurrentSampleRate() override { return rate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return channels; }
    juce::BigInteger getActiveInputChannels() const override { return channels; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    double rate;
    int size;
    juce::BigInteger channels;
};
} // namespace

// Returns an empty buffer when the path is not absolute or the file cannot be read; sampleRate is
// then left as it was. The absolute path is checked first because juce::File expects one. A null
// sampleRate is allowed.
juce::AudioBuffer<float> loadAudioFileToBuffer (const juce::String& path, double* sampleRate)
{
    juce::AudioBuffer<float> buffer;
    double rate = 0.0;

    if (juce::File::isAbsolutePath (path) && readWholeFile (juce::File (path), buffer, rate) && sampleRate != nullptr)
        *sampleRate = rate;

    return buffer;
}

//==============================================================================
StandalonePluginHolder::StandalonePluginHolder (juce::PropertySet* settingsToUse,
                                                const juce::String& preferredDefaultDeviceName,
                                                const juce::AudioDeviceManager::AudioDeviceSetup*,
                                                const juce::Array<PluginInOuts>& channels)
    : settings (settingsToUse),
      channelConfiguration (channels)
{
    // A juce::Value tells its listeners later, through the message loop, so muteInput follows this
    // assignment once valueChanged is called.
    shouldMuteInput.addListener (this);
    shouldMuteInput = true;

    // Has to come before the channel count is read: without a channel configuration the count
    // comes from the processor's main bus.
    createProcessor();

    const auto inChannels = channelConfiguration.size() > 0 ? (int) channelConfiguration[0].numIns
                                                            : processor->getMainBusNumInputChannels();
    init (inChannels > 0, preferredDefaultDeviceName);

    // While testAudio is empty, prepareTestAudio leaves testAudioReady false and the callback
    // plays silence, so the devices may already be running when the file is loaded.
    loadTestAudioFile (getDefaultTestAudioFile());
}

StandalonePluginHolder::~StandalonePluginHolder()
{
    // An application told to quit at once (Ctrl+C) leaves the settings dialog open, and
    // the dialog uses the device manager.
    delete audioSettingsDialog.getComponent();

    // Taken down in the order of use: the timer touches the device manager, and the running
    // callback touches the processor. The device may still be calling while the processor goes,
    // since deleteProcessor first makes the callback play silence. A caller who wants the plug-in
    // state kept has to call storePluginState before this, because afterwards there is no
    // processor to ask.
    stopTimer();
    deleteProcessor();
    closeAudioDevices();

    {
        // The callback reads playbackAudio under this lock, so the buffer is emptied and the flag
        // lowered in one step.
        const juce::ScopedLock sl (deviceManager.getAudioCallbackLock());
        testAudioReady = false;
        playbackAudio.setSize (0, 0);
    }

    testAudio.setSize (0, 0);
    stateFileChooser.reset();
    shouldMuteInput.removeListener (this);
}

//==============================================================================
void StandalonePluginHolder::createProcessor()
{
    // Two separate settings: the first is what PluginHostType reports, the second is what the
    // AudioProcessor constructor takes as its wrapper type. Both have to be in place before the
    // factory runs.
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Standalone;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    // The plug-in's own factory, as every plug-in format uses it: the framework knows the
    // processor only through its base.
    std::unique_ptr<juce::AudioProcessor> made (createPluginFilter());
    // made keeps ownership until the cast has succeeded. If the factory returns some other kind of
    // processor, next is null and made deletes the object on the way out.
    std::unique_ptr<TarsikProcessor> next (dynamic_cast<TarsikProcessor*> (made.get()));
    if (next != nullptr)
        made.release();
    // Reset so that a processor constructed later on this thread does not take itself for the
    // standalone one.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    // On failure the processor there was before stays in use, still connected.
    if (next == nullptr)
        return;

    next->disableNonMainBuses();
    // Provisional values, so that the processor has a usable rate and block size until the player
    // prepares it for the real device.
    next->setRateAndBufferSizeDetails (44100, 512);
    next->setPlayHead (&playhead);
    // Asked here so that the lock below covers nothing but the exchange of pointers and flag.
    const auto producesMidi = next->producesMidi();

    // The player and the callback must not keep a processor that is about to go.
    if (processor != nullptr)
        disconnectProcessor();

    std::unique_ptr<TarsikProcessor> previous;

    {
        // The device manager holds this lock around each callback, so a callback sees either the
        // old processor with its flag or the new one with its own, never a mixture.
        const juce::ScopedLock sl (deviceManager.getAudioCallbackLock());
        previous = std::move (processor);
        processor = std::move (next);
        processorProducesMidi = producesMidi;
    }

    // Destroyed after the lock is released, so a slow destructor does not hold up the audio
    // thread. The new processor is not connected yet: connectProcessor has to follow, as it does
    // in init.
    previous.reset();

    // Starts the test audio and the playhead from the beginning for the new processor.
    prepareTestAudio();

    // With both an input and an output, a microphone could pick up the speakers; the settings
    // component shows the mute button only in this case.
    processorHasPotentialFeedbackLoop = getNumInputChannels() >= 1 && getNumOutputChannels() >= 1;
}

// Does nothing harmful when there is no processor: the player is given null again and an empty
// pointer is reset.
void StandalonePluginHolder::deleteProcessor()
{
    disconnectProcessor();

    std::unique_ptr<TarsikProcessor> previous;

    {
        const juce::ScopedLock sl (deviceManager.getAudioCallbackLock());
        previous = std::move (processor);
        processorProducesMidi = false;
    }

    // Unreachable from the audio thread now; its destructor may take its time.
    previous.reset();
}

// The flag goes up only after the player has the processor, and disconnectProcessor lowers it
// before the player loses it. So processorConnected is never true while the player is without one.
// The player may prepare the processor in setProcessor, which can take time and is therefore done
// outside the callback lock.
void StandalonePluginHolder::connectProcessor()
{
    player.setProcessor (processor.get());

    const juce::ScopedLock sl (deviceManager.getAudioCallbackLock());
    processorConnected = processor != nullptr;
}

void StandalonePluginHolder::disconnectProcessor()
{
    {
        // Once this lock has been held, no callback that saw the flag as true is still running.
        const juce::ScopedLock sl (deviceManager.getAudioCallbackLock());
        processorConnected = false;
    }

    player.setProcessor (nullptr);
}

//==============================================================================
void StandalonePluginHolder::init (bool enableAudioInput, const juce::String& preferredDefaultDeviceName)
{
    // The order matters. Opening the device tells the player the rate and block size, so that it
    // can prepare the processor when it is connected; restoring the state in between means the
    // first block played already has the saved settings.
    openAudioDevices (enableAudioInput, preferredDefaultDeviceName);
    restorePluginState();
    connectProcessor();

    // Looks for MIDI inputs that came or went twice a second; see timerCallback.
    if (autoOpenMidiDevices)
        startTimer (500);
}

void StandalonePluginHolder::openAudioDevices (bool enableAudioInput, const juce::String& preferredDefaultDeviceName)
{
    // The device manager is given the enforcer rather than the holder, so no block reaches the
    // holder uncut. Both callbacks are registered before the device is opened, so they hear of its
    // start. The empty identifier stands for every enabled MIDI input, and closeAudioDevices has
    // to pass the same one to remove it.
    deviceManager.addAudioCallback (&maxSizeEnforcer);
    deviceManager.addMidiInputDeviceCallback ({}, &player);

    restoreAudioDeviceState (enableAudioInput, preferredDefaultDeviceName);
}

void StandalonePluginHolder::closeAudioDevices()
{
    storeAudioDeviceState();

    deviceManager.removeMidiInputDeviceCallback ({}, &player);
    // On removal the device manager calls audioDeviceStopped if a device is open, which goes on to
    // the player, so the player must still exist here.
    deviceManager.removeAudioCallback (&maxSizeEnforcer);
}

void StandalonePluginHolder::restoreAudioDeviceState (bool enableAudioInput, const juce::String& preferredDefaultDeviceName)
{
    std::unique_ptr<juce::XmlElement> savedState;

    if (settings != nullptr)
    {
        savedState = settings->getXmlValue ("audioSetup");
        // Input is muted unless the settings say otherwise. Without settings the value set in the
        // constructor stands.
        shouldMuteInput.setValue (settings->getBoolValue ("shouldMuteInput", true));
    }

    const auto inputChannels = getNumInputChannels();
    auto outputChannels = getNumOutputChannels();

    if (inputChannels == 0 && outputChannels == 0 && processor != nullptr && processor->isMidiEffect())
        outputChannels = 1; // MIDI effects still need audio callbacks

    // Anything but a DEVICESETUP element counts as no saved setup. The pointer looks into
    // savedState, so the attribute removed below disappears from setup too, and savedState has to
    // live until initialise returns.
    const auto* setup = savedState != nullptr && savedState->hasTagName ("DEVICESETUP") ? savedState.get() : nullptr;

    // The device manager reads the rate with JUCE's number reader: a rate it cannot take is
    // left out, and the device's own rate is used.
    if (setup != nullptr && hasOverlongExponent (setup->getStringAttribute ("audioDeviceRate")))
        savedState->removeAttribute ("audioDeviceRate");

    // Asks for no inputs when input is disabled. The argument true lets the manager fall back to a
    // default device if the saved one cannot be opened.
    const auto error = deviceManager.initialise (enableAudioInput ? inputChannels : 0, outputChannels,
                                                 setup, true, preferredDefaultDeviceName, nullptr);

    // Not fatal: the application goes on without sound, and a device can still be chosen in the
    // settings dialog.
    if (error.isNotEmpty())
        juce::Logger::writeToLog ("Standalone: no audio device opened: " + error);
}

void StandalonePluginHolder::storeAudioDeviceState()
{
    if (settings == nullptr)
        return;

    // The result is null when no setup was ever chosen explicitly. An empty value is then stored,
    // and the next start takes the default device.
    const auto xml = deviceManager.createStateXml();
    settings->setValue ("audioSetup", xml.get());
    settings->setValue ("shouldMuteInput", (bool) shouldMuteInput.getValue());
}

void StandalonePluginHolder::restorePluginState()
{
    if (settings == nullptr || processor == nullptr)
        return;

    juce::MemoryBlock data;

    // This is MemoryBlock's own text form, which begins with the byte count, not standard Base64;
    // it matches what storePluginState writes. A missing, malformed or empty value leaves the
    // processor in its initial state.
    if (data.fromBase64Encoding (settings->getValue ("filterState")) && data.getSize() > 0)
        processor->setStateInformation (data.getData(), (int) data.getSize());
}

void StandalonePluginHolder::storePluginState()
{
    if (settings == nullptr || processor == nullptr)
        return;

    juce::MemoryBlock data;
    processor->getStateInformation (data);
    settings->setValue ("filterState", data.toBase64Encoding());
}

//==============================================================================
int StandalonePluginHolder::getChannelsForProcessor (int deviceOutputs) const
{
    // With no processor, or with a MIDI effect, no layout is tried and the device's count is taken
    // as it is.
    if (processor == nullptr || processor->isMidiEffect())
        return deviceOutputs;

    // As many of the device's outputs as the processor takes on its main buses alone.
    auto layout = processor->getBusesLayout();

    // All buses start out disabled, so that side chains and further outputs do not affect the
    // answer; only the main ones are filled in below.
    for (auto& bus : layout.inputBuses)
        bus = juce::AudioChannelSet::disabled();

    for (auto& bus : layout.outputBuses)
        bus = juce::AudioChannelSet::disabled();

    // Counts down to the largest width the processor accepts, with the same set on main input and
    // output. For a device with 6 outputs and a processor that takes only mono or stereo, 6, 5, 4
    // and 3 are refused and 2 is returned.
    for (auto n = deviceOutputs; n > 0; --n)
    {
        const auto set = juce::AudioChannelSet::canonicalChannelSet (n);

        if (! layout.inputBuses.isEmpty())
            layout.inputBuses.getReference (0) = set;

        if (! layout.outputBuses.isEmpty())
            layout.outputBuses.getReference (0) = set;

        if (processor->checkBusesLayoutSupported (layout))
            return n;
    }

    // Also reached with 0 outputs, where the loop does not run. If no width was accepted, the full
    // count is left for the player to deal with.
    return deviceOutputs;
}

void StandalonePluginHolder::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    // Runs before the first callback of a device. Everything the callback needs is allocated here,
    // so that the audio thread does not have to.
    const auto bufferSize = announcedBlockSize (*device);
    processorChannels = getChannelsForProcessor (device->getActiveOutputChannels().countNumberOfSetBits());

    emptyBuffer.setSize (device->getActiveInputChannels().countNumberOfSetBits(), bufferSize);
    emptyBuffer.clear();
    // Sized by processorChannels, so that count has to be worked out first. The callback checks
    // against this size before it uses the buffer.
    feedBuffer.setSize (processorChannels, bufferSize);
    feedBuffer.clear();

    // The player chooses the processor's channels from the device it is given, and
    // prepares it only for a known block size: it is given the shape the processor takes.
    DeviceShape shape (*device, processorChannels, bufferSize);
    // The shape ends with this method, so the player may read it only during the call.
    player.audioDeviceAboutToStart (&shape);

    player.setMidiOutput (deviceManager.getDefaultMidiOutput()); // under the player's own lock

    // Stored first, because prepareTestAudio hands it to the playhead.
    deviceSampleRate = device->getCurrentSampleRate();
    prepareTestAudio();
}

void StandalonePluginHolder::audioDeviceStopped()
{
    // Takes the MIDI output away from the player before the device manager can close or replace
    // it.
    player.setMidiOutput (nullptr);

    player.audioDeviceStopped();
    emptyBuffer.setSize (0, 0);
    feedBuffer.setSize (0, 0);
}

void StandalonePluginHolder::audioDeviceIOCallbackWithContext (const float* const*, int,
                                                               float* const* outputChannelData, int numOutputChannels,
                                                               int numSamples, const juce::AudioIODeviceCallbackContext& context)
{
    // Has to come before the player runs, as the processor asks the playhead for its position
    // while it processes the block.
    playhead.applyPendingChanges();

    if (muteInput.load())
        emptyBuffer.clear();

    // The processor is given the channels the player was told of (a device passing fewer
    // plays nothing); the device's further outputs stay silent.
    const auto numPlayed = juce::jmin (numOutputChannels, processorChannels);

    // testAudioReady also vouches for playbackAudio having samples, which the looping and the
    // modulo below rely on. Returning here skips playhead.advance, so the transport stands still
    // during silence.
    if (! testAudioReady.load() || ! processorConnected || numSamples <= 0 || numPlayed < processorChannels)
    {
        // Device buffers are reused: leaving them would replay the last block.
        for (int k = 0; k < numOutputChannels; ++k)
            if (outputChannelData[k] != nullptr)
                juce::FloatVectorOperations::clear (outputChannelData[k], juce::jmax (0, numSamples));

        return;
    }

    // The test audio goes to the processor's inputs; with no room for it in the feed
    // buffer it is written to the outputs, which then serve as the inputs too.
    const auto useFeed = numSamples <= feedBuffer.getNumSamples() && numPlayed <= feedBuffer.getNumChannels();
    // The device's own input is not used: what the processor gets as input is the test audio. A
    // processor that produces MIDI is given none of it.
    float* const* feed = useFeed && ! processorProducesMidi ? feedBuffer.getArrayOfWritePointers() : outputChannelData;

    if (! processorProducesMidi)
    {
        const auto fileChannels = playbackAudio.getNumChannels();
        // Above 0, since prepareTestAudio raises testAudioReady only for audio that has samples.
        const auto length = playbackAudio.getNumSamples();
        auto position = readPosition;

        for (int k = 0; k < numPlayed; ++k)
        {
            // More channels than the file has repeat its channels: k mod n, a mono file everywhere.
            const auto* source = playbackAudio.getReadPointer (fileChannels < 2 ? 0 : k % fileChannels);
            auto* destination = feed[k];
            // Each channel starts from the same place in the file; readPosition itself moves on
            // only after the last one, which keeps the channels in step.
            position = readPosition;

            for (int i = 0; i < numSamples; ++i)
            {
                // Wraps at the end of the file: with a length of 4, a readPosition of 3 and 3
                // samples to fill, it copies samples 3, 0 and 1, and the next block starts at 2.
                destination[i] = source[position];

                if (++position >= length)
                    position = 0;
            }
        }

        // With no channels the loop did not run, so the position is worked out instead: 90 + 512
        // in a file of 100 samples gives 2, where the loop would have ended too. The 64-bit sum
        // cannot overflow.
        readPosition = numPlayed > 0 ? position : (int) ((readPosition + (juce::int64) numSamples) % length);
    }

    // Inputs and outputs have the same count, as DeviceShape announced. When the feed buffer is
    // not used, both arguments are the same channels and the processor works in place.
    player.audioDeviceIOCallbackWithContext (feed, numPlayed, outputChannelData, numPlayed, numSamples, context);

    for (int k = numPlayed; k < numOutputChannels; ++k)
        if (outputChannelData[k] != nullptr)
            juce::FloatVectorOperations::clear (outputChannelData[k], numSamples);

    // Moved on only after the block, so that the processor saw the position of its first sample.
    playhead.advance (numSamples);
}

//==============================================================================
void StandalonePluginHolder::prepareTestAudio()
{
    // Rewinds the playhead as well, so the transport and the loop both start again from 0. The
    // playhead ignores a rate that is not positive.
    playhead.setSampleRate (deviceSampleRate);

    {
        // Callbacks from here on play silence until the new copy is in place. If there is no test
        // audio, it stays that way.
        const juce::ScopedLock sl (deviceManager.getAudioCallbackLock());
        testAudioReady = false;
    }

    if (testAudio.getNumSamples() == 0)
        return;

    juce::AudioBuffer<float> copy;
    // Copied outside the lock, because allocating and copying a long file would hold up the audio
    // thread. testAudio belongs to the message thread, playbackAudio to the callback.
    copy.makeCopyOf (testAudio);

    {
        const juce::ScopedLock sl (deviceManager.getAudioCallbackLock());
        // Only the buffers' contents change hands. The old audio ends up in copy and is freed
        // after the lock is released.
        std::swap (playbackAudio, copy);
        // The old position may lie beyond the end of the new audio, so it is reset under the same
        // lock.
        readPosition = 0;
        testAudioReady = true;
    }
}

// Returns false when the file is missing or unreadable, and the audio loaded before then goes on
// playing. A readable file without samples returns true and leaves silence.
bool StandalonePluginHolder::loadTestAudioFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return false;

    juce::AudioBuffer<float> audio;
    double rate = 0.0;

    if (! readWholeFile (file, audio, rate))
    {
        juce::Logger::writeToLog ("Standalone: cannot read the audio file " + file.getFullPathName());
        return false;
    }

    testAudio = std::move (audio);
    fileSampleRate = rate;
    prepareTestAudio();
    return true;
}

juce::File StandalonePluginHolder::getTestAudioFolder()
{
    const auto userFolder = ProductInfo::getUserFolder();
    // An empty user folder is passed on as an empty file, so that no path is built on top of
    // nothing.
    return userFolder == juce::File() ? juce::File() : userFolder.getChildFile ("Test Audio");
}

juce::File StandalonePluginHolder::getDefaultTestAudioFile()
{
    const auto folder = getTestAudioFolder();

    if (folder == juce::File())
        return {};

    // Written only when there is no such file, so a loop the user has put in its place is kept.
    // The path is returned even if writing failed; loadTestAudioFile then finds no file and
    // returns false.
    const auto file = folder.getChildFile ("Zorv Loop.wav");

    // Written whole or not at all: a cut-off loop would stay in place for every later start.
    if (! file.existsAsFile() && folder.createDirectory().wasOk())
        replaceFileContent (file, ZorvStandaloneData::ZorvLoop_wav, (size_t) ZorvStandaloneData::ZorvLoop_wavSize);

    return file;
}

//==============================================================================
void StandalonePluginHolder::timerCallback()
{
    // Compares the list with that of the last tick and acts only on the differences. From {A, B}
    // to {B, C} it disables A, enables C and leaves B alone, so an input the user switched off in
    // the settings stays off while it is plugged in.
    const auto newMidiDevices = juce::MidiInput::getAvailableDevices();

    if (newMidiDevices == lastMidiDevices)
        return;

    for (const auto& oldDevice : lastMidiDevices)
        if (! newMidiDevices.contains (oldDevice))
            deviceManager.setMidiInputDeviceEnabled (oldDevice.identifier, false);

    for (const auto& newDevice : newMidiDevices)
        if (! lastMidiDevices.contains (newDevice))
            deviceManager.setMidiInputDeviceEnabled (newDevice.identifier, true);

    lastMidiDevices = newMidiDevices;
}

void StandalonePluginHolder::valueChanged (juce::Value& value)
{
    // The audio thread reads this atomic copy, as a juce::Value belongs to the message thread.
    muteInput = (bool) value.getValue();
}

//==============================================================================
int StandalonePluginHolder::getNumInputChannels() const
{
    // A channel configuration passed to the constructor takes precedence over the processor's
    // buses. Only its first entry is used.
    if (channelConfiguration.size() > 0)
        return channelConfiguration[0].numIns;

    return processor != nullptr ? processor->getMainBusNumInputChannels() : 0;
}

int StandalonePluginHolder::getNumOutputChannels() const
{
    if (channelConfiguration.size() > 0)
        return channelConfiguration[0].numOuts;

    return processor != nullptr ? processor->getMainBusNumOutputChannels() : 0;
}

juce::String StandalonePluginHolder::getFilePatterns (const juce::String& fileSuffix)
{
    if (fileSuffix.isEmpty())
        return {};

    // Both "abc" and ".abc" become "*.abc".
    return (fileSuffix.startsWithChar ('.') ? "*" : "*.") + fileSuffix;
}

juce::File StandalonePluginHolder::getLastStateFile() const
{
    juce::File file;

    if (settings != nullptr)
    {
        const auto path = settings->getValue ("lastStateFile");

        // A stored path that is missing or not absolute is ignored, and the chooser opens in the
        // documents folder instead.
        if (juce::File::isAbsolutePath (path))
            file = juce::File (path);
    }

    if (file == juce::File())
        file = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);

    return file;
}

void StandalonePluginHolder::setLastStateFile (const juce::File& file)
{
    if (settings != nullptr)
        settings->setValue ("lastStateFile", file.getFullPathName());
}

// Shared by saving and loading. useFile runs on the message thread once a file is chosen, and only
// if there is a processor, so it may use processor without a check; returning false brings up the
// failure message.
void StandalonePluginHolder::launchStateChooser (const juce::String& title, int flags, const juce::String& fileSuffix,
                                                 std::function<bool (const juce::File&)> useFile,
                                                 const juce::String& failureTitle, const juce::String& failureMessage)
{
    // Kept in a member because the dialog outlives this call and closes when its chooser is
    // destroyed. The destructor resets it, so the callback cannot run on a holder that is gone.
    stateFileChooser = std::make_unique<juce::FileChooser> (title, getLastStateFile(), getFilePatterns (fileSuffix));

    stateFileChooser->launchAsync (flags | juce::FileBrowserComponent::canSelectFiles,
                                   [this, useFile, failureTitle, failureMessage] (const juce::FileChooser& chooser)
    {
        const auto file = chooser.getResult();

        // An empty result means the user cancelled, which is no failure.
        if (file == juce::File())
            return;

        // Remembered before the file is used, so the next dialog opens there even if this attempt
        // fails.
        setLastStateFile (file);

        if (processor == nullptr || ! useFile (file))
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, failureTitle, failureMessage);
    });
}

void StandalonePluginHolder::promptSaveState (const juce::String& fileSuffix)
{
    launchStateChooser ("Save current state",
                        juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting,
                        fileSuffix,
                        [this] (const juce::File& file)
                        {
                            juce::MemoryBlock data;
                            // A processor that hands back no state counts as a failed save, so an
                            // existing file is not replaced with an empty one.
                            processor->getStateInformation (data);

                            // A failed write leaves the file there is.
                            return data.getSize() > 0 && replaceFileContent (file, data.getData(), data.getSize());
                        },
                        "Error whilst saving", "Couldn't write to the specified file!");
}

void StandalonePluginHolder::promptLoadState (const juce::String& fileSuffix)
{
    launchStateChooser ("Load a saved state", juce::FileBrowserComponent::openMode, fileSuffix,
                        [this] (const juce::File& file)
                        {
                            juce::MemoryBlock data;

                            if (! file.loadFileAsData (data))
                                return false;

                            // setStateInformation reports nothing back, so the failure message
                            // appears only for a file that could not be read, not for content the
                            // processor turns down.
                            processor->setStateInformation (data.getData(), (int) data.getSize());
                            return true;
                        },
                        "Error whilst loading", "Couldn't read from the specified file!");
}

void StandalonePluginHolder::showAudioSettings()
{
    int maxNumInputs = 0, maxNumOutputs = 0;

    if (channelConfiguration.size() > 0)
    {
        const auto& defaultConfig = channelConfiguration.getReference (0);
        maxNumInputs = juce::jmax (0, (int) defaultConfig.numIns);
        maxNumOutputs = juce::jmax (0, (int) defaultConfig.numOuts);
    }

    // The processor's main buses override the configured counts. Their default layouts are used,
    // since the current ones may have been changed to suit the open device.
    if (processor != nullptr)
    {
        if (auto* bus = processor->getBus (true, 0))
            maxNumInputs = juce::jmax (0, bus->getDefaultLayout().size());

        if (auto* bus = processor->getBus (false, 0))
            maxNumOutputs = juce::jmax (0, bus->getDefaultLayout().size());
    }

    auto content = std::make_unique<StandaloneSettingsComponent> (*this, deviceManager, maxNumInputs, maxNumOutputs);
    content->setSize (500, 550);
    // Keeps the width of 500 and replaces the height with what the selector needs.
    content->setToRecommendedSize();

    juce::DialogWindow::LaunchOptions options;
    // The dialog owns the component from here on, so content is empty and options.content has to
    // be used below.
    options.content.setOwned (content.release());
    options.dialogTitle = "Audio/MIDI Settings";
    options.dialogBackgroundColour = options.content->getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
    // Becomes null by itself when the dialog closes, so the destructor can delete it either way.
    audioSettingsDialog = options.launchAsync();
}

//==============================================================================
void StandalonePluginHolder::CallbackMaxSizeEnforcer::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    // The pointer lists get their size here, before the device runs, and the callback only fills
    // them in. The inner callback hears of the start last, when everything is ready.
    maximumSize = announcedBlockSize (*device);
    storedInputChannels.resize ((size_t) device->getActiveInputChannels().countNumberOfSetBits());
    storedOutputChannels.resize ((size_t) device->getActiveOutputChannels().countNumberOfSetBits());

    inner.audioDeviceAboutToStart (device);
}

void StandalonePluginHolder::CallbackMaxSizeEnforcer::audioDeviceIOCallbackWithContext (
    const float* const* inputChannelData, int numInputChannels, float* const* outputChannelData, int numOutputChannels,
    int numSamples, const juce::AudioIODeviceCallbackContext& context)
{
    // Never more channel pointers than the device passed, nor than were announced.
    const auto numIns = juce::jmin ((int) storedInputChannels.size(), juce::jmax (0, numInputChannels));
    const auto numOuts = juce::jmin ((int) storedOutputChannels.size(), juce::jmax (0, numOutputChannels));

    // A device that announced no block size is passed on in blocks of the default size,
    // which the processor was prepared for.
    const auto chunk = maximumSize > 0 ? maximumSize : blockSizeWhenNoneAnnounced;

    // Cuts the block without copying any samples: 1200 samples in chunks of 512 are passed on as
    // 512, 512 and 176. With no samples the inner callback is not called.
    for (int position = 0; position < numSamples; position += chunk)
    {
        const auto blockLength = juce::jmin (chunk, numSamples - position);

        // Each channel pointer is moved on to the start of the chunk. A null channel stays null,
        // as adding an offset would make it look like a real one.
        for (int i = 0; i < numIns; ++i)
            storedInputChannels[(size_t) i] = inputChannelData[i] != nullptr ? inputChannelData[i] + position : nullptr;

        for (int i = 0; i < numOuts; ++i)
            storedOutputChannels[(size_t) i] = outputChannelData[i] != nullptr ? outputChannelData[i] + position : nullptr;

        inner.audioDeviceIOCallbackWithContext (storedInputChannels.data(), numIns,
                                                storedOutputChannels.data(), numOuts,
                                                blockLength, context);
    }
}

void StandalonePluginHolder::CallbackMaxSizeEnforcer::audioDeviceStopped()
{
    inner.audioDeviceStopped();
}

//==============================================================================
StandaloneSettingsComponent::StandaloneSettingsComponent (StandalonePluginHolder& holder,
                                                          juce::AudioDeviceManager& deviceManager,
                                                          int maxAudioInputChannels, int maxAudioOutputChannels)
    : owner (holder),
      deviceSelector (deviceManager, 0, maxAudioInputChannels, 0, maxAudioOutputChannels, true,
                      holder.processor != nullptr && holder.processor->producesMidi(), true, false),
      shouldMuteLabel ("Feedback Loop:", "Feedback Loop:"),
      shouldMuteButton ("Mute audio input")
{
    // An opaque component has to cover its whole area, which paint does with fillAll.
    setOpaque (true);

    shouldMuteButton.setClickingTogglesState (true);
    // The button shares the holder's value instead of copying it: a click reaches valueChanged,
    // and through it the audio thread, and is what storeAudioDeviceState saves.
    shouldMuteButton.getToggleStateValue().referTo (owner.shouldMuteInput);

    addAndMakeVisible (deviceSelector);

    if (owner.getProcessorHasPotentialFeedbackLoop())
    {
        addAndMakeVisible (shouldMuteButton);
        addAndMakeVisible (shouldMuteLabel);
        shouldMuteLabel.attachToComponent (&shouldMuteButton, true);
    }
}

void StandaloneSettingsComponent::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void StandaloneSettingsComponent::resized()
{
    // Placing the selector below calls childBoundsChanged, which would set this component's size
    // and come back here. The flag stops that loop and is restored on return.
    const juce::ScopedValueSetter<bool> scope (isResizing, true);

    auto r = getLocalBounds();

    if (owner.getProcessorHasPotentialFeedbackLoop())
    {
        const auto itemHeight = deviceSelector.getItemHeight();
        const auto extra = r.removeFromTop (itemHeight);
        const auto separatorHeight = itemHeight >> 1;

        // With an item height of 24 the separator is 12: the button covers 12 to 36 and the
        // selector starts at 36. The free 35 percent on the left hold the attached label.
        shouldMuteButton.setBounds (extra.proportionOfWidth (0.35f), separatorHeight,
                                    extra.proportionOfWidth (0.60f), itemHeight);
        r.removeFromTop (separatorHeight);
    }

    deviceSelector.setBounds (r);
}

void StandaloneSettingsComponent::childBoundsChanged (juce::Component* child)
{
    // Follows the selector when it changes its own height, for instance after another device type
    // is chosen, but not when resized has just placed it.
    if (! isResizing && child == &deviceSelector)
        setToRecommendedSize();
}

void StandaloneSettingsComponent::setToRecommendedSize()
{
    auto extraHeight = 0;

    if (owner.getProcessorHasPotentialFeedbackLoop())
    {
        const auto itemHeight = deviceSelector.getItemHeight();
        // Has to match what resized takes off the top: 24 + 12 = 36 for an item height of 24.
        // Otherwise the selector would be given a height other than its own.
        extraHeight = itemHeight + (itemHeight >> 1);
    }

    setSize (getWidth(), deviceSelector.getHeight() + extraHeight);
}
} // namespace tarsik
