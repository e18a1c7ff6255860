/*
 * Maps frequencies logarithmically and decibels linearly onto a pixel area, and draws the grid and
 * labels by that mapping. Resizing derives the area from the margins, then lets the subclass
 * react. The plain conversions work in offsets from the area's corner and check nothing; the
 * optional-returning ones add the checks and the area's origin. Drawing uses rounded variants, so
 * lines and labels land on the same pixels. Positions are computed from the public axis members at
 * each call, so a subclass that stores them has to compare mappings.
 */
#include "kit/graphs/LogGraphBase.h"

#include "kit/graphs/MeterDrawing.h"

#include <cmath>

namespace tovi
{
LogGraphBase::LogGraphBase()
{
    gridFrequencies = { 20, 30, 40, 50, 60, 70, 80, 90,
                        100, 200, 300, 400, 500, 600, 700, 800, 900,
                        1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000,
                        10000, 20000 };
    // A label frequency must also be in gridFrequencies, because drawFrequencyLabels walks that
    // list and merely filters it by this one.
    labelFrequencies = { 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000 };
    narrowLabelFrequencies = { 20, 100, 1000, 5000, 20000 };
}

juce::Colour LogGraphBase::dimmed (juce::Colour c)
{
    return meterdrawing::dimmed (c);
}

void LogGraphBase::lookAndFeelChanged()
{
    backgroundColour = findColour (backgroundColourId);
    lineColour = findColour (lineColourId);
    outlineColour = findColour (outlineColourId);
    textColour = findColour (textColourId);
    // The grid colour is dimmed here, while the outline and text colours are stored undimmed and
    // dimmed as they are drawn. Dimming them here too would apply the factor twice.
    gridColour = isEnabled() ? lineColour : dimmed (lineColour);
}

void LogGraphBase::resized()
{
    // Clamping at each step keeps a component smaller than its margins at size 0, which canDraw
    // then rejects. A width of 400 with the default margins leaves 340.
    const auto w = juce::jmax (0, juce::jmax (0, getWidth() - marginLeft) - marginRight);
    const auto h = juce::jmax (0, juce::jmax (0, getHeight() - marginBottom) - marginTop);
    graphArea = { marginLeft, marginTop, w, h };
    // This has to come last, as overrides may read the new graphArea.
    resizeGraph();
}

//==============================================================================
double LogGraphBase::getDecades() const noexcept
{
    // The casts avoid integer division. The default axis, 17 to 22050 Hz, spans about 3.11
    // decades.
    return std::log10 ((double) maxFrequency / (double) minFrequency);
}

bool LogGraphBase::canDraw() const noexcept
{
    // These conditions keep the divisors of the conversions from being zero: the width, the
    // decades, the height and the decibel span.
    return graphArea.getWidth() > 0 && graphArea.getHeight() > 0
        && minFrequency > 0 && maxFrequency > minFrequency
        && maxDecibels > minDecibels;
}

double LogGraphBase::frequencyToX (double frequency) const
{
    // The lowest frequency gives 0 and the highest the full width. On the default axis, 340 pixels
    // wide, 1000 Hz gives 340 * 1.770 / 3.113, about 193.
    return graphArea.getWidth() * std::log10 (frequency / (double) minFrequency) / getDecades();
}

double LogGraphBase::xToFrequency (double x) const
{
    return (double) minFrequency * std::pow (10.0, x / (graphArea.getWidth() / getDecades()));
}

double LogGraphBase::decibelsToY (double decibels) const
{
    const auto height = (double) graphArea.getHeight();
    // Screen y grows downwards, hence the negative height. For -18 to 18 dB over 160 pixels, 18 dB
    // gives 0, 0 dB gives 80 and -18 dB gives 160.
    return (decibels - minDecibels) * (-height) / (double) (maxDecibels - minDecibels) + height;
}

double LogGraphBase::yToDecibels (double y) const
{
    const auto height = (double) graphArea.getHeight();
    // The inverse of decibelsToY: with the same axis, y = 40 gives 36 * (-120) / (-160) - 18 = 9
    // dB.
    return (double) (maxDecibels - minDecibels) * (y - height) / (-height) + minDecibels;
}

namespace
{
bool within (double value, double low, double high)
{
    return std::isfinite (value) && value >= low && value <= high;
}

std::optional<double> finiteOrEmpty (double value)
{
    if (std::isfinite (value))
        return value;

    return {};
}
} // namespace

std::optional<double> LogGraphBase::getXForFrequency (double frequency) const
{
    // canDraw is tested first so that the conversion below cannot divide by zero. Both ends of the
    // axis count as inside.
    if (! canDraw() || ! within (frequency, minFrequency, maxFrequency))
        return {};

    return finiteOrEmpty (graphArea.getX() + frequencyToX (frequency));
}

std::optional<double> LogGraphBase::getFrequencyForX (double x) const
{
    // The right edge is accepted although it lies one past the last pixel column, because it is
    // where maxFrequency maps.
    if (! canDraw() || ! within (x, graphArea.getX(), graphArea.getRight()))
        return {};

    return finiteOrEmpty (xToFrequency (x - graphArea.getX()));
}

std::optional<double> LogGraphBase::getYForDecibels (double decibels) const
{
    if (! canDraw() || ! within (decibels, minDecibels, maxDecibels))
        return {};

    return finiteOrEmpty (graphArea.getY() + decibelsToY (decibels));
}

std::optional<double> LogGraphBase::getDecibelsForY (double y) const
{
    if (! canDraw() || ! within (y, graphArea.getY(), graphArea.getBottom()))
        return {};

    return finiteOrEmpty (yToDecibels (y - graphArea.getY()));
}

int LogGraphBase::roundedX (int frequency) const
{
    // Unlike roundedYOffset this is an absolute position, with the area's left edge already added.
    return graphArea.getX() + juce::roundToInt (graphArea.getWidth() * std::log10 ((double) frequency / (double) minFrequency)
                                                / getDecades());
}

int LogGraphBase::roundedYOffset (int decibels) const
{
    return juce::roundToInt (decibelsToY ((double) decibels));
}

bool LogGraphBase::Mapping::operator== (const Mapping& o) const noexcept
{
    return area == o.area && minDecibels == o.minDecibels && maxDecibels == o.maxDecibels
        && minFrequency == o.minFrequency && maxFrequency == o.maxFrequency;
}

LogGraphBase::Mapping LogGraphBase::getMapping() const noexcept
{
    return { graphArea, minDecibels, maxDecibels, minFrequency, maxFrequency };
}

juce::Path LogGraphBase::columnLine (const float* ys, int first, int last) const
{
    juce::Path line;
    // A path stores three values per point, a marker and two coordinates. The clamp covers last <
    // first, which yields an empty path.
    line.preallocateSpace (3 * juce::jmax (0, last - first + 1));

    auto started = false;
    for (int i = first; i <= last; ++i)
    {
        // A skipped column does not break the line: 10, NaN, 30 draws straight from the first
        // column to the third.
        if (std::isnan (ys[i]))
            continue;

        const auto x = (float) graphArea.getX() + (float) i;
        if (started)
            line.lineTo (x, ys[i]);
        else
            line.startNewSubPath (x, ys[i]);

        started = true;
    }

    return line;
}

juce::Range<int> LogGraphBase::columnsReaching (juce::Rectangle<int> clip, int reach) const noexcept
{
    const auto w = graphArea.getWidth();
    // With the area at x = 30 and 340 wide, a clip from 100 to 150 and a reach of 2 gives columns
    // 68 to 122. Limiting the end to start or more makes a clip outside the area an empty range.
    const auto start = juce::jlimit (0, w, clip.getX() - graphArea.getX() - reach);
    const auto end = juce::jlimit (start, w, clip.getRight() - graphArea.getX() + reach);
    return { start, end };
}

//==============================================================================
void LogGraphBase::drawGridLines (juce::Graphics& g)
{
    if (! canDraw())
        return;

    for (auto f : gridFrequencies)
    {
        if (f < minFrequency || f > maxFrequency)
            continue;

        // maxFrequency maps to the right edge itself, where a one-pixel line would fall outside
        // the area, so it is pulled in by one.
        const auto x = juce::jlimit (graphArea.getX(), graphArea.getRight() - 1, roundedX (f));
        g.setColour (gridColour.withAlpha ((juce::uint8) (labelFrequencies.contains (f) ? 0x80 : 0x33)));
        g.fillRect (x, graphArea.getY(), 1, graphArea.getHeight());
    }

    for (int v = minDecibels; v <= maxDecibels; ++v)
    {
        // Testing multiples of 3, rather than stepping from minDecibels, puts a line on 0 dB
        // whenever it is in range, whatever the lower limit.
        if (v % 3 != 0)
            continue;

        const auto y = juce::jlimit (graphArea.getY(), graphArea.getBottom() - 1, graphArea.getY() + roundedYOffset (v));
        g.setColour (gridColour.withAlpha ((juce::uint8) (v == 0 ? 0x80 : 0x33)));
        g.fillRect (graphArea.getX(), y, graphArea.getWidth(), 1);
    }

    g.setColour (isEnabled() ? outlineColour : dimmed (outlineColour));
    g.drawRect (graphArea.toFloat(), 1.0f);
}

juce::Font LogGraphBase::getLabelFont()
{
    return meterdrawing::font (*this, 8.0f);
}

void LogGraphBase::drawFrequencyLabels (juce::Graphics& g)
{
    if (! canDraw())
        return;

    g.setColour (isEnabled() ? textColour : dimmed (textColour));
    g.setFont (getLabelFont());

    // The choice depends on the width of the whole component, not of the graph area.
    const auto& active = getWidth() < 400 ? narrowLabelFrequencies : labelFrequencies;

    for (auto f : gridFrequencies)
    {
        if (f < minFrequency || f > maxFrequency || ! active.contains (f))
            continue;

        // The division drops the remainder, so grid frequencies from 1000 up should be whole
        // thousands; 1500 would read "1kHz".
        const auto text = f < 1000 ? juce::String (f) + "Hz" : juce::String (f / 1000) + "kHz";
        const juce::Rectangle<int> box (roundedX (f) - labelWidth / 2, graphArea.getBottom() + 3, labelWidth, labelHeight);
        g.drawText (text, box.toFloat(), juce::Justification::centred, true);
    }
}

void LogGraphBase::drawDecibelLabels (juce::Graphics& g, bool leftSide)
{
    if (! canDraw())
        return;

    auto colour = isEnabled() ? textColour : dimmed (textColour);
    if (! leftSide)
        colour = colour.withAlpha ((juce::uint8) 0x80);

    g.setColour (colour);
    g.setFont (getLabelFont());

    if (decibelLabelValues.isEmpty())
    {
        // Labels count up from minDecibels, so a lower limit of -20 gives -20, -14, -8. Filling
        // decibelLabelValues replaces this series.
        for (int v = minDecibels; v <= maxDecibels; v += 6)
            drawDecibelLabel (g, v, leftSide);
    }
    else
    {
        for (auto v : decibelLabelValues)
            drawDecibelLabel (g, v, leftSide);
    }
}

void LogGraphBase::drawDecibelLabel (juce::Graphics& g, int decibels, bool leftSide)
{
    // Listed values can lie off the axis, and roundedYOffset would place them outside the area.
    if (decibels < minDecibels || decibels > maxDecibels)
        return;

    const auto margin = leftSide ? graphArea.getX() : getWidth() - graphArea.getX() - graphArea.getWidth();
    // Four pixels of the margin separate text and graph, so a narrower margin leaves no room for a
    // box.
    if (margin < 5)
        return;

    const auto top = graphArea.getY() + roundedYOffset (decibels) - labelHeight / 2;
    const auto x = leftSide ? 0 : graphArea.getRight() + 4;
    const juce::Rectangle<int> box (x, top, margin - 4, labelHeight);

    g.drawText (juce::String (decibels), box.toFloat(),
                leftSide ? juce::Justification::centredRight : juce::Justification::centredLeft, true);
}

void LogGraphBase::paintGraph (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
    drawGridLines (g);
    drawFrequencyLabels (g);
    drawDecibelLabels (g, true);
}
} // namespace tovi
