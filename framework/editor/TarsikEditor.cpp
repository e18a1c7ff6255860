#include "framework/editor/TarsikEditor.h"
#include "framework/editor/GuiScale.h"
#include "framework/editor/ManualOpener.h"
#include "framework/processor/SharedInstance.h"
#include "kit/controls/ColourIds.h"
#include "kit/controls/GetToviLookAndFeel.h"
#include "kit/controls/JuceCompat.h"

#include <algorithm>
#include <vector>

namespace tarsik
{
namespace
{
// The open editors, oldest first (message thread only): the processor's one toast overlay
// goes back to another open editor of the same processor when the one showing it closes.
std::vector<TarsikEditor*>& openEditors()
{
    static std::vector<TarsikEditor*> editors;
    return editors;
}
} // namespace

std::shared_ptr<tovi::ThemeSelector> TarsikEditor::getSharedThemeSelector()
{
    static SharedInstance<tovi::ThemeSelector> holder;
    return holder.get();
}

TarsikEditor::TarsikEditor (TarsikProcessor& p)
    : juce::AudioProcessorEditor (p),
      processor (p),
      parameterState (p.getParameterState()),
      themeSelector (getSharedThemeSelector()),
      savePresetModal (p.getPresetManager(), p.getSettingsFile()),
      settingsModal (p.getSettingsFile()),
      toastManager (&p.getToastManager()),
      topBar (parameterState),
      presetBrowser (p.getPresetManager())
{
    tovi::compat::setDefaultLookAndFeel (&themeSelector->classicTheme);

    // A value set in memory and not yet written would be lost by reading the file again.
    auto& settings = processor.getSettingsFile();
    if (! settings.needsToBeSaved())
        settings.reload();
    // The dialog was built before the file was read again.
    settingsModal.selectStoredScale();
    setScaleFactor (-1.0f);

    settings.addChangeListener (this);
    processor.getPresetManager().addListener (this);
    parameterState.state.addListener (this);

    addAndMakeVisible (topBar);
    refreshTopBar();

    auto& presets = processor.getPresetManager();
    topBar.onManual = [this] { openUserManual(); };
    topBar.onSettings = [this] { settingsModal.setVisible (true); };
    topBar.onSave = [this] { savePresetModal.setVisible (true); };
    topBar.onPrevious = [&presets] { presets.loadPreset (presets.getCurrentPresetIndex() - 1); };
    topBar.onNext = [&presets] { presets.loadPreset (presets.getCurrentPresetIndex() + 1); };
    topBar.onToggleBrowser = [this]
    {
        presetBrowser.setVisible (! presetBrowser.isVisible());
        refreshTopBar();
    };
    topBar.onPresetSelected = [&presets] (int index) { presets.loadPreset (index); };
    topBar.onPresetMenuOpening = [this] { refreshTopBar(); };

    addAndMakeVisible (tooltipPanel);
    addChildComponent (toastManager);

    addChildComponent (savePresetModal);
    savePresetModal.closeOnOutsideClick = false;
    savePresetModal.onSave = [&presets] (PresetManager::PresetSaveRequest request)
    {
        presets.savePreset (std::move (request));
    };

    addChildComponent (settingsModal);

    addChildComponent (presetBrowser);
    presetBrowser.setAlwaysOnTop (true);

    themeSelector->addChangeListener (this);

    if (p.wrapperType != juce::AudioProcessor::wrapperType_Standalone)
    {
        embeddedFocusKeeper = std::make_unique<EmbeddedFocusKeeper> (*this);
        tooltipPanel.findComponentUnderMouse = findComponentUnderPointer;
        embeddedWindowToFront = std::make_unique<EmbeddedWindowToFront> (*this);
    }

    openEditors().push_back (this);
    processor.editorOpened();
}

TarsikEditor::~TarsikEditor()
{
    // A wrapper that took the editor out of its window before deleting it: that window goes
    // now, while the host's call runs the message loop. JUCE's VST wrapper keeps an editor
    // with a value open (modal) past the host's close, when the host destroys the window it
    // was in, and deletes it later; its own message thread, which takes over once the
    // wrapper's window goes, would paint into the destroyed window.
    if (auto* window = hostWindow.getComponent();
        embeddedFocusKeeper != nullptr && window != nullptr && getParentComponent() == nullptr && window->isOnDesktop())
        window->removeFromDesktop();

    processor.getSettingsFile().removeChangeListener (this);
    processor.getPresetManager().removeListener (this);
    parameterState.state.removeListener (this);
    themeSelector->removeChangeListener (this);
    processor.editorClosed();

    auto& editors = openEditors();
    editors.erase (std::remove (editors.begin(), editors.end(), this), editors.end());

    // The toast overlay belongs to the processor and outlives this editor.
    if (toastManager->getParentComponent() == this)
    {
        removeChildComponent (toastManager);

        for (auto it = editors.rbegin(); it != editors.rend(); ++it)
        {
            if (&(*it)->processor == &processor)
            {
                (*it)->addChildComponent (toastManager);
                (*it)->resized();
                break;
            }
        }
    }
}

//==============================================================================
void TarsikEditor::handleChangeMessage (juce::ChangeBroadcaster*) {}
void TarsikEditor::paintContent (juce::Graphics&) {}
void TarsikEditor::stateTreeRedirected (juce::ValueTree&) {}

void TarsikEditor::refreshTopBar()
{
    auto& presets = processor.getPresetManager();
    presets.rescanIfOutdated();

    const auto current = presets.getCurrentPreset();
    const auto index = current.preset_index;
    const auto count = presets.getNumPresets();

    topBar.updatePresetControls (index, index > 0, index < count - 1, presets.getPresetMenu(),
                                 presetBrowser.isVisible(), current.name);
}

juce::Rectangle<int> TarsikEditor::getContentBounds() const
{
    const auto top = topBar.getHeight();
    return { 0, top, getWidth(), getHeight() - tooltipPanel.getHeight() - top };
}

void TarsikEditor::openUserManual()
{
    tarsik::openUserManual (*toastManager);
}

//==============================================================================
void TarsikEditor::setScaleFactor (float newScale)
{
    if (newScale > 0.0f)
        hostScaleFactor = newScale;

    const auto stored = processor.getSettingsFile().getValue ("scale", "1.0");
    appliedScale = readInterfaceScale (stored) * hostScaleFactor;

    // The base sets the host transform, applies it and tells the constrainer and the
    // wrapper; the editor's own size never changes with the scale.
    juce::AudioProcessorEditor::setScaleFactor (appliedScale);
}

//==============================================================================
void TarsikEditor::paint (juce::Graphics& g)
{
    g.fillAll (findColour (tovi::ColourIds::backgroundColourId));
    paintContent (g);
}

bool TarsikEditor::keyPressed (const juce::KeyPress&)
{
    if (embeddedFocusKeeper != nullptr)
        embeddedFocusKeeper->keyReachedEditor();
    return false;
}

void TarsikEditor::parentHierarchyChanged()
{
    juce::AudioProcessorEditor::parentHierarchyChanged();
    if (getParentComponent() != nullptr)
        hostWindow = getTopLevelComponent();
}

void TarsikEditor::resized()
{
    const auto barHeight = tovi::getToviLookAndFeel (*this).topBarHeight;

    sendLookAndFeelChange();

    topBar.setBounds (0, 0, getWidth(), barHeight);
    tooltipPanel.setBounds (0, getHeight() - tooltipStripHeight, getWidth(), tooltipStripHeight);

    resizeContent();

    const auto whole = getLocalBounds();
    toastManager->setBounds (whole);
    settingsModal.setBounds (whole);
    savePresetModal.setBounds (whole);

    if (toastManager->getParentComponent() == this)
        toastManager->toFront (false);
    settingsModal.toFront (false);
    savePresetModal.toFront (false);

    presetBrowser.setBounds (0, barHeight, getWidth(), getHeight() - tooltipStripHeight - barHeight);
}

//==============================================================================
void TarsikEditor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &processor.getSettingsFile())
    {
        // The value set in memory is the newest; the settings dialog reloads the file
        // itself when its watcher sees it change on disk.
        setScaleFactor (-1.0f);
        return;
    }

    if (source == themeSelector.get())
        return;

    handleChangeMessage (source);
}

template <typename Fn>
void TarsikEditor::onMessageThread (Fn&& fn)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        fn (*this);
        return;
    }

    juce::MessageManager::callAsync ([safe = safeThis, fn]
    {
        if (auto* editor = safe.getComponent())
            fn (*editor);
    });
}

void TarsikEditor::presetSaved (PresetInfo)
{
    onMessageThread ([] (TarsikEditor& editor)
    {
        editor.savePresetModal.setVisible (false);
        editor.refreshTopBar();
    });
}

void TarsikEditor::presetLoaded (PresetInfo)
{
    onMessageThread ([] (TarsikEditor& editor) { editor.refreshTopBar(); });
}

void TarsikEditor::presetListChanged()
{
    refreshTopBar();
}

void TarsikEditor::valueTreeRedirected (juce::ValueTree& tree)
{
    stateTreeRedirected (tree);

    // A host state restore makes its preset current only after the new tree is in, and
    // tells no preset listener. It holds the processing lock throughout, so once the lock
    // has been free the restore is complete; it is only waited for, not held while the
    // top bar is rebuilt.
    juce::MessageManager::callAsync ([safe = safeThis]
    {
        if (auto* editor = safe.getComponent())
        {
            { const juce::ScopedLock restoreDone (editor->processor.getProcessLock()); }
            editor->refreshTopBar();
        }
    });
}
} // namespace tarsik
