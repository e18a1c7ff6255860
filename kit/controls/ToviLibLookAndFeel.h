#pragma once

#include "kit/controls/ColourIds.h"
#include "kit/controls/JuceCompat.h"
#include "kit/controls/LookAndFeelInterfaces.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tovi
{
/** Which embedded theme a look-and-feel loads. */
enum ThemeVariant
{
    classicThemeVariant = 0,
    nightThemeVariant = 1,
    classicBigThemeVariant = 2
};

/** The kit's look-and-feel base: theme colours, the kit font and typefaces, the layout
    metrics and the panel and musical-grid backgrounds.
*/
class ToviLibLookAndFeel : public juce::ChangeBroadcaster,
                           public juce::LookAndFeel_V4,
                           public PanelLookAndFeelMethods,
                           public MusicGridLookAndFeelMethods
{
public:
    explicit ToviLibLookAndFeel (int themeVariant);
    ~ToviLibLookAndFeel() override;

    /** The kit font at a nominal height: the theme's typeface, scale and kerning. */
    juce::Font getFont (float height) const;

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;
    juce::Path getTickShape (float height) override;

    void drawPanelBackground (juce::Graphics&, juce::Rectangle<int> bounds, juce::Component& panel) override;
    void drawMusicGridBackground (juce::Graphics&, juce::Component& grid, const MusicGridLayout&) override;

    /** Resolves a dotted colour path below the theme's "colours" section. */
    juce::Colour getThemeColour (const juce::String& path) const;
    /** The colour of a theme variable. */
    juce::Colour getThemeVariable (const juce::String& name) const;
    /** Six hex digits (red, green, blue) as an opaque colour. */
    static juce::Colour parseHexColour (const juce::String& text);

    /** The embedded theme text of a variant (empty for variants without a theme file). */
    static juce::String getThemeText (int themeVariant);

    int buttonDefaultHeight = 20;
    int buttonDefaultWidth = 25;
    int iconButtonExtraPadding = 0;
    int topBarHeight = 38;
    float cornerRadius = 2.5f;
    int themeVariant = classicThemeVariant;
    juce::var theme;

protected:
    /** Loads the given theme text instead of the variant's embedded one. */
    ToviLibLookAndFeel (int themeVariant, const juce::String& themeText);

private:
    void loadTheme();
    void loadThemeText (const juce::String& themeText);
    void applyThemeColours();
    void applyComponentColours();
    void applyStandardColours();
    void loadMetrics();

    juce::Typeface::Ptr nunitoTypeface, vendTypeface;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToviLibLookAndFeel)
};
} // namespace tovi
