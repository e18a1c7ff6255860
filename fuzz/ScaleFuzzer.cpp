// The settings file is edited by hand: the "scale" text the editor reads is any text.
#include "FuzzSupport.h"

#include "framework/editor/GuiScale.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) size);
    const auto scale = tarsik::readInterfaceScale (text);

    ZORV_FUZZ_CHECK (std::isfinite (scale), "the scale is a finite number");
    ZORV_FUZZ_CHECK (scale == 1.0f || (scale >= tarsik::GuiScale::minimumScale && scale <= tarsik::GuiScale::maximumScale),
                     "the scale is 1 or within the applied range");

    // Where the text is exactly a choice's factor, that choice is what it reads as.
    for (const auto& choice : tarsik::GuiScale::choices)
        if (std::strcmp (text.toRawUTF8(), juce::String (choice.factor).toRawUTF8()) == 0)
            ZORV_FUZZ_CHECK (scale == (float) choice.factor, "a stored choice reads back as itself");

    // The settings file stores the scale through a juce::var; the same text read that way
    // must come out the same.
    ZORV_FUZZ_CHECK (tarsik::readInterfaceScale (juce::var (text).toString()) == scale, "reading is stable");
    return 0;
}
