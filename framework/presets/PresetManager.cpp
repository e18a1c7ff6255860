/*
 * Scans the factory and user preset folders into a sorted value tree, numbers the presets, and
 * loads and saves them against the processor's parameter state. The tree feeds the menu and a flat
 * list of PresetInfo copies feeds lookups; both come from one scan and share the same numbering.
 * The tree, the list, the current preset and the initial state are guarded by presetLock, which is
 * released before files are read or listeners are told. Saves bump a process-wide change counter,
 * by which other managers learn that their own list is out of date. Listener calls and toasts go
 * to the message thread through a weak reference to the manager.
 */
#include "framework/presets/PresetManager.h"
#include "framework/processor/TarsikProcessor.h"
#include "framework/processor/UntrustedXml.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

namespace tarsik
{
namespace
{
const juce::Identifier presetType ("preset");
// Sorting recognises the blank patch by this name, so the node built below and PresetSorter must
// go on sharing the constant.
const char* const initialPatchName = "Initial Patch";
const char* const presetExtension = ".tpre";

// Turns a directory name into a node type: "Bass Lines" becomes f_bass_lines. The prefix keeps a
// directory called "preset" from being taken for a preset node. Names that differ only in case, or
// in space against underscore, give the same type and so share one node.
juce::Identifier folderType (const juce::String& folderName)
{
    return juce::Identifier ("f_" + folderName.replaceCharacter (' ', '_').toLowerCase());
}

juce::ValueTree makeFolderNode (const juce::String& folderName)
{
    juce::ValueTree node (folderType (folderName));
    node.setProperty ("folder_name", folderName, nullptr);
    return node;
}

// Has no path on purpose: an empty path is how loadPreset and setCurrentPresetByPath recognise
// this entry.
juce::ValueTree makeInitialPatchNode()
{
    juce::ValueTree node (presetType);
    node.setProperty ("name", initialPatchName, nullptr);
    node.setProperty ("author", ProductInfo::maker, nullptr);
    node.setProperty ("factory", true, nullptr);
    node.setProperty ("description", "A blank patch", nullptr);
    node.setProperty ("categories", "Tools", nullptr);
    return node;
}

// An empty or relative path gives the null File, which callers test for. Building a juce::File
// from a relative path would trip a JUCE assertion in debug builds.
juce::File fileFromPath (const juce::String& path)
{
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}

/** Every preset file below a folder. Hidden entries (leftover temporary files among them)
    are skipped, the extension matches in any letter case, and a directory reached a
    second time through a link is not entered again. */
void collectPresetFiles (const juce::File& folder, std::set<std::string>& visited, juce::Array<juce::File>& found)
{
    // The canonical path resolves links, so two routes to one directory give the same key and a
    // link back to a parent cannot recurse for ever. A folder that cannot be resolved is skipped
    // without an error.
    std::error_code error;
    const auto real = std::filesystem::canonical (std::filesystem::u8path (folder.getFullPathName().toStdString()), error);
    if (error || ! visited.insert (real.u8string()).second)
        return;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
    {
        const auto file = entry.getFile();

        if (file.getFileName().startsWithChar ('.'))
            continue;

        // The directory test comes first, so a directory whose name ends in the preset extension
        // is entered, not listed as a preset.
        if (entry.isDirectory())
            collectPresetFiles (file, visited, found);
        else if (file.hasFileExtension (presetExtension))
            found.add (file);
    }
}

// Numbers the presets depth first from 0 and returns them in the same order, so a preset's index
// is also its place in the list. Factory holding Initial Patch and a Bass folder with one preset,
// then User with one preset, gives 0, 1 and 2. The index is also written into the nodes, where
// addFolderToMenu reads it; sort the tree before calling this.
juce::Array<PresetInfo> numberPresets (juce::ValueTree tree)
{
    juce::Array<PresetInfo> list;
    int counter = 0;

    std::function<void (juce::ValueTree)> walk = [&] (juce::ValueTree node)
    {
        if (node.hasType (presetType))
        {
            node.setProperty ("preset_index", counter++, nullptr);
            list.add (PresetInfo (node));
            return;
        }

        for (auto child : node)
            walk (child);
    };

    walk (tree);
    return list;
}

/** Counts the saves of every manager in the process (from 1), so that each manager can tell
    whether its list is older than the preset folders. */
std::atomic<juce::uint64>& libraryChanges()
{
    static std::atomic<juce::uint64> changes { 1 };
    return changes;
}

/** Runs fn with the manager on the message thread: at once when called there (or when
    there is no message thread at all), else posted; skipped if the manager has gone. */
template <typename Fn>
void onMessageThread (const juce::WeakReference<PresetManager>& manager, Fn&& fn)
{
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr
        || juce::MessageManager::existsAndIsCurrentThread())
    {
        if (auto* m = manager.get())
            fn (*m);
        return;
    }

    // The posted lambda holds a copy of fn and runs after this function has returned, so callers
    // must capture by value whatever fn needs.
    juce::MessageManager::callAsync ([manager, fn]
    {
        if (auto* m = manager.get())
            fn (*m);
    });
}
} // namespace

//==============================================================================
int PresetSorter::compareElements (juce::ValueTree first, juce::ValueTree second)
{
    // Order inside one folder: Initial Patch, then presets by name, then subfolders by folder
    // name. Because numbering follows this order, a change here also changes preset indices. The
    // name comparison is case-sensitive, so "Zap" comes before "air".
    const auto firstName = first.getProperty ("name").toString();
    const auto secondName = second.getProperty ("name").toString();

    if (firstName == initialPatchName && secondName == initialPatchName)
        return 0;
    if (firstName == initialPatchName)
        return -1;
    if (secondName == initialPatchName)
        return 1;

    // Reduces whatever size of result String::compare gives to -1, 0 or 1.
    const auto sign = [] (int comparison) { return comparison < 0 ? -1 : (comparison > 0 ? 1 : 0); };

    if (first.hasType (presetType))
        return second.hasType (presetType) ? sign (firstName.compare (secondName)) : -1;

    if (second.hasType (presetType))
        return 1;

    return sign (first.getProperty ("folder_name").toString().compare (second.getProperty ("folder_name").toString()));
}

//==============================================================================
PresetManager::PresetManager (TarsikProcessor& p,
                              std::function<void (juce::ValueTree)>* callback,
                              tovi::ToastManager* toasts)
    : processor (p),
      parameterState (&p.getParameterState()),
      toastManager (toasts),
      stateLoadCallback (callback),
      self (this)
{
    // The pair is ordered user first, then factory, and both roots must be set before the first
    // scan reads them.
    std::tie (userRoot, factoryRoot) = getPresetFolders (ProductInfo::name);
    rescanPresets();

    if (! presets.isEmpty())
        currentPreset = presets.getReference (0);
}

PresetManager::~PresetManager()
{
    // Turns the weak references held by posted callbacks and open file choosers to null, so a
    // callback that arrives later finds no manager and does nothing.
    masterReference.clear();
    listeners.clear();
}

std::pair<juce::String, juce::String> PresetManager::getPresetFolders (const juce::String& productName)
{
    // Another product's presets are looked for in a folder beside this product's own. An unknown
    // base folder gives an empty string, which fileFromPath later turns into the null File.
    const auto presetsBelow = [&productName] (juce::File productFolder) -> juce::String
    {
        if (productFolder == juce::File())
            return {};

        if (productName != ProductInfo::name)
            productFolder = productFolder.getSiblingFile (productName);

        return productFolder.getChildFile ("Presets").getFullPathName();
    };

    return { presetsBelow (ProductInfo::getUserFolder()), presetsBelow (ProductInfo::getSharedFolder()) };
}

// The root tag a preset must carry: a product called "My Synth" has the state type "mysynth".
juce::String PresetManager::getStateType (const juce::String& productName)
{
    return productName.toLowerCase().removeCharacters (" ");
}

//==============================================================================
void PresetManager::rescanPresets()
{
    rescan (libraryChanges().load());
}

bool PresetManager::rescanIfOutdated()
{
    // The counter is read before the scan starts. A save that lands during the scan then leaves
    // the stored number behind the counter, and the next call scans again.
    const auto change = libraryChanges().load();
    {
        const juce::ScopedLock sl (presetLock);
        if (scannedLibraryChange == change)
            return false;
    }

    rescan (change);

    // Posted even from the message thread: the caller may be rebuilding a view of the list.
    juce::MessageManager::callAsync ([manager = self]
    {
        if (auto* m = manager.get())
            m->callListeners ([] (Listener& l) { l.presetListChanged(); });
    });
    return true;
}

// Builds and numbers the new tree without the lock, since reading the folders can be slow, then
// swaps tree, list and change number together so that readers see them match. libraryChange must
// have been read before the scan began.
void PresetManager::rescan (juce::uint64 libraryChange)
{
    juce::ValueTree tree ("presets");
    tree.appendChild (scanPresetFolder (fileFromPath (factoryRoot), "Factory"), nullptr);
    tree.appendChild (scanPresetFolder (fileFromPath (userRoot), "User"), nullptr);

    auto list = numberPresets (tree);

    const juce::ScopedLock sl (presetLock);

    // Two threads may scan at once: the scan that began after the later change wins.
    if (libraryChange < scannedLibraryChange)
        return;

    presetTree = tree;
    presets = std::move (list);
    scannedLibraryChange = libraryChange;
    reselectCurrentPreset();
}

// Call with presetLock held. A rescan can shift indices, so the current preset is found again by
// its path and its copy refreshed. One whose file has gone keeps its name and path but gets index
// -1.
void PresetManager::reselectCurrentPreset()
{
    for (const auto& preset : presets)
    {
        if (preset.path == currentPreset.path)
        {
            currentPreset = preset;
            return;
        }
    }

    if (currentPreset.path.isNotEmpty())
        currentPreset.preset_index = -1;
}

// Returns one root's folder tree, sorted but not yet numbered. A missing root still gives an empty
// folder node, so getPresetMenu finds both of its top-level nodes.
juce::ValueTree PresetManager::scanPresetFolder (const juce::File& root, const juce::String& rootName)
{
    auto folderNode = makeFolderNode (rootName);

    if (root == juce::File() || ! root.isDirectory())
        return folderNode;

    juce::Array<juce::File> files;
    std::set<std::string> visited;
    collectPresetFiles (root, visited, files);

    // Directories that share a folder node keep the name of the last one processed:
    // processing in path order makes that the same on every file system.
    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
               { return a.getFullPathName().compare (b.getFullPathName()) < 0; });

    const bool isFactory = rootName == "Factory";

    // The blank patch is added once the factory folder is known to exist; without that folder the
    // list has no such entry.
    if (isFactory && root == fileFromPath (factoryRoot))
        folderNode.appendChild (makeInitialPatchNode(), nullptr);

    const auto stateType = getStateType (ProductInfo::name);

    for (const auto& file : files)
    {
        auto current = folderNode;
        auto directory = root;

        // The pieces are the directories between the root and the file. For Bass/Deep/Sub.tpre the
        // tokens are Bass, Deep and Sub.tpre, and dropping the last leaves Bass and Deep.
        auto pieces = juce::StringArray::fromTokens (file.getRelativePathFrom (root), juce::File::getSeparatorString(), {});
        pieces.removeEmptyStrings();
        pieces.remove (pieces.size() - 1);

        for (const auto& piece : pieces)
        {
            directory = directory.getChildFile (piece);
            // Walks down one level, reusing the node that an earlier file in the same directory
            // created.
            current = current.getOrCreateChildWithName (folderType (piece), nullptr);
            current.setProperty ("folder_name", piece, nullptr);

            const auto descriptionFile = directory.getChildFile ("_description.txt");
            if (descriptionFile.existsAsFile())
                current.setProperty ("description", descriptionFile.loadFileAsString(), nullptr);
        }

        juce::ValueTree node (presetType);
        // Name, path and factory flag come from where the file lies, not from its contents, so
        // renaming a file on disk renames the preset.
        node.setProperty ("path", file.getFullPathName(), nullptr);
        node.setProperty ("name", file.getFileNameWithoutExtension(), nullptr);
        node.setProperty ("factory", isFactory, nullptr);

        if (isFactory)
            factoryPresetsFound = true;

        juce::ValueTree parsed;
        if (auto xml = parseUntrustedXmlFile (file))
            parsed = juce::ValueTree::fromXml (*xml);

        if (parsed.isValid())
            for (const auto* property : { "author", "categories", "description" })
                node.setProperty (property, parsed.getProperty (property), nullptr);

        // Unreadable files and files with another root tag stay out of the list. Their folder
        // nodes were made above and remain, possibly empty.
        if (parsed.isValid() && parsed.getType().toString() == stateType)
            current.appendChild (node, nullptr);
    }

    sortPresetFolder (folderNode);
    return folderNode;
}

// ValueTree::sort orders direct children, so the subfolders are sorted by recursion. child shares
// its node with the tree, so sorting it changes the tree itself.
void PresetManager::sortPresetFolder (juce::ValueTree folder)
{
    PresetSorter sorter;
    folder.sort (sorter, nullptr, false);

    for (auto child : folder)
        if (! child.hasType (presetType))
            sortPresetFolder (child);
}

void PresetManager::indexPresets (juce::ValueTree tree)
{
    auto list = numberPresets (tree);

    const juce::ScopedLock sl (presetLock);
    presets = std::move (list);
}

// The returned ValueTree shares its nodes with the manager and is not a deep copy. A rescan puts a
// new tree in its place instead of editing this one, so a caller keeps a consistent older view.
juce::ValueTree PresetManager::getPresetTree() const
{
    const juce::ScopedLock sl (presetLock);
    return presetTree;
}

int PresetManager::getNumPresets() const
{
    const juce::ScopedLock sl (presetLock);
    return presets.size();
}

juce::Array<PresetInfo> PresetManager::getPresets() const
{
    const juce::ScopedLock sl (presetLock);
    return presets;
}

//==============================================================================
bool PresetManager::loadPreset (int index)
{
    PresetInfo entry;
    bool found = false;
    std::shared_ptr<juce::XmlElement> initial;

    {
        // The entry and the pointer to the initial state are copied out under the lock, which is
        // then released before the file is parsed. The shared pointer keeps the XML alive if
        // captureInitialState replaces it meanwhile.
        const juce::ScopedLock sl (presetLock);
        initial = initialState;

        if (index < presets.size())
        {
            for (const auto& preset : presets)
            {
                // Indices in the list start at 0, so a negative index gets as far as this search
                // and matches nothing.
                if (preset.preset_index == index)
                {
                    entry = preset;
                    found = true;
                    break;
                }
            }
        }
    }

    // Only the synthetic first entry has no file: it stands for the initial state.
    const bool isInitialPatch = found && entry.path.isEmpty();
    processor.aboutToLoadState (true, isInitialPatch);

    if (! found)
        return false;

    std::unique_ptr<juce::XmlElement> xml;

    if (isInitialPatch)
    {
        // Loads from a copy, because the tag name is changed below and the captured state must
        // stay as it is for the next load.
        if (initial != nullptr)
            xml = std::make_unique<juce::XmlElement> (*initial);
    }
    else
        xml = parseUntrustedXmlFile (fileFromPath (entry.path));

    juce::ValueTree tree;
    if (xml != nullptr)
    {
        xml->setTagName (xml->getTagName().toLowerCase());
        tree = juce::ValueTree::fromXml (*xml);
    }

    // Only the root tag decides: parameters the file lacks take their defaults.
    if (tree.getType().toString() != getStateType (ProductInfo::name))
    {
        showError ("Invalid preset");
        return false;
    }

    // Values that cannot be read take their defaults, as in a host state.
    defaultUnreadableParameterValues (tree, *parameterState);

    // The callback runs before the state goes live. ValueTree copies share their data, so changes
    // it makes to the tree end up in the state installed below.
    if (stateLoadCallback != nullptr && *stateLoadCallback)
        (*stateLoadCallback) (tree);

    {
        // The processing lock is taken before presetLock; code that nests the two must keep this
        // order or two threads can deadlock. currentPreset changes while both are held, and before
        // notify, which reads it.
        const juce::ScopedLock processing (processor.getProcessLock());
        parameterState->replaceState (tree);

        const juce::ScopedLock sl (presetLock);
        currentPreset = entry;
    }

    notify (false);
    processor.stateLoaded (true, isInitialPatch);
    return true;
}

// Does not wrap round: at index 0 this asks for -1, which matches nothing, and the result is
// false.
bool PresetManager::loadPreviousPreset()
{
    return loadPreset (getCurrentPresetIndex() - 1);
}

// Stops at the end of the list. From an unlisted preset, whose index is -1, it loads index 0.
bool PresetManager::loadNextPreset()
{
    return loadPreset (getCurrentPresetIndex() + 1);
}

bool PresetManager::loadRandomPreset()
{
    const auto count = getNumPresets();
    // nextInt needs a range above zero, so an empty list asks for index 0, which is then not
    // found. The preset already loaded can be drawn again.
    return loadPreset (count > 0 ? juce::Random::getSystemRandom().nextInt (count) : 0);
}

void PresetManager::setCurrentPresetByPath (const juce::String& path)
{
    // Changes which preset counts as current without loading its parameters or telling listeners.
    // An empty path matches the Initial Patch entry in the loop.
    const juce::ScopedLock sl (presetLock);

    for (const auto& preset : presets)
    {
        if (preset.path == path)
        {
            currentPreset = preset;
            return;
        }
    }

    // Reached with an empty path when no entry lacks a file: the first preset stands in, and with
    // an empty list the current one stays.
    if (path.isEmpty())
    {
        if (! presets.isEmpty())
            currentPreset = presets.getReference (0);
        return;
    }

    // Saved by another instance, or deleted since: it stays current under its own name, and
    // the next use of the list rescans (no file is touched here, inside a host's restore).
    PresetInfo unlisted;
    unlisted.name = juce::File::createFileWithoutCheckingPath (path).getFileNameWithoutExtension();
    unlisted.path = path;
    unlisted.preset_index = -1;
    currentPreset = unlisted;
    // The change counter starts at 1, so 0 can never equal it and rescanIfOutdated is bound to
    // scan.
    scannedLibraryChange = 0;
}

PresetInfo PresetManager::getPresetByIndex (int index) const
{
    {
        const juce::ScopedLock sl (presetLock);

        // Index 0 gives an answer even with an empty list, namely the current preset, and reports
        // no error.
        if (index == 0)
            return presets.isEmpty() ? currentPreset : presets.getReference (0);

        for (const auto& preset : presets)
            if (preset.preset_index == index)
                return preset;
    }

    // Reported after the lock is released, because on the message thread the toast code runs at
    // once, inside this call.
    if (toastManager == nullptr && ! toastSink)
        juce::Logger::writeToLog ("ERROR: Invalid preset to get by index: " + juce::String (index));
    else
        showError ("Invalid preset index: " + juce::String (index));

    return {};
}

PresetInfo PresetManager::getCurrentPreset() const
{
    const juce::ScopedLock sl (presetLock);
    return currentPreset;
}

PresetInfo PresetManager::getInitialPreset() const
{
    const juce::ScopedLock sl (presetLock);
    return presets.isEmpty() ? currentPreset : presets.getReference (0);
}

int PresetManager::getCurrentPresetIndex() const
{
    const juce::ScopedLock sl (presetLock);
    return currentPreset.preset_index;
}

juce::StringArray PresetManager::getAllCategories() const
{
    const juce::ScopedLock sl (presetLock);
    juce::StringArray all;

    for (const auto& preset : presets)
    {
        all.addArray (preset.categories);
        // Ignores case and keeps the first spelling met: "Bass" followed by "bass" leaves "Bass".
        // The result follows list order and is not sorted.
        all.removeDuplicates (true);
    }

    return all;
}

template <typename Predicate>
bool PresetManager::anyPreset (Predicate&& predicate) const
{
    // The predicate runs with presetLock held, so keep it short and free of callbacks.
    const juce::ScopedLock sl (presetLock);
    return std::any_of (presets.begin(), presets.end(), predicate);
}

bool PresetManager::presetExists (const juce::String& name) const
{
    const auto wanted = name.toLowerCase();
    return anyPreset ([&] (const PresetInfo& p) { return p.name.toLowerCase() == wanted; });
}

bool PresetManager::userPresetExists (const juce::String& name) const
{
    const auto wanted = name.toLowerCase();
    return anyPreset ([&] (const PresetInfo& p) { return ! p.factory && p.name.toLowerCase() == wanted; });
}

bool PresetManager::factoryPresetExists (const juce::String& name) const
{
    const auto wanted = name.toLowerCase();
    return anyPreset ([&] (const PresetInfo& p) { return p.factory && p.name.toLowerCase() == wanted; });
}

//==============================================================================
std::unique_ptr<juce::XmlElement> PresetManager::createPresetXml (const juce::String&, const juce::String& description,
                                                                  const juce::String& categories, const juce::String& author)
{
    // The name parameter is unused because a preset takes its name from its file. The processor is
    // told before the copy is made, and modifyPresetState then works on that copy, not on the live
    // state.
    processor.aboutToSaveState (true, false);

    juce::ValueTree copy;
    {
        // A load on another thread replaces the state under the processing lock; holding
        // it here keeps the copy from mixing two presets.
        const juce::ScopedLock processing (processor.getProcessLock());
        copy = processor.copyParameterState();
    }

    processor.modifyPresetState (copy, false);

    auto xml = copy.createXml();
    if (xml == nullptr)
        return nullptr;

    xml->removeAttribute ("preset_path");
    // These attributes become properties of the root node when the file is read, which is where
    // scanPresetFolder picks them up for the list.
    xml->setAttribute ("author", author);
    xml->setAttribute ("description", description);
    xml->setAttribute ("categories", categories);
    return xml;
}

// "Warm Pad" passes; "a/b", "C:x", "up..down", ".pad" and a name of blanks do not. A leading dot
// is refused because collectPresetFiles skips hidden files, so the saved preset would not be
// listed.
bool PresetManager::isUsablePresetName (const juce::String& name)
{
    return name.trim().isNotEmpty()
        && ! name.containsAnyOf ("/\\:")
        && ! name.contains ("..")
        && ! name.startsWithChar ('.');
}

// Writes to a temporary file, checks it, and replaces the target as the last step. A failure
// before that step returns false and leaves an existing preset as it was.
bool PresetManager::writePresetText (const juce::File& target, const juce::String& text) const
{
    if (target == juce::File())
        return false;

    // Reducing to "\n" first keeps an existing "\r\n" from turning into "\r\r\n". The byte count
    // must be taken from the converted text, since it is also the size expected when reading back.
    const auto content = text.replace ("\r\n", "\n").replace ("\n", "\r\n");
    const auto numBytes = content.getNumBytesAsUTF8();

    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);

    {
        // The inner block closes the stream before the file is read back and moved; on Windows an
        // open file can block the replacement.
        auto stream = openOutputStream ? openOutputStream (temporary.getFile())
                                       : std::make_unique<juce::FileOutputStream> (temporary.getFile());
        if (stream == nullptr)
            return false;

        // openOutputStream may supply another kind of stream. The checks that need a file stream
        // are then skipped, and the comparison below still covers the result.
        auto* fileStream = dynamic_cast<juce::FileOutputStream*> (stream.get());

        if (fileStream != nullptr && fileStream->failedToOpen())
            return false;

        if (! stream->write (content.toRawUTF8(), numBytes))
            return false;

        stream->flush();

        if (fileStream != nullptr && fileStream->getStatus().failed())
            return false;
    }

    // Compares size and bytes with what was meant to be written, which catches a short or altered
    // write that the stream did not report.
    juce::MemoryBlock written;
    if (! temporary.getFile().loadFileAsData (written)
        || written.getSize() != numBytes
        || std::memcmp (written.getData(), content.toRawUTF8(), numBytes) != 0)
        return false;

    return temporary.overwriteTargetFileWithTemporary();
}

void PresetManager::savePreset (PresetSaveRequest request)
{
    // The state is captured before the overwrite question, so the file holds the sound as it was
    // when saving was asked for.
    auto xml = createPresetXml (request.name, request.description, request.categories, request.author);

    // The name comes from outside: it may only name a file directly inside the user folder.
    const auto root = fileFromPath (userRoot);
    juce::File target;

    if (root != juce::File() && isUsablePresetName (request.name))
        target = root.getChildFile (request.name + presetExtension);

    // The parent check backs up the name rules: a target that does not lie directly in the user
    // folder is refused even if its name passed. A null target means an unknown root or an
    // unusable name.
    if (target == juce::File() || target.getParentDirectory() != root)
    {
        showError ("Unable to create a suitable preset file");
        return;
    }

    if (target.existsAsFile())
    {
        const juce::String title ("Overwite Preset?");
        const juce::String message ("A preset already exists with that name. Would you like to overwrite it?");

        // Given no callback, the native box is modal and returns the answer directly.
        // confirmOverwrite replaces it when set.
        const bool overwrite = confirmOverwrite
                                 ? confirmOverwrite (title, message)
                                 : juce::NativeMessageBox::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon,
                                                                            title, message, nullptr, nullptr);
        if (! overwrite)
            return;
    }

    if (xml == nullptr || ! writePresetText (target, xml->toString()))
    {
        showError ("Couldn't save preset!");
        return;
    }

    finishSave (target, request.author);
}

// Shared last part of both ways of saving; call it once the file is in place. The rescan must come
// before the search for the new path, because the new entry gets its index there.
void PresetManager::finishSave (const juce::File& written, const juce::String& author)
{
    processor.stateSaved (true, false);
    processor.refreshHostPrograms();
    // Raises the counter and scans under the new number, so this manager is up to date while the
    // others find theirs behind.
    rescan (++libraryChanges());
    {
        const juce::ScopedLock sl (presetLock);
        const auto path = written.getFullPathName();

        // A file chosen outside the scanned folders is not in the list, so the current preset
        // stays what it was.
        for (const auto& preset : presets)
        {
            if (preset.path == path)
            {
                currentPreset = preset;
                break;
            }
        }
    }
    processor.refreshHostPrograms();
    showSuccess ("Preset saved");
    notify (true);

    auto& settings = processor.getSettingsFile();
    settings.setValue ("preset_author_name", author);
    settings.saveIfNeeded();
}

// A true result means that the folder exists; missing write access is reported to the user but
// does not change the result.
bool PresetManager::ensureUserPresetFolder()
{
    const auto root = fileFromPath (userRoot);

    if (root != juce::File() && root.exists())
    {
        if (! root.hasWriteAccess())
            showError ("Unable to write to user preset folder: " + userRoot);

        return true;
    }

    juce::Logger::writeToLog ("Creating user preset folder: " + userRoot);

    const auto result = root != juce::File() ? root.createDirectory()
                                             : juce::Result::fail ("no application-data folder");
    if (result.wasOk())
        return true;

    showError ("Unable to create user preset folder: " + result.getErrorMessage());

    // Looks further up for the cause. With maker/product/Presets, the product folder is one level
    // above the root and the maker folder two.
    if (root != juce::File())
    {
        const auto productFolder = root.getParentDirectory();
        const auto makerFolder = productFolder.getParentDirectory();

        if (! makerFolder.hasWriteAccess())
            showError ("No permission to write to top-level presets folder: " + makerFolder.getFullPathName());

        if (productFolder.exists() && ! productFolder.hasWriteAccess())
            showError ("No permission to write to exisitng Tarsik preset folder: " + productFolder.getFullPathName());
    }

    return false;
}

// Stores the present state as what Initial Patch loads. Until this has run, loading that entry
// ends in the "Invalid preset" error.
void PresetManager::captureInitialState()
{
    processor.aboutToSaveState (true, true);

    juce::ValueTree copy;
    {
        const juce::ScopedLock processing (processor.getProcessLock());
        copy = processor.copyParameterState();
    }

    processor.modifyPresetState (copy, true);
    std::shared_ptr<juce::XmlElement> xml (copy.createXml());

    {
        const juce::ScopedLock sl (presetLock);
        initialState = std::move (xml);
    }

    processor.stateSaved (true, true);
}

//==============================================================================
juce::PopupMenu PresetManager::getPresetMenu() const
{
    const auto tree = getPresetTree();
    // These types are what folderType makes of "Factory" and "User", so renaming either root in
    // rescan means changing them here too.
    const auto factory = tree.getChildWithName ("f_factory");
    const auto user = tree.getChildWithName ("f_user");

    if (! factory.isValid() || ! user.isValid())
        return {};

    auto menu = addFolderToMenu (factory);
    menu.addSeparator();
    menu.addSubMenu ("User", addFolderToMenu (user), true);
    return menu;
}

juce::PopupMenu PresetManager::addFolderToMenu (const juce::ValueTree& folder) const
{
    juce::PopupMenu menu;

    for (const auto& child : folder)
    {
        // Item ids are the preset index plus one, because a popup menu uses 0 for "nothing
        // chosen". Index 0 gets id 1, and code that handles the choice must subtract one again.
        if (child.hasType (presetType))
            menu.addItem ((int) child.getProperty ("preset_index") + 1, child.getProperty ("name").toString(), true, false);
        else
            menu.addSubMenu (child.getProperty ("folder_name").toString(), addFolderToMenu (child), true);
    }

    return menu;
}

//==============================================================================
std::unique_ptr<juce::FileChooser> PresetManager::launchSaveChooser (const juce::File& startingFile) const
{
    return std::make_unique<juce::FileChooser> ("Choose the location to save...", startingFile, "*.tpre", true);
}

void PresetManager::savePresetAs (const juce::String& name, const juce::String& description,
                                  const juce::String& categories, const juce::String& author)
{
    auto xml = createPresetXml (name, description, categories, author);

    auto startingFile = fileFromPath (userRoot);
    if (startingFile != juce::File() && isUsablePresetName (name))
        startingFile = startingFile.getChildFile (name);

    // The chooser is kept in a member because it must outlive this call while its window is open.
    // Starting another save replaces it.
    fileChooser = launchSaveChooser (startingFile);

    // Text is taken now, so edits made while the window is open do not reach the file. An empty
    // string marks a failed capture and is reported by writePresetFile.
    const auto text = xml != nullptr ? xml->toString() : juce::String();
    const auto flags = juce::FileBrowserComponent::saveMode
                     | juce::FileBrowserComponent::canSelectFiles
                     | juce::FileBrowserComponent::warnAboutOverwriting;

    // Holds a weak reference, so a choice made after the manager has gone is dropped.
    auto completion = [manager = self, text, author] (const juce::File& chosen)
    {
        if (auto* m = manager.get())
            m->writePresetFile (text, author, chosen);
    };

    if (launchChooser)
        launchChooser (*fileChooser, flags, std::move (completion));
    else
        fileChooser->launchAsync (flags, [completion] (const juce::FileChooser& chooser) { completion (chooser.getResult()); });
}

void PresetManager::writePresetFile (const juce::String& presetText, const juce::String& author, const juce::File& chosen)
{
    // A cancelled chooser gives the null File, which ends the save without a message.
    if (chosen == juce::File())
        return;

    if (presetText.isEmpty() || ! writePresetText (chosen, presetText))
    {
        showError ("Couldn't save preset!");
        return;
    }

    finishSave (chosen, author);
}

//==============================================================================
void PresetManager::addListener (Listener* listener)
{
    // Registering a listener twice still gives it one call per event.
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void PresetManager::removeListener (Listener* listener)
{
    listeners.removeFirstMatchingValue (listener);
}

void PresetManager::notify (bool saved)
{
    // The preset is copied now, so a posted notification describes this load or save even if
    // another follows before it is delivered.
    const auto preset = getCurrentPreset();
    onMessageThread (self, [saved, preset] (PresetManager& m)
    {
        m.callListeners ([saved, &preset] (Listener& l) { saved ? l.presetSaved (preset) : l.presetLoaded (preset); });
    });
}

template <typename Call>
void PresetManager::callListeners (Call&& call)
{
    // In registration order; a listener removed during the round is not called afterwards.
    const auto round = listeners;

    // The loop runs over a copy because a callback may add or remove listeners. The check against
    // the live list avoids calling one that was removed, and perhaps deleted, during the round;
    // one added meanwhile waits for the next.
    for (auto* listener : round)
        if (listeners.contains (listener))
            call (*listener);
}

void PresetManager::showError (const juce::String& message) const
{
    showToast (true, message);
}

void PresetManager::showSuccess (const juce::String& message) const
{
    showToast (false, message);
}

void PresetManager::showToast (bool isError, const juce::String& message) const
{
    // With neither a sink nor a toast manager the message goes to the log, on the calling thread.
    if (! toastSink && toastManager == nullptr)
    {
        juce::Logger::writeToLog (isError ? "ERROR: " + message : message);
        return;
    }

    onMessageThread (self, [isError, message] (PresetManager& m)
    {
        // The sink takes precedence when both are set. The toast manager is used without a null
        // check because the test above ruled out having neither.
        if (m.toastSink)
            m.toastSink (isError, message);
        else if (isError)
            m.toastManager->showError (message);
        else
            m.toastManager->showSuccess (message);
    });
}
} // namespace tarsik
