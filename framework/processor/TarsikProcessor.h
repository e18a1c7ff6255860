#pragma once

#include "framework/presets/PresetManager.h"
#include "framework/processor/ProductInfo.h"
#include "framework/processor/MessageThreadHold.h"
#include "framework/processor/SettingsFile.h"
#include "framework/processor/SharedInstance.h"
#include "framework/processor/TarsikLogger.h"
#include "framework/processor/UpdateChecker.h"
#include "kit/controls/ToastManager.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace tarsik
{
/** The framework's base of a plug-in processor: parameter state, presets, settings,
    logger share and update check, host state and host programs, and the per-block
    forward to the plug-in. */
class TarsikProcessor : public juce::AudioProcessor,
                        public juce::AudioProcessorValueTreeState::Listener
{
public:
    /** The one logger of a loaded build, JUCE's current logger while it lives. */
    class SharedLogger : public TarsikLogger
    {
    public:
        SharedLogger();
        ~SharedLogger() override;

        static std::shared_ptr<SharedLogger> getInstance();
    };

    using ValueToText = std::function<juce::String (float)>;
    using TextToValue = std::function<float (const juce::String&)>;

    explicit TarsikProcessor (const BusesProperties& buses);
    ~TarsikProcessor() override;

    //==============================================================================
    // State hooks, empty in the base.
    virtual void modifyPresetState (juce::ValueTree& state, bool isDefaultState);
    virtual void aboutToSaveState (bool forPreset, bool isDefaultState);
    virtual void aboutToLoadState (bool fromPreset, bool isInitialPatch);
    virtual void stateSaved (bool forPreset, bool isDefaultState);
    virtual void stateLoaded (bool fromPreset, bool isInitialPatch);

    /** The plug-in's per-block work. */
    virtual void processAudioBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) = 0;

    //==============================================================================
    const juce::String getName() const override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;

    /** Tells the host that the presets or the current preset changed (updateHostDisplay with
        the default details). JUCE's VST3 wrapper answers by setting its program parameter to
        the current preset, and that parameter's range stays what it was when the instance was
        made: for a preset past its end, the wrapper would choose the last program it knows.
        Program changes made on this thread while the host hears of the change are such
        echoes, and are ignored. */
    void refreshHostPrograms();
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void parameterChanged (const juce::String& parameterID, float newValue) override;

    //==============================================================================
    juce::AudioProcessorValueTreeState& getParameterState() noexcept { return parameterState; }
    tovi::ToastManager& getToastManager() noexcept { return toastManager; }
    PresetManager& getPresetManager() noexcept { return presetManager; }
    SettingsFile& getSettingsFile() noexcept { return settingsFile; }
    juce::CriticalSection& getProcessLock() noexcept { return processLock; }

    bool isEditorOpen() const noexcept { return openEditorCount.load() > 0; }
    void editorOpened() noexcept { ++openEditorCount; }
    void editorClosed() noexcept { --openEditorCount; }

    const juce::StringArray& getListenedParameterIds() const noexcept { return listenedParameterIds; }

    /** A deep copy of the parameter state with every parameter's current value written
        into one PARAM child per parameter id. The parameter state only writes values that
        changed since its tree was replaced, so a copy alone can miss values or hold stale
        ones (a restored tree without a value, or with one id twice); saved states and
        presets are made from this. */
    juce::ValueTree copyParameterState();

    bool getBoolParameterValue (const juce::String& id) const;
    juce::dsp::ProcessSpec getProcessSpec (double sampleRate, int maximumBlockSize) const;

    /** The clock of the program-change pause after a state restore (milliseconds,
        wrapping 32-bit); replaceable for tests. */
    static std::function<juce::uint32()>& millisecondClock();

    /** Host program changes this soon after a state restore are ignored. */
    static constexpr juce::uint32 programChangePauseMs = 1000;

    /** False within programChangePauseMs after the last setStateInformation call. */
    bool isProgramChangeAllowed() const;


    /** Reads a state block: at least 9 bytes, the magic number, a positive length and
        then that much UTF-8 XML text (cut at the end of the block). Null for anything
        else, including text that does not parse or that parseUntrustedXml refuses. */
    static std::unique_ptr<juce::XmlElement> readStateXml (const void* data, int sizeInBytes);

    /** Held by a parameter listener for the length of one change. JUCE calls parameter
        listeners with the parameter's own lock held, while a state restore holds the
        processing lock and then sets parameters: waiting for the processing lock here
        could deadlock the two. So when another thread holds it (a block, a restore),
        the change is not waited for but applied, with the parameter's latest value, at
        the start of the next block.

            const ScopedParameterChange change (*this, id);
            if (! change.isHeld())
                return;
    */
    class ScopedParameterChange
    {
    public:
        ScopedParameterChange (TarsikProcessor& processor, const juce::String& parameterId);
        bool isHeld() const noexcept { return lock.isLocked(); }

    private:
        const juce::ScopedTryLock lock;
        JUCE_DECLARE_NON_COPYABLE (ScopedParameterChange)
    };

protected:
    void addParameter (const juce::String& id, const juce::String& name,
                       juce::NormalisableRange<float> range, float defaultValue,
                       ValueToText valueToText, TextToValue textToValue, bool listen);
    void addChoiceParameter (const juce::String& id, const juce::String& name,
                             const juce::StringArray& choices, int defaultIndex);
    void addSkewedFloatParameter (const juce::String& id, const juce::String& name,
                                  float min, float max, float defaultValue, float skew,
                                  const juce::String& suffix, int decimals);
    void addFloatParameter (const juce::String& id, const juce::String& name,
                            float min, float max, float defaultValue,
                            const juce::String& suffix, int decimals);
    void addCustomFloatParameter (const juce::String& id, const juce::String& name,
                                  float min, float max, float defaultValue,
                                  ValueToText valueToText, bool listen);
    void addBoolParameter (const juce::String& id, const juce::String& name,
                           const juce::String& offText, const juce::String& onText,
                           bool defaultValue, bool listen);

    /** Called by the plug-in at the end of its constructor, once all parameters exist. */
    void initialiseState();

    /** Called first in the plug-in's destructor: holds the message thread, where a host's
        thread deletes the processor beside it, until the processor is gone (see
        ScopedMessageThreadHold; a host makes it through createForHost). */
    void holdMessageThreadWhileDeleted();

    std::optional<ScopedMessageThreadHold> deletionHold; // released after every other member
    juce::AudioProcessorValueTreeState parameterState;
    tovi::ToastManager toastManager;
    PresetManager presetManager;
    juce::CriticalSection processLock;
    SettingsFile settingsFile;
    std::function<void (juce::ValueTree)> stateLoadCallback;
    static constexpr juce::int64 noRestoreYet = -1;
    std::atomic<juce::int64> lastStateRestoreTime { noRestoreYet }; // a 32-bit clock value once set
    std::shared_ptr<SharedLogger> sharedLogger;
    juce::StringArray listenedParameterIds;
    std::atomic<int> openEditorCount { 0 };
    UpdateChecker updateChecker;

private:
    /** The processor whose refreshHostPrograms runs on this thread, if any. */
    static const TarsikProcessor*& refreshingHostOnThisThread();

    /** The processor whose setStateInformation runs on this thread, if any. */
    static const TarsikProcessor*& restoringOnThisThread();

    /** What the host was last told of one parameter. JUCE's VST3 wrapper hands what the
        processor reports away from its message thread to the host at the end of the next
        block, and drops what a state restore reports: a program loaded before a restore
        would reach the host after it, and the host would set it again. So the parameters
        whose reports may still be on their way when a state is restored are settled at the
        next block: reported again with their restored values, and put back to them when
        the host has meanwhile handed back what it was told before; unless a preset has been
        loaded since the restore, which is then the newer word. */
    struct HostReport
    {
        static constexpr juce::int64 never = -1;
        std::atomic<juce::int64> block { never }; // blockCount at the report
        std::atomic<float> value { 0.0f };        // normalised, as the parameter then held it
        std::atomic<bool> toSettle { false };
        std::atomic<float> beforeRestore { 0.0f }, restored { 0.0f };
    };

    class HostReportListener : public juce::AudioProcessorListener
    {
    public:
        explicit HostReportListener (TarsikProcessor& p) : owner (p) {}
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override;
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    private:
        TarsikProcessor& owner;
    };

    void noteReportsOnTheirWay();
    void noteRestoredValues();
    void settleRestoredParameters();

    void deferParameterChange (const juce::String& parameterId) noexcept;
    void applyDeferredParameterChanges();

    std::deque<std::atomic<bool>> deferredChanges; // one per listened parameter
    std::atomic<bool> anyDeferredChange { false };

    std::deque<HostReport> hostReports; // one per parameter, in host order
    HostReportListener hostReportListener { *this };
    std::atomic<juce::int64> blockCount { 0 };
    std::atomic<bool> anyToSettle { false };
    juce::ValueTree restoredTree; // the last restore's; a preset loaded since replaced it

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarsikProcessor)
};

/** Makes a plug-in's processor for a host (its createPluginFilter), holding the message
    thread while it is made where a host's thread makes it beside one. */
template <typename ProcessorType>
juce::AudioProcessor* createForHost()
{
    const ScopedMessageThreadHold hold (juce::PluginHostType::getPluginLoadedAs());
    return new ProcessorType();
}
} // namespace tarsik
