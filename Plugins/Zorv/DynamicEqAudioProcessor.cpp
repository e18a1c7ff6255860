#include "Plugins/Zorv/DynamicEqAudioProcessor.h"

#include <cstdint>
#include <cstring>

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

    enableValue = parameterState.getRawParameterValue (ParameterIds::enable);
    modMinimumValue = parameterState.getRawParameterValue (ParameterIds::modminimum);
    inverseValue = parameterState.getRawParameterValue (ParameterIds::inverse);
    outputValue = parameterState.getRawParameterValue (ParameterIds::output);
    modPreviewValue = parameterState.getRawParameterValue (ParameterIds::modpreview);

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

    filterLeft.setFrequency (frequency);
    filterRight.setFrequency (frequency);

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

//==============================================================================
namespace
{
bool sameBits (double a, double b) noexcept
{
    std::uint64_t x, y;
    std::memcpy (&x, &a, sizeof (x));
    std::memcpy (&y, &b, sizeof (y));
    return x == y;
}

double modulatedSetting (const BiquadCascade& filter, int destination) noexcept
{
    switch (destination)
    {
        case ModDestination::frequency: return filter.getFrequency();
        case ModDestination::q:         return filter.getQ();
        default:                        return filter.getGain();
    }
}

void applyModulatedSetting (BiquadCascade& filter, int destination, double value)
{
    switch (destination)
    {
        case ModDestination::frequency: filter.setFrequency (value); break;
        case ModDestination::q:         filter.setQ (value); break;
        default:                        filter.setGain (value); break;
    }
}

/** Moves one setting of the left and right filters. Coefficients are recalculated only
    when the value differs from the one the filter already has; when both filters share
    all other settings, the right filter takes the left one's coefficients instead of
    computing them again, and its design section is brought up to date at the end. */
class ChannelModulation
{
public:
    ChannelModulation (BiquadCascade& l, BiquadCascade& r, int dest)
        : left (l), right (r), destination (dest), shared (r.hasSameSettings (l)) {}

    ~ChannelModulation()
    {
        if (shared && leftChanged)
            right.copySettingsFrom (left);
    }

    void apply (double value)
    {
        if (! sameBits (value, modulatedSetting (left, destination)))
        {
            applyModulatedSetting (left, destination, value);
            leftChanged = true;
            rightStale = true;
        }

        if (! shared && ! sameBits (value, modulatedSetting (right, destination)))
            applyModulatedSetting (right, destination, value);
    }

    /** Call before the right filter processes a sample. */
    void updateRight() noexcept
    {
        if (shared && rightStale)
        {
            right.copyProcessingCoefficientsFrom (left);
            rightStale = false;
        }
    }

private:
    BiquadCascade& left;
    BiquadCascade& right;
    const int destination;
    const bool shared;
    bool leftChanged = false, rightStale = false;
};

float filterSample (BiquadCascade& filter, float x) noexcept
{
    return (float) filter.processSample ((double) x);
}
} // namespace

/** What the equaliser reads once per block. */
struct DynamicEqAudioProcessor::BlockSettings
{
    float minimumFraction = 0.0f;
    bool inverse = false;
    float outputGain = 1.0f;
};

void DynamicEqAudioProcessor::processAudioBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    if (juce::roundToInt (enableValue->load()) == 0)
        return;

    const juce::ScopedLock sl (processLock);

    const auto bufferChannels = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();

    const auto mainFirst = getChannelIndexInProcessBlockBuffer (true, 0, 0);
    const auto numChannels = juce::jlimit (0, juce::jmax (0, bufferChannels - mainFirst), getChannelCountOfBus (true, 0));
    isStereo = numChannels > 1;

    if (numChannels == 0)
        return;

    const float* sidechain = nullptr;
    if (getChannelCountOfBus (true, 1) > 0)
    {
        const auto index = getChannelIndexInProcessBlockBuffer (true, 1, 0);
        if (index < bufferChannels)
            sidechain = buffer.getReadPointer (index);
    }

    auto* left = buffer.getWritePointer (mainFirst);
    auto* right = numChannels > 1 ? buffer.getWritePointer (mainFirst + 1) : nullptr;

    const juce::ScopedNoDenormals noDenormals;

    BlockSettings settings;
    settings.minimumFraction = modMinimumValue->load() / 100.0f;
    settings.inverse = juce::roundToInt (inverseValue->load()) != 0;
    settings.outputGain = juce::Decibels::decibelsToGain (outputValue->load());
    const auto preview = juce::roundToInt (modPreviewValue->load()) != 0;

    if (preview)
        processPreview (left, right, sidechain, numSamples);
    else
        processEqualiser (left, right, sidechain, numSamples, settings);

    if (isEditorOpen())
        analyser.push (juce::dsp::AudioBlock<const float> (buffer.getArrayOfReadPointers(),
                                                           (size_t) bufferChannels, (size_t) numSamples));
}

void DynamicEqAudioProcessor::processPreview (float* left, float* right, const float* sidechain, int numSamples)
{
    const auto makeupGain = juce::Decibels::decibelsToGain (modMakeupGainDb);
    const auto* source = sidechainEnabled ? sidechain : nullptr;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto leftSource = source != nullptr ? source[i] : left[i];
        left[i] = (modFilterEnabled ? filterSample (previewFilterLeft, leftSource) : leftSource) * makeupGain;

        if (right != nullptr)
        {
            const auto rightSource = source != nullptr ? source[i] : right[i];
            right[i] = (modFilterEnabled ? filterSample (previewFilterRight, rightSource) : rightSource) * makeupGain;
        }
    }
}

void DynamicEqAudioProcessor::processEqualiser (float* left, float* right, const float* sidechain, int numSamples,
                                                const BlockSettings& settings)
{
    const auto makeupGain = juce::Decibels::decibelsToGain (modMakeupGainDb);
    const auto out = settings.outputGain;
    const auto fraction = settings.minimumFraction;
    const auto stereo = right != nullptr;

    // The modulation range, from the base filter's design values.
    const auto destination = modDestination;
    const auto modulates = destination >= ModDestination::frequency && destination <= ModDestination::gain;
    const auto designValue = modulates ? modulatedSetting (baseFilter, destination) : 0.0;
    const auto negativeGain = destination == ModDestination::gain && designValue < 0.0;
    const auto base = destination == ModDestination::gain ? std::abs ((float) designValue) : (float) designValue;
    const auto floor = destination == ModDestination::frequency ? 20.0f : destination == ModDestination::q ? 0.1f : 0.0f;
    const auto ceiling = destination == ModDestination::frequency ? 20000.0f : destination == ModDestination::q ? 15.0f : 18.0f;
    const auto minimum = destination == ModDestination::gain ? base * fraction : (base - floor) * fraction;
    const auto atDesignValue = fraction == 1.0f;

    const auto routing = stereo && midSideMode >= MidSideMode::mid && midSideMode <= MidSideMode::right
                             ? midSideMode : -1;

    ChannelModulation modulation (filterLeft, filterRight, destination);

    for (int i = 0; i < numSamples; ++i)
    {
        auto l = left[i];
        auto r = stereo ? right[i] : 0.0f;

        float x;
        if (sidechainEnabled)
            x = sidechain != nullptr ? sidechain[i] : 0.0f;
        else if (stereo)
            x = std::abs (l) > std::abs (r) ? l : r;
        else
            x = l;

        if (modFilterEnabled)
            x = filterSample (modulatorFilter, x);

        x = x * makeupGain;

        auto env = (float) envelopeFollower.process ((double) x);

        if (settings.inverse)
        {
            const auto t = 1.0f - env;
            env = t * t * t;
        }

        if (modulates)
        {
            if (atDesignValue)
            {
                modulation.apply (designValue);
            }
            else
            {
                auto v = juce::jlimit (floor, ceiling, minimum + (base - minimum) * env);
                if (negativeGain)
                    v = -v;
                modulation.apply ((double) v);
            }
        }

        switch (routing)
        {
            case MidSideMode::all:
                modulation.updateRight();
                left[i] = filterSample (filterLeft, l) * out;
                right[i] = filterSample (filterRight, r) * out;
                break;

            case MidSideMode::left:
                left[i] = filterSample (filterLeft, l) * out;
                break;

            case MidSideMode::right:
                modulation.updateRight();
                right[i] = filterSample (filterRight, r) * out;
                break;

            case MidSideMode::mid:
            case MidSideMode::side:
            {
                auto mid = (l + r) * 0.5f;
                auto side = (l - r) * 0.5f;

                if (routing == MidSideMode::mid)
                    mid = filterSample (filterLeft, mid) * out;
                else
                    side = filterSample (filterLeft, side) * out;

                left[i] = mid + side;
                right[i] = mid - side;
                break;
            }

            default:
                left[i] = filterSample (filterLeft, l) * out;
                break;
        }
    }
}

void DynamicEqAudioProcessor::reset()
{
    const juce::ScopedLock sl (processLock);

    for (auto* filter : { &filterLeft, &filterRight, &modulatorFilter, &previewFilterLeft, &previewFilterRight })
        filter->reset();

    envelopeFollower.clearEnvelope();
    envelopeFollower.reset();
    analyser.prepare (currentSampleRate);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new DynamicEqAudioProcessor();
}
