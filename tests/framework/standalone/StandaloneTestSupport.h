/*
 * Drives a standalone plug-in holder with a simulated sound card, so tests can run audio blocks
 * and look at the exact output. useFakeDevice registers a device type with the holder's device
 * manager, which then creates, opens and starts the device; from there each block goes through the
 * callback given to start. Blocks come either from the test's own thread or from the device's
 * worker thread, and both use the same input and output buffers, so only one of them may run at a
 * time. The remaining helpers store pictures, write exact audio files, make signals and set
 * parameters by their plain values.
 */
#pragma once

#include "Plugins/Zorv/DynamicEqAudioProcessor.h"
#include "framework/standalone/StandalonePluginHolder.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace zorv::test
{
/** An audio device without hardware. Blocks are run by the test (runBlocks) or, once
    startThread is called, by a thread of its own as a sound card driver would. Output
    buffers are filled with a marker before each block, as reused device buffers would
    hold the last block, and input buffers with a signal that must never be heard. */
class FakeAudioDevice : public juce::AudioIODevice
{
public:
    // A quarter has an exact float representation, so a test can compare samples with it for
    // equality. Finding it in a recording means the callback left that sample unwritten, or that
    // no callback was set.
    static constexpr float staleMarker = 0.25f;

    FakeAudioDevice (int numIns, int numOuts, int blockSize, double rate)
        : juce::AudioIODevice ("Fake Device", "Fake"), ins (numIns), outs (numOuts), bufferSize (blockSize), sampleRate (rate)
    {
    }

    // Closing joins the worker thread first; destroying a std::thread that is still joinable would
    // end the process.
    ~FakeAudioDevice() override { close(); }

    juce::StringArray getOutputChannelNames() override { return names ("Out", outs); }
    juce::StringArray getInputChannelNames() override { return names ("In", ins); }
    juce::Array<double> getAvailableSampleRates() override { return { sampleRate }; }
    juce::Array<int> getAvailableBufferSizes() override { return { bufferSize }; }
    int getDefaultBufferSize() override { return bufferSize; }

    juce::String open (const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels, double, int) override
    {
        // Requested channels beyond the device's own are cleared, so the active counts never
        // exceed what it has. With two inputs and channels 0 to 3 requested, bits 2 and up are
        // cleared and 0 and 1 stay. The requested rate and buffer size are ignored in favour of
        // the constructor's values.
        activeIns = inputChannels;
        activeIns.setRange (ins, 64, false);
        activeOuts = outputChannels;
        activeOuts.setRange (outs, 64, false);
        opened = true;
        return {};
    }

    void close() override
    {
        stop();
        opened = false;
    }

    bool isOpen() override { return opened; }

    void start (juce::AudioIODeviceCallback* newCallback) override
    {
        if (newCallback == nullptr || callback != nullptr)
            return;

        // The callback prepares itself before it is published under the lock, so no block can
        // reach it unprepared, even if the worker thread is already running.
        newCallback->audioDeviceAboutToStart (this);
        const std::lock_guard<std::mutex> lock (callbackMutex);
        callback = newCallback;
    }

    void stop() override
    {
        // The worker is joined before the lock is taken: it needs the same mutex to finish its
        // block, so joining while holding it could deadlock. For the same reason stop must not be
        // called from within a block.
        stopThread();
        juce::AudioIODeviceCallback* old = nullptr;

        {
            // Taking the lock waits for a block in progress. Once the pointer is cleared no later
            // block can use the callback, so it can be told of the stop outside the lock.
            const std::lock_guard<std::mutex> lock (callbackMutex);
            old = std::exchange (callback, nullptr);
        }

        if (old != nullptr)
            old->audioDeviceStopped();
    }

    bool isPlaying() override { return callback != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return bufferSize; }
    double getCurrentSampleRate() override { return sampleRate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOuts; }
    juce::BigInteger getActiveInputChannels() const override { return activeIns; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    /** Runs blocks of the given length on the calling thread and returns what the outputs got. */
    juce::AudioBuffer<float> runBlocks (int numBlocks, int blockLength)
    {
        const auto numOuts = activeOuts.countNumberOfSetBits();
        // Channels are the active outputs packed together, and blocks lie end to end: with a
        // length of 100, the third block starts at sample 200. The length may differ from the
        // buffer size the device reports.
        juce::AudioBuffer<float> recorded (numOuts, numBlocks * blockLength);

        for (int b = 0; b < numBlocks; ++b)
        {
            runOneBlock (blockLength);

            for (int k = 0; k < numOuts; ++k)
                recorded.copyFrom (k, b * blockLength, output, k, 0, blockLength);
        }

        return recorded;
    }

    void startThread()
    {
        // Set before the thread exists, as the loop would otherwise see false and end at once. A
        // thread already running must be stopped first, because assigning over a joinable
        // std::thread ends the process.
        running = true;
        worker = std::thread ([this]
        {
            while (running.load())
            {
                runOneBlock (bufferSize);
                blocksRun.fetch_add (1);
                std::this_thread::sleep_for (std::chrono::microseconds (200));
            }
        });
    }

    void stopThread()
    {
        running = false;

        if (worker.joinable())
            worker.join();
    }

    // Counts only the worker's blocks, each after its callback has returned, so a test can wait
    // for a number of finished blocks. The worker pauses 200 microseconds between them, far less
    // than the 11.6 ms that 512 samples last at 44100 Hz.
    std::atomic<int> blocksRun { 0 };

private:
    static juce::StringArray names (const juce::String& prefix, int count)
    {
        juce::StringArray result;

        for (int i = 0; i < count; ++i)
            result.add (prefix + " " + juce::String (i + 1));

        return result;
    }

    void runOneBlock (int blockLength)
    {
        const auto numIns = activeIns.countNumberOfSetBits();
        const auto numOuts = activeOuts.countNumberOfSetBits();
        // At least one channel and one sample are allocated even when none are active, while the
        // callback is still given the true counts. The last argument reuses the memory when it is
        // large enough.
        input.setSize (juce::jmax (1, numIns), juce::jmax (1, blockLength), false, false, true);
        output.setSize (juce::jmax (1, numOuts), juce::jmax (1, blockLength), false, false, true);

        for (int k = 0; k < numIns; ++k)
            for (int i = 0; i < blockLength; ++i)
                input.setSample (k, i, 0.9f * std::sin (0.3f * (float) (i + k)));

        for (int k = 0; k < numOuts; ++k)
            juce::FloatVectorOperations::fill (output.getWritePointer (k), staleMarker, blockLength);

        // Held for the whole callback, which is what lets stop wait for the block to end.
        const std::lock_guard<std::mutex> lock (callbackMutex);

        if (callback != nullptr)
            callback->audioDeviceIOCallbackWithContext (input.getArrayOfReadPointers(), numIns,
                                                        output.getArrayOfWritePointers(), numOuts,
                                                        blockLength, {});
    }

    int ins, outs, bufferSize;
    double sampleRate;
    juce::BigInteger activeIns, activeOuts;
    bool opened = false;
    std::mutex callbackMutex;
    juce::AudioIODeviceCallback* callback = nullptr;
    juce::AudioBuffer<float> input, output;
    std::atomic<bool> running { false };
    std::thread worker;
};

/** A device type offering one fake device with the given shape. */
class FakeAudioDeviceType : public juce::AudioIODeviceType
{
public:
    FakeAudioDeviceType (int numIns, int numOuts, int blockSize, double rate)
        : juce::AudioIODeviceType ("Fake"), ins (numIns), outs (numOuts), bufferSize (blockSize), sampleRate (rate)
    {
    }

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool) const override { return { "Fake Device" }; }
    int getDefaultDeviceIndex (bool) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice* device, bool) const override { return device != nullptr ? 0 : -1; }
    bool hasSeparateInputsAndOutputs() const override { return false; }

    juce::AudioIODevice* createDevice (const juce::String&, const juce::String&) override
    {
        auto* device = new FakeAudioDevice (ins, outs, bufferSize, sampleRate);
        lastCreated = device;
        return device;
    }

    // The device belongs to whoever called createDevice, so this pointer is valid only as long as
    // that owner keeps it. It is null until a device has been made.
    FakeAudioDevice* lastCreated = nullptr;

private:
    int ins, outs, bufferSize;
    double sampleRate;
};

/** Puts a fake device into a holder's device manager and starts it; returns the device. */
inline FakeAudioDevice* useFakeDevice (tarsik::StandalonePluginHolder& holder, int numIns = 2, int numOuts = 2,
                                       int blockSize = 512, double rate = 44100.0)
{
    auto type = std::make_unique<FakeAudioDeviceType> (numIns, numOuts, blockSize, rate);
    // Kept because the manager takes ownership of the type in the next step, while the created
    // device is still to be read from it.
    auto* typePointer = type.get();
    holder.deviceManager.addAudioDeviceType (std::move (type));

    juce::AudioDeviceManager::AudioDeviceSetup setup;
    holder.deviceManager.setCurrentAudioDeviceType ("Fake", false);
    setup = holder.deviceManager.getAudioDeviceSetup();
    setup.outputDeviceName = setup.inputDeviceName = "Fake Device";
    // Without this the manager would choose its default channels instead of the ranges set below.
    setup.useDefaultInputChannels = setup.useDefaultOutputChannels = false;
    setup.inputChannels.setRange (0, numIns, true);
    setup.outputChannels.setRange (0, numOuts, true);
    setup.sampleRate = rate;
    setup.bufferSize = blockSize;
    const auto error = holder.deviceManager.setAudioDeviceSetup (setup, true);
    EXPECT_TRUE (error.isEmpty()) << error;
    return typePointer->lastCreated;
}

/** Keeps a picture under <build>/artefacts, as FILE_NAME (a .png). */
inline void savePicture (const juce::Image& picture, const juce::String& fileName)
{
    const auto folder = zorv::test::getBuildDir().getChildFile ("artefacts");
    folder.createDirectory();
    const auto file = folder.getChildFile (fileName);
    // A FileOutputStream on an existing file writes after its old contents, so an earlier picture
    // has to go first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk()) << file.getFullPathName();
    juce::PNGImageFormat().writeImageToStream (picture, out);
}

/** Writes a 32-bit float WAV file (so samples come back exactly). */
inline void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate = 44100.0)
{
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream().release());
    ASSERT_NE (stream, nullptr);
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), rate, (unsigned int) audio.getNumChannels(), 32, {}, 0));
    ASSERT_NE (writer, nullptr);
    // The writer owns the stream once it has been created, so the unique_ptr lets go only now; had
    // creation failed, it would still have deleted the stream. The writer's destructor completes
    // the file before this function returns.
    stream.release();
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()));
}

/** A recognisable test signal: every sample of every channel differs. */
inline juce::AudioBuffer<float> makeSignal (int numChannels, int length)
{
    // A slow sine per channel, a small channel offset and a scrambled step that repeats every 101
    // samples are added up. Sample 1 is about 0.086 in channel 0 (0.005 + 0.2 * 41 / 101) and
    // about 0.154 in channel 1, so shifted or swapped audio shows up.
    juce::AudioBuffer<float> audio (numChannels, length);

    for (int k = 0; k < numChannels; ++k)
        for (int i = 0; i < length; ++i)
            audio.setSample (k, i, 0.5f * std::sin (0.01f * (float) i * (float) (k + 1)) + 0.001f * (float) k
                                       + 0.2f * (float) ((i * 7919 + k * 31) % 101) / 101.0f);

    return audio;
}

// Takes the value in the parameter's own units and converts it to the 0 to 1 range that the host
// notification expects. An unknown id fails the test but returns only from this helper, so the
// caller carries on.
inline void setParameter (tarsik::TarsikProcessor& processor, const juce::String& id, float plainValue)
{
    auto* parameter = processor.getParameterState().getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}
} // namespace zorv::test
