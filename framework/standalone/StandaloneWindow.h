#pragma once

#include "framework/standalone/StandalonePluginHolder.h"
#include "kit/controls/Label.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace tarsik
{
class TarsikProcessor;
class StandaloneWindow;

/** What ends the standalone application: JUCE's quit by default; tests replace it. */
std::function<void()>& standaloneQuitAction();

/** Dismisses every modal component; when there was none, runs the quit action, otherwise
    calls askAgain 100 ms later, once the dismissed components are gone. */
void quitOnceModalComponentsAreClosed (std::function<void()> askAgain);

//==============================================================================
/** The window's content: a one-row toolbar (options menu, playhead read-out, transport,
    window placement, test audio) above the plug-in's editor, which sits at a 30 px margin. */
class StandaloneContentComponent : public juce::Component,
                                   public juce::Button::Listener,
                                   public juce::ComponentListener,
                                   public juce::Timer
{
public:
    explicit StandaloneContentComponent (StandaloneWindow& window);
    ~StandaloneContentComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
    void timerCallback() override;

    void handleOptionsMenuResult (int result);
    void showTestAudioMenu();
    juce::Rectangle<int> getEditorBoundsInContent() const;

    juce::AudioProcessorEditor* getEditor() const noexcept { return editor.get(); }
    juce::ComponentBoundsConstrainer* getEditorConstrainer() const;

    /** The window's frame and content border plus the margins round the editor. */
    juce::BorderSize<int> computeBorder() const;

    /** The files the test-audio menu offers, in its order (the item id is the index plus 1). */
    juce::Array<juce::File> getTestAudioFiles() const;

private:
    StandaloneWindow& window;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    bool preventResizingEditor = false;
    int editorMargin = 30;

public:
    juce::TextButton optionsButton { "Options" };
    tovi::Label timeSignatureLabel, tempoLabel, beatLabel, barLabel, fractionLabel;
    juce::TextButton playButton { "Play" }, stopButton { "Stop" }, centreButton { "Centre" }, sizeButton { "Size" };
    juce::TextButton audioFileButton { "Audio File" };

private:
    juce::Array<juce::File> shownTestAudioFiles;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneContentComponent)
};

//==============================================================================
/** Keeps window sizes the editor accepts: the editor's own constrainer checks the area
    left for it, and the edge opposite a dragged one stays put. */
class StandaloneConstrainer : public juce::ComponentBoundsConstrainer
{
public:
    void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                      const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                      bool isStretchingBottom, bool isStretchingRight) override;

    void setContentComponent (StandaloneContentComponent* newContent) noexcept { content = newContent; }

private:
    StandaloneContentComponent* content = nullptr;
};

//==============================================================================
/** The standalone host's main window: owns the plug-in holder and shows the content. */
class StandaloneWindow : public juce::DocumentWindow
{
public:
    StandaloneWindow (const juce::String& title, juce::Colour backgroundColour, juce::PropertySet* settings,
                      const juce::String& preferredDefaultDeviceName = {},
                      const juce::Array<StandalonePluginHolder::PluginInOuts>& channelConfiguration = {});
    ~StandaloneWindow() override;

    virtual StandalonePluginHolder* getHolder() { return holder.get(); }

    TarsikProcessor* getAudioProcessor() const noexcept;
    StandaloneContentComponent* getContent() const noexcept;

    void resized() override;
    void moved() override;
    void closeButtonPressed() override;

    /** Replaces the processor by a new one in its default state, with a new content. */
    void resetToDefaults();

    juce::Rectangle<int> getInitialBounds() const;

private:
    void updateContent();
    void placeWithinFrame();

    StandaloneConstrainer constrainer;
    std::unique_ptr<StandalonePluginHolder> holder;

    // Bounds asked for before the window system said how large its frame is.
    std::optional<juce::Rectangle<int>> unframedPlacement;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneWindow)
};
} // namespace tarsik
