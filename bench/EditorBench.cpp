// Costs of the editor: one frame of the filter graph, the filter snapshot under the
// processing lock and how long the audio thread can wait for it, and the CPU an open,
// idle editor takes while audio runs (needs a display: run under Xvfb with a window manager).
#include "bench/BenchSupport.h"
#include "tests/Plugins/Zorv/EditorTestSupport.h"

#include "kit/controls/ClassicTheme.h"
#include "kit/controls/JuceCompat.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace
{
using namespace zorv::test;

constexpr double sampleRate = 48000.0;

/** A processor with a dynamic cut that the envelope is moving, and a full spectrum. */
std::unique_ptr<DynamicEqAudioProcessor> makeBusyProcessor()
{
    auto processor = makeProcessor (sampleRate);
    setParameter (*processor, ParameterIds::frequency, 1000.0f);
    setParameter (*processor, ParameterIds::q, 1.0f);
    setParameter (*processor, ParameterIds::gain, -12.0f);
    setParameter (*processor, ParameterIds::moddestination, 2.0f);

    juce::AudioBuffer<float> music (3, (int) sampleRate);
    fillMusicLike (music, sampleRate);
    processor->editorOpened(); // feed the analyser
    processInBlocks (*processor, music, 512);
    processor->editorClosed();
    return processor;
}

/** One full frame (arg 0), or only its background picture (1: background, grid, labels and the
    spectrum's peak line), the spectrum's fill (2) or the curves (3);
    4 and 5 paint as a window does, into a cleared region and clipped to it: 4 the whole graph
    area (a frame with a new spectrum), 5 a band of it (a frame in which only the live curve moved). */
void graphFrame (benchmark::State& state)
{
    tovi::ClassicTheme theme;
    tovi::compat::setDefaultLookAndFeel (&theme);
    {
        auto processor = makeBusyProcessor();
        ZorvGraph graph (&processor->getAnalyser());
        graph.filterSource = processor.get();
        graph.setBounds (0, 0, DynamicEqAudioProcessorEditor::editorWidth, 192);
        graph.sendLookAndFeelChange();

        juce::Image image (juce::Image::ARGB, DynamicEqAudioProcessorEditor::editorWidth,
                           DynamicEqAudioProcessorEditor::editorHeight, true);

        const auto region = state.range (0) == 4 ? graph.graphArea
                                                   : juce::Rectangle<int> (graph.graphArea.getX() + 150, 70, 280, 40);

        for (auto _ : state)
        {
            juce::Graphics g (image);
            g.setOrigin ({ 0, 38 });
            switch (state.range (0))
            {
                case 1:  graph.paint (g); break;
                case 2:  graph.analyserDisplay.drawSpectrum (g); break;
                case 3:  graph.paintOverChildren (g); break;
                case 4:
                case 5:
                    image.clear (region.translated (0, 38));
                    g.reduceClipRegion (region);
                    graph.paintEntireComponent (g, true);
                    break;
                default: graph.paintEntireComponent (g, true); break;
            }
            benchmark::DoNotOptimize (image.getPixelAt (300, 100));
        }

        tarsik::BiquadCascade base, live, modulator;
        processor->copyFilterCascades (base, live, modulator);
        state.counters["curves_differ"] = live.hasSameSettings (base) ? 0.0 : 1.0;
    }
    tovi::compat::setDefaultLookAndFeel (nullptr);
}

void copyFilterCascades (benchmark::State& state)
{
    auto processor = makeBusyProcessor();
    tarsik::BiquadCascade base, live, modulator;

    for (auto _ : state)
    {
        processor->copyFilterCascades (base, live, modulator);
        benchmark::DoNotOptimize (live.sections[0].getCoefficients().b0);
    }
}

/** How long the audio thread waits for the processing lock per block while the message
    thread takes filter snapshots: arg 0 nobody else takes it, 1 at the graph's rate (every
    16 ms), 2 back to back. Counters: percentiles and maximum of the waits, and the longest
    snapshot call seen by the copying thread (lock taken, three cascades copied, released). */
void audioThreadLockWait (benchmark::State& state)
{
    auto processor = makeBusyProcessor();
    std::atomic<bool> stop { false };
    std::atomic<long> snapshots { 0 };
    std::atomic<double> longestSnapshot { 0.0 };
    const auto mode = state.range (0);

    std::thread copier ([&]
    {
        tarsik::BiquadCascade base, live, modulator;
        while (! stop.load())
        {
            if (mode == 0)
            {
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
                continue;
            }

            const auto start = std::chrono::steady_clock::now();
            processor->copyFilterCascades (base, live, modulator);
            const auto took = std::chrono::duration<double, std::nano> (std::chrono::steady_clock::now() - start).count();
            if (took > longestSnapshot.load())
                longestSnapshot.store (took);
            snapshots.fetch_add (1);

            if (mode == 1)
                std::this_thread::sleep_for (std::chrono::milliseconds (16));
        }
    });

    std::vector<double> waits;
    waits.reserve ((size_t) state.max_iterations);

    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        {
            const juce::ScopedLock sl (processor->getProcessLock());
            waits.push_back (std::chrono::duration<double, std::nano> (std::chrono::steady_clock::now() - start).count());
        }
        // About what a block's work leaves between two lock takes.
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds (20);
        while (std::chrono::steady_clock::now() < until) {}
    }

    stop = true;
    copier.join();

    std::sort (waits.begin(), waits.end());
    auto percentile = [&waits] (double p) { return waits.empty() ? 0.0 : waits[(size_t) (p * (double) (waits.size() - 1))]; };
    state.counters["p50_wait_ns"] = percentile (0.5);
    state.counters["p99_wait_ns"] = percentile (0.99);
    state.counters["p99.99_wait_ns"] = percentile (0.9999);
    state.counters["max_wait_ns"] = waits.empty() ? 0.0 : waits.back();
    state.counters["snapshots"] = (double) snapshots.load();
    state.counters["longest_snapshot_ns"] = longestSnapshot.load();
}

double processCpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_utime.tv_sec + usage.ru_utime.tv_usec * 1e-6
         + (double) usage.ru_stime.tv_sec + usage.ru_stime.tv_usec * 1e-6;
}

/** One measurement of process CPU over 20 s of the message loop as a host runs it (blocking
    until there is work), in this process: mode 0 real-time audio on its own thread and no
    editor, 1 the same with the editor open in a window, 2 the editor open and no audio (a
    stopped transport), 3 the host alone: its audio thread keeps the pace without a plug-in
    to run, and no editor. Prints "process audio" CPU seconds per second. */
int measureIdleCpu (int mode)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        return 1;

    tovi::ClassicTheme theme;
    tovi::compat::setDefaultLookAndFeel (&theme);
    installFactoryPresets (juce::File (ZORV_SOURCE_DIR));
    {
        auto processor = makeBusyProcessor();
        std::unique_ptr<juce::AudioProcessorEditor> editor;
        if (mode == 1 || mode == 2)
        {
            editor.reset (processor->createEditor());
            editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
            editor->setTopLeftPosition (60, 60);
            editor->setVisible (true);
            runMessages (500);
        }

        constexpr int seconds = 20;
        AudioRunner runner (*processor, sampleRate);
        runner.callsProcessor = mode != 3;
        const auto before = processCpuSeconds();
        if (mode != 2)
            runner.startThread();

        juce::Timer::callAfterDelay (seconds * 1000, [] { juce::MessageManager::getInstance()->stopDispatchLoop(); });
        juce::MessageManager::getInstance()->runDispatchLoop();

        runner.stopThread (2000);
        const auto total = processCpuSeconds() - before;
        std::printf ("%f %f\n", total / seconds, runner.cpuSeconds.load() / seconds);

        if (editor != nullptr)
            editor->removeFromDesktop();
    }
    tovi::compat::setDefaultLookAndFeel (nullptr);
    return 0;
}

/** Process CPU of an open editor, measured in a child process of this program that runs its
    message loop as a host does (see measureIdleCpu; arg = mode). Counters in percent of one
    core: the whole process, the audio thread, the rest. What the plug-in costs its host is
    a mode's figure less that of mode 3. */
void idleEditorCpu (benchmark::State& state)
{
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    double total = 0.0, audio = 0.0;

    for (auto _ : state)
    {
        juce::ChildProcess child;
        if (! child.start (juce::StringArray { self.getFullPathName(), "--idle-cpu=" + juce::String (state.range (0)) },
                           juce::ChildProcess::wantStdOut))
        {
            state.SkipWithError ("could not start the measuring process");
            return;
        }

        const auto output = juce::StringArray::fromTokens (child.readAllProcessOutput().upToFirstOccurrenceOf ("\n", false, false), " ", "");
        if (child.getExitCode() != 0 || output.size() < 2)
        {
            state.SkipWithError ("the measuring process failed (it needs a display)");
            return;
        }

        total = output[output.size() - 2].getDoubleValue();
        audio = output[output.size() - 1].getDoubleValue();
    }

    state.counters["process_cpu_pct"] = 100.0 * total;
    state.counters["audio_thread_cpu_pct"] = 100.0 * audio;
    state.counters["rest_cpu_pct"] = 100.0 * (total - audio);
}
} // namespace

BENCHMARK (graphFrame)->DenseRange (0, 5)->Unit (benchmark::kMicrosecond);
BENCHMARK (copyFilterCascades);
BENCHMARK (audioThreadLockWait)->Arg (0)->Arg (1)->Arg (2)->Iterations (200000);
BENCHMARK (idleEditorCpu)->DenseRange (0, 3)->Iterations (1)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (juce::String (argv[i]).startsWith ("--idle-cpu="))
        {
            const auto mode = juce::String (argv[i]).fromFirstOccurrenceOf ("=", false, false).getIntValue();
            // The scratch home and JUCE of the benchmarks, with no benchmark selected.
            char noBenchmarks[] = "--benchmark_filter=^$";
            char* childArgs[] = { argv[0], noBenchmarks, nullptr };
            int result = 1;
            zorv::bench::runInScratchHome (2, childArgs, [&] (const juce::File&) { result = measureIdleCpu (mode); });
            return result;
        }

    return zorv::bench::runInScratchHome (argc, argv);
}
