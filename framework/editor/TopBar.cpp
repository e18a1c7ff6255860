/*
 * Lays out the product name, the preset controls and the bypass button in one row, and turns
 * clicks into calls of callbacks that the owner sets. The bar loads no preset itself: the owner
 * acts on the callback and pushes the resulting state back through updatePresetControls. That
 * method changes the controls without notification, so an update is not mistaken for a choice by
 * the user. Selector ids are the preset index plus one.
 */
#include "framework/editor/TopBar.h"
#include "framework/processor/ProductInfo.h"
#include "kit/controls/ColourIds.h"
#include "kit/controls/JuceCompat.h"

#include "ZorvBinaryData.h"

namespace tarsik
{
namespace
{
constexpr int iconPadding = 5;
}

// The bypass button alone is given the parameter state, with the id "enable"; the other buttons
// work through callbacks.
TopBar::TopBar (juce::AudioProcessorValueTreeState& parameterState)
    : browserButton (ZorvBinaryData::tablelist_svg, (size_t) ZorvBinaryData::tablelist_svgSize, iconPadding),
      previousButton (ZorvBinaryData::chevronleft_svg, (size_t) ZorvBinaryData::chevronleft_svgSize, iconPadding),
      nextButton (ZorvBinaryData::chevronright_svg, (size_t) ZorvBinaryData::chevronright_svgSize, iconPadding),
      saveButton (ZorvBinaryData::floppydisk_svg, (size_t) ZorvBinaryData::floppydisk_svgSize, iconPadding),
      manualButton (ZorvBinaryData::question_svg, (size_t) ZorvBinaryData::question_svgSize, iconPadding),
      settingsButton (ZorvBinaryData::gear_svg, (size_t) ZorvBinaryData::gear_svgSize, iconPadding),
      bypassButton (parameterState, ZorvBinaryData::poweroff_svg, (size_t) ZorvBinaryData::poweroff_svgSize, "enable")
{
    addAndMakeVisible (productLabel);
    productLabel.setJustificationType (juce::Justification::centredLeft);
    productLabel.setText (ProductInfo::name, juce::dontSendNotification);
    productLabel.setFont (tovi::compat::makeFont (16.0f));
    // Lets the mouse through to the bar behind the text.
    productLabel.setInterceptsMouseClicks (false, false);

    addAndMakeVisible (presetSelector);
    presetSelector.setWantsKeyboardFocus (false);
    presetSelector.setTooltip ("Select a preset");
    // JUCE keeps id 0 for "nothing selected", so ids start at 1: id 1 is preset index 0, and no
    // selection arrives as -1.
    presetSelector.onChange = [this]
    {
        if (onPresetSelected)
            onPresetSelected (presetSelector.getSelectedId() - 1);
    };
    // The editor answers this by refreshing the bar, which replaces the menu's contents with the
    // current preset list.
    presetSelector.onMenuOpening = [this]
    {
        if (onPresetMenuOpening)
            onPresetMenuOpening();
    };

    // Holds pointers to the callback members, not copies: the owner assigns them after the bar is
    // built, and a copy taken here would stay empty.
    const std::tuple<tovi::IconButton*, const char*, std::function<void()>*> buttons[] = {
        { &browserButton, "Open the preset browser", &onToggleBrowser },
        { &previousButton, "Previous preset", &onPrevious },
        { &nextButton, "Next preset", &onNext },
        { &saveButton, "Save the current state as a preset", &onSave },
        { &manualButton, "Open the user manual", &onManual },
        { &settingsButton, "Open the plugin settings", &onSettings },
    };

    for (const auto& [button, tooltip, callback] : buttons)
    {
        addAndMakeVisible (*button);
        button->setTooltip (tooltip);
        // The pointer is captured by value because the array is gone once the constructor returns.
        // The callback it points to is a member and is tested at each click, so an unset one does
        // nothing.
        button->onClick = [callback = callback]
        {
            if (*callback)
                (*callback)();
        };
    }

    addAndMakeVisible (bypassButton);
    bypassButton.setTooltip ("Bypass the processing");

    setWantsKeyboardFocus (false);
}

TopBar::~TopBar() = default;

void TopBar::lookAndFeelChanged()
{
    tovi::Panel::lookAndFeelChanged();

    // Looks for the colour on the bar itself, then in its look and feel. White is the fallback,
    // because findColour gives black for a colour that neither specifies.
    productLabel.setColour (juce::Label::textColourId,
                            isColourSpecified (tovi::ColourIds::pluginNameColourId)
                                    || getLookAndFeel().isColourSpecified (tovi::ColourIds::pluginNameColourId)
                                ? findColour (tovi::ColourIds::pluginNameColourId)
                                : juce::Colours::white);
}

void TopBar::resizePanel()
{
    const auto w = getWidth(), h = getHeight();

    productLabel.setBounds (20, 0, 136, h);

    const auto selectorWidth = (float) (w < narrowBarWidth ? 150 : 183);
    auto& kitLookAndFeel = tovi::getToviLookAndFeel (*this);
    const auto buttonWidth = (float) kitLookAndFeel.buttonDefaultWidth;
    const auto buttonHeight = (float) kitLookAndFeel.buttonDefaultHeight;

    juce::FlexBox box;
    box.flexDirection = juce::FlexBox::Direction::row;
    box.flexWrap = juce::FlexBox::Wrap::noWrap;
    box.alignContent = juce::FlexBox::AlignContent::center;
    box.alignItems = juce::FlexBox::AlignItems::center;
    box.justifyContent = juce::FlexBox::JustifyContent::center;

    const auto item = [buttonHeight] (juce::Component& c, float width, juce::FlexItem::Margin margin)
    {
        // Grow 0 and shrink 1: an item keeps its width while there is room and gets narrower when
        // the bar is too small for the row.
        return juce::FlexItem (c).withWidth (width).withHeight (buttonHeight).withFlex (0.0f, 1.0f).withMargin (margin);
    };

    // Margins run top, right, bottom, left, so this one leaves 5 to the right of the button.
    // Before the settings button the gap is 12: 1 from the manual button and 11 of its own.
    box.items.add (item (browserButton, buttonWidth, { 0, 5, 0, 0 }));
    box.items.add (item (presetSelector, selectorWidth, { 0, 11, 0, 0 }));
    box.items.add (item (previousButton, buttonWidth, { 0, 1, 0, 0 }));
    box.items.add (item (nextButton, buttonWidth, { 0, 1, 0, 0 }));
    box.items.add (item (saveButton, buttonWidth, { 0, 12, 0, 0 }));
    box.items.add (item (manualButton, buttonWidth, { 0, 1, 0, 0 }));
    box.items.add (item (settingsButton, buttonWidth, { 0, 0, 0, 11 }));

    // The row is centred on the whole bar, not on the space between the product name and the
    // bypass button.
    box.performLayout (juce::Rectangle<int> (0, 0, w, h));

    // Takes its height position from nextButton, so it must follow performLayout. The right edge
    // lies 15 from the bar's end (40 - 25).
    bypassButton.setBounds (w - 40, nextButton.getY(), 25, 20);
}

void TopBar::updatePresetControls (int index, bool canGoPrevious, bool canGoNext,
                                   juce::PopupMenu presetMenu, bool browserOpen,
                                   const juce::String& presetName)
{
    previousButton.setEnabled (canGoPrevious);
    nextButton.setEnabled (canGoNext);
    *presetSelector.getRootMenu() = presetMenu;
    // The menu is replaced first, so that the id is looked up among the new items: index 4 selects
    // id 5.
    presetSelector.setSelectedId (index + 1, juce::dontSendNotification);

    // Index -1 selects id 0, which clears the box. The name is then set as plain text, and only
    // after the selection, which would otherwise wipe it.
    if (index < 0)
        presetSelector.setText (presetName, juce::dontSendNotification);

    // A notification here would run the button's onClick and toggle the browser again.
    browserButton.setToggleState (browserOpen, juce::dontSendNotification);
}
} // namespace tarsik
