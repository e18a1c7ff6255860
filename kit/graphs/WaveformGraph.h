/*
 * Separates recording levels from drawing them. The source owns one ring of decibel columns per
 * trace; the audio side fills it through push, and the graph reads it back as snapshots on its
 * timer. A trace does no locking itself, so shared use has to go through the source's methods. The
 * graph gives the source its width when resized and holds only a plain pointer to it, so the
 * source must outlive the graph or be null from the start.
 */
#pragma once

#include "kit/controls/ColourIds.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace tovi
{
// Needed because getTraceStyle takes a graph, which is defined only after the source.
class WaveformGraph;

/** Circular level histories for a WaveformGraph, one decimated peak in dB per pixel column,
    written on the audio thread. Every operation takes the source's lock.
*/
class WaveformGraphSource
{
public:
    /** One history. */
    struct Trace
    {
        Trace() = default;
        Trace (int colourId, int drawMode, float releaseMs);
        Trace (juce::Colour colour, int drawMode, float releaseMs);

        void setWidth (int w);
        void setSampleRate (double newSampleRate, float newDurationSeconds);
        void push (const juce::dsp::AudioBlock<float>& block, float gain) noexcept;
        void setCurrentValue (float level) noexcept;
        void clear() noexcept;

        struct Snapshot
        {
            int writeIndex = 0;
            juce::Array<float> values;
        };

        Snapshot getSnapshot() const { return { writeIndex, values }; }

        // ARGB value, used only while colourId is negative.
        juce::uint32 colour = 0;
        int colourId = -1;
        // 0 draws filled columns, other values a line.
        int drawMode = 0;
        // Decibels per pixel column, oldest at writeIndex once the ring has gone round. push
        // writes only while the size equals width.
        juce::Array<float> values;
        int writeIndex = 0;
        // Samples per column; 0 until both a rate and a width are known.
        int decimation = 0;
        int sampleCounter = 0;
        // Linear peak of the column still being gathered, before gain.
        float blockMax = 0.0f;
        // Linear level after the last release step, from which the next fall starts.
        float releaseState = 0.0f;
        float releaseCoefficient = 0.0f;
        float releaseMs = 0.0f;
        bool releaseOn = false;
        double sampleRate = 0.0;
        float durationSeconds = 0.0f;
        int width = 0;

    private:
        float release (float d) noexcept;
        void updateDecimation() noexcept;
    };

    void addTrace (int colourId, int drawMode, float releaseMs);
    void addTrace (juce::Colour colour, int drawMode, float releaseMs);

    void prepare (double sampleRate, float durationSeconds);
    void setWidth (int width);
    void push (int traceIndex, const juce::dsp::AudioBlock<float>& block, float gain);

    Trace::Snapshot getSnapshot (int traceIndex) const;
    int getNumTraces() const;
    int getDecimation (int traceIndex) const;

    struct Style
    {
        int drawMode = 0;
        juce::Colour colour;
    };

    Style getTraceStyle (int traceIndex, const WaveformGraph& graph) const;

private:
    juce::Array<Trace> traces;
    juce::CriticalSection lock;
};

/** Scrolling level history drawn like an oscilloscope sweep: a cursor at the write
    position, a 200-px fading gap ahead of it and a cached decibel grid behind.
*/
class WaveformGraph : public juce::Component,
                      private juce::Timer,
                      public juce::SettableTooltipClient
{
public:
    enum ColourIds
    {
        backgroundColourId = ComponentColourIds::waveformGraphBackground,
        cursorColourId     = ComponentColourIds::waveformGraphCursor
    };

    using TraceStyle = WaveformGraphSource::Style;

    explicit WaveformGraph (WaveformGraphSource* source);
    ~WaveformGraph() override;

    void setTooltip (const juce::String& newTooltip) override;

    /** Y of a level for a height: the range's end at 0, its start at the height. */
    int yForDecibels (float dB, int height) const noexcept;

    int getLabelMargin() const noexcept { return labelMargin; }

    void resized() override;
    void paintOverChildren (juce::Graphics&) override;
    void enablementChanged() override;

private:
    class GraphBackground : public juce::Component,
                            public juce::SettableTooltipClient
    {
    public:
        explicit GraphBackground (WaveformGraph& o) : owner (o) {}
        void paint (juce::Graphics&) override;

    private:
        // Stays valid because the background is a member of this very graph.
        WaveformGraph& owner;
    };

    void timerCallback() override { repaint(); }

    WaveformGraphSource* source = nullptr;
    // The graph is not fully constructed at this point; the background only stores the reference.
    GraphBackground background { *this };
    // Each of these lies inside the range below, so each line falls within the height.
    juce::Array<int> gridDecibels { -36, -30, -24, -18, -12, -6, 0, 6 };
    juce::NormalisableRange<float> range { -39.0f, 8.0f, 0.0f, 1.0f };
    // Pixels kept free on the right for labels: a graph 330 wide has 300 trace columns.
    int labelMargin = 30;
    // One per trace as of the last resized. The source may have gained traces since, so painting
    // checks the index.
    juce::Array<TraceStyle> traceStyles;
    juce::Colour backgroundColour, cursorColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveformGraph)
};
} // namespace tovi
