#pragma once

// What every fuzz target shares: a private, hermetic home for the product's files, JUCE
// set up once, and a check that reports a broken property as a crash (so that libFuzzer
// keeps the input that broke it).
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

#define ZORV_FUZZ_CHECK(condition, what)                                                     \
    do                                                                                        \
    {                                                                                         \
        if (! (condition))                                                                    \
        {                                                                                     \
            std::fprintf (stderr, "Property broken: %s (%s, %s:%d)\n", what, #condition,     \
                          __FILE__, __LINE__);                                                \
            std::abort();                                                                     \
        }                                                                                     \
    } while (false)

namespace zorv::fuzz
{
/** Points HOME and the application-data folders at a fresh temporary folder and starts
    JUCE's message manager on this thread. Call once, first. */
inline juce::File setUpHermeticEnvironment()
{
    struct TemporaryHome
    {
        TemporaryHome() : folder (juce::File::createTempFile ("zorv-fuzz-home"))
        {
            folder.createDirectory();
            setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
            setenv ("TARSIK_APPDATA", folder.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
            setenv ("TARSIK_COMMON_APPDATA", folder.getChildFile ("common").getFullPathName().toRawUTF8(), 1);
            unsetenv ("TARSIK_UPDATE_URL"); // no update request is ever sent
        }

        ~TemporaryHome() { folder.deleteRecursively(); }

        juce::File folder;
    };

    static TemporaryHome home;

    // Never shut down: JUCE's own statics may be gone by the time a static initialiser
    // would run its shutdown at exit.
    static const auto* juce = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (juce);
    return home.folder;
}

/** Swallows log lines, so a long run does not grow the product's log file. */
struct SilentLogger : juce::Logger
{
    void logMessage (const juce::String&) override {}
};

/** Lets messages that the code under test posted run now and then, so the queue stays small. */
inline void drainMessagesNowAndThen()
{
    static int calls = 0;
    if (++calls % 1000 == 0)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
}

/** A block of noise on the main pair and the sidechain. */
inline void fillWithNoise (juce::AudioBuffer<float>& block, juce::Random& random)
{
    for (int ch = 0; ch < block.getNumChannels(); ++ch)
        for (int i = 0; i < block.getNumSamples(); ++i)
            block.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);
}

inline bool allFinite (const juce::AudioBuffer<float>& block, int channels)
{
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < block.getNumSamples(); ++i)
            if (! std::isfinite (block.getSample (ch, i)))
                return false;
    return true;
}
} // namespace zorv::fuzz
