#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tovi
{
enum class ToastKind
{
    error,
    success,
    persistentError
};

/** Overlay that shows toasts above an editor. This first form only writes each toast's
    text to the log; the overlay itself comes with the kit's controls. */
class ToastManager : public juce::Component
{
public:
    ToastManager() = default;

    void showError (const juce::String& message) { showToast (message, ToastKind::error, true); }
    void showSuccess (const juce::String& message) { showToast (message, ToastKind::success, true); }
    void showPersistentError (const juce::String& message) { showToast (message, ToastKind::persistentError, false); }

    void showToast (const juce::String& message, ToastKind kind, bool /*dismissable*/)
    {
        const auto text = kind == ToastKind::success ? message : "ERROR: " + message;
        juce::Logger::writeToLog (text);
    }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToastManager)
};
} // namespace tovi
