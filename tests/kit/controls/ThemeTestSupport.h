#pragma once

#include "kit/controls/ToviLibLookAndFeel.h"

#include <gtest/gtest.h>

namespace zorv::test
{
/** Collects every log line while it is JUCE's current logger. */
class ScopedLogCapture : private juce::Logger
{
public:
    ScopedLogCapture() : previous (juce::Logger::getCurrentLogger()) { juce::Logger::setCurrentLogger (this); }
    ~ScopedLogCapture() override { juce::Logger::setCurrentLogger (previous); }

    juce::StringArray lines;

private:
    void logMessage (const juce::String& message) override { lines.add (message); }
    juce::Logger* previous;
};

/** A look-and-feel base loaded from the given theme text. */
struct TextTheme : tovi::ToviLibLookAndFeel
{
    explicit TextTheme (const juce::String& text) : tovi::ToviLibLookAndFeel (tovi::classicThemeVariant, text) {}
};

inline juce::String hex (juce::Colour c)
{
    return c.toDisplayString (true).toUpperCase();
}

/** Compares a pixel with a colour, channel by channel, within a tolerance. */
inline ::testing::AssertionResult pixelIs (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance = 0)
{
    const auto actual = image.getPixelAt (x, y);
    const auto near = [tolerance] (int a, int b) { return std::abs (a - b) <= tolerance; };

    if (near (actual.getAlpha(), expected.getAlpha()) && near (actual.getRed(), expected.getRed())
        && near (actual.getGreen(), expected.getGreen()) && near (actual.getBlue(), expected.getBlue()))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << hex (actual)
                                         << ", expected " << hex (expected);
}
} // namespace zorv::test

namespace zorv::test
{
/** Where test artefacts go: the build folder that CTest names, else a temporary folder. */
inline juce::File getBuildDirOrTemp()
{
    const auto dir = juce::SystemStats::getEnvironmentVariable ("ZORV_BUILD_DIR", {});
    return dir.isNotEmpty() ? juce::File (dir) : juce::File::getSpecialLocation (juce::File::tempDirectory);
}
} // namespace zorv::test
