#pragma once

#include "framework/editor/EmbeddedFocusKeeper.h"
#include "framework/editor/PointerOverWindow.h"
#include "framework/editor/PresetBrowser.h"
#include "framework/editor/QueuedWindowEvents.h"
#include "framework/editor/SavePresetModal.h"
#include "framework/editor/SettingsModal.h"
#include "framework/editor/TopBar.h"
#include "framework/processor/TarsikProcessor.h"
#include "kit/controls/ThemeSelector.h"
#include "kit/controls/TooltipPanel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace tarsik
{
/** The framework's editor base: the top bar along the top, the tooltip strip along the
    bottom, the preset browser between them, the save-preset and settings dialogs and the
    processor's toasts over everything. It applies the interface scale (the stored "scale"
    times the host's factor), keeps the top bar in step with the presets and counts itself
    in the processor's open editors. A plug-in's editor derives from it, sets its size and
    lays out its own content in getContentBounds from resizeContent. */
class TarsikEditor : public juce::AudioProcessorEditor,
                     public juce::ChangeListener,
                     public PresetManager::Listener,
                     public juce::ValueTree::Listener
{
public:
    explicit TarsikEditor (TarsikProcessor& processor);
    ~TarsikEditor() override;

    /** Change messages of broadcasters the shell does not handle itself. */
    virtual void handleChangeMessage (juce::ChangeBroadcaster* source);
    /** Lays out the content between top bar and tooltip strip. */
    virtual void resizeContent() = 0;
    /** Extra painting after the background. */
    virtual void paintContent (juce::Graphics& g);
    /** The parameter state's tree object was replaced. */
    virtual void stateTreeRedirected (juce::ValueTree& tree);

    /** Pushes the preset manager's state into the top bar. */
    void refreshTopBar();

    /** The area left to the plug-in's own content. */
    juce::Rectangle<int> getContentBounds() const;

    /** Opens the installed manual, or says it is missing and opens the download page. */
    void openUserManual();

    /** Also called by the host wrappers with the display scale; 0 or negative values keep
        the last host factor and apply the stored scale again. */
    void setScaleFactor (float newScale) override;

    /** The transform currently applied: the stored scale times the host factor. */
    float getInterfaceScale() const noexcept { return appliedScale; }
    float getHostScaleFactor() const noexcept { return hostScaleFactor; }

    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    void parentHierarchyChanged() override;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void presetSaved (PresetInfo preset) override;
    void presetLoaded (PresetInfo preset) override;
    void presetListChanged() override;
    void valueTreeRedirected (juce::ValueTree& tree) override;

    TopBar& getTopBar() noexcept { return topBar; }
    tovi::TooltipPanel& getTooltipPanel() noexcept { return tooltipPanel; }
    SettingsModal& getSettingsModal() noexcept { return settingsModal; }
    SavePresetModal& getSavePresetModal() noexcept { return savePresetModal; }
    PresetBrowser& getPresetBrowser() noexcept { return presetBrowser; }

    static constexpr int tooltipStripHeight = 30;

protected:
    // The base's processor, with its type: shadowing it is meant.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow-field")
    TarsikProcessor& processor;
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    juce::AudioProcessorValueTreeState& parameterState;
    std::shared_ptr<tovi::ThemeSelector> themeSelector;
    SavePresetModal savePresetModal;
    SettingsModal settingsModal;
    tovi::ToastManager* toastManager;
    TopBar topBar;
    float hostScaleFactor = 1.0f;
    tovi::TooltipPanel tooltipPanel;
    PresetBrowser presetBrowser;

private:
    /** Runs fn on the message thread: at once when already there, else posted; dropped
        when the editor has closed by then. */
    template <typename Fn>
    void onMessageThread (Fn&& fn);

    static std::shared_ptr<tovi::ThemeSelector> getSharedThemeSelector();

    float appliedScale = 1.0f;
    QueuedWindowEvents queuedWindowEvents; // the host runs the message loop
    std::unique_ptr<EmbeddedFocusKeeper> embeddedFocusKeeper; // inside a host's window only
    juce::Component::SafePointer<juce::Component> hostWindow; // the top-level component last shown in
    std::unique_ptr<EmbeddedWindowToFront> embeddedWindowToFront; // inside a host's window only
    // Made here so that host threads only ever copy it.
    const juce::Component::SafePointer<TarsikEditor> safeThis { this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarsikEditor)
};
} // namespace tarsik
