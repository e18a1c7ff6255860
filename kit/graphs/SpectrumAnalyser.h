#pragma once

#include "framework/dsp/AnalyserFifo.h"
#include "kit/graphs/LogGraphBase.h"

#include <vector>

namespace tovi
{
/** The magnitude spectrum of an analyser buffer as a filled live curve and a peak-hold
    line. Repaints itself every 33 ms unless its owner stops the timer; a click clears the
    peak hold.
*/
class SpectrumAnalyser : public LogGraphBase,
                         public juce::Timer
{
public:
    enum DrawFlags
    {
        background      = 0x1,
        gridLines       = 0x4,
        frequencyLabels = 0x8,
        decibelLabels   = 0x10,
        spectrumFill    = 0x20,
        peakLine        = 0x40
    };

    static constexpr int numBins = tarsik::AnalyserFifo::fftSize;

    explicit SpectrumAnalyser (tarsik::AnalyserFifo* analyser);
    ~SpectrumAnalyser() override;

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void timerCallback() override;

    /** Drawn last in paint, for subclasses. */
    virtual void paintOverlay (juce::Graphics&) {}

    void resetPeakHold();

    /** The live curve and the peak line alone, from the frame that takeFrame took for this
        paint, or else from a frame of its own. */
    void drawSpectrum (juce::Graphics&);

    /** Takes the frame that the next drawSpectrum draws: copies the buffer, raises the peak
        hold and brings the curves up to date. An owner that draws part of the curves itself
        calls it early in its paint. */
    void takeFrame();

    /** The peak line of the last frame taken, drawn wherever the clip reaches; for owners
        that keep it in a picture of their own (and leave peakLine out of drawFlags). */
    void drawPeakLine (juce::Graphics&);

    /** The y of the peak line at every column of the last frame taken; empty when that frame
        draws nothing. */
    const std::vector<float>& getPeakLineY() const noexcept { return frameDrawable ? peakY : noColumns; }

    /** How far from a column its curves can draw (the peak line's mitered joints included). */
    static constexpr int curveReach = 6;

    /** One curve point for a frequency and a linear magnitude; (0, 0) without a graph area. */
    juce::Point<float> pointFor (float frequency, double magnitude) const;

    /** True when the buffer holds other magnitudes (or another sample rate) than at the
        last call, so that an owner can leave unchanged frames unpainted. */
    bool hasNewData();

    /** The two curves as last drawn. */
    const juce::Path& getLivePath() const noexcept { return livePath; }
    const juce::Path& getPeakPath() const noexcept { return peakPath; }

    /** The decibels of a linear magnitude as the curves show them: -100 for silence. */
    static float magnitudeToDecibels (float magnitude) noexcept;

    float alpha = 0.5f;
    tarsik::AnalyserFifo* analyser = nullptr;
    juce::Array<float> peakHold;
    int drawFlags = 0x7FFFFFFF;

private:
    float yForDecibels (float decibels) const noexcept;

    /** The frequencies of each pixel column: lower edge, upper edge, centre. */
    struct Column { double low, high, centre; };
    void updateColumns();

    /** What the paths of the last paint were built for, besides the magnitudes. */
    struct PathKey
    {
        Mapping mapping;
        double sampleRate = 0.0;
        int bins = 0;

        bool operator== (const PathKey& o) const noexcept
        {
            return mapping == o.mapping && sampleRate == o.sampleRate && bins == o.bins;
        }
    };

    /** Rebuilds the live path, the peak path and its stroked outline, or only those not kept. */
    void buildPaths (const float* live, const float* peak, int n, double sampleRate, bool keepLive, bool keepPeak);

    /** The area the curves are clipped to: the graph area less its outline. */
    juce::Rectangle<int> getCurveClip() const noexcept;
    /** Clips to that area and takes the curves' colour; returns the columns that reach into the clip. */
    juce::Range<int> beginCurves (juce::Graphics&);
    void strokePeakLine (juce::Graphics&, juce::Range<int> reaching);

    std::vector<Column> columns;
    int columnsWidth = -1, columnsMinFrequency = 0, columnsMaxFrequency = 0;
    juce::Array<float> frame, drawnFrame, drawnPeak, checkedFrame, scratchFrame;
    double checkedSampleRate = -1.0;
    double lastSampleRate = 0.0;
    juce::Path livePath, peakPath, peakOutline;
    std::vector<float> liveY, peakY;
    const std::vector<float> noColumns;
    PathKey drawnKey;
    bool frameTaken = false, frameDrawable = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrumAnalyser)
};
} // namespace tovi
