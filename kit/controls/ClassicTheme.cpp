/*
 * Draws the kit's controls by overriding JUCE's look-and-feel hooks: JUCE calls a hook with a
 * component and its geometry, and the hook picks colours by state and paints. Buttons and combo
 * boxes share one rounded background, and small arrows and ticks go through shared path helpers.
 * Sliders split into rotary knobs, linear tracks with round thumbs, and a bar style chosen by a
 * property on the slider. Measuring hooks for menus, labels and thumbs must stay in step with the
 * drawing, since JUCE lays out from one and paints with the other.
 */
#include "kit/controls/ClassicTheme.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace tovi
{
namespace
{
juce::Path triangle (float x1, float y1, float x2, float y2, float x3, float y3)
{
    juce::Path path;
    path.addTriangle (x1, y1, x2, y2, x3, y3);
    return path;
}

void fillScaledInto (juce::Graphics& g, const juce::Path& shape, juce::Rectangle<float> area)
{
    // An empty area or a shape without extent gives no usable scale, so nothing is drawn.
    if (area.isEmpty() || shape.getBounds().isEmpty())
        return;

    // Proportions are kept, so only the shape of the path matters and callers can use unit
    // coordinates. A 1 by 1 triangle put into a 12 by 8 area comes out 8 by 8.
    g.fillPath (shape, shape.getTransformToScaleToFit (area, true));
}

bool isHorizontalStyle (juce::Slider::SliderStyle style)
{
    return style == juce::Slider::LinearHorizontal || style == juce::Slider::LinearBar
        || style == juce::Slider::TwoValueHorizontal || style == juce::Slider::ThreeValueHorizontal;
}

bool isTwoValueStyle (juce::Slider::SliderStyle style)
{
    return style == juce::Slider::TwoValueHorizontal || style == juce::Slider::TwoValueVertical;
}

bool isVelocitySlider (juce::Slider& slider)
{
    // Any slider can opt in by setting this property; without it the slider is drawn normally.
    return (bool) slider.getProperties().getWithDefault ("tovi_velocity_slider", false);
}
} // namespace

ClassicTheme::ClassicTheme (int variant)
    : ToviLibLookAndFeel (variant)
{
}

//==============================================================================
void ClassicTheme::drawElementBackground (juce::Graphics& g, juce::Component& component, juce::Rectangle<float> bounds,
                                          bool enabled, bool toggled, bool down)
{
    // The half-pixel inset puts the one-pixel outline exactly on the pixel grid. Bounds of 40 by
    // 20 at the origin become 39 by 19 at (0.5, 0.5), so the stroke fills the outermost pixels and
    // is not cut off.
    const juce::Rectangle<float> area (bounds.getX() + 0.5f, bounds.getY() + 0.5f,
                                       juce::jmax (0.0f, bounds.getWidth() - 1.0f),
                                       juce::jmax (0.0f, bounds.getHeight() - 1.0f));
    juce::Colour fill, outline;

    if (enabled)
    {
        fill = component.findColour (toggled ? ColourIds::primaryColourId : ColourIds::elementColourId);

        if (down)
            fill = fill.brighter (0.1f);

        outline = component.findColour (ColourIds::elementBorderColourId);
    }
    else
    {
        // A disabled control ignores the toggled and pressed states, so on and off look the same
        // here.
        fill = component.findColour (ColourIds::disabledElementColourId);
        outline = component.findColour (ColourIds::disabledElementBorderColourId);
    }

    g.setColour (fill);
    g.fillRoundedRectangle (area, cornerRadius);
    g.setColour (outline);
    g.drawRoundedRectangle (area, cornerRadius, 1.0f);
}

//==============================================================================
void ClassicTheme::drawScrollbar (juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height,
                                  bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool, bool)
{
    g.setColour (bar.findColour (juce::ScrollBar::trackColourId));
    g.fillRoundedRectangle (juce::Rectangle<int> (x, y, width, height).reduced (1).toFloat(), 4.0f);

    // JUCE gives the thumb's position and size along the bar's long axis only; the other axis
    // comes from the bar itself.
    const auto thumb = isScrollbarVertical ? juce::Rectangle<int> (x, thumbStartPosition, width, thumbSize)
                                           : juce::Rectangle<int> (thumbStartPosition, y, thumbSize, height);
    g.setColour (bar.findColour (juce::ScrollBar::thumbColourId));
    g.fillRoundedRectangle (thumb.reduced (1).toFloat(), 4.0f);
}

//==============================================================================
void ClassicTheme::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                         bool, bool shouldDrawButtonAsDown)
{
    // The colour passed by JUCE is ignored. The fill comes from the kit's own colour ids, so
    // setting a button's buttonColourId does not change this background.
    drawElementBackground (g, button, button.getLocalBounds().toFloat(),
                           button.isEnabled(), button.getToggleState(), shouldDrawButtonAsDown);
}

juce::Font ClassicTheme::getTextButtonFont (juce::TextButton&, int)
{
    return getFont (10.0f);
}

void ClassicTheme::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setFont (getTextButtonFont (button, button.getHeight()));

    if (! button.isEnabled())
        g.setColour (button.findColour (ColourIds::disabledTextColourId));
    else
        g.setColour (button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId
                                                                : juce::TextButton::textColourOffId));

    // The last argument turns off the ellipsis, so text too long for the button is cut without
    // dots.
    g.drawText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, false);
}

//==============================================================================
void ClassicTheme::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    if (! editor.isEnabled())
        return;

    // A read-only editor can hold the focus for selecting and copying, but it keeps the plain
    // outline because it takes no typing.
    const auto focused = editor.hasKeyboardFocus (true) && ! editor.isReadOnly();
    g.setColour (editor.findColour (focused ? juce::TextEditor::focusedOutlineColourId
                                            : juce::TextEditor::outlineColourId));
    g.drawRect (0, 0, width, height, 1);
}

//==============================================================================
void ClassicTheme::drawTreeviewPlusMinusBox (juce::Graphics& g, const juce::Rectangle<float>& area,
                                             juce::Colour, bool isOpen, bool)
{
    // An open node points down and a closed one points right. Both triangles fill a unit square,
    // so the arrow keeps its size when the node is toggled.
    const auto shape = isOpen ? triangle (0.0f, 0.0f, 1.0f, 0.0f, 0.5f, 1.0f)
                              : triangle (0.0f, 0.0f, 1.0f, 0.5f, 0.0f, 1.0f);
    g.setColour (findColour (ColourIds::highlightedTextColourId));
    // An area of 16 by 16 shrinks to 12 by 8, which gives an arrow 8 pixels wide and high in its
    // middle.
    fillScaledInto (g, shape, area.reduced (2.0f, area.getHeight() / 4.0f));
}

//==============================================================================
void ClassicTheme::drawPopupMenuBackground (juce::Graphics& g, int, int)
{
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));
}

void ClassicTheme::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                      bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
                                      bool hasSubMenu, const juce::String& text, const juce::String&,
                                      const juce::Drawable*, const juce::Colour*)
{
    // A separator returns early, so its text and flags have no effect.
    if (isSeparator)
    {
        auto line = area.reduced (5, 0);
        // This skips to the middle row. At a height of 15 it removes 7 rows, and the next one,
        // with 7 rows left below it, becomes the line.
        line.removeFromTop (juce::roundToInt ((float) line.getHeight() * 0.5f - 0.5f));
        // The alpha replaces that of the text colour, giving a line of about 30 percent opacity.
        g.setColour (findColour (juce::PopupMenu::textColourId).withAlpha ((juce::uint8) 0x4c));
        g.fillRect (line.removeFromTop (1));
        return;
    }

    juce::Colour textColour;

    // Only an active item shows the highlight. A disabled one under the mouse falls through to the
    // dimmed text below.
    if (isActive && isHighlighted)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (area);
        textColour = findColour (juce::PopupMenu::highlightedTextColourId);
    }
    else if (! isActive)
    {
        textColour = findColour (juce::PopupMenu::textColourId).darker (0.7f);
    }
    else
    {
        textColour = findColour (juce::PopupMenu::textColourId);
    }

    g.setColour (textColour);
    g.setFont (getPopupMenuFont());
    // The 18 pixels on the left are kept free for the tick on every item, so that ticked and
    // unticked texts line up.
    g.drawFittedText (text, area.withTrimmedLeft (18), juce::Justification::centredLeft, 1);

    const auto w = (float) area.getWidth();
    const auto h = area.getHeight();

    if (hasSubMenu)
    {
        // The arrow is placed from the width and height alone, so the area is taken to start at
        // (0, 0). With an item of 100 by 22 the corners are (85, 8), (85, 14) and (88, 11).
        const auto mid = (float) (h / 2);
        g.fillPath (triangle (w - 15.0f, mid - 3.0f, w - 15.0f, mid + 3.0f, w - 12.0f, mid));
    }

    if (isTicked)
    {
        // The tick box is 6 pixels in from the top and left. At a height of 25 it is 13 high and
        // 13 / 1.3 = 10 wide, so it ends at 16, before the text at 18. An item of 12 pixels or
        // less leaves an empty box and no tick.
        const auto tickHeight = (float) (h - 12) / 1.3f;
        const juce::Rectangle<float> tickArea ((float) area.getX() + 6.0f, (float) area.getY() + 6.0f,
                                               (float) juce::jmax (0, juce::jmin (area.getWidth() - 12, juce::roundToInt (tickHeight))),
                                               (float) juce::jmax (0, h - 12));
        fillScaledInto (g, getTickShape (tickHeight), tickArea);
    }
}

void ClassicTheme::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                               const juce::String& sectionName)
{
    g.setFont (getPopupMenuFont().boldened());
    g.setColour (findColour (juce::PopupMenu::headerTextColourId));
    // Headers start at 12 pixels rather than the 18 of the items, as they need no room for a tick.
    g.drawFittedText (sectionName, area.getX() + 12, area.getY(), area.getWidth() - 12, area.getHeight(),
                      juce::Justification::centredLeft, 1);
}

juce::Font ClassicTheme::getPopupMenuFont()
{
    return getFont (10.0f);
}

void ClassicTheme::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                              int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        // The odd height lets drawPopupMenuItem place its one-pixel line exactly in the middle.
        idealWidth = 50;
        idealHeight = 15;
        return;
    }

    auto font = getPopupMenuFont();

    // A height below 1 means that no standard height was given, so the row height follows from the
    // font.
    if (standardMenuItemHeight < 1)
    {
        idealHeight = juce::roundToInt (font.getHeight() * 1.4f);
    }
    else
    {
        idealHeight = standardMenuItemHeight;
        // The font is capped so that it fits the row: a height of 20 allows about 15.4. Only this
        // local copy shrinks, so the cap affects the measured width and not the font that
        // getPopupMenuFont() returns.
        const auto limit = (float) standardMenuItemHeight / 1.3f;

        if (font.getHeight() > limit)
            font.setHeight (juce::jlimit (0.1f, 10000.0f, limit));
    }

    // The width is rounded up so the text is not squeezed, and one row height is added per side
    // for the tick and the submenu arrow. Text 60.2 wide in a row of 20 needs 61 + 40 = 101.
    idealWidth = (int) std::ceil (font.getStringWidthFloat (text)) + 2 * idealHeight;
}

void ClassicTheme::getIdealPopupMenuItemSizeWithOptions (const juce::String& text, bool isSeparator,
                                                         int standardMenuItemHeight, int& idealWidth, int& idealHeight,
                                                         const juce::PopupMenu::Options& options)
{
    // Separators are excluded first, so they get their fixed size whatever height was passed.
    if (! isSeparator && compat::isSectionHeaderMeasure (standardMenuItemHeight))
    {
        // JUCE 7 grows this result for a section header; hand it the size that grows into ours.
        getIdealPopupMenuSectionHeaderSizeWithOptions (text, standardMenuItemHeight, idealWidth, idealHeight, options);
        // JUCE adds a quarter to the width and a half to the height of a header, hence 4 and 2. A
        // width of 80 handed over ends up as 80 + 20 = 100.
        idealWidth = compat::undoSectionHeaderGrowth (idealWidth, 4);
        idealHeight = compat::undoSectionHeaderGrowth (idealHeight, 2);
        return;
    }

    getIdealPopupMenuItemSize (text, isSeparator, standardMenuItemHeight, idealWidth, idealHeight);
}

void ClassicTheme::getIdealPopupMenuSectionHeaderSizeWithOptions (const juce::String& text, int standardMenuItemHeight,
                                                                  int& idealWidth, int& idealHeight,
                                                                  const juce::PopupMenu::Options&)
{
    // The plain measuring method is called, not the one with options. That one calls this method
    // for headers, so going back through it could recurse.
    getIdealPopupMenuItemSize (text, false, standardMenuItemHeight, idealWidth, idealHeight);
}

int ClassicTheme::getPopupMenuBorderSize()
{
    return 5;
}

//==============================================================================
void ClassicTheme::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    // Toggled and pressed are passed as false, so the box does not change while its menu is open.
    drawElementBackground (g, box, juce::Rectangle<int> (width, height).toFloat(), box.isEnabled(), false, false);

    const auto w = (float) width;
    const auto mid = (float) (height / 2);
    g.setColour (findColour (box.isEnabled() ? ColourIds::textColourId : ColourIds::disabledTextColourId));
    // The arrow hangs from the right edge. For a box of 100 by 24 its corners are (85, 10), (91,
    // 10) and (88, 14).
    g.fillPath (triangle (w - 15.0f, mid - 2.0f, w - 9.0f, mid - 2.0f, w - 12.0f, mid + 2.0f));
}

juce::Font ClassicTheme::getComboBoxFont (juce::ComboBox&)
{
    return compat::makeFont (10.0f);
}

void ClassicTheme::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The label takes the full height of the box. The popup menu uses the label's height for its
    // rows, so a change here also changes the rows of the list.
    label.setBounds (6, 0, box.getWidth() - 12, box.getHeight());
    label.setFont (getComboBoxFont (box));
}

juce::PopupMenu::Options ClassicTheme::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    // With the plugin editor as parent, the menu opens inside the editor instead of in a desktop
    // window of its own. If the box is not inside an editor the parent is null and JUCE opens a
    // separate window.
    return juce::PopupMenu::Options()
        .withTargetComponent (&box)
        .withMinimumWidth (box.getWidth())
        .withMaximumNumColumns (4)
        .withStandardItemHeight (label.getHeight())
        .withParentComponent (box.findParentComponentOfClass<juce::AudioProcessorEditor>());
}

//==============================================================================
void ClassicTheme::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // The background is filled even during editing; only the text is left out, because the open
    // editor shows it.
    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    if (label.isBeingEdited())
        return;

    g.setFont (getLabelFont (label));
    // The casts give both choices the same type. The final false stops the lookup from taking a
    // colour set on a parent component.
    g.setColour (label.findColour (label.isEnabled() ? (int) juce::Label::textColourId
                                                     : (int) ColourIds::disabledTextColourId, false));

    const auto area = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());
    g.drawText (label.getText(), area, label.getJustificationType(), true);
}

juce::Font ClassicTheme::getLabelFont (juce::Label& label)
{
    // Only the height of the label's font is kept. Typeface and style come from the theme, so a
    // bold font set on a label is not drawn bold through its style.
    return getFont (label.getFont().getHeight());
}

juce::BorderSize<int> ClassicTheme::getLabelBorderSize (juce::Label&)
{
    // Without a border the text starts at the label's very edge, so any spacing has to come from
    // the label's bounds.
    return juce::BorderSize<int> (0);
}

//==============================================================================
void ClassicTheme::drawKnobBody (juce::Graphics& g, juce::Slider& slider, juce::Rectangle<float> body,
                                 bool enabled, bool hovered)
{
    const auto border = slider.findColour (enabled ? ColourIds::knobBorderColourId
                                                   : ColourIds::disabledElementBorderColourId);
    const auto disabledFill = slider.findColour (ColourIds::disabledElementColourId);

    auto ring = slider.findColour (ColourIds::knobRingColourId);

    if (hovered)
        ring = ring.brighter (0.1f);

    // The body is painted from the outside in, each layer covering the middle of the one before.
    // The ring colour stays visible only as a narrow band between the outer border and the disc.
    g.setColour (enabled ? ring : disabledFill);
    g.fillEllipse (body);
    g.setColour (border);
    // Insetting by half of the two-pixel stroke keeps the border inside the body.
    g.drawEllipse (body.reduced (1.0f), 2.0f);

    const auto disc = body.reduced (4.0f);

    if (enabled)
    {
        const auto knob = slider.findColour (ColourIds::knobColourId);
        // Both gradient points share the same x, so the shading runs straight down from the
        // lighter top to the plain knob colour at the bottom.
        g.setGradientFill (juce::ColourGradient (knob.brighter (0.15f), 0.0f, disc.getY(),
                                                 knob, 0.0f, disc.getBottom(), false));
    }
    else
    {
        g.setColour (disabledFill);
    }

    g.fillEllipse (disc);
    g.setColour (border);
    g.drawEllipse (disc.getX() + 0.5f, disc.getY() + 0.5f,
                   juce::jmax (0.0f, disc.getWidth() - 1.0f), juce::jmax (0.0f, disc.getHeight() - 1.0f), 1.0f);
}

void ClassicTheme::drawKnobArcs (juce::Graphics& g, juce::Slider& slider, juce::Point<float> centre, float radius,
                                 float start, float end, float angle, bool enabled, bool hovered)
{
    // The value arc is 2 pixels thinner than its background, which leaves a one-pixel rim on
    // either side.
    const juce::PathStrokeType background (5.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    const juce::PathStrokeType value (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    juce::Path backgroundArc;
    // The final argument starts a new sub-path. Without it the path would begin with a line from
    // the origin.
    backgroundArc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, start, end, true);
    g.setColour (slider.findColour (ColourIds::sliderTrackBackgroundColourId));
    g.strokePath (backgroundArc, background);

    if (! enabled)
        return;

    const auto bipolar = slider.getMinimum() < 0.0 && slider.getMaximum() > 0.0;
    // When the range spans zero, the arc grows from the middle of the sweep in either direction.
    // With a sweep from 2 to 8 it starts at 5, so an angle of 3.5 draws backwards from 5 to 3.5.
    const auto from = bipolar ? start + (end - start) * 0.5f : start;

    if (juce::approximatelyEqual (from, angle))
        return;

    juce::Path valueArc;
    valueArc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, angle, true);

    auto track = slider.findColour (ColourIds::sliderTrackColourId);
    g.setColour (hovered ? track.brighter (0.1f) : track);
    g.strokePath (valueArc, value);
}

void ClassicTheme::drawRotarySlider (juce::Graphics& g, int, int, int, int, float sliderPosProportional,
                                     float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    const auto enabled = slider.isEnabled();
    const auto hovered = slider.isMouseOverOrDragging();
    // This maps the position from 0 to 1 onto the sweep; the dot and the value arc both use the
    // result, so they agree.
    const auto angle = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);

    // The geometry comes from the slider's full size, not from the rectangle passed in. A slider
    // of 70 by 80 gives s = 70, left = 0 and a centre of (35, 38); the body is 54 wide from (8,
    // 11) and has the same centre.
    const auto s = juce::jmin (slider.getWidth(), slider.getHeight());
    const auto left = (slider.getWidth() - s) / 2;
    const juce::Point<float> centre ((float) (left + s / 2), (float) (3 + s / 2));

    const juce::Rectangle<float> body ((float) (left + 8), 11.0f, (float) juce::jmax (0, s - 16), (float) juce::jmax (0, s - 16));
    drawKnobBody (g, slider, body, enabled, hovered);

    if (enabled)
    {
        const auto length = juce::jmax (0, s - 34);
        // The orbit radius is reduced by half of the 7-pixel dot, so the dot touches the circle
        // from inside. For s = 70 the length is 36 and the orbit 14.5.
        const auto orbit = (float) length * 0.5f - 3.5f;
        const juce::Point<float> orbitCentre ((float) (left + 17 + length / 2), (float) (20 + length / 2));
        // JUCE measures rotary angles clockwise from the top, but cosine and sine start at the
        // right, hence the quarter turn.
        const auto dotAngle = angle - juce::MathConstants<float>::halfPi;
        // Ellipses are placed by their top left corner, so half the dot is subtracted. At angle 0
        // and s = 70 this gives (31.5, 20), the top of the orbit.
        const auto corner = orbitCentre + juce::Point<float> (orbit * std::cos (dotAngle), orbit * std::sin (dotAngle))
                            - juce::Point<float> (3.5f, 3.5f);

        g.setColour (slider.findColour (ColourIds::knobDotColourId));
        g.fillEllipse (corner.x, corner.y, 7.0f, 7.0f);
        g.setColour (slider.findColour (ColourIds::knobBorderColourId));
        g.drawEllipse (corner.x + 0.5f, corner.y + 0.5f, 6.0f, 6.0f, 1.0f);
    }

    // The radius leaves room for half of the 5-pixel stroke, so its outer edge lies at s / 2 from
    // the centre.
    drawKnobArcs (g, slider, centre, (float) s * 0.5f - 2.5f, rotaryStartAngle, rotaryEndAngle, angle, enabled, hovered);
}

//==============================================================================
void ClassicTheme::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                     float sliderPos, float minSliderPos, float maxSliderPos,
                                     juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // This test precedes the style checks, so the property takes effect whichever linear style the
    // slider has.
    if (isVelocitySlider (slider))
    {
        drawVelocitySlider (g, slider);
        return;
    }

    const auto fx = (float) x, fy = (float) y, fw = (float) width, fh = (float) height;
    const auto cy = (float) (y + height / 2);
    const auto cx = (float) (x + width / 2);

    using S = juce::Slider;
    const auto horizontalTrack = style == S::LinearHorizontal || style == S::TwoValueHorizontal;
    const auto verticalTrack = style == S::LinearVertical || style == S::TwoValueVertical;

    // Bar and three-value styles end here and are not painted.
    if (! horizontalTrack && ! verticalTrack)
        return;

    const auto track = horizontalTrack ? juce::Rectangle<float> (fx, cy - 2.5f, fw, 5.0f)
                                       : juce::Rectangle<float> (cx - 2.5f, fy, 5.0f, fh);

    g.setColour (slider.findColour (ColourIds::sliderTrackBackgroundColourId));
    g.fillRoundedRectangle (track, 2.5f);

    // A disabled slider shows only its empty track, with no value and no thumb.
    if (! slider.isEnabled())
        return;

    auto value = track;

    if (style == S::LinearHorizontal)
        value = { fx, cy - 2.5f, juce::jmax (0.0f, sliderPos - fx), 5.0f };
    else if (style == S::TwoValueHorizontal)
        value = { minSliderPos, cy - 2.5f, juce::jmax (0.0f, maxSliderPos - minSliderPos), 5.0f };
    else if (style == S::LinearVertical)
        value = { cx - 2.5f, sliderPos, 5.0f, juce::jmax (0.0f, fy + fh - sliderPos) };

    g.setColour (slider.findColour (ColourIds::primaryColourId));
    // Shrinking by a pixel leaves the track's background visible as a rim.
    g.fillRoundedRectangle (value.reduced (1.0f), 2.5f);

    auto thumb = [] (float px, float py) { return juce::Rectangle<float> (17.0f, 17.0f).withCentre ({ px, py }); };

    if (style == S::LinearHorizontal)
    {
        drawSliderKnob (g, slider, thumb (sliderPos, cy), 0);
    }
    else if (style == S::LinearVertical)
    {
        drawSliderKnob (g, slider, thumb (cx, sliderPos), 0);
    }
    else if (style == S::TwoValueHorizontal)
    {
        // The side tells the knob which end it is: -1 for the lower, 1 for the upper. The upper
        // thumb is drawn last and covers the lower one where they overlap.
        drawSliderKnob (g, slider, thumb (minSliderPos, cy), -1);
        drawSliderKnob (g, slider, thumb (maxSliderPos, cy), 1);
    }
}

void ClassicTheme::drawSliderKnob (juce::Graphics& g, juce::Slider& slider, juce::Rectangle<float> square, int side)
{
    const auto knob = slider.findColour (ColourIds::knobColourId);
    const auto dot = slider.findColour (ColourIds::knobDotColourId);

    g.setColour (knob);
    g.fillEllipse (square);
    g.setColour (slider.findColour (ColourIds::knobBorderColourId));
    g.drawEllipse (square.getX() + 0.5f, square.getY() + 0.5f, square.getWidth() - 1.0f, square.getHeight() - 1.0f, 1.0f);

    // A theme can leave out the arrows by giving the dot the same colour as the knob.
    if (dot == knob)
        return;

    // A lone arrow is shifted so that it sits near the middle. With a centre of 50 the lower knob
    // uses 52 and its arrow spans 48 to 51, while a knob with two arrows keeps 50. Dropping the
    // fraction puts the arrows on whole pixels.
    const auto c = (float) ((int) square.getCentreX() + (side < 0 ? 2 : side > 0 ? -2 : 0));
    const auto m = (float) (int) square.getCentreY();

    g.setColour (dot);

    if (side <= 0)
        g.fillPath (triangle (c - 1.0f, m - 3.0f, c - 1.0f, m + 3.0f, c - 4.0f, m));

    if (side >= 0)
        g.fillPath (triangle (c + 1.0f, m - 3.0f, c + 1.0f, m + 3.0f, c + 4.0f, m));
}

void ClassicTheme::drawVelocitySlider (juce::Graphics& g, juce::Slider& slider)
{
    const auto twoValue = isTwoValueStyle (slider.getSliderStyle());
    double lower, upper, middle;

    if (twoValue)
    {
        lower = slider.getMinValue();
        upper = slider.getMaxValue();
        middle = (lower + upper) / 2.0;
    }
    else
    {
        const auto v = slider.getValue();
        middle = v;

        // When the range goes below zero the bar grows from zero, upwards or downwards; otherwise
        // it grows from the minimum.
        if (slider.getMinimum() < 0.0)
        {
            lower = juce::jmin (v, 0.0);
            upper = juce::jmax (v, 0.0);
        }
        else
        {
            lower = slider.getMinimum();
            upper = v;
        }
    }

    const auto h = (double) slider.getHeight();
    // Proportion 0 is the bottom edge and 1 the top. In a range of -10 to 10 at a height of 100,
    // the value -5 gives a bar from y = 50 (zero) down to y = 75.
    auto yOf = [&] (double v) { return juce::roundToInt (h - h * slider.valueToProportionOfLength (v)); };

    const auto yLower = yOf (lower), yUpper = yOf (upper);
    juce::Rectangle<int> bar (slider.getWidth() / 2, juce::jmin (yLower, yUpper), 7, std::abs (yLower - yUpper));

    const auto colour = juce::Colour::fromString (slider.getProperties()
                                                      .getWithDefault ("tovi_velocity_slider_colour", "#ffff0000")
                                                      .toString());

    // A bar under 7 pixels would be hard to see, so it is set to 7 around the value, or around the
    // midpoint of a range. At y = 50 it covers 47 to 54.
    if (bar.getHeight() < 7)
        bar = bar.withY (yOf (middle) - 3).withHeight (7);

    // The style is tested first because JUCE asserts when the minimum and maximum values are read
    // from a single-value slider. A range whose two ends are equal is drawn as a solid bar.
    if (twoValue && ! juce::approximatelyEqual (slider.getMinValue(), slider.getMaxValue()))
    {
        // A range is a translucent fill with solid edges, 2 pixels thick, on the left, top and
        // bottom.
        g.setColour (colour.withAlpha ((juce::uint8) 0x4c));
        g.fillRect (bar);
        g.setColour (colour);
        g.fillRect (bar.withWidth (2));
        g.fillRect (bar.withHeight (2));
        g.fillRect (bar.withTop (bar.getBottom() - 2));
    }
    else
    {
        g.setColour (colour);
        g.fillRoundedRectangle (bar.toFloat(), 2.0f);
    }
}

int ClassicTheme::getSliderThumbRadius (juce::Slider& slider)
{
    // JUCE insets the slider's travel by this radius. Zero lets the mouse range cover the full
    // height, which drawVelocitySlider also uses.
    if (isVelocitySlider (slider))
        return 0;

    // The radius is half of the slider's thickness, at most 12: a horizontal slider 20 high gives
    // 10, one 40 high gives 12.
    return isHorizontalStyle (slider.getSliderStyle()) ? juce::jmin (12, (int) (0.5 * slider.getHeight()))
                                                       : juce::jmin (12, (int) (0.5 * slider.getWidth()));
}

juce::Slider::SliderLayout ClassicTheme::getSliderLayout (juce::Slider& slider)
{
    // JUCE's older layout is called by name, past any override in between. It calls back to
    // getSliderThumbRadius() for the inset.
    return juce::LookAndFeel_V2::getSliderLayout (slider);
}

//==============================================================================
void ClassicTheme::drawCornerResizer (juce::Graphics& g, int w, int h, bool isMouseOver, bool isMouseDragging)
{
    const auto fw = (float) w, fh = (float) h;
    g.setColour (juce::Colour (isMouseOver || isMouseDragging ? 0xffffffffu : 0xff888888u));
    // At 20 by 20 the corners are (6, 19), (19, 6) and (19, 19), a triangle filling the bottom
    // right.
    g.fillPath (triangle (0.3f * fw, fh - 1.0f, fw - 1.0f, 0.3f * fh, fw - 1.0f, fh - 1.0f));
}

void ClassicTheme::drawResizableFrame (juce::Graphics& g, int w, int h, const juce::BorderSize<int>&)
{
    g.setColour (findColour (ColourIds::elementBorderColourId));
    g.drawRect (0, 0, w, h, 1);
}

void ClassicTheme::drawTableHeaderColumn (juce::Graphics& g, juce::TableHeaderComponent& header,
                                          const juce::String& columnName, int, int width, int height,
                                          bool isMouseOver, bool isMouseDown, int columnFlags)
{
    const auto highlight = header.findColour (juce::TableHeaderComponent::highlightColourId);

    if (isMouseDown)
        g.fillAll (highlight);
    else if (isMouseOver)
        g.fillAll (highlight.withMultipliedAlpha (0.625f));

    auto area = juce::Rectangle<int> (width, height).reduced (4, 0);

    if ((columnFlags & (juce::TableHeaderComponent::sortedForwards | juce::TableHeaderComponent::sortedBackwards)) != 0)
    {
        const auto forwards = (columnFlags & juce::TableHeaderComponent::sortedForwards) != 0;
        g.setColour (juce::Colour (0x99000000));
        // The sort arrow is cut from the right of the area before the text is drawn, so a long
        // column name is fitted beside it. A header 20 high gives it a 6 by 16 box. Forwards puts
        // the tip above the base, so the arrow points up.
        fillScaledInto (g, triangle (0.0f, 0.0f, 0.5f, forwards ? -0.8f : 0.8f, 1.0f, 0.0f),
                        area.removeFromRight (height / 2).reduced (2).toFloat());
    }

    g.setColour (header.findColour (juce::TableHeaderComponent::textColourId));
    g.setFont (getFont (10.0f));
    g.drawFittedText (columnName, area, juce::Justification::centredLeft, 1);
}

void ClassicTheme::drawStretchableLayoutResizerBar (juce::Graphics&, int, int, bool, bool, bool)
{
}
} // namespace tovi
