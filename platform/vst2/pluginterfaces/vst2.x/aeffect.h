// JUCE's VST wrapper and VST hosting include the VST 2 interface under this name;
// Debian's fst package provides a compatible declaration of it.
//
// fst declares the speakers of a speaker arrangement as a flexible array, while JUCE
// sizes arrangements for the usual eight built-in entries. The arrangement is
// declared here with those eight entries, as hosts and plug-ins lay it out.
//
// fst's pin properties end after the short label, where the interface has 48 reserved
// bytes: JUCE's wrapper writes a short label's terminating zero into them, which
// overran the host's (shorter) structure. They are declared here at their full size.
#pragma once

#define VstSpeakerArrangement ZorvFstFlexibleSpeakerArrangement
#define VstPinProperties ZorvFstShortPinProperties
#include <pluginterfaces/fst/aeffect.h>
#undef VstPinProperties
#undef VstSpeakerArrangement

typedef struct ZorvVstPinProperties
{
    char label[64];
    int flags;
    int arrangementType;
    char shortLabel[8];
    char future[48];
} VstPinProperties;

typedef struct ZorvVstSpeakerArrangement
{
    int type;
    int numChannels;
    VstSpeakerProperties speakers[8];
} VstSpeakerArrangement;
