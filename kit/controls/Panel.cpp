/*
 * Lays out and paints a titled container whose header band works as a collapse switch. The
 * component name drives the title, the separator line and the header height, and the panel listens
 * to itself to follow name changes. A press in the header flips the collapsed flag and tells the
 * owner through a callback; the panel does not change its own size.
 */
#include "kit/controls/Panel.h"

#include "kit/controls/JuceCompat.h"

#include "ZorvBinaryData.h"

namespace tovi
{
namespace
{
constexpr int headerPressLimit = 49;
}

Panel::Panel()
{
    addAndMakeVisible (titleLabel);
    titleLabel.setFont (compat::makeFont (16.0f));
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    titleLabel.setText (getName(), juce::dontSendNotification);
    titleLabel.setMouseClickGrabsKeyboardFocus (false);
    // The title lies over the header band, so it lets clicks through to the panel's mouseDown().
    titleLabel.setInterceptsMouseClicks (false, false);

    addComponentListener (this);

    setOpaque (true);
    setBufferedToImage (true);
}

Panel::~Panel()
{
    removeComponentListener (this);
}

int Panel::getHeaderHeight() const
{
    // With the default values a named panel has a header of 42 + 18 = 60 px, an unnamed one just
    // the inset of 20.
    return getName().isEmpty() ? inset : headerLineY + 18;
}

juce::Rectangle<int> Panel::getContentBounds() const
{
    const auto header = getHeaderHeight();
    // A named panel of 300 by 200 with the default inset gives x 20, y 60, width 260 and height
    // 120.
    return { inset, header, getWidth() - 2 * inset, getHeight() - inset - header };
}

juce::Rectangle<int> Panel::getCollapseButtonBounds() const
{
    return { getWidth() - inset - 25, 15, 25, 20 };
}

void Panel::resized()
{
    titleLabel.setBounds (inset, 10, getWidth() - inset, 30);
    resizePanel();
}

void Panel::createChevrons()
{
    const auto text = findColour (tovi::ColourIds::textColourId);

    chevronDown = juce::Drawable::createFromImageData (ZorvBinaryData::chevrondown_svg, (size_t) ZorvBinaryData::chevrondown_svgSize);
    chevronUp = juce::Drawable::createFromImageData (ZorvBinaryData::chevronup_svg, (size_t) ZorvBinaryData::chevronup_svgSize);

    // The icons are recoloured once, when first painted, and then kept.
    for (auto* chevron : { chevronDown.get(), chevronUp.get() })
        if (chevron != nullptr)
            chevron->replaceColour (juce::Colours::black, text);
}

void Panel::paint (juce::Graphics& g)
{
    // The panel is opaque, so one of the two branches has to fill its whole area.
    if (auto* methods = dynamic_cast<LookAndFeelMethods*> (&getLookAndFeel()))
        methods->drawPanelBackground (g, { 0, 0, getWidth(), getHeight() }, *this);
    else
        g.fillAll (findColour (backgroundColourId));

    g.setColour (findColour (isEnabled() ? tovi::ColourIds::textColourId : tovi::ColourIds::disabledTextColourId));

    if (getName().isNotEmpty() && ! isCollapsed())
        g.fillRect (inset, headerLineY, getWidth() - 2 * inset, 1);

    if (collapsible)
    {
        if (chevronDown == nullptr && chevronUp == nullptr)
            createChevrons();

        if (auto* chevron = collapsed ? chevronUp.get() : chevronDown.get())
        {
            // Centred on the title's height: 10 + 30 / 2 - 5 = 20, so the 10 px box runs from y 20
            // to 30.
            const juce::Rectangle<float> box ((float) (getWidth() - inset - 10),
                                              (float) (titleLabel.getY() + titleLabel.getHeight() / 2 - 5),
                                              10.0f, 10.0f);
            chevron->drawWithin (g, box, juce::RectanglePlacement::onlyReduceInSize, 1.0f);
        }
    }
}

void Panel::mouseDown (const juce::MouseEvent& event)
{
    if (event.y > headerPressLimit)
        return;

    // The flag flips even when the panel is not collapsible, but isCollapsed() then stays false.
    collapsed = ! collapsed;

    if (onCollapseToggled != nullptr)
        onCollapseToggled();
}

void Panel::componentNameChanged (juce::Component&)
{
    titleLabel.setText (getName(), juce::dontSendNotification);
}

void Panel::enablementChanged()
{
    repaint();
}
} // namespace tovi
