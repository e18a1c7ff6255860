#pragma once

#include "kit/controls/ColourIds.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tovi
{
enum class ToastKind
{
    error,
    success,
    persistentError
};

/** One line of text on a coloured box; a dismissable toast has a "DISMISS" area at its
    right end, and a click there asks the manager (as change listener) to remove it.
*/
class Toast : public juce::Component,
              public juce::ChangeBroadcaster
{
public:
    enum ToastColourIds
    {
        errorColourId   = ComponentColourIds::toastError,
        successColourId = ComponentColourIds::toastSuccess,
        textColourId    = ComponentColourIds::toastText
    };

    Toast (const juce::String& text, ToastKind kind, bool dismissable);

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

    const juce::String message;
    const ToastKind kind;
    const bool dismissable;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Toast)
};

/** The overlay that dims the editor and stacks the toasts, oldest first. Every toast text is
    also written to the log. Toasts may be raised on any thread: the text is logged at once
    and the toast itself is added on the message thread.
*/
class ToastManager : public juce::Component,
                     public juce::ChangeListener
{
public:
    ToastManager();
    ~ToastManager() override;

    void showError (const juce::String& message);
    void showSuccess (const juce::String& message);
    void showPersistentError (const juce::String& message);
    void showToast (const juce::String& message, ToastKind kind, bool dismissable);

    /** Removes the toast at the index (if any) and lays out the rest. */
    void removeToast (int index);

    int getNumToasts() const noexcept { return toasts.size(); }
    Toast* getToast (int index) const noexcept { return toasts[index]; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void parentHierarchyChanged() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

private:
    void addToast (const juce::String& text, ToastKind kind, bool dismissable);
    void layoutToasts();

    juce::OwnedArray<Toast> toasts;
    // Made once at construction so that other threads only copy it.
    const juce::Component::SafePointer<ToastManager> safeThis { this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToastManager)
};
} // namespace tovi
