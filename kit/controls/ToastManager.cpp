/*
 * Shows messages as a stack of coloured boxes over the editor. A show call logs the text on the
 * calling thread, then hands over to addToast, directly on the message thread or through callAsync
 * from another one. The manager owns the toasts and listens to each; a click in the dismiss area
 * sends a change message, which leads back to removeToast. Adding, removing, resizing and
 * reparenting all end in layoutToasts, which sets positions and visibility.
 */
#include "kit/controls/ToastManager.h"

#include "kit/controls/GetToviLookAndFeel.h"

namespace tovi
{
namespace
{
constexpr int dismissWidth = 70;
}

Toast::Toast (const juce::String& text, ToastKind toastKind, bool canDismiss)
    : message (text), kind (toastKind), dismissable (canDismiss)
{
}

void Toast::paint (juce::Graphics& g)
{
    g.setColour (findColour (kind == ToastKind::success ? successColourId : errorColourId));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 5.0f);

    g.setColour (findColour (textColourId));

    if (auto* kitLookAndFeel = findToviLookAndFeel (*this))
        g.setFont (kitLookAndFeel->getFont (10.0f));
    else
        g.setFont (10.0f);

    const auto textArea = juce::Rectangle<int> (5, 5, juce::jmax (0, getWidth() - 10), juce::jmax (0, getHeight() - 10));
    g.drawText (message, textArea, juce::Justification::left, true);

    if (dismissable)
        g.drawText ("DISMISS", juce::Rectangle<int> (getWidth() - dismissWidth, 0, 60, getHeight()),
                    juce::Justification::centred, true);
}

void Toast::mouseDown (const juce::MouseEvent& event)
{
    // On a toast 400 wide, x from 331 counts as a dismissal, including the 10 pixels right of the
    // painted label. The change message is delivered asynchronously, so the toast is not deleted
    // inside its own mouseDown.
    if (dismissable && juce::roundToInt (event.position.x) > getWidth() - dismissWidth)
        sendChangeMessage();
}

//==============================================================================
ToastManager::ToastManager()
{
    setWantsKeyboardFocus (false);
    setAlwaysOnTop (true);
}

ToastManager::~ToastManager()
{
    for (auto* toast : toasts)
        toast->removeChangeListener (this);
}

void ToastManager::showError (const juce::String& message)
{
    showToast (message, ToastKind::error, true);
}

void ToastManager::showSuccess (const juce::String& message)
{
    showToast (message, ToastKind::success, true);
}

void ToastManager::showPersistentError (const juce::String& message)
{
    showToast (message, ToastKind::persistentError, false);
}

void ToastManager::showToast (const juce::String& message, ToastKind kind, bool dismissable)
{
    const auto text = kind == ToastKind::success ? message : "ERROR: " + message;
    juce::Logger::writeToLog (text);

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        addToast (text, kind, dismissable);
        return;
    }

    juce::MessageManager::callAsync ([target = safeThis, text, kind, dismissable]
    {
        // The safe pointer yields null if the manager was deleted before this message ran.
        if (auto* manager = target.getComponent())
            manager->addToast (text, kind, dismissable);
    });
}

void ToastManager::addToast (const juce::String& text, ToastKind kind, bool dismissable)
{
    auto* toast = toasts.add (new Toast (text, kind, dismissable));
    toast->addChangeListener (this);
    layoutToasts();
}

void ToastManager::removeToast (int index)
{
    if (auto* toast = toasts[index])
        toast->removeChangeListener (this);

    // The array owns the toast and deletes it here; an index out of range removes nothing.
    toasts.remove (index);
    layoutToasts();
}

void ToastManager::layoutToasts()
{
    // Toasts added without a parent stay in the array until parentHierarchyChanged lays them out.
    if (getParentComponent() == nullptr)
        return;

    for (int i = 0; i < toasts.size(); ++i)
    {
        addAndMakeVisible (toasts.getUnchecked (i));
        // Rows are 60 apart and 50 high: the third toast starts at y = 140.
        toasts.getUnchecked (i)->setBounds (10, 60 * i + 20, getWidth() - 20, 50);
    }

    setVisible (! toasts.isEmpty());
    toFront (false);
}

void ToastManager::resized()
{
    layoutToasts();
}

void ToastManager::parentHierarchyChanged()
{
    // A new editor may give the overlay the bounds it already has, so resized would not run.
    layoutToasts();
}

void ToastManager::paint (juce::Graphics& g)
{
    toFront (false);
    g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) 204));
}

void ToastManager::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Removal deletes the source and shifts the later indices, so the loop must end here.
    for (int i = 0; i < toasts.size(); ++i)
        if (toasts.getUnchecked (i) == source)
            return removeToast (i);
}
} // namespace tovi
