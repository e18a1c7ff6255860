#include "Plugins/Zorv/DynamicEqAudioProcessor.h"

using namespace tarsik;

DynamicEqAudioProcessor::DynamicEqAudioProcessor()
    : TarsikProcessor (BusesProperties()
                           .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                           .withOutput ("Output", juce::AudioChannelSet::stereo(), true)
                           .withInput ("Sidechain", juce::AudioChannelSet::mono(), true))
{
    filterTypeChoices = { "High pass", "Low shelf", "Band pass", "Peak", "Notch", "High shelf", "Low pass" };
    modDestinationChoices = { "Freq", "Q", "Gain" };
    midSideChoices = { "Mid", "Side", "All", "L", "R" };
    modMakeupGainDb = 0.0f;
    sidechainEnabled = false;

    const juce::StringArray offOn { "Off", "On" };

    addSkewedFloatParameter (ParameterIds::frequency, "Frequency", 20.0f, 20000.0f, 5000.0f, 0.25f, " Hz", 0);
    addSkewedFloatParameter (ParameterIds::q, "Q", 0.1f, 15.0f, 0.707f, 0.45f, {}, 3);
    addFloatParameter (ParameterIds::gain, "Gain", -18.0f, 18.0f, 0.0f, " dB", 1);
    addChoiceParameter (ParameterIds::type, "Type", filterTypeChoices, 3);
    addFloatParameter (ParameterIds::attack, "Attack", 0.0f, 100.0f, 10.0f, " ms", 0);
    addSkewedFloatParameter (ParameterIds::release, "Release", 20.0f, 2000.0f, 100.0f, 0.5f, " ms", 0);
    addFloatParameter (ParameterIds::modmakeupgain, "Mod Makup Gain", -12.0f, 12.0f, 0.0f, " dB", 1);
    addChoiceParameter (ParameterIds::sidechain, "Sidechain", offOn, 0);
    addChoiceParameter (ParameterIds::modeq, "Mod EQ", offOn, 0);
    addSkewedFloatParameter (ParameterIds::modfrequency, "Mod Filter Freq", 20.0f, 20000.0f, 5000.0f, 0.25f, " Hz", 0);
    addSkewedFloatParameter (ParameterIds::modq, "Mod Filter Q", 0.1f, 15.0f, 0.707f, 0.45f, {}, 3);
    addFloatParameter (ParameterIds::modgain, "Mod Filter Gain", -18.0f, 18.0f, 0.0f, " dB", 1);
    addChoiceParameter (ParameterIds::modtype, "Mod Filter Type", filterTypeChoices, 3);
    addChoiceParameter (ParameterIds::midside, "Mid/Side Mode", midSideChoices, 2);
    addChoiceParameter (ParameterIds::moddestination, "Mod Destination", modDestinationChoices, 0);
    addSkewedFloatParameter (ParameterIds::modminimum, "Mod Minimum", 0.0f, 100.0f, 0.0f, 0.5f, "%", 1);
    addChoiceParameter (ParameterIds::inverse, "Inverse", offOn, 0);
    addFloatParameter (ParameterIds::output, "Output", -18.0f, 18.0f, 0.0f, " dB", 1);
    addChoiceParameter (ParameterIds::modpreview, "Mod Preview", offOn, 0);
    addChoiceParameter (ParameterIds::enable, "Enable", offOn, 1);

    initialiseState();

    isStereo = true;
    midSideMode = MidSideMode::all;
}

DynamicEqAudioProcessor::~DynamicEqAudioProcessor()
{
    for (const auto* id : { ParameterIds::frequency, ParameterIds::q, ParameterIds::gain, ParameterIds::type,
                            ParameterIds::attack, ParameterIds::release, ParameterIds::modmakeupgain,
                            ParameterIds::sidechain, ParameterIds::modfrequency, ParameterIds::modeq,
                            ParameterIds::modq, ParameterIds::modgain, ParameterIds::modtype,
                            ParameterIds::moddestination, ParameterIds::midside, ParameterIds::modpreview,
                            ParameterIds::enable })
        parameterState.removeParameterListener (id, this);
}

int DynamicEqAudioProcessor::filterTypeFromChoice (float choiceValue) const
{
    const auto text = filterTypeChoices[juce::roundToInt (choiceValue)];

    if (text == "Low pass")   return BiquadType::lowPass;
    if (text == "Low shelf")  return BiquadType::lowShelf;
    if (text == "Peak")       return BiquadType::peak;
    if (text == "High pass")  return BiquadType::highPass;
    if (text == "High shelf") return BiquadType::highShelf;
    if (text == "Band pass")  return BiquadType::bandPass;
    if (text == "Notch")      return BiquadType::notch;
    return BiquadType::lowPass;
}

void DynamicEqAudioProcessor::syncChannelFilters()
{
    const auto frequency = baseFilter.getFrequency();

    for (auto* filter : { &filterLeft, &filterRight })
    {
        filter->design.setFrequency (frequency);
        filter->sections[0].setFrequency (frequency);
        filter->sections[1].setFrequency (frequency);
    }

    filterLeft.setGain (baseFilter.getGain());
    filterRight.setGain (baseFilter.getGain());
    filterLeft.setQ (baseFilter.getQ());
    filterRight.setQ (baseFilter.getQ());
}

void DynamicEqAudioProcessor::parameterChanged (const juce::String& id, float value)
{
    const juce::ScopedLock sl (processLock);

    if (id == ParameterIds::frequency)
    {
        baseFilter.setFrequency (value);
        if (modDestination != ModDestination::frequency)
        {
            filterLeft.setFrequency (value);
            filterRight.setFrequency (value);
        }
    }
    else if (id == ParameterIds::q)
    {
        baseFilter.setQ (value);
        if (modDestination != ModDestination::q)
        {
            filterLeft.setQ (value);
            filterRight.setQ (value);
        }
    }
    else if (id == ParameterIds::gain)
    {
        baseFilter.setGain (value);
        if (modDestination != ModDestination::gain)
        {
            filterLeft.setGain (value);
            filterRight.setGain (value);
        }
    }
    else if (id == ParameterIds::type)
    {
        syncChannelFilters();
        const auto type = filterTypeFromChoice (value);
        filterLeft.setType (type);
        filterRight.setType (type);
        baseFilter.setType (type);
    }
    else if (id == ParameterIds::attack)
    {
        envelopeFollower.setAttack (value);
    }
    else if (id == ParameterIds::release)
    {
        envelopeFollower.setRelease (value);
    }
    else if (id == ParameterIds::modmakeupgain)
    {
        modMakeupGainDb = value;
    }
    else if (id == ParameterIds::sidechain)
    {
        sidechainEnabled = juce::roundToInt (value) != 0;
    }
    else if (id == ParameterIds::modeq)
    {
        modFilterEnabled = juce::roundToInt (value) != 0;
    }
    else if (id == ParameterIds::modfrequency)
    {
        for (auto* filter : { &modulatorFilter, &previewFilterLeft, &previewFilterRight })
            filter->setFrequency (value);
    }
    else if (id == ParameterIds::modq)
    {
        for (auto* filter : { &modulatorFilter, &previewFilterLeft, &previewFilterRight })
            filter->setQ (value);
    }
    else if (id == ParameterIds::modgain)
    {
        for (auto* filter : { &modulatorFilter, &previewFilterLeft, &previewFilterRight })
            filter->setGain (value);
    }
    else if (id == ParameterIds::modtype)
    {
        const auto type = filterTypeFromChoice (value);
        for (auto* filter : { &modulatorFilter, &previewFilterLeft, &previewFilterRight })
            filter->setType (type);
    }
    else if (id == ParameterIds::moddestination)
    {
        syncChannelFilters();
        modDestination = juce::roundToInt (value);
    }
    else if (id == ParameterIds::midside)
    {
        syncChannelFilters();
        midSideMode = juce::roundToInt (value);
    }
}

void DynamicEqAudioProcessor::prepareToPlay (double sampleRate, int)
{
    const juce::ScopedLock sl (processLock);

    currentSampleRate = sampleRate;

    auto raw = [this] (const char* id) { return parameterState.getRawParameterValue (id)->load(); };

    const auto frequency = raw (ParameterIds::frequency);
    const auto q = raw (ParameterIds::q);
    const auto gain = raw (ParameterIds::gain);
    const auto type = filterTypeFromChoice (raw (ParameterIds::type));
    const auto modFrequency = raw (ParameterIds::modfrequency);
    const auto modQ = raw (ParameterIds::modq);
    const auto modGain = raw (ParameterIds::modgain);
    const auto modType = filterTypeFromChoice (raw (ParameterIds::modtype));
    modDestination = juce::roundToInt (raw (ParameterIds::moddestination));

    for (auto* filter : { &filterLeft, &filterRight, &baseFilter })
        filter->prepare (sampleRate, type, frequency, q, gain, false);

    for (auto* filter : { &modulatorFilter, &previewFilterLeft, &previewFilterRight })
        filter->prepare (sampleRate, modType, modFrequency, modQ, modGain, false);

    envelopeFollower.prepare ((float) sampleRate, raw (ParameterIds::attack), raw (ParameterIds::release),
                              0.0, EnvelopeFollower::peak);
    analyser.prepare (sampleRate);
}

void DynamicEqAudioProcessor::copyFilterCascades (BiquadCascade& base, BiquadCascade& left, BiquadCascade& modulator)
{
    const juce::ScopedLock sl (processLock);
    base = baseFilter;
    left = filterLeft;
    modulator = modulatorFilter;
}

juce::AudioProcessorEditor* DynamicEqAudioProcessor::createEditor()
{
    return nullptr;
}

bool DynamicEqAudioProcessor::hasEditor() const
{
    return false;
}

void DynamicEqAudioProcessor::processAudioBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&)
{
    // The signal path follows; until then audio passes unchanged.
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new DynamicEqAudioProcessor();
}
