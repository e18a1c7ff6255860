#pragma once

#include "framework/dsp/OutsideNumbers.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>

namespace tarsik
{
/** Text typed or given by a host, read as a number; NaN, which a parameter ignores, when
    the number reader cannot take it. */
inline float readTypedNumber (const juce::String& text)
{
    return (float) readOutsideNumber (text).value_or (std::numeric_limits<double>::quiet_NaN());
}

/** A float parameter of the parameter state. Values come from hosts, wrappers, typed
    text and stored states; one that is not a finite number is ignored, so the
    parameter keeps its value and nothing downstream ever sees it. Finite values behave
    as in JUCE's own float parameter (limited to the range, snapped by it). */
class TarsikParameter final : public juce::RangedAudioParameter
{
public:
    using ValueToText = std::function<juce::String (float)>;
    using TextToValue = std::function<float (const juce::String&)>;

    TarsikParameter (const juce::ParameterID& parameterId, const juce::String& parameterName,
                     juce::NormalisableRange<float> valueRange, float defaultValue,
                     ValueToText toText, TextToValue fromText)
        : juce::RangedAudioParameter (parameterId, parameterName,
                                      juce::AudioProcessorParameterWithIDAttributes()
                                          .withMeta (false)
                                          .withAutomatable (true)
                                          .withCategory (juce::AudioProcessorParameter::genericParameter)),
          range (std::move (valueRange)),
          value (defaultValue),
          defaultPlainValue (defaultValue),
          valueToText (std::move (toText)),
          textToValue (std::move (fromText))
    {
    }

    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }

    float getValue() const override { return convertTo0to1 (value.load()); }

    void setValue (float newValue) override
    {
        if (std::isfinite (newValue))
            value = convertFrom0to1 (newValue);
    }

    float getDefaultValue() const override { return convertTo0to1 (defaultPlainValue); }

    juce::String getText (float normalised, int) const override
    {
        const auto plain = convertFrom0to1 (normalised);
        return valueToText ? valueToText (plain) : juce::String (plain);
    }

    /** Text that reads as no finite number leaves the value as it is. */
    float getValueForText (const juce::String& text) const override
    {
        const auto plain = textToValue ? textToValue (text) : readTypedNumber (text);
        return std::isfinite (plain) ? convertTo0to1 (plain) : getValue();
    }

private:
    const juce::NormalisableRange<float> range;
    std::atomic<float> value;
    const float defaultPlainValue;
    const ValueToText valueToText;
    const TextToValue textToValue;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarsikParameter)
};
} // namespace tarsik
