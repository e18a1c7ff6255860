/*
 * Handles the host side of a plug-in around its audio code. Parameters have to be registered
 * before initialiseState, which builds the state tree and one report record per parameter.
 * processLock keeps saving, restoring, settling and catching up on parameter changes apart, while
 * atomic flags hand work from other threads to the start of the next processBlock. A restore
 * checks and repairs the XML, swaps the tree in and marks the parameters that the next block must
 * settle with the host. Two thread-local pointers let callbacks recognise echoes of the
 * processor's own calls.
 */
#include "framework/processor/TarsikProcessor.h"
#include "framework/processor/TarsikParameter.h"
#include "framework/processor/UntrustedXml.h"

#include <utility>

namespace tarsik
{
//==============================================================================
TarsikProcessor::SharedLogger::SharedLogger()
{
    juce::Logger::setCurrentLogger (this);
}

TarsikProcessor::SharedLogger::~SharedLogger()
{
    // Another logger may have been installed since; that one is left in place.
    if (juce::Logger::getCurrentLogger() == this)
        juce::Logger::setCurrentLogger (nullptr);
}

std::shared_ptr<TarsikProcessor::SharedLogger> TarsikProcessor::SharedLogger::getInstance()
{
    static SharedInstance<SharedLogger> holder;
    return holder.get();
}

//==============================================================================
std::function<juce::uint32()>& TarsikProcessor::millisecondClock()
{
    // Returned by reference, so assigning to it changes the clock for every processor in the
    // build.
    static std::function<juce::uint32()> clock = [] { return juce::Time::getMillisecondCounter(); };
    return clock;
}

// PresetManager receives the address of stateLoadCallback before that member is constructed, so
// its constructor may keep the pointer but not call through it.
TarsikProcessor::TarsikProcessor (const BusesProperties& buses)
    : juce::AudioProcessor (buses),
      parameterState (*this, nullptr),
      presetManager (*this, &stateLoadCallback, &toastManager),
      sharedLogger (SharedLogger::getInstance()),
      updateChecker (wrapperType != wrapperType_Undefined ? wrapperType : juce::PluginHostType::getPluginLoadedAs())
{
    toastManager.setAlwaysOnTop (true);
}

TarsikProcessor::~TarsikProcessor()
{
    holdMessageThreadWhileDeleted();
    // The listener is a member and dies before the AudioProcessor base that points to it, so it
    // has to be unregistered here.
    removeListener (&hostReportListener);

    for (const auto& id : listenedParameterIds)
        parameterState.removeParameterListener (id, this);
}

void TarsikProcessor::holdMessageThreadWhileDeleted()
{
    // The plug-in's destructor normally gets here first; the base destructor's own call then finds
    // the hold in place and does nothing.
    if (! deletionHold.has_value())
        deletionHold.emplace (wrapperType);
}

//==============================================================================
void TarsikProcessor::modifyPresetState (juce::ValueTree&, bool) {}
void TarsikProcessor::aboutToSaveState (bool, bool) {}
void TarsikProcessor::aboutToLoadState (bool, bool) {}
void TarsikProcessor::stateSaved (bool, bool) {}
void TarsikProcessor::stateLoaded (bool, bool) {}
void TarsikProcessor::parameterChanged (const juce::String&, float) {}

const juce::String TarsikProcessor::getName() const
{
    return ProductInfo::name;
}

void TarsikProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Counted before anything else, so that reports made while settling below already carry this
    // block's number.
    ++blockCount;

    // The flag is cleared before the work, so one raised meanwhile survives to the next block.
    // Settling goes first, so that the deferred changes below read the settled values.
    if (anyToSettle.exchange (false))
        settleRestoredParameters();

    if (anyDeferredChange.exchange (false))
        applyDeferredParameterChanges();

    // processLock is not held at this point: both steps above release it when they return.
    processAudioBlock (buffer, midi);
}

//==============================================================================
TarsikProcessor::ScopedParameterChange::ScopedParameterChange (TarsikProcessor& processor, const juce::String& parameterId)
    : lock (processor.processLock)
{
    // The lock is re-entrant, so a change made by the thread that already holds it, such as a
    // restore setting parameters, counts as held and is not deferred.
    if (! lock.isLocked())
        processor.deferParameterChange (parameterId);
}

void TarsikProcessor::deferParameterChange (const juce::String& parameterId) noexcept
{
    // The index also addresses deferredChanges, because addParameter appends to both lists
    // together. Ids without a listener are dropped.
    const auto index = listenedParameterIds.indexOf (parameterId);
    if (index < 0)
        return;

    // The slot is set before the common flag. The other way round, a block could clear the flag,
    // find the slot still empty and leave the change waiting for a later deferral.
    deferredChanges[(size_t) index] = true;
    anyDeferredChange = true;
}

void TarsikProcessor::applyDeferredParameterChanges()
{
    const juce::ScopedLock sl (processLock);

    // Each slot is cleared before its value is read, so a change arriving in between is applied
    // again, not lost. Several changes to one parameter collapse into a single call with the
    // latest value.
    for (int i = 0; i < listenedParameterIds.size(); ++i)
        if (deferredChanges[(size_t) i].exchange (false))
            if (auto* value = parameterState.getRawParameterValue (listenedParameterIds[i]))
                parameterChanged (listenedParameterIds[i], value->load());
}

//==============================================================================
void TarsikProcessor::HostReportListener::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float)
{
    // A restore's own reports do not count: the VST3 wrapper drops them, the others hand
    // them over at once.
    if (restoringOnThisThread() == &owner || ! juce::isPositiveAndBelow (index, (int) owner.hostReports.size()))
        return;

    // The value is stored before the block number, so a reader that sees the new number also finds
    // a value at least as recent.
    auto& report = owner.hostReports[(size_t) index];
    report.value = owner.getParameters().getUnchecked (index)->getValue();
    report.block = owner.blockCount.load();
}

void TarsikProcessor::noteReportsOnTheirWay()
{
    // A report made before the previous block started has reached the host at its end.
    const auto now = blockCount.load();

    for (auto& report : hostReports)
    {
        const auto block = report.block.load();
        // With now at 10, reports from blocks 9 and 10 are marked and one from block 8 is not. The
        // test for never is needed before the first block: 0 - (-1) is 1 and would pass as recent.
        if (block != HostReport::never && now - block <= 1)
        {
            report.beforeRestore = report.value.load();
            report.toSettle = true;
        }
    }
}

void TarsikProcessor::noteRestoredValues()
{
    // Keeps a handle to the same underlying tree, not a copy: settleRestoredParameters compares
    // identity to see whether the state was replaced since.
    restoredTree = parameterState.state;

    bool anyOnItsWay = false;
    for (int i = 0; i < (int) hostReports.size(); ++i)
    {
        auto& report = hostReports[(size_t) i];
        if (report.toSettle.load())
        {
            // Read back from the parameter and not from the tree, so it is the normalised value
            // the parameter really took.
            report.restored = getParameters().getUnchecked (i)->getValue();
            anyOnItsWay = true;
        }
    }

    if (anyOnItsWay)
        anyToSettle = true;
}

void TarsikProcessor::settleRestoredParameters()
{
    const juce::ScopedLock sl (processLock);
    const auto presetLoadedSince = ! (parameterState.state == restoredTree);

    for (int i = 0; i < (int) hostReports.size(); ++i)
    {
        auto& report = hostReports[(size_t) i];
        // The exchange stands first so that the mark is cleared even when a newer preset makes
        // settling pointless.
        if (! report.toSettle.exchange (false) || presetLoadedSince)
            continue;

        const auto before = report.beforeRestore.load(), restored = report.restored.load();
        if (before == restored)
            continue;

        auto* parameter = getParameters().getUnchecked (i);
        const auto now = parameter->getValue();

        // Say the host was told 0.2 and the restore set 0.7. If the parameter is at 0.2 again, the
        // host handed back the old value and 0.7 is set anew. If it is at 0.7, or has moved on to
        // 0.5, that value stays and is only reported again.
        if (now == before)
            parameter->setValueNotifyingHost (restored);
        else
            parameter->sendValueChangedMessageToListeners (now);
    }
}

//==============================================================================
void TarsikProcessor::addParameter (const juce::String& id, const juce::String& name,
                                    juce::NormalisableRange<float> range, float defaultValue,
                                    ValueToText valueToText, TextToValue textToValue, bool listen)
{
    parameterState.createAndAddParameter (std::make_unique<TarsikParameter> (
        juce::ParameterID { id, 1 }, name, range, defaultValue, std::move (valueToText), std::move (textToValue)));

    if (listen)
    {
        // These three steps belong together: the position of an id in listenedParameterIds is the
        // position of its flag. A deque holds the flags because atomics cannot be moved when a
        // container grows.
        parameterState.addParameterListener (id, this);
        listenedParameterIds.add (id);
        deferredChanges.emplace_back (false);
    }
}

namespace
{
juce::String decimalText (float value, int decimals, const juce::String& suffix)
{
    // A value of 2.6 with the suffix " dB" reads "2.60 dB" at two decimals and "3 dB" at none.
    if (decimals > 0)
        return juce::String (value, decimals) + suffix;

    return juce::String (juce::roundToInt (value)) + suffix;
}

// Reads a choice's own text back as its index, so that shown texts round-trip;
// any other text is read as a number.
TarsikProcessor::TextToValue choiceTextToValue (const juce::StringArray& choices)
{
    return [choices] (const juce::String& text)
    {
        // Matching ignores case and comes before number reading, so with the choices "2", "4" and
        // "8" the text "4" gives index 1, not the value 4.
        const auto index = choices.indexOf (text.trim(), true);
        return index >= 0 ? (float) index : readTypedNumber (text);
    };
}
} // namespace

void TarsikProcessor::addChoiceParameter (const juce::String& id, const juce::String& name,
                                          const juce::StringArray& choices, int defaultIndex)
{
    // The interval of 0 leaves the range continuous, so the value can lie between indices and is
    // rounded for its text: with three choices the range is 0 to 2, and 1.4 shows the second.
    addParameter (id, name, { 0.0f, (float) (choices.size() - 1), 0.0f, 1.0f }, (float) defaultIndex,
                  [choices] (float v) { return choices[juce::roundToInt (v)]; }, choiceTextToValue (choices), true);
}

void TarsikProcessor::addSkewedFloatParameter (const juce::String& id, const juce::String& name,
                                               float min, float max, float defaultValue, float skew,
                                               const juce::String& suffix, int decimals)
{
    // A skew below 1 spreads out the low end: for 0 to 100 with a skew of 0.5, the middle position
    // gives 0.5 squared, or 25.
    addParameter (id, name, { min, max, 0.0f, skew }, defaultValue,
                  [suffix, decimals] (float v) { return decimalText (v, decimals, suffix); }, {}, true);
}

void TarsikProcessor::addFloatParameter (const juce::String& id, const juce::String& name,
                                         float min, float max, float defaultValue,
                                         const juce::String& suffix, int decimals)
{
    addSkewedFloatParameter (id, name, min, max, defaultValue, 1.0f, suffix, decimals);
}

void TarsikProcessor::addCustomFloatParameter (const juce::String& id, const juce::String& name,
                                               float min, float max, float defaultValue,
                                               ValueToText valueToText, bool listen)
{
    addParameter (id, name, { min, max, 0.0f, 1.0f }, defaultValue, std::move (valueToText), {}, listen);
}

void TarsikProcessor::addBoolParameter (const juce::String& id, const juce::String& name,
                                        const juce::String& offText, const juce::String& onText,
                                        bool defaultValue, bool listen)
{
    // Rounds as getBoolParameterValue does, so the text shown and the state the code acts on
    // agree. The off text must stay first in the list, since its index is the value.
    addParameter (id, name, { 0.0f, 1.0f, 0.0f, 1.0f }, defaultValue ? 1.0f : 0.0f,
                  [offText, onText] (float v) { return juce::roundToInt (v) != 0 ? onText : offText; },
                  choiceTextToValue ({ offText, onText }), listen);
}

juce::ValueTree TarsikProcessor::copyParameterState()
{
    auto copy = parameterState.copyState();

    for (auto* parameter : getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        auto* value = ranged != nullptr ? parameterState.getRawParameterValue (ranged->getParameterID()) : nullptr;
        if (value == nullptr)
            continue;

        juce::ValueTree first;
        for (int i = 0; i < copy.getNumChildren(); ++i)
        {
            auto child = copy.getChild (i);
            if (! child.hasType ("PARAM") || child.getProperty ("id").toString() != ranged->getParameterID())
                continue;

            // Removal moves the later children down by one, so the index steps back to visit the
            // one that slid into this place. Which duplicate survives does not matter, as its
            // value is overwritten below.
            if (first.isValid())
                copy.removeChild (i--, nullptr);
            else
                first = child;
        }

        if (! first.isValid())
        {
            first = juce::ValueTree ("PARAM");
            first.setProperty ("id", ranged->getParameterID(), nullptr);
            copy.appendChild (first, nullptr);
        }

        // The value is in the parameter's own units, not normalised. Children that match no
        // parameter stay in the copy untouched.
        first.setProperty ("value", value->load(), nullptr);
    }

    return copy;
}

bool TarsikProcessor::getBoolParameterValue (const juce::String& id) const
{
    if (auto* raw = parameterState.getRawParameterValue (id))
        return juce::roundToInt (raw->load()) != 0;

    return false;
}

juce::dsp::ProcessSpec TarsikProcessor::getProcessSpec (double sampleRate, int maximumBlockSize) const
{
    const auto* output = getBus (false, 0);
    return { sampleRate, (juce::uint32) maximumBlockSize,
             (juce::uint32) (output != nullptr ? output->getNumberOfChannels() : 0) };
}

//==============================================================================
void TarsikProcessor::initialiseState()
{
    // setStateInformation accepts a block only if its root tag matches this type, ignoring case.
    parameterState.state = juce::ValueTree (juce::Identifier (ProductInfo::getStateType()));
    parameterState.state.setProperty ("version", ProductInfo::version, nullptr);

    presetManager.captureInitialState();

    if (! presetManager.factoryPresetsFound)
        toastManager.showError ("No factory presets found! Please reinstall the plugin.");

    // Gives the plug-in its starting values, in real units, for every ranged parameter, including
    // those registered without a listener.
    for (auto* parameter : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            parameterChanged (ranged->getParameterID(), ranged->convertFrom0to1 (ranged->getValue()));

    // Has to be complete before the listener is added below, since reports are looked up here by
    // parameter index and any index past the end is ignored.
    for (int i = 0; i < getParameters().size(); ++i)
        hostReports.emplace_back();

    addListener (&hostReportListener);
}

bool TarsikProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (layouts.inputBuses.isEmpty() || layouts.outputBuses.isEmpty())
        return false;

    const auto& mainIn = layouts.getMainInputChannelSet();
    const auto& mainOut = layouts.getMainOutputChannelSet();

    // Allows mono to mono and stereo to stereo, but not mono to stereo. Two disabled buses would
    // also be equal with size 0, hence the last test.
    return mainIn.size() <= 2
        && mainOut.size() <= 2
        && mainIn == mainOut
        && ! mainIn.isDisabled();
}

//==============================================================================
// The host asks for its program list on its own threads, never the audio thread: presets
// saved by other instances are listed from here on.
int TarsikProcessor::getNumPrograms()
{
    presetManager.rescanIfOutdated();

    // Hosts expect at least one program.
    return juce::jmax (1, presetManager.getNumPresets());
}

int TarsikProcessor::getCurrentProgram()
{
    presetManager.rescanIfOutdated();

    // A preset the list lacks (its file was deleted) has no program of its own.
    return juce::jmax (0, presetManager.getCurrentPresetIndex());
}

const juce::String TarsikProcessor::getProgramName (int index)
{
    presetManager.rescanIfOutdated();
    return presetManager.getPresetByIndex (index).name;
}

bool TarsikProcessor::isProgramChangeAllowed() const
{
    const auto now = millisecondClock()();
    const auto restored = lastStateRestoreTime.load();

    // Unsigned subtraction survives the clock's wrap: restored at 4294967000 and asked at 500, the
    // difference is 796 ms, so the change is still refused. At exactly 1000 ms it is allowed.
    return restored == noRestoreYet || (juce::uint32) (now - (juce::uint32) restored) >= programChangePauseMs;
}

void TarsikProcessor::setCurrentProgram (int index)
{
    // Hosts change the program right after restoring a project: the restored state wins.
    if (! isProgramChangeAllowed() || refreshingHostOnThisThread() == this)
        return;

    presetManager.loadPreset (index);
}

const TarsikProcessor*& TarsikProcessor::refreshingHostOnThisThread()
{
    // One pointer per thread, so a program change arriving on another thread during a refresh is
    // not taken for an echo.
    static thread_local const TarsikProcessor* refreshing = nullptr;
    return refreshing;
}

const TarsikProcessor*& TarsikProcessor::restoringOnThisThread()
{
    static thread_local const TarsikProcessor* restoring = nullptr;
    return restoring;
}

void TarsikProcessor::refreshHostPrograms()
{
    auto& refreshing = refreshingHostOnThisThread();
    // The previous pointer is put back afterwards, so a refresh nested inside another processor's
    // leaves the outer one marked.
    const auto* const outer = std::exchange (refreshing, this);
    updateHostDisplay();
    refreshing = outer;
}

void TarsikProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const juce::ScopedLock sl (processLock);

    if (! parameterState.state.isValid())
        return;

    aboutToSaveState (false, false);

    auto copy = copyParameterState();
    // Both properties go into the copy only. The version is rewritten because a restored tree may
    // still carry the one it was saved with.
    copy.setProperty ("preset_path", presetManager.getCurrentPreset().path, nullptr);
    copy.setProperty ("version", ProductInfo::version, nullptr);

    if (auto xml = copy.createXml())
        copyXmlToBinary (*xml, destData);

    stateSaved (false, false);
}

std::unique_ptr<juce::XmlElement> TarsikProcessor::readStateXml (const void* data, int sizeInBytes)
{
    // Must equal the number copyXmlToBinary writes. The block holds 4 bytes of this, 4 of length,
    // then the text, so 9 bytes is the least that can contain any.
    constexpr juce::uint32 magic = 0x21324356;

    if (data == nullptr || sizeInBytes < 9 || juce::ByteOrder::littleEndianInt (data) != magic)
        return {};

    // Read as signed, so a length above the 31-bit range turns negative and is refused below.
    const auto length = (juce::int32) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (length <= 0)
        return {};

    // A 100-byte block that claims 500 bytes of text yields 92.
    const auto numBytes = (size_t) juce::jmin (length, sizeInBytes - 8);

    // A copy with zero bytes after it, so that decoding a sequence cut at the end of
    // the block never reads past it.
    juce::MemoryBlock text (numBytes + 4, true);
    text.copyFrom (juce::addBytesToPointer (data, 8), 0, numBytes);

    const auto* start = static_cast<const char*> (text.getData());
    const juce::String xmlText (juce::CharPointer_UTF8 (start), juce::CharPointer_UTF8 (start + numBytes));

    return parseUntrustedXml (xmlText);
}

void TarsikProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const juce::ScopedLock sl (processLock);

    // Stamped before the block is checked, so a refused block starts the program-change pause too.
    lastStateRestoreTime = (juce::int64) millisecondClock()();

    auto xml = readStateXml (data, sizeInBytes);
    if (xml == nullptr)
        return;

    xml->setTagName (xml->getTagName().toLowerCase());

    if (xml->getTagName() != ProductInfo::getStateType().toLowerCase())
        return;

    // Reached only once the block is accepted, so each call is followed by stateLoaded at the end.
    aboutToLoadState (false, false);

    auto tree = juce::ValueTree::fromXml (*xml);

    // A value that is not a finite number would reach the signal path as NaN, and one with
    // an overlong exponent would overflow the number reader: such a parameter takes its
    // default instead.
    defaultUnreadableParameterValues (tree, parameterState);

    // The callback gets a handle to this same tree, so its edits are part of what is restored,
    // including the preset path read next.
    if (stateLoadCallback)
        stateLoadCallback (tree);

    const auto presetPath = tree.getProperty ("preset_path").toString();
    tree.removeProperty ("preset_path", nullptr);

    // Has to precede noteRestoredValues, which records restored values only for parameters marked
    // here.
    noteReportsOnTheirWay();

    {
        auto& restoring = restoringOnThisThread();
        const auto* const outer = std::exchange (restoring, this);
        parameterState.replaceState (tree);
        restoring = outer;
    }
    noteRestoredValues();

    presetManager.setCurrentPresetByPath (presetPath);

    stateLoaded (false, false);
}
} // namespace tarsik
