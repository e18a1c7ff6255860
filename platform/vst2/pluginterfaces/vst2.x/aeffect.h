// JUCE's VST wrapper and VST hosting include the VST 2 interface under this name;
// Debian's fst package provides a compatible declaration of it.
//
// fst declares the speakers of a speaker arrangement as a flexible array, while JUCE
// sizes arrangements for the usual eight built-in entries. The arrangement is
// declared here with those eight entries, as hosts and plug-ins lay it out.
#pragma once

#define VstSpeakerArrangement ZorvFstFlexibleSpeakerArrangement
#include <pluginterfaces/fst/aeffect.h>
#undef VstSpeakerArrangement

typedef struct ZorvVstSpeakerArrangement
{
    int type;
    int numChannels;
    VstSpeakerProperties speakers[8];
} VstSpeakerArrangement;
