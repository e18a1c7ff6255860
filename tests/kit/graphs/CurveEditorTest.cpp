// The curve editor in a real window on the display, driven with mouse and key events through
// its window's peer, as the window system delivers them.

#include "kit/controls/ClassicTheme.h"
#include "kit/controls/JuceCompat.h"
#include "kit/graphs/CurveEditor.h"
#include "support/TestSupport.h"
#include "tests/support/RecordingContext.h"
#include "tests/kit/controls/ThemeTestSupport.h"

#include <gtest/gtest.h>

namespace juce
{
// Selections print as their indices in failure messages.
inline void PrintTo (const Array<int>& indices, std::ostream* stream)
{
    StringArray texts;

    for (auto index : indices)
        texts.add (String (index));

    *stream << "{ " << texts.joinIntoString (", ") << " }";
}
} // namespace juce

namespace
{
using namespace tovi;
using D = ControllerLaneDescriptor;
using Mods = juce::ModifierKeys;

constexpr int editorWidth = 960, editorHeight = 254; // 4 ticks and half a value per pixel on a bar

CurvePoint at (int tick, int value, float curve = 0.5f, int shape = CurvePoint::line)
{
    CurvePoint p;
    p.timestamp = tick;
    p.value = value;
    p.curve = curve;
    p.shape = shape;
    return p;
}

ControllerLane laneOf (std::initializer_list<CurvePoint> points, D descriptor = D (D::controller, 1, 1))
{
    ControllerLane lane (descriptor);

    for (const auto& p : points)
        lane.points.add (p);

    return lane;
}

struct ChangeCounter : CurveEditor::Listener
{
    void curveChanged (CurveEditor*) override { ++changes; }
    int changes = 0;
};

/** The window around the editor, with room below it for popup menus. It counts its paints:
    a paint of the whole window also paints whatever the editor had asked to repaint.
*/
struct Holder : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        g.fillAll (findColour (tovi::ColourIds::backgroundColourId));
        ++paints;
    }

    int paints = 0;
};

/** The theme, counting the alert sounds it is asked to play. */
struct CountingTheme : ClassicTheme
{
    void playAlertSound() override { ++alerts; }
    int alerts = 0;
};

/** Waits up to 30 s for a condition, running the message loop and painting what is due. */
template <typename Condition>
bool waitFor (juce::ComponentPeer& peer, Condition condition)
{
    const auto deadline = juce::Time::getMillisecondCounter() + 30000;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        peer.performAnyPendingRepaintsNow();
    }

    return true;
}

class CurveEditorWindow : public ::testing::Test
{
protected:
    CurveEditorWindow()
    {
        compat::setDefaultLookAndFeel (&theme);
        window.setSize (editorWidth, editorHeight + 150);
        window.setOpaque (true);
        window.addAndMakeVisible (editor);
        editor.setBounds (0, 0, editorWidth, editorHeight);
        editor.setLengthInTicks (3840);
        editor.addListener (&counter);
    }

    ~CurveEditorWindow() override
    {
        juce::ModifierKeys::currentModifiers = {};
        juce::PopupMenu::dismissAllActiveMenus();
        window.removeFromDesktop();
        editor.removeListener (&counter);
        compat::setDefaultLookAndFeel (nullptr);
    }

    /** Brings the window to the front with the editor focused (another program on the display
        may have taken the focus), and waits until the application has heard of it: an open menu
        closes itself while the application believes it is in the background. Until the message
        loop runs again, the editor keeps the focus.
    */
    void ensureFocus()
    {
        auto lastAsked = juce::Time::getMillisecondCounter() - 1000;

        ASSERT_TRUE (waitFor (*peer, [&]
                              {
                                  if (juce::Process::isForegroundProcess() && peer->isFocused() && editor.hasKeyboardFocus (false))
                                      return true;

                                  // The window manager takes its time: ask again now and then.
                                  if (juce::Time::getMillisecondCounter() - lastAsked > 200)
                                  {
                                      lastAsked = juce::Time::getMillisecondCounter();
                                      window.toFront (true);
                                      editor.grabKeyboardFocus();
                                  }

                                  return false;
                              }))
            << "the window never got the keyboard focus";
    }

    void SetUp() override
    {
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "needs a display";

        // Keyboard focus belongs to the display: window tests of other processes on it take turns.
        ASSERT_TRUE (displayLock.enter (300000));

        // The display's own pointer stays away from the window, so that the window system sends
        // it no crossing or motion events of its own between the test's events.
        juce::Desktop::getInstance().getMainMouseSource().setScreenPosition ({ 1590.0f, 1390.0f });

        window.addToDesktop (0);
        window.setTopLeftPosition (60, 60);
        window.setVisible (true);
        window.toFront (true);
        peer = window.getPeer();
        ASSERT_NE (peer, nullptr);
        showChanges();
    }

    /** Waits until the window has painted everything asked of it so far, as a user sees the
        screen before acting on it: the editor hit-tests the curve it last drew. The window
        system may hold back a paint until it has taken the one before.
    */
    void showChanges()
    {
        const auto before = window.paints;
        window.repaint();
        ASSERT_TRUE (waitFor (*peer, [&] { return window.paints > before; })) << "the window never painted";
    }

    /** The events' own clock: a gesture's events follow each other by 10 ms, and gestures lie
        a second apart, so that no two of them make a double click, whatever the machine's speed.
    */
    void startGesture() { eventTime += 1000; }

    void send (juce::Point<int> position, Mods mods)
    {
        eventTime += 10;
        juce::ModifierKeys::currentModifiers = mods;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position.toFloat(), mods,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                eventTime);
        peer->performAnyPendingRepaintsNow();
    }

    void move (juce::Point<int> position, Mods keys = {}) { send (position, keys); }
    void press (juce::Point<int> position, Mods keys = {}, int button = Mods::leftButtonModifier) { send (position, keys.withFlags (button)); }
    void dragTo (juce::Point<int> position, Mods keys = {}) { send (position, keys.withFlags (Mods::leftButtonModifier)); }
    void release (juce::Point<int> position, Mods keys = {}) { send (position, keys); }

    /** Starts a gesture on what the window shows now. */
    void moveToStart (juce::Point<int> position, Mods keys = {})
    {
        showChanges();
        startGesture();
        move (position, keys);
    }

    void click (juce::Point<int> position, Mods keys = {}, int button = Mods::leftButtonModifier)
    {
        moveToStart (position, keys);
        press (position, keys, button);
        release (position, keys);
    }

    /** A second click 100 ms after the first one at the same place. */
    void doubleClick (juce::Point<int> position, Mods keys = {})
    {
        click (position, keys);
        eventTime += 80;
        press (position, keys);
        release (position, keys);
    }

    /** Presses, drags through the points (the first past the drag threshold) and releases. */
    void drag (juce::Point<int> from, std::initializer_list<juce::Point<int>> through, Mods keys = {})
    {
        moveToStart (from, keys);
        press (from, keys);

        auto last = from;

        for (auto p : through)
        {
            dragTo (p, keys);
            last = p;
        }

        release (last, keys);
    }

    bool key (const juce::KeyPress& keyPress) { return peer->handleKeyPress (keyPress); }

    juce::Point<int> pixelOf (const CurvePoint& p) const { return { editor.tickToX (p.timestamp), editor.valueToY (p.value) }; }

    void setLane (const ControllerLane& lane)
    {
        editor.setLane (lane);
        showChanges();
    }

    /** The visible components in the window other than the editor: popup menus. */
    juce::Component* openMenu() const
    {
        for (auto* child : window.getChildren())
            if (child != &editor && child->isVisible())
                return child;

        return nullptr;
    }

    std::vector<std::pair<int, int>> points() const
    {
        std::vector<std::pair<int, int>> result;

        for (const auto& p : editor.getLane().points)
            result.push_back ({ p.timestamp, p.value });

        return result;
    }

    void savePicture (const juce::String& name)
    {
        const auto folder = zorv::test::getBuildDirOrTemp().getChildFile ("artefacts");
        folder.createDirectory();
        const auto file = folder.getChildFile (name);
        file.deleteFile();
        juce::FileOutputStream stream (file);
        ASSERT_TRUE (stream.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (window.createComponentSnapshot (window.getLocalBounds()), stream));
    }

    /** Opens the popup menu with a right click and chooses its only item, whose action tells
        the listeners. No message loop runs between the two.
    */
    /** The texts the menu paints, read back from its glyphs (spaces draw none), one line each. */
    static juce::String menuTexts (juce::Component& menu)
    {
        zorv::test::RecordingContext context (menu.getLocalBounds());
        {
            juce::Graphics g (context);
            menu.paintEntireComponent (g, false);
        }

        juce::StringArray texts;
        for (const auto& text : context.texts())
            texts.add (text.text);
        return texts.joinIntoString ("|");
    }

    void chooseFromMenu (juce::Point<int> where, const juce::String& expectedItem, const juce::String& pictureName = {})
    {
        moveToStart (where);
        ensureFocus();
        press (where, {}, Mods::rightButtonModifier);
        release (where);
        const auto opened = juce::Time::getMillisecondCounter();

        auto* menu = openMenu();
        ASSERT_NE (menu, nullptr) << "no menu opened";
        EXPECT_EQ (menuTexts (*menu), expectedItem.removeCharacters (" "));
        const auto item = menu->getBounds().getCentre();

        // A menu takes no choice in its first quarter of a second, by JUCE's own clock. The
        // message loop stays still meanwhile: an open menu closes itself when it learns that
        // its window lost the focus, which the window manager may take for a moment.
        while (juce::Time::getMillisecondCounter() <= opened + 250)
            juce::Thread::sleep (5);

        startGesture();
        move (item);

        if (pictureName.isNotEmpty())
            savePicture (pictureName);

        const auto changes = counter.changes;
        press (item);
        release (item);

        // The choice arrives asynchronously, after the menu has closed.
        ASSERT_TRUE (waitFor (*peer, [&] { return openMenu() == nullptr && counter.changes > changes; }))
            << "the menu's choice never arrived";
    }

    juce::InterProcessLock displayLock { zorv::test::getDisplayLockName() };
    CountingTheme theme;
    Holder window;
    CurveEditor editor;
    ChangeCounter counter;
    juce::ComponentPeer* peer = nullptr;
    juce::int64 eventTime = juce::Time::currentTimeMillis();
};

TEST_F (CurveEditorWindow, TheFirstClickOnAnEmptyLaneAddsAPointAndDragsIt)
{
    moveToStart ({ 300, 127 });
    EXPECT_EQ (editor.getTooltip(), "Curve editor: Click to create points. Hold CMD/ALT and drag on lines up/down or left/right to adjust curve shape.");
    EXPECT_TRUE (editor.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::CopyingCursor));

    press ({ 300, 127 });
    EXPECT_EQ (points(), (std::vector<std::pair<int, int>> { { 1200, 63 } })); // no snapping; the value from the height
    EXPECT_EQ (editor.getSelectedNodes(), juce::Array<int> { 0 });

    dragTo ({ 304, 123 }); // within the threshold: nothing moves
    dragTo ({ 330, 127 }); // past it: the drag starts, still nothing moves
    EXPECT_EQ (points(), (std::vector<std::pair<int, int>> { { 1200, 63 } }));
    EXPECT_EQ (counter.changes, 0);

    dragTo ({ 452, 60 }); // snapped to the 1/16 grid
    EXPECT_EQ (points(), (std::vector<std::pair<int, int>> { { 1920, 96 } }));

    release ({ 452, 60 });
    EXPECT_EQ (counter.changes, 1);
    EXPECT_TRUE (editor.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::NormalCursor));
}

TEST_F (CurveEditorWindow, PointsMoveWithinTheirNeighboursAndWithoutSnappingUnderShift)
{
    setLane (laneOf ({ at (0, 20), at (1920, 64), at (3840, 100) }));
    const auto node = pixelOf (at (1920, 64));
    EXPECT_EQ (node, juce::Point<int> (480, 126));

    drag (node, { node + juce::Point<int> (10, 0), { 613, 126 } }, Mods (Mods::shiftModifier));
    EXPECT_EQ (points(), (std::vector<std::pair<int, int>> { { 0, 20 }, { 2452, 63 }, { 3840, 100 } }));
    EXPECT_EQ (counter.changes, 1);

    // Past the next point the point stops on its tick; above the top it takes the top value.
    drag ({ 613, 126 }, { { 640, 126 }, { 1200, -40 } });
    EXPECT_EQ (points(), (std::vector<std::pair<int, int>> { { 0, 20 }, { 3840, 126 }, { 3840, 100 } }));

    // A jitter of 4 px never moves a point.
    setLane (laneOf ({ at (0, 20), at (1920, 64), at (3840, 100) }));
    drag (node, { node + juce::Point<int> (4, -4), node + juce::Point<int> (-4, 4) });
    EXPECT_EQ (points(), (std::vector<std::pair<int, int>> { { 0, 20 }, { 1920, 64 }, { 3840, 100 } }));
}

TEST_F (CurveEditorWindow, SelectedPointsMoveTogether)
{
    setLane (laneOf ({ at (0, 10), at (960, 20), at (1920, 30), at (2880, 40) }));
    click (pixelOf (at (960, 20)));
    click (pixelOf (at (1920, 30)), Mods (Mods::shiftModifier));
    EXPECT_EQ (editor.getSelectedNodes(), juce::Array<int> ({ 1, 2 }));

    // Dragging the second one left by two grid steps moves both; the group stops at the first point.
    const auto from = pixelOf (at (1920, 30));
    drag (from, { from + juce::Point<int> (-10, 0), from + juce::Point<int> (-120, 0) });
    EXPECT_EQ (points(), (std::vector<std::pair<int, int>> { { 0, 10 }, { 480, 19 }, { 1440, 29 }, { 2880, 40 } }));

    drag (pixelOf (at (1440, 29)), { { 300, 200 }, { 10, 200 } });
    EXPECT_EQ (points()[1].first, 0);
    EXPECT_EQ (points()[2].first, 960);
}

TEST_F (CurveEditorWindow, AClickOnTheCurveAddsAPointAndStraightensTheNextSegment)
{
    setLane (laneOf ({ at (960, 40), at (2880, 40, 0.3f, CurvePoint::cubic), at (3840, 100) }));
    moveToStart ({ 480, 174 });
    EXPECT_TRUE (editor.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::CopyingCursor));

    press ({ 480, 174 });
    release ({ 480, 174 });
    EXPECT_EQ (points(), (std::vector<std::pair<int, int>> { { 960, 40 }, { 1920, 39 }, { 2880, 40 }, { 3840, 100 } }));
    EXPECT_EQ (editor.getLane().points[2].shape, CurvePoint::line);
    EXPECT_EQ (counter.changes, 1);

    // Pointing at the top row gives 126, never 127.
    setLane (laneOf ({}));
    click ({ 900, 0 });
    EXPECT_EQ (points(), (std::vector<std::pair<int, int>> { { 3600, 126 } }));
}

TEST_F (CurveEditorWindow, CommandDragBendsASegmentAndADoubleClickStraightensIt)
{
    setLane (laneOf ({ at (0, 0), at (1920, 100), at (3840, 0) }));
    const juce::Point<int> rising (240, 154), falling (720, 154);
    const Mods command (Mods::commandModifier);

    moveToStart (rising, command);
    EXPECT_TRUE (editor.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::UpDownLeftRightResizeCursor));

    // 3 px down and 1 px right: a quadratic segment; further down bends it by 1 per 300 px.
    drag (rising, { rising + juce::Point<int> (1, 3), rising + juce::Point<int> (1, 33) }, command);
    auto lane = editor.getLane();
    EXPECT_EQ (lane.points[1].shape, CurvePoint::quadratic);
    EXPECT_NEAR (lane.points[1].curve, 0.61f, 1.0e-5f);
    EXPECT_EQ (counter.changes, 1);

    // 3 px right and 1 px down: cubic; 303 px right would go past 0.
    drag (falling, { falling + juce::Point<int> (3, 1), falling + juce::Point<int> (303, 1) }, command);
    lane = editor.getLane();
    EXPECT_EQ (lane.points[2].shape, CurvePoint::cubic);
    EXPECT_FLOAT_EQ (lane.points[2].curve, 0.0f);

    showChanges();
    savePicture ("curve-editor-bent.png");

    // A double click on the bent segment makes it straight again.
    const juce::Point<int> bent (266, 165); // half way along the bent segment
    doubleClick (bent, command);
    lane = editor.getLane();
    EXPECT_EQ (lane.points[1].shape, CurvePoint::line);
    EXPECT_FLOAT_EQ (lane.points[1].curve, 0.5f);
    EXPECT_EQ (points(), (std::vector<std::pair<int, int>> { { 0, 0 }, { 1920, 100 }, { 3840, 0 } }));
}

TEST_F (CurveEditorWindow, TheLevelEndsAndAShiftPressCannotBendASegment)
{
    setLane (laneOf ({ at (960, 50), at (1920, 100), at (2880, 50) }));
    const auto before = editor.getLane().toValueTree().toXmlString();

    // The level line before the first point and the extension after the last one.
    drag ({ 120, 154 }, { { 121, 157 }, { 121, 190 } }, Mods (Mods::commandModifier));
    drag ({ 840, 154 }, { { 841, 157 }, { 841, 190 } }, Mods (Mods::altModifier));

    // Shift alone on a segment: no point, no bend.
    drag ({ 360, 104 }, { { 361, 107 }, { 361, 160 }, { 400, 160 } }, Mods (Mods::shiftModifier));

    EXPECT_EQ (editor.getLane().toValueTree().toXmlString(), before);
}

TEST_F (CurveEditorWindow, RubberBandsSelectTheSamePointsWhicheverWayTheyAreDrawn)
{
    setLane (laneOf ({ at (480, 10), at (960, 20), at (1440, 30), at (1920, 20), at (2400, 10) }));

    moveToStart ({ 200, 20 });
    press ({ 200, 20 });
    dragTo ({ 400, 200 });
    dragTo ({ 520, 250 });
    showChanges();
    savePicture ("curve-editor-marquee.png");
    release ({ 520, 250 });
    EXPECT_EQ (editor.getSelectedNodes(), juce::Array<int> ({ 1, 2, 3 }));
    EXPECT_EQ (counter.changes, 0);

    click ({ 800, 30 }); // an empty spot clears the selection
    EXPECT_TRUE (editor.getSelectedNodes().isEmpty());

    drag ({ 520, 250 }, { { 300, 100 }, { 200, 20 } });
    EXPECT_EQ (editor.getSelectedNodes(), juce::Array<int> ({ 1, 2, 3 }));

    // With Shift a band adds to the selection.
    drag ({ 100, 20 }, { { 110, 240 }, { 130, 250 } }, Mods (Mods::shiftModifier));
    EXPECT_EQ (editor.getSelectedNodes(), juce::Array<int> ({ 0, 1, 2, 3 }));
}

TEST_F (CurveEditorWindow, KeysSelectAllAndDelete)
{
    setLane (laneOf ({ at (480, 10), at (960, 20), at (1440, 30) }));
    click ({ 800, 30 });
    ensureFocus();

    EXPECT_FALSE (key (juce::KeyPress (juce::KeyPress::deleteKey))); // nothing selected: not used
    EXPECT_FALSE (key (juce::KeyPress ('a', Mods (Mods::commandModifier | Mods::shiftModifier), 'A')));
    EXPECT_TRUE (editor.getSelectedNodes().isEmpty());

    ensureFocus();
    EXPECT_TRUE (key (juce::KeyPress ('a', Mods (Mods::commandModifier), 'a')));
    EXPECT_EQ (editor.getSelectedNodes(), juce::Array<int> ({ 0, 1, 2 }));

    click (pixelOf (at (960, 20)));
    EXPECT_EQ (editor.getSelectedNodes(), juce::Array<int> ({ 0, 1, 2 })); // pressing a selected point keeps the selection
    const auto changes = counter.changes;
    click ({ 800, 30 });
    click (pixelOf (at (960, 20)));
    ensureFocus();
    EXPECT_TRUE (key (juce::KeyPress (juce::KeyPress::deleteKey)));
    EXPECT_EQ (points(), (std::vector<std::pair<int, int>> { { 480, 10 }, { 1440, 30 } }));
    EXPECT_EQ (counter.changes, changes + 2);
    EXPECT_TRUE (editor.getSelectedNodes().isEmpty());
}

TEST_F (CurveEditorWindow, PopupMenusDeleteAPointOrAll)
{
    setLane (laneOf ({ at (480, 10), at (960, 20), at (1440, 30) }));

    chooseFromMenu (pixelOf (at (960, 20)), "Delete Node", "curve-editor-menu.png");
    EXPECT_EQ (points(), (std::vector<std::pair<int, int>> { { 480, 10 }, { 1440, 30 } }));

    chooseFromMenu ({ 700, 40 }, "Delete all");
    EXPECT_TRUE (points().empty());
    EXPECT_GE (counter.changes, 2);

    // On the curve or an empty lane a right click only beeps.
    setLane (laneOf ({ at (0, 64), at (3840, 64) }));
    moveToStart ({ 480, 126 });
    press ({ 480, 126 }, {}, Mods::rightButtonModifier);
    release ({ 480, 126 });
    EXPECT_EQ (theme.alerts, 1);
    EXPECT_EQ (openMenu(), nullptr);
    showChanges();
    EXPECT_EQ (openMenu(), nullptr);
    EXPECT_EQ (points(), (std::vector<std::pair<int, int>> { { 0, 64 }, { 3840, 64 } }));

    setLane (laneOf ({}));
    click ({ 480, 126 }, {}, Mods::rightButtonModifier);
    EXPECT_EQ (theme.alerts, 2);
    EXPECT_EQ (openMenu(), nullptr);
    EXPECT_TRUE (points().empty());
}

TEST_F (CurveEditorWindow, PitchBendPointsSnapToTheMiddle)
{
    setLane (laneOf ({ at (0, -4000), at (1920, -2000), at (3840, 4000) }, D (D::pitchBend, -1, 1)));
    EXPECT_EQ (editor.getValueRange(), juce::Range<int> (-8192, 8191));

    // A height that reads about 500 lands on 0 (within 5 % of the range), one that reads 900 does not.
    const auto node = pixelOf (at (1920, -2000));
    const auto y500 = editor.valueToY (500), y900 = editor.valueToY (900);
    ASSERT_LT (std::abs (editor.yToValue (y500) - 500), 40);
    drag (node, { node + juce::Point<int> (0, -10), { node.x, y500 } });
    EXPECT_EQ (editor.getLane().points[1].value, 0);

    drag ({ node.x, editor.valueToY (0) }, { { node.x, 100 }, { node.x, y900 } });
    EXPECT_EQ (editor.getLane().points[1].value, editor.yToValue (y900));
    EXPECT_GT (editor.getLane().points[1].value, 819);

    showChanges();
    savePicture ("curve-editor-pitch-bend.png");
}

TEST_F (CurveEditorWindow, PencilDrawsStepsAndShapes)
{
    editor.setEditMode (CurveEditor::steps);
    moveToStart ({ 130, 127 });
    EXPECT_EQ (editor.getTooltip(), "Curve editor: Click and drag to draw steps");
    EXPECT_FALSE (editor.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::NormalCursor));

    click ({ 130, 127 }); // the cell 480..720 at 63
    EXPECT_EQ (points(), (std::vector<std::pair<int, int>> { { 480, 63 }, { 720, 63 } }));
    EXPECT_EQ (counter.changes, 1);

    drag ({ 190, 60 }, { { 250, 200 } }); // two more cells: 720..960 at 96, then 960..1200 at 26
    EXPECT_EQ (points(), (std::vector<std::pair<int, int>> { { 480, 63 }, { 720, 63 }, { 720, 96 }, { 960, 96 },
                                                             { 960, 26 }, { 1200, 26 } }));

    editor.setEditMode (CurveEditor::shapes);
    moveToStart ({ 500, 100 });
    EXPECT_EQ (editor.getTooltip(), "Curve editor: Click and drag to draw shapes");
    click ({ 500, 100 }); // snapped to 2000 -> 1920
    EXPECT_EQ (points().back(), (std::pair<int, int> { 1920, 76 }));

    showChanges();
    savePicture ("curve-editor-pencil.png");

    // A right click in a pencil mode offers "Delete all".
    chooseFromMenu ({ 700, 40 }, "Delete all");
    EXPECT_TRUE (points().empty());

    editor.setEditMode (CurveEditor::points);
    EXPECT_TRUE (editor.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::NormalCursor));
}

TEST_F (CurveEditorWindow, HoverStaysWithinTheDrawnSegments)
{
    // A point of an unknown shape adds no segment, so there are fewer segments than points.
    setLane (laneOf ({ at (0, 10), at (1000, 50, 0.5f, 7), at (2000, 90) }));
    moveToStart ({ 900, editor.valueToY (90) });  // the extension after the last point: no segment to test
    EXPECT_TRUE (editor.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::CrosshairCursor));
    click ({ 100, editor.valueToY (90) });
    EXPECT_EQ (points(), (std::vector<std::pair<int, int>> { { 0, 10 }, { 1000, 50 }, { 2000, 90 } }));
}

//==============================================================================
TEST (CurveEditor, SettingALaneChoosesTheRangeAndKeepsListenersQuiet)
{
    CurveEditor editor;
    ChangeCounter counter;
    editor.addListener (&counter);

    EXPECT_EQ (editor.getLengthInTicks(), 10000);
    EXPECT_EQ (editor.getEditMode(), CurveEditor::points);
    EXPECT_EQ (editor.getValueRange(), juce::Range<int> (0, 127));
    EXPECT_TRUE (editor.getWantsKeyboardFocus());
    EXPECT_TRUE (editor.isOpaque());

    editor.setLane (laneOf ({ at (0, 1) }, D (D::pitchBend, -1, 1)));
    EXPECT_EQ (editor.getValueRange(), juce::Range<int> (-8192, 8191));
    editor.setLane (laneOf ({}, D (9, 1, 1)));
    EXPECT_EQ (editor.getValueRange(), juce::Range<int> (-8192, 8191));
    editor.setLane (laneOf ({ at (5, 6) }));
    EXPECT_EQ (editor.getValueRange(), juce::Range<int> (0, 127));
    EXPECT_EQ (editor.getLane().points.size(), 1);
    EXPECT_EQ (counter.changes, 0);

    editor.deletePoint (3);
    editor.deletePoint (-1);
    EXPECT_EQ (editor.getLane().points.size(), 1);
    editor.deletePoints ({ 5, 0, 0 });
    EXPECT_TRUE (editor.getLane().points.isEmpty());
    EXPECT_EQ (counter.changes, 1);
    editor.removeListener (&counter);
}

TEST (CurveEditor, PaintsNothingWithoutAreaOrScale)
{
    ClassicTheme theme;
    CurveEditor editor;
    editor.setLookAndFeel (&theme);
    editor.setLane (laneOf ({ at (0, 10), at (500, 100, 0.2f, CurvePoint::cubic) }));

    const auto paint = [&editor]
    {
        juce::Image image (juce::Image::RGB, 8, 8, true);
        juce::Graphics g (image);
        editor.paintEntireComponent (g, true);
        return image.getPixelAt (4, 4);
    };

    const auto background = editor.findColour (CurveEditor::backgroundColourId);

    for (auto size : { juce::Point<int> (0, 0), juce::Point<int> (8, 0), juce::Point<int> (0, 8) })
    {
        editor.setSize (size.x, size.y);
        paint();
    }

    editor.setSize (8, 8);
    editor.setValueRange ({ 4, 4 });
    EXPECT_EQ (paint(), background);
    editor.setValueRange ({ 0, 127 });
    editor.setLengthInTicks (0);
    EXPECT_EQ (paint(), background);
    editor.setLookAndFeel (nullptr);
}
} // namespace
