#pragma once

#include "framework/standalone/StandalonePlayhead.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace tarsik
{
class TarsikProcessor;

/** Runs the plug-in processor outside a host: owns it, the audio device manager and a
    processor player, and on every device callback feeds a looped test audio file through
    the processor to the device outputs. Device setup, processor state and the last state
    file are kept in the application's property set.

    Threads: the audio device thread runs the callbacks below, the message thread
    everything else. The message thread replaces or deletes the processor, connects or
    disconnects it and swaps the test audio only while it holds the device manager's
    audio callback lock, under which the device manager runs the callbacks; what the
    callback needs to know about the processor is recorded when the processor is created.
*/
class StandalonePluginHolder : public juce::AudioIODeviceCallback,
                               public juce::Timer,
                               public juce::Value::Listener
{
public:
    struct PluginInOuts { short numIns, numOuts; };

    StandalonePluginHolder (juce::PropertySet* settingsToUse,
                            const juce::String& preferredDefaultDeviceName = {},
                            const juce::AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions = nullptr,
                            const juce::Array<PluginInOuts>& channels = {});
    ~StandalonePluginHolder() override;

    //==============================================================================
    void audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                           float* const* outputChannelData, int numOutputChannels,
                                           int numSamples, const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;

    virtual void createProcessor();
    virtual void deleteProcessor();

    void timerCallback() override;
    void valueChanged (juce::Value& value) override;

    //==============================================================================
    void init (bool enableAudioInput, const juce::String& preferredDefaultDeviceName);
    void openAudioDevices (bool enableAudioInput, const juce::String& preferredDefaultDeviceName);
    void closeAudioDevices();
    void restoreAudioDeviceState (bool enableAudioInput, const juce::String& preferredDefaultDeviceName);
    void storeAudioDeviceState();
    void restorePluginState();
    void storePluginState();
    void connectProcessor();
    void disconnectProcessor();

    void showAudioSettings();
    void promptSaveState (const juce::String& fileSuffix = {});
    void promptLoadState (const juce::String& fileSuffix = {});

    juce::File getLastStateFile() const;
    void setLastStateFile (const juce::File& file);

    int getNumInputChannels() const;
    int getNumOutputChannels() const;
    bool getProcessorHasPotentialFeedbackLoop() const noexcept { return processorHasPotentialFeedbackLoop; }
    juce::Value& getMuteInputValue() noexcept { return shouldMuteInput; }

    /** Reads a file into the test audio; a missing file, a folder or a file that no
        reader opens keeps the audio there is. Returns true when the file was read. */
    bool loadTestAudioFile (const juce::File& file);
    void prepareTestAudio();

    /** The folder of test audio files ("Test Audio" in the per-user data folder) and the
        default loop in it, written there from the built-in copy when missing. */
    static juce::File getTestAudioFolder();
    static juce::File getDefaultTestAudioFile();

    TarsikProcessor* getProcessor() const noexcept { return processor.get(); }
    StandalonePlayhead& getPlayhead() noexcept { return playhead; }
    bool isTestAudioReady() const noexcept { return testAudioReady.load(); }
    int getTestAudioChannels() const noexcept { return testAudio.getNumChannels(); }
    int getTestAudioLength() const noexcept { return testAudio.getNumSamples(); }
    double getFileSampleRate() const noexcept { return fileSampleRate; }

    static juce::String getFilePatterns (const juce::String& fileSuffix);

    //==============================================================================
    juce::PropertySet* settings = nullptr;
    std::unique_ptr<TarsikProcessor> processor;
    juce::AudioDeviceManager deviceManager;
    juce::AudioProcessorPlayer player;
    juce::Array<PluginInOuts> channelConfiguration;

    bool processorHasPotentialFeedbackLoop = true;
    std::atomic<bool> muteInput { true };
    juce::Value shouldMuteInput;
    juce::AudioBuffer<float> emptyBuffer;
    bool autoOpenMidiDevices = false;
    juce::Array<juce::MidiDeviceInfo> lastMidiDevices;
    std::unique_ptr<juce::FileChooser> stateFileChooser;

    /** Calls the holder in chunks no longer than the block size the device announced (or
        than the default size the processor is prepared for, when it announced none). */
    class CallbackMaxSizeEnforcer : public juce::AudioIODeviceCallback
    {
    public:
        explicit CallbackMaxSizeEnforcer (juce::AudioIODeviceCallback& callbackIn) : inner (callbackIn) {}

        void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
        void audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                               float* const* outputChannelData, int numOutputChannels,
                                               int numSamples, const juce::AudioIODeviceCallbackContext& context) override;
        void audioDeviceStopped() override;

        int getMaximumSize() const noexcept { return maximumSize; }

    private:
        juce::AudioIODeviceCallback& inner;
        int maximumSize = 0;
        std::vector<const float*> storedInputChannels;
        std::vector<float*> storedOutputChannels;
    };

private:
    /** Shows the state file chooser; a chosen file becomes the last state file and is
        handed to useFile, whose failure shows the warning given. */
    void launchStateChooser (const juce::String& title, int flags, const juce::String& fileSuffix,
                             std::function<bool (const juce::File&)> useFile,
                             const juce::String& failureTitle, const juce::String& failureMessage);

    StandalonePlayhead playhead;
    CallbackMaxSizeEnforcer maxSizeEnforcer { *this };
    juce::Component::SafePointer<juce::DialogWindow> audioSettingsDialog;

    juce::AudioBuffer<float> testAudio, playbackAudio;
    juce::AudioBuffer<float> feedBuffer; // the processor's input block, sized at device start
    int readPosition = 0;
    double fileSampleRate = 44100.0;
    double deviceSampleRate = 44100.0;
    std::atomic<bool> testAudioReady { false };

    /** How many of the device's outputs the processor takes, with as many inputs (all of
        them when it takes no number up to theirs). */
    int getChannelsForProcessor (int deviceOutputs) const;

    // Set under the device manager's audio callback lock: what the callback knows of the processor.
    bool processorConnected = false;
    bool processorProducesMidi = false;
    int processorChannels = 0; // the channels the player was told of at device start

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandalonePluginHolder)
};

/** The audio/MIDI settings content: a device selector and, when the processor could feed
    back, the "Mute audio input" toggle. */
class StandaloneSettingsComponent : public juce::Component
{
public:
    StandaloneSettingsComponent (StandalonePluginHolder& holder, juce::AudioDeviceManager& deviceManager,
                                 int maxAudioInputChannels, int maxAudioOutputChannels);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void childBoundsChanged (juce::Component* child) override;
    void setToRecommendedSize();

private:
    StandalonePluginHolder& owner;
    juce::AudioDeviceSelectorComponent deviceSelector;
    juce::Label shouldMuteLabel;
    juce::ToggleButton shouldMuteButton;
    bool isResizing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneSettingsComponent)
};

/** The whole of an audio file read with JUCE's basic formats (empty when no reader opens
    it); its rate goes to sampleRate when given. */
juce::AudioBuffer<float> loadAudioFileToBuffer (const juce::String& path, double* sampleRate = nullptr);
} // namespace tarsik
