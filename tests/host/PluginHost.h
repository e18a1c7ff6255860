#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>

namespace zorv::host
{
enum class Format
{
    vst3,
    vst,
    aax
};

juce::String toString (Format format);

inline void PrintTo (Format format, std::ostream* os)
{
    *os << toString (format);
}

struct ParameterInfo
{
    juce::String identifier; // what the format shows the host (text id, number or index)
    juce::String name;
    float defaultNormalised = 0.0f;
    juce::String defaultText;
    juce::String minimumText;
    juce::String maximumText;
    /** The plain range and default, where the format describes them to the host (the AAX
        stand-in's description); unset for the others. */
    std::optional<float> minimum, maximum, defaultValue;
};

struct BusInfo
{
    juce::String name;
    bool isInput = true;
    int defaultChannels = 0;
};

/** A plug-in's editor, embedded in a window of the host on the display as a host embeds it.
    It stays open, on the host's message loop, which the caller runs, until this object goes. */
class OpenEditor
{
public:
    virtual ~OpenEditor() = default;

    /** Where the editor's point, in its own coordinates, lies on the screen. */
    virtual juce::Point<int> toScreen (juce::Point<int> inEditor) const = 0;

    /** The editor as it shows on the screen now; an invalid image when its pixels cannot be read. */
    virtual juce::Image takePicture() const = 0;
};

/** The host's top-level window that an editor opens in. */
enum class HostWindow
{
    /** JUCE's own window; the format's editor as JUCE's hosting embeds and drives it. */
    juce,
    /** A plain X11 window that takes the focus itself, as GTK and Qt hosts' windows do. A VST
        editor in it gets its window's events at the editor's idle, which this host calls
        every 40 ms, as Ardour does; a VST3 editor gets them from JUCE's hosting, through the
        run loop it gives the plug-in. */
    x11
};

/** One plug-in instance loaded from a deliverable through its own entry points. */
class LoadedPlugin
{
public:
    virtual ~LoadedPlugin() = default;

    virtual juce::String getName() const = 0;
    virtual juce::String getManufacturer() const = 0;
    virtual juce::String getVersion() const = 0;
    virtual juce::StringPairArray getIdentity() const = 0;
    virtual juce::Array<BusInfo> getBuses() const = 0;
    /** Lists the parameters. Reading each one's texts visits its values, so call this
        before setting anything. */
    virtual juce::Array<ParameterInfo> getParameters() const = 0;

    /** The position of the parameter with this name in the host's list, or -1. */
    virtual int findParameter (const juce::String& name) const = 0;

    /** Sets a parameter by its position in the host's list, as a normalised value. */
    virtual bool setParameterNormalised (int index, float value) = 0;
    virtual float getParameterNormalised (int index) const = 0;

    virtual bool prepare (double sampleRate, int blockSize, int mainChannels) = 0;

    /** Processes main channels in place; the sidechain (mono) may be empty. */
    virtual bool process (juce::AudioBuffer<float>& main, const juce::AudioBuffer<float>* sidechain) = 0;

    virtual juce::MemoryBlock getState() = 0;
    virtual void setState (const juce::MemoryBlock& state) = 0;

    /** The parameter changes the host heard of since the last call, the latest value of each
        by its position in the host's list (normalised): the host's own, and those the plug-in
        reported (VST's automation callbacks, VST3's edits). JUCE's VST3 host hands the changes
        that a VST3 plug-in reports from its processing to the plug-in's controller itself;
        they are not here. */
    virtual std::map<int, float> takeReportedChanges() = 0;

    /** Host programs; the AAX stand-in offers none. */
    virtual juce::StringArray getProgramNames() = 0;
    virtual bool setProgram (int index) = 0;

    /** Whether the plug-in offers an editor to this host. */
    virtual bool hasEditor() const = 0;

    /** Opens the plug-in's editor in a host window on the display; null, with `error` set,
        without a display or when the plug-in makes no editor. */
    virtual std::unique_ptr<OpenEditor> openEditor (juce::String& error, HostWindow window = HostWindow::juce) = 0;

    /** Opens the plug-in's editor in a window on the display and runs the message loop,
        taking pictures of the editor as it shows on the screen, until `isShown` accepts one
        or `timeoutMs` have passed; then closes it and returns the last picture. Needs a
        display with a window manager; on failure returns an invalid image and sets `error`. */
    virtual juce::Image takeEditorPicture (const std::function<bool (const juce::Image&)>& isShown, int timeoutMs,
                                           juce::String& error) = 0;
};

/** Sets a Zorv parameter, found by its name, to a plain (unnormalised) value; false
    when the plug-in has no parameter of that name. */
bool setPlainValue (LoadedPlugin& plugin, const juce::String& name, float value);

/** Loads the deliverable at `file`; on failure returns null and sets `error`. */
std::unique_ptr<LoadedPlugin> load (Format format, const juce::File& file, juce::String& error);

/** Where a build folder keeps each deliverable. */
juce::File deliverableInBuild (const juce::File& buildDir, Format format);
} // namespace zorv::host
