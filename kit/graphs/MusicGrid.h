#pragma once

#include "kit/controls/ColourIds.h"
#include "kit/controls/LookAndFeelInterfaces.h"
#include "kit/graphs/sequence/MusicalTime.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tovi
{
/** Base of editors laid out on musical time: ticks run left to right over the width, values
    bottom to top over the height. Holds the grid's settings and the conversions between ticks,
    values and pixels; the look-and-feel draws the grid lines.

    A zero width, height, length or value range maps everything to the nearest edge (nothing
    is divided by zero), and a division of 0 ticks means no grid: nothing snaps.
*/
class MusicGridBase : public juce::Component
{
public:
    using LookAndFeelMethods = MusicGridLookAndFeelMethods;

    enum ColourIds
    {
        gridColourId = ComponentColourIds::musicGridGrid
    };

    MusicGridBase() = default;
    ~MusicGridBase() override = default;

    virtual void setTimeSignature (TimeSignature newTimeSignature);
    /** The number of ticks spread over the width (one quarter note here). */
    virtual int getLengthInTicks() const;

    juce::Range<int> getValueRange() const noexcept { return valueRange; }
    void setValueRange (juce::Range<int> newRange) noexcept { valueRange = newRange; }
    const GridDivision& getGridDivision() const noexcept { return gridDivision; }
    void setGridDivision (const GridDivision& division) { gridDivision = division; }
    int getGridTicks() const noexcept { return gridDivision.ticks; }
    const TimeSignature& getTimeSignature() const noexcept { return timeSignature; }

    /** The pixel column of a tick, limited to 0..width. */
    int tickToX (int tick) const;
    /** The tick of a pixel column; with snap, the nearest grid line within 0..length. */
    int xToTick (int x, bool snap) const;
    int xToTick (juce::Point<int> position, bool snap) const { return xToTick (position.x, snap); }
    /** The pixel row of a value, limited to 0..height. */
    int valueToY (int value) const;
    /** The value of a pixel row: the top row gives the range's end - 1, the bottom its start. */
    int yToValue (int y) const;
    int yToValue (juce::Point<int> position) const { return yToValue (position.y); }
    /** The grid cell under a point: (start, start + division), or (t, t) without a grid. */
    juce::Range<int> getCellTickRange (juce::Point<int> position) const;
    /** The pixels of a tick range in a row; a negative row means the full height. */
    juce::Rectangle<int> getCellBounds (int startTick, int endTick, int value) const;
    juce::Rectangle<int> getRowBounds (int value) const;
    /** Whether the value lies within the range (both ends included); else bound receives the
        end it passed.
    */
    bool isValueInRange (int value, int& bound) const noexcept;

    /** What the look-and-feel needs to draw this grid. */
    MusicGridLayout getGridLayout() const;

protected:
    /** Draws the grid lines through the look-and-feel, when it knows how. */
    void drawGridBackground (juce::Graphics&);

    /** The tick under a pixel column, truncated toward zero (0 without width). */
    int tickAt (int x) const;

private:

    juce::Range<int> valueRange { 0, 128 };
    GridDivision gridDivision;
    TimeSignature timeSignature;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MusicGridBase)
};
} // namespace tovi
