// Cost of the per-block signal path: stereo blocks of 512 at 48 kHz.
// Counters: ns_per_sample (per stereo sample) and realtime (audio seconds per CPU second).
#include "BenchSupport.h"
#include "Plugins/Zorv/DynamicEqAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

using Settings = std::vector<std::pair<const char*, float>>;

/** Partials with a moving level, a kick-like burst twice a second and a little noise. */
juce::AudioBuffer<float> makeMusicLike (int numSamples)
{
    // Three channels, as many as the timed loop copies into each block. The ch term in the level
    // and in the 1320 Hz partial shifts their phase, so the channels are not copies of each other.
    juce::AudioBuffer<float> buffer (3, numSamples);
    // The seed is fixed, so each case measures the same noise and results stay comparable.
    std::mt19937 random (1);
    std::normal_distribution<float> noise (0.0f, 0.02f);
    const auto pi = juce::MathConstants<double>::pi;

    for (int ch = 0; ch < 3; ++ch)
        for (int i = 0; i < numSamples; ++i)
        {
            const auto t = i / sampleRate;
            const auto level = 0.5 + 0.4 * std::sin (2.0 * pi * 0.7 * t + ch);
            // The fmod ramp restarts every half second. 50 ms into it the envelope is exp (-0.1 *
            // 30), about 0.05, so the burst is short.
            const auto burst = std::exp (-std::fmod (t * 2.0, 1.0) * 30.0) * std::sin (2.0 * pi * 60.0 * t);
            const auto tone = 0.3 * std::sin (2.0 * pi * 220.0 * t) + 0.15 * std::sin (2.0 * pi * 1320.0 * t + ch)
                            + 0.08 * std::sin (2.0 * pi * 5100.0 * t);
            // Without the noise the peak stays below 0.53 * 0.9 * 0.8 + 0.5, about 0.88.
            buffer.setSample (ch, i, (float) (level * tone * 0.8 + 0.5 * burst) + noise (random));
        }

    return buffer;
}

void runSignalPath (benchmark::State& state, const Settings& settings)
{
    DynamicEqAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);

    // Peak, Q 1, attack 10 ms, release 100 ms unless the case says otherwise.
    const Settings common { { ParameterIds::type, 3.0f }, { ParameterIds::frequency, 2000.0f }, { ParameterIds::q, 1.0f },
                            { ParameterIds::gain, 9.0f }, { ParameterIds::attack, 10.0f }, { ParameterIds::release, 100.0f } };
    // The case's list comes second, so its entries override the common ones: a case with type 6
    // first gets 3, then 6.
    for (const auto* list : { &common, &settings })
        for (const auto& [id, value] : *list)
        {
            auto* parameter = processor.getParameterState().getParameter (id);
            // setValueNotifyingHost takes a normalised value, so the lists can hold plain units
            // such as 2000 Hz.
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }

    processor.prepareToPlay (sampleRate, blockSize);

    const auto source = makeMusicLike ((int) sampleRate);
    juce::AudioBuffer<float> block (3, blockSize);
    juce::MidiBuffer midi;
    int position = 0;

    for (auto _ : state)
    {
        // processBlock writes its result into the same buffer, so each pass needs fresh input;
        // otherwise the filter would run on its own output. The copy is part of the measured time.
        for (int ch = 0; ch < 3; ++ch)
            block.copyFrom (ch, 0, source, ch, position, blockSize);

        processor.processBlock (block, midi);
        benchmark::DoNotOptimize (block.getReadPointer (0));
        benchmark::ClobberMemory();

        // One second holds 93 whole blocks (47616 samples). The next would end at 48128, past
        // 48000, so reading starts over at 0.
        position += blockSize;
        if (position + blockSize > source.getNumSamples())
            position = 0;
    }

    const auto samples = (double) state.iterations() * blockSize;
    // kIsRate divides by the elapsed time and kInvert turns the result over: a million samples in
    // 0.02 s give 0.001 / 0.02 = 0.05, inverted 20 ns.
    state.counters["ns_per_sample"] = benchmark::Counter (samples * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["realtime"] = benchmark::Counter (samples / sampleRate, benchmark::Counter::kIsRate);
}

void enableOff (benchmark::State& s)          { runSignalPath (s, { { ParameterIds::enable, 0.0f } }); }
void staticFilter (benchmark::State& s)       { runSignalPath (s, { { ParameterIds::modminimum, 100.0f } }); }
// With no entries of its own, this case runs the common settings and is the baseline for the
// others.
void dynamicFrequency (benchmark::State& s)   { runSignalPath (s, {}); }
void dynamicFrequencyLowPass (benchmark::State& s) { runSignalPath (s, { { ParameterIds::type, 6.0f } }); }
void dynamicFrequencyNotch (benchmark::State& s)   { runSignalPath (s, { { ParameterIds::type, 4.0f } }); }
void dynamicQ (benchmark::State& s)           { runSignalPath (s, { { ParameterIds::moddestination, 1.0f } }); }
void dynamicQLowPass (benchmark::State& s)    { runSignalPath (s, { { ParameterIds::moddestination, 1.0f }, { ParameterIds::type, 6.0f } }); }
void dynamicGain (benchmark::State& s)        { runSignalPath (s, { { ParameterIds::moddestination, 2.0f } }); }
// Both entries are needed, as the common list would leave the type at 3.
void dynamicGainHighShelf (benchmark::State& s) { runSignalPath (s, { { ParameterIds::moddestination, 2.0f }, { ParameterIds::type, 5.0f } }); }
void modulatorFilterOn (benchmark::State& s)  { runSignalPath (s, { { ParameterIds::modeq, 1.0f }, { ParameterIds::modfrequency, 150.0f } }); }
void midSide (benchmark::State& s)            { runSignalPath (s, { { ParameterIds::midside, 0.0f } }); }
void sideOnly (benchmark::State& s)           { runSignalPath (s, { { ParameterIds::midside, 1.0f } }); }
} // namespace

BENCHMARK (enableOff);
BENCHMARK (staticFilter);
BENCHMARK (dynamicFrequency);
BENCHMARK (dynamicFrequencyLowPass);
BENCHMARK (dynamicFrequencyNotch);
BENCHMARK (dynamicQ);
BENCHMARK (dynamicQLowPass);
BENCHMARK (dynamicGain);
BENCHMARK (dynamicGainHighShelf);
BENCHMARK (modulatorFilterOn);
BENCHMARK (midSide);
BENCHMARK (sideOnly);

int main (int argc, char** argv)
{
    return zorv::bench::runInScratchHome (argc, argv);
}
