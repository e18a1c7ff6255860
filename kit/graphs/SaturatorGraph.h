#pragma once

#include "kit/controls/ColourIds.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>

namespace tovi
{
/** Transfer curve of a saturator, output against input, in decibels (-30..+6) or amplitude
    (-1.2..+1.2), with a dashed unity line and the curve filled up to the current input level.
    The grid and labels sit in a child cached as an image.
*/
class SaturatorGraph : public juce::Component,
                       private juce::Timer,
                       public juce::SettableTooltipClient
{
public:
    /** The saturator model the graph draws; it belongs to the saturator. */
    class Source
    {
    public:
        virtual ~Source() = default;

        /** Output amplitude for an input amplitude. */
        virtual float transfer (float input) const = 0;

        /** True once after every change of the version. */
        bool hasChanged() noexcept
        {
            const auto current = version.load();

            if (current == lastSeenVersion.load())
                return false;

            lastSeenVersion.store (current);
            return true;
        }

        void markChanged() noexcept { ++version; }

        std::atomic<int> lastSeenVersion { 0 };
        std::atomic<int> version { 0 };
        /** The current input level (linear amplitude). */
        std::atomic<float> level { 0.0f };
    };

    enum ScaleMode { decibels = 0, amplitude = 1 };

    explicit SaturatorGraph (Source* source);
    ~SaturatorGraph() override;

    void setSource (Source* newSource);
    void setScaleMode (int mode);
    int getScaleMode() const noexcept { return scaleMode; }

    void setScaleMenuEnabled (bool shouldBeEnabled) noexcept { scaleMenuEnabled = shouldBeEnabled; }
    bool isCompact() const noexcept { return compact; }
    juce::Rectangle<int> getGraphArea() const noexcept { return graphArea; }
    juce::NormalisableRange<float> getAmplitudeRange() const noexcept { return amplitudeRange; }
    juce::NormalisableRange<float> getDecibelRange() const noexcept { return decibelRange; }
    const juce::Path& getCurvePath() const noexcept { return curvePath; }

    /** Positions of a value along the graph's one scale; flip gives the mirrored position,
        which is the y of an output value. */
    float positionForAmplitude (float value, bool flip) const noexcept;
    float positionForDecibels (float value, bool flip) const noexcept;

    void setTooltip (const juce::String& newTooltip) override;

    void resized() override;
    void paintOverChildren (juce::Graphics&) override;
    void lookAndFeelChanged() override;
    void parentHierarchyChanged() override;
    void enablementChanged() override;
    void mouseDown (const juce::MouseEvent&) override;

    std::function<void (int)> onScaleModeChanged;

private:
    class GraphBackground : public juce::Component,
                            public juce::SettableTooltipClient
    {
    public:
        explicit GraphBackground (SaturatorGraph& o) : owner (o) {}
        void paint (juce::Graphics&) override;

    private:
        void drawValue (juce::Graphics&, float value, bool labels, bool lines, juce::Colour text, juce::Colour grid);
        SaturatorGraph& owner;
    };

    void timerCallback() override { repaint(); }
    void rebuildCurves();
    void cacheColours();
    float transferOf (float input) const;
    float positionIn (const juce::NormalisableRange<float>& range, float value, bool flip) const noexcept;
    float yOfValue (float value) const noexcept;
    float xOfValue (float value) const noexcept;

    juce::Rectangle<int> graphArea;
    juce::NormalisableRange<float> amplitudeRange;
    juce::NormalisableRange<float> decibelRange;
    int decibelStep = 3;
    bool compact = false;
    Source* source = nullptr;
    GraphBackground background { *this };
    int scaleMode = decibels;
    juce::Path curvePath, fillPath, unityPath, limitPath;
    juce::Colour curveColour, backgroundColour, textColour, disabledTextColour;
    bool scaleMenuEnabled = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SaturatorGraph)
};
} // namespace tovi
