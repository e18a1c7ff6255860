/*
 * Converts between pixels and musical coordinates, with ticks along the width and values up the
 * height. The tick conversions rest on getLengthInTicks(), the value rows on valueRange. Size and
 * settings are read afresh on each call, so nothing needs recomputing after a change, but nothing
 * here repaints either. Drawing is left to the look-and-feel, which receives the settings as a
 * MusicGridLayout.
 */
#include "kit/graphs/MusicGrid.h"

namespace tovi
{
namespace
{
    int truncated (float value) noexcept
    {
        const auto limit = (float) std::numeric_limits<int>::max();
        return (int) juce::jlimit (-limit, limit, value);
    }
} // namespace

void MusicGridBase::setTimeSignature (TimeSignature newTimeSignature)
{
    timeSignature = newTimeSignature;
}

// The tick conversions ask this virtual method each time, so an override rescales them together.
int MusicGridBase::getLengthInTicks() const
{
    return ticksPerQuarterNote;
}

int MusicGridBase::tickToX (int tick) const
{
    const auto width = getWidth();
    const auto length = getLengthInTicks();

    if (length <= 0)
        return 0;

    return juce::jlimit (0, width, juce::roundToInt ((float) width * ((float) tick / (float) length)));
}

// Not limited to the component: a column left of it can give a negative tick and one past the
// right edge a tick beyond the length. xToTick() without snap passes these on.
int MusicGridBase::tickAt (int x) const
{
    const auto width = getWidth();

    if (width <= 0)
        return 0;

    // Exact, so that a pixel column never lands a tick short through rounding.
    const auto tick = (juce::int64) x * getLengthInTicks() / width;
    return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(), (juce::int64) std::numeric_limits<int>::max(), tick);
}

int MusicGridBase::xToTick (int x, bool snap) const
{
    const auto unsnapped = tickAt (x);

    if (! snap)
        return unsnapped;

    // In 64 bits: the grid line past a tick near the int limit lies beyond it.
    auto tick = (juce::int64) unsnapped;
    const auto grid = (juce::int64) getGridTicks();

    if (grid > 0)
    {
        // Adding half a division before cutting off the remainder rounds to the nearest line: with
        // 240 ticks, 130 becomes 250 and then 240, while 110 becomes 230 and then 0.
        tick += juce::roundToInt ((float) grid / 2.0f);
        tick -= tick % grid;
    }

    return (int) juce::jlimit ((juce::int64) 0, (juce::int64) juce::jmax (0, getLengthInTicks()), tick);
}

int MusicGridBase::valueToY (int value) const
{
    const auto height = getHeight();
    const auto range = valueRange.getLength();

    if (range <= 0)
        return juce::jmax (0, height);

    const auto offset = juce::roundToInt ((float) (value - valueRange.getStart()) / (float) range * (float) height);
    return juce::jlimit (0, juce::jmax (0, height), height - offset);
}

int MusicGridBase::yToValue (int y) const
{
    const auto height = getHeight();
    const auto range = (float) valueRange.getLength();

    if (height <= 0 || range <= 0.0f)
        return valueRange.getStart();

    // Taking ceil() minus 1 gives a whole row of pixels one value: with values 0 to 127 over 256
    // px, y 0 and 1 give 127 and y 2 gives 126. At y 256 the result is -1, which the limit lifts
    // to 0.
    const auto value = valueRange.getStart() + truncated (std::ceil (range - (float) y * range / (float) height)) - 1;
    return juce::jlimit (valueRange.getStart(), valueRange.getEnd() - 1, value);
}

juce::Range<int> MusicGridBase::getCellTickRange (juce::Point<int> position) const
{
    const auto tick = tickAt (position.x);
    const auto grid = getGridTicks();

    if (grid <= 0)
        return { tick, tick };

    const auto start = tick - tick % grid;
    return { start, start + grid };
}

juce::Rectangle<int> MusicGridBase::getCellBounds (int startTick, int endTick, int value) const
{
    const auto x = tickToX (startTick);
    const auto width = tickToX (endTick) - x;
    const auto height = getHeight();

    if (value < 0)
        return { x, 0, width, height };

    const auto range = valueRange.getLength();

    if (range <= 0)
        return { x, 0, width, 0 };

    const auto rowHeight = (double) height / range;
    const auto top = height - juce::jmax ((value + 1) * rowHeight, 0.0);
    // Rounding both edges instead of the height makes neighbouring rows meet: values 0 to 2 over
    // 100 px get rows of 33, 34 and 33 px.
    const auto bottom = juce::roundToInt (juce::jmax (rowHeight, 1.0) + top);
    const auto y = juce::jmin (juce::roundToInt (top), bottom);
    return { x, y, width, bottom - y };
}

juce::Rectangle<int> MusicGridBase::getRowBounds (int value) const
{
    const auto cell = getCellBounds (0, 0, value);
    return { 0, cell.getY(), getWidth(), cell.getHeight() };
}

bool MusicGridBase::isValueInRange (int value, int& bound) const noexcept
{
    if (value < valueRange.getStart())
    {
        bound = valueRange.getStart();
        return false;
    }

    if (value > valueRange.getEnd())
    {
        bound = valueRange.getEnd();
        return false;
    }

    // bound stays untouched here, so it is meaningful only after false.
    return true;
}

MusicGridLayout MusicGridBase::getGridLayout() const
{
    return { getLengthInTicks(), juce::jmax (0, getGridTicks()), timeSignature.numerator, timeSignature.denominator };
}

void MusicGridBase::drawGridBackground (juce::Graphics& g)
{
    if (auto* methods = dynamic_cast<LookAndFeelMethods*> (&getLookAndFeel()))
        methods->drawMusicGridBackground (g, *this, getGridLayout());
}
} // namespace tovi
