#pragma once

#include "kit/controls/Label.h"
#include "kit/graphs/MusicGrid.h"
#include "kit/graphs/sequence/MidiSequence.h"

namespace tovi
{
/** Editor of one controller lane over a musical grid. Click to add points, drag points (snapped
    to the grid unless Shift is held), bend a segment by dragging it with Command or Alt held,
    select with a rubber band or Command-A, delete with the Delete key or the popup menu, or
    draw with the pencil (shapes or steps). Listeners hear of every completed edit. The editor
    works on its own copy of the lane; read it back with getLane.
*/
class CurveEditor : public MusicGridBase,
                    public juce::SettableTooltipClient
{
public:
    enum ColourIds
    {
        curveColourId = ComponentColourIds::curveEditorCurve,
        backgroundColourId = ComponentColourIds::curveEditorBackground
    };

    enum EditMode
    {
        points = 1,
        shapes = 2,
        steps = 3
    };

    struct Listener
    {
        virtual ~Listener() = default;
        virtual void curveChanged (CurveEditor*) = 0;
    };

    CurveEditor();
    ~CurveEditor() override;

    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    /** Takes a copy of the lane (a controller lane shows 0..127, a pitch-bend lane -8192..8191)
        and clears selection and hover. Listeners are not called.
    */
    void setLane (const ControllerLane&);
    ControllerLane getLane() const { return lane; }

    /** points, shapes or steps; any other value behaves as points. */
    void setEditMode (int mode);
    int getEditMode() const noexcept { return editMode; }

    void setLengthInTicks (int ticks);
    int getLengthInTicks() const override { return lengthInTicks; }
    void setTimeSignature (TimeSignature) override;

    void deletePoint (int index);
    void deletePoints (juce::Array<int> indices);
    void clearPoints();
    void notifyListeners();

    const juce::Array<int>& getSelectedNodes() const noexcept { return selectedNodes; }

    void paint (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;

private:
    enum DragMode
    {
        overNothing = 0,
        overCurve = 1,
        overNodes = 2,
        overEmptyLane = 3,
        drawingMarquee = 4
    };

    bool isPencilMode() const noexcept { return editMode == shapes || editMode == steps; }
    void trackHover (const juce::MouseEvent&);
    juce::Point<int> nodePosition (int index) const;
    int insertionIndexFor (int tick) const;
    void addPointAt (const juce::MouseEvent&);
    void storeDragOrigins();
    void updateMarquee();
    void bendSegment (int dx, int dy);
    void moveSelection (const juce::MouseEvent&, int dx, int dy);
    bool isTickInBounds (int index, int tick, int& bound) const;
    void drawWithPencil (const juce::MouseEvent&);
    void drawShapes (const juce::MouseEvent&);
    void drawSteps (const juce::MouseEvent&);
    void showMenu (const juce::MouseEvent&, const juce::String& item, std::function<void (CurveEditor&)> action);
    void forgetHover() noexcept;
    void createIconImage (const juce::Drawable&);

    int lengthInTicks = 10000;
    ControllerLane lane;
    juce::Array<juce::Path> segmentPaths;
    int dragMode = overNothing;
    bool dragStarted = false;
    float startCurve = 0.5f;
    bool bendArmed = false; // a Command or Alt press on a bendable segment recorded startCurve
    int hoveredSegment = -1;
    int hoveredNode = -1;
    juce::Array<int> selectedNodes;
    juce::Array<int> marqueeNodes;
    juce::Array<std::pair<int, int>> dragOrigins;
    juce::ListenerList<Listener> listeners;
    MarqueeComponent marquee;
    juce::Rectangle<int> marqueeArea;
    int editMode = points;
    std::unique_ptr<juce::Drawable> pencilIcon;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CurveEditor)
};
} // namespace tovi
