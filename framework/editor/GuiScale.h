#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace tarsik
{
/** The interface scales offered in the settings dialog: the id shown in the choice box,
    its text and the factor stored under "scale" in the settings file. */
struct GuiScale
{
    struct Choice
    {
        int id;
        const char* text;
        double factor;
    };

    static constexpr std::array<Choice, 6> choices { {
        { 1, "Tiny", 0.5 },
        { 2, "Small", 0.75 },
        { 3, "Normal", 1.0 },
        { 4, "Big", 1.25 },
        { 5, "Bigger", 1.5 },
        { 6, "Massive", 2.0 },
    } };

    /** The id of a factor that is exactly one of the choices, else 0 (no selection). */
    static int idForFactor (double factor) noexcept;

    /** The factor of a choice id; 1.0 for any other id. */
    static double factorForId (int id) noexcept;

    /** Stored scales outside this range are not applied. */
    static constexpr float minimumScale = 0.25f;
    static constexpr float maximumScale = 4.0f;
};

/** The interface scale that a stored "scale" text stands for. The text comes from a file
    that people edit by hand: anything that is not a finite number from 0.25 to 4 reads
    as 1.0; valid values that are none of the choices apply as they are. */
float readInterfaceScale (const juce::String& storedText);
} // namespace tarsik
