// zorvhost: loads a Zorv deliverable through its entry points, lists what it offers
// and runs a short generated signal through it; with --editor-picture it also opens the
// plug-in's editor in a window while audio plays and saves a picture of it; with --stay-until
// it keeps the plug-in loaded until a file exists.
#include "tests/host/PluginHost.h"
#include "tests/host/ScreenGrab.h"

#include <iostream>

namespace
{
using namespace zorv::host;

void print (const juce::String& text)
{
    std::cout << text << std::endl;
}

float rms (const juce::AudioBuffer<float>& buffer)
{
    double sum = 0.0;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            sum += (double) buffer.getSample (ch, i) * buffer.getSample (ch, i);
    return (float) std::sqrt (sum / juce::jmax (1, buffer.getNumChannels() * buffer.getNumSamples()));
}

/** A 1 kHz tone with bursts of a 200 Hz tone (100 ms of every 250 ms), on both channels,
    from sample `position` on. */
void fillToneWithBursts (juce::AudioBuffer<float>& block, juce::int64 position, double sampleRate)
{
    for (int i = 0; i < block.getNumSamples(); ++i)
    {
        const auto t = (double) (position + i) / sampleRate;
        const auto burst = std::fmod (t, 0.25) < 0.1 ? 0.5 : 0.0;
        const auto x = (float) (0.25 * std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * t)
                                + burst * std::sin (2.0 * juce::MathConstants<double>::pi * 200.0 * t));
        for (int ch = 0; ch < block.getNumChannels(); ++ch)
            block.setSample (ch, i, x);
    }
}

/** Runs about one second of a 1 kHz tone with bursts of a 200 Hz tone, in blocks of
    512 at 48 kHz, and prints the levels before and after. */
bool runSignal (LoadedPlugin& plugin, const juce::String& title)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int numBlocks = 94;

    if (! plugin.prepare (sampleRate, blockSize, 2))
    {
        std::cerr << "The plug-in refused a stereo layout" << std::endl;
        return false;
    }

    juce::AudioBuffer<float> block (2, blockSize);
    double inputSquares = 0.0, outputSquares = 0.0;
    juce::int64 position = 0;

    for (int b = 0; b < numBlocks; ++b)
    {
        fillToneWithBursts (block, position, sampleRate);
        position += blockSize;

        const auto in = rms (block);
        inputSquares += in * in;

        if (! plugin.process (block, nullptr))
        {
            std::cerr << "Processing failed" << std::endl;
            return false;
        }

        const auto out = rms (block);
        outputSquares += out * out;
    }

    const auto inputRms = std::sqrt (inputSquares / numBlocks);
    const auto outputRms = std::sqrt (outputSquares / numBlocks);
    print ("  " + title + ": " + juce::String (numBlocks * blockSize) + " stereo samples at 48 kHz in blocks of "
           + juce::String (blockSize) + ", input RMS " + juce::String (juce::Decibels::gainToDecibels (inputRms), 2)
           + " dBFS, output RMS " + juce::String (juce::Decibels::gainToDecibels (outputRms), 2) + " dBFS");
    return true;
}

/** Plays the tone with bursts through the plug-in on its own thread, at about real-time
    pace, as a host's audio thread would while its editor is open. */
class SignalThread : public juce::Thread
{
public:
    explicit SignalThread (LoadedPlugin& p) : juce::Thread ("zorvhost audio"), plugin (p) {}
    ~SignalThread() override { stopThread (2000); }

    void run() override
    {
        constexpr double sampleRate = 48000.0;
        constexpr int blockSize = 512;
        juce::AudioBuffer<float> block (2, blockSize);
        juce::int64 position = 0;
        auto next = juce::Time::getMillisecondCounterHiRes();

        while (! threadShouldExit())
        {
            fillToneWithBursts (block, position, sampleRate);
            position += blockSize;

            plugin.process (block, nullptr);

            next += 1000.0 * blockSize / sampleRate;
            const auto wait = next - juce::Time::getMillisecondCounterHiRes();
            if (wait > 0)
                juce::Thread::sleep ((int) wait);
        }
    }

private:
    LoadedPlugin& plugin;
};

bool saveEditorPicture (LoadedPlugin& plugin, const juce::File& png)
{
    if (! plugin.hasEditor())
    {
        std::cerr << "The plug-in offers no editor to this host" << std::endl;
        return false;
    }

    if (! plugin.prepare (48000.0, 512, 2))
    {
        std::cerr << "The plug-in refused a stereo layout" << std::endl;
        return false;
    }

    juce::String error;
    juce::Image picture;
    {
        SignalThread audio (plugin);
        audio.startThread();
        // Taken once the editor has drawn its controls.
        picture = plugin.takeEditorPicture ([] (const juce::Image& shown) { return countColours (shown) > 100; }, 30000, error);
    }

    if (! picture.isValid())
    {
        std::cerr << "No editor picture: " << error << std::endl;
        return false;
    }

    png.deleteFile();
    png.getParentDirectory().createDirectory();
    juce::FileOutputStream out (png);
    if (! out.openedOk() || ! juce::PNGImageFormat().writeImageToStream (picture, out))
    {
        std::cerr << "Could not write " << png.getFullPathName() << std::endl;
        return false;
    }

    print ("  Editor picture (" + juce::String (picture.getWidth()) + " x " + juce::String (picture.getHeight())
           + "): " + png.getFullPathName());
    return true;
}

/** Keeps the plug-in loaded until the file exists (at most a minute): a test that waits for
    what the instance does on a thread of its own says when it has seen it. */
void stayLoadedUntil (const juce::File& signal)
{
    const auto end = juce::Time::getMillisecondCounter() + 60000;
    while (signal != juce::File() && ! signal.exists() && juce::Time::getMillisecondCounter() < end)
        juce::Thread::sleep (10);
}

int run (Format format, const juce::File& file, const juce::File& editorPicture, const juce::File& stayUntil)
{
    juce::String error;
    auto plugin = load (format, file, error);
    if (plugin == nullptr)
    {
        std::cerr << "Could not load " << file.getFullPathName() << ": " << error << std::endl;
        return 1;
    }

    print ("Loaded " + toString (format) + " " + file.getFullPathName());
    print ("  " + plugin->getName() + " " + plugin->getVersion() + " by " + plugin->getManufacturer());

    print ("  Buses:");
    for (const auto& bus : plugin->getBuses())
        print (juce::String ("    ") + (bus.isInput ? "in  " : "out ") + bus.name + " (" + juce::String (bus.defaultChannels) + " ch)");

    const auto parameters = plugin->getParameters();
    print ("  Parameters (" + juce::String (parameters.size()) + "):");
    for (const auto& p : parameters)
        print ("    " + p.name.paddedRight (' ', 18) + p.defaultText.paddedRight (' ', 12) + " (" + p.minimumText + " .. " + p.maximumText + ")");

    if (! runSignal (*plugin, "Default settings (transparent)"))
        return 1;

    // A dynamic cut: the louder the signal, the deeper the 1 kHz dip.
    setPlainValue (*plugin, "Frequency", 1000.0f);
    setPlainValue (*plugin, "Q", 1.0f);
    setPlainValue (*plugin, "Gain", -12.0f);
    setPlainValue (*plugin, "Mod Destination", 2.0f);

    if (! runSignal (*plugin, "Dynamic cut at 1 kHz (-12 dB, Q 1, envelope on the gain)"))
        return 1;

    const auto state = plugin->getState();
    print ("  State blob: " + juce::String ((int) state.getSize()) + " bytes");

    if (editorPicture != juce::File() && ! saveEditorPicture (*plugin, editorPicture))
        return 1;

    stayLoadedUntil (stayUntil);
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    auto format = Format::vst3;
    const auto formatIndex = args.indexOf ("--format");
    if (formatIndex >= 0 && formatIndex + 1 < args.size())
    {
        const auto name = args[formatIndex + 1].toLowerCase();
        format = name == "vst" ? Format::vst : name == "aax" ? Format::aax : Format::vst3;
        args.removeRange (formatIndex, 2);
    }

    juce::File editorPicture;
    const auto pictureIndex = args.indexOf ("--editor-picture");
    if (pictureIndex >= 0 && pictureIndex + 1 < args.size())
    {
        editorPicture = juce::File::getCurrentWorkingDirectory().getChildFile (args[pictureIndex + 1]);
        args.removeRange (pictureIndex, 2);
    }

    juce::File stayUntil;
    const auto stayIndex = args.indexOf ("--stay-until");
    if (stayIndex >= 0 && stayIndex + 1 < args.size())
    {
        stayUntil = juce::File::getCurrentWorkingDirectory().getChildFile (args[stayIndex + 1]);
        args.removeRange (stayIndex, 2);
    }

    if (args.size() != 1)
    {
        std::cerr << "usage: zorvhost [--format vst3|vst|aax] [--editor-picture <png>] [--stay-until <file>] <plug-in path>" << std::endl;
        return 2;
    }

    return run (format, juce::File::getCurrentWorkingDirectory().getChildFile (args[0]), editorPicture, stayUntil);
}
