#pragma once

#include "tests/support/UserInput.h"

#include <gtest/gtest.h>

#include "tests/kit/controls/ControlsTestSupport.h"

#include "kit/controls/ClassicTheme.h"

#include <cmath>

namespace zorv::test
{
/** The classic theme as the default look-and-feel, for meters and graphs painted into images. */
struct MeterFixture : ::testing::Test
{
    MeterFixture() { tovi::compat::setDefaultLookAndFeel (&theme); }
    ~MeterFixture() override { tovi::compat::setDefaultLookAndFeel (nullptr); }

    juce::Colour colour (int id) const { return theme.findColour (id); }

    tovi::ClassicTheme theme;
};

inline float decibelsToGain (double dB) { return (float) std::pow (10.0, dB / 20.0); }

inline double gainToDecibels (double gain) { return gain > 0.0 ? 20.0 * std::log10 (gain) : -100.0; }

/** A buffer of silence (JUCE leaves a new buffer's contents undefined). */
inline juce::AudioBuffer<float> silentBuffer (int channels, int samples)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    buffer.clear();
    return buffer;
}

/** A sine of the given amplitude on every channel. */
inline juce::AudioBuffer<float> sineBuffer (int channels, int samples, double sampleRate, double frequency, float amplitude)
{
    juce::AudioBuffer<float> buffer (channels, samples);

    for (int i = 0; i < samples; ++i)
    {
        const auto v = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate);

        for (int c = 0; c < channels; ++c)
            buffer.setSample (c, i, v);
    }

    return buffer;
}

/** Independent white noise on every channel. */
inline juce::AudioBuffer<float> noiseBuffer (int channels, int samples, float amplitude, juce::int64 seed = 1)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (channels, samples);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i, amplitude * (random.nextFloat() * 2.0f - 1.0f));

    return buffer;
}

/** Keeps a painted picture under <build>/artefacts/<name>.png, scaled up for viewing. */
inline void saveArtefact (const juce::Image& image, const juce::String& name, int scale = 1)
{
    auto picture = image;

    if (scale > 1)
        picture = image.rescaled (image.getWidth() * scale, image.getHeight() * scale, juce::Graphics::lowResamplingQuality);

    const auto file = getBuildDirOrTemp().getChildFile ("artefacts").getChildFile (name + ".png");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    file.deleteFile();

    juce::PNGImageFormat png;
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    ASSERT_TRUE (png.writeImageToStream (picture, out));
}

/** Number of pixels of (about) the colour in an area. */
inline int countColour (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 2)
{
    area = area.getIntersection (image.getBounds());
    int count = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (pixelIs (image, x, y, colour, tolerance))
                ++count;

    return count;
}

/** Lets the message loop run, so that timers fire. */
inline void runMessageLoop (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** Runs the message loop until a condition holds (the displays' timers act), for up to 30 s. */
template <typename Condition>
::testing::AssertionResult runMessageLoopUntil (Condition condition, const char* what)
{
    if (waitUntil (condition))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "waited 30 s for " << what;
}
} // namespace zorv::test
