// Each deliverable's editor, opened in a window of the test host as a host would open it.
#include "support/TestSupport.h"
#include "support/UserInput.h"
#include "support/XErrorHandling.h"
#include "support/XInput.h"
#include "tests/e2e/PluginStateText.h"
#include "tests/host/PluginHost.h"
#include "tests/host/ScreenGrab.h"

#include <gtest/gtest.h>

namespace
{
using namespace zorv::host;

/** The product's factory presets where an installed plug-in finds them, so that the
    editor opens without the missing-presets toast over it. */
void installFactoryPresets()
{
    const auto common = juce::File (juce::SystemStats::getEnvironmentVariable ("TARSIK_COMMON_APPDATA", {}));
    const auto target = common.getChildFile ("Tarsik").getChildFile ("Zorv").getChildFile ("Presets");
    if (target.isDirectory())
        return;

    const auto source = zorv::test::getSourceDir().getChildFile ("assets").getChildFile ("presets");
    target.getParentDirectory().createDirectory();
    source.copyDirectoryTo (target);
}

class HostedEditor : public ::testing::TestWithParam<Format> {};

TEST_P (HostedEditor, OpensInAWindowAndShowsTheGraphAndPanels)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "needs a display";

    // Windows move the display's one pointer and focus: one test process at a time.
    juce::InterProcessLock displayLock (zorv::test::getDisplayLockName());
    ASSERT_TRUE (displayLock.enter (120000));

    installFactoryPresets();
    juce::String error;
    auto plugin = load (GetParam(), deliverableInBuild (zorv::test::getBuildDir(), GetParam()), error);
    ASSERT_NE (plugin, nullptr) << error;
    ASSERT_TRUE (plugin->hasEditor());

    ASSERT_TRUE (plugin->prepare (48000.0, 512, 2));
    juce::AudioBuffer<float> block (2, 512);
    for (int b = 0; b < 40; ++b)
    {
        for (int i = 0; i < 512; ++i)
            for (int ch = 0; ch < 2; ++ch)
                block.setSample (ch, i, 0.3f * (float) std::sin (0.13 * (b * 512 + i)));
        ASSERT_TRUE (plugin->process (block, nullptr));
    }

    // Not an empty window: the graph's labels and curves and the panels give many colours;
    // and the filter graph lies under the top bar (38 px) with its plotting area inside
    // margins of 30, 10, 30 and 30 px: (30, 48) to (570, 200). Its outline runs along the
    // area's top row, and the flat curve of the default filter (a peak of 0 dB) along the
    // 0 dB row, 76 px lower: each (but for a few pixels where the ends of a line are
    // smoothed) one colour across the area that differs from the rows beside it.
    auto isLineAcrossTheArea = [] (const juce::Image& picture, int row, int rowBeside)
    {
        if (picture.getWidth() < 570 || picture.getHeight() <= juce::jmax (row, rowBeside))
            return ::testing::AssertionFailure() << "the picture is " << picture.getWidth() << " x " << picture.getHeight();

        const auto colour = picture.getPixelAt (300, row);
        auto same = 0, standsOut = 0;
        for (int x = 31; x < 569; ++x)
        {
            same += picture.getPixelAt (x, row) == colour ? 1 : 0;
            standsOut += picture.getPixelAt (x, rowBeside) != colour ? 1 : 0;
        }
        return ::testing::AssertionResult (same >= 530 && standsOut >= 530)
            << "row " << row << ": " << same << " of 538 pixels in one colour, " << standsOut
            << " differ from row " << rowBeside;
    };

    // The picture is taken once the window shows all that, or after 30 s.
    const auto picture = plugin->takeEditorPicture ([&] (const juce::Image& shown)
    {
        return countColours (shown) > 100 && isLineAcrossTheArea (shown, 48, 47) && isLineAcrossTheArea (shown, 124, 120);
    }, 30000, error);
    ASSERT_TRUE (picture.isValid()) << error;
    EXPECT_EQ (picture.getWidth(), 600);
    EXPECT_EQ (picture.getHeight(), 630);

    const auto folder = zorv::test::getBuildDir().getChildFile ("artefacts");
    folder.createDirectory();
    const auto file = folder.getChildFile ("hosted-editor-" + toString (GetParam()).toLowerCase() + ".png");
    file.deleteFile();
    {
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        juce::PNGImageFormat().writeImageToStream (picture, out);
    }

    EXPECT_GT (countColours (picture), 100u);
    EXPECT_TRUE (isLineAcrossTheArea (picture, 48, 47));
    EXPECT_TRUE (isLineAcrossTheArea (picture, 124, 120));
}

/** Waits, running the host's message loop, until the open editor's picture passes the check;
    returns the last picture, or an invalid one when the time ran out. */
juce::Image waitForPicture (const OpenEditor& editor, const std::function<bool (const juce::Image&)>& check)
{
    juce::Image picture;
    zorv::test::waitUntil ([&]
    {
        picture = editor.takePicture();
        return picture.isValid() && check (picture);
    });
    return picture.isValid() && check (picture) ? picture : juce::Image();
}

bool differ (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return true;
    return false;
}

void keepPicture (const juce::Image& picture, const juce::String& name)
{
    const auto folder = zorv::test::getBuildDir().getChildFile ("artefacts");
    folder.createDirectory();
    const auto file = folder.getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    if (out.openedOk())
        juce::PNGImageFormat().writeImageToStream (picture, out);
}

/** A short click of the display's own pointer at a point of the editor, as a user's mouse
    gives it: the host is busy for the moment of it, so that the editor gets press and release
    together, as a host that calls a VST editor's idle every 40 ms gives a click shorter than
    that. */
::testing::AssertionResult clickAt (const OpenEditor& editor, juce::Point<int> inEditor)
{
    const auto onScreen = editor.toScreen (inEditor);
    if (! zorv::test::xMovePointer (onScreen.x, onScreen.y))
        return ::testing::AssertionFailure() << "no display with the XTest extension";
    if (! zorv::test::waitUntil ([&] { return juce::Desktop::getMousePosition() == onScreen; }))
        return ::testing::AssertionFailure() << "the pointer never got to " << onScreen.toString();
    if (! zorv::test::xShortClick())
        return ::testing::AssertionFailure() << "the display never let the button go";
    return ::testing::AssertionSuccess();
}

// Where the editor (600 x 630) has the controls: the top bar's save and settings buttons, the save
// dialog's fields and its Save button, and some of the filter's controls.
const juce::Point<int> saveButtonInTopBar { 384, 19 }, settingsButtonInTopBar { 459, 19 };
const juce::Rectangle<int> nameField { 130, 190, 340, 20 }, descriptionField { 130, 240, 340, 20 },
                           categoriesField { 130, 290, 160, 20 }, authorField { 310, 290, 160, 20 };
const juce::Point<int> saveButtonInDialog { 395, 340 };
const juce::Rectangle<int> frequencyValue { 320, 374, 70, 16 }, qValue { 415, 374, 70, 16 },
                           gainValue { 500, 374, 70, 16 }, outputValue { 500, 560, 70, 16 };
const juce::Rectangle<int> frequencyKnob { 337, 297, 50, 50 }, midButton { 322, 431, 46, 18 };

/** A deliverable's format and the host window its editor opens in. */
struct Hosting
{
    Format format;
    HostWindow window;
};

juce::String toString (const Hosting& hosting)
{
    return toString (hosting.format) + (hosting.window == HostWindow::juce ? "_JuceWindow" : "_X11Window");
}

void PrintTo (const Hosting& hosting, std::ostream* os)
{
    *os << toString (hosting);
}

/** The deliverable's editor, open in a host window and painted, the display held for it. */
struct HostedEditorOnScreen
{
    ::testing::AssertionResult open (Format format, HostWindow window = HostWindow::juce)
    {
        if (! displayLock.enter (120000))
            return ::testing::AssertionFailure() << "the display stayed taken";

        installFactoryPresets();
        juce::String error;
        plugin = load (format, deliverableInBuild (zorv::test::getBuildDir(), format), error);
        if (plugin == nullptr)
            return ::testing::AssertionFailure() << error;
        return openEditor (format, window);
    }

    /** Opens the loaded plug-in's editor (again) and waits until it shows. */
    ::testing::AssertionResult openEditor (Format format, HostWindow window)
    {
        juce::String error;
        editor = plugin->openEditor (error, window);
        if (editor == nullptr)
            return ::testing::AssertionFailure() << error;

        shown = waitForPicture (*editor, [] (const juce::Image& p) { return countColours (p) > 100; });
        if (! shown.isValid())
        {
            keepPicture (editor->takePicture(), "hosted-editor-not-shown-" + toString (format).toLowerCase());
            return ::testing::AssertionFailure() << "the editor never showed";
        }
        return ::testing::AssertionSuccess();
    }

    juce::InterProcessLock displayLock { zorv::test::getDisplayLockName() };
    std::unique_ptr<LoadedPlugin> plugin;
    std::unique_ptr<OpenEditor> editor;
    juce::Image shown;
};

/** The hosted editors' text fields, each clicked once after another control had the focus. */
class HostedEditorTyping : public ::testing::TestWithParam<Hosting> {};

TEST_P (HostedEditorTyping, TakesWhatIsTypedIntoEachFieldOfTheSaveDialog)
{
    const auto folder = juce::File (juce::SystemStats::getEnvironmentVariable ("TARSIK_APPDATA", {}));
    const auto findSaved = [&] { return folder.findChildFiles (juce::File::findFiles, true, "hosted.*"); };
    for (const auto& file : findSaved())
        file.deleteFile();

    HostedEditorOnScreen hosted;
    ASSERT_TRUE (hosted.open (GetParam().format, GetParam().window));
    auto& editor = *hosted.editor;
    const auto prefix = "hosted-editor-typing-" + toString (GetParam()).toLowerCase();
    ASSERT_TRUE (setPlainValue (*hosted.plugin, "Output", -7.5f));

    // The dialog dims the editor around its panel; its save button had the focus.
    ASSERT_TRUE (clickAt (editor, saveButtonInTopBar));
    const auto dialog = waitForPicture (editor, [&] (const juce::Image& p)
    {
        return p.getPixelAt (20, 600).getBrightness() < hosted.shown.getPixelAt (20, 600).getBrightness() * 0.5f;
    });
    keepPicture (dialog.isValid() ? dialog : editor.takePicture(), prefix + "-dialog");
    ASSERT_TRUE (dialog.isValid()) << "the save dialog never opened";

    // Each field once, the one before it still focused. A user types once the caret shows
    // at the start of the field; the letters then show to the right of where it was.
    struct Field { const char* name; juce::Rectangle<int> area; std::vector<const char*> keys; };
    const Field fields[] = {
        { "name", nameField, { "h", "o", "s", "t", "e", "d" } },
        { "description", descriptionField, { "d", "e", "e", "p" } },
        { "categories", categoriesField, { "b", "a", "s", "s" } },
        { "author", authorField, { "a", "l", "e", "x" } },
    };

    for (const auto& field : fields)
    {
        const auto caretArea = juce::Rectangle<int> (field.area.getX() + 1, field.area.getY() + 3, 8, 14);
        const auto typedArea = juce::Rectangle<int> (field.area.getX() + 11, field.area.getY() + 3, 20, 14);
        const auto before = editor.takePicture();

        ASSERT_TRUE (clickAt (editor, field.area.getCentre()));
        const auto caret = waitForPicture (editor, [&] (const juce::Image& p) { return differ (p, before, caretArea); });
        keepPicture (caret.isValid() ? caret : editor.takePicture(), prefix + "-clicked-" + field.name);
        ASSERT_TRUE (caret.isValid()) << "no caret showed in the " << field.name << " field";

        ASSERT_TRUE (zorv::test::xPressKeys (field.keys));
        const auto typed = waitForPicture (editor, [&] (const juce::Image& p) { return differ (p, before, typedArea); });
        keepPicture (typed.isValid() ? typed : editor.takePicture(), prefix + "-typed-" + field.name);
        ASSERT_TRUE (typed.isValid()) << "the " << field.name << " field shows nothing typed after one click into it";
    }

    ASSERT_TRUE (clickAt (editor, saveButtonInDialog));
    ASSERT_TRUE (zorv::test::waitUntil ([&] { return findSaved().size() == 1; }))
        << "no preset named \"hosted\" was saved below " << folder.getFullPathName();

    // The save ends with its success toast across the top of the editor.
    const auto toast = waitForPicture (editor, [] (const juce::Image& p)
    {
        int blue = 0;
        for (int x = 0; x < p.getWidth(); ++x)
            blue += p.getPixelAt (x, 45).getARGB() == 0xff3470b7 ? 1 : 0;
        return blue > p.getWidth() / 2;
    });
    keepPicture (toast.isValid() ? toast : editor.takePicture(), prefix + "-saved");
    ASSERT_TRUE (toast.isValid()) << "no \"Preset saved\" toast";

    const auto saved = juce::parseXML (findSaved()[0]);
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getStringAttribute ("description"), "deep");
    EXPECT_EQ (saved->getStringAttribute ("categories"), "bass");
    EXPECT_EQ (saved->getStringAttribute ("author"), "alex");

    // The new preset is the current one, and the settings saved in it are still in effect:
    // the host's list of programs, made when the instance was, ends before it.
    const auto state = hosted.plugin->getState();
    const auto xml = zorv::e2e::pluginState (state);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->getStringAttribute ("preset_path").endsWith ("hosted.tpre")) << xml->getStringAttribute ("preset_path");
    EXPECT_NEAR (-7.5, zorv::e2e::valueInState (state, "output").getDoubleValue(), 0.01);
}

TEST_P (HostedEditorTyping, TakesAValueTypedIntoAKnob)
{
    HostedEditorOnScreen hosted;
    ASSERT_TRUE (hosted.open (GetParam().format, GetParam().window));
    auto& editor = *hosted.editor;
    const auto prefix = "hosted-editor-knob-typing-" + toString (GetParam()).toLowerCase();

    // A click on a value opens its text field with the text selected: typing replaces it.
    // Each value is clicked after another control, in this order: a button, a knob (which
    // leaves the focus where it was), an open value field.
    struct Step
    {
        const char* before; juce::Rectangle<int> beforeArea; bool beforeShows;
        const char* knob; juce::Rectangle<int> valueArea; std::vector<const char*> keys;
        const char* parameter; juce::NormalisableRange<float> range; float expected;
    };
    const Step steps[] = {
        { "the Mid button", midButton, true, "Freq", frequencyValue, { "1", "0", "0", "0", "Return" },
          "Frequency", { 20.0f, 20000.0f, 0.0f, 0.25f }, 1000.0f },
        { "the Freq knob", frequencyKnob, false, "Q", qValue, { "2", "Return" }, "Q", { 0.1f, 15.0f, 0.0f, 0.45f }, 2.0f },
        { "Gain's value", gainValue, true, "Output", outputValue, { "minus", "6", "Return" },
          "Output", { -18.0f, 18.0f }, -6.0f },
    };

    for (const auto& step : steps)
    {
        const auto parameter = hosted.plugin->findParameter (step.parameter);
        ASSERT_GE (parameter, 0) << step.parameter;
        const auto expected = step.range.convertTo0to1 (step.expected);

        const auto start = editor.takePicture();
        ASSERT_TRUE (clickAt (editor, step.beforeArea.getCentre()));
        if (step.beforeShows)
            ASSERT_TRUE (waitForPicture (editor, [&] (const juce::Image& p) { return differ (p, start, step.beforeArea); }).isValid())
                << step.before << " showed no click";

        const auto before = editor.takePicture();
        ASSERT_TRUE (clickAt (editor, step.valueArea.getCentre()));
        const auto editing = waitForPicture (editor, [&] (const juce::Image& p) { return differ (p, before, step.valueArea); });
        keepPicture (editing.isValid() ? editing : editor.takePicture(), prefix + "-clicked-" + juce::String (step.knob).toLowerCase());
        ASSERT_TRUE (editing.isValid()) << step.knob << "'s value never opened for typing";

        ASSERT_TRUE (zorv::test::xPressKeys (step.keys));
        const auto set = zorv::test::waitUntil ([&]
        {
            return std::abs (hosted.plugin->getParameterNormalised (parameter) - expected) < 0.001f;
        });
        keepPicture (editor.takePicture(), prefix + "-typed-" + juce::String (step.knob).toLowerCase());
        ASSERT_TRUE (set) << step.knob << "'s value, typed after one click into it that came after one on " << step.before
                          << ", did not reach the parameter: " << step.parameter << " is at "
                          << hosted.plugin->getParameterNormalised (parameter) << " (normalised), not " << step.expected
                          << " (" << expected << ")";
    }
}

/** Runs the host's message loop for `count` turns of a 20 ms timer. */
::testing::AssertionResult runHostLoop (int count)
{
    struct Turns : juce::Timer
    {
        Turns() { startTimer (20); }
        void timerCallback() override { ++count; }
        int count = 0;
    } turns;

    if (! zorv::test::waitUntil ([&] { return turns.count >= count; }))
        return ::testing::AssertionFailure() << "the host's loop stopped turning";
    return ::testing::AssertionSuccess();
}

/** Opens a knob's value for typing with one click and types the keys into it. */
::testing::AssertionResult typeIntoValue (const OpenEditor& editor, juce::Rectangle<int> valueArea,
                                          const std::vector<const char*>& keys, const juce::String& picturePrefix)
{
    const auto before = editor.takePicture();
    if (auto clicked = clickAt (editor, valueArea.getCentre()); ! clicked)
        return clicked;
    const auto editing = waitForPicture (editor, [&] (const juce::Image& p) { return differ (p, before, valueArea); });
    keepPicture (editing.isValid() ? editing : editor.takePicture(), picturePrefix + "-open");
    if (! editing.isValid())
        return ::testing::AssertionFailure() << "the value never opened for typing";

    if (! zorv::test::xPressKeys (keys))
        return ::testing::AssertionFailure() << "the display took no keys";
    const auto typed = waitForPicture (editor, [&] (const juce::Image& p) { return differ (p, editing, valueArea); });
    keepPicture (typed.isValid() ? typed : editor.takePicture(), picturePrefix + "-typed");
    if (! typed.isValid())
        return ::testing::AssertionFailure() << "the value shows nothing typed";
    return ::testing::AssertionSuccess();
}

TEST_P (HostedEditorTyping, ClosesWithAKnobValueOpen)
{
    // The plug-in's windows are children of the host's: one painted after the host destroyed
    // its window gives an X error, which would otherwise end the process.
    zorv::test::RecordedXErrors xErrors;

    HostedEditorOnScreen hosted;
    ASSERT_TRUE (hosted.open (GetParam().format, GetParam().window));
    const auto prefix = "hosted-editor-closing-" + toString (GetParam()).toLowerCase();
    const auto frequency = hosted.plugin->findParameter ("Frequency");
    const auto q = hosted.plugin->findParameter ("Q");
    ASSERT_GE (frequency, 0);
    ASSERT_GE (q, 0);

    // The host closes the editor (and destroys its window) while Freq's value is open with
    // a value typed and not entered, then goes on running its loop.
    ASSERT_TRUE (typeIntoValue (*hosted.editor, frequencyValue, { "2", "0", "0", "0" }, prefix + "-freq"));
    hosted.editor.reset();
    ASSERT_TRUE (runHostLoop (25));
    EXPECT_EQ (xErrors.describe(), "") << "after the editor closed with Freq's value open";

    // Opened again, it takes a value typed into a knob; the closed field kept what was typed
    // into it, as when it loses the focus.
    ASSERT_TRUE (hosted.openEditor (GetParam().format, GetParam().window));
    ASSERT_TRUE (typeIntoValue (*hosted.editor, qValue, { "2", "Return" }, prefix + "-reopened-q"));
    const auto expectedQ = juce::NormalisableRange<float> (0.1f, 15.0f, 0.0f, 0.45f).convertTo0to1 (2.0f);
    EXPECT_TRUE (zorv::test::waitUntil ([&] { return std::abs (hosted.plugin->getParameterNormalised (q) - expectedQ) < 0.001f; }))
        << "Q's value typed into the reopened editor did not reach the parameter: it is at "
        << hosted.plugin->getParameterNormalised (q) << " (normalised), not 2 (" << expectedQ << ")";
    const auto expectedFrequency = juce::NormalisableRange<float> (20.0f, 20000.0f, 0.0f, 0.25f).convertTo0to1 (2000.0f);
    EXPECT_NEAR (hosted.plugin->getParameterNormalised (frequency), expectedFrequency, 0.001f)
        << "the 2000 typed into Freq's value before the editor closed";
    EXPECT_EQ (xErrors.describe(), "") << "after the editor opened again";

    // Closed with a value open once more, and the plug-in removed.
    ASSERT_TRUE (typeIntoValue (*hosted.editor, gainValue, { "3" }, prefix + "-gain"));
    hosted.editor.reset();
    ASSERT_TRUE (runHostLoop (25));
    hosted.plugin.reset();
    ASSERT_TRUE (runHostLoop (25));
    EXPECT_EQ (xErrors.describe(), "") << "after the plug-in was removed with its editor closed with Gain's value open";
}

/** Two instances of a deliverable, each with its editor in a plain X11 host window: both
    open as a host opens them, at one spot, the pointer away from them; then the first is
    dragged away and the second beside it, as a user lays them out. JUCE's desktop order puts
    the second in front. */
class TwoHostedEditors : public ::testing::TestWithParam<Format>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (displayLock.enter (120000)) << "the display stayed taken";
        installFactoryPresets();

        ASSERT_TRUE (zorv::test::xMovePointer (1500, 1300));
        for (int i = 0; i < 2; ++i)
        {
            juce::String error;
            plugins[i] = load (GetParam(), deliverableInBuild (zorv::test::getBuildDir(), GetParam()), error);
            if (plugins[i] != nullptr)
                editors[i] = plugins[i]->openEditor (error, HostWindow::x11);
            ASSERT_NE (editors[i], nullptr) << error;
            shown[i] = waitForPicture (*editors[i], [] (const juce::Image& p) { return countColours (p) > 100; });
            ASSERT_TRUE (shown[i].isValid()) << "editor " << i + 1 << " never showed";
        }

        const auto moveTo = [] (OpenEditor& editor, juce::Point<int> place)
        {
            editor.moveWindow (place);
            return zorv::test::waitUntil ([&] { return editor.toScreen ({}).x >= place.x && editor.toScreen ({}).y >= place.y; })
                ? ::testing::AssertionSuccess()
                : ::testing::AssertionFailure() << "the host window stayed at " << editor.toScreen ({}).toString();
        };
        ASSERT_TRUE (moveTo (*editors[0], { 680, 60 }));
        ASSERT_TRUE (moveTo (*editors[1], { 40, 60 }));
        for (int i = 0; i < 2; ++i)
        {
            shown[i] = waitForPicture (*editors[i], [] (const juce::Image& p) { return countColours (p) > 100; });
            ASSERT_TRUE (shown[i].isValid()) << "editor " << i + 1 << " never showed again after its window moved";
        }
    }

    static bool hover (const OpenEditor& editor, juce::Point<int> inEditor)
    {
        const auto onScreen = editor.toScreen (inEditor);
        return zorv::test::xMovePointer (onScreen.x, onScreen.y)
            && zorv::test::waitUntil ([&] { return juce::Desktop::getMousePosition() == onScreen; });
    }

    void keepBoth (const juce::String& name) const
    {
        keepPicture (editors[0]->takePicture(), name + "-first");
        keepPicture (editors[1]->takePicture(), name + "-second");
    }

    juce::InterProcessLock displayLock { zorv::test::getDisplayLockName() };
    std::unique_ptr<LoadedPlugin> plugins[2];
    std::unique_ptr<OpenEditor> editors[2];
    juce::Image shown[2];
};

TEST_P (TwoHostedEditors, EachStripShowsOnlyItsOwnEditorsHelpOnceTheHostWindowsMovedApart)
{
    const auto prefix = "hosted-editors-strips-" + toString (GetParam()).toLowerCase();
    auto& first = *editors[0];
    auto& second = *editors[1];

    // The strip along the bottom of each editor, empty until a control is hovered.
    const juce::Rectangle<int> strip { 0, 600, 600, 30 };
    const auto stripShows = [&] (const OpenEditor& editor, const juce::Image& other)
    {
        const auto picture = editor.takePicture();
        return picture.isValid() && differ (picture, other, strip);
    };

    // The second editor first, so that the pointer was last in it, then the first.
    ASSERT_TRUE (hover (second, saveButtonInTopBar));
    const auto secondHelp = waitForPicture (second, [&] (const juce::Image& p) { return differ (p, shown[1], strip); });
    keepBoth (prefix + "-second-hovered");
    ASSERT_TRUE (secondHelp.isValid()) << "hovering the second editor's save button showed nothing in its strip";
    EXPECT_FALSE (stripShows (first, shown[0])) << "hovering the second editor changed the first editor's strip";

    ASSERT_TRUE (hover (first, settingsButtonInTopBar));
    const auto firstHelp = waitForPicture (first, [&] (const juce::Image& p) { return differ (p, shown[0], strip); });
    keepBoth (prefix + "-first-hovered");
    ASSERT_TRUE (firstHelp.isValid()) << "hovering the first editor's settings button showed nothing in its strip"
                                      << (stripShows (second, secondHelp) ? "; the second editor's strip changed instead" : "");
    EXPECT_FALSE (stripShows (second, secondHelp)) << "hovering the first editor changed the second editor's strip";
}

TEST_P (TwoHostedEditors, TheWheelOverTheFirstEditorsKnobTurnsOnlyItsOwnParameter)
{
    const auto prefix = "hosted-editors-wheel-" + toString (GetParam()).toLowerCase();
    int frequency[2] {};
    float before[2] {};
    for (int i = 0; i < 2; ++i)
    {
        frequency[i] = plugins[i]->findParameter ("Frequency");
        ASSERT_GE (frequency[i], 0) << "no Frequency parameter";
        before[i] = plugins[i]->getParameterNormalised (frequency[i]);
    }
    const auto moved = [&] (int i) { return std::abs (plugins[i]->getParameterNormalised (frequency[i]) - before[i]) > 0.001f; };

    // The pointer last in the second editor, then over the first's Freq knob: the second's
    // knob lies at the same place in its editor.
    ASSERT_TRUE (hover (*editors[1], frequencyKnob.getCentre()));
    ASSERT_TRUE (hover (*editors[0], frequencyKnob.getCentre()));
    ASSERT_TRUE (zorv::test::xScrollWheel (3));

    const auto turned = zorv::test::waitUntil ([&] { return moved (0) || moved (1); });
    for (int i = 0; i < 2; ++i)
        if (moved (i))
            waitForPicture (*editors[i], [&] (const juce::Image& p) { return differ (p, shown[i], frequencyValue); });
    keepBoth (prefix);
    ASSERT_TRUE (turned) << "the wheel over the first editor's Freq knob changed no Frequency";
    EXPECT_TRUE (moved (0)) << "the wheel over the first editor's Freq knob left its Frequency at " << before[0]
                            << " (normalised)";
    EXPECT_FALSE (moved (1)) << "the wheel over the first editor's Freq knob turned the second editor's Frequency from "
                             << before[1] << " to " << plugins[1]->getParameterNormalised (frequency[1]) << " (normalised)";
}

INSTANTIATE_TEST_SUITE_P (Formats, TwoHostedEditors, ::testing::Values (Format::vst3, Format::vst),
                          [] (const auto& testInfo) { return toString (testInfo.param).toStdString(); });

INSTANTIATE_TEST_SUITE_P (Hosts, HostedEditorTyping,
                          ::testing::Values (Hosting { Format::vst3, HostWindow::juce }, Hosting { Format::vst3, HostWindow::x11 },
                                             Hosting { Format::vst, HostWindow::juce }, Hosting { Format::vst, HostWindow::x11 }),
                          [] (const auto& testInfo) { return toString (testInfo.param).toStdString(); });

INSTANTIATE_TEST_SUITE_P (Formats, HostedEditor, ::testing::Values (Format::vst3, Format::vst),
                          [] (const auto& testInfo) { return toString (testInfo.param).toStdString(); });

TEST (HostedEditor, AaxStandInOffersNoEditorThroughItsEntryPoints)
{
    juce::String error;
    auto plugin = load (Format::aax, deliverableInBuild (zorv::test::getBuildDir(), Format::aax), error);
    ASSERT_NE (plugin, nullptr) << error;
    EXPECT_FALSE (plugin->hasEditor());
    EXPECT_FALSE (plugin->takeEditorPicture ([] (const juce::Image&) { return true; }, 10, error).isValid());
    EXPECT_TRUE (error.isNotEmpty());
}
} // namespace
