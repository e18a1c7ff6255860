#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarsik
{
/** Keeps the keyboard focus on the component that a click inside an editor embedded in a
    host's window gave it.

    A click there first goes to the window manager and the host, which give the keyboard to
    the host's top-level window; the editor's native window loses it, and JUCE notes the
    component focused then. JUCE hands the click on, the clicked text field takes the focus
    and asks the window system to give the editor's window the keyboard back; when the window
    system says it has, JUCE focuses the component it noted, and the field loses the keyboard
    it was just given. This puts the focus back where the click left it (the field, or the
    part of it that the release gave the focus to) when it moves on by itself after the
    click: not when that has gone, and not once a key that reached the editor (Tab) may have
    moved it. A host that handles the window's events only now and then (a VST host at the
    editor's idle) hands over the press, the release and the window system's focus changes
    together. */
class EmbeddedFocusKeeper : private juce::MouseListener,
                            private juce::FocusChangeListener
{
public:
    explicit EmbeddedFocusKeeper (juce::Component& editor);
    ~EmbeddedFocusKeeper() override;

    /** A key reached the editor itself: a focus change after it is the user's. */
    void keyReachedEditor() noexcept { focusedByClick = nullptr; }

private:
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    juce::Component* focusGivenBy (const juce::MouseEvent&) const;
    void globalFocusChanged (juce::Component* focusedComponent) override;

    juce::Component& editor;
    juce::Component::SafePointer<juce::Component> focusedByClick;

    JUCE_DECLARE_NON_COPYABLE (EmbeddedFocusKeeper)
};
} // namespace tarsik
