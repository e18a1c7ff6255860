#include "Plugins/Zorv/ZorvGraph.h"

#include "Plugins/Zorv/DynamicEqAudioProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

ZorvGraph::ZorvGraph (tarsik::AnalyserFifo* analyser)
    : analyserDisplay (analyser)
{
    minDecibels = -18;
    maxDecibels = 18;
    decibelLabelValues = { 18, 12, 6, 0, -6, -12, -18 };

    addAndMakeVisible (analyserDisplay);
    // The peak line changes little from frame to frame: it is kept in the picture of the
    // background (see paint) rather than drawn over the fill in every frame. Both have one
    // colour and alpha, so which of them lies on top makes no difference.
    analyserDisplay.drawFlags = tovi::SpectrumAnalyser::spectrumFill;
    analyserDisplay.alpha = 0.2f;
    analyserDisplay.stopTimer();

    startTimer (16);
}

ZorvGraph::~ZorvGraph()
{
    stopTimer();
}

void ZorvGraph::setPreviewState (bool isPreviewing, bool isModulatorEqOff)
{
    previewing = isPreviewing;
    modulatorEqOff = isModulatorEqOff;
}

namespace
{
bool sameCoefficients (const tarsik::BiquadSection& a, const tarsik::BiquadSection& b) noexcept
{
    const auto ca = a.getCoefficients(), cb = b.getCoefficients();
    return std::memcmp (&ca, &cb, sizeof (ca)) == 0;
}

/** Same settings and the same coefficients in both processing sections (the envelope moves
    the coefficients of the live filter without its settings). */
bool sameCascade (const tarsik::BiquadCascade& a, const tarsik::BiquadCascade& b) noexcept
{
    return a.hasSameSettings (b) && sameCoefficients (a.sections[0], b.sections[0])
        && sameCoefficients (a.sections[1], b.sections[1]);
}

constexpr float liveCurveThickness = 3.0f;
constexpr float baseCurveThickness = 2.0f;

/** Moves of the curve smaller than this (in pixels) wait until they add up to more, or until
    the next frame that redraws the whole area (every new analysis while audio runs): a curve
    three pixels thick shows no difference, and most frames in between then repaint nothing. */
constexpr float unseenMove = 0.25f;

/** How far from a curve point its stroke can reach: half the thickness, a mitered joint's
    longest extension (three thicknesses), and a pixel of smoothing and rounding. */
constexpr int strokeReach = (int) (3.5f * liveCurveThickness) + 2;

constexpr float unknownY = std::numeric_limits<float>::infinity();
} // namespace

void ZorvGraph::timerCallback()
{
    // Only the curves and the spectrum move: the margins are repainted when the enablement
    // changes (JUCE repaints on resizes and look-and-feel changes itself).
    const auto enabled = isEnabled();
    const auto enablementChanged = enabled != enabledAtLastFrame;
    enabledAtLastFrame = enabled;

    if (enablementChanged || graphArea.isEmpty())
    {
        repaint();
        return;
    }

    // A disabled graph shows neither curves nor spectrum: nothing of it moves.
    if (! enabled)
        return;

    const auto spectrumChanged = analyserDisplay.hasNewData();
    const auto area = findChangedArea (spectrumChanged);

    if (! area.isEmpty())
    {
        // What the next paint will show of the moving curve (see noteShownCurve).
        const auto w = graphArea.getWidth();
        requestedColumns.resize ((size_t) w, false);
        for (int i = juce::jmax (0, area.getX() - graphArea.getX()); i < juce::jmin (w, area.getRight() - graphArea.getX()); ++i)
            requestedColumns[(size_t) i] = true;

        repaint (area);
    }
}

juce::Rectangle<int> ZorvGraph::findChangedArea (bool spectrumChanged)
{
    const auto noCurve = previewing && modulatorEqOff;
    const auto switchesChanged = previewing != shownPreviewing || modulatorEqOff != shownModulatorEqOff;

    if (noCurve || filterSource == nullptr)
        return spectrumChanged || switchesChanged ? graphArea : juce::Rectangle<int>();

    prepareFrame();

    const auto w = graphArea.getWidth();
    const auto key = getMapping();
    if (! (shownCurveMapping == key) || (int) shownCurveY.size() != w)
    {
        shownCurveY.assign ((size_t) w, unknownY);
        shownCurveMapping = key;
    }

    const auto baseChanged = ! previewing && ! (baseCurveValid && sameCascade (baseFilter, baseCurveFilter));
    if (spectrumChanged || switchesChanged || baseChanged)
        return graphArea;

    // Columns whose curve point moved, or whose point on screen is not known.
    int first = -1, last = -1;
    for (int i = 0; i < w; ++i)
    {
        const auto now = frameCurveY[(size_t) i], shown = shownCurveY[(size_t) i];

        // Left-out points join their neighbours across a gap: redraw all of it.
        if (std::isnan (now) || std::isnan (shown))
            return graphArea;

        if (shown == unknownY || std::abs (now - shown) > unseenMove)
        {
            if (first < 0)
                first = i;
            last = i;
        }
    }

    if (first < 0)
        return {};

    // The old and the new curve between the columns, as far as their strokes reach.
    const auto from = juce::jmax (0, first - strokeReach), to = juce::jmin (w - 1, last + strokeReach);
    auto top = std::numeric_limits<float>::max(), bottom = std::numeric_limits<float>::lowest();
    for (int i = from; i <= to; ++i)
    {
        const auto now = frameCurveY[(size_t) i], shown = shownCurveY[(size_t) i];
        if (shown == unknownY)
            return { graphArea.getX() + from, graphArea.getY(), to - from + 1, graphArea.getHeight() };

        top = juce::jmin (top, now, shown);
        bottom = juce::jmax (bottom, now, shown);
    }

    const auto limit = [this] (float y)
    {
        return (int) juce::jlimit ((float) graphArea.getY() - 1.0f, (float) graphArea.getBottom() + 1.0f, y);
    };

    const auto changed = juce::Rectangle<int>::leftTopRightBottom (graphArea.getX() + first - strokeReach,
                                                                    limit (std::floor (top)) - strokeReach,
                                                                    graphArea.getX() + last + 1 + strokeReach,
                                                                    limit (std::ceil (bottom)) + strokeReach);
    return changed.getIntersection (graphArea);
}

void ZorvGraph::prepareFrame()
{
    filterSource->copyFilterCascades (baseFilter, liveFilter, modulatorFilter);

    // With the transport stopped the filters keep still: the curve of the last frame holds.
    const auto& moving = previewing ? modulatorFilter : liveFilter;
    const auto key = getMapping();
    if (! (frameCurveValid && sameCascade (moving, frameCurveFilter) && key == frameCurveMapping
           && (int) frameCurveY.size() == juce::jmax (0, graphArea.getWidth())))
    {
        computeCurveY (moving, frameCurveY);
        frameCurveFilter = moving;
        frameCurveMapping = key;
        frameCurveValid = true;
        frameOutlineBuilt = false;
    }

    frameReady = true;
}

void ZorvGraph::noteShownCurve (juce::Rectangle<int> clip, bool curveDrawn)
{
    const auto w = graphArea.getWidth();
    if ((int) shownCurveY.size() != w || ! (shownCurveMapping == getMapping()))
        return;

    // A column counts as shown only where the timer asked for it: the asked-for area holds
    // the old and the new curve there, while the clip's bounds may hold areas that were not
    // painted. Elsewhere in the clip the screen may or may not have changed.
    const auto known = curveDrawn && frameReady && (int) frameCurveY.size() == w && (int) requestedColumns.size() == w;
    for (int i = juce::jmax (0, clip.getX() - graphArea.getX()); i < juce::jmin (w, clip.getRight() - graphArea.getX()); ++i)
        shownCurveY[(size_t) i] = known && requestedColumns[(size_t) i] ? frameCurveY[(size_t) i] : unknownY;
}

void ZorvGraph::resizeGraph()
{
    analyserDisplay.setBounds (getLocalBounds());
}

void ZorvGraph::setTooltip (const juce::String& newTooltip)
{
    tovi::LogGraphBase::setTooltip (newTooltip);
    analyserDisplay.setTooltip (newTooltip);
}

void ZorvGraph::lookAndFeelChanged()
{
    tovi::LogGraphBase::lookAndFeelChanged();
    liveCurveColour = findColour (tovi::ColourIds::primaryColourId);
    curveColour = findColour (tovi::ColourIds::textColourId);

    // An opaque graph spares the editor repainting its background under every frame.
    setOpaque (backgroundColour.isOpaque());

    // Another look-and-feel may bring another label font.
    staticLayer = {};
}

bool ZorvGraph::StaticLayerKey::operator== (const StaticLayerKey& o) const noexcept
{
    return width == o.width && height == o.height && scale == o.scale && enabled == o.enabled
        && background == o.background && grid == o.grid && outline == o.outline && text == o.text
        && minDecibels == o.minDecibels && maxDecibels == o.maxDecibels
        && minFrequency == o.minFrequency && maxFrequency == o.maxFrequency;
}

ZorvGraph::StaticLayerKey ZorvGraph::makeStaticLayerKey (float scale) const
{
    return { getWidth(), getHeight(), scale, isEnabled(),
             backgroundColour.getARGB(), gridColour.getARGB(), outlineColour.getARGB(), textColour.getARGB(),
             minDecibels, maxDecibels, minFrequency, maxFrequency };
}

void ZorvGraph::paintStaticLayer (juce::Graphics& g)
{
    g.setColour (backgroundColour);
    g.fillAll();
    drawGridLines (g);
    drawFrequencyLabels (g);
    drawDecibelLabels (g, true);
}

void ZorvGraph::paint (juce::Graphics& g)
{
    // The analyser's frame for this paint: its peak line goes into the picture below, its
    // fill is drawn by the analyser child. A disabled graph shows no spectrum.
    const auto spectrumShown = isEnabled();
    if (spectrumShown)
        analyserDisplay.takeFrame();

    const std::vector<float> noPeakLine;
    const auto& peakY = spectrumShown ? analyserDisplay.getPeakLineY() : noPeakLine;

    // Redrawn about 60 times a second, the unchanging part comes from a picture of itself.
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto exactWidth = (float) getWidth() * scale, exactHeight = (float) getHeight() * scale;
    const auto pixelWidth = juce::roundToInt (exactWidth);
    const auto pixelHeight = juce::roundToInt (exactHeight);

    if (! (std::isfinite (scale) && scale > 0.0f) || pixelWidth <= 0 || pixelHeight <= 0
        || pixelWidth > 8192 || pixelHeight > 8192
        || (float) pixelWidth != exactWidth || (float) pixelHeight != exactHeight
        || ! isOnWholeDevicePixels (g, scale))
    {
        paintStaticLayer (g);
        if (! peakY.empty())
            analyserDisplay.drawPeakLine (g);
        return;
    }

    const auto key = makeStaticLayerKey (scale);
    if (! staticLayer.isValid() || ! (key == staticLayerKey) || peakY.size() != layerPeakY.size())
    {
        // Opaque pixels are copied onto the window without blending.
        staticLayer = juce::Image (backgroundColour.isOpaque() ? juce::Image::RGB : juce::Image::ARGB,
                                   pixelWidth, pixelHeight, true);
        juce::Graphics layer (staticLayer);
        layer.addTransform (layerTransform());
        paintStaticLayer (layer);
        if (! peakY.empty())
            analyserDisplay.drawPeakLine (layer);

        staticLayerKey = key;
        layerPeakY = peakY;
    }
    else if (peakY != layerPeakY)
    {
        updateLayerPeakLine (peakY);
    }

    g.drawImageTransformed (staticLayer, layerTransform().inverted());
}

bool ZorvGraph::isOnWholeDevicePixels (juce::Graphics& g, float scale)
{
    // The clip is made of whole device pixels, and a parent clips its children to their
    // bounds. A paint that reaches every edge of the graph shows where they lie: on whole
    // pixels the clip is the graph exactly, while an edge inside a pixel takes in that
    // pixel, which reaches less than a device pixel (1 / scale) past the graph.
    const auto clip = g.getClipBounds();
    const auto bounds = getLocalBounds();
    const auto partPixel = (int) std::ceil (1.0f / scale);

    if (clip == bounds || (bounds.expanded (partPixel).contains (clip) && ! bounds.contains (clip)))
    {
        alignmentScale = scale;
        alignedAtScale = clip == bounds;
    }

    // A paint of a part goes by what the last one of the whole found at this scale; without
    // one, whole positions stay whole at a whole scale.
    if (alignmentScale == scale)
        return alignedAtScale;

    return scale == std::floor (scale);
}

juce::AffineTransform ZorvGraph::layerTransform() const
{
    return juce::AffineTransform::scale ((float) staticLayer.getWidth() / (float) getWidth(),
                                         (float) staticLayer.getHeight() / (float) getHeight());
}

void ZorvGraph::updateLayerPeakLine (const std::vector<float>& peakY)
{
    // Redraws the picture in bands around the columns where the line moved: whole pixels of
    // the picture, everything that lies there (background, grid and the line through them).
    const auto w = (int) peakY.size();
    const auto reach = tovi::SpectrumAnalyser::curveReach;
    const auto toLayer = layerTransform();

    for (int i = 0; i < w;)
    {
        if (peakY[(size_t) i] == layerPeakY[(size_t) i])
        {
            ++i;
            continue;
        }

        // Changes closer together than two reaches share one band.
        auto last = i;
        for (int j = i + 1; j < w && j <= last + 2 * reach; ++j)
            if (peakY[(size_t) j] != layerPeakY[(size_t) j])
                last = j;

        const auto band = juce::Rectangle<int>::leftTopRightBottom (graphArea.getX() + i - reach, graphArea.getY(),
                                                                    graphArea.getX() + last + 1 + reach, graphArea.getBottom())
                              .getIntersection (graphArea);
        const auto pixels = band.toFloat().transformedBy (toLayer).getSmallestIntegerContainer();

        // A background that is not opaque would blend over what the band held.
        staticLayer.clear (pixels);
        juce::Graphics layer (staticLayer);
        layer.reduceClipRegion (pixels);
        layer.addTransform (toLayer);
        paintStaticLayer (layer);
        analyserDisplay.drawPeakLine (layer);

        i = last + 1;
    }

    layerPeakY = peakY;
}

float ZorvGraph::curveYForMagnitude (double magnitude) const
{
    const auto m = (float) magnitude;
    const auto dB = m > 0.0f ? juce::jmax (20.0f * std::log10 (m), -100.0f) : -100.0f;
    const auto h = (double) graphArea.getHeight();
    return (float) graphArea.getY() + (float) (((double) dB - minDecibels) * (0.0 - h) / (double) (maxDecibels - minDecibels) + h);
}

const std::vector<double>& ZorvGraph::getColumnFrequencies() const
{
    const auto w = graphArea.getWidth();
    if (w != columnsWidth || minFrequency != columnsMinFrequency || maxFrequency != columnsMaxFrequency)
    {
        const auto pixelsPerDecade = (double) w / getDecades();
        columnFrequencies.resize ((size_t) juce::jmax (0, w));
        for (int i = 0; i < w; ++i)
            columnFrequencies[(size_t) i] = (double) minFrequency * std::pow (10.0, i / pixelsPerDecade);

        columnsWidth = w;
        columnsMinFrequency = minFrequency;
        columnsMaxFrequency = maxFrequency;
        for (auto& angles : columnAngles)
            angles.sampleRate = 0.0;
    }
    return columnFrequencies;
}

const ZorvGraph::ColumnAngles& ZorvGraph::getColumnAngles (double sampleRate, const ColumnAngles* keep) const
{
    const auto& frequencies = getColumnFrequencies();

    for (const auto& angles : columnAngles)
        if (angles.sampleRate == sampleRate && angles.cosW.size() == frequencies.size())
            return angles;

    // Both sections of a cascade usually run at one rate; the second table serves the rare other.
    auto& angles = columnAngles[keep == &columnAngles[0] ? 1 : 0];
    angles.cosW.resize (frequencies.size());
    angles.cos2W.resize (frequencies.size());
    for (size_t i = 0; i < frequencies.size(); ++i)
    {
        // As a section computes them for one frequency.
        const auto w = 2.0 * juce::MathConstants<double>::pi * frequencies[i] / sampleRate;
        angles.cosW[i] = std::cos (w);
        angles.cos2W[i] = std::cos (2.0 * w);
    }
    angles.sampleRate = sampleRate;
    return angles;
}

void ZorvGraph::computeCurveY (const tarsik::BiquadCascade& cascade, std::vector<float>& ys) const
{
    if (! canDraw())
    {
        ys.clear();
        return;
    }

    const auto w = graphArea.getWidth();
    ys.resize ((size_t) w);

    const auto& first = cascade.sections[0];
    const auto& second = cascade.sections[1];
    const auto both = cascade.isCascadeType();
    const auto& firstAngles = getColumnAngles (first.getSampleRate(), nullptr);
    const auto& secondAngles = both ? getColumnAngles (second.getSampleRate(), &firstAngles) : firstAngles;

    for (size_t i = 0; i < (size_t) w; ++i)
    {
        const auto m0 = first.getMagnitudeForCosines (firstAngles.cosW[i], firstAngles.cos2W[i]);
        const auto m = both ? m0 * second.getMagnitudeForCosines (secondAngles.cosW[i], secondAngles.cos2W[i]) : m0;

        // A broken filter draws nothing for the point rather than an infinite one.
        ys[i] = std::isfinite ((float) m) ? curveYForMagnitude (m) : std::numeric_limits<float>::quiet_NaN();
    }
}

juce::Path ZorvGraph::createCurvePath (const tarsik::BiquadCascade& cascade) const
{
    std::vector<float> ys;
    computeCurveY (cascade, ys);
    return columnLine (ys.data(), 0, (int) ys.size() - 1);
}

juce::Path ZorvGraph::outlineOf (const juce::Path& curve, float thickness)
{
    juce::Path outline;
    juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
        .createStrokedPath (outline, curve);
    return outline;
}

void ZorvGraph::strokeCurve (juce::Graphics& g, const juce::Path& outline, juce::Rectangle<int> clip, juce::Colour colour)
{
    if (outline.isEmpty() || clip.isEmpty())
        return;

    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (clip);
    if (g.isClipEmpty())
        return;

    g.setColour (colour);
    g.fillPath (outline);
}

void ZorvGraph::updateBaseCurve()
{
    // The base filter only changes with its parameters: its curve is kept between frames.
    const auto key = getMapping();
    if (! (baseCurveValid && sameCascade (baseFilter, baseCurveFilter) && key == baseCurveMapping))
    {
        computeCurveY (baseFilter, baseCurveY);
        baseCurveFilter = baseFilter;
        baseCurveMapping = key;
        baseCurveValid = true;
        baseOutlineBuilt = false;
    }
}

juce::Path ZorvGraph::curveOutline (const std::vector<float>& ys, juce::Range<int> columns, float thickness) const
{
    return outlineOf (simplifiedLine (ys, columns), thickness);
}

juce::Path ZorvGraph::simplifiedLine (const std::vector<float>& ys, juce::Range<int> columns) const
{
    const auto first = columns.getStart(), last = columns.getEnd() - 1;
    if (last - first < 2 || std::any_of (ys.begin() + first, ys.begin() + last + 1, [] (float y) { return std::isnan (y); }))
        return columnLine (ys.data(), first, last);

    // Where the curve runs straight, the points between the ends of a run lie on the line
    // joining them (to within a fiftieth of a pixel): the stroke needs only the ends. A run
    // grows while one line from its start passes that close to every point so far: the
    // slopes that allow it narrow with each point (one pass, no point looked at twice).
    constexpr float closeEnough = 0.02f;
    juce::Path line;
    line.preallocateSpace (3 * (last - first + 1));

    const auto left = (float) graphArea.getX();
    auto anchor = first;
    line.startNewSubPath (left + (float) anchor, ys[(size_t) anchor]);

    auto lowest = std::numeric_limits<float>::lowest(), highest = std::numeric_limits<float>::max();
    for (int i = anchor + 1; i <= last; ++i)
    {
        const auto dx = (float) (i - anchor);
        const auto slope = (ys[(size_t) i] - ys[(size_t) anchor]) / dx;

        if (slope < lowest || slope > highest)
        {
            // The line to this point misses one before it: the run ends at the point before.
            anchor = i - 1;
            line.lineTo (left + (float) anchor, ys[(size_t) anchor]);
            lowest = std::numeric_limits<float>::lowest();
            highest = std::numeric_limits<float>::max();
            --i;
            continue;
        }

        lowest = juce::jmax (lowest, (ys[(size_t) i] - closeEnough - ys[(size_t) anchor]) / dx);
        highest = juce::jmin (highest, (ys[(size_t) i] + closeEnough - ys[(size_t) anchor]) / dx);
    }

    line.lineTo (left + (float) last, ys[(size_t) last]);
    return line;
}

void ZorvGraph::paintOverChildren (juce::Graphics& g)
{
    const auto noCurve = (previewing && modulatorEqOff) || ! isEnabled();
    // Without a plotting area the curves hold no columns (the timer skips such frames too).
    const auto drawn = ! noCurve && filterSource != nullptr && canDraw();
    const auto w = juce::jmax (0, graphArea.getWidth());

    if (drawn)
    {
        // A frame that the timer asked for draws the state it measured; any other paint
        // takes a snapshot of its own.
        if (! frameReady || (int) frameCurveY.size() != w)
        {
            prepareFrame();
            requestedColumns.clear();
        }

        // A frame that repaints a part of the area strokes only the columns that reach into it.
        const auto columns = columnsReaching (g.getClipBounds(), strokeReach);
        const auto whole = columns.getLength() == w;

        if (! previewing)
        {
            updateBaseCurve();
            if (whole && ! baseOutlineBuilt)
            {
                baseOutline = curveOutline (baseCurveY, columns, baseCurveThickness);
                baseOutlineBuilt = true;
            }

            if (! columns.isEmpty())
                strokeCurve (g, whole ? baseOutline : curveOutline (baseCurveY, columns, baseCurveThickness),
                             graphArea, curveColour);
        }

        if (whole && ! frameOutlineBuilt)
        {
            frameCurveOutline = curveOutline (frameCurveY, columns, liveCurveThickness);
            frameOutlineBuilt = true;
        }

        const auto inner = juce::Rectangle<int> (graphArea.getX() + 1, graphArea.getY() + 1,
                                                 juce::jmax (0, graphArea.getWidth() - 2),
                                                 juce::jmax (0, graphArea.getHeight() - 2));
        if (! columns.isEmpty())
            strokeCurve (g, whole ? frameCurveOutline : curveOutline (frameCurveY, columns, liveCurveThickness),
                         inner, previewing ? curveColour : liveCurveColour);
    }

    noteShownCurve (g.getClipBounds(), drawn);
    shownPreviewing = previewing;
    shownModulatorEqOff = modulatorEqOff;
    frameReady = false;
    requestedColumns.clear();

    // The right margin lies outside the area that moves: most frames leave it alone.
    const auto rightMargin = juce::Rectangle<int>::leftTopRightBottom (graphArea.getRight(), 0, getWidth(), getHeight());
    if (g.clipRegionIntersects (rightMargin))
        analyserDisplay.drawDecibelLabels (g, false);
}
