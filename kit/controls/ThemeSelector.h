#pragma once

#include "kit/controls/Themes.h"

namespace tovi
{
/** Owns the kit's themes and makes the classic one JUCE's default look-and-feel while it lives. */
class ThemeSelector : public juce::ChangeBroadcaster,
                      public juce::ChangeListener
{
public:
    ThemeSelector();
    ~ThemeSelector() override;

    /** Makes the classic theme the default look-and-feel again. */
    void makeClassicDefault();

    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    ClassicTheme classicTheme;
    ClassicBigTheme classicBigTheme;
    NightTheme nightTheme;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThemeSelector)
};
} // namespace tovi
