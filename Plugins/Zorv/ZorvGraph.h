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
    /** Background, grid and left labels: drawn once into an image at the device's pixel
        scale and reused while size, scale, enablement, colours and axes stay the same. */
    struct StaticLayerKey
    {
        int width = 0, height = 0;
        float scale = 0.0f;
        bool enabled = false;
        juce::uint32 background = 0, grid = 0, outline = 0, text = 0;
        int minDecibels = 0, maxDecibels = 0, minFrequency = 0, maxFrequency = 0;

        bool operator== (const StaticLayerKey& other) const noexcept;
    };

    StaticLayerKey makeStaticLayerKey (float scale) const;
    void paintStaticLayer (juce::Graphics&);
    /** The filled outline of a curve stroked at a thickness (mitered joints, butt ends). */
    juce::Path createCurveOutline (const tarsik::BiquadCascade&, float thickness) const;
    const juce::Path& getBaseCurveOutline();
    void strokeCurve (juce::Graphics&, const juce::Path& outline, juce::Rectangle<int> clip, juce::Colour);

    /** The frequency of each pixel column of the graph area. */
    const std::vector<double>& getColumnFrequencies() const;

    mutable std::vector<double> columnFrequencies;
    mutable int columnsWidth = -1, columnsMinFrequency = 0, columnsMaxFrequency = 0;
    /** Whether anything drawn differs from the last check: filters, spectrum or switches. */
    bool frameHasChanged();

    juce::Path baseOutline;
    tarsik::BiquadCascade baseOutlineFilter;
    juce::Rectangle<int> baseOutlineArea;
    int baseOutlineMinDecibels = 0, baseOutlineMaxDecibels = 0, baseOutlineMinFrequency = 0, baseOutlineMaxFrequency = 0;
    bool baseOutlineValid = false;

    juce::Image staticLayer;
    bool enabledAtLastFrame = true;
    tarsik::BiquadCascade checkedBase, checkedLive, checkedModulator;
    bool checkedPreviewing = false, checkedModulatorEqOff = false, checkedAny = false;
    StaticLayerKey staticLayerKey;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZorvGraph)
};
