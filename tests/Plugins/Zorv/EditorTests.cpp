#include "tests/Plugins/Zorv/EditorTestSupport.h"
#include "tests/kit/controls/ControlsTestSupport.h"
#include "tests/kit/graphs/GraphTestSupport.h"

#include "Plugins/Zorv/PanelLayout.h"

#include <gtest/gtest.h>

namespace
{
using namespace zorv::test;
using Editor = DynamicEqAudioProcessorEditor;

bool haveDisplay()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

const char* const allParameters[] = { "frequency", "q", "gain", "type", "attack", "release", "modmakeupgain",
                                      "sidechain", "modfrequency", "modeq", "modq", "modgain", "modtype",
                                      "moddestination", "midside", "modpreview", "enable", "modminimum",
                                      "inverse", "output" };

/** A processor and its editor, optionally in a window on the virtual display. */
struct EditorFixture : ::testing::Test
{
    EditorFixture()
    {
        installFactoryPresets();
        processor = makeProcessor (48000.0);
        editor.reset (dynamic_cast<Editor*> (processor->createEditor()));
    }

    ~EditorFixture() override
    {
        if (editor != nullptr && editor->isOnDesktop())
            editor->removeFromDesktop();
        editor.reset();
    }

    void openWindow()
    {
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setTopLeftPosition (40, 40);
        editor->setVisible (true);
        editor->toFront (true);
        // Typing needs the window to hold the keyboard focus before the value editor opens.
        for (int i = 0; i < 100 && ! editor->getPeer()->isFocused(); ++i)
            runMessages (10);
        runMessages (50);
    }

    void set (const char* id, float value)
    {
        setParameter (*processor, id, value);
        runMessages (10);
    }

    std::map<juce::String, float> normalisedValues()
    {
        std::map<juce::String, float> values;
        for (auto* id : allParameters)
            values[id] = processor->getParameterState().getParameter (id)->getValue();
        return values;
    }

    // Real mouse and key events through the window's peer, as the window system delivers them.
    juce::Point<float> at (juce::Component& c, juce::Point<int> local)
    {
        return editor->getLocalPoint (&c, local).toFloat();
    }

    void mouse (juce::Point<float> position, juce::ModifierKeys mods)
    {
        // Presses far enough apart that no two clicks make a double click; a release soon
        // after its press, so that a click is no long press.
        eventTime += mods.isAnyMouseButtonDown() || ! lastWasDown ? 600 : 20;
        lastWasDown = mods.isAnyMouseButtonDown();
        editor->getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, mods,
                                             juce::MouseInputSource::defaultPressure,
                                             juce::MouseInputSource::defaultOrientation, eventTime);
    }

    void click (juce::Component& c)
    {
        const auto p = at (c, c.getLocalBounds().getCentre());
        mouse (p, {});
        mouse (p, juce::ModifierKeys::leftButtonModifier);
        mouse (p, {});
        runMessages (10);
    }

    void drag (juce::Component& c, int dy)
    {
        const auto p = at (c, c.getLocalBounds().getCentre());
        mouse (p, {});
        mouse (p, juce::ModifierKeys::leftButtonModifier);
        mouse (p.translated (0, (float) dy / 2), juce::ModifierKeys::leftButtonModifier);
        mouse (p.translated (0, (float) dy), juce::ModifierKeys::leftButtonModifier);
        mouse (p.translated (0, (float) dy), {});
        runMessages (10);
    }

    void type (tovi::params::Knob& knob, const juce::String& text)
    {
        click (knob.valueLabel);
        ASSERT_TRUE (knob.valueLabel.isBeingEdited());
        auto* peer = editor->getPeer();
        auto* textEditor = knob.valueLabel.getCurrentTextEditor();
        ASSERT_NE (textEditor, nullptr);
        textEditor->selectAll();
        for (auto ch : text)
            peer->handleKeyPress (juce::KeyPress (ch, {}, ch));
        peer->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
        for (int i = 0; i < 50 && knob.valueLabel.isBeingEdited(); ++i)
            runMessages (5);
    }

    std::unique_ptr<DynamicEqAudioProcessor> processor;
    std::unique_ptr<Editor> editor;
    juce::int64 eventTime = juce::Time::currentTimeMillis();
    bool lastWasDown = false;
};

//==============================================================================
TEST_F (EditorFixture, LaysOutGraphAndPanelsInTheContentArea)
{
    ASSERT_NE (editor, nullptr);
    EXPECT_TRUE (processor->hasEditor());
    EXPECT_EQ (editor->getWidth(), 600);
    EXPECT_EQ (editor->getHeight(), 630);
    EXPECT_EQ (editor->getGraph().getBounds(), juce::Rectangle<int> (0, 38, 600, 192));
    EXPECT_EQ (editor->getModulatorPanel().getBounds(), juce::Rectangle<int> (0, 230, 300, 370));
    EXPECT_EQ (editor->getFilterPanel().getBounds(), juce::Rectangle<int> (300, 230, 300, 370));
    EXPECT_EQ (editor->getModulatorPanel().getName(), "Modulator");
    EXPECT_EQ (editor->getFilterPanel().getName(), "Filter");
    EXPECT_EQ (editor->getGraph().analyserDisplay.getBounds(), juce::Rectangle<int> (0, 0, 600, 192));
    EXPECT_EQ (editor->getGraph().analyserDisplay.getTooltip(),
               "Graph: The current filter shape, or the modulator EQ shape if enabled and previewing");
    EXPECT_EQ (editor->getGraph().filterSource, processor.get());
    EXPECT_TRUE (processor->isEditorOpen());
}

TEST_F (EditorFixture, FilterPanelLayout)
{
    auto& panel = editor->getFilterPanel();
    EXPECT_EQ (panel.getContentBounds(), juce::Rectangle<int> (20, 60, 260, 290));

    for (auto* knob : { &panel.freqKnob, &panel.qKnob, &panel.gainKnob })
    {
        EXPECT_EQ (knob->getY(), 60);
        EXPECT_EQ (knob->getHeight(), 100);
        EXPECT_EQ (knob->getWidth(), 60);
    }
    EXPECT_EQ (panel.typeButtons.getBounds(), juce::Rectangle<int> (20, 170, 260, 20));
    EXPECT_EQ (panel.midSideButtons.getBounds(), juce::Rectangle<int> (20, 200, 260, 20));
    EXPECT_EQ (panel.minimumKnob.getY(), 245);
    EXPECT_EQ (panel.minimumKnob.getBottom(), 345);
    EXPECT_EQ (panel.destinationButtons.getHeight(), 60);
    EXPECT_EQ (panel.destinationButtons.getWidth(), 60);
    EXPECT_EQ (panel.modulateLabel.getText(), "Modulate");
    EXPECT_EQ (panel.freqKnob.slider.getTooltip(), "Frequency: The frequency of the filter");
}

TEST_F (EditorFixture, ModulatorPanelLayout)
{
    auto& panel = editor->getModulatorPanel();
    for (auto* knob : { &panel.attackKnob, &panel.releaseKnob, &panel.modGainKnob })
        EXPECT_EQ (knob->getBounds().withX (0), juce::Rectangle<int> (0, 60, 60, 100));
    EXPECT_EQ (panel.eqButton.getBounds().withX (0), juce::Rectangle<int> (0, 180, 100, 20));
    EXPECT_EQ (panel.sidechainButton.getBounds().withX (0), juce::Rectangle<int> (0, 180, 100, 20));
    for (auto* knob : { &panel.modFreqKnob, &panel.modQKnob, &panel.modFilterGainKnob })
        EXPECT_EQ (knob->getBounds().withX (0), juce::Rectangle<int> (0, 215, 60, 100));
    EXPECT_EQ (panel.typeButtons.getBounds(), juce::Rectangle<int> (20, 325, 260, 20));
    EXPECT_EQ (panel.previewButton.getBounds(), juce::Rectangle<int> (255, 15, 25, 20));
    EXPECT_EQ (panel.previewButton.getBounds(), panel.getCollapseButtonBounds());
}

//==============================================================================
// Which controls are enabled, over the six parameters that decide it.
struct StateCase
{
    const char* name;
    std::vector<std::pair<const char*, float>> settings;
    bool graph, modulatorPanel, filterPanel, gainKnob, modFreqQType, modGainKnob, previewing, eqOff;
};

void PrintTo (const StateCase& c, std::ostream* os) { *os << c.name; }

class ControlStates : public EditorFixture, public ::testing::WithParamInterface<StateCase> {};

TEST_P (ControlStates, FollowTheSixParameters)
{
    const auto& c = GetParam();
    for (const auto& [id, value] : c.settings)
        setParameter (*processor, id, value);
    runMessages (30);

    auto& filter = editor->getFilterPanel();
    auto& modulator = editor->getModulatorPanel();
    EXPECT_EQ (editor->getGraph().isEnabled(), c.graph);
    EXPECT_EQ (modulator.isEnabled(), c.modulatorPanel);
    EXPECT_EQ (filter.isEnabled(), c.filterPanel);
    EXPECT_EQ (filter.gainKnob.isEnabled(), c.gainKnob);
    EXPECT_EQ (modulator.modFreqKnob.isEnabled(), c.modFreqQType);
    EXPECT_EQ (modulator.modQKnob.isEnabled(), c.modFreqQType);
    EXPECT_EQ (modulator.typeButtons.isEnabled(), c.modFreqQType);
    EXPECT_EQ (modulator.modFilterGainKnob.isEnabled(), c.modGainKnob);
    EXPECT_EQ (editor->getGraph().previewing, c.previewing);
    EXPECT_EQ (editor->getGraph().modulatorEqOff, c.eqOff);
    EXPECT_TRUE (editor->getTopBar().bypassButton.isEnabled());
}

// type / modtype choices: 0 High pass, 1 Low shelf, 2 Band pass, 3 Peak, 4 Notch, 5 High shelf, 6 Low pass.
INSTANTIATE_TEST_SUITE_P (Editor, ControlStates, ::testing::Values (
    StateCase { "defaults", {}, true, true, true, true, false, false, false, true },
    StateCase { "enable off", { { "enable", 0.0f } }, false, false, false, false, false, false, false, true },
    StateCase { "minimum 99.9", { { "modminimum", 99.9f } }, true, true, true, true, false, false, false, true },
    StateCase { "minimum 100", { { "modminimum", 100.0f } }, true, false, true, true, false, false, false, true },
    StateCase { "high pass", { { "type", 0.0f } }, true, true, true, false, false, false, false, true },
    StateCase { "low shelf", { { "type", 1.0f } }, true, true, true, true, false, false, false, true },
    StateCase { "band pass", { { "type", 2.0f } }, true, true, true, false, false, false, false, true },
    StateCase { "notch", { { "type", 4.0f } }, true, true, true, false, false, false, false, true },
    StateCase { "high shelf", { { "type", 5.0f } }, true, true, true, true, false, false, false, true },
    StateCase { "low pass", { { "type", 6.0f } }, true, true, true, false, false, false, false, true },
    StateCase { "mod eq on, peak", { { "modeq", 1.0f } }, true, true, true, true, true, true, false, false },
    StateCase { "mod eq on, low pass", { { "modeq", 1.0f }, { "modtype", 6.0f } }, true, true, true, true, true, false, false, false },
    StateCase { "mod eq off, low shelf", { { "modtype", 1.0f } }, true, true, true, true, false, false, false, true },
    StateCase { "preview with eq", { { "modpreview", 1.0f }, { "modeq", 1.0f } }, true, true, true, true, true, true, true, false },
    StateCase { "preview without eq", { { "modpreview", 1.0f } }, true, true, true, true, false, false, true, true }),
    [] (const auto& testInfo)
    {
        auto name = juce::String (testInfo.param.name).replaceCharacters (" .,", "___");
        return name.toStdString();
    });

TEST_F (EditorFixture, SwitchingTypeBackAndForthTogglesTheGainKnob)
{
    set ("type", 0.0f);
    EXPECT_FALSE (editor->getFilterPanel().gainKnob.isEnabled());
    set ("type", 3.0f);
    EXPECT_TRUE (editor->getFilterPanel().gainKnob.isEnabled());
}

//==============================================================================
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
    runMessages (20);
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
    runMessages (1500);

    auto& graph = editor->getGraph();
    tarsik::BiquadCascade base, live, modulator;
    processor->copyFilterCascades (base, live, modulator);
    EXPECT_FALSE (live.hasSameSettings (base));

    const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    audio.stopThread (2000);
    saveArtefact (image, "zorv-editor.png");

    // The base curve (text colour) and the live curve (primary colour) both show in the graph.
    const auto graphArea = graph.graphArea + graph.getPosition();
    EXPECT_TRUE (areaContains (image, graphArea, graph.curveColour, 30));
    EXPECT_TRUE (areaContains (image, graphArea, graph.liveCurveColour, 30));
    EXPECT_GT (audio.blocks.load(), 50);
}
} // namespace
