/*
 * Checks the reading of numbers from outside text: exponents with too many digits are refused with
 * an empty optional, and all other text must read as juce::String reads it.
 */
#include "framework/dsp/OutsideNumbers.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (OutsideNumbers, ExponentsTooLongForTheNumberReaderOfEitherSignAreRefused)
{
    // Digits are counted, not the value: 1e9999 passes with four, while 15e-000000000001 is
    // refused although it means just 1.5.
    struct Case { const char* text; bool overlong; };
    const Case cases[] = {
        { "1e1222540054", true }, { "1e-99999999999", true }, { "1e+99999999999", true }, { "-2.5E-12345", true },
        { "1.e12345", true }, { ".5e-12345", true }, { "15e-000000000001", true }, { "2E+00000000001", true },
        { "1e9999", false }, { "1e-9999", false }, { "1.5e-3", false }, { "-2E+4", false },
        // Not the exponent of a number: what the reader reads stops before it.
        { "e12345", false }, { "Release 12345 e12345", false }, { "1 e-99999", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (tarsik::hasOverlongExponent (c.text), c.overlong);
        EXPECT_EQ (tarsik::readOutsideNumber (c.text).has_value(), ! c.overlong);
    }
}

TEST (OutsideNumbers, ReadsOtherTextAsTheNumberReaderDoes)
{
    for (const auto* text : { "1.5e-3", "-2E+4", "1e9999", "250", " 7.25 dB", "abc", "", "nan", "-inf" })
    {
        SCOPED_TRACE (text);
        const auto number = tarsik::readOutsideNumber (text);
        // Text without a number, even an empty one, still yields a value; only an overlong
        // exponent leaves the optional empty.
        ASSERT_TRUE (number.has_value());
        const auto expected = juce::String (text).getDoubleValue();
        // NaN is unequal to itself, so it needs its own check.
        EXPECT_TRUE (*number == expected || (std::isnan (*number) && std::isnan (expected)));
    }
}
