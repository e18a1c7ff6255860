#pragma once

#include "Plugins/Zorv/ParameterIds.h"
#include "framework/dsp/AnalyserFifo.h"
#include "framework/dsp/BiquadCascade.h"
#include "framework/dsp/EnvelopeFollower.h"
#include "framework/processor/TarsikProcessor.h"

/** The dynamic equaliser: one filter whose frequency, Q or gain follows an envelope. */
class DynamicEqAudioProcessor : public tarsik::TarsikProcessor
{
public:
    DynamicEqAudioProcessor();
    ~DynamicEqAudioProcessor() override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}

    /** Clears the filter histories, the envelope and the analyser. */
    void reset() override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    void processAudioBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    /** Consistent copies of the base, left and modulator filters, for drawing. */
    void copyFilterCascades (tarsik::BiquadCascade& base, tarsik::BiquadCascade& left, tarsik::BiquadCascade& modulator);

    int filterTypeFromChoice (float choiceValue) const;

    tarsik::AnalyserFifo& getAnalyser() noexcept { return analyser; }
    const juce::StringArray& getModDestinationChoices() const noexcept { return modDestinationChoices; }
    const juce::StringArray& getMidSideChoices() const noexcept { return midSideChoices; }
    const juce::StringArray& getFilterTypeChoices() const noexcept { return filterTypeChoices; }

    double getCurrentSampleRate() const noexcept { return currentSampleRate; }

    /** Brings a saved parameter state older than 0.9.1 up to that version's layout, in
        place (the tree is a shared handle); other versions stay as they are. */
    static void migrateState (juce::ValueTree state);

private:
    struct BlockSettings;

    void syncChannelFilters();
    /** Gives the channel filters the modulated setting that the next sample would give them
        at the follower's present level: without audio nothing else moves them. Called with
        the processing lock held. */
    void followModulation();
    float minimumFraction() const noexcept;
    bool inverseOn() const noexcept;
    void processPreview (float* left, float* right, const float* sidechain, int numSamples);
    void processEqualiser (float* left, float* right, const float* sidechain, int numSamples,
                           const BlockSettings& settings);

    tarsik::BiquadCascade filterLeft, filterRight;
    tarsik::BiquadCascade baseFilter;
    tarsik::BiquadCascade modulatorFilter;
    tarsik::BiquadCascade previewFilterLeft, previewFilterRight;
    float modMakeupGainDb = 0.0f;
    bool modFilterEnabled = false;
    bool sidechainEnabled = false;
    int modDestination = ModDestination::frequency;
    int midSideMode = MidSideMode::all;
    juce::StringArray filterTypeChoices, modDestinationChoices, midSideChoices;
    tarsik::EnvelopeFollower envelopeFollower;
    bool isStereo = true;
    tarsik::AnalyserFifo analyser;
    double currentSampleRate = 44100.0;

    // The parameters read once per block.
    std::atomic<float>* enableValue = nullptr;
    std::atomic<float>* modMinimumValue = nullptr;
    std::atomic<float>* inverseValue = nullptr;
    std::atomic<float>* outputValue = nullptr;
    std::atomic<float>* modPreviewValue = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DynamicEqAudioProcessor)
};
