#pragma once

#include "kit/controls/ColourIds.h"
#include "kit/controls/LookAndFeelInterfaces.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tovi
{
/** A titled container: a framed background drawn by the look-and-feel, the component name as
    title with a separator line under it, an optional collapse chevron and a layout hook.
*/
class Panel : public juce::Component,
              public juce::ComponentListener
{
public:
    using LookAndFeelMethods = PanelLookAndFeelMethods;

    // Named apart from tovi::ColourIds so that subclasses still reach the kit-wide ids.
    enum PanelColourIds
    {
        backgroundColourId = ComponentColourIds::panelBackground,
        outlineColourId    = ComponentColourIds::panelOutline
    };

    Panel();
    ~Panel() override;

    /** Lays out the subclass's children; called at the end of every resized. */
    virtual void resizePanel() {}

    int getHeaderHeight() const;
    juce::Rectangle<int> getContentBounds() const;
    juce::Rectangle<int> getCollapseButtonBounds() const;
    bool isCollapsed() const noexcept { return collapsible && collapsed; }

    void mouseDown (const juce::MouseEvent&) override;
    void enablementChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void componentNameChanged (juce::Component&) override;

    /** Called after every press in the header band. */
    std::function<void()> onCollapseToggled;

    juce::Label titleLabel;
    int inset = 20;
    int headerLineY = 42;
    bool collapsed = false;
    bool collapsible = false;

private:
    void createChevrons();

    std::unique_ptr<juce::Drawable> chevronDown, chevronUp;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Panel)
};
} // namespace tovi
