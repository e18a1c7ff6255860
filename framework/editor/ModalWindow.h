#pragma once

#include "kit/controls/Panel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarsik
{
/** A dialog drawn inside the editor: it covers the whole editor, dims it and shows a
    titled panel of fixed width near the top centre. A click outside the panel closes it,
    or only plays the alert sound when closeOnOutsideClick is false. */
class ModalWindow : public juce::Component
{
public:
    ModalWindow();
    ~ModalWindow() override;

    /** The title, shown as the panel's title. */
    void setTitle (const juce::String& text);
    const juce::String& getTitle() const noexcept { return title; }

    /** Places the panel for content of the given height; subclasses call it first in resized. */
    void layoutPanel (int contentHeight);

    /** Puts a row at (dx, dy) of the content area, with the given width (negative: the
        panel's inner width) and the row height. */
    void placeRow (juce::Component& component, int dx, int dy, int width);

    juce::Rectangle<int> getContentArea() const;
    juce::Rectangle<int> getPanelBounds() const noexcept { return panelBounds; }

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void visibilityChanged() override;

    static constexpr int basePanelWidth = 340;
    static constexpr int panelTop = 100;
    static constexpr int rowHeight = 20;
    static inline const juce::Colour dimmingColour { 0xbb000000 };

    bool closeOnOutsideClick = true;

protected:
    juce::String title { "Modal Window" };
    juce::Rectangle<int> panelBounds;
    int headerHeight = 50;
    int inset = 20;
    tovi::Panel panel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModalWindow)
};
} // namespace tarsik
