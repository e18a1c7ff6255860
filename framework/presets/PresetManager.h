#pragma once

#include "framework/presets/PresetInfo.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>

namespace tovi
{
class ToastManager;
}

namespace tarsik
{
class TarsikProcessor;

/** Orders the children of a preset folder: "Initial Patch" first, then presets by name,
    then sub-folders by folder name (case-sensitive). */
struct PresetSorter
{
    static int compareElements (juce::ValueTree first, juce::ValueTree second);
};

/** The preset library of a processor: the factory and user preset folders scanned into
    one tree and one flat list, loading, saving and the preset menu.

    Host threads may load presets and read the list while the message thread saves and
    rescans: the list, tree and current preset sit behind a lock of the manager's own,
    which is taken last (after the processing lock and the parameter state's lock) and
    never held while a hook, the state or a listener is called. Listener calls and toasts
    always run on the message thread; from other threads they are posted there. */
class PresetManager
{
public:
    struct PresetSaveRequest
    {
        juce::String name, author, description, categories;
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void presetSaved (PresetInfo) {}
        virtual void presetLoaded (PresetInfo) {}
        /** The list was rescanned for a preset saved elsewhere: indices may have moved.
            Always called on the message thread, after the rescan. */
        virtual void presetListChanged() {}
    };

    PresetManager (TarsikProcessor& processor,
                   std::function<void (juce::ValueTree)>* stateLoadCallback,
                   tovi::ToastManager* toastManager);
    ~PresetManager();

    //==============================================================================
    /** (user root, factory root) for a product; empty texts when the system reports no folder. */
    static std::pair<juce::String, juce::String> getPresetFolders (const juce::String& productName);
    static juce::String getStateType (const juce::String& productName);

    void rescanPresets();

    /** Rescans when a preset was saved through another manager of the process since this
        one last scanned, or when a restore named a preset the list lacked; true when it
        rescanned. The current preset stays current by its path. Called before a list is
        used on the message thread or a host thread; never on the audio thread. */
    bool rescanIfOutdated();
    juce::ValueTree scanPresetFolder (const juce::File& root, const juce::String& rootName);
    static void sortPresetFolder (juce::ValueTree folder);
    void indexPresets (juce::ValueTree tree);

    juce::ValueTree getPresetTree() const;
    int getNumPresets() const;
    juce::Array<PresetInfo> getPresets() const;
    juce::String getUserRoot() const { return userRoot; }
    juce::String getFactoryRoot() const { return factoryRoot; }

    //==============================================================================
    bool loadPreset (int index);
    bool loadPreviousPreset();
    bool loadNextPreset();
    bool loadRandomPreset();
    /** The first entry with this path becomes current; an empty path that no entry has makes
        the first entry current. Any other path stays current, unlisted (preset_index -1) and
        named after its file, and the list is rescanned when next used: a preset saved
        elsewhere is listed then, and a deleted one keeps its path for the next state save. */
    void setCurrentPresetByPath (const juce::String& path);

    PresetInfo getPresetByIndex (int index) const;
    PresetInfo getCurrentPreset() const;
    PresetInfo getInitialPreset() const;
    /** -1 while the current preset is not in the list. */
    int getCurrentPresetIndex() const;
    juce::StringArray getAllCategories() const;
    bool presetExists (const juce::String& name) const;
    bool userPresetExists (const juce::String& name) const;
    bool factoryPresetExists (const juce::String& name) const;

    void savePreset (PresetSaveRequest request);
    std::unique_ptr<juce::XmlElement> createPresetXml (const juce::String& name, const juce::String& description,
                                                       const juce::String& categories, const juce::String& author);
    bool ensureUserPresetFolder();
    void captureInitialState();

    //==============================================================================
    juce::PopupMenu getPresetMenu() const;
    juce::PopupMenu addFolderToMenu (const juce::ValueTree& folder) const;

    //==============================================================================
    void savePresetAs (const juce::String& name, const juce::String& description,
                       const juce::String& categories, const juce::String& author);
    std::unique_ptr<juce::FileChooser> launchSaveChooser (const juce::File& startingFile) const;
    /** Completion of the save dialog: writes the preset text to the chosen file (none: nothing). */
    void writePresetFile (const juce::String& presetText, const juce::String& author, const juce::File& chosen);

    //==============================================================================
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** Whether a name can become a file directly inside the user folder: not empty after
        trimming, no path separator or drive colon, no "..", no leading dot. */
    static bool isUsablePresetName (const juce::String& name);

    /** Writes text as a preset file: a temporary file beside the target, read back and
        compared, then moved over the target. The old file stays unless all of that worked. */
    bool writePresetText (const juce::File& target, const juce::String& text) const;

    //==============================================================================
    // Seams for the dialogs and the file system (tests answer them without showing anything).

    /** Asked before savePreset replaces an existing file; true overwrites. Default: the
        system's OK/Cancel box. */
    std::function<bool (const juce::String& title, const juce::String& message)> confirmOverwrite;

    /** Shows the save-as chooser and hands the chosen file (empty when dismissed) to the
        completion. Default: the chooser's own asynchronous dialog. */
    std::function<void (juce::FileChooser&, int flags, std::function<void (const juce::File&)>)> launchChooser;

    /** Opens the stream a preset's temporary file is written through. Default: a file stream. */
    std::function<std::unique_ptr<juce::OutputStream> (const juce::File&)> openOutputStream;

    /** Where toasts go, called on the message thread; default: the processor's toast manager. */
    std::function<void (bool isError, const juce::String& message)> toastSink;

    std::atomic<bool> factoryPresetsFound { false };

private:
    void finishSave (const juce::File& written, const juce::String& author);
    /** Scans the folders and puts the result in place unless a scan of a later library
        change is in already; the current preset is then found again by its path. */
    void rescan (juce::uint64 libraryChange);
    void reselectCurrentPreset();
    void showError (const juce::String& message) const;
    void showSuccess (const juce::String& message) const;
    void showToast (bool isError, const juce::String& message) const;
    void notify (bool saved);
    template <typename Call>
    void callListeners (Call&& call);
    template <typename Predicate>
    bool anyPreset (Predicate&& predicate) const;

    juce::String factoryRoot, userRoot;
    TarsikProcessor& processor;
    juce::AudioProcessorValueTreeState* parameterState;
    std::shared_ptr<juce::XmlElement> initialState;
    PresetInfo currentPreset;
    tovi::ToastManager* toastManager;
    std::function<void (juce::ValueTree)>* stateLoadCallback;
    juce::ValueTree presetTree;
    juce::Array<PresetInfo> presets;
    std::unique_ptr<juce::FileChooser> fileChooser;
    juce::Array<Listener*> listeners;

    juce::uint64 scannedLibraryChange = 0; // 0: outdated

    // Guards presetTree, presets, currentPreset, initialState and scannedLibraryChange.
    juce::CriticalSection presetLock;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PresetManager)
    // Made in the constructor so that host threads only ever copy it.
    juce::WeakReference<PresetManager> self;

    JUCE_DECLARE_NON_COPYABLE (PresetManager)
};
} // namespace tarsik
