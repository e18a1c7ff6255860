/*
 * Numbers the colours that are stored and looked up by integer through JUCE's setColour and
 * findColour. One set holds kit-wide roles, the other the colours of single components, and both
 * can go into the same look-and-feel's table. A value must therefore be unique across both enums,
 * or setting one colour would overwrite another. JUCE's own widgets use ids around 0x1000000,
 * which these blocks stay clear of.
 */
#pragma once

// Colour ids shared by kit/controls and kit/graphs; includes nothing but JUCE's core.

namespace tovi
{
/** The kit-wide colour ids, set from a theme's colour paths. */
namespace ColourIds
{
    // Unscoped, so that the ids convert without a cast to the int that JUCE's colour calls take.
    enum
    {
        primaryColourId                = 0x5000000,
        elementColourId                = 0x5000001,
        elementBorderColourId          = 0x5000002,
        disabledElementColourId        = 0x5000003,
        disabledElementBorderColourId  = 0x5000004,
        textColourId                   = 0x5000005,
        highlightedTextColourId        = 0x5000006,
        disabledTextColourId           = 0x5000007,
        backgroundColourId             = 0x5000008,
        panelColourId                  = 0x5000009,
        // The 0x8000000 block is shared with ComponentColourIds: panelBackground and panelOutline
        // take 0x8000020 and 0x8000021, so look there before filling a gap.
        warningColourId                = 0x8000010,
        secondaryColourId              = 0x8000017,
        tertiaryColourId               = 0x8000018,
        pluginNameColourId             = 0x8000053,
        knobColourId                   = 0x8000060,
        knobRingColourId               = 0x8000061,
        knobDotColourId                = 0x8000062,
        sliderTrackColourId            = 0x8000063,
        sliderTrackBackgroundColourId  = 0x8000064,
        knobBorderColourId             = 0x8000065,
        // Separate from correlationMeterInPhase and its neighbours at 0x2000040: setting a colour
        // under one id leaves the other as it was.
        correlationInPhaseColourId     = 0x8000070,
        correlationOutOfPhaseColourId  = 0x8000071,
        correlationMiddleColourId      = 0x8000072,
        flockPredatorColourId          = 0x8000080,
        pianoRollWhiteKeyColourId      = 0x8000090,
        pianoRollBlackKeyColourId      = 0x8000091,
        pianoRollWhiteRowColourId      = 0x8000092,
        pianoRollBlackRowColourId      = 0x8000093,

        // These fall among the component ids, between levelMeterClip at 0x2000053 and
        // curveEditorCurve at 0x2000090.
        spareWhiteRowColourId          = 0x2000060,
        spareBlackRowColourId          = 0x2000061,
        spareRowTextColourId           = 0x2000062,
        sparePrimaryColourId           = 0x2000070,
        spareTextColourId              = 0x2000080,
        spareBackgroundColourId        = 0x2000081
    };
}

/** Ids of the kit components' own colours. Each component declares its ids from these
    values (e.g. Panel::outlineColourId = ComponentColourIds::panelOutline), so that the
    look-and-feel can set them without including the components.
*/
namespace ComponentColourIds
{
    enum
    {
        toastError                  = 0x2000020,
        toastSuccess                = 0x2000021,
        toastText                   = 0x2000023,
        panelBackground             = 0x8000020,
        panelOutline                = 0x8000021,
        logGraphBackground          = 0x2000000,
        logGraphOutline             = 0x2000001,
        logGraphLine                = 0x2000002,
        logGraphText                = 0x2000003,
        gonioMeterBackground        = 0x2000030,
        gonioMeterTrace             = 0x2000031,
        gonioMeterText              = 0x2000032,
        correlationMeterInPhase     = 0x2000040,
        correlationMeterOutOfPhase  = 0x2000041,
        correlationMeterMiddle      = 0x2000042,
        correlationMeterText        = 0x2000043,
        correlationMeterBackground  = 0x2000044,
        levelMeterBackground        = 0x2000050,
        levelMeterMeter             = 0x2000051,
        levelMeterPeakHold          = 0x2000052,
        levelMeterClip              = 0x2000053,
        curveEditorCurve            = 0x2000090,
        curveEditorBackground       = 0x2000091,
        // The values are hexadecimal, so this is 0x6F (111) past curveEditorBackground, not 9;
        // 0x2000092 to 0x20000FF are unassigned in both enums.
        musicGridGrid               = 0x2000100,
        waveformGraphBackground     = 0x2000110,
        waveformGraphCursor         = 0x2000111
    };
}
} // namespace tovi
