/*
 * Installs the classic theme as JUCE's default look-and-feel and relays the change messages of all
 * three themes as its own, so a listener registers once here instead of with each theme.
 */
#include "kit/controls/ThemeSelector.h"

namespace tovi
{
ThemeSelector::ThemeSelector()
    : classicTheme (classicThemeVariant)
{
    compat::setDefaultLookAndFeel (&classicTheme);

    classicTheme.addChangeListener (this);
    nightTheme.addChangeListener (this);
    classicBigTheme.addChangeListener (this);
}

ThemeSelector::~ThemeSelector()
{
    // JUCE must fall back to its own default before any theme dies.
    compat::setDefaultLookAndFeel (nullptr);

    // Members are destroyed after this body, so the themes are still alive here.
    classicTheme.removeChangeListener (this);
    nightTheme.removeChangeListener (this);
    classicBigTheme.removeChangeListener (this);
}

void ThemeSelector::makeClassicDefault()
{
    compat::setDefaultLookAndFeel (&classicTheme);
}

void ThemeSelector::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &classicTheme || source == &classicBigTheme || source == &nightTheme)
        sendChangeMessage();
}
} // namespace tovi
