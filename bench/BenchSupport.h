#pragma once

#include <juce_events/juce_events.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>

namespace zorv::bench
{
/** Runs the benchmarks given on the command line with a scratch home and application-data
    folders (processors keep a settings file, a log and their presets there) and JUCE set
    up. `prepare` runs before them with the home folder, `finish` after them. */
inline int runInScratchHome (int argc, char** argv,
                             const std::function<void (const juce::File& home)>& prepare = {},
                             const std::function<void()>& finish = {})
{
    const auto home = juce::File::createTempFile ("zorv-bench-home");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("TARSIK_APPDATA", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    setenv ("TARSIK_COMMON_APPDATA", home.getChildFile ("common").getFullPathName().toRawUTF8(), 1);

    {
        juce::ScopedJuceInitialiser_GUI juce;

        if (prepare)
            prepare (home);

        benchmark::Initialize (&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();

        if (finish)
            finish();
    }

    home.deleteRecursively();
    return 0;
}
} // namespace zorv::bench
