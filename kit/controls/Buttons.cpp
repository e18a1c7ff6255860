/*
 * Builds the kit's clickable controls on JUCE buttons: icons recoloured to match the button's
 * state, a text button renamed in place, a file picker that also takes drops, and two buttons tied
 * to plugin parameters. Mouse events are filtered by button before they reach JUCE, so a right
 * click reaches a callback without pressing the control. Painting asks the current look and feel
 * for the background and then adds the icon. The file picker borrows the toggle state as its drop
 * highlight, while the parameter buttons use it for the parameter's value.
 */
#include "kit/controls/Buttons.h"

namespace tovi
{
namespace
{
bool parameterIsOn (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId)
{
    // The raw value is a float, so it is rounded before the test: 0.4 counts as off and 0.6 as on.
    // An unknown id stops a debug build at the assertion and otherwise reads as off.
    auto* value = state.getRawParameterValue (parameterId);
    jassert (value != nullptr); // the id must name a parameter of the state
    return value != nullptr && juce::roundToInt (value->load()) != 0;
}
} // namespace

//==============================================================================
IconButton::IconButton (const void* svgData, size_t svgSize, int iconMargin)
    : juce::Button ("Icon Button"),
      icon (juce::Drawable::createFromImageData (svgData, svgSize)),
      iconPadding (iconMargin)
{
    setTriggeredOnMouseDown (true);
    setWantsKeyboardFocus (false);
}

IconButton::~IconButton() = default;

void IconButton::lookAndFeelChanged()
{
    juce::Button::lookAndFeelChanged();

    // The padding is cached here for paintButton. Under a look and feel that is not the kit's, the
    // last value stays in force.
    if (auto* kitLookAndFeel = findToviLookAndFeel (*this))
        extraPadding = kitLookAndFeel->iconButtonExtraPadding;
}

void IconButton::mouseDown (const juce::MouseEvent& event)
{
    if (event.mods.isLeftButtonDown())
        juce::Button::mouseDown (event);
    else if (event.mods.isRightButtonDown() && onRightClick != nullptr)
        onRightClick();
}

void IconButton::mouseDrag (const juce::MouseEvent& event)
{
    if (event.mods.isLeftButtonDown())
        juce::Button::mouseDrag (event);
}

void IconButton::mouseUp (const juce::MouseEvent& event)
{
    // JUCE's mouse-up event still carries the button being released, so the same test works here
    // as in mouseDown.
    if (event.mods.isLeftButtonDown())
        juce::Button::mouseUp (event);
}

juce::Colour IconButton::getStateColour() const
{
    // Disabled wins over toggled: a button that is on but disabled gets the disabled colour.
    if (! isEnabled())
        return findColour (ColourIds::disabledTextColourId);

    return findColour (getToggleState() ? ColourIds::highlightedTextColourId : ColourIds::textColourId);
}

std::unique_ptr<juce::Drawable> IconButton::recolourIcon (const juce::Drawable& source, juce::Colour colour)
{
    auto copy = source.createCopy();

    // Each step swaps one alpha level for the same level of the new colour, which keeps
    // antialiased and translucent parts as they were. A replaced colour keeps its alpha, so no
    // later step matches it again, even when the new colour is black.
    for (int alpha = 0; alpha < 255; ++alpha)
        copy->replaceColour (juce::Colours::black.withAlpha ((juce::uint8) alpha), colour.withAlpha ((juce::uint8) alpha));

    // Opaque black is left out of the loop because it takes the colour with the colour's own
    // alpha.
    copy->replaceColour (juce::Colours::black, colour);
    return copy;
}

void IconButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto background = findColour (getToggleState() ? juce::TextButton::buttonOnColourId
                                                          : juce::TextButton::buttonColourId);
    getLookAndFeel().drawButtonBackground (g, *this, background, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    if ((iconOnlyWhenOn && ! getToggleState()) || icon == nullptr)
        return;

    // A 30 by 30 button with padding 5 and extra padding 2 has a margin of 7 and a 16 by 16 icon
    // area. The clamps below stop a tiny button from giving a negative size.
    const auto margin = iconPadding + extraPadding;
    const juce::Rectangle<float> area ((float) margin, (float) margin,
                                       (float) juce::jmax (0, getWidth() - 2 * margin),
                                       (float) juce::jmax (0, getHeight() - 2 * margin));

    // The stored icon stays black and a fresh copy is coloured at each paint, so a changed state
    // or theme needs no cache to be cleared. An icon smaller than the area is not enlarged.
    recolourIcon (*icon, getStateColour())->drawWithin (g, area, juce::RectanglePlacement::onlyReduceInSize, 1.0f);
}

//==============================================================================
BetterTextButton::BetterTextButton()
    : onRightClick ([] (BetterTextButton*) {}),
      onTextEdited ([] (BetterTextButton*, juce::String) {})
{
    // The label is added hidden and appears only when showTextEditor() is called.
    addChildComponent (editLabel);
    editLabel.setText ({}, juce::dontSendNotification);
    editLabel.setEditable (true, false, false);
    editLabel.setJustificationType (juce::Justification::centred);
    // JUCE's label creates a new editor for each edit, so the centring has to be applied each time
    // one is shown.
    editLabel.onEditorShow = [this]
    {
        if (auto* editor = editLabel.getCurrentTextEditor())
            editor->setJustification (juce::Justification::centred);
    };
    editLabel.onEditorHide = [this] { notifyTextEdited(); };

    setBufferedToImage (true);
}

void BetterTextButton::resized()
{
    juce::TextButton::resized();
    editLabel.setBounds (getLocalBounds());
}

void BetterTextButton::mouseDown (const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown())
    {
        if (onRightClick != nullptr)
            onRightClick (this);

        // Returning before the base class keeps a right click from pressing the button; the drag
        // and release handlers skip the right button to match.
        return;
    }

    juce::TextButton::mouseDown (event);
}

void BetterTextButton::mouseDrag (const juce::MouseEvent& event)
{
    if (! event.mods.isRightButtonDown())
        juce::TextButton::mouseDrag (event);
}

void BetterTextButton::mouseUp (const juce::MouseEvent& event)
{
    if (! event.mods.isRightButtonDown())
        juce::TextButton::mouseUp (event);
}

void BetterTextButton::showTextEditor()
{
    textBeforeEdit = getButtonText();
    // The button's own text is emptied so that it does not show behind the label. The text is
    // saved first because the label is filled from it.
    setButtonText ({});
    editLabel.setText (textBeforeEdit, juce::sendNotification);
    editLabel.setVisible (true);
    editLabel.showEditor();
}

void BetterTextButton::notifyTextEdited()
{
    if (onTextEdited != nullptr)
        onTextEdited (this, editLabel.getText());
}

//==============================================================================
FileChooserIconButton::FileChooserIconButton (const void* svgData, size_t svgSize, int iconMargin)
    : IconButton (svgData, svgSize, iconMargin)
{
    onClick = [this] { launchChooser(); };
}

juce::String FileChooserIconButton::getWildcardPattern() const
{
    juce::StringArray wildcards;

    // The endings ".wav" and ".aif" become "*.wav,*.aif"; with no endings the result is an empty
    // string.
    for (auto& pattern : filePatterns)
        wildcards.add ("*" + pattern);

    return wildcards.joinIntoString (",");
}

void FileChooserIconButton::launchChooser()
{
    // The chooser is a member because the dialog runs asynchronously and must outlive this call.
    // Its callback captures this button.
    chooser = std::make_unique<juce::FileChooser> (dialogTitle, juce::File (initialPath), getWildcardPattern());
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [this] (const juce::FileChooser& finished) { handleChooserResult (finished.getResults()); });
}

void FileChooserIconButton::handleChooserResult (const juce::Array<juce::File>& results)
{
    // A cancelled dialog gives an empty list, which becomes a default File and is rejected below.
    const auto file = results.isEmpty() ? juce::File() : results.getFirst();

    if (file != juce::File() && file.existsAsFile() && onFileChosen != nullptr)
        onFileChosen (file.getFullPathName());
}

bool FileChooserIconButton::isInterestedInFileDrag (const juce::StringArray& files)
{
    if (files.size() != 1)
        return false;

    // The match is case-sensitive, and with an empty list of endings no drag is accepted.
    for (auto& pattern : filePatterns)
        if (files[0].endsWith (pattern))
            return true;

    return false;
}

void FileChooserIconButton::fileDragEnter (const juce::StringArray&, int, int)
{
    // A notification would count as a click and open the file dialog during the drag, so the
    // highlight is changed silently.
    setToggleState (true, juce::dontSendNotification);
}

void FileChooserIconButton::fileDragExit (const juce::StringArray&)
{
    setToggleState (false, juce::dontSendNotification);
}

void FileChooserIconButton::filesDropped (const juce::StringArray& files, int, int)
{
    setToggleState (false, juce::dontSendNotification);

    if (onFileChosen != nullptr && ! files.isEmpty())
        onFileChosen (files[0]);
}

void FileChooserIconButton::mouseExit (const juce::MouseEvent& event)
{
    setToggleState (false, juce::dontSendNotification);
    IconButton::mouseExit (event);
}

//==============================================================================
namespace params
{
IconButton::IconButton (juce::AudioProcessorValueTreeState& state, const void* svgData, size_t svgSize,
                        const juce::String& parameterId)
    : tovi::IconButton (svgData, svgSize, 5)
{
    setClickingTogglesState (true);
    setTriggeredOnMouseDown (true);
    // The starting state is set before the attachment exists, and silently, so it is not written
    // back as a user's change.
    setToggleState (parameterIsOn (state, parameterId), juce::dontSendNotification);
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (state, parameterId, *this);
}

IconButton::~IconButton()
{
    // The attachment refers to this button, so it is released while the button is still whole.
    attachment.reset();
}

TextButton::TextButton (const juce::String& parameterId, const juce::String& buttonText,
                        juce::AudioProcessorValueTreeState& state)
{
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (state, parameterId, *this);
    setClickingTogglesState (true);
    setButtonText (buttonText);
    setToggleState (parameterIsOn (state, parameterId), juce::dontSendNotification);
}

TextButton::~TextButton()
{
    attachment.reset();
}
} // namespace params
} // namespace tovi
