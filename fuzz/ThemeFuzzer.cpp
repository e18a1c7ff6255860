// The theme loader reads a JSON theme text: whatever the text, every colour that the
// shipped theme sets is set, and the font and metrics are usable.
#include "FuzzSupport.h"

#include "kit/controls/ToviLibLookAndFeel.h"

#include <vector>

namespace
{
struct TextTheme : tovi::ToviLibLookAndFeel
{
    explicit TextTheme (const juce::String& text) : tovi::ToviLibLookAndFeel (tovi::classicThemeVariant, text) {}
};

/** Every colour id the shipped theme sets: the kit's, its components' and JUCE's. */
const std::vector<int>& coloursOfTheShippedTheme()
{
    static const auto ids = []
    {
        const tovi::ToviLibLookAndFeel shipped (tovi::classicThemeVariant);
        std::vector<int> found;
        // JUCE's own colour ids, then the kit's and its components' (see ColourIds.h).
        for (const auto first : { 0x1000000, 0x2000000, 0x5000000, 0x8000000 })
            for (int id = first; id < first + 0x100000; ++id)
                if (shipped.isColourSpecified (id))
                    found.push_back (id);
        return found;
    }();
    return ids;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);

// The scan of every colour id runs once, before the first input: it is no input's work, and
// would count against the first input's time limit.
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    zorv::fuzz::setUpHermeticEnvironment();
    coloursOfTheShippedTheme();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    zorv::fuzz::setUpHermeticEnvironment();
    static zorv::fuzz::SilentLogger silent;
    juce::Logger::setCurrentLogger (&silent);
    const auto& ids = coloursOfTheShippedTheme();

    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) size);
    const TextTheme theme (text);

    for (const auto id : ids)
        ZORV_FUZZ_CHECK (theme.isColourSpecified (id), "a theme text never leaves a colour unset");

    const auto font = theme.getFont (12.0f);
    ZORV_FUZZ_CHECK (std::isfinite (font.getHeight()) && font.getHeight() > 0.0f, "the theme's font has a usable height");

    juce::Logger::setCurrentLogger (nullptr);
    zorv::fuzz::drainMessagesNowAndThen();
    return 0;
}
