/*
 * Checks the framework base through a small subclass that logs each hook as a short string, so a
 * test compares the order of the calls as well as their content. Constructing the subclass already
 * runs the start-up sequence, so the log is not empty when a test receives it; a test of later
 * calls clears it first. The other tests use the public side: parameter text, block delivery, bus
 * layouts, editor counting and the log file on disk.
 */
#include "framework/processor/TarsikProcessor.h"

#include <gtest/gtest.h>

namespace
{
/** A small plug-in on the framework base that records what the base calls. */
class RecordingProcessor : public tarsik::TarsikProcessor
{
public:
    // initialiseState comes last because it captures and pushes the parameters added before it.
    // Running it in this body, not in the base's constructor, lets the virtual hooks reach the
    // overrides below, and the calls member already exists by then to receive them.
    RecordingProcessor()
        : TarsikProcessor (BusesProperties()
                               .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                               .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
        addFloatParameter ("level", "Level", -10.0f, 10.0f, 2.5f, " dB", 1);
        // The closing false leaves this parameter without a listener: later changes are not
        // reported, though start-up still pushes its value once.
        addCustomFloatParameter ("silent", "Silent", 0.0f, 1.0f, 0.5f,
                                 [] (float v) { return "x" + juce::String (v, 2); }, false);
        addBoolParameter ("switch", "Switch", "Down", "Up", true, true);
        addCustomFloatParameter ("heard", "Heard", 0.0f, 4.0f, 1.0f, {}, true);
        initialiseState();
    }

    void modifyPresetState (juce::ValueTree& state, bool isDefault) override
    {
        calls.add ("modify " + state.getType().toString() + " " + juce::String ((int) isDefault));
    }
    void aboutToSaveState (bool forPreset, bool isDefault) override { calls.add ("aboutToSave " + flags (forPreset, isDefault)); }
    void stateSaved (bool forPreset, bool isDefault) override { calls.add ("saved " + flags (forPreset, isDefault)); }
    void aboutToLoadState (bool fromPreset, bool initial) override { calls.add ("aboutToLoad " + flags (fromPreset, initial)); }
    void stateLoaded (bool fromPreset, bool initial) override { calls.add ("loaded " + flags (fromPreset, initial)); }

    void parameterChanged (const juce::String& id, float value) override
    {
        calls.add ("changed " + id + " " + juce::String (value, 2));
    }

    void prepareToPlay (double, int) override {}
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }

    void processAudioBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        ++blocks;
        lastBlockSamples = buffer.getNumSamples();
    }

    juce::StringArray calls;
    int blocks = 0, lastBlockSamples = 0;

private:
    // Packs two flags into two digits, so a preset save that is not the default reads "10".
    static juce::String flags (bool a, bool b) { return juce::String ((int) a) + juce::String ((int) b); }
};

TEST (ProcessorBase, InitialisationCapturesTheInitialPatchAndPushesEveryValueOnce)
{
    RecordingProcessor processor;
    // The initial capture is a save with both flags set, and the preset hook runs between the two
    // save hooks. The values follow in the order the parameters were added, including the one that
    // is not listened to.
    EXPECT_EQ (processor.calls, juce::StringArray ({
        "aboutToSave 11", "modify zorv 1", "saved 11",
        "changed level 2.50", "changed silent 0.50", "changed switch 1.00", "changed heard 1.00" }));
}

TEST (ProcessorBase, OnlyListenedParametersAreRegistered)
{
    RecordingProcessor processor;
    EXPECT_EQ (processor.getListenedParameterIds(), juce::StringArray ({ "level", "switch", "heard" }));

    // Drops the start-up calls, which include a push of "silent" that would hide the result looked
    // for here.
    processor.calls.clear();
    auto* silent = processor.getParameterState().getParameter ("silent");
    silent->setValueNotifyingHost (0.9f);
    auto* heard = processor.getParameterState().getParameter ("heard");
    // The host's side is normalised: 0.5 over the range 0 to 4 arrives in the hook as 2.00.
    heard->setValueNotifyingHost (0.5f);
    EXPECT_EQ (processor.calls, juce::StringArray ({ "changed heard 2.00" }));
}

TEST (ProcessorBase, CreationOperationsShowValuesAsGiven)
{
    RecordingProcessor processor;
    auto& state = processor.getParameterState();
    // Takes a real value, normalises it as a host would and asks for its text; the limit of 100
    // characters is far above any text expected here.
    auto text = [&state] (const char* id, float value)
    {
        auto* p = state.getParameter (id);
        return p->getText (p->convertTo0to1 (value), 100);
    };

    EXPECT_EQ (text ("level", 0.0f), "0.0 dB");
    EXPECT_EQ (text ("silent", 0.25f), "x0.25");
    EXPECT_EQ (text ("switch", 0.0f), "Down");
    EXPECT_EQ (text ("switch", 1.0f), "Up");
    EXPECT_EQ (text ("heard", 1.5f), "1.5"); // no function: JUCE's own text
    EXPECT_TRUE (processor.getBoolParameterValue ("switch"));
    // An unknown id reads as false and does not fail.
    EXPECT_FALSE (processor.getBoolParameterValue ("missing"));
}

TEST (ProcessorBase, BlocksGoToThePlugInUntouched)
{
    RecordingProcessor processor;
    juce::AudioBuffer<float> buffer (2, 33);
    buffer.clear();
    // One marked sample in the second channel. The override never writes to the buffer, so a
    // different value afterwards could only come from the base. The odd length of 33 would also
    // show a block that was split or rounded.
    buffer.setSample (1, 7, 0.25f);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    EXPECT_EQ (processor.blocks, 1);
    EXPECT_EQ (processor.lastBlockSamples, 33);
    EXPECT_EQ (buffer.getSample (1, 7), 0.25f);
}

TEST (ProcessorBase, ProcessSpecUsesTheMainOutput)
{
    RecordingProcessor processor;
    // Rate and block size pass straight through, while the 2 channels come from the stereo output
    // declared in the constructor.
    const auto spec = processor.getProcessSpec (96000.0, 128);
    EXPECT_EQ (spec.sampleRate, 96000.0);
    EXPECT_EQ (spec.maximumBlockSize, 128u);
    EXPECT_EQ (spec.numChannels, 2u);
}

TEST (ProcessorBase, AcceptsOnlyTheSameMonoOrStereoSetInAndOut)
{
    using Set = juce::AudioChannelSet;

    // Equal sets on both sides are necessary but not sufficient: the LCR, 5.1 and disabled rows
    // match and are still refused.
    struct Case
    {
        const char* name;
        Set input, output;
        bool accepted;
    };

    const Case cases[] = {
        { "stereo to stereo", Set::stereo(), Set::stereo(), true },
        { "mono to mono", Set::mono(), Set::mono(), true },
        { "mono to stereo", Set::mono(), Set::stereo(), false },
        { "stereo to mono", Set::stereo(), Set::mono(), false },
        { "LCR to LCR", Set::createLCR(), Set::createLCR(), false },
        { "5.1 to 5.1", Set::create5point1(), Set::create5point1(), false },
        { "disabled to disabled", Set::disabled(), Set::disabled(), false },
    };

    RecordingProcessor processor;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.input);
        layout.outputBuses.add (c.output);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.accepted);
    }
}

TEST (ProcessorBase, EditorCountAndIdentity)
{
    RecordingProcessor processor;
    EXPECT_FALSE (processor.isEditorOpen());
    // Two opens and one close must leave the editor open, which a plain flag would get wrong; a
    // count goes 1, 2, 1 and then 0.
    processor.editorOpened();
    processor.editorOpened();
    processor.editorClosed();
    EXPECT_TRUE (processor.isEditorOpen());
    processor.editorClosed();
    EXPECT_FALSE (processor.isEditorOpen());

    EXPECT_EQ (processor.getName(), "Zorv");
    EXPECT_GE (processor.getNumPrograms(), 1);
}

TEST (ProcessorBase, MissingFactoryPresetsAreReportedOncePerInstance)
{
    // Each processor makes its shared logger current: count what the log file receives.
    const auto logFile = tarsik::ProductInfo::getUserFolder().getChildFile ("log.log");
    // Reads the file afresh on each call. Matching the end of a line leaves room for a prefix
    // before the message.
    const auto countMessages = [&logFile]
    {
        juce::StringArray lines;
        lines.addLines (logFile.loadFileAsString());
        int n = 0;
        for (const auto& line : lines)
            n += line.endsWith ("ERROR: No factory presets found! Please reinstall the plugin.") ? 1 : 0;
        return n;
    };

    // The log may already hold the message from processors made earlier, so only the difference
    // counts.
    const auto before = countMessages();
    {
        // Both processors are alive together, so a report made once per process or once per shared
        // logger would give 1 here, not 2.
        RecordingProcessor first;
        RecordingProcessor second;
    }
    EXPECT_EQ (countMessages() - before, 2);
}
} // namespace
