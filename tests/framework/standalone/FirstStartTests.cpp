// The standalone host at a user's very first start: the toolbar's texts and read-outs, the
// audio settings as they first open, and the read-out that takes no typing.
#include "StandaloneTestSupport.h"
#include "support/ScreenTexts.h"
#include "support/UserInput.h"

#include "framework/standalone/TarsikStandaloneApp.h"

#include <utility>

namespace
{
using namespace zorv::test;

/** The first button or label below `parent` (at any depth) that shows this text. */
template <typename Kind>
Kind* findShowing (juce::Component& parent, const juce::String& text)
{
    // Depth first, each child tested before its own children, so the first match in child order
    // wins. isShowing() also asks the parents, so nothing below a hidden component can match,
    // although the search still descends into it.
    for (auto* child : parent.getChildren())
    {
        if (auto* found = dynamic_cast<Kind*> (child); found != nullptr && found->isShowing())
        {
            // Neither class has the other's getter, so the branch for the other kind must not be
            // compiled at all; a plain if would not build.
            if constexpr (std::is_base_of_v<juce::Button, Kind>)
            {
                if (found->getButtonText() == text)
                    return found;
            }
            else if (found->getText() == text)
            {
                return found;
            }
        }

        if (auto* found = findShowing<Kind> (*child, text))
            return found;
    }

    return nullptr;
}

// Runs a complete application for each test. TearDown() also runs when SetUp() skips or fails, so
// it has to cope with a half-made state.
struct StandaloneFirstStart : ::testing::Test
{
    void SetUp() override
    {
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr
            || juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "needs a display with a window manager";

        getTestHome().getChildFile (".Zorv").deleteRecursively(); // no property file: a first start
        // From here until TearDown() a request to quit does nothing, so the application cannot end
        // the test run through the action that was set before.
        previousQuit = std::exchange (tarsik::standaloneQuitAction(), [] {});

        // JUCE takes a non-null createInstance as the sign of a standalone application, so it is
        // set while the object is constructed. It is put back before the first assertion, so that
        // a failure cannot leave it changed.
        const auto registered = std::exchange (juce::JUCEApplicationBase::createInstance, &tarsik::createStandaloneApplication);
        app.reset (dynamic_cast<tarsik::TarsikStandaloneApp*> (tarsik::createStandaloneApplication()));
        juce::JUCEApplicationBase::createInstance = registered;
        ASSERT_NE (app, nullptr);
        // No JUCE main loop runs this application, so the test calls initialise() and shutdown()
        // itself.
        app->initialise ({});
        ASSERT_NE (app->getMainWindow(), nullptr);
    }

    void TearDown() override
    {
        // Null after a skip or a failed cast; there is nothing to shut down then.
        if (app != nullptr)
            app->shutdown();
        app.reset();

        // Restored last, so that shutdown() still meets the action that does nothing. It is empty
        // if SetUp() skipped before the exchange.
        if (previousQuit)
            tarsik::standaloneQuitAction() = previousQuit;
    }

    // Dereferences without a check: valid only once SetUp() has passed its assertions.
    tarsik::StandaloneContentComponent& content() const { return *app->getMainWindow()->getContent(); }

    std::unique_ptr<tarsik::TarsikStandaloneApp> app;
    std::function<void()> previousQuit;
    UserInput input;
};

TEST_F (StandaloneFirstStart, TheToolbarReadsAsWrittenAndItsReadOutTakesNoTyping)
{
    auto& c = content();
    using Row = std::pair<juce::Component*, const char*>;

    // Before the read-out's first look at the playhead, and after it.
    const std::vector<Row> fixed { { &c.optionsButton, "Options" }, { &c.playButton, "Play" }, { &c.stopButton, "Stop" },
                                   { &c.centreButton, "Centre" }, { &c.sizeButton, "Size" }, { &c.audioFileButton, "Audio File" } };
    const std::vector<Row> before { { &c.timeSignatureLabel, "x/x" }, { &c.tempoLabel, "x BPM" }, { &c.barLabel, "x." },
                                    { &c.beatLabel, "x." }, { &c.fractionLabel, "x." } };
    const std::vector<Row> after { { &c.timeSignatureLabel, "4/4" }, { &c.tempoLabel, "93 BPM" }, { &c.barLabel, "1." },
                                   { &c.beatLabel, "1." }, { &c.fractionLabel, "000" } };

    auto expectTexts = [] (const std::vector<Row>& rows)
    {
        for (const auto& [component, text] : rows)
            EXPECT_EQ (textsOf (*component), withoutSpaces ({ text })) << "where \"" << text << "\" belongs";
    };

    // Has to come before the first wait: as soon as timers run, the placeholders give way to real
    // values.
    expectTexts (before);
    expectTexts (fixed);

    auto* window = app->getMainWindow();
    ASSERT_TRUE (waitUntil ([&] { return window->getPeer() != nullptr && isPlacedOnScreen (*window->getPeer()); }))
        << "the window never took its place on the screen";
    ASSERT_TRUE (letTimersRun (33));
    expectTexts (after);
    // The refresh may change the read-outs only, so the button texts are compared once more.
    expectTexts (fixed);

    // The tempo is a read-out: clicks and keys leave it as it is.
    ASSERT_TRUE (UserInput::focus (c));
    // On an editable juce::Label a double click could open the text editor.
    ASSERT_TRUE (input.doubleClick (c.tempoLabel, c.tempoLabel.getLocalBounds().getCentre()));
    EXPECT_FALSE (c.tempoLabel.isBeingEdited());
    UserInput::type (c, "120");
    UserInput::key (c, juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (letTimersRun (33));
    EXPECT_EQ (c.tempoLabel.getText(), "93 BPM");
    // The playhead is asked too, since an unchanged label alone would not show that the tempo
    // stayed.
    EXPECT_EQ (window->getHolder()->getPlayhead().getBpm(), 93);
}

TEST_F (StandaloneFirstStart, TheAudioSettingsOpenWithTheInputMuted)
{
    auto* window = app->getMainWindow();
    ASSERT_TRUE (waitUntil ([&] { return window->getPeer() != nullptr && isPlacedOnScreen (*window->getPeer()); }))
        << "the window never took its place on the screen";
    ASSERT_TRUE (UserInput::focus (content().optionsButton));
    ASSERT_TRUE (input.click (content().optionsButton));
    ASSERT_TRUE (input.choose ({ "Audio/MIDI Settings..." }));

    juce::DialogWindow* dialog = nullptr;
    ASSERT_TRUE (waitUntil ([&]
    {
        // Index 0 is the frontmost modal component. While that is something else, such as a
        // closing menu, the cast gives null and the wait goes on.
        dialog = dynamic_cast<juce::DialogWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
        return dialog != nullptr;
    })) << "the audio settings never opened";
    EXPECT_EQ (dialog->getName(), "Audio/MIDI Settings");

    auto* mute = findShowing<juce::Button> (*dialog, "Mute audio input");
    ASSERT_NE (mute, nullptr) << "no \"Mute audio input\" toggle";
    // The toggle is on without any stored choice, because SetUp() deleted the settings folder.
    EXPECT_TRUE (mute->getToggleState());
    EXPECT_EQ (textsOf (*mute), withoutSpaces ({ "Mute audio input" }));
    auto* label = findShowing<juce::Label> (*dialog, "Feedback Loop:");
    ASSERT_NE (label, nullptr) << "no \"Feedback Loop:\" label";
    EXPECT_EQ (textsOf (*label), withoutSpaces ({ "Feedback Loop:" }));
    EXPECT_EQ (label->getAttachedComponent(), mute);
    savePicture (dialog->createComponentSnapshot (dialog->getLocalBounds(), true, 1.0f), "standalone-first-start-audio-settings.png");

    // Closing happens asynchronously, so the test waits until no modal component is left before
    // TearDown() shuts the application down. The dialog and its children must not be used after
    // this.
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    ASSERT_TRUE (waitUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; }));
}
} // namespace
