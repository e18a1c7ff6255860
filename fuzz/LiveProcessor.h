#pragma once

// The plug-in's processor as a host keeps it: prepared, with the mono sidechain, fed
// blocks of noise; plus the checks the state and preset targets share.
#include "FuzzSupport.h"

#include "Plugins/Zorv/DynamicEqAudioProcessor.h"

#include <memory>

namespace zorv::fuzz
{
class LiveProcessor
{
public:
    LiveProcessor()
    {
        setUpHermeticEnvironment();
        live = makePrepared();
        mirror = makePrepared();
        juce::Logger::setCurrentLogger (&silent);
    }

    ~LiveProcessor() { juce::Logger::setCurrentLogger (nullptr); }

    DynamicEqAudioProcessor& get() { return *live; }

    juce::MemoryBlock state()
    {
        juce::MemoryBlock blob;
        live->getStateInformation (blob);
        return blob;
    }

    /** What must hold once a state was accepted: a block of noise comes out finite, and
        the saved state restores the same values in another instance. */
    void checkAcceptedState()
    {
        juce::AudioBuffer<float> block (3, 512);
        fillWithNoise (block, random);
        juce::MidiBuffer midi;
        live->processBlock (block, midi);
        ZORV_FUZZ_CHECK (allFinite (block, 2), "an accepted state gives finite output");

        const auto saved = state();
        mirror->setStateInformation (saved.getData(), (int) saved.getSize());

        const auto& ours = live->getParameters();
        const auto& theirs = mirror->getParameters();
        for (int i = 0; i < ours.size(); ++i)
        {
            ZORV_FUZZ_CHECK (std::isfinite (ours[i]->getValue()), "parameter values stay finite");
            // The same to the precision of a float parameter's conversion to and from its
            // range (a skewed range may move the last bit).
            ZORV_FUZZ_CHECK (std::abs (ours[i]->getValue() - theirs[i]->getValue()) <= 1.0e-6f,
                             "the saved state reads back to the same values");
        }
    }

private:
    static std::unique_ptr<DynamicEqAudioProcessor> makePrepared()
    {
        auto processor = std::make_unique<DynamicEqAudioProcessor>();
        auto layout = processor->getBusesLayout();
        layout.getChannelSet (true, 1) = juce::AudioChannelSet::mono();
        processor->setBusesLayout (layout);
        processor->setRateAndBufferSizeDetails (48000.0, 512);
        processor->prepareToPlay (48000.0, 512);
        processor->getPresetManager().toastSink = [] (bool, const juce::String&) {};
        return processor;
    }

    SilentLogger silent;
    std::unique_ptr<DynamicEqAudioProcessor> live, mirror;
    juce::Random random { 1 };
};
} // namespace zorv::fuzz
