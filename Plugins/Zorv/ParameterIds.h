/*
 * Holds the names by which controls find their parameters, and the numbers of two choice
 * parameters; saved states refer to parameters by these strings, so changing one cuts old sessions
 * off from its value.
 */
#pragma once

namespace ParameterIds
{
inline constexpr const char* frequency = "frequency";
inline constexpr const char* q = "q";
inline constexpr const char* gain = "gain";
inline constexpr const char* type = "type";
inline constexpr const char* attack = "attack";
inline constexpr const char* release = "release";
inline constexpr const char* modmakeupgain = "modmakeupgain";
inline constexpr const char* sidechain = "sidechain";
inline constexpr const char* modfrequency = "modfrequency";
inline constexpr const char* modeq = "modeq";
inline constexpr const char* modq = "modq";
inline constexpr const char* modgain = "modgain";
inline constexpr const char* modtype = "modtype";
// Despite the prefix, this one and modminimum are edited in FilterPanel, not ModulatorPanel.
inline constexpr const char* moddestination = "moddestination";
inline constexpr const char* midside = "midside";
inline constexpr const char* modpreview = "modpreview";
inline constexpr const char* enable = "enable";
inline constexpr const char* modminimum = "modminimum";
inline constexpr const char* inverse = "inverse";
inline constexpr const char* output = "output";
} // namespace ParameterIds

/** What the envelope moves: the "moddestination" choice index. */
struct ModDestination
{
    // Unscoped inside a struct: names stay qualified, yet convert to int for comparing with an
    // index.
    enum { frequency = 0, q = 1, gain = 2 };
};

/** Where the filter works: the "midside" choice index. */
struct MidSideMode
{
    // The numbers follow the button order, so inserting a mode midway would shift the later ones.
    enum { mid = 0, side = 1, all = 2, left = 3, right = 4 };
};
