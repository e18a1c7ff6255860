#pragma once

// Drawing interfaces of kit components that the look-and-feel base implements. They live
// apart from the components so that the look-and-feel needs neither kit/controls' panels
// nor kit/graphs' grids. The components name them as their nested LookAndFeelMethods
// (e.g. `using LookAndFeelMethods = PanelLookAndFeelMethods;` inside Panel).

#include <juce_gui_basics/juce_gui_basics.h>

namespace tovi
{
/** Drawing of a titled panel's background. */
struct PanelLookAndFeelMethods
{
    virtual ~PanelLookAndFeelMethods() = default;

    /** Fills the panel: a 1 px frame in its outline colour around its background colour. */
    virtual void drawPanelBackground (juce::Graphics&, juce::Rectangle<int> bounds, juce::Component& panel) = 0;
};

/** What the musical-grid background needs to know about a grid (ticks at 960 per quarter). */
struct MusicGridLayout
{
    int lengthInTicks = 0;
    int divisionInTicks = 0;
    int numerator = 4;
    int denominator = 4;
};

/** Drawing of a musical grid's background lines. */
struct MusicGridLookAndFeelMethods
{
    virtual ~MusicGridLookAndFeelMethods() = default;

    /** Draws division, beat and bar lines across the grid component. */
    virtual void drawMusicGridBackground (juce::Graphics&, juce::Component& grid, const MusicGridLayout&) = 0;
};
} // namespace tovi
