/*
 * Converts a saved parameter tree in place, adding the switches that older states lack and
 * rescaling the modulation minimum.
 */
#include "Plugins/Zorv/DynamicEqAudioProcessor.h"

#include "framework/dsp/StateMigration.h"

void DynamicEqAudioProcessor::migrateState (juce::ValueTree state)
{
    const auto version = state.getProperty ("version", "nover").toString();

    if (version == "1.6.0")
        return;

    if (tarsik::isOlderVersion (version, "0.9.1"))
    {
        // Old states get the equaliser enabled and the preview off.
        tarsik::addParameterNode (state, ParameterIds::enable, "1");
        tarsik::addParameterNode (state, ParameterIds::modpreview, "0");

        // States before 0.9.1 kept the minimum as a fraction, not as a percentage.
        const auto minimum = tarsik::getParameterValueText (state, ParameterIds::modminimum).getDoubleValue();
        tarsik::setParameterValueText (state, ParameterIds::modminimum, juce::String (minimum * 100.0));

        // Written last, so a second call finds 0.9.1 and does not scale again: 0.25 becomes 25,
        // not 2500.
        tarsik::setStateVersion (state, "0.9.1");
    }
}
