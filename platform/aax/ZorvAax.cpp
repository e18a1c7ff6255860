/*
 * Exposes a JUCE audio processor to a host through exported C functions and a table of function
 * pointers. The host starts the module, fetches the plug-in description and the component, and
 * exchanges the component's class identifier for the table. Through that table it creates,
 * prepares, runs and destroys instances. A started flag and a count of live instances tie the
 * parts together: creation needs a prior startup, and shutdown is refused while an instance
 * exists.
 */
#include "platform/aax/ZorvAax.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>



#define ZORV_ACF_EXPORT extern "C" __attribute__ ((visibility ("default")))

// State behind one instance pointer. The buffer holds the main channels first and those of the
// further input buses after them, and is processed in place.
struct ZorvAaxInstance
{
    std::unique_ptr<juce::AudioProcessor> processor;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    // Set by prepareInstance(). Each process call must pass exactly this many main channels.
    int mainChannels = 2;
};

namespace
{
constexpr const char* effectIdentifier = JUCE_STRINGIFY (JucePlugin_AAXIdentifier);
constexpr uint64_t standInVersion = 0x0001000000000000ull;

std::atomic<int> liveInstances { 0 };
bool started = false;

/** Text and tables the description points into; filled once per startup. */
struct Description
{
    std::vector<std::string> texts;
    std::vector<ZorvAaxBus> buses;
    std::vector<ZorvAaxParameter> parameters;
    ZorvAaxPluginDescription plugin {};

    const char* keep (const juce::String& text)
    {
        texts.push_back (text.toStdString());
        return texts.back().c_str();
    }
};

std::unique_ptr<Description> description;

// The wrapper type is set before the processor is made, so its constructor already finds AAX when
// it asks JUCE how the plug-in was loaded.
juce::AudioProcessor* createProcessor()
{
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_AAX;
    return createPluginFilter();
}

// Linear search by parameter ID. A null identifier or an unknown ID gives nullptr, which the
// callers turn into an invalid argument result.
juce::RangedAudioParameter* findParameter (juce::AudioProcessor& processor, const char* identifier)
{
    if (identifier == nullptr)
        return nullptr;

    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (ranged->getParameterID() == identifier)
                return ranged;

    return nullptr;
}

// Creates a temporary processor just to read its buses and parameters, and lets it go at the end.
// The texts are copied, so the description does not depend on it afterwards.
void buildDescription()
{
    auto d = std::make_unique<Description>();
    d->texts.reserve (256);

    std::unique_ptr<juce::AudioProcessor> processor (createProcessor());

    // Input buses are listed before output buses, each with the channel count of its default
    // layout.
    for (const auto isInput : { true, false })
        for (int i = 0; i < processor->getBusCount (isInput); ++i)
        {
            const auto* bus = processor->getBus (isInput, i);
            d->buses.push_back ({ d->keep (bus->getName()), isInput ? 1 : 0, bus->getDefaultLayout().size() });
        }

    // Parameters without an ID and range are left out. findParameter() applies the same test, so
    // it can find what is listed here.
    for (auto* parameter : processor->getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
        {
            const auto& range = ranged->getNormalisableRange();
            // The default is given twice, first in the parameter's own units and then normalised.
            // A linear range of 20 to 220 with a normalised default of 0.5 gives 120 and 0.5.
            d->parameters.push_back ({ d->keep (ranged->getParameterID()), d->keep (ranged->getName (256)),
                                       range.start, range.end, range.convertFrom0to1 (ranged->getDefaultValue()),
                                       ranged->getDefaultValue() });
        }

    auto& p = d->plugin;
    p.interfaceVersion = ZORV_ACF_INTERFACE_VERSION;
    p.name = d->keep (JucePlugin_Name);
    p.manufacturer = d->keep (JucePlugin_Manufacturer);
    p.version = d->keep (JucePlugin_VersionString);
    p.manufacturerCode = (uint32_t) JucePlugin_ManufacturerCode;
    p.productCode = (uint32_t) JucePlugin_PluginCode;
    p.effectIdentifier = d->keep (effectIdentifier);
    // The array pointers are taken only now, because adding to a vector can move its elements.
    // Moving the unique_ptr below leaves the Description where it is, so they remain valid.
    p.numBuses = (int32_t) d->buses.size();
    p.buses = d->buses.data();
    p.numParameters = (int32_t) d->parameters.size();
    p.parameters = d->parameters.data();

    description = std::move (d);
}

//==============================================================================
ZorvAaxInstance* createInstance()
{
    if (! started)
        return nullptr;

    auto instance = std::make_unique<ZorvAaxInstance>();
    instance->processor.reset (createProcessor());
    ++liveInstances;
    return instance.release();
}

// The count drops after the destructor has finished, so ACFCanUnloadNow() does not report the
// module as free while a processor is still being torn down.
void destroyInstance (ZorvAaxInstance* instance)
{
    if (instance == nullptr)
        return;

    delete instance;
    --liveInstances;
}

// Must succeed before audio can run. On a refused argument or layout it returns before touching
// the instance's buffer and channel count.
ACFRESULT prepareInstance (ZorvAaxInstance* instance, double sampleRate, int32_t maxBlockSize, int32_t mainChannels)
{
    if (instance == nullptr || sampleRate <= 0.0 || maxBlockSize <= 0 || mainChannels < 1 || mainChannels > 2)
        return ZORV_ACF_ERROR_INVALID_ARGUMENT;

    auto& processor = *instance->processor;
    const auto set = mainChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    // Every input bus after the main one is requested as mono. A stereo main bus with one further
    // bus gives three input channels, the last being channel 2.
    for (int i = 1; i < processor.getBusCount (true); ++i)
        layout.inputBuses.add (juce::AudioChannelSet::mono());

    if (! processor.setBusesLayout (layout))
        return ZORV_ACF_ERROR_INVALID_ARGUMENT;

    instance->mainChannels = mainChannels;
    // The channel total depends on the layout just accepted, so the buffer is sized after it. Its
    // length becomes the upper limit for later blocks.
    instance->buffer.setSize (processor.getTotalNumInputChannels(), maxBlockSize);
    processor.setRateAndBufferSizeDetails (sampleRate, maxBlockSize);
    processor.prepareToPlay (sampleRate, maxBlockSize);
    return ZORV_ACF_OK;
}

ACFRESULT processInstance (ZorvAaxInstance* instance, float* const* main, int32_t numMain,
                           const float* sidechain, int32_t numSamples)
{
    // Before the first prepare the buffer has no samples, so a block containing any is refused
    // here.
    if (instance == nullptr || main == nullptr || numMain != instance->mainChannels
        || numSamples < 0 || numSamples > instance->buffer.getNumSamples())
        return ZORV_ACF_ERROR_INVALID_ARGUMENT;

    auto& buffer = instance->buffer;
    const auto totalChannels = buffer.getNumChannels();

    for (int ch = 0; ch < numMain; ++ch)
        buffer.copyFrom (ch, 0, main[ch], numSamples);

    // The single sidechain signal goes to each channel after the main ones. Without it they are
    // cleared, since the buffer still holds what the previous block left there.
    for (int ch = numMain; ch < totalChannels; ++ch)
    {
        if (sidechain != nullptr)
            buffer.copyFrom (ch, 0, sidechain, numSamples);
        else
            buffer.clear (ch, 0, numSamples);
    }

    // Refers to the same channel memory with the length of this block, so the processor sees 100
    // samples when 100 arrive in a buffer prepared for 512.
    juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), totalChannels, numSamples);
    // The processor gets no incoming MIDI, and whatever it adds is dropped at the next block.
    instance->midi.clear();

    {
        // Code that takes the processor's callback lock elsewhere waits until this block is done.
        const juce::ScopedLock sl (instance->processor->getCallbackLock());
        instance->processor->processBlock (block, instance->midi);
    }

    for (int ch = 0; ch < numMain; ++ch)
        juce::FloatVectorOperations::copy (main[ch], buffer.getReadPointer (ch), numSamples);

    return ZORV_ACF_OK;
}

ACFRESULT setParameterOf (ZorvAaxInstance* instance, const char* identifier, float normalised)
{
    auto* parameter = instance != nullptr ? findParameter (*instance->processor, identifier) : nullptr;
    // NaN has to be caught here because it would pass through jlimit() unchanged. Infinities are
    // refused too, while finite values are clamped, 1.3 to 1.0.
    if (parameter == nullptr || ! std::isfinite (normalised))
        return ZORV_ACF_ERROR_INVALID_ARGUMENT;

    parameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, normalised));
    return ZORV_ACF_OK;
}

ACFRESULT getParameterOf (ZorvAaxInstance* instance, const char* identifier, float* normalised)
{
    auto* parameter = instance != nullptr ? findParameter (*instance->processor, identifier) : nullptr;
    if (parameter == nullptr || normalised == nullptr)
        return ZORV_ACF_ERROR_INVALID_ARGUMENT;

    *normalised = parameter->getValue();
    return ZORV_ACF_OK;
}

ACFRESULT getParameterTextOf (ZorvAaxInstance* instance, const char* identifier, float normalised,
                              char* text, int32_t capacity)
{
    auto* parameter = instance != nullptr ? findParameter (*instance->processor, identifier) : nullptr;
    if (parameter == nullptr || text == nullptr || capacity <= 0)
        return ZORV_ACF_ERROR_INVALID_ARGUMENT;

    // Formats the value passed in, not the current one, so a host can ask for text without
    // changing the parameter. A long text is cut to fit the capacity, terminator included.
    parameter->getText (normalised, 1024).copyToUTF8 (text, (size_t) capacity);
    return ZORV_ACF_OK;
}

// Returns the full state size even when less was copied: with 500 bytes of state and a capacity of
// 200, 200 are written and 500 returned. Null data with capacity 0 just asks for the size. Each
// call serialises the state again, so the size can differ between two calls.
int32_t getStateOf (ZorvAaxInstance* instance, void* data, int32_t capacity)
{
    if (instance == nullptr || capacity < 0)
        return -1;

    juce::MemoryBlock block;
    instance->processor->getStateInformation (block);

    if (data != nullptr)
        std::memcpy (data, block.getData(), (size_t) juce::jmin ((int32_t) block.getSize(), capacity));

    return (int32_t) block.getSize();
}

ACFRESULT setStateOf (ZorvAaxInstance* instance, const void* data, int32_t size)
{
    // Null data is accepted only together with size 0.
    if (instance == nullptr || (data == nullptr && size != 0) || size < 0)
        return ZORV_ACF_ERROR_INVALID_ARGUMENT;

    instance->processor->setStateInformation (data, size);
    return ZORV_ACF_OK;
}

// Initialised by position, so the order must follow the fields of the struct.
const ZorvAaxProcessorFunctions processorFunctions {
    ZORV_ACF_INTERFACE_VERSION,
    createInstance, destroyInstance, prepareInstance, processInstance,
    setParameterOf, getParameterOf, getParameterTextOf, getStateOf, setStateOf
};

const ZorvAaxComponent component { effectIdentifier, effectIdentifier };
} // namespace

//==============================================================================
ZORV_ACF_EXPORT ACFRESULT ACFStartup (void*)
{
    // Startups are not counted: repeated calls succeed without initialising JUCE again, and one
    // successful shutdown ends them all.
    if (! started)
    {
        juce::initialiseJuce_GUI();
        started = true;
    }
    return ZORV_ACF_OK;
}

ZORV_ACF_EXPORT ACFRESULT ACFShutdown (void*)
{
    // Returns ZORV_ACF_FALSE when there is nothing to shut down as well as when instances are
    // still alive.
    if (! started || liveInstances.load() > 0)
        return ZORV_ACF_FALSE;

    // Description pointers handed out earlier end here. The next startup builds a new description
    // on request.
    description.reset();
    juce::shutdownJuce_GUI();
    started = false;
    return ZORV_ACF_OK;
}

ZORV_ACF_EXPORT ACFRESULT ACFRegisterPlugin (void*, const ZorvAaxPluginDescription** out)
{
    if (out == nullptr)
        return ZORV_ACF_ERROR_INVALID_ARGUMENT;

    if (! started)
        return ZORV_ACF_ERROR_NOT_STARTED;

    // Built on the first request and then reused, so repeated calls return the same pointer until
    // shutdown.
    if (description == nullptr)
        buildDescription();

    *out = &description->plugin;
    return ZORV_ACF_OK;
}

ZORV_ACF_EXPORT ACFRESULT ACFRegisterComponent (void*, uint32_t index, const ZorvAaxComponent** out)
{
    // There is one component, so index 0 is the only one accepted. It is a constant and needs no
    // startup.
    if (out == nullptr || index != 0)
        return ZORV_ACF_ERROR_INVALID_ARGUMENT;

    *out = &component;
    return ZORV_ACF_OK;
}

ZORV_ACF_EXPORT ACFRESULT ACFGetClassFactory (void*, const char* classIdentifier, const ZorvAaxProcessorFunctions** out)
{
    if (out == nullptr || classIdentifier == nullptr)
        return ZORV_ACF_ERROR_INVALID_ARGUMENT;

    // Compares the text, not the pointer, so the host may pass its own copy of the identifier. The
    // table can be fetched before startup, but createInstance() then returns nullptr.
    if (std::strcmp (classIdentifier, component.classIdentifier) != 0)
        return ZORV_ACF_ERROR_UNKNOWN_CLASS;

    *out = &processorFunctions;
    return ZORV_ACF_OK;
}

ZORV_ACF_EXPORT ACFRESULT ACFCanUnloadNow (void*)
{
    return liveInstances.load() == 0 ? ZORV_ACF_OK : ZORV_ACF_FALSE;
}

ZORV_ACF_EXPORT ACFRESULT ACFGetSDKVersion (uint64_t* version)
{
    if (version == nullptr)
        return ZORV_ACF_ERROR_INVALID_ARGUMENT;

    *version = standInVersion;
    return ZORV_ACF_OK;
}
