#pragma once

#include "tests/Plugins/Zorv/SignalPathTestSupport.h"
#include "tests/kit/controls/ControlsTestSupport.h"

#include <gtest/gtest.h>

#include "Plugins/Zorv/DynamicEqAudioProcessorEditor.h"
#include "framework/processor/ProductInfo.h"
#include "tests/support/TestSupport.h"
#include "tests/support/UserInput.h"

#include <atomic>
#include <map>
#include <ctime>

namespace zorv::test
{
/** Plays a looped music-like signal through a processor on its own thread, in blocks of
    512 at about real-time pace (or as fast as it can when `realTime` is false). */
class AudioRunner : public juce::Thread
{
public:
    AudioRunner (juce::AudioProcessor& p, double rate, bool realTimePace = true)
        : juce::Thread ("zorv audio"), processor (p), sampleRate (rate), realTime (realTimePace)
    {
        source.setSize (3, (int) sampleRate * 4);
        fillMusicLike (source, sampleRate);
        block.setSize (3, blockSize);
    }

    ~AudioRunner() override { stopThread (2000); }

    void run() override
    {
        juce::MidiBuffer midi;
        int position = 0;
        auto next = juce::Time::getMillisecondCounterHiRes();
        const auto blockMs = 1000.0 * blockSize / sampleRate;

        while (! threadShouldExit())
        {
            if (position + blockSize > source.getNumSamples())
                position = 0;

            for (int ch = 0; ch < block.getNumChannels(); ++ch)
                block.copyFrom (ch, 0, source, ch, position, blockSize);

            if (callsProcessor)
                processor.processBlock (block, midi);
            position += blockSize;
            blocks.fetch_add (1);

            if (realTime)
            {
                next += blockMs;
                const auto wait = next - juce::Time::getMillisecondCounterHiRes();
                if (wait > 0)
                    juce::Thread::sleep ((int) wait);
            }
        }

        timespec cpu {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &cpu);
        cpuSeconds.store ((double) cpu.tv_sec + (double) cpu.tv_nsec * 1e-9);
    }

    static constexpr int blockSize = 512;
    /** Off: the thread keeps the pace and copies the blocks but leaves the processor out, as
        a host's audio thread does with no plug-in to run (set before starting). */
    bool callsProcessor = true;
    std::atomic<int> blocks { 0 };
    /** The CPU time the thread used, known once it has stopped. */
    std::atomic<double> cpuSeconds { 0.0 };

private:
    juce::AudioProcessor& processor;
    double sampleRate;
    bool realTime;
    juce::AudioBuffer<float> source, block;
};

/** Puts the product's factory presets where an installed plug-in finds them, so that the
    editor opens without the missing-presets toast over it. */
inline void installFactoryPresets (const juce::File& sourceDir)
{
    const auto target = tarsik::ProductInfo::getSharedFolder().getChildFile ("Presets");
    if (target.isDirectory())
        return;

    const auto source = sourceDir.getChildFile ("assets").getChildFile ("presets");
    target.getParentDirectory().createDirectory();
    source.copyDirectoryTo (target);
}

/** Runs the message loop for a while, as a host's would run between events. */
inline void runMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}
using Editor = DynamicEqAudioProcessorEditor;

inline bool haveDisplay()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

inline const char* const allParameters[] = { "frequency", "q", "gain", "type", "attack", "release", "modmakeupgain",
                                      "sidechain", "modfrequency", "modeq", "modq", "modgain", "modtype",
                                      "moddestination", "midside", "modpreview", "enable", "modminimum",
                                      "inverse", "output" };

/** A processor and its editor, optionally in a window on the virtual display. */
struct EditorFixture : ::testing::Test
{
    EditorFixture()
    {
        installFactoryPresets (getSourceDir());
        processor = makeProcessor (48000.0);
        editor.reset (dynamic_cast<Editor*> (processor->createEditor()));
    }

    ~EditorFixture() override
    {
        if (editor != nullptr && editor->isOnDesktop())
            editor->removeFromDesktop();
        editor.reset();

        if (holdsDisplay)
            displayLock.exit();
    }

    void openWindow()
    {
        // Windows move the display's one pointer and focus: one test process at a time.
        ASSERT_TRUE (displayLock.enter (300000));
        holdsDisplay = true;

        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setTopLeftPosition (40, 40);
        editor->setVisible (true);
        editor->toFront (true);
        // Typing needs the window to hold the keyboard focus before the value editor opens.
        ASSERT_TRUE (UserInput::focus (*editor));
        ASSERT_TRUE (runPostedMessages()); // the editor's update of its controls among them
    }

    void set (const char* id, float value)
    {
        setParameter (*processor, id, value);
        ASSERT_TRUE (runPostedMessages()); // the editor's update of its controls among them
    }

    std::map<juce::String, float> normalisedValues()
    {
        std::map<juce::String, float> values;
        for (auto* id : allParameters)
            values[id] = processor->getParameterState().getParameter (id)->getValue();
        return values;
    }

    // The user's mouse and keys; what they set going on the message thread has happened when
    // these return.
    void click (juce::Component& c)
    {
        ASSERT_TRUE (input.click (c));
        ASSERT_TRUE (runPostedMessages());
    }

    void drag (juce::Component& c, int dy)
    {
        const auto centre = c.getLocalBounds().getCentre();
        ASSERT_TRUE (input.drag (c, centre, { centre.translated (0, dy / 2), centre.translated (0, dy) }));
        ASSERT_TRUE (runPostedMessages());
    }

    void type (tovi::params::Knob& knob, const juce::String& text)
    {
        click (knob.valueLabel);
        ASSERT_TRUE (knob.valueLabel.isBeingEdited());
        auto* textEditor = knob.valueLabel.getCurrentTextEditor();
        ASSERT_NE (textEditor, nullptr);
        textEditor->selectAll();
        UserInput::type (*editor, text);
        UserInput::key (*editor, juce::KeyPress (juce::KeyPress::returnKey));
        ASSERT_TRUE (waitUntil ([&] { return ! knob.valueLabel.isBeingEdited(); })) << "the value editor stayed open";
        ASSERT_TRUE (runPostedMessages());
    }

    std::unique_ptr<DynamicEqAudioProcessor> processor;
    std::unique_ptr<Editor> editor;
    juce::InterProcessLock displayLock { getDisplayLockName() };
    bool holdsDisplay = false;
    UserInput input;
};

} // namespace zorv::test
