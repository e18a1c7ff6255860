// The editor shell without a window: layout, interface scale, the open-editor count,
// preset notifications from host threads, the dialogs' rules and the manual opener.
#include "EditorTestSupport.h"

#include "framework/editor/GuiScale.h"
#include "framework/editor/ManualOpener.h"

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

using namespace zorv::test;

namespace
{
//==============================================================================
TEST (InterfaceScale, ReadsOnlySaneStoredValues)
{
    // Values from 0.25 to 4 are accepted, both ends included, with blanks around them ignored.
    // Anything else reads as 1 and is not clamped: "4.5" gives 1, not 4, and "0.2" gives 1, not
    // 0.25.
    struct Case { const char* text; float expected; };
    const Case cases[] = {
        { "abc", 1.0f }, { "0", 1.0f }, { "-1", 1.0f }, { "nan", 1.0f }, { "NaN", 1.0f }, { "inf", 1.0f },
        { "-inf", 1.0f }, { "1e9", 1.0f }, { "1e999", 1.0f }, { "", 1.0f }, { "  ", 1.0f }, { "2x", 1.0f },
        { "0.2", 1.0f }, { "4.5", 1.0f }, { "0.25", 0.25f }, { "4", 4.0f }, { "0.8", 0.8f }, { "2", 2.0f },
        { " 1.5 ", 1.5f }, { "0.75", 0.75f },
    };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (tarsik::readInterfaceScale (c.text), c.expected) << '"' << c.text << '"';
}

// The bytes e2 and c3 announce sequences of three and two bytes that are not complete here, and ff
// does not occur in UTF-8 at all. A good number in front does not help: the first text gives 1,
// not 1.5.
TEST (InterfaceScale, TextThatIsNotValidUtf8ReadsAsOne)
{
    // Found by fuzzing: a sequence cut short was read past the end of the text.
    for (const auto* bytes : { "1.5\xe2\x82", "\xff", "2\xc3" })
        EXPECT_FLOAT_EQ (tarsik::readInterfaceScale (juce::String (juce::CharPointer_UTF8 (bytes))), 1.0f);
}

TEST (InterfaceScale, AnExponentTooLongForTheNumberReaderReadsAsOne)
{
    // Found by fuzzing: JUCE's reader overflowed its exponent on this text. Either sign;
    // the last, read anyway, would give 1.5.
    for (const auto* text : { "01e1222540054 00", "1e1222540054", "2E+00000000001", "1e-99999999999", "15e-000000000001" })
        EXPECT_FLOAT_EQ (tarsik::readInterfaceScale (text), 1.0f) << text;

    // A short exponent is still read: 15e-1 is 1.5. The last text above has the same value but is
    // refused for the length of its exponent.
    EXPECT_FLOAT_EQ (tarsik::readInterfaceScale ("15e-1"), 1.5f);
}

// The ids are those of the scale box in the settings dialog. Each choice has to survive the trip
// from factor to id and back, or the box would show another scale than the one in use.
TEST (InterfaceScale, ChoicesMapBothWays)
{
    for (const auto& choice : tarsik::GuiScale::choices)
    {
        EXPECT_EQ (tarsik::GuiScale::idForFactor (choice.factor), choice.id);
        EXPECT_EQ (tarsik::GuiScale::factorForId (choice.id), choice.factor);
    }

    // A factor that is not among the choices gives 0, which in a JUCE combo box means that nothing
    // is selected. The other way round, an id without a choice falls back to a factor of 1.
    EXPECT_EQ (tarsik::GuiScale::idForFactor (0.8), 0);
    EXPECT_EQ (tarsik::GuiScale::factorForId (0), 1.0);
    EXPECT_EQ (tarsik::GuiScale::factorForId (7), 1.0);
}

//==============================================================================
using Shell = ShellFixture;

TEST_F (Shell, LaysOutBarStripContentAndOverlays)
{
    // The heights add up: a 38 pixel bar, 562 of content and a 30 pixel strip fill the 630. The
    // browser covers exactly the content, while the dialogs and toasts span the whole editor.
    auto editor = openEditor();

    EXPECT_EQ (editor->getWidth(), 600);
    EXPECT_EQ (editor->getHeight(), 630);
    EXPECT_EQ (editor->getTopBar().getBounds(), juce::Rectangle<int> (0, 0, 600, 38));
    EXPECT_EQ (editor->getTooltipPanel().getBounds(), juce::Rectangle<int> (0, 600, 600, 30));
    EXPECT_EQ (editor->getContentBounds(), juce::Rectangle<int> (0, 38, 600, 562));
    EXPECT_EQ (editor->content.getBounds(), editor->getContentBounds());
    EXPECT_EQ (editor->getPresetBrowser().getBounds(), juce::Rectangle<int> (0, 38, 600, 562));
    EXPECT_EQ (editor->getSettingsModal().getBounds(), editor->getLocalBounds());
    // Both panels are 380 wide, so (600 - 380) / 2 = 110 on either side, and they sit 100 pixels
    // from the top as long as the editor is tall enough.
    EXPECT_EQ (editor->getSettingsModal().getPanelBounds(), juce::Rectangle<int> (110, 100, 380, 145));
    EXPECT_EQ (editor->getSavePresetModal().getPanelBounds(), juce::Rectangle<int> (110, 100, 380, 270));
    EXPECT_EQ (processor->getToastManager().getBounds(), editor->getLocalBounds());

    EXPECT_TRUE (editor->getTopBar().isVisible());
    EXPECT_TRUE (editor->getTooltipPanel().isVisible());
    EXPECT_FALSE (editor->getSettingsModal().isVisible());
    EXPECT_FALSE (editor->getSavePresetModal().isVisible());
    EXPECT_FALSE (editor->getPresetBrowser().isVisible());
    EXPECT_TRUE (editor->getPresetBrowser().isAlwaysOnTop());
    EXPECT_EQ (processor->getToastManager().getParentComponent(), editor.get());

    // Dialogs above the toasts, the save dialog on top.
    const auto order = [&] (juce::Component& c) { return editor->getIndexOfChildComponent (&c); };
    // A higher child index is drawn later and so lies on top.
    EXPECT_LT (order (processor->getToastManager()), order (editor->getSettingsModal()));
    EXPECT_LT (order (editor->getSettingsModal()), order (editor->getSavePresetModal()));

    // A short editor gets its dialog panels centred.
    editor->setSize (600, 300);
    // At 100 from the top the save panel would end at 370, below the 300 of this editor, so it is
    // centred: (300 - 270) / 2 = 15. The settings panel ends at 245 and stays where it was.
    EXPECT_EQ (editor->getSavePresetModal().getPanelBounds(), juce::Rectangle<int> (110, 15, 380, 270));
    EXPECT_EQ (editor->getSettingsModal().getPanelBounds(), juce::Rectangle<int> (110, 100, 380, 145));
    editor->setSize (600, 245);
    // At this height the panel would end exactly on the lower edge, and that already counts as too
    // short: (245 - 145) / 2 = 50.
    EXPECT_EQ (editor->getSettingsModal().getPanelBounds(), juce::Rectangle<int> (110, 50, 380, 145));
}

TEST_F (Shell, TopBarSelectorWidthAndTooltips)
{
    auto editor = openEditor();
    auto& bar = editor->getTopBar();

    // The selector has two widths around a limit at 700 pixels: 183 from there on, 150 at 699 and
    // at the normal 600.
    EXPECT_EQ (bar.presetSelector.getWidth(), 150);
    editor->setSize (700, 630);
    EXPECT_EQ (bar.presetSelector.getWidth(), 183);
    editor->setSize (699, 630);
    EXPECT_EQ (bar.presetSelector.getWidth(), 150);

    // The button is placed from the right edge: it starts 40 pixels before it and is 25 wide,
    // which leaves a margin of 15.
    EXPECT_EQ (bar.bypassButton.getBounds(), juce::Rectangle<int> (699 - 40, bar.nextButton.getY(), 25, 20));
    EXPECT_EQ (bar.productLabel.getText(), "Zorv");
    EXPECT_EQ (bar.presetSelector.getTooltip(), "Select a preset");
    EXPECT_EQ (bar.settingsButton.getTooltip(), "Open the plugin settings");
    EXPECT_EQ (bar.bypassButton.getTooltip(), "Bypass the processing");
    EXPECT_FALSE (bar.getWantsKeyboardFocus());
    EXPECT_FALSE (bar.presetSelector.getWantsKeyboardFocus());
}

//==============================================================================
struct StoredScale
{
    const char* text;
    float transform;
    // The id expected in the scale box; 0 stands for no selection, for a valid scale that the box
    // does not offer.
    int selectedId;
};

// Combines the shell fixture with a parameter, so each stored text runs as a test of its own with
// a fresh processor.
class StoredScales : public ShellFixture,
                     public ::testing::WithParamInterface<StoredScale>
{
};

TEST_P (StoredScales, GiveTheTransformAndSelection)
{
    // The processor exists already, so the file written here has to be reloaded before the editor
    // opens and takes its scale from the settings.
    writeSettings (GetParam().text);
    processor->getSettingsFile().reload();

    auto editor = openEditor();

    // The scale is checked as the editor reports it and as its transform carries it, since a right
    // number that was not applied would still leave the editor at the wrong size.
    EXPECT_FLOAT_EQ (editor->getInterfaceScale(), GetParam().transform);
    EXPECT_FLOAT_EQ (transformScale (*editor), GetParam().transform);
    EXPECT_FLOAT_EQ (editor->getTransform().mat11, GetParam().transform);
    EXPECT_EQ (editor->getSettingsModal().getScaleBox().getSelectedId(), GetParam().selectedId);

    // The component size never changes with the scale.
    EXPECT_EQ (editor->getWidth(), 600);
    EXPECT_EQ (editor->getHeight(), 630);
}

// Unusable texts select id 3, the entry for 1. The value 0.8 is in range, so it is applied
// although the box has no entry for it and shows none.
INSTANTIATE_TEST_SUITE_P (SettingsFileTexts, StoredScales,
                          ::testing::Values (StoredScale { "abc", 1.0f, 3 }, StoredScale { "0", 1.0f, 3 },
                                             StoredScale { "-1", 1.0f, 3 }, StoredScale { "nan", 1.0f, 3 },
                                             StoredScale { "inf", 1.0f, 3 }, StoredScale { "1e9", 1.0f, 3 },
                                             StoredScale { "0.8", 0.8f, 0 }, StoredScale { "2", 2.0f, 6 },
                                             // Exponents too long for the number reader, of either sign.
                                             StoredScale { "15e-12345", 1.0f, 3 }, StoredScale { "15e+12345", 1.0f, 3 },
                                             StoredScale { "15e-000000000001", 1.0f, 3 }),
                          [] (const auto& param)
                          {
                              // Test names allow no signs or dots, and dropping them makes
                              // "15e-12345" and "15e+12345" the same text. The index in front
                              // keeps the names apart: case8_15e12345 and case9_15e12345.
                              return (juce::String ("case") + juce::String (param.index) + "_"
                                      + juce::String (param.param.text).retainCharacters ("abcdefghijklmnopqrstuvwxyz0123456789"))
                                  .toStdString();
                          });

TEST_F (Shell, HostFactorTimesStoredScale)
{
    writeSettings ("0.75");
    processor->getSettingsFile().reload();
    auto editor = openEditor();

    // The factor from the host and the stored scale are multiplied: 2 * 0.75 = 1.5.
    editor->setScaleFactor (2.0f);
    EXPECT_FLOAT_EQ (transformScale (*editor), 1.5f);

    // A factor that cannot be used is ignored and the last good one stays, so the product is still
    // 1.5 and does not drop to 0.75 or 0.
    editor->setScaleFactor (0.0f);
    EXPECT_FLOAT_EQ (editor->getHostScaleFactor(), 2.0f);
    EXPECT_FLOAT_EQ (transformScale (*editor), 1.5f);

    editor->setScaleFactor (-1.0f);
    EXPECT_FLOAT_EQ (transformScale (*editor), 1.5f);

    // NaN needs its own case because every ordered comparison with it is false: a check such as
    // "factor <= 0" does not catch it.
    editor->setScaleFactor (std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ (transformScale (*editor), 1.5f);
    EXPECT_EQ (editor->getWidth(), 600);
}

TEST_F (Shell, AChosenScaleStaysAndIsSavedAtOnce)
{
    writeSettings ("1.0");
    processor->getSettingsFile().reload();
    auto editor = openEditor();
    // Two editors on one processor share its settings, so a choice made in the first has to
    // rescale the second as well.
    auto second = openEditor();
    juce::Thread::sleep (1100); // file times have whole seconds: let our save be a later one

    auto* logger = dynamic_cast<tarsik::TarsikLogger*> (juce::Logger::getCurrentLogger());
    ASSERT_NE (logger, nullptr);
    // The log may hold lines from before, so the check below looks at what was added after this
    // point.
    const auto logBefore = logger->getFile().loadFileAsString();

    // Id 6 stands for a scale of 2. The synchronous notification runs the handler inside this
    // call, so the file can be checked in the next line before any message has run.
    editor->getSettingsModal().getScaleBox().setSelectedId (6, juce::sendNotificationSync);

    EXPECT_EQ (scaleOnDisk(), "2.0");
    // A save that worked leaves nothing in the log.
    EXPECT_EQ (logger->getFile().loadFileAsString().substring (logBefore.length()), "");
    ASSERT_TRUE (runPostedMessages());
    EXPECT_FLOAT_EQ (transformScale (*editor), 2.0f);
    EXPECT_FLOAT_EQ (transformScale (*second), 2.0f);

    // The watcher sees our own save; the scale must not fall back.
    ASSERT_TRUE (letTimersRun (1000)); // the file watcher polls every second
    EXPECT_FLOAT_EQ (transformScale (*editor), 2.0f);
    // The dialog of the other editor follows too, although its own box was not touched.
    EXPECT_EQ (second->getSettingsModal().getScaleBox().getSelectedId(), 6);
    EXPECT_EQ (processor->getSettingsFile().getValue ("scale"), "2.0");
}

TEST_F (Shell, AScaleThatCannotBeSavedStaysInEffect)
{
    writeSettings ("1.0");
    processor->getSettingsFile().reload();
    auto editor = openEditor();

    auto* logger = juce::Logger::getCurrentLogger();
    struct Capture : juce::Logger
    {
        // Keeps the lines in memory, so the test can compare them one by one without a log file.
        void logMessage (const juce::String& m) override { lines.add (m); }
        juce::StringArray lines;
    } capture;
    juce::Logger::setCurrentLogger (&capture);

    // A file where the folder should be: no save can succeed, whoever runs the test.
    productFolder().deleteRecursively();
    ASSERT_TRUE (productFolder().replaceWithText ("in the way"));

    // Id 5 stands for 1.5. The handler runs within the call and tries to save at once, which fails
    // on the blocked folder.
    editor->getSettingsModal().getScaleBox().setSelectedId (5, juce::sendNotificationSync);
    ASSERT_TRUE (runPostedMessages());
    juce::Logger::setCurrentLogger (logger);

    EXPECT_FLOAT_EQ (transformScale (*editor), 1.5f);
    // The value is kept in memory although it did not reach the disk, so the failed save does not
    // undo the user's choice.
    EXPECT_EQ (processor->getSettingsFile().getValue ("scale"), "1.5");
    // At least three lines: the first three are compared, and further details may follow them.
    ASSERT_GE (capture.lines.size(), 3);
    EXPECT_EQ (capture.lines[0], "Unable to save the custom settings...");
    EXPECT_EQ (capture.lines[1], "   ...Settings file doesn't exist");
    EXPECT_EQ (capture.lines[2], "   ...Parent folder has write access");

    productFolder().deleteFile();
    productFolder().createDirectory();

    // Once the file can be written again, the delayed save writes the chosen value.
    processor->getSettingsFile().saveIfNeeded();
    EXPECT_EQ (scaleOnDisk(), "1.5");
}

TEST_F (Shell, AScaleWrittenByAnotherInstanceArrivesThroughTheWatcher)
{
    writeSettings ("1.0");
    processor->getSettingsFile().reload();
    auto editor = openEditor();

    juce::Thread::sleep (1100); // a later modification time than the one the watcher saw
    writeSettings ("0.5");

    // Nobody calls reload here: the file watcher has to notice the change while waitUntil runs the
    // messages. The exact comparison works because 0.5 has an exact binary form.
    EXPECT_TRUE (waitUntil ([&] { return transformScale (*editor) == 0.5f; })) << "the editor never rescaled";
    EXPECT_EQ (editor->getSettingsModal().getScaleBox().getSelectedId(), 1);
}

TEST_F (Shell, ThemeValueInTheSettingsChangesNothing)
{
    productFolder().createDirectory();
    // The file holds a theme and no scale, so the test also covers a missing scale, which has to
    // give 1.
    settingsOnDisk().replaceWithText ("<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"theme\" val=\"night\"/></PROPERTIES>");
    processor->getSettingsFile().reload();

    auto editor = openEditor();
    EXPECT_EQ (dynamic_cast<tovi::ClassicTheme*> (&juce::LookAndFeel::getDefaultLookAndFeel())
                   ->themeVariant, tovi::classicThemeVariant);
    EXPECT_FLOAT_EQ (transformScale (*editor), 1.0f);
}

//==============================================================================
TEST_F (Shell, CountsOpenEditorsAndFeedsTheAnalyserOnlyWhileOneIsOpen)
{
    processor->prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> block (3, 256);

    // Reports whether one processed block moved the analyser's fill index. The block is refilled
    // for each call because processBlock works in place and leaves its output in it.
    const auto feedsAnalyser = [&]
    {
        for (int ch = 0; ch < block.getNumChannels(); ++ch)
            for (int i = 0; i < block.getNumSamples(); ++i)
                block.setSample (ch, i, 0.1f * std::sin ((float) i * 0.3f));

        const auto before = processor->getAnalyser().getFillIndex();
        juce::MidiBuffer midi;
        processor->processBlock (block, midi);
        return processor->getAnalyser().getFillIndex() != before;
    };

    EXPECT_FALSE (processor->isEditorOpen());
    EXPECT_FALSE (feedsAnalyser());

    auto first = openEditor();
    EXPECT_TRUE (processor->isEditorOpen());
    EXPECT_TRUE (feedsAnalyser());

    auto second = openEditor();
    // One of two editors closes, and the processor must still count as open. A plain flag cleared
    // by any closing editor would be wrong here; the count goes 1, 2, 1, 0 over the test.
    first.reset();
    EXPECT_TRUE (processor->isEditorOpen());
    EXPECT_TRUE (feedsAnalyser());

    second.reset();
    EXPECT_FALSE (processor->isEditorOpen());
    EXPECT_FALSE (feedsAnalyser());
}

TEST_F (Shell, ToastsStayWithAnOpenEditorWhenAnotherCloses)
{
    auto first = openEditor();
    auto second = openEditor();
    auto& toasts = processor->getToastManager();
    // The processor has one toast component for all its editors, and it moves to the editor opened
    // last.
    EXPECT_EQ (toasts.getParentComponent(), second.get());

    second.reset();
    // When that editor closes, the toasts go back to the one still open and take its bounds, so a
    // message shown afterwards can be seen there.
    EXPECT_EQ (toasts.getParentComponent(), first.get());
    EXPECT_EQ (toasts.getBounds(), first->getLocalBounds());

    toasts.showError ("still shown");
    ASSERT_TRUE (runPostedMessages());
    EXPECT_TRUE (toasts.isVisible());

    first.reset();
    // The toasts belong to the processor and outlive the editors, so the last editor has to let go
    // of them without leaving a parent behind.
    EXPECT_EQ (toasts.getParentComponent(), nullptr);
}

TEST_F (Shell, StepsThroughPresetsAndDisablesTheEnds)
{
    auto editor = openEditor();
    auto& bar = editor->getTopBar();
    auto& presets = processor->getPresetManager();
    const auto count = presets.getNumPresets();
    ASSERT_GT (count, 2);

    EXPECT_FALSE (bar.previousButton.isEnabled());
    EXPECT_TRUE (bar.nextButton.isEnabled());
    // Ids in the selector are the preset index plus one, because JUCE keeps 0 for "nothing
    // selected": index 0 is id 1, and the last index, count - 1, is id count.
    EXPECT_EQ (bar.presetSelector.getSelectedId(), 1);
    EXPECT_EQ (bar.presetSelector.getText(), "Initial Patch");

    presets.loadPreset (count - 1);
    // The load happens on the message thread, and the bar is expected to be up to date when it
    // returns, with no messages run in between.
    EXPECT_EQ (bar.presetSelector.getSelectedId(), count);
    EXPECT_TRUE (bar.previousButton.isEnabled());
    EXPECT_FALSE (bar.nextButton.isEnabled());
}

TEST_F (Shell, TheTopBarFollowsTheListThatAHostsProgramQueryRescanned)
{
    auto editor = openEditor();
    auto& bar = editor->getTopBar();
    auto& presets = processor->getPresetManager();
    const auto count = presets.getNumPresets();
    // Starts at the last preset, where the next button is off. It can come back on once the bar
    // hears that the list has grown.
    ASSERT_TRUE (presets.loadPreset (count - 1));
    const auto last = presets.getCurrentPreset().name;
    ASSERT_TRUE (runPostedMessages()); // the load's own refreshes
    ASSERT_FALSE (bar.nextButton.isEnabled());

    {
        // Another processor adds a preset to the shared user folder. The manager of this fixture
        // does not learn of it until something makes it scan again.
        DynamicEqAudioProcessor other;
        ASSERT_TRUE (other.getPresetManager().ensureUserPresetFolder());
        other.getPresetManager().savePreset ({ "Zzz After The Last", "Me", "", "" });
        ASSERT_EQ (other.getPresetManager().getNumPresets(), count + 1);
    }

    // The program query scans the folder again on the host thread. The editor cannot be updated
    // from there, so the news has to reach the bar through the message thread.
    std::thread host ([this] { processor->getNumPrograms(); });
    host.join();

    // The new preset comes after the shown one, so there is a next preset now.
    EXPECT_TRUE (waitUntil ([&] { return bar.nextButton.isEnabled(); }))
        << "the top bar never heard that the list grew";
    // The new preset was added behind the current one, so the selection keeps its id: a longer
    // list must not change what is loaded.
    EXPECT_EQ (bar.presetSelector.getSelectedId(), count);
    EXPECT_EQ (bar.presetSelector.getText(), last);
    // triggerClick posts the click instead of running it here, hence the wait for the new current
    // preset.
    bar.nextButton.triggerClick();
    EXPECT_TRUE (waitUntil ([&] { return presets.getCurrentPreset().name == "Zzz After The Last"; }))
        << "\">\" went to \"" << presets.getCurrentPreset().name << "\"";
}

TEST_F (Shell, BrowserToggleFollowsTheBrowserAndSurvivesASave)
{
    auto editor = openEditor();
    auto& bar = editor->getTopBar();

    // Calls the bar's callback directly, which needs no window and no mouse.
    bar.onToggleBrowser();
    EXPECT_TRUE (editor->getPresetBrowser().isVisible());
    EXPECT_TRUE (bar.browserButton.getToggleState());

    editor->getSavePresetModal().setVisible (true);
    editor->getSavePresetModal().getNameEditor().setText ("Browser Open");
    editor->getSavePresetModal().getSaveButton().triggerClick();
    ASSERT_TRUE (runPostedMessages());

    // A successful save closes the dialog and selects the new preset in the bar. The browser
    // behind it has to stay open, with its button still lit.
    EXPECT_FALSE (editor->getSavePresetModal().isVisible());
    EXPECT_TRUE (editor->getPresetBrowser().isVisible());
    EXPECT_TRUE (bar.browserButton.getToggleState());
    EXPECT_EQ (bar.presetSelector.getText(), "Browser Open");

    bar.onToggleBrowser();
    EXPECT_FALSE (editor->getPresetBrowser().isVisible());
    EXPECT_FALSE (bar.browserButton.getToggleState());
}

//==============================================================================
/** Counts a component's enabled-state changes by the thread they happen on. */
struct EnablementThreads : juce::ComponentListener
{
    // Registers itself with the component and unregisters in the destructor, so it has to be
    // destroyed before the component. The tests declare it after the editor, which ensures that.
    explicit EnablementThreads (juce::Component& c) : component (c) { component.addComponentListener (this); }
    ~EnablementThreads() override { component.removeComponentListener (this); }

    void componentEnablementChanged (juce::Component&) override
    {
        // The condition picks one of the two counters and the increment applies to the one picked.
        // They are atomic because the callback may come from a host thread while the test reads
        // them.
        ++(juce::MessageManager::existsAndIsCurrentThread() ? onMessageThread : elsewhere);
    }

    juce::Component& component;
    std::atomic<int> onMessageThread { 0 }, elsewhere { 0 };
};

TEST_F (Shell, HostThreadLoadsReachTheTopBarOnTheMessageThread)
{
    auto editor = openEditor();
    auto& bar = editor->getTopBar();
    // The current preset is the first one, so the previous button is off. Loading index 2 has to
    // turn it on.
    EnablementThreads previous (bar.previousButton);

    std::thread host ([this] { processor->getPresetManager().loadPreset (2); });
    host.join();

    // The host thread has finished but no message has run since, so the selector must still show
    // the old preset. A change here would mean that the host thread had touched the component.
    EXPECT_EQ (bar.presetSelector.getSelectedId(), 1); // not touched from the host thread
    EXPECT_TRUE (waitUntil ([&] { return bar.presetSelector.getSelectedId() == 3; }))
        << "the load never reached the top bar";
    EXPECT_TRUE (bar.previousButton.isEnabled());
    // Exactly one change: JUCE does not call listeners when a component is set to the enabled
    // state it already has, so a repeated refresh is not counted.
    EXPECT_EQ (previous.onMessageThread.load(), 1);
    EXPECT_EQ (previous.elsewhere.load(), 0);
}

TEST_F (Shell, ListenerCallsFromAHostThreadUpdateTheTopBarOnTheMessageThread)
{
    auto editor = openEditor();
    auto& bar = editor->getTopBar();
    auto& presets = processor->getPresetManager();
    ASSERT_EQ (bar.presetSelector.getSelectedId(), 1);

    struct Row { const char* call; int index; bool previousEnabled; };
    // The order is chosen so that each row flips the previous button: from index 0 to 2 turns it
    // on, back to 0 turns it off, and 1 turns it on again. That is why one change is expected per
    // row.
    const Row rows[] = { { "presetLoaded", 2, true }, { "presetSaved", 0, false }, { "presetLoaded", 1, true } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.call) + " of preset " + juce::String (row.index));
        const auto before = bar.presetSelector.getSelectedId();
        // The wait below would succeed at once if the selector already showed the target, so the
        // row has to be a real change.
        ASSERT_NE (before, row.index + 1);

        // The manager moves on without telling anyone; the host thread then tells the shell.
        presets.setCurrentPresetByPath (presets.getPresetByIndex (row.index).path);
        ASSERT_EQ (presets.getCurrentPresetIndex(), row.index);
        // Created anew for each row, so the counts start at zero.
        EnablementThreads previous (bar.previousButton);
        // Taken before the thread starts, so the host thread works with this local copy and does
        // not ask the manager for it.
        const auto preset = presets.getCurrentPreset();
        const auto saved = juce::String (row.call) == "presetSaved";

        std::thread host ([&] { saved ? editor->presetSaved (preset) : editor->presetLoaded (preset); });
        host.join();

        EXPECT_EQ (bar.presetSelector.getSelectedId(), before); // not touched from the host thread
        EXPECT_EQ (previous.elsewhere.load(), 0);
        EXPECT_TRUE (waitUntil ([&] { return bar.presetSelector.getSelectedId() == row.index + 1; }))
            << "the call never reached the top bar";
        EXPECT_EQ (bar.previousButton.isEnabled(), row.previousEnabled);
        EXPECT_EQ (previous.onMessageThread.load(), 1);
        EXPECT_EQ (previous.elsewhere.load(), 0);
    }
}

TEST_F (Shell, HostThreadLoadsWhileTheEditorCloses)
{
    for (int round = 0; round < 20; ++round)
    {
        auto editor = openEditor();
        std::atomic<bool> done { false };

        std::thread host ([&]
        {
            // Goes through the indexes 1, 2 and 3 in turn, so neighbouring rounds load different
            // presets.
            processor->getPresetManager().loadPreset (1 + round % 3);
            editor->presetSaved ({}); // a notification racing the close
            done = true;
        });

        // Even rounds run messages for a moment, so some updates may arrive while the editor is
        // still open. In odd rounds nothing is pumped and the updates are still queued when it
        // closes.
        if (round % 2 == 0)
            pump (1);

        // The host thread uses the editor directly, so it has to be done with it before the editor
        // is destroyed. What races the close is the work that those calls have posted.
        while (! done)
            juce::Thread::yield();

        editor.reset();
        host.join();
        // Runs whatever was posted for the closed editor; such a message must notice that the
        // editor is gone and leave it alone.
        pump (5);
    }

    // After all the rounds a new editor has to agree with the manager, whichever preset was loaded
    // last.
    auto editor = openEditor();
    EXPECT_EQ (editor->getTopBar().presetSelector.getSelectedId(),
               processor->getPresetManager().getCurrentPresetIndex() + 1);
}

//==============================================================================
TEST_F (Shell, SaveDialogStartsFromTheCurrentPresetAndTheLastAuthor)
{
    // The author is remembered in the settings and offered again, so it is filled in even when the
    // other fields are empty.
    processor->getSettingsFile().setValue ("preset_author_name", "Jo Doe");
    auto editor = openEditor();
    auto& dialog = editor->getSavePresetModal();

    dialog.setVisible (true);
    // "Initial Patch" is the current preset, yet its name is not offered: the dialog starts blank
    // for it.
    EXPECT_EQ (dialog.getNameEditor().getText(), "");
    EXPECT_EQ (dialog.getCategoriesEditor().getText(), "");
    EXPECT_EQ (dialog.getDescriptionEditor().getText(), "");
    EXPECT_EQ (dialog.getAuthorEditor().getText(), "Jo Doe");
    dialog.setVisible (false);

    // A user preset with two categories.
    auto& presets = processor->getPresetManager();
    presets.savePreset ({ "Two Tags", "Jo Doe", "Bright and wide", "Vocal,Air" });
    ASSERT_TRUE (runPostedMessages());
    // The fields are filled when the dialog is shown, so it had to be hidden before the save and
    // shown again to pick up the new preset.
    dialog.setVisible (true);
    EXPECT_EQ (dialog.getNameEditor().getText(), "Two Tags");
    // The categories come back sorted: "Vocal,Air" was saved and "Air,Vocal" is shown.
    EXPECT_EQ (dialog.getCategoriesEditor().getText(), "Air,Vocal");
    EXPECT_EQ (dialog.getDescriptionEditor().getText(), "Bright and wide");
}

TEST_F (Shell, TheHiddenSaveDialogKeepsNoBlinkingCarets)
{
    auto editor = openEditor();
    auto& dialog = editor->getSavePresetModal();
    const auto fields = { &dialog.getNameEditor(), &dialog.getCategoriesEditor(),
                          &dialog.getDescriptionEditor(), &dialog.getAuthorEditor() };

    auto caretsShown = [&fields]
    {
        int shown = 0;
        for (auto* field : fields)
            shown += field->isCaretVisible() ? 1 : 0;
        return shown;
    };

    ASSERT_FALSE (dialog.isVisible());
    EXPECT_EQ (caretsShown(), 0);

    dialog.setVisible (true);
    // All four fields show a caret while the dialog is open, whichever has the focus. That makes
    // the count of 0 on either side a real change.
    EXPECT_EQ (caretsShown(), 4);
    dialog.getNameEditor().setText ("typed");
    EXPECT_EQ (dialog.getNameEditor().getText(), "typed");

    // Cancels through the button, as a user would. The click is posted, so the messages have to
    // run before the count.
    dialog.getCancelButton().triggerClick();
    ASSERT_TRUE (runPostedMessages());
    EXPECT_EQ (caretsShown(), 0);
}

TEST_F (Shell, SaveDialogPassesTextsAsTypedEvenAnEmptyName)
{
    auto editor = openEditor();
    auto& dialog = editor->getSavePresetModal();
    std::vector<tarsik::PresetManager::PresetSaveRequest> requests;
    // Replaces the handler that the editor installed, so the request is caught here and nothing is
    // saved.
    dialog.onSave = [&] (tarsik::PresetManager::PresetSaveRequest r) { requests.push_back (r); };

    dialog.setVisible (true);
    dialog.getSaveButton().triggerClick();
    ASSERT_TRUE (runPostedMessages());

    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].name, "");
    // The dialog does not close itself on save; that is left to the handler, and this one does not
    // do it.
    EXPECT_TRUE (dialog.isVisible());

    dialog.getCancelButton().triggerClick();
    ASSERT_TRUE (runPostedMessages());
    EXPECT_FALSE (dialog.isVisible());
}

// Each field lands in its own place of the saved preset, as the library reads it back.
TEST_F (Shell, SaveDialogSavesEachFieldWhereItBelongs)
{
    auto editor = openEditor();
    auto& dialog = editor->getSavePresetModal();

    dialog.setVisible (true);
    // The four texts differ from each other, so two swapped fields would show up in the checks
    // below. The categories go in as one text and come back as a sorted list.
    dialog.getNameEditor().setText ("Bright Lift");
    dialog.getDescriptionEditor().setText ("Air on top");
    dialog.getCategoriesEditor().setText ("Vocal,Air");
    dialog.getAuthorEditor().setText ("Jo Doe");
    dialog.getSaveButton().triggerClick();
    ASSERT_TRUE (runPostedMessages());
    EXPECT_FALSE (dialog.isVisible());

    const auto saved = processor->getPresetManager().getCurrentPreset();
    EXPECT_EQ (saved.name, "Bright Lift");
    EXPECT_EQ (saved.author, "Jo Doe");
    EXPECT_EQ (saved.description, "Air on top");
    EXPECT_EQ (saved.categories, juce::StringArray ({ "Air", "Vocal" }));
    EXPECT_TRUE (juce::File (saved.path).existsAsFile()) << saved.path;
}

TEST_F (Shell, SaveDialogClosesWhenTheUserFolderCannotBeMade)
{
    auto editor = openEditor();
    auto& toasts = processor->getToastManager();
    // The number of toasts so far is also the index of the next one, which the check below uses to
    // read the new message.
    const auto toastsBefore = toasts.getNumToasts();

    // A file where the maker's folder should be: the preset folder cannot be made.
    userData().getChildFile ("Tarsik").deleteRecursively();
    ASSERT_TRUE (userData().getChildFile ("Tarsik").replaceWithText ("in the way"));

    // Showing the dialog is enough to make it check the user folder. When that cannot be created,
    // the dialog closes before the user has typed anything.
    editor->getSavePresetModal().setVisible (true);
    ASSERT_TRUE (runPostedMessages());

    EXPECT_FALSE (editor->getSavePresetModal().isVisible());
    ASSERT_GT (toasts.getNumToasts(), toastsBefore);
    EXPECT_TRUE (toasts.getToast (toastsBefore)->message.startsWith ("ERROR: Unable to create user preset folder"));
    userData().getChildFile ("Tarsik").deleteFile();
}

//==============================================================================
TEST_F (Shell, ManualOpensWhenInstalled)
{
    // Records the commands handed to the system instead of running them.
    LauncherLog launches;
    const auto manual = tarsik::getUserManualFile();
    // The version is part of the file name, so an installed manual is found just when its version
    // matches that of the plugin.
    EXPECT_EQ (manual.getFileName(), "Zorv Manual 1.6.0.pdf");
    EXPECT_EQ (manual.getParentDirectory(), commonData().getChildFile ("Tarsik/Zorv"));
    ASSERT_TRUE (manual.replaceWithText ("%PDF-1.4"));

    auto editor = openEditor();
    const auto toastsBefore = processor->getToastManager().getNumToasts();
    editor->openUserManual();
    ASSERT_TRUE (runPostedMessages());

    ASSERT_EQ (launches.commands.size(), 1u);
    EXPECT_EQ (launches.commands[0], (juce::StringArray { "xdg-open", manual.getFullPathName() }));
    // No new toast: opening the manual is silent when it works.
    EXPECT_EQ (processor->getToastManager().getNumToasts(), toastsBefore);
}

TEST_F (Shell, MissingManualToastsAndOpensTheDownloadPage)
{
    LauncherLog launches;
    // A manual of another version is installed, and it must not be taken for the right one.
    commonData().getChildFile ("Tarsik/Zorv/Zorv Manual 1.5.0.pdf").replaceWithText ("%PDF-1.4");

    auto editor = openEditor();
    auto& toasts = processor->getToastManager();
    const auto toastsBefore = toasts.getNumToasts();
    editor->openUserManual();
    ASSERT_TRUE (runPostedMessages());

    ASSERT_EQ (toasts.getNumToasts(), toastsBefore + 1);
    EXPECT_EQ (toasts.getToast (toastsBefore)->message,
               "ERROR: Sorry, we can't find the manual installed. Taking you to the Tarsik website.");
    ASSERT_EQ (launches.commands.size(), 1u);
    EXPECT_EQ (launches.commands[0], (juce::StringArray { "xdg-open", "https://tarsik.example/plugins/zorv#plugindownloads" }));

    // A manual that exists but does not open counts as missing.
    launches.succeed = false;
    // The right manual exists now, but the launcher reports failure. Opening it is tried first and
    // the download page follows, so the commands go from 1 to 3 and the page is at index 2.
    ASSERT_TRUE (tarsik::getUserManualFile().replaceWithText ("%PDF-1.4"));
    editor->openUserManual();
    ASSERT_TRUE (runPostedMessages());
    EXPECT_EQ (toasts.getNumToasts(), toastsBefore + 2);
    ASSERT_EQ (launches.commands.size(), 3u);
    EXPECT_EQ (launches.commands[2][1], "https://tarsik.example/plugins/zorv#plugindownloads");
}

TEST (ManualPage, ProductNamesWithSpacesBecomeLowerCaseWithDashes)
{
    EXPECT_EQ (tarsik::getManualDownloadPage ("Big Dynamic EQ").toString (true),
               "https://tarsik.example/plugins/big-dynamic-eq#plugindownloads");
}

TEST_F (Shell, ShowLogFileDoesNothingBeforeTheFirstLine)
{
    LauncherLog launches;
    // Without a log file there is nothing to show, so no command may be launched.
    tarsik::getLogFile().deleteFile();
    tarsik::revealLogFile();
    EXPECT_TRUE (launches.commands.empty());
}

//==============================================================================
TEST_F (Shell, DialogsCloseOnOutsideClicksOnlyWhenAllowed)
{
    auto editor = openEditor();
    auto& settings = editor->getSettingsModal();
    auto& save = editor->getSavePresetModal();

    struct CountingLook : tovi::ClassicTheme
    {
        // Counts the alert instead of playing it, so the test can tell that a refused click was
        // answered.
        void playAlertSound() override { ++alerts; }
        int alerts = 0;
    } look;

    // Builds a single left-over-nothing press by hand and passes it straight to the dialog, so no
    // window or real pointer is needed. The position is relative to the dialog, which spans the
    // whole editor.
    const auto press = [] (tarsik::ModalWindow& dialog, juce::Point<float> at)
    {
        const auto now = juce::Time::getCurrentTime();
        dialog.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, {},
                                            1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &dialog, &dialog, now, at, now, 1, false));
    };

    settings.setVisible (true);
    press (settings, { 200.0f, 150.0f }); // inside the panel
    EXPECT_TRUE (settings.isVisible());
    // The panel covers x from 110 up to but not including 490, so 110 + 380 is the first position
    // outside it. The height of 150 lies within the panel, so x alone decides.
    press (settings, { 110.0f + 380.0f, 150.0f }); // just right of it
    EXPECT_FALSE (settings.isVisible());

    save.setLookAndFeel (&look);
    save.setVisible (true);
    // The save dialog may hold typed text: an outside click leaves it open and sounds the alert
    // once.
    press (save, { 20.0f, 20.0f });
    EXPECT_TRUE (save.isVisible());
    EXPECT_EQ (look.alerts, 1);
    // The look is a local declared after the editor and is destroyed first, so the dialog has to
    // let go of it here.
    save.setLookAndFeel (nullptr);
}

TEST_F (Shell, KeysAreNotConsumed)
{
    auto editor = openEditor();
    // Returning false leaves the key unused, so it can go on to the host, for example the space
    // bar for its transport.
    EXPECT_FALSE (editor->keyPressed (juce::KeyPress ('a')));
    EXPECT_FALSE (editor->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
}

//==============================================================================
// Opening and closing editors over and over while audio runs must neither crash nor leak:
// run this under AddressSanitizer or valgrind.
TEST_F (Shell, OpensAndClosesFiftyTimesWhileAudioRuns)
{
    processor->prepareToPlay (48000.0, 128);
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };

    // The audio thread has its own block and MIDI buffer and shares just the processor and the two
    // atomics with the test.
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> block (3, 128);
        juce::MidiBuffer midi;
        float phase = 0.0f;

        while (running)
        {
            // The phase advances once per sample, not per channel, so all channels carry the same
            // continuous sine from block to block.
            for (int i = 0; i < block.getNumSamples(); ++i, phase += 0.05f)
                for (int ch = 0; ch < block.getNumChannels(); ++ch)
                    block.setSample (ch, i, 0.2f * std::sin (phase));

            processor->processBlock (block, midi);
            ++blocks;
        }
    });

    for (int i = 0; i < 50; ++i)
    {
        // The editor is destroyed at the end of each round, so it opens and closes 50 times while
        // blocks are being processed.
        auto editor = openEditor();
        processor->getToastManager().showSuccess ("round " + juce::String (i));
        // Rounds 0, 10, 20, 30 and 40 close the editor while its settings dialog is open.
        if (i % 10 == 0)
            editor->getSettingsModal().setVisible (true);
        pump (2);
        EXPECT_TRUE (processor->isEditorOpen());
    }

    // The thread has to stop and be joined before the test ends, since it uses the processor and
    // locals of this function.
    running = false;
    audio.join();

    EXPECT_FALSE (processor->isEditorOpen());
    // Shows that the audio thread did process blocks; without that the rounds would have proved
    // nothing.
    EXPECT_GT (blocks.load(), 0);
}
} // namespace
