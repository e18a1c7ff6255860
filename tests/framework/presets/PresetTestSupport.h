/*
 * Gives preset tests a small processor, redirected application-data folders, preset files as XML
 * text and a record of toasts. A test creates the folders, writes preset text below one of their
 * roots, then lets the processor's preset manager work on it. The folder override is shared static
 * state, so it has to be in place before anything looks up those folders. A toast log attaches to
 * one manager, and the refusal check compares processor state around a failed load.
 */
#pragma once

#include "framework/presets/PresetManager.h"
#include "framework/processor/TarsikProcessor.h"
#include "support/TestSupport.h"
#include "support/UserInput.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace zorv::test
{
/** A processor with three parameters, enough to give presets distinct states. */
class PresetTestProcessor : public tarsik::TarsikProcessor
{
public:
    PresetTestProcessor()
        : TarsikProcessor (BusesProperties()
                               .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                               .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
        addFloatParameter ("level", "Level", -18.0f, 18.0f, 0.0f, " dB", 1);
        addFloatParameter ("width", "Width", 0.0f, 100.0f, 50.0f, "%", 0);
        addChoiceParameter ("mode", "Mode", { "A", "B", "C" }, 0);
        initialiseState();
    }

    void prepareToPlay (double, int) override {}
    void processAudioBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }

    // Returns the real value, not the 0 to 1 one. The id must exist, since the pointer is
    // dereferenced unchecked.
    float value (const juce::String& id) { return parameterState.getRawParameterValue (id)->load(); }

    // Takes a value in the parameter's own units, such as 4.0 for 4 dB, and normalises it because
    // setValueNotifyingHost expects 0 to 1.
    void set (const juce::String& id, float realValue)
    {
        auto* parameter = parameterState.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (realValue));
    }
};

/** Private application-data folders for one test: <tmp>/user and <tmp>/common, with
    the preset roots below them (not created). */
class PresetFolders
{
public:
    PresetFolders()
    {
        tarsik::SystemFolders::setOverrides (temp.get().getChildFile ("user"), temp.get().getChildFile ("common"));
    }

    // The body runs before the temp member is destroyed, so the overrides are cleared while the
    // folder still exists. Overlapping instances would replace or clear each other's overrides.
    ~PresetFolders() { tarsik::SystemFolders::setOverrides ({}, {}); }

    juce::File userRoot() const { return temp.get().getChildFile ("user/Tarsik/Zorv/Presets"); }
    juce::File factoryRoot() const { return temp.get().getChildFile ("common/Tarsik/Zorv/Presets"); }
    const juce::File& base() const { return temp.get(); }

private:
    ScopedTempFolder temp { "presets" };
};

/** The text of a preset file with the given root tag and parameter values. */
inline juce::String presetText (const std::vector<std::pair<const char*, float>>& values,
                                const juce::String& tag = "zorv",
                                const juce::String& author = {}, const juce::String& categories = {})
{
    juce::XmlElement root (tag);
    root.setAttribute ("version", "1.6.0");
    root.setAttribute ("author", author);
    root.setAttribute ("description", juce::String());
    root.setAttribute ("categories", categories);

    for (const auto& [id, value] : values)
    {
        auto* param = root.createNewChildElement ("PARAM");
        param->setAttribute ("id", id);
        param->setAttribute ("value", value);
    }

    return root.toString();
}

/** A complete preset for PresetTestProcessor. */
inline juce::String testPreset (float level, float width = 50.0f, float mode = 0.0f, const juce::String& tag = "zorv")
{
    // The mode is passed as a choice index, so testPreset (4.0f) yields level 4, width 50 and mode
    // 0, the first choice.
    return presetText ({ { "level", level }, { "width", width }, { "mode", mode } }, tag);
}

inline juce::File writeFile (const juce::File& file, const juce::String& text)
{
    // PresetFolders leaves its roots uncreated, so the parent is made here. A failed write is
    // recorded without stopping the test, and the file is still returned.
    file.getParentDirectory().createDirectory();
    EXPECT_TRUE (file.replaceWithText (text));
    return file;
}

/** Records the toasts a manager raises. */
struct ToastLog
{
    explicit ToastLog (tarsik::PresetManager& manager)
    {
        // The lambda captures this, so the log must stay at the same address for as long as the
        // manager can raise toasts.
        manager.toastSink = [this] (bool isError, const juce::String& message)
        {
            entries.add ((isError ? "error: " : "success: ") + message);
            // Latches to false after one toast off the message thread; it also stays true when no
            // toast arrives.
            onMessageThread = onMessageThread && juce::MessageManager::existsAndIsCurrentThread();
        };
    }

    juce::StringArray entries;
    bool onMessageThread = true;
};

/** Loads a preset whose file went bad after the scan: refused as an invalid preset,
    leaving the state (byte for byte) and the current preset as they were. */
inline void expectLoadRefusedAndNothingChanged (PresetTestProcessor& processor, const ToastLog& toasts, int index)
{
    auto& manager = processor.getPresetManager();
    // Moves level off its 0 dB default, so a load that reset the parameters would show up in the
    // comparisons below.
    processor.set ("level", 4.0f);
    const auto currentIndex = manager.getCurrentPresetIndex();
    juce::MemoryBlock before;
    processor.getStateInformation (before);

    EXPECT_FALSE (manager.loadPreset (index));

    juce::MemoryBlock after;
    processor.getStateInformation (after);
    EXPECT_EQ (before, after);
    EXPECT_FLOAT_EQ (4.0f, processor.value ("level"));
    EXPECT_EQ (currentIndex, manager.getCurrentPresetIndex());
    // Compares the whole list, so the log must be empty on entry. No messages are pumped first, so
    // the toast has to arrive during the call itself.
    EXPECT_EQ (juce::StringArray { "error: Invalid preset" }, toasts.entries);
}

/** Lets posted messages run. */
inline void pumpMessages (int milliseconds = 50)
{
    // Must be called on the message thread, which it blocks while dispatching.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}
} // namespace zorv::test
