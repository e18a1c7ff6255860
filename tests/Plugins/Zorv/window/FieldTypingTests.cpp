// Every field a user can type into, typed key by key: what it keeps, what it refuses and
// how much of it.
#include "FirstStartSupport.h"

namespace
{
using namespace zorv::test;

// Joins the copies end to end, so the length is that of the text times the count; a count of zero
// gives an empty string.
juce::String repeated (const juce::String& text, int times)
{
    juce::String result;
    for (int i = 0; i < times; ++i)
        result << text;
    return result;
}

// Two UTF-8 bytes that make one character. The explicit pointer type makes juce::String decode
// them as UTF-8, since its plain char constructor expects ASCII.
const juce::String accented (juce::CharPointer_UTF8 ("\xc3\xa9")); // é

// One row of the table: the text goes in key by key and the field must then hold exactly the kept
// text, so refused characters vanish without stopping the ones after them.
struct SaveFieldCase
{
    const char* what;
    // A pointer to the dialog's getter rather than to a field, so the table can be built before
    // the dialog is at hand.
    juce::TextEditor& (tarsik::SavePresetModal::*field)();
    juce::String typed, kept;
};

//==============================================================================
TEST_F (FirstStart, TheSaveDialogsFieldsKeepWhatTheyAllow)
{
    using M = tarsik::SavePresetModal;
    // Ten characters four times is exactly 40, so in the name the added XYZ is the first text over
    // the limit.
    const auto name40 = repeated ("Abcd 6789_", 4);
    const auto letters100 = repeated ("Pads,Keys,", 10);
    // 27 characters six times is 162, well past the 100 at which the categories and author fields
    // stop.
    const auto words150 = repeated ("a long story, told slowly. ", 6);

    const SaveFieldCase cases[] {
        { "name: letters, blanks, digits, brackets and underscores", &M::getNameEditor, "Take (2)_b 9", "Take (2)_b 9" },
        { "name: no other sign", &M::getNameEditor, "a-b.c,d!e/f'g" + accented, "abcdefg" },
        { "name: the first 40 characters", &M::getNameEditor, name40 + "XYZ", name40 },
        { "categories: letters and commas", &M::getCategoriesEditor, "Bass,Drums", "Bass,Drums" },
        { "categories: no blank, digit or other sign", &M::getCategoriesEditor, "Lo Fi 2_(x)-y.z" + accented, "LoFixyz" },
        { "categories: the first 100 characters", &M::getCategoriesEditor, letters100 + "More", letters100 },
        { "description: every sign", &M::getDescriptionEditor, "Dark, warm: 1-2 (x)_y!? " + accented, "Dark, warm: 1-2 (x)_y!? " + accented },
        { "description: more than 100 characters", &M::getDescriptionEditor, words150, words150 },
        { "author: as the name", &M::getAuthorEditor, "Jo Doe 2, jr.", "Jo Doe 2 jr" },
        { "author: the first 100 characters", &M::getAuthorEditor, repeated (name40, 3), repeated (name40, 3).substring (0, 100) },
    };

    auto& dialog = editor->getSavePresetModal();
    click (editor->getTopBar().saveButton);
    ASSERT_TRUE (dialog.isVisible());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto& field = (dialog.*c.field)();
        // Emptied first, because text left by the previous row would count towards the length
        // limit and show up in the comparison.
        field.clear();
        click (field);
        ASSERT_TRUE (field.hasKeyboardFocus (true)) << "the click left the keys elsewhere";
        typeKeys (c.typed);
        EXPECT_EQ (field.getText(), c.kept);
    }

    // Taken before the next loop clears three of the fields, so the picture shows the dialog with
    // its longest entries.
    savePicture ("zorv-save-dialog-typed");

    // The return key adds nothing to a single-line field.
    for (auto* single : { &dialog.getNameEditor(), &dialog.getCategoriesEditor(), &dialog.getAuthorEditor() })
    {
        single->clear();
        click (*single);
        typeKeys ("ab");
        UserInput::key (*editor, juce::KeyPress (juce::KeyPress::returnKey));
        // Typed without another click: the letters land behind "ab" only if the return key also
        // left the focus in this field.
        typeKeys ("cd");
        EXPECT_EQ (single->getText(), "abcd");
    }
}

//==============================================================================
// A knob's value field: what was typed becomes the parameter's value when the field closes,
// and the field then shows the value as the parameter writes it.
struct KnobFieldCase
{
    const char* what;
    tovi::params::Knob& (*knob) (Editor&);
    const char* parameterId;
    juce::String typed;
    // In the parameter's own unit and unrounded, while the shown text may be rounded: 12.6 is
    // stored but reads "13 ms".
    float value;
    const char* shown;
};

tovi::params::Knob& freqKnob (Editor& e) { return e.getFilterPanel().freqKnob; }
tovi::params::Knob& qKnob (Editor& e) { return e.getFilterPanel().qKnob; }
tovi::params::Knob& gainKnob (Editor& e) { return e.getFilterPanel().gainKnob; }
tovi::params::Knob& minimumKnob (Editor& e) { return e.getFilterPanel().minimumKnob; }
tovi::params::Knob& outputKnob (Editor& e) { return e.getFilterPanel().outputKnob; }
tovi::params::Knob& attackKnob (Editor& e) { return e.getModulatorPanel().attackKnob; }
tovi::params::Knob& releaseKnob (Editor& e) { return e.getModulatorPanel().releaseKnob; }

TEST_F (FirstStart, KnobValueFieldsTakeNumbersAsTyped)
{
    // The rows share one editor and nothing is reset between them. Gain is at -3 dB when "loud" is
    // typed, so the expected 0 proves that text without a number is read as zero rather than
    // dropped.
    const KnobFieldCase cases[] {
        { "a decimal comma", &qKnob, "q", "1,5", 1.5f, "1.500" },
        { "a decimal point", &qKnob, "q", "2.25", 2.25f, "2.250" },
        { "a whole number", &freqKnob, "frequency", "250", 250.0f, "250 Hz" },
        { "above the range", &freqKnob, "frequency", "99999", 20000.0f, "20000 Hz" },
        { "below the range", &releaseKnob, "release", "5", 20.0f, "20 ms" },
        { "with its unit", &gainKnob, "gain", "-3 dB", -3.0f, "-3.0 dB" },
        { "more decimals than shown", &attackKnob, "attack", "12.6", 12.6f, "13 ms" },
        { "a percentage", &minimumKnob, "modminimum", "42,5%", 42.5f, "42.5%" },
        { "a long entry, read whole", &outputKnob, "output", "00000000000000000000000002,5", 2.5f, "2.5 dB" },
        { "no number", &gainKnob, "gain", "loud", 0.0f, "0.0 dB" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto& knob = c.knob (*editor);
        click (knob.valueLabel);
        // The label owns this editor and deletes it when editing ends, so the pointer must not be
        // used after the return key.
        auto* field = knob.valueLabel.getCurrentTextEditor();
        ASSERT_NE (field, nullptr) << "a click opened no value field";
        // The field opens on the value with all of it selected: typing replaces it.
        EXPECT_EQ (field->getHighlightedText(), knob.valueLabel.getText());
        typeKeys (c.typed);
        // Checked before the return key, while the field still holds the raw text: limits and
        // units are applied on closing, so "99999" stands here and becomes 20000 afterwards.
        EXPECT_EQ (field->getText(), c.typed);
        UserInput::key (*editor, juce::KeyPress (juce::KeyPress::returnKey));
        ASSERT_TRUE (waitUntil ([&] { return ! knob.valueLabel.isBeingEdited(); })) << "the value field stayed open";
        // Lets updates still queued on the message loop arrive before the parameter and the label
        // are read.
        ASSERT_TRUE (runPostedMessages());

        EXPECT_NEAR (rawParameter (*processor, c.parameterId), c.value, 1e-3f);
        EXPECT_EQ (knob.valueLabel.getText(), c.shown);
    }

    // A disabled knob opens no field: with the modulator EQ off its filter knobs take nothing.
    auto& disabled = editor->getModulatorPanel().modFreqKnob;
    // The checks below mean nothing if the knob is enabled, so the test stops here in that case.
    ASSERT_FALSE (disabled.isEnabled());
    click (disabled.valueLabel);
    EXPECT_EQ (disabled.valueLabel.getCurrentTextEditor(), nullptr);
    // Typed although no field opened, to show that stray keys change neither the label nor the
    // parameter; no row above touches this one, so it still stands at 5000.
    typeKeys ("100");
    EXPECT_EQ (disabled.valueLabel.getText(), "5000 Hz");
    EXPECT_NEAR (rawParameter (*processor, "modfrequency"), 5000.0f, 1e-3f);
}
} // namespace
