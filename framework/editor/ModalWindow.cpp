/*
 * Lays out and draws an in-editor dialog, and handles clicks beside its panel. layoutPanel
 * computes panelBounds, which placeRow, getContentArea and mouseDown then read, so it has to run
 * before rows are placed.
 */
#include "framework/editor/ModalWindow.h"

namespace tarsik
{
ModalWindow::ModalWindow()
{
    // Added first, the panel stays behind the rows that are added to this component later.
    addAndMakeVisible (panel);
    setTitle ("Modal Window");
    setAlwaysOnTop (true);
}

ModalWindow::~ModalWindow() = default;

void ModalWindow::setTitle (const juce::String& text)
{
    title = text;
    panel.setName (text);
}

void ModalWindow::layoutPanel (int contentHeight)
{
    const auto h = contentHeight + 2 * inset + headerHeight;
    const auto w = basePanelWidth + 2 * inset;
    const auto x = getWidth() / 2 - w / 2;
    auto y = panelTop;

    // A panel that would reach the bottom edge is centred instead. Content 200 high gives h = 290:
    // in a 600 high editor y stays 100, in one 390 high it becomes 50.
    if (h + panelTop >= getHeight())
        y = getHeight() / 2 - h / 2;

    panelBounds = { x, y, w, h };
    panel.setBounds (panelBounds);
}

void ModalWindow::placeRow (juce::Component& component, int dx, int dy, int width)
{
    const auto innerWidth = juce::jmax (0, panelBounds.getWidth() - 2 * inset);
    component.setBounds (panelBounds.getX() + inset + dx, panelBounds.getY() + inset + headerHeight + dy,
                         width < 0 ? innerWidth : width, rowHeight);
}

juce::Rectangle<int> ModalWindow::getContentArea() const
{
    return { panelBounds.getX() + inset, panelBounds.getY() + inset + headerHeight,
             juce::jmax (0, panelBounds.getWidth() - 2 * inset),
             juce::jmax (0, juce::jmax (0, panelBounds.getHeight() - headerHeight) - 2 * inset) };
}

void ModalWindow::paint (juce::Graphics& g)
{
    g.fillAll (dimmingColour);
}

void ModalWindow::mouseDown (const juce::MouseEvent& event)
{
    if (panelBounds.contains (event.getPosition()))
        return;

    if (closeOnOutsideClick)
        setVisible (false);
    else
        getLookAndFeel().playAlertSound();
}

void ModalWindow::visibilityChanged()
{
    // This also runs on hiding, hence the check; passing true asks for the keyboard focus too.
    if (isVisible())
        toFront (true);
}
} // namespace tarsik
