#pragma once

#include "kit/controls/GetToviLookAndFeel.h"
#include "kit/controls/Label.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace tovi
{
/** A button drawn from a black SVG icon that takes its colour from the button's state. */
class IconButton : public juce::Button
{
public:
    IconButton (const void* svgData, size_t svgSize, int iconMargin);
    ~IconButton() override;

    void lookAndFeelChanged() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    /** A copy of the icon in which black (at any alpha) becomes the colour (at that alpha). */
    static std::unique_ptr<juce::Drawable> recolourIcon (const juce::Drawable& icon, juce::Colour colour);

    /** The colour the icon is drawn in for the button's current state. */
    juce::Colour getStateColour() const;

    int getIconPadding() const noexcept { return iconPadding; }
    int getExtraPadding() const noexcept { return extraPadding; }
    const juce::Drawable* getIcon() const noexcept { return icon.get(); }

    bool iconOnlyWhenOn = false;
    std::function<void()> onRightClick;

protected:
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    std::unique_ptr<juce::Drawable> icon;
    int iconPadding;
    int extraPadding = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconButton)
};

/** A text button with a right-click callback and an in-place rename. */
class BetterTextButton : public juce::TextButton
{
public:
    BetterTextButton();

    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    /** Hides the button text and opens an editor on it; onTextEdited receives the result. */
    void showTextEditor();
    void notifyTextEdited();

    std::function<void (BetterTextButton*)> onRightClick;
    std::function<void (BetterTextButton*, juce::String)> onTextEdited;

    tovi::Label editLabel;

private:
    juce::String textBeforeEdit;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BetterTextButton)
};

/** An icon button that opens a file dialog or accepts one dropped file. */
class FileChooserIconButton : public IconButton,
                              public juce::FileDragAndDropTarget
{
public:
    FileChooserIconButton (const void* svgData, size_t svgSize, int iconMargin);

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    void mouseExit (const juce::MouseEvent&) override;

    /** The dialog's wildcard list: every ending prefixed with "*", joined with ",". */
    juce::String getWildcardPattern() const;

    /** Takes the dialog's result: the first file, when it exists and is not a folder. */
    void handleChooserResult (const juce::Array<juce::File>& results);

    std::function<void (juce::String)> onFileChosen;
    juce::String initialPath;
    juce::StringArray filePatterns;
    juce::String dialogTitle;

private:
    void launchChooser();

    std::unique_ptr<juce::FileChooser> chooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FileChooserIconButton)
};

namespace params
{
/** An icon button bound to an on/off parameter. */
class IconButton : public tovi::IconButton
{
public:
    IconButton (juce::AudioProcessorValueTreeState& state, const void* svgData, size_t svgSize,
                const juce::String& parameterId);
    ~IconButton() override;

private:
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconButton)
};

/** A text button bound to a boolean parameter. */
class TextButton : public juce::TextButton
{
public:
    TextButton (const juce::String& parameterId, const juce::String& buttonText,
                juce::AudioProcessorValueTreeState& state);
    ~TextButton() override;

private:
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextButton)
};
} // namespace params
} // namespace tovi
