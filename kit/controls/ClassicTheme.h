/*
 * Replaces the callbacks through which JUCE's widgets draw and measure themselves, from scroll
 * bars and buttons to table headers and resizers. JUCE calls the drawing methods while painting,
 * and the font, size and layout methods when a widget or menu works out its geometry. The two
 * groups must agree, since text drawn in a larger font than the one measured no longer fits its
 * space. The class adds no data members, so the private helpers get geometry and state from their
 * arguments.
 */
#pragma once

#include "kit/controls/ToviLibLookAndFeel.h"

namespace tovi
{
/** The plug-in's look: the "Classic" theme with flat drawing of JUCE's standard widgets. */
class ClassicTheme : public ToviLibLookAndFeel
{
public:
    // Explicit, so a bare int does not convert to a theme; the default is the variant that
    // getToviLookAndFeel's fallback uses.
    explicit ClassicTheme (int themeVariant = classicThemeVariant);

    // ScrollBar
    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height,
                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                        bool isMouseOver, bool isMouseDown) override;

    // Button
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    // JUCE also asks for this font when it fits a button's width to its text, so it has to match
    // what drawButtonText uses.
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    // TextEditor
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    // TreeView
    void drawTreeviewPlusMinusBox (juce::Graphics&, const juce::Rectangle<float>& area,
                                   juce::Colour backgroundColour, bool isOpen, bool isMouseOver) override;

    // PopupMenu
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    // icon and textColour are null when the item has no icon or no colour of its own, so both need
    // a check before use.
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
                            bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area,
                                     const juce::String& sectionName) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    // JUCE's menus call this form, and its stock version forwards to the one without options.
    // idealWidth and idealHeight are outputs; a standardMenuItemHeight of zero or less means that
    // no height was asked for.
    void getIdealPopupMenuItemSizeWithOptions (const juce::String& text, bool isSeparator,
                                               int standardMenuItemHeight, int& idealWidth, int& idealHeight,
                                               const juce::PopupMenu::Options&) override;
    // The spelled-out virtual keeps this a valid virtual declaration whether or not the macro at
    // its end expands to override.
    virtual void getIdealPopupMenuSectionHeaderSizeWithOptions (const juce::String& text, int standardMenuItemHeight,
                                                                int& idealWidth, int& idealHeight,
                                                                const juce::PopupMenu::Options&) TOVI_JUCE8_OVERRIDE;
    int getPopupMenuBorderSize() override;

    // ComboBox
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    // JUCE calls this when the box is resized and leaves it to set the label's bounds, which
    // decide where the text appears.
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;

    // Label
    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;
    juce::BorderSize<int> getLabelBorderSize (juce::Label&) override;

    // Slider
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;
    int getSliderThumbRadius (juce::Slider&) override;
    // sliderPosProportional runs from 0 to 1 between the two angles, in radians clockwise from the
    // top: from 1.2π to 2.8π, 0.5 gives 1.2π + 0.5 × 1.6π = 2π, straight up.
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;

    // ResizableWindow
    void drawCornerResizer (juce::Graphics&, int w, int h, bool isMouseOver, bool isMouseDragging) override;
    void drawResizableFrame (juce::Graphics&, int w, int h, const juce::BorderSize<int>&) override;

    // TableHeaderComponent
    void drawTableHeaderColumn (juce::Graphics&, juce::TableHeaderComponent&, const juce::String& columnName,
                                int columnId, int width, int height, bool isMouseOver, bool isMouseDown,
                                int columnFlags) override;

    // StretchableLayoutResizerBar
    void drawStretchableLayoutResizerBar (juce::Graphics&, int w, int h, bool isVerticalBar,
                                          bool isMouseOver, bool isMouseDragging) override;

private:
    void drawElementBackground (juce::Graphics&, juce::Component&, juce::Rectangle<float>,
                                bool enabled, bool toggled, bool down);
    void drawVelocitySlider (juce::Graphics&, juce::Slider&);
    void drawSliderKnob (juce::Graphics&, juce::Slider&, juce::Rectangle<float> square, int side);
    void drawKnobBody (juce::Graphics&, juce::Slider&, juce::Rectangle<float> body, bool enabled, bool hovered);
    void drawKnobArcs (juce::Graphics&, juce::Slider&, juce::Point<float> centre, float radius,
                       float start, float end, float angle, bool enabled, bool hovered);

    // Components refer to a look-and-feel without owning it, so a theme must outlive them or be
    // detached with setLookAndFeel (nullptr) first.
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClassicTheme)
};
} // namespace tovi
