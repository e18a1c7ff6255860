/*
 * Filters the main input through a left and a right biquad cascade while an envelope, taken from
 * that input or from the sidechain, moves their frequency, Q or gain. Parameter changes go into
 * baseFilter, which holds the design values and filters no audio; ModulationRange turns those
 * values and the envelope level into what the channel filters receive. Each enabled block goes
 * either to processPreview, which plays the detector signal, or to processEqualiser, which works
 * in short runs. Audio, prepareToPlay, reset and the copies made for the editor share processLock.
 */
#include "Plugins/Zorv/DynamicEqAudioProcessor.h"

#include "Plugins/Zorv/DynamicEqAudioProcessorEditor.h"
#include "framework/dsp/BiquadRuns.h"
#include "framework/dsp/MidSide.h"

using namespace tarsik;

// The bus order matters: processAudioBlock takes the main signal from input bus 0 and the
// sidechain from input bus 1, of which it reads the first channel only.
DynamicEqAudioProcessor::DynamicEqAudioProcessor()
    : TarsikProcessor (BusesProperties()
                           .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                           .withOutput ("Output", juce::AudioChannelSet::stereo(), true)
                           .withInput ("Sidechain", juce::AudioChannelSet::mono(), true))
{
    // Filter types are looked up by their text in filterTypeFromChoice, so this list may be
    // reordered but each string must match there. The other two lists work by position: the chosen
    // index is stored straight into modDestination or midSideMode, so their order must agree with
    // the ModDestination and MidSideMode constants.
    filterTypeChoices = { "High pass", "Low shelf", "Band pass", "Peak", "Notch", "High shelf", "Low pass" };
    modDestinationChoices = { "Freq", "Q", "Gain" };
    midSideChoices = { "Mid", "Side", "All", "L", "R" };
    modMakeupGainDb = 0.0f;
    sidechainEnabled = false;

    const juce::StringArray offOn { "Off", "On" };

    // ModulationRange repeats the limits of frequency, Q and gain as its clamp, so a wider range
    // here has no full effect on a modulated setting until the limits there change too.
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

    // getRawParameterValue gives null for an ID that is not registered, so these lines must come
    // after the parameters are added. The pointers are later read without a check, and keeping
    // them spares the audio thread a lookup by name in each block.
    enableValue = parameterState.getRawParameterValue (ParameterIds::enable);
    modMinimumValue = parameterState.getRawParameterValue (ParameterIds::modminimum);
    inverseValue = parameterState.getRawParameterValue (ParameterIds::inverse);
    outputValue = parameterState.getRawParameterValue (ParameterIds::output);
    modPreviewValue = parameterState.getRawParameterValue (ParameterIds::modpreview);

    initialiseState();
    // The channel filters start at the user's settings, as after prepareToPlay.
    syncChannelFilters();

    isStereo = true;
    midSideMode = MidSideMode::all;
}

DynamicEqAudioProcessor::~DynamicEqAudioProcessor()
{
    holdMessageThreadWhileDeleted();

    for (const auto* id : { ParameterIds::frequency, ParameterIds::q, ParameterIds::gain, ParameterIds::type,
                            ParameterIds::attack, ParameterIds::release, ParameterIds::modmakeupgain,
                            ParameterIds::sidechain, ParameterIds::modfrequency, ParameterIds::modeq,
                            ParameterIds::modq, ParameterIds::modgain, ParameterIds::modtype,
                            ParameterIds::moddestination, ParameterIds::midside, ParameterIds::modpreview,
                            ParameterIds::enable })
        parameterState.removeParameterListener (id, this);
}

// Goes from the choice index to its text and from there to the BiquadType constant, so 3 becomes
// "Peak" and then BiquadType::peak. An index outside the list gives an empty string, which matches
// nothing and ends at low pass.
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

// Puts both channel filters back on the design values, which also undoes whatever the envelope
// last did to the modulated setting. The filter type is not copied, so a caller that changes the
// type has to set it on all three filters itself.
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
    const ScopedParameterChange change (*this, id);
    // Nothing is applied unless the change is held. Several branches end in followModulation,
    // which needs the processing lock. The enable, output and preview switches have no branch
    // because they are read from their raw values in each block.
    if (! change.isHeld())
        return;

    if (id == ParameterIds::frequency)
    {
        // The base filter has to be updated first, since followModulation derives the modulated
        // value from it. When frequency is the destination the channel filters must not take the
        // value directly: for 1000 Hz at a minimum of 50 % and envelope level 0 they belong at
        // (1000 - 20) * 0.5 = 490 Hz. The Q and gain branches follow the same pattern.
        baseFilter.setFrequency (value);
        if (modDestination != ModDestination::frequency)
        {
            filterLeft.setFrequency (value);
            filterRight.setFrequency (value);
        }
        followModulation();
    }
    else if (id == ParameterIds::q)
    {
        baseFilter.setQ (value);
        if (modDestination != ModDestination::q)
        {
            filterLeft.setQ (value);
            filterRight.setQ (value);
        }
        followModulation();
    }
    else if (id == ParameterIds::gain)
    {
        baseFilter.setGain (value);
        if (modDestination != ModDestination::gain)
        {
            filterLeft.setGain (value);
            filterRight.setGain (value);
        }
        followModulation();
    }
    else if (id == ParameterIds::type)
    {
        // Both channels return to the design values before the type changes, and followModulation
        // then moves the modulated setting to where the present envelope level puts it.
        syncChannelFilters();
        const auto type = filterTypeFromChoice (value);
        filterLeft.setType (type);
        filterRight.setType (type);
        baseFilter.setType (type);
        followModulation();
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
        // The modulator filter and the two preview filters are kept on the same settings, so the
        // preview plays what the detector's filter lets through. They are separate objects because
        // each carries the history of its own signal.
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
        // This has to happen before the destination changes. If the envelope had moved the
        // frequency to 800 Hz with a design value of 5000 Hz, switching to Q without this step
        // would leave the frequency at 800 Hz, as followModulation then touches Q only.
        syncChannelFilters();
        modDestination = juce::roundToInt (value);
        followModulation();
    }
    else if (id == ParameterIds::midside)
    {
        syncChannelFilters();
        midSideMode = juce::roundToInt (value);
        followModulation();
    }
    else if (id == ParameterIds::modminimum || id == ParameterIds::inverse)
    {
        // The new value is not stored here: minimumFraction and inverseOn read it from the
        // parameters. Only the channel filters need moving, so that a change shows even while no
        // audio runs.
        followModulation();
    }
}

void DynamicEqAudioProcessor::prepareToPlay (double sampleRate, int)
{
    // Keeps a block or a copy for the editor from meeting filters that are only partly prepared.
    const juce::ScopedLock sl (processLock);

    currentSampleRate = sampleRate;

    // The result is dereferenced without a check, so it may be used only with IDs that the
    // constructor has added.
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

    // The channel filters start on exactly the same values as the base filter. The envelope moves
    // them away from there with the next processed run or the next call of followModulation.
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
    // The audio block holds the same lock, so a copy cannot catch a filter halfway through a
    // change, but it can also make the audio thread wait. Keep the work under it to the plain
    // copies.
    const juce::ScopedLock sl (processLock);
    base = baseFilter;
    left = filterLeft;
    modulator = modulatorFilter;
}

// The caller takes ownership of the returned editor, which keeps a reference to this processor and
// so must be deleted before it.
juce::AudioProcessorEditor* DynamicEqAudioProcessor::createEditor()
{
    return new DynamicEqAudioProcessorEditor (*this, getParameterState());
}

bool DynamicEqAudioProcessor::hasEditor() const
{
    return true;
}

//==============================================================================
namespace
{

// Any destination other than frequency or Q reads the gain, so callers check
// ModulationRange::modulates or sweeps first. This switch, applyModulatedSetting and sweptSetting
// must keep the same mapping, or a value would be compared with one setting and written to
// another.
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

/** Gives the left and right filters one value of the modulated setting, recalculating
    only what changed; when the right filter shares all the left one's settings it takes
    the left one's results instead of computing them again. */
void applyToChannelFilters (BiquadCascade& left, BiquadCascade& right, bool shared, int destination, double value)
{
    if (! sameBits (value, modulatedSetting (left, destination)))
    {
        applyModulatedSetting (left, destination, value);
        if (shared)
            right.copySettingsFrom (left);
    }

    if (! shared && ! sameBits (value, modulatedSetting (right, destination)))
        applyModulatedSetting (right, destination, value);
}

/** The values that the envelope moves the destination setting between, from the base
    filter's design values and the fraction of them that stays at the lowest level. */
struct ModulationRange
{
    // The initialisers depend on the member order, as modulates feeds designValue, which feeds
    // negativeGain and base. Gain is handled as a magnitude, so one range of 0 to 18 serves boosts
    // and cuts. For frequency and Q the minimum is a fraction of the distance above the floor:
    // 5000 Hz at 50 % gives (5000 - 20) * 0.5 = 2490 Hz. At 100 % that formula gives 4980 Hz
    // rather than 5000 Hz, which is why sweeps is false there and the design value is used
    // instead.
    ModulationRange (const BiquadCascade& baseFilter, int destination, float minimumFraction) noexcept
        : modulates (destination >= ModDestination::frequency && destination <= ModDestination::gain),
          designValue (modulates ? modulatedSetting (baseFilter, destination) : 0.0),
          negativeGain (destination == ModDestination::gain && designValue < 0.0),
          base (destination == ModDestination::gain ? std::abs ((float) designValue) : (float) designValue),
          floor (destination == ModDestination::frequency ? 20.0f : destination == ModDestination::q ? 0.1f : 0.0f),
          ceiling (destination == ModDestination::frequency ? 20000.0f : destination == ModDestination::q ? 15.0f : 18.0f),
          minimum (destination == ModDestination::gain ? base * minimumFraction : (base - floor) * minimumFraction),
          // At a minimum of 100 % the filters sit at the design values whatever the envelope.
          sweeps (modulates && minimumFraction != 1.0f)
    {
    }

    /** The setting at an envelope level (already inverted, when inverse is on). */
    float valueAt (float env) const noexcept
    {
        // Interpolates from minimum at level 0 to base at level 1 and clamps before the sign
        // returns. A gain of -12 dB at a minimum of 25 % has base 12 and minimum 3, so level 0.5
        // gives 3 + 9 * 0.5 = 7.5 and the result is -7.5 dB. With a minimum of 0 %, level 0 would
        // mean 0 Hz or a Q of 0, and the clamp lifts these to 20 Hz and 0.1.
        auto v = juce::jlimit (floor, ceiling, minimum + (base - minimum) * env);
        return negativeGain ? -v : v;
    }

    /** What the channel filters are given at an envelope level. */
    double appliedAt (float env) const noexcept { return sweeps ? (double) valueAt (env) : designValue; }

    bool modulates;
    // Stays a double, unlike base, so that filters held at the design value get the base filter's
    // number without rounding through float.
    double designValue;
    bool negativeGain;
    float base, floor, ceiling, minimum;
    bool sweeps;
};

/** The follower's level as the modulation takes it: (1 - env) cubed when inverse is on. */
float modulationLevel (float env, bool inverse) noexcept
{
    // Level 0 becomes 1 and level 1 becomes 0, with the cube making the fall steep at first: 0.5
    // gives 0.125. A level above 1 turns negative, for instance 1.5 gives -0.125, and the clamp in
    // ModulationRange::valueAt takes care of the result.
    if (inverse)
    {
        const auto t = 1.0f - env;
        env = t * t * t;
    }

    return env;
}

BiquadCascade::Setting sweptSetting (int destination) noexcept
{
    switch (destination)
    {
        case ModDestination::frequency: return BiquadCascade::Setting::frequency;
        case ModDestination::q:         return BiquadCascade::Setting::q;
        default:                        return BiquadCascade::Setting::gain;
    }
}

/** Per-sample coefficients of a cascade's processing sections over one run of samples. */
struct SweptCoefficients
{
    BiquadCascade::CoefficientRun section0, section1;
};

/** A cascade's own coefficients, for every sample of a run. */
struct OwnCoefficients
{
    // The coefficients are read at construction, so an object must be made after the filter's last
    // change of settings and used for that run only.
    explicit OwnCoefficients (const BiquadCascade& filter) noexcept
        : section0 { filter.sections[0].getCoefficients() }, section1 { filter.sections[1].getCoefficients() } {}

    FixedCoefficients section0, section1;
};

/** One channel of a run through a filter, in place, times the output gain. */
template <typename Coefficients>
void filterRun (BiquadCascade& filter, const Coefficients& c, float* samples, int n, float gain) noexcept
{
    BiquadRuns::process (filter, c.section0, c.section1, samples, n, gain);
}

// Serves the detector and preview paths, whose filter settings stay fixed during a block. The
// filter works in double and keeps its history between calls, so samples must be passed in order.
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
    // A disabled equaliser leaves the buffer as it came. It returns before the lock, so the
    // filters, the envelope and the analyser stand still until it is enabled again.
    if (juce::roundToInt (enableValue->load()) == 0)
        return;

    const juce::ScopedLock sl (processLock);

    const auto bufferChannels = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();

    // The channel count is limited to what the buffer holds from the first main channel on, so a
    // stereo bus with a one-channel buffer is treated as mono. The inner jmax keeps the upper
    // limit from going below zero when the buffer ends before that channel.
    const auto mainFirst = getChannelIndexInProcessBlockBuffer (true, 0, 0);
    const auto numChannels = juce::jlimit (0, juce::jmax (0, bufferChannels - mainFirst), getChannelCountOfBus (true, 0));
    isStereo = numChannels > 1;

    if (numChannels == 0)
        return;

    const float* sidechain = nullptr;
    // The pointer stays null when the sidechain bus has no channels or its channel lies beyond the
    // buffer. Both processing methods test for that.
    if (getChannelCountOfBus (true, 1) > 0)
    {
        const auto index = getChannelIndexInProcessBlockBuffer (true, 1, 0);
        if (index < bufferChannels)
            sidechain = buffer.getReadPointer (index);
    }

    auto* left = buffer.getWritePointer (mainFirst);
    auto* right = numChannels > 1 ? buffer.getWritePointer (mainFirst + 1) : nullptr;

    // Filter histories and envelopes that decay towards silence reach denormal numbers, which are
    // slow to compute with on many processors; here they are flushed to zero.
    const juce::ScopedNoDenormals noDenormals;

    BlockSettings settings;
    settings.minimumFraction = minimumFraction();
    settings.inverse = inverseOn();
    settings.outputGain = juce::Decibels::decibelsToGain (outputValue->load());
    const auto preview = juce::roundToInt (modPreviewValue->load()) != 0;

    if (preview)
        processPreview (left, right, sidechain, numSamples);
    else
        processEqualiser (left, right, sidechain, numSamples, settings);

    // Comes after the processing, so the analyser receives the output signal. The block spans the
    // whole buffer, so a sidechain channel is passed along with the main ones.
    if (isEditorOpen())
        analyser.push (juce::dsp::AudioBlock<const float> (buffer.getArrayOfReadPointers(),
                                                           (size_t) bufferChannels, (size_t) numSamples));
}

// Replaces the main signal with the detector's source, through the modulator EQ when that is on,
// times the make-up gain. Each channel is heard separately here, whereas the detector takes the
// louder of the two. The output gain, the envelope and the channel filters play no part.
void DynamicEqAudioProcessor::processPreview (float* left, float* right, const float* sidechain, int numSamples)
{
    const auto makeupGain = juce::Decibels::decibelsToGain (modMakeupGainDb);
    // With the sidechain switched on but absent, the preview falls back to the main input.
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

// Each run goes through a fixed order: detector, envelope, setting values, coefficients,
// filtering. The detector has to be filled before the filters run, because they overwrite the
// samples it reads.
void DynamicEqAudioProcessor::processEqualiser (float* left, float* right, const float* sidechain, int numSamples,
                                                const BlockSettings& settings)
{
    const auto makeupGain = juce::Decibels::decibelsToGain (modMakeupGainDb);
    const auto out = settings.outputGain;
    const auto stereo = right != nullptr;

    const auto destination = modDestination;
    const ModulationRange range (baseFilter, destination, settings.minimumFraction);
    const auto modulates = range.modulates;
    const auto sweeps = range.sweeps;

    // Mono signals and modes out of range get -1, which leads to the default case below and
    // filters the left channel alone.
    const auto routing = stereo && midSideMode >= MidSideMode::mid && midSideMode <= MidSideMode::right
                             ? midSideMode : -1;
    // One test per block is enough: when the settings match at the start, applyToChannelFilters
    // copies each change of the left filter to the right one, so they still match in later runs.
    const auto shared = filterRight.hasSameSettings (filterLeft);

    // The envelope never depends on the filtered signal, so the modulated values of a run
    // of samples are found first and their coefficients computed together.
    constexpr auto runLength = BiquadCascade::maxValues;
    double values[runLength];
    // The right set is filled only when the filters differ; otherwise rightSweep refers to the
    // left set.
    SweptCoefficients leftCoefficients, rightCoefficients;

    for (int start = 0; start < numSamples; start += runLength)
    {
        // The last run takes what remains: with a run length of 64, 100 samples would be done as
        // 64 and 36. As start is below numSamples, n is at least 1 and values[n - 1] exists.
        const auto n = juce::jmin (runLength, numSamples - start);
        auto* l = left + start;
        auto* r = stereo ? right + start : nullptr;
        const auto* sc = sidechain != nullptr ? sidechain + start : nullptr;

        // Detector, modulator filter and make-up gain, then the envelope, sample by sample.
        float detector[runLength];
        // With the sidechain on but no sidechain signal, the detector gets silence instead of the
        // main input, so the envelope falls back.
        if (sidechainEnabled)
        {
            for (int i = 0; i < n; ++i)
                detector[i] = sc != nullptr ? sc[i] : 0.0f;
        }
        else if (stereo)
        {
            // Takes the louder channel with its sign kept, so 0.2 and -0.5 give -0.5. The
            // modulator filter that follows needs a waveform, not a rectified level. Joining the
            // channels first also means that one modulator filter and one envelope serve both.
            for (int i = 0; i < n; ++i)
                detector[i] = std::abs (l[i]) > std::abs (r[i]) ? l[i] : r[i];
        }
        else
        {
            std::copy (l, l + n, detector);
        }

        if (modFilterEnabled)
            for (int i = 0; i < n; ++i)
                detector[i] = filterSample (modulatorFilter, detector[i]);

        for (int i = 0; i < n; ++i)
            values[i] = (double) (detector[i] * makeupGain);

        // Works in place: values holds the detector signal before this call and the envelope after
        // it. The next loop replaces the envelope with the setting for each sample. With a design
        // frequency of 5000 Hz, a minimum of 0 % and inverse on, an envelope of 0.5 becomes level
        // 0.125 and then 625 Hz.
        envelopeFollower.processRun (values, n);

        for (int i = 0; i < n; ++i)
            values[i] = (double) range.valueAt (modulationLevel ((float) values[i], settings.inverse));

        // At a minimum of 100 % the computed values are not used and the filters are held at the
        // design value. The envelope is still run above, so it is up to date when the minimum is
        // lowered.
        if (modulates && ! sweeps)
            applyToChannelFilters (filterLeft, filterRight, shared, destination, range.designValue);

        if (sweeps)
        {
            // Gives every sample its own coefficients, so the setting moves smoothly within the
            // run instead of in steps from run to run.
            const auto setting = sweptSetting (destination);
            filterLeft.coefficientsForValues (setting, values, n, leftCoefficients.section0, leftCoefficients.section1);
            if (! shared)
                filterRight.coefficientsForValues (setting, values, n, rightCoefficients.section0, rightCoefficients.section1);
        }

        const auto& rightSweep = shared ? leftCoefficients : rightCoefficients;
        auto filterL = [&] (float* samples, float gain)
        {
            if (sweeps)
                filterRun (filterLeft, leftCoefficients, samples, n, gain);
            else
                filterRun (filterLeft, OwnCoefficients (filterLeft), samples, n, gain);
        };
        auto filterR = [&] (float* samples, float gain)
        {
            if (sweeps)
                filterRun (filterRight, rightSweep, samples, n, gain);
            else
                filterRun (filterRight, OwnCoefficients (filterRight), samples, n, gain);
        };

        switch (routing)
        {
            case MidSideMode::all:
                // One set of coefficients serves both channels, while each filter object keeps its
                // own history. This is possible only when the settings are shared, so the last
                // branch runs the two filters separately.
                if (shared && sweeps)
                {
                    BiquadRuns::processStereo (filterLeft, filterRight, leftCoefficients.section0, leftCoefficients.section1,
                                               l, r, n, out);
                }
                else if (shared)
                {
                    const OwnCoefficients own (filterLeft);
                    BiquadRuns::processStereo (filterLeft, filterRight, own.section0, own.section1, l, r, n, out);
                }
                else
                {
                    filterL (l, out);
                    filterR (r, out);
                }
                break;

            case MidSideMode::left:
                filterL (l, out);
                break;

            case MidSideMode::right:
                filterR (r, out);
                break;

            case MidSideMode::mid:
            case MidSideMode::side:
            {
                // The run is split into mid and side, one of them is filtered, and both are joined
                // again. filterLeft does the work for either choice, so its settings and history
                // apply to whichever part is selected. The output gain goes to that part alone,
                // and the other passes through at its own level.
                float mid[runLength], side[runLength];
                for (int i = 0; i < n; ++i)
                    encodeMidSide (l[i], r[i], mid[i], side[i]);

                filterL (routing == MidSideMode::mid ? mid : side, out);

                for (int i = 0; i < n; ++i)
                    decodeMidSide (mid[i], side[i], l[i], r[i]);
                break;
            }

            default:
                filterL (l, out);
                break;
        }

        // Leave the filters with the settings of the run's last sample.
        if (sweeps)
            applyToChannelFilters (filterLeft, filterRight, shared, destination, values[n - 1]);
    }
}

float DynamicEqAudioProcessor::minimumFraction() const noexcept
{
    // Exactly 100 gives exactly 1.0f, which the comparison for sweeps in ModulationRange relies
    // on.
    return modMinimumValue->load() / 100.0f;
}

bool DynamicEqAudioProcessor::inverseOn() const noexcept
{
    return juce::roundToInt (inverseValue->load()) != 0;
}

void DynamicEqAudioProcessor::followModulation()
{
    // Uses the same range and level mapping as processEqualiser, so a filter moved here lands
    // where the audio path would put it at this envelope level. A destination out of range leaves
    // the filters alone.
    const ModulationRange range (baseFilter, modDestination, minimumFraction());
    if (! range.modulates)
        return;

    const auto level = modulationLevel ((float) envelopeFollower.getEnvelope(), inverseOn());
    applyToChannelFilters (filterLeft, filterRight, filterRight.hasSameSettings (filterLeft), modDestination,
                           range.appliedAt (level));
}

void DynamicEqAudioProcessor::reset()
{
    const juce::ScopedLock sl (processLock);

    // The base filter is left out because no audio runs through it and it has no history to clear.
    for (auto* filter : { &filterLeft, &filterRight, &modulatorFilter, &previewFilterLeft, &previewFilterRight })
        filter->reset();

    envelopeFollower.clearEnvelope();
    envelopeFollower.reset();
    // Preparing the analyser again at the last known rate is what clears it; before the first
    // prepareToPlay that rate is the member's default of 44100.
    analyser.prepare (currentSampleRate);
}

// JUCE's plug-in wrappers call this function by name to create the processor, so its name and
// signature must stay.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return createForHost<DynamicEqAudioProcessor>();
}
