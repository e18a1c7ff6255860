// The editor in a window on the display, driven by mouse and key events through its peer.
#include "tests/Plugins/Zorv/EditorTestSupport.h"
#include "tests/kit/graphs/GraphTestSupport.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

namespace
{
using namespace zorv::test;

// Every control moves exactly its parameter, with one gesture.
struct BindingCase
{
    const char* name;
    const char* parameterId;
    std::vector<std::pair<const char*, float>> setup;
    std::function<void (EditorFixture&)> act;
};

void PrintTo (const BindingCase& c, std::ostream* os) { *os << c.name; }

class Bindings : public EditorFixture, public ::testing::WithParamInterface<BindingCase> {};

TEST_P (Bindings, ActMovesExactlyItsParameterWithOneGesture)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs a display";

    const auto& c = GetParam();
    for (const auto& [id, value] : c.setup)
        setParameter (*processor, id, value);
    openWindow();

    GestureCounter gestures (*processor);
    const auto before = normalisedValues();
    c.act (*this);
    const auto after = normalisedValues();

    for (auto* id : allParameters)
    {
        SCOPED_TRACE (id);
        if (juce::String (id) == c.parameterId)
        {
            EXPECT_NE (after.at (id), before.at (id));
            EXPECT_EQ (gestures.gestures (id), 1);
        }
        else
        {
            EXPECT_EQ (after.at (id), before.at (id));
            EXPECT_EQ (gestures.gestures (id), 0);
        }
    }
}

using F = EditorFixture;
auto& filterPanel (F& f) { return f.editor->getFilterPanel(); }
auto& modulatorPanel (F& f) { return f.editor->getModulatorPanel(); }

INSTANTIATE_TEST_SUITE_P (Editor, Bindings, ::testing::Values (
    BindingCase { "drag Freq", "frequency", {}, [] (F& f) { f.drag (filterPanel (f).freqKnob.slider, -20); } },
    BindingCase { "type Q", "q", {}, [] (F& f) { f.type (filterPanel (f).qKnob, "2.5"); } },
    BindingCase { "drag Gain", "gain", {}, [] (F& f) { f.drag (filterPanel (f).gainKnob.slider, -20); } },
    BindingCase { "click low pass", "type", {}, [] (F& f) { f.click (*filterPanel (f).typeButtons.getButton (6)); } },
    BindingCase { "drag Minimum", "modminimum", {}, [] (F& f) { f.drag (filterPanel (f).minimumKnob.slider, -20); } },
    BindingCase { "click destination Q", "moddestination", {}, [] (F& f) { f.click (*filterPanel (f).destinationButtons.getButton (1)); } },
    BindingCase { "click Side", "midside", {}, [] (F& f) { f.click (*filterPanel (f).midSideButtons.getButton (1)); } },
    BindingCase { "click Inverse", "inverse", {}, [] (F& f) { f.click (filterPanel (f).inverseButton); } },
    BindingCase { "type Output", "output", {}, [] (F& f) { f.type (filterPanel (f).outputKnob, "-3"); } },
    BindingCase { "drag Attack", "attack", {}, [] (F& f) { f.drag (modulatorPanel (f).attackKnob.slider, -20); } },
    BindingCase { "type Release", "release", {}, [] (F& f) { f.type (modulatorPanel (f).releaseKnob, "250"); } },
    BindingCase { "drag Mod Gain", "modmakeupgain", {}, [] (F& f) { f.drag (modulatorPanel (f).modGainKnob.slider, 20); } },
    BindingCase { "click EQ", "modeq", {}, [] (F& f) { f.click (modulatorPanel (f).eqButton); } },
    BindingCase { "click Sidechain", "sidechain", {}, [] (F& f) { f.click (modulatorPanel (f).sidechainButton); } },
    BindingCase { "click preview", "modpreview", {}, [] (F& f) { f.click (modulatorPanel (f).previewButton); } },
    BindingCase { "click mod high shelf", "modtype", { { "modeq", 1.0f } }, [] (F& f) { f.click (*modulatorPanel (f).typeButtons.getButton (5)); } },
    BindingCase { "drag mod Freq", "modfrequency", { { "modeq", 1.0f } }, [] (F& f) { f.drag (modulatorPanel (f).modFreqKnob.slider, 20); } },
    BindingCase { "type mod Q", "modq", { { "modeq", 1.0f } }, [] (F& f) { f.type (modulatorPanel (f).modQKnob, "3"); } },
    BindingCase { "drag mod Gain", "modgain", { { "modeq", 1.0f } }, [] (F& f) { f.drag (modulatorPanel (f).modFilterGainKnob.slider, -20); } },
    BindingCase { "click bypass", "enable", {}, [] (F& f) { f.click (f.editor->getTopBar().bypassButton); } }),
    [] (const auto& testInfo) { return juce::String (testInfo.param.name).replaceCharacter (' ', '_').toStdString(); });

TEST_F (EditorFixture, DisabledControlsIgnoreTheMouse)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs a display";

    openWindow();
    GestureCounter gestures (*processor);
    const auto before = normalisedValues();
    drag (editor->getModulatorPanel().modFreqKnob.slider, -20); // the modulator EQ is off
    EXPECT_EQ (normalisedValues(), before);
    EXPECT_EQ (gestures.gestures ("modfrequency"), 0);
}

//==============================================================================
TEST_F (EditorFixture, PictureWithMusicRunning)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs a display";

    // A dynamic cut around 1 kHz: the envelope moves the gain, so the live curve leaves the static one.
    set ("frequency", 1000.0f);
    set ("q", 1.0f);
    set ("gain", -12.0f);
    set ("moddestination", 2.0f);
    openWindow();

    AudioRunner audio (*processor, 48000.0);
    audio.startThread();
    tarsik::BiquadCascade base, live, modulator;
    ASSERT_TRUE (waitUntil ([&]
    {
        processor->copyFilterCascades (base, live, modulator);
        return audio.blocks.load() > 50 && ! live.hasSameSettings (base);
    })) << "the envelope never moved the filter";
    ASSERT_TRUE (letTimersRun (16)); // the graph has drawn the filter as it is now

    auto& graph = editor->getGraph();

    const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    audio.stopThread (2000);
    saveArtefact (image, "zorv-editor.png");

    // The base curve (text colour) and the live curve (primary colour) both show in the graph;
    // the outline on the area's edge has the text colour too, so the base curve is looked for inside it.
    const auto graphArea = graph.graphArea + graph.getPosition();
    EXPECT_TRUE (areaContains (image, graphArea.reduced (3), graph.curveColour, 30)) << "no base curve in the graph";
    EXPECT_TRUE (areaContains (image, graphArea, graph.liveCurveColour, 30));
    EXPECT_GT (audio.blocks.load(), 50);
}

//==============================================================================
// The graph redraws what moves in frames 16 ms apart, on the message loop as a host runs
// it: while a host automates the gain, twenty frames of the moving curve come within two
// seconds (a loaded machine draws fewer, but a frame every 166 ms never gets there).
TEST_F (EditorFixture, GraphFollowsAutomationFrameByFrame)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs a display";

    openWindow();
    auto& graph = editor->getGraph();
    EXPECT_TRUE (graph.isTimerRunning());
    EXPECT_EQ (graph.getTimerInterval(), 16);

    // Painted whenever any part of the graph is: it lies over the whole graph.
    struct FrameClock : juce::Component
    {
        void paint (juce::Graphics&) override { frames.push_back (juce::Time::getMillisecondCounterHiRes()); }

        double fastest (size_t count) const
        {
            auto best = std::numeric_limits<double>::max();
            for (size_t i = 0; i + count <= frames.size(); ++i)
                best = juce::jmin (best, frames[i + count - 1] - frames[i]);
            return best;
        }

        std::vector<double> frames;
    } clock;
    clock.setInterceptsMouseClicks (false, false);
    editor->addAndMakeVisible (clock);
    clock.setBounds (graph.getBounds());

    // The host sweeps the gain from -12 to +12 dB and back every two seconds.
    std::atomic<bool> automating { true };
    std::thread host ([&]
    {
        auto* gain = processor->getParameterState().getParameter ("gain");
        while (automating)
        {
            const auto phase = std::fmod (juce::Time::getMillisecondCounterHiRes() / 2000.0, 1.0);
            gain->setValueNotifyingHost (gain->convertTo0to1 (-12.0f + 48.0f * (float) std::abs (phase - 0.5)));
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    });

    const auto start = juce::Time::getMillisecondCounterHiRes();
    const auto kept = waitUntil ([&] { return clock.fastest (20) < 2000.0; });
    automating = false;
    host.join();

    EXPECT_TRUE (kept) << clock.frames.size() << " frames in " << juce::roundToInt (juce::Time::getMillisecondCounterHiRes() - start)
                       << " ms; the fastest twenty took " << juce::roundToInt (clock.fastest (20)) << " ms";
    saveArtefact (editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f), "zorv-editor-automated.png");
}
} // namespace
