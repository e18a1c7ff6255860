#pragma once

#include "kit/controls/ColourIds.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace tovi
{
/** Base of the kit's graphs over audible frequency: a logarithmic frequency axis, a linear
    decibel axis, a graph area inside fixed margins, grid lines and axis labels.

    It paints nothing itself; subclasses call the drawing operations from their own paint
    and set the public members in their constructors.
*/
class LogGraphBase : public juce::Component,
                     public juce::SettableTooltipClient
{
public:
    enum ColourIds
    {
        backgroundColourId = ComponentColourIds::logGraphBackground,
        outlineColourId    = ComponentColourIds::logGraphOutline,
        lineColourId       = ComponentColourIds::logGraphLine,
        textColourId       = ComponentColourIds::logGraphText
    };

    LogGraphBase();
    ~LogGraphBase() override = default;

    /** Called at the end of resized, once graphArea is up to date. */
    virtual void resizeGraph() {}

    void lookAndFeelChanged() override;
    void resized() override;

    void drawGridLines (juce::Graphics&);
    void drawFrequencyLabels (juce::Graphics&);
    void drawDecibelLabels (juce::Graphics&, bool leftSide);
    void paintGraph (juce::Graphics&);

    // Offsets from the graph area's left and top edges.
    double frequencyToX (double frequency) const;
    double xToFrequency (double x) const;
    double decibelsToY (double decibels) const;
    double yToDecibels (double y) const;

    // Absolute positions; empty for non-finite or out-of-range input.
    std::optional<double> getXForFrequency (double frequency) const;
    std::optional<double> getFrequencyForX (double x) const;
    std::optional<double> getYForDecibels (double decibels) const;
    std::optional<double> getDecibelsForY (double y) const;

    /** True when the axes can be mapped: a graph area of some size, 0 < minFrequency <
        maxFrequency and minDecibels < maxDecibels. The drawing operations do nothing otherwise. */
    bool canDraw() const noexcept;

    /** log10 (maxFrequency / minFrequency), in double. */
    double getDecades() const noexcept;

    /** The colour with red, green and blue at 5/7, as disabled graphs draw. */
    static juce::Colour dimmed (juce::Colour);

    /** The font of the labels: the kit look-and-feel's, else a plain one. */
    juce::Font getLabelFont();

    juce::Array<int> decibelLabelValues;
    int minDecibels = -18;
    int maxDecibels = 18;
    int minFrequency = 17;
    int maxFrequency = 22050;
    juce::Rectangle<int> graphArea;
    juce::Colour backgroundColour, lineColour, outlineColour, textColour, gridColour;
    juce::Array<int> gridFrequencies;
    juce::Array<int> labelFrequencies;
    juce::Array<int> narrowLabelFrequencies;
    int marginLeft = 30;
    int marginRight = 30;
    int marginBottom = 30;
    int marginTop = 10;
    int labelHeight = 20;
    int labelWidth = 40;

protected:
    /** x of a frequency, rounded, as the grid and labels use it. */
    int roundedX (int frequency) const;
    /** y offset of a decibel value, rounded, as the grid and labels use it. */
    int roundedYOffset (int decibels) const;

    void drawDecibelLabel (juce::Graphics&, int decibels, bool leftSide);

    /** What positions on the graph follow from: the area and the axes. Caches of drawn
        positions compare it to know whether they still hold. */
    struct Mapping
    {
        juce::Rectangle<int> area;
        int minDecibels = 0, maxDecibels = 0, minFrequency = 0, maxFrequency = 0;

        bool operator== (const Mapping& other) const noexcept;
    };

    Mapping getMapping() const noexcept;

    /** A line through one y per graph column, columns `first` to `last` inclusive, at
        x = graphArea.x + column; NaN values are left out. */
    juce::Path columnLine (const float* ys, int first, int last) const;

    /** The columns (start inclusive, end exclusive) whose drawing can show inside a clip:
        those less than `reach` pixels from it. The whole width when the clip covers the area. */
    juce::Range<int> columnsReaching (juce::Rectangle<int> clip, int reach) const noexcept;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LogGraphBase)
};
} // namespace tovi
