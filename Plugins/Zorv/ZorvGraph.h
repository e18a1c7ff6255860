#pragma once

#include "framework/dsp/BiquadCascade.h"
#include "kit/graphs/SpectrumAnalyser.h"

#include <vector>

class DynamicEqAudioProcessor;

/** The editor's filter graph: the live spectrum under the base filter's curve and the
    curve as the envelope moves it (or the modulator filter's while previewing), redrawn
    every 16 ms from snapshots of the processor's filters.
*/
class ZorvGraph : public tovi::LogGraphBase,
                  public juce::Timer
{
public:
    explicit ZorvGraph (tarsik::AnalyserFifo* analyser);
    ~ZorvGraph() override;

    void setPreviewState (bool isPreviewing, bool isModulatorEqOff);

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void lookAndFeelChanged() override;
    void resizeGraph() override;
    void setTooltip (const juce::String& newTooltip) override;
    void timerCallback() override;

    /** The path of a cascade's magnitude response, one point per graph column; points
        whose magnitude is not finite are left out. */
    juce::Path createCurvePath (const tarsik::BiquadCascade& cascade) const;

    /** The y of a magnitude as the curves draw it (not clamped). */
    float curveYForMagnitude (double magnitude) const;

    DynamicEqAudioProcessor* filterSource = nullptr;
    tarsik::BiquadCascade liveFilter;
    tarsik::BiquadCascade baseFilter;
    tarsik::BiquadCascade modulatorFilter;
    bool previewing = false;
    bool modulatorEqOff = false;
    juce::Colour liveCurveColour, curveColour;
    tovi::SpectrumAnalyser analyserDisplay;

private:
    /** Background, grid, left labels and the spectrum's peak line: drawn into an image at the
        device's pixel scale and reused while size, scale, enablement, colours and axes stay
        the same; where the peak line moves, the image is redrawn around it. The image is used
        only where its pixels fall on whole device pixels; elsewhere these parts are drawn
        directly, as a copy resampled by part of a pixel would blur every line. */
    struct StaticLayerKey
    {
        int width = 0, height = 0;
        float scale = 0.0f;
        bool enabled = false;
        juce::uint32 background = 0, grid = 0, outline = 0, text = 0;
        int minDecibels = 0, maxDecibels = 0, minFrequency = 0, maxFrequency = 0;

        bool operator== (const StaticLayerKey& other) const noexcept;
    };

    /** cos (w) and cos (2 w) of every column's frequency at one sample rate. */
    struct ColumnAngles
    {
        double sampleRate = 0.0;
        std::vector<double> cosW, cos2W;
    };

    StaticLayerKey makeStaticLayerKey (float scale) const;
    void paintStaticLayer (juce::Graphics&);
    /** Whether the graph's edges lie on whole device pixels in this paint. */
    bool isOnWholeDevicePixels (juce::Graphics&, float scale);
    /** From component to image pixels. */
    juce::AffineTransform layerTransform() const;
    /** Brings the peak line in the image up to date where it differs from the analyser's. */
    void updateLayerPeakLine (const std::vector<float>& peakY);

    /** The y of the curve at every column (NaN where the magnitude is not finite). */
    void computeCurveY (const tarsik::BiquadCascade&, std::vector<float>& ys) const;
    /** The table of a sample rate; a new one never takes the place of `keep`. */
    const ColumnAngles& getColumnAngles (double sampleRate, const ColumnAngles* keep) const;
    static juce::Path outlineOf (const juce::Path& curve, float thickness);
    /** The stroked outline of the curve through some columns of a y table. */
    juce::Path curveOutline (const std::vector<float>& ys, juce::Range<int> columns, float thickness) const;
    /** The line through some columns of a y table, with the points that lie on a straight
        run between others left out. */
    juce::Path simplifiedLine (const std::vector<float>& ys, juce::Range<int> columns) const;
    /** Brings the base curve up to date with the snapshot of the base filter. */
    void updateBaseCurve();
    void strokeCurve (juce::Graphics&, const juce::Path& outline, juce::Rectangle<int> clip, juce::Colour);

    /** The frequency of each pixel column of the graph area. */
    const std::vector<double>& getColumnFrequencies() const;

    /** Takes a snapshot of the filters and works out the moving curve (the live filter's, or
        the modulator filter's while previewing) with its outline. */
    void prepareFrame();
    /** The part of the graph area where the moving curve differs from what is on screen, or
        the whole area when other things changed; empty when nothing visible moved. */
    juce::Rectangle<int> findChangedArea (bool spectrumChanged);
    /** After a paint: what the screen now shows of the moving curve in the painted columns. */
    void noteShownCurve (juce::Rectangle<int> clip, bool curveDrawn);

    mutable std::vector<double> columnFrequencies;
    mutable int columnsWidth = -1, columnsMinFrequency = 0, columnsMaxFrequency = 0;
    mutable ColumnAngles columnAngles[2];

    std::vector<float> baseCurveY;
    juce::Path baseOutline;
    tarsik::BiquadCascade baseCurveFilter;
    Mapping baseCurveMapping;
    bool baseCurveValid = false, baseOutlineBuilt = false;

    // The frame the timer prepared and asked to be painted.
    std::vector<float> frameCurveY;
    juce::Path frameCurveOutline;
    tarsik::BiquadCascade frameCurveFilter;
    Mapping frameCurveMapping;
    bool frameCurveValid = false, frameReady = false, frameOutlineBuilt = false;
    std::vector<bool> requestedColumns;

    // What the screen shows of the moving curve, per column (infinity where unknown).
    std::vector<float> shownCurveY;
    Mapping shownCurveMapping;
    bool shownPreviewing = false, shownModulatorEqOff = false;

    juce::Image staticLayer;
    std::vector<float> layerPeakY;
    bool enabledAtLastFrame = true;
    StaticLayerKey staticLayerKey;
    // Whether the graph's edges lay on whole device pixels in the last paint of the whole
    // graph, and at which scale.
    float alignmentScale = 0.0f;
    bool alignedAtScale = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZorvGraph)
};
