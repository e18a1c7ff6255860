/*
 * Plots a source's transfer function, output against input, in a square with a decibel or an
 * amplitude scale, and shades the part that the source's current level reaches. Changes of scale,
 * size or source lead to rebuildCurves(), which samples the source once per pixel column into
 * cached paths. The background child paints the grid and labels into a buffered image, and
 * paintOverChildren() lays the curves over it. Because of that buffer, a change to anything the
 * child reads from its owner has to call background.repaint(). The source is not owned, and
 * without one only the background appears.
 */
#include "kit/graphs/SaturatorGraph.h"

#include "kit/graphs/MeterDrawing.h"

#include <cmath>

namespace tovi
{
namespace
{
    /** A transfer result the paths can hold: NaN becomes silence, infinities a large finite value. */
    float finiteOrZero (float v) noexcept
    {
        // The NaN test has to come first: comparisons with NaN are false, so jlimit() would let it
        // through.
        if (std::isnan (v))
            return 0.0f;

        return juce::jlimit (-1.0e6f, 1.0e6f, v);
    }

    /** The outline of the dashes of every sub-path on its own: JUCE's dashing runs on across
        the jump from one sub-path to the next and would join them with a line. */
    juce::Path dashedOutline (const juce::Path& source, float thickness, const float* dashes, int numDashes)
    {
        juce::Path outline, subPath;
        const auto addDashes = [&]
        {
            juce::Path dashed;
            juce::PathStrokeType (thickness).createDashedStroke (dashed, subPath, dashes, numDashes);
            outline.addPath (dashed);
            subPath.clear();
        };

        for (juce::Path::Iterator it (source); it.next();)
        {
            using Element = juce::Path::Iterator::PathElementType;

            switch (it.elementType)
            {
                case Element::startNewSubPath:
                    addDashes();
                    subPath.startNewSubPath (it.x1, it.y1);
                    break;
                case Element::lineTo:      subPath.lineTo (it.x1, it.y1); break;
                case Element::quadraticTo: subPath.quadraticTo (it.x1, it.y1, it.x2, it.y2); break;
                case Element::cubicTo:     subPath.cubicTo (it.x1, it.y1, it.x2, it.y2, it.x3, it.y3); break;
                case Element::closePath:   subPath.closeSubPath(); break;
            }
        }

        // A sub-path is flushed when the next one starts, so the last one needs this extra call.
        addDashes();
        return outline;
    }
}

SaturatorGraph::SaturatorGraph (Source* s)
{
    // The background fills its whole area, which setOpaque() requires. Buffering it means the grid
    // and text are not drawn again each time the curves are repainted.
    background.setOpaque (true);
    background.setBufferedToImage (true);
    setScaleMode (decibels);
    source = s;
    startTimer (33);
    addAndMakeVisible (background);
    // The background covers the graph and receives the clicks; listening to nested children as
    // well brings them to mouseDown().
    addMouseListener (this, true);
    cacheColours();
}

SaturatorGraph::~SaturatorGraph()
{
    stopTimer();
    removeMouseListener (this);
}

// The pointer is kept and used while painting, so the source must live until it is replaced here,
// by null if need be. The background does not depend on the source and is not repainted on its own
// account.
void SaturatorGraph::setSource (Source* newSource)
{
    source = newSource;
    rebuildCurves();
    repaint();
}

void SaturatorGraph::setScaleMode (int mode)
{
    scaleMode = mode;

    if (mode == decibels)
    {
        // The last two numbers are the interval and the skew: 0 keeps the range continuous and 1
        // keeps it linear, so equal steps in dB take equal distances.
        decibelRange = { -30.0f, 6.0f, 0.0f, 1.0f };
        decibelStep = 6;
    }
    else if (mode == amplitude)
    {
        amplitudeRange = { -1.2f, 1.2f, 0.0f, 1.0f };
    }

    rebuildCurves();
    background.repaint();
}

void SaturatorGraph::setTooltip (const juce::String& newTooltip)
{
    juce::SettableTooltipClient::setTooltip (newTooltip);
    // A tooltip is looked up on the component under the mouse, which is the background, so the
    // child needs the text too.
    background.setTooltip (newTooltip);
}

void SaturatorGraph::cacheColours()
{
    curveColour = findColour (ColourIds::primaryColourId);
    backgroundColour = findColour (ColourIds::backgroundColourId);
    textColour = findColour (ColourIds::textColourId);
    disabledTextColour = findColour (ColourIds::disabledTextColourId);
}

void SaturatorGraph::lookAndFeelChanged()
{
    cacheColours();
    background.repaint();
}

void SaturatorGraph::parentHierarchyChanged()
{
    // JUCE 7 sends no look-and-feel change when the graph gains a parent.
    lookAndFeelChanged();
}

void SaturatorGraph::enablementChanged()
{
    // The text and grid colours depend on the enabled state and sit in the buffered image. The
    // child spans the whole graph, so repainting it also redraws the curves above, which are left
    // out while disabled.
    background.repaint();
}

void SaturatorGraph::resized()
{
    compact = getWidth() < 100;
    // The 20 px margin holds the labels that drawValue() puts above and to the right of the
    // square; a compact graph has no labels and uses all its space. At 300 x 200 the area is 260 x
    // 160, which gives a square of side 160 at (70, 20).
    const auto area = compact ? getLocalBounds() : getLocalBounds().reduced (20);

    // Input and output share one scale: the plot is the largest square of the area, so the
    // curve keeps its shape in a component that is not square.
    const auto side = juce::jmax (0, juce::jmin (area.getWidth(), area.getHeight()));
    graphArea = area.withSizeKeepingCentre (side, side);

    background.setBounds (getLocalBounds());
    rebuildCurves();
}

// Gives an x coordinate inside the square, or its mirror image when flip is set; yOfValue() moves
// the mirrored one to the vertical axis. Values outside the range stick to its ends and NaN goes
// to its start. With the square at x 70 and side 160, -12 dB in -30..6 is halfway and gives 150,
// while 6 dB gives 230, or 70 when flipped.
float SaturatorGraph::positionIn (const juce::NormalisableRange<float>& range, float value, bool flip) const noexcept
{
    const auto clamped = std::isnan (value) ? range.start : juce::jlimit (range.start, range.end, value);
    const auto span = range.end - range.start;
    const auto norm = span > 0.0f ? range.convertTo0to1 (clamped) : 0.0f;
    const auto side = (float) graphArea.getWidth();
    return (float) graphArea.getX() + side * (flip ? 1.0f - norm : norm);
}

float SaturatorGraph::positionForAmplitude (float value, bool flip) const noexcept
{
    return positionIn (amplitudeRange, value, flip);
}

float SaturatorGraph::positionForDecibels (float value, bool flip) const noexcept
{
    return positionIn (decibelRange, value, flip);
}

float SaturatorGraph::xOfValue (float value) const noexcept
{
    return scaleMode == amplitude ? positionForAmplitude (value, false) : positionForDecibels (value, false);
}

float SaturatorGraph::yOfValue (float value) const noexcept
{
    // The mirrored position measured from the square's top edge.
    const auto mirrored = scaleMode == amplitude ? positionForAmplitude (value, true) : positionForDecibels (value, true);
    return mirrored - (float) graphArea.getX() + (float) graphArea.getY();
}

// Needs a source: rebuildCurves() checks for null before it gets here.
float SaturatorGraph::transferOf (float input) const
{
    return finiteOrZero (source->transfer (input));
}

void SaturatorGraph::rebuildCurves()
{
    // Cleared before the early return, so that a graph without a source or an area keeps no stale
    // curve. The paths must also start empty because the code below only appends to them.
    curvePath.clear();
    fillPath.clear();
    unityPath.clear();
    limitPath.clear();

    if (source == nullptr || graphArea.isEmpty())
        return;

    const auto area = graphArea.toFloat();
    const auto w = graphArea.getWidth();

    if (scaleMode == amplitude)
    {
        const auto& range = amplitudeRange;
        // One sample per pixel column, starting at the range's lower end. The last sample lies one
        // step short of the upper end, so the fill is taken to the right edge separately.
        const auto step = (range.end - range.start) / (float) w;
        const auto centreY = area.getY() + area.getHeight() / 2.0f;
        auto passedZero = false;

        for (int i = 0; i < w; ++i)
        {
            const auto input = range.start + (float) i * step;
            const auto x = area.getX() + (float) i;
            const juce::Point<float> curvePoint (x, yOfValue (transferOf (input)));
            const juce::Point<float> unityPoint (x, yOfValue (input));

            if (i == 0)
            {
                curvePath.startNewSubPath (curvePoint);
                unityPath.startNewSubPath (unityPoint);
                fillPath.startNewSubPath (curvePoint);
                continue;
            }

            curvePath.lineTo (curvePoint);
            unityPath.lineTo (unityPoint);

            // The fill is made of two closed shapes, one each side of zero input, both ending on
            // the centre line. With 240 columns over -1.2..1.2 a step is 0.01 and the switch comes
            // at about column 120. Closed as a single shape, the fill would be cut by a slanting
            // line from the right end back to the first curve point.
            if (! passedZero && input >= 0.0f)
            {
                passedZero = true;
                fillPath.lineTo (area.getX(), centreY);
                fillPath.closeSubPath();
                fillPath.startNewSubPath (area.getCentreX(), centreY);
            }

            fillPath.lineTo (curvePoint);
        }

        fillPath.lineTo (area.getRight(), centreY);
        fillPath.closeSubPath();

        for (auto v : { 1.0f, -1.0f })
        {
            const auto y = yOfValue (v);
            limitPath.startNewSubPath (area.getX(), y);
            limitPath.lineTo (area.getRight(), y);
        }
    }
    else
    {
        const auto& range = decibelRange;
        const auto step = (range.end - range.start) / (float) w;
        fillPath.startNewSubPath (area.getX(), area.getBottom());

        for (int i = 0; i < w; ++i)
        {
            const auto inputDb = range.start + (float) i * step;
            const auto input = inputDb > -100.0f ? std::pow (10.0f, inputDb * 0.05f) : 0.0f;
            // Output below the range is drawn along the bottom edge instead of leaving the square:
            // 0.01 is -40 dB and lands on -30.
            const auto outputDb = juce::jmax (range.start, (float) meterdrawing::decibelsFloored (transferOf (input)));
            const auto x = area.getX() + (float) i;
            const juce::Point<float> curvePoint (x, yOfValue (outputDb));
            const juce::Point<float> unityPoint (x, yOfValue (inputDb));

            if (i == 0)
            {
                curvePath.startNewSubPath (curvePoint);
                unityPath.startNewSubPath (unityPoint);
            }
            else
            {
                curvePath.lineTo (curvePoint);
                unityPath.lineTo (unityPoint);
            }

            fillPath.lineTo (curvePoint);
        }

        fillPath.lineTo (area.getRight(), area.getBottom());
        fillPath.closeSubPath();

        const auto y = yOfValue (1.0f);
        limitPath.startNewSubPath (area.getX(), y);
        limitPath.lineTo (area.getRight(), y);
    }

    const float dashes[] = { 5.0f, 5.0f };
    const float dots[] = { 1.0f, 1.0f };
    // Done last, since each path is replaced here by the outline of its dashes and can no longer
    // be extended as a line. The amplitude scale's limit path holds two separate lines, which is
    // why the dashing works per sub-path.
    unityPath = dashedOutline (unityPath, 1.0f, dashes, 2);
    limitPath = dashedOutline (limitPath, 0.5f, dots, 2);
}

void SaturatorGraph::GraphBackground::drawValue (juce::Graphics& g, float value, bool labels, bool lines,
                                                 juce::Colour text, juce::Colour grid)
{
    const auto& area = owner.graphArea;
    const auto x = owner.xOfValue (value);
    const auto y = owner.yOfValue (value);

    if (labels)
    {
        g.setColour (text);
        const auto label = juce::String (juce::roundToInt (value));
        g.drawText (label, juce::Rectangle<float> (x - 10.0f, (float) area.getY() - 17.0f, 20.0f, 16.0f),
                    juce::Justification::centred, false);
        g.drawText (label, juce::Rectangle<float> ((float) area.getRight(), y - 8.0f, 20.0f, 16.0f),
                    juce::Justification::centred, false);
    }

    if (lines)
    {
        // Vertical lines stand at the mirrored position, labels at the direct one. They agree
        // because the painted values are spread evenly from one end of the range to the other: -24
        // dB is 6/36 along, and its line falls at 30/36, where 0 dB is labelled. A step that does
        // not divide the range would move the lines off their labels.
        const auto mirroredX = owner.scaleMode == amplitude ? owner.positionForAmplitude (value, true)
                                                            : owner.positionForDecibels (value, true);
        g.setColour (grid);
        g.fillRect (juce::Rectangle<float> ((float) area.getX(), y, (float) area.getWidth(), 1.0f));
        g.fillRect (juce::Rectangle<float> (mirroredX, (float) area.getY(), 1.0f, (float) area.getHeight()));
    }
}

void SaturatorGraph::GraphBackground::paint (juce::Graphics& g)
{
    g.fillAll (owner.backgroundColour);

    if (owner.compact)
        return;

    const auto text = owner.isEnabled() ? owner.textColour : owner.disabledTextColour;
    const auto grid = text.withAlpha ((juce::uint8) 0x4C);
    g.setFont (meterdrawing::font (*this, 8.0f));

    if (owner.scaleMode == amplitude)
    {
        for (auto v : { -1.0f, 0.0f, 1.0f })
            drawValue (g, v, true, true, text, grid);

        return;
    }

    const auto& range = owner.decibelRange;
    // A step of at least 1 guarantees that the loop ends. With -30..6 and a step of 6 it visits
    // seven values.
    const auto step = juce::jmax (1, owner.decibelStep);

    for (auto v = juce::roundToInt (range.start); v <= juce::roundToInt (range.end); v += step)
    {
        drawValue (g, (float) v, true, false, text, grid);
        drawValue (g, (float) v, false, true, text, grid);
    }
}

void SaturatorGraph::paintOverChildren (juce::Graphics& g)
{
    if (! isEnabled() || source == nullptr)
        return;

    // Changes in the source are picked up here, while painting, so a new transfer function shows
    // only once something has caused a repaint.
    if (source->hasChanged())
        rebuildCurves();

    const auto area = graphArea;
    // Read once, so that the whole paint works with a single level even if the source updates it
    // meanwhile.
    auto level = source->level.load();

    if (! std::isfinite (level))
        level = 0.0f;

    {
        // The clip set below applies to the fill alone; leaving this scope restores it before the
        // curves are stroked over their full length.
        juce::Graphics::ScopedSaveState saved (g);
        auto highlight = false;

        if (scaleMode == amplitude)
        {
            const auto m = (int) positionForAmplitude (level, false);
            const auto centreX = area.getX() + area.getWidth() / 2;

            if (m > centreX)
            {
                // The clip extends equally to both sides of the centre, as a signal of this level
                // swings both ways. With the centre at 150 and a level that maps to 190, it starts
                // at 110 and is 80 px wide. A level of zero or less shades nothing.
                g.reduceClipRegion (2 * centreX - m, area.getY(), 2 * (m - centreX), area.getHeight());
                highlight = true;
            }
        }
        else
        {
            const auto dB = (float) meterdrawing::decibelsFloored (level);

            if (dB > decibelRange.start)
            {
                // Here the shading runs from the left edge to the level's column. A level above
                // the range is held at the right edge by positionIn(), so the whole fill shows.
                const auto right = (int) positionForDecibels (dB, false);
                g.reduceClipRegion (area.getX(), area.getY(), juce::jmax (0, right - area.getX()), area.getHeight());
                highlight = true;
            }
        }

        if (highlight)
        {
            g.setColour (textColour.withAlpha ((juce::uint8) 0x80));
            g.fillPath (fillPath);
        }
    }

    // Both paths are already the outlines of their dashes; those outlines are stroked.
    const juce::PathStrokeType hairline (0.5f);
    g.setColour (textColour.withAlpha ((juce::uint8) 0x33));
    g.strokePath (unityPath, hairline);

    if (compact)
        g.strokePath (limitPath, hairline);

    g.setColour (curveColour);
    g.strokePath (curvePath, juce::PathStrokeType (compact ? 2.0f : 3.0f, juce::PathStrokeType::mitered,
                                                   juce::PathStrokeType::butt));
}

void SaturatorGraph::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isRightButtonDown() || ! scaleMenuEnabled)
        return;

    juce::PopupMenu menu;
    menu.addItem (1, "Decibels", true, scaleMode == decibels);
    menu.addItem (2, "Amplitude", true, scaleMode == amplitude);

    auto* parent = getParentComponent();
    auto* grandparent = parent != nullptr ? parent->getParentComponent() : nullptr;

    auto options = juce::PopupMenu::Options().withMousePosition().withParentComponent (grandparent);

    // The menu may outlive the graph: the choice then does nothing.
    menu.showMenuAsync (options, [safeThis = juce::Component::SafePointer<SaturatorGraph> (this)] (int result)
    {
        if (safeThis == nullptr || result <= 0)
            return;

        // The numbers match the item ids above; 0 means the menu was dismissed and has already
        // returned.
        const auto mode = result == 1 ? decibels : amplitude;
        safeThis->setScaleMode (mode);

        // Called after the mode and the curves have been updated, also when the current mode is
        // picked again. setScaleMode() does not notify by itself, so a change made in code stays
        // silent.
        if (safeThis != nullptr && safeThis->onScaleModeChanged)
            safeThis->onScaleModeChanged (mode);
    });
}
} // namespace tovi
