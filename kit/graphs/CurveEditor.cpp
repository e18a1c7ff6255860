/*
 * Edits a controller lane as a curve of points, by dragging nodes, bending segments, framing a
 * selection, or drawing shapes and steps with a pencil. Painting converts the lane into pixel
 * paths, one per segment, and hover detection tests the pointer against those cached paths.
 * Pressing the mouse settles the drag mode from the hover result, dragging acts on that mode, and
 * releasing tells the listeners. Selection, hover and drag origins refer to points by index, so
 * code that adds or removes points has to renew or clear them. The searches and neighbour tests
 * rely on points being ordered by timestamp.
 */
#include "kit/graphs/CurveEditor.h"

#include <ZorvBinaryData.h>

namespace tovi
{
namespace
{
    const char* const pointsTooltip = "Curve editor: Click to create points. Hold CMD/ALT and drag on lines up/down or left/right to adjust curve shape.";
    const char* const shapesTooltip = "Curve editor: Click and drag to draw shapes";
    const char* const stepsTooltip = "Curve editor: Click and drag to draw steps";

    constexpr int nodeHitRadius = 16;
    constexpr float probeLength = 20.0f;

    /** Every line, quadratic or cubic element as a path of its own, starting where the element
        before it ended, then the level extension from the last end to the right edge.
    */
    juce::Array<juce::Path> splitPathIntoSubPaths (const juce::Path& path, float rightEdge)
    {
        // The index of a piece matters to the callers: it is matched with the index of the point
        // the piece leads to, and the extension comes last.
        juce::Array<juce::Path> pieces;
        juce::Point<float> current;
        juce::Path::Iterator element (path);

        while (element.next())
        {
            juce::Path piece;
            piece.startNewSubPath (current);

            // The continue statements act on the while loop, so moves and closes add no piece. A
            // move only shifts the start of the next one.
            switch (element.elementType)
            {
                case juce::Path::Iterator::startNewSubPath:
                    current = { element.x1, element.y1 };
                    continue;

                case juce::Path::Iterator::lineTo:
                    current = { element.x1, element.y1 };
                    piece.lineTo (current);
                    break;

                case juce::Path::Iterator::quadraticTo:
                    current = { element.x2, element.y2 };
                    piece.quadraticTo ({ element.x1, element.y1 }, current);
                    break;

                case juce::Path::Iterator::cubicTo:
                    current = { element.x3, element.y3 };
                    piece.cubicTo ({ element.x1, element.y1 }, { element.x2, element.y2 }, current);
                    break;

                case juce::Path::Iterator::closePath:
                default:
                    continue;
            }

            pieces.add (piece);
        }

        // Added even for a path without drawn elements, so the result is never empty.
        juce::Path extension;
        extension.startNewSubPath (current);
        extension.lineTo (rightEdge, current.y);
        pieces.add (extension);
        return pieces;
    }

    bool rightButton (const juce::MouseEvent& e)
    {
        return e.mods.isRightButtonDown();
    }

    bool commandOrAlt (const juce::ModifierKeys& mods)
    {
        return mods.isCommandDown() || mods.isAltDown();
    }
} // namespace

CurveEditor::CurveEditor()
{
    setOpaque (true);
    setBufferedToImage (true);
    setWantsKeyboardFocus (true);

    // The frame lies on top of the editor while a selection is drawn, so it must not take mouse
    // events itself.
    marquee.setInterceptsMouseClicks (false, false);
    addChildComponent (marquee);

    pencilIcon = juce::Drawable::createFromImageData (ZorvBinaryData::pencil_svg, (size_t) ZorvBinaryData::pencil_svgSize);
    editMode = points;
    setLane (ControllerLane());
}

CurveEditor::~CurveEditor() = default;

//==============================================================================
void CurveEditor::setLane (const ControllerLane& newLane)
{
    // Controller lanes use 7-bit values and pitch bend a signed 14-bit range. Another kind of lane
    // leaves the current value range as it is.
    if (newLane.descriptor.kind == ControllerLaneDescriptor::controller)
        setValueRange ({ 0, 127 });
    else if (newLane.descriptor.kind == ControllerLaneDescriptor::pitchBend)
        setValueRange ({ -8192, 8191 });

    // Cached paths and index lists describe the old lane's points and would mark or hit the wrong
    // ones in the new lane. The paths are rebuilt by the next paint.
    segmentPaths.clear();
    selectedNodes.clear();
    marqueeNodes.clear();
    forgetHover();
    lane = newLane;
    repaint();
}

void CurveEditor::setEditMode (int mode)
{
    editMode = mode;

    // Without a loaded icon the pencil modes still work, but with the normal cursor.
    if (isPencilMode() && pencilIcon != nullptr)
        createIconImage (*pencilIcon);
    else
        setMouseCursor (juce::MouseCursor::NormalCursor);
}

void CurveEditor::setLengthInTicks (int ticks)
{
    lengthInTicks = ticks;
    repaint();
}

void CurveEditor::setTimeSignature (TimeSignature newTimeSignature)
{
    MusicGridBase::setTimeSignature (newTimeSignature);
    repaint();
}

void CurveEditor::createIconImage (const juce::Drawable& drawable)
{
    auto outline = drawable.getOutlineAsPath();
    // The outline is fitted into a 16 pixel square inside the 20 pixel image, then turned by a
    // quarter (1.5708 radians) about the centre at 10, 10. The margin leaves room for the stroke.
    outline.applyTransform (outline.getTransformToScaleToFit ({ 2.0f, 2.0f, 16.0f, 16.0f }, true));
    outline.applyTransform (juce::AffineTransform::rotation (1.5708f, 10.0f, 10.0f));

    juce::Image image (juce::Image::ARGB, 20, 20, true);
    {
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        g.strokePath (outline, juce::PathStrokeType (2.0f));
        g.setColour (juce::Colours::black);
        g.fillPath (outline);
    }

    setMouseCursor (juce::MouseCursor (image, 2, 2, 1.0f));
}

//==============================================================================
void CurveEditor::deletePoint (int index)
{
    // The index can come from a popup menu answered some time after it opened, so it may no longer
    // match a point.
    if (! juce::isPositiveAndBelow (index, lane.points.size()))
        return;

    lane.points.remove (index);
    selectedNodes.clear();
    forgetHover();
    notifyListeners();
    repaint();
}

// Takes its own copy of the indices, because a caller may pass selectedNodes, which is cleared
// here. Working from the highest index down keeps the remaining ones valid, and duplicates are
// skipped: 1, 3, 3 removes point 3 once and then point 1.
void CurveEditor::deletePoints (juce::Array<int> indices)
{
    indices.sort();

    for (int i = indices.size(); --i >= 0;)
        if (juce::isPositiveAndBelow (indices[i], lane.points.size()) && (i == 0 || indices[i - 1] != indices[i]))
            lane.points.remove (indices[i]);

    selectedNodes.clear();
    forgetHover();
    notifyListeners();
    repaint();
}

void CurveEditor::clearPoints()
{
    lane.points.clear();
    selectedNodes.clear();
    forgetHover();
    notifyListeners();
    repaint();
}

// GCC 12 takes the iterator that ListenerList registers for the length of a call for a
// dangling pointer.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdangling-pointer")
void CurveEditor::notifyListeners()
{
    listeners.call ([this] (Listener& l) { l.curveChanged (this); });
}
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

void CurveEditor::forgetHover() noexcept
{
    hoveredSegment = -1;
    hoveredNode = -1;
}

//==============================================================================
void CurveEditor::paint (juce::Graphics& g)
{
    g.fillAll (findColour (backgroundColourId));

    const auto width = getWidth(), height = getHeight(), length = getLengthInTicks();
    const auto range = getValueRange();

    // Without an area or a scale there is nothing to place on it.
    if (width <= 0 || height <= 0 || length <= 0 || range.getLength() <= 0)
    {
        // Old paths would otherwise still answer hover tests although nothing is drawn.
        segmentPaths.clear();
        return;
    }

    drawGridBackground (g);

    // Ranges reaching below zero get a half-transparent line at value 0. For -8192 to 8191 at
    // height 100, zero comes to 50 and the line is drawn at y = 50.
    if (range.getStart() < 0)
    {
        const auto zero = juce::roundToInt ((float) height * (float) (0 - range.getStart()) / (float) range.getLength());
        g.setColour (findColour (gridColourId).withAlpha ((juce::uint8) 0x80));
        g.fillRect (0, juce::jlimit (0, height, height - zero), width, 1);
    }

    if (lane.points.isEmpty())
    {
        segmentPaths.clear();
        return;
    }

    const auto sx = (float) width / (float) length;
    const auto sy = (float) height / (float) range.getLength();
    // Flips the value axis, as y grows downwards: the range end lands on y = 0 and its start on
    // the bottom edge. With 0 to 127 at height 254, sy is 2, so 127 maps to 0 and 0 maps to 254.
    const juce::AffineTransform toPixels (sx, 0.0f, 0.0f, 0.0f, -sy, (float) range.getEnd() * sy);

    auto path = lane.getPath();
    path.applyTransform (toPixels);
    // Kept after painting because trackHover tests the pointer against exactly what was last
    // drawn.
    segmentPaths = splitPathIntoSubPaths (path, (float) width);

    const auto curveColour = findColour (curveColourId);
    const auto lightColour = curveColour.brighter (0.4f);

    for (int i = 0; i < segmentPaths.size(); ++i)
    {
        g.setColour (dragMode == overCurve && i == hoveredSegment ? lightColour : curveColour);
        g.strokePath (segmentPaths.getReference (i), juce::PathStrokeType (2.0f));
    }

    for (int i = 0; i < lane.points.size(); ++i)
    {
        const auto& point = lane.points.getReference (i);
        const auto centre = juce::Point<float> ((float) point.timestamp, (float) point.value).transformedBy (toPixels);
        // Nodes inside the frame look selected while it is still being drawn, though they join
        // selectedNodes only on release.
        const auto marked = selectedNodes.contains (i) || marqueeNodes.contains (i);
        const auto size = marked ? 6 : 4;
        const auto half = (float) (size / 2);

        g.setColour (marked || i == hoveredNode ? juce::Colours::white : lightColour);
        g.fillEllipse (centre.x - half, centre.y - half, (float) size, (float) size);
    }
}

//==============================================================================
juce::Point<int> CurveEditor::nodePosition (int index) const
{
    // The index must be valid, since it is not checked here.
    const auto& point = lane.points.getReference (index);
    return { tickToX (point.timestamp), valueToY (point.value) };
}

// Returns the place after the last point at or before the tick, so a new point follows those
// already on its tick. With points at 0, 480, 480 and 960, tick 480 gives 3.
int CurveEditor::insertionIndexFor (int tick) const
{
    int index = 0;

    for (int i = 0; i < lane.points.size(); ++i)
        if (lane.points.getReference (i).timestamp <= tick)
            index = i + 1;

    return index;
}

void CurveEditor::trackHover (const juce::MouseEvent& e)
{
    // The pencil modes have no hover targets, so only the tooltip is set and dragMode stays as it
    // was. The right-click path in mouseDown depends on that.
    if (editMode == shapes)
    {
        setTooltip (shapesTooltip);
        return;
    }

    if (editMode == steps)
    {
        setTooltip (stepsTooltip);
        return;
    }

    setTooltip (pointsTooltip);
    const auto previousMode = dragMode;

    // No paths means that the lane has no points or has not been painted since it was set or lost
    // its area.
    if (segmentPaths.isEmpty())
    {
        dragMode = overEmptyLane;
        setMouseCursor (juce::MouseCursor::CopyingCursor);
        return;
    }

    dragMode = overNothing;
    setMouseCursor (juce::MouseCursor::CrosshairCursor);

    const auto position = e.getPosition();
    const auto tick = tickAt (position.x);
    // Counting the points at or before the pointer gives the segment under it, named after the
    // point it leads to. With points at 0, 480 and 960, tick 500 gives 2, the piece ending at 960.
    // A tick past the last point gives the extension.
    hoveredSegment = 0;

    for (const auto& point : lane.points)
        if (point.timestamp <= tick)
            ++hoveredSegment;

    const auto at = position.toFloat();
    // Two 20 pixel lines crossing at the pointer do the test. The upright one catches flat
    // segments and the level one catches steep ones, so a hit is possible up to 10 pixels away in
    // either direction.
    const auto half = probeLength / 2.0f;
    const juce::Line<float> across (at.x - half, at.y, at.x + half, at.y), upright (at.x, at.y - half, at.x, at.y + half);

    if (juce::isPositiveAndBelow (hoveredSegment, segmentPaths.size())
        && (segmentPaths.getReference (hoveredSegment).intersectsLine (across, 1.0f)
            || segmentPaths.getReference (hoveredSegment).intersectsLine (upright, 1.0f)))
        dragMode = overCurve;
    else
        hoveredSegment = -1;

    hoveredNode = -1;
    int nearest = std::numeric_limits<int>::max();

    // Finds the nearest node. Distances are truncated to whole pixels, and the strict comparison
    // lets the lower index win a tie.
    for (int i = 0; i < lane.points.size(); ++i)
    {
        const auto distance = (int) nodePosition (i).getDistanceFrom (position);

        if (distance < nearest)
        {
            nearest = distance;
            hoveredNode = i;
        }
    }

    // Tested after the curve so that a node wins where both are in reach. Otherwise nodes could
    // hardly be grabbed, as they sit on the curve.
    if (nearest <= nodeHitRadius)
        dragMode = overNodes;
    else
        hoveredNode = -1;

    if (dragMode == overCurve)
        setMouseCursor (commandOrAlt (e.mods) ? juce::MouseCursor::UpDownLeftRightResizeCursor
                                              : juce::MouseCursor::CopyingCursor);
    else if (dragMode == overNodes)
        setMouseCursor (juce::MouseCursor::DraggingHandCursor);

    if (dragMode != previousMode)
        repaint();
}

void CurveEditor::mouseMove (const juce::MouseEvent& e)
{
    trackHover (e);
}

//==============================================================================
void CurveEditor::mouseDown (const juce::MouseEvent& e)
{
    if (isPencilMode())
    {
        if (! rightButton (e))
        {
            drawWithPencil (e);
            return;
        }

        // A right click in a pencil mode goes on with this mode, because trackHover returns early
        // and leaves it alone. The switch then offers the menu for deleting all points.
        dragMode = overNothing;
    }

    dragStarted = false;
    bendArmed = false;
    trackHover (e);

    const auto numPoints = lane.points.size();

    switch (dragMode)
    {
        // The index is captured by value because the hover may change before the menu is answered.
        case overNodes:
            if (rightButton (e))
            {
                showMenu (e, "Delete Node", [index = hoveredNode] (CurveEditor& editor) { editor.deletePoint (index); });
            }
            else
            {
                // Pressing an already selected node keeps the selection, so a whole group can be
                // dragged by one of its members. Pressing another node replaces the selection
                // unless shift is held.
                if (! e.mods.isShiftDown() && ! selectedNodes.contains (hoveredNode))
                    selectedNodes.clear();

                selectedNodes.addIfNotAlreadyThere (hoveredNode);
                selectedNodes.sort();
                storeDragOrigins();
                repaint();
            }
            break;

        case overEmptyLane:
            if (rightButton (e))
            {
                getLookAndFeel().playAlertSound();
            }
            else
            {
                setMouseCursor (juce::MouseCursor::DraggingHandCursor);
                addPointAt (e);
            }
            break;

        case overCurve:
            if (rightButton (e))
            {
                getLookAndFeel().playAlertSound();
            }
            else if (! e.mods.isShiftDown() && ! commandOrAlt (e.mods))
            {
                addPointAt (e);
                setMouseCursor (juce::MouseCursor::DraggingHandCursor);
            }
            else if (commandOrAlt (e.mods))
            {
                // A double click with the modifier makes the segment straight again. Listeners
                // hear of it from mouseUp, as dragMode is still overCurve.
                if (e.getNumberOfClicks() > 1)
                {
                    if (juce::isPositiveAndBelow (hoveredSegment, numPoints))
                    {
                        auto& point = lane.points.getReference (hoveredSegment);
                        point.curve = 0.5f;
                        point.shape = CurvePoint::line;
                        repaint();
                    }
                }
                else if (hoveredSegment >= 1 && hoveredSegment < numPoints)
                {
                    setMouseCursor (juce::MouseCursor::UpDownLeftRightResizeCursor);
                    startCurve = lane.points.getReference (hoveredSegment).curve;
                    dragStarted = false;
                    bendArmed = true;
                }
            }
            // Shift alone on a segment neither adds a point nor arms a bend.
            break;

        case overNothing:
        default:
            if (rightButton (e))
            {
                showMenu (e, "Delete all", [] (CurveEditor& editor) { editor.clearPoints(); });
            }
            else
            {
                // Only the anchor is fixed here. mouseDrag later sets width and height, which turn
                // negative when dragging left or up.
                marqueeArea = { e.getPosition().x, e.getPosition().y, 0, 0 };
                marquee.setBounds (marqueeArea);
                marquee.setVisible (true);
                marquee.toFront (false);
                dragMode = drawingMarquee;

                if (! e.mods.isShiftDown())
                    selectedNodes.clear();

                repaint();
            }
            break;
    }
}

// The menu returns at once and its callback runs later, when the editor may already be gone, hence
// the safe pointer. The action receives the editor as an argument, so it needs no pointer of its
// own. Dismissing the menu gives a result other than 1 and does nothing.
void CurveEditor::showMenu (const juce::MouseEvent& e, const juce::String& item, std::function<void (CurveEditor&)> action)
{
    juce::PopupMenu menu;
    menu.addItem (1, item);

    const auto at = e.getScreenPosition();
    menu.showMenuAsync (juce::PopupMenu::Options()
                            .withTargetScreenArea ({ at.x, at.y, 1, 1 })
                            .withMinimumWidth (140)
                            .withParentComponent (getParentComponent()),
                        [safe = juce::Component::SafePointer<CurveEditor> (this), action = std::move (action)] (int result)
                        {
                            if (result == 1 && safe != nullptr)
                                action (*safe);
                        });
}

void CurveEditor::addPointAt (const juce::MouseEvent& e)
{
    const auto tick = tickAt (e.getPosition().x);
    const auto index = insertionIndexFor (tick);

    CurvePoint point;
    point.timestamp = tick;
    point.value = yToValue (e.getPosition().y);
    lane.points.insert (index, point);

    // Switching to node mode lets the same press go on to drag the new point. Listeners are told
    // on release.
    dragMode = overNodes;
    hoveredNode = index;

    // The next point's shape described a segment that the new point has just cut in two, so the
    // remaining part becomes a line.
    if (index + 1 < lane.points.size())
        lane.points.getReference (index + 1).shape = CurvePoint::line;

    selectedNodes = { index };
    // Must follow the insertion, because the origins run parallel to lane.points and moveSelection
    // refuses to work when the sizes differ.
    storeDragOrigins();
    repaint();
}

void CurveEditor::storeDragOrigins()
{
    dragOrigins.clearQuick();

    for (const auto& point : lane.points)
        dragOrigins.add ({ point.timestamp, point.value });
}

//==============================================================================
void CurveEditor::mouseDrag (const juce::MouseEvent& e)
{
    const auto dx = juce::roundToInt (e.position.x - e.mouseDownPosition.x);
    const auto dy = juce::roundToInt (e.position.y - e.mouseDownPosition.y);

    if (isPencilMode())
    {
        drawWithPencil (e);
        return;
    }

    if (dragMode == drawingMarquee)
    {
        marqueeArea.setWidth (dx);
        marqueeArea.setHeight (dy);
        updateMarquee();
        setMouseCursor (juce::MouseCursor::CrosshairCursor);
        repaint();
    }
    else if (dragMode == overCurve)
    {
        bendSegment (dx, dy);
    }
    else if (dragMode == overNodes)
    {
        setMouseCursor (juce::MouseCursor::DraggingHandCursor);
        moveSelection (e, dx, dy);
    }
}

void CurveEditor::bendSegment (int dx, int dy)
{
    // Works on the point at the segment's right end, which holds the shape and tension of that
    // segment.
    const auto index = hoveredSegment;

    if (! bendArmed || index < 1 || index >= lane.points.size())
        return;

    auto& point = lane.points.getReference (index);

    if (! dragStarted)
    {
        // The first movement of more than 2 pixels fixes the shape for the rest of the drag:
        // mainly vertical gives a quadratic, mainly horizontal or a tie gives a cubic.
        if (std::abs (dx) > 2 || std::abs (dy) > 2)
        {
            point.shape = std::abs (dx) < std::abs (dy) ? CurvePoint::quadratic : CurvePoint::cubic;
            dragStarted = true;
        }

        return;
    }

    float tension = point.curve;

    if (point.shape == CurvePoint::quadratic)
    {
        setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
        // Dragging down raises the tension on a rising segment and lowers it on a falling one.
        // Offsets count from the press, so nothing accumulates: starting at 0.5, 30 pixels down
        // gives 0.6 when rising and 0.4 when falling.
        const auto rises = point.value >= lane.points.getReference (index - 1).value;
        tension = rises ? startCurve + (float) dy / 300.0f : startCurve - (float) dy / 300.0f;
    }
    else if (point.shape == CurvePoint::cubic)
    {
        setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
        tension = startCurve - (float) dx / 300.0f;
    }

    point.curve = juce::jlimit (0.0f, 1.0f, tension);
    repaint();
}

// A selected neighbour sets no limit, as it moves along with this node. Limits are inclusive, so
// two points may share a tick. The bound is written only when the result is false.
bool CurveEditor::isTickInBounds (int index, int tick, int& bound) const
{
    const auto last = lane.points.size() - 1;
    const auto lower = index == 0 || selectedNodes.contains (index - 1) ? 0 : lane.points.getReference (index - 1).timestamp;
    const auto upper = index == last || selectedNodes.contains (index + 1) ? getLengthInTicks()
                                                                           : lane.points.getReference (index + 1).timestamp;

    if (tick < lower)
    {
        bound = lower;
        return false;
    }

    if (tick > upper)
    {
        bound = upper;
        return false;
    }

    return true;
}

void CurveEditor::moveSelection (const juce::MouseEvent& e, int dx, int dy)
{
    if (! dragStarted)
    {
        // The drag starts after more than 5 pixels, so a plain click on a node does not shift it.
        if (std::abs (dx) > 5 || std::abs (dy) > 5)
            dragStarted = true;

        return;
    }

    if (! juce::isPositiveAndBelow (hoveredNode, dragOrigins.size()) || dragOrigins.size() != lane.points.size())
        return;

    const auto range = getValueRange();
    auto value = yToValue (e.getPosition().y);

    if (range.getStart() < 0)
    {
        // Near zero the value catches on 0, which makes the centre easy to hit. For pitch bend the
        // band is 5 % of 16383, cut to 819, so values from -818 to 818 become 0.
        const auto band = (int) ((float) range.getLength() * 0.05f);

        if (-band < value && value < band)
            value = 0;
    }

    const auto& origin = dragOrigins.getReference (hoveredNode);
    // The grabbed node follows the pointer, and its offset from its origin becomes the shared
    // offset of the selection.
    auto tickDelta = xToTick (e.getPosition().x, ! e.mods.isShiftDown()) - origin.first;
    auto valueDelta = value - origin.second;

    // This pass only narrows the shared offsets; nothing moves until they suit the whole
    // selection, so the group keeps its form. With nodes at 100 and 400 selected, a free point at
    // 480 and an offset of 200, the second node cuts it to 80, giving 180 and 480.
    for (auto index : selectedNodes)
    {
        if (! juce::isPositiveAndBelow (index, lane.points.size()))
            continue;

        const auto& from = dragOrigins.getReference (index);
        int bound = 0;

        if (! isTickInBounds (index, from.first + tickDelta, bound))
            tickDelta = bound - from.first;

        if (! isValueInRange (from.second + valueDelta, bound))
            valueDelta = bound - from.second;
    }

    for (auto index : selectedNodes)
    {
        if (! juce::isPositiveAndBelow (index, lane.points.size()))
            continue;

        const auto& from = dragOrigins.getReference (index);
        auto& point = lane.points.getReference (index);
        point.timestamp = from.first + tickDelta;
        point.value = from.second + valueDelta;
    }

    repaint();
}

void CurveEditor::updateMarquee()
{
    // Normalises a copy, since marqueeArea must keep its anchor and signed size for the next drag
    // event. An x of 50 with width -30 becomes x 20 with width 30.
    auto area = marqueeArea;

    if (area.getWidth() < 0)
        area = area.withX (area.getX() + area.getWidth()).withWidth (-area.getWidth());

    if (area.getHeight() < 0)
        area = area.withY (area.getY() + area.getHeight()).withHeight (-area.getHeight());

    marquee.setBounds (area);
    marqueeNodes.clearQuick();

    for (int i = 0; i < lane.points.size(); ++i)
        if (area.contains (nodePosition (i)))
            marqueeNodes.add (i);
}

//==============================================================================
void CurveEditor::mouseUp (const juce::MouseEvent&)
{
    // A pencil stroke changes the lane on each drag event but is reported once, at its end.
    if (isPencilMode())
    {
        notifyListeners();
        return;
    }

    setMouseCursor (juce::MouseCursor::NormalCursor);
    bendArmed = false;

    if (dragMode == drawingMarquee)
    {
        // The framed nodes are added to what is selected already, which is what shift kept at the
        // press. A selection alone does not notify the listeners.
        for (auto index : marqueeNodes)
            selectedNodes.addIfNotAlreadyThere (index);

        selectedNodes.sort();
        marquee.setVisible (false);
        marqueeNodes.clear();
        dragMode = overNothing;
        repaint();
    }
    else if (dragMode != overNothing)
    {
        // Reached after any press on a node or the curve, even if the click changed nothing.
        notifyListeners();
    }
}

bool CurveEditor::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();

    // The modifiers must match exactly, so command together with shift or alt is not taken. Mouse
    // buttons are masked out of the comparison.
    if ((code == 'a' || code == 'A') && key.getModifiers().withoutMouseButtons() == juce::ModifierKeys (juce::ModifierKeys::commandModifier))
    {
        selectedNodes.clearQuick();

        for (int i = 0; i < lane.points.size(); ++i)
            selectedNodes.add (i);

        repaint();
        return true;
    }

    // With nothing selected the key counts as unhandled and can be used elsewhere.
    if (key.isKeyCode (juce::KeyPress::deleteKey) && ! selectedNodes.isEmpty())
    {
        deletePoints (selectedNodes);
        return true;
    }

    return false;
}

//==============================================================================
void CurveEditor::drawWithPencil (const juce::MouseEvent& e)
{
    // Drawing inserts and removes points, which would leave the selected indices pointing at other
    // nodes.
    selectedNodes.clear();

    if (editMode == shapes)
        drawShapes (e);
    else if (editMode == steps)
        drawSteps (e);

    repaint();
}

void CurveEditor::drawShapes (const juce::MouseEvent& e)
{
    auto& pts = lane.points;
    const auto tick = xToTick (e.getPosition().x, true);
    const auto value = yToValue (e.getPosition().y);

    bool onTick = false;

    // Leaves at most one point on the tick. Going backwards, a point is removed while its
    // predecessor shares the tick, so the first of them survives.
    for (int i = pts.size(); --i >= 0;)
    {
        if (pts.getReference (i).timestamp != tick)
            continue;

        if (i > 0 && pts.getReference (i - 1).timestamp == tick)
            pts.remove (i);

        onTick = true;
    }

    if (! onTick)
    {
        CurvePoint point;
        point.timestamp = tick;
        point.value = value;
        pts.insert (insertionIndexFor (tick), point);
    }

    const auto cell = getCellTickRange (e.getPosition());

    // Points strictly inside the grid cell are flattened to the drawn value too, while points on
    // its borders keep theirs unless they lie on the tick itself.
    for (auto& point : pts)
        if (point.timestamp == tick || (point.timestamp > cell.getStart() && point.timestamp < cell.getEnd()))
            point.value = value;
}

// A step needs two points on each cell border: the first ends the level on the left and the second
// starts the one on the right. The cell is brought into that form, the two inner points get the
// drawn value, and spare points at the lane's ends are dropped.
void CurveEditor::drawSteps (const juce::MouseEvent& e)
{
    const auto cell = getCellTickRange (e.getPosition());
    const auto c0 = cell.getStart(), c1 = cell.getEnd();

    // Without a grid there is no cell to draw a step in.
    if (c1 <= c0)
        return;

    auto& pts = lane.points;

    auto countOn = [&pts] (int tick)
    {
        return (int) std::count_if (pts.begin(), pts.end(), [tick] (const CurvePoint& p) { return p.timestamp == tick; });
    };

    int seenOnStart = 0, seenOnEnd = 0;

    for (int i = 0; i < pts.size();)
    {
        const auto t = pts.getReference (i).timestamp;
        // Drops points inside the cell and any beyond two on a border. The counters advance only
        // for points on their own border, because the conditions short-circuit.
        const auto drop = (t > c0 && t < c1) || (t == c0 && ++seenOnStart > 2) || (t == c1 && ++seenOnEnd > 2);

        if (drop)
            pts.remove (i);
        else
            ++i;
    }

    auto firstAfter = [&pts] (int tick)
    {
        for (int i = 0; i < pts.size(); ++i)
            if (pts.getReference (i).timestamp > tick)
                return i;

        return pts.size();
    };

    auto lastBefore = [&pts] (int tick)
    {
        int index = -1;

        for (int i = 0; i < pts.size(); ++i)
            if (pts.getReference (i).timestamp < tick)
                index = i;

        return index;
    };

    auto stepPoint = [] (int tick, int value)
    {
        CurvePoint point;
        point.timestamp = tick;
        point.value = value;
        return point;
    };

    // Missing points go behind those already on the right border and take the level of the next
    // point, so what follows the step keeps its height. Without a next point the level is 0.
    if (const auto missing = 2 - countOn (c1); missing > 0)
    {
        const auto at = firstAfter (c1);
        const auto value = at < pts.size() ? pts.getReference (at).value : 0;
        pts.insertMultiple (at, stepPoint (c1, value), missing);
    }

    // Here the missing points go in front of those already on the left border, with the level of
    // the point before, so the earlier level runs up to the step.
    if (const auto missing = 2 - countOn (c0); missing > 0)
    {
        const auto before = lastBefore (c0);
        const auto value = before >= 0 ? pts.getReference (before).value : 0;
        pts.insertMultiple (before + 1, stepPoint (c0, value), missing);
    }

    const auto value = yToValue (e.getPosition().y);
    int onStart = 0;
    bool firstOnEnd = true;

    // Sets the second point on the left border and the first on the right one. In an empty lane
    // with cell 0 to 480 and value 64, this gives (0, 0), (0, 64), (480, 64), (480, 0).
    for (auto& point : pts)
    {
        if (point.timestamp == c0 && ++onStart == 2)
            point.value = value;
        else if (point.timestamp == c1 && firstOnEnd)
        {
            point.value = value;
            firstOnEnd = false;
        }
    }

    // At either end of the lane there is no neighbouring level to join, so the outer point of a
    // pair goes. The example above is left with (0, 64) and (480, 64).
    if (pts.size() >= 2 && pts.getReference (0).timestamp == pts.getReference (1).timestamp)
        pts.remove (0);

    if (pts.size() >= 2 && pts.getReference (pts.size() - 1).timestamp == pts.getReference (pts.size() - 2).timestamp)
        pts.removeLast();
}
} // namespace tovi
