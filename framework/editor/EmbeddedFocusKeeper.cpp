#include "framework/editor/EmbeddedFocusKeeper.h"

namespace tarsik
{
EmbeddedFocusKeeper::EmbeddedFocusKeeper (juce::Component& e) : editor (e)
{
    editor.addMouseListener (this, true);
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

EmbeddedFocusKeeper::~EmbeddedFocusKeeper()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    editor.removeMouseListener (this);
}

void EmbeddedFocusKeeper::mouseDown (const juce::MouseEvent& event)
{
    // Listeners hear the press after the clicked component took the focus it wants.
    focusedByClick = focusGivenBy (event);
}

void EmbeddedFocusKeeper::mouseUp (const juce::MouseEvent& event)
{
    // The release may hand the focus on inside the clicked component (a label to the text
    // editor it opens). Focus changes are told later, all at once: the one after a press
    // and release handled together tells only where JUCE put the focus afterwards.
    if (auto* focused = focusGivenBy (event))
        focusedByClick = focused;
}

juce::Component* EmbeddedFocusKeeper::focusGivenBy (const juce::MouseEvent& event) const
{
    auto* clicked = event.originalComponent;
    return clicked != nullptr && clicked->hasKeyboardFocus (true) && editor.isParentOf (clicked)
               ? juce::Component::getCurrentlyFocusedComponent()
               : nullptr;
}

void EmbeddedFocusKeeper::globalFocusChanged (juce::Component* focusedComponent)
{
    auto* field = focusedByClick.getComponent();

    if (field == nullptr || focusedComponent == nullptr || focusedComponent == field
        || ! editor.isParentOf (focusedComponent))
        return;

    // The clicked component handing the focus to a part of its own (a label to its editor).
    if (field->isParentOf (focusedComponent))
    {
        focusedByClick = focusedComponent;
        return;
    }

    if (field->isShowing() && field->getWantsKeyboardFocus())
        field->grabKeyboardFocus();
    else
        focusedByClick = nullptr;
}
} // namespace tarsik
