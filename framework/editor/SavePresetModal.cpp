/*
 * Collects a name, categories, a description and an author for the current state and hands them to
 * onSave as one request. Showing the dialog refills the fields from the settings and the current
 * preset, so text left over from a cancelled attempt does not come back. Pressing Save does not
 * hide it: the editor does that when the preset manager reports the preset as saved.
 */
#include "framework/editor/SavePresetModal.h"

namespace tarsik
{
namespace
{
const char* const nameCharacters = "QWERTYUIOPASDFGHJKLZXCVBNM qwertyuiopasdfghjklzxcvbnm1234567890()_";
// The comma separates categories and a space is not accepted: "Bass,Lead" can be typed as it is.
const char* const categoryCharacters = "QWERTYUIOPASDFGHJKLZXCVBNMqwertyuiopasdfghjklzxcvbnm,";

void prepareEditor (juce::Component& owner, juce::TextEditor& editor, bool multiLine, int maxLength,
                    const juce::String& allowed)
{
    owner.addAndMakeVisible (editor);
    editor.setMultiLine (multiLine, multiLine);
    editor.clear();

    // A maxLength of 0 means no filter at all: the description takes any character at any length.
    if (maxLength > 0)
        editor.setInputRestrictions (maxLength, allowed);
}
} // namespace

SavePresetModal::SavePresetModal (PresetManager& manager, juce::PropertiesFile& settings)
{
    setOpaque (false);
    presetManager = &manager;
    settingsFile = &settings;

    addAndMakeVisible (saveButton);
    saveButton.setButtonText ("Save");
    saveButton.addListener (this);
    addAndMakeVisible (cancelButton);
    cancelButton.setButtonText ("Cancel");
    cancelButton.addListener (this);

    prepareEditor (*this, nameEditor, false, 40, nameCharacters);
    prepareEditor (*this, descriptionEditor, true, 0, {});
    prepareEditor (*this, categoriesEditor, false, 100, categoryCharacters);
    prepareEditor (*this, authorEditor, false, 100, nameCharacters);

    const std::pair<tovi::Label*, const char*> labels[] = {
        { &nameLabel, "Name" }, { &categoriesLabel, "Categories" },
        { &descriptionLabel, "Description" }, { &authorLabel, "Author" } };

    for (const auto& [label, text] : labels)
    {
        addAndMakeVisible (*label);
        label->setText (text, juce::dontSendNotification);
    }

    setTitle ("Save Preset");
    // visibilityChanged has not run for this object yet, so the carets get their first state here.
    updateCarets();
}

SavePresetModal::~SavePresetModal()
{
    saveButton.removeListener (this);
    cancelButton.removeListener (this);
}

void SavePresetModal::resized()
{
    layoutPanel (180);

    const auto w = juce::jmax (0, panelBounds.getWidth() - 2 * inset);

    placeRow (nameLabel, 0, 0, w);
    placeRow (nameEditor, 0, 20, w);
    placeRow (descriptionLabel, 0, 50, w);
    placeRow (descriptionEditor, 0, 70, w);
    placeRow (categoriesLabel, 0, 100, 160);
    placeRow (categoriesEditor, 0, 120, 160);
    // Categories end at 160 and Author starts at 180, which leaves a gap of 20 between the
    // columns.
    placeRow (authorLabel, 180, 100, 160);
    placeRow (authorEditor, 180, 120, 160);
    placeRow (cancelButton, 0, 160, 150);
    placeRow (saveButton, w - 150, 160, 150);
}

void SavePresetModal::updateCarets()
{
    // A text field's caret blinks on a timer as long as it exists, shown or not: the hidden
    // dialog keeps none.
    for (auto* editor : { &nameEditor, &categoriesEditor, &descriptionEditor, &authorEditor })
        editor->setCaretVisible (isVisible());
}

void SavePresetModal::visibilityChanged()
{
    // Comes before the early return, because the carets must also stop when the dialog is hidden.
    updateCarets();

    if (! isVisible())
        return;

    // Without the folder there is nowhere to save, so the dialog closes again. Hiding it calls
    // this method once more, and that call stops at the visibility test above.
    if (! presetManager->ensureUserPresetFolder())
    {
        setVisible (false);
        return;
    }

    // The author comes from the settings, not from the current preset, and is empty when none is
    // stored.
    const auto author = settingsFile->getValue ("preset_author_name", {});

    nameEditor.clear();
    categoriesEditor.clear();
    descriptionEditor.clear();
    authorEditor.setText (author, false);

    const auto current = presetManager->getCurrentPreset();

    if (current.name != "Initial Patch")
    {
        nameEditor.setText (current.name, false);
        categoriesEditor.setText (current.categories.joinIntoString (","), false);
        descriptionEditor.setText (current.description, false);
    }

    saveButton.toFront (false);
    cancelButton.toFront (false);
}

void SavePresetModal::buttonClicked (juce::Button* button)
{
    if (button == &cancelButton)
    {
        setVisible (false);
        return;
    }

    // The braces fill the request by position: name, author, description, categories. This is not
    // the order of the fields on screen.
    if (button == &saveButton && onSave)
        onSave ({ nameEditor.getText(), authorEditor.getText(), descriptionEditor.getText(),
                  categoriesEditor.getText() });
}
} // namespace tarsik
