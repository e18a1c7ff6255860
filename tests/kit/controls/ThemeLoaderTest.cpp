/*
 * Checks how theme text becomes colours, metrics, fonts and shapes in the kit's look-and-feel. The
 * built-in themes are compared with fixed tables, while TextTheme feeds small JSON texts, many of
 * them broken, through the same base class. Loading happens in the theme's constructor and reports
 * problems through JUCE's current logger, so a ScopedLogCapture has to exist before the theme
 * whose messages it is to collect. A failed colour lookup yields a marker colour and a log line
 * instead of an error, and the tests pin down both. Missing metrics and font values fall back to
 * defaults.
 */
#include "tests/kit/controls/ThemeTestSupport.h"

#include "kit/controls/Themes.h"

#include <juce_audio_utils/juce_audio_utils.h>

namespace
{
using namespace tovi;
using zorv::test::hex;
using zorv::test::ScopedLogCapture;
using zorv::test::TextTheme;

// One kit colour, reachable both by its dotted path in the theme text and by its JUCE colour id,
// with the value each built-in theme must give it.
struct ResolvedColour
{
    const char* path;
    int colourId;
    // Packed as 0xAARRGGBB, the layout juce::Colour takes, so the leading FF means opaque.
    juce::uint32 classic, night;
};

// The table has 28 rows. The tests on themes without a colours section expect 28 log lines, one
// for each path here, so a new colour means a new row and a new count there.
const ResolvedColour resolvedColours[] =
{
    { "background.background",          ColourIds::backgroundColourId,            0xFF141516, 0xFF111111 },
    { "background.panel",               ColourIds::panelColourId,                 0xFF32363A, 0xFF181818 },
    { "elements.element",               ColourIds::elementColourId,               0xFF2F3337, 0xFF1C1C1C },
    { "elements.elementborder",         ColourIds::elementBorderColourId,         0xFF23272B, 0xFF333333 },
    { "elements.disabledelement",       ColourIds::disabledElementColourId,       0xFF282C30, 0xFF1C1C1C },
    { "elements.disabledelementborder", ColourIds::disabledElementBorderColourId, 0xFF23272B, 0xFF2F2F2F },
    { "text.text",                      ColourIds::textColourId,                  0xFFC5C5C5, 0xFFCCCCCC },
    { "text.highlightedtext",           ColourIds::highlightedTextColourId,       0xFFEEEEEE, 0xFFDADADA },
    { "text.disabledtext",              ColourIds::disabledTextColourId,          0xFF777777, 0xFF2F2F2F },
    { "text.pluginname",                ColourIds::pluginNameColourId,            0xFFFFFFFF, 0xFFCCCCCC },
    { "slider.knob",                    ColourIds::knobColourId,                  0xFF2F3337, 0xFF1C1C1C },
    { "slider.border",                  ColourIds::knobBorderColourId,            0xFF23272B, 0xFF141414 },
    { "slider.ring",                    ColourIds::knobRingColourId,              0xFF2F3337, 0xFF1C1C1C },
    { "slider.dot",                     ColourIds::knobDotColourId,               0xFFC5C5C5, 0xFFCCCCCC },
    { "slider.track",                   ColourIds::sliderTrackColourId,           0xFF3470B7, 0xFF7D3DDC },
    { "slider.trackbackground",         ColourIds::sliderTrackBackgroundColourId, 0xFF23272B, 0xFF111111 },
    { "theme.primary",                  ColourIds::primaryColourId,               0xFF3470B7, 0xFF7D3DDC },
    { "theme.secondary",                ColourIds::secondaryColourId,             0xFFE03C26, 0xFFE03C26 },
    { "theme.tertiary",                 ColourIds::tertiaryColourId,              0xFFE531E9, 0xFFE531E9 },
    { "theme.warning",                  ColourIds::warningColourId,               0xFFE0624C, 0xFFFF2255 },
    { "correlationmeter.inphase",       ColourIds::correlationInPhaseColourId,    0xFF3470B7, 0xFF7D3DDC },
    { "correlationmeter.outofphase",    ColourIds::correlationOutOfPhaseColourId, 0xFF941C1C, 0xFFDC3C63 },
    { "correlationmeter.middle",        ColourIds::correlationMiddleColourId,     0xFF2D2D2D, 0xFF111111 },
    { "flock.predator",                 ColourIds::flockPredatorColourId,         0xFFAA4500, 0xFFAA4500 },
    { "pianoroll.blackrow",             ColourIds::pianoRollBlackRowColourId,     0xFF141516, 0xFF111111 },
    { "pianoroll.whiterow",             ColourIds::pianoRollWhiteRowColourId,     0xFF252627, 0xFF222222 },
    { "pianoroll.blackkey",             ColourIds::pianoRollBlackKeyColourId,     0xFF2F3337, 0xFF1C1C1C },
    { "pianoroll.whitekey",             ColourIds::pianoRollWhiteKeyColourId,     0xFFC5C5C5, 0xFFCCCCCC },
};

TEST (ThemeLoader, EmbeddedThemesResolveEveryColourWithoutALogLine)
{
    // Must come before the two themes: their constructors do the loading, and lines logged earlier
    // than the capture would be missed.
    ScopedLogCapture log;
    ClassicTheme classic;
    NightTheme night;
    EXPECT_TRUE (log.lines.isEmpty()) << log.lines.joinIntoString ("\n");

    for (auto& entry : resolvedColours)
    {
        SCOPED_TRACE (entry.path);
        EXPECT_EQ (hex (classic.findColour (entry.colourId)), hex (juce::Colour (entry.classic)));
        EXPECT_EQ (hex (night.findColour (entry.colourId)), hex (juce::Colour (entry.night)));
        // Looks the colour up again by path, which reads the theme data instead of the colour
        // table that the constructor filled.
        EXPECT_EQ (hex (classic.getThemeColour (entry.path)), hex (juce::Colour (entry.classic)));
    }

    // Repeats the earlier check because getThemeColour can log too; the lookups in the loop must
    // have stayed silent.
    EXPECT_TRUE (log.lines.isEmpty());
}

// The constructor also copies kit colours to the ids that JUCE's own widgets ask for. Most rows
// repeat a Classic value from the table above, but mouseOverKeyOverlay is derived: it equals the
// primary 3470B7 brightened by 0.4, where red 0x34 = 52 becomes 255 - 203 / 1.4 = 110 = 0x6E.
TEST (ThemeLoader, CopiesKitColoursIntoComponentAndStandardIds)
{
    ClassicTheme classic;

    const std::pair<int, juce::uint32> expected[] =
    {
        { ComponentColourIds::toastError, 0xFFE0624C },
        { ComponentColourIds::toastText, 0xFFFFFFFF },
        { ComponentColourIds::panelOutline, 0xFF141516 },
        { ComponentColourIds::panelBackground, 0xFF32363A },
        { ComponentColourIds::correlationMeterOutOfPhase, 0xFF941C1C },
        { ComponentColourIds::musicGridGrid, 0xFFC5C5C5 },
        { ColourIds::spareWhiteRowColourId, 0xFF252627 },
        { juce::ResizableWindow::backgroundColourId, 0xFF141516 },
        { juce::TextButton::buttonOnColourId, 0xFF3470B7 },
        { juce::Label::backgroundWhenEditingColourId, 0x00000000 },
        { juce::PopupMenu::highlightedBackgroundColourId, 0xFF141516 },
        { juce::TableHeaderComponent::textColourId, 0xFFEEEEEE },
        { juce::MidiKeyboardComponent::mouseOverKeyOverlayColourId, 0xFF6E98CB },
        { juce::TooltipWindow::textColourId, 0xFFFFFFFF },
        { juce::ProgressBar::foregroundColourId, 0xFF3470B7 },
    };

    // The id is printed in hex on failure, since JUCE defines its colour ids as hex constants.
    for (auto& [id, colour] : expected)
        EXPECT_EQ (hex (classic.findColour (id)), hex (juce::Colour (colour))) << juce::String::toHexString (id);
}

//==============================================================================
struct BrokenTheme
{
    // Also becomes the test's name once everything but letters is stripped, so two names must
    // differ in their letters and not just in digits or punctuation.
    const char* name;
    const char* text;
    const char* path;
    // Each kind of failure has its own marker: yellow FFFF00 for no readable colours section,
    // green 008000 for a path not found, red FF0000 for no variables section, blue 0000FF for an
    // undefined variable and orange FFA500 for a malformed colour.
    juce::uint32 expected;
    // The exact lines that one lookup must log, in order; empty means that it must log nothing.
    std::vector<juce::String> logLines;
};

// A value is either six hex digits or "$name", optionally followed by a space, a modifier and an
// amount. For 336699, "darker 0.5" divides each channel by 1.5, so 51, 102, 153 become 34, 68,
// 102, which is 224466. "brighter" without an amount uses 0.4: red becomes 255 - 204 / 1.4 = 109 =
// 0x6D. A modifier that isn't recognised leaves the colour as it is and logs nothing. A number the
// reader can't take makes the whole text count as unreadable, hence the yellow marker even where
// the colour itself is fine.
const BrokenTheme brokenThemes[] =
{
    { "no colours section", R"({ "variables": { "a": "112233" } })", "text.text", 0xFFFFFF00,
      { "Unable to find the theme colours section in theme file" } },
    // Found by fuzzing: JUCE's JSON reader overflowed on the digits.
    { "number too long to read", R"({ "colours": { "text": { "text": "abcdef" } }, "font": { "scale": 6666666666666666666666 } })",
      "text.text", 0xFFFFFF00, { "Unable to find the theme colours section in theme file" } },
    { "long digits inside a string still read", R"({ "colours": { "text": { "text": "abcdef" } }, "name": "66666666666666666666" })",
      "text.text", 0xFFABCDEF, {} },
    // JUCE's number reader overflows on an exponent of either sign this long.
    { "overlong exponent in a number", R"({ "colours": { "text": { "text": "abcdef" } }, "font": { "scale": 1e12345 } })",
      "text.text", 0xFFFFFF00, { "Unable to find the theme colours section in theme file" } },
    { "overlong negative exponent in a number", R"({ "colours": { "text": { "text": "abcdef" } }, "font": { "kerning": -2e-99999999999 } })",
      "text.text", 0xFFFFFF00, { "Unable to find the theme colours section in theme file" } },
    { "overlong exponent inside a string still reads",
      R"({ "name": "Take 5e12345", "colours": { "text": { "text": "abcdef" }, "a": { "b": "1e-99999999999" } } })",
      "text.text", 0xFFABCDEF, {} },
    { "text that does not parse", "{ \"colours\": ", "text.text", 0xFFFFFF00,
      { "Unable to find the theme colours section in theme file" } },
    { "path not found", R"({ "variables": {}, "colours": { "text": {} } })", "text.text", 0xFF008000,
      { "Unable to find the  colour 'text.text' section in theme file" } },
    { "no variables section", R"({ "colours": { "text": { "text": "$text" } } })", "text.text", 0xFFFF0000,
      { "Unable to find the theme variables section in theme file" } },
    { "hex digits need no variables", R"({ "colours": { "text": { "text": "abcdef" } } })", "text.text", 0xFFABCDEF, {} },
    { "undefined variable", R"({ "variables": {}, "colours": { "text": { "text": "$nope" } } })", "text.text", 0xFF0000FF,
      { "Unable to find variable 'nope' in theme file" } },
    { "leading hash sign", R"({ "colours": { "text": { "text": "#12345" } } })", "text.text", 0xFFFFA500,
      { "The colour '#12345' appears to be invalid" } },
    { "five digits", R"({ "colours": { "text": { "text": "12345" } } })", "text.text", 0xFFFFA500,
      { "The colour '12345' appears to be invalid" } },
    { "letter beyond F", R"({ "colours": { "text": { "text": "12345g" } } })", "text.text", 0xFFFFA500,
      { "The colour '12345g' appears to be invalid" } },
    { "upper-case digits", R"({ "colours": { "text": { "text": "ABCDEF" } } })", "text.text", 0xFFABCDEF, {} },
    { "malformed variable", R"({ "variables": { "v": "xyz" }, "colours": { "text": { "text": "$v" } } })", "text.text", 0xFFFFA500,
      { "The colour 'xyz' appears to be invalid" } },
    { "brighter without amount", R"({ "variables": { "v": "336699" }, "colours": { "t": { "t": "$v brighter" } } })", "t.t", 0xFF6D91B6, {} },
    { "darker with amount", R"({ "variables": { "v": "336699" }, "colours": { "t": { "t": "$v darker 0.5" } } })", "t.t", 0xFF224466, {} },
    // Amounts of 0.4 and 5 written with overlong exponents, which the number reader never gets: no change.
    { "brighter with an amount the reader cannot take", R"({ "variables": { "v": "336699" }, "colours": { "t": { "t": "$v brighter 4e-000000000001" } } })",
      "t.t", 0xFF336699, {} },
    { "darker with an amount the reader cannot take", R"({ "variables": { "v": "336699" }, "colours": { "t": { "t": "$v darker 5e+00000" } } })",
      "t.t", 0xFF336699, {} },
    { "other modifier", R"({ "variables": { "v": "336699" }, "colours": { "t": { "t": "$v sideways 0.5" } } })", "t.t", 0xFF336699, {} },
    { "empty modifier", R"({ "variables": { "v": "336699" }, "colours": { "t": { "t": "$v  brighter" } } })", "t.t", 0xFF336699, {} },
    { "modifier is case-sensitive", R"({ "variables": { "v": "336699" }, "colours": { "t": { "t": "$v Brighter" } } })", "t.t", 0xFF336699, {} },
    { "every dollar sign removed", R"({ "variables": { "v": "336699" }, "colours": { "t": { "t": "$$v" } } })", "t.t", 0xFF336699, {} },
    { "missing group, key under colours", R"({ "colours": { "highlightedtext": "010203" } })", "text.highlightedtext", 0xFF010203, {} },
    { "empty path pieces", R"({ "colours": { "a": { "b": "010203" } } })", "a..b", 0xFF010203, {} },
    { "number instead of string", R"({ "colours": { "a": { "b": 5 } } })", "a.b", 0xFF008000,
      { "Unable to find the  colour 'a.b' section in theme file" } },
};

// GoogleTest finds this overload through the argument's namespace and prints the case name;
// without it a failure would show the struct as raw bytes.
void PrintTo (const BrokenTheme& c, std::ostream* os) { *os << c.name; }

class BrokenThemeTest : public ::testing::TestWithParam<BrokenTheme> {};

TEST_P (BrokenThemeTest, YieldsMarkerColourAndExactLogLines)
{
    const auto& c = GetParam();
    // Soaks up what the constructor logs while it loads the kit's colours; these lines aren't
    // compared.
    ScopedLogCapture constructionLog;
    TextTheme theme (c.text);

    // Takes over as the current logger after loading, so it sees just the single lookup below.
    // Being declared last it is destroyed first, which hands logging back to constructionLog in
    // the right order.
    ScopedLogCapture log;
    EXPECT_EQ (hex (theme.getThemeColour (c.path)), hex (juce::Colour (c.expected)));

    juce::StringArray expectedLines;
    for (auto& line : c.logLines)
        expectedLines.add (line);

    // Compares number, order and wording, so a duplicated or extra line fails as well.
    EXPECT_EQ (log.lines, expectedLines) << log.lines.joinIntoString ("\n");
}

INSTANTIATE_TEST_SUITE_P (Themes, BrokenThemeTest, ::testing::ValuesIn (brokenThemes),
                          [] (const auto& testInfo)
                          {
                              // GoogleTest accepts only letters, digits and underscores in a
                              // parameterised test's name and needs each name to be unique, so
                              // "path not found" becomes "pathnotfound".
                              return juce::String (testInfo.param.name).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ").toStdString();
                          });

TEST (ThemeLoader, ThemeWithoutColoursLogsOneLinePerPathAndStillLoadsTheRest)
{
    ScopedLogCapture log;
    TextTheme theme (R"({ "variables": { "a": "112233" } })");

    // One line per row of resolvedColours: the missing section is reported again for each path and
    // not once per theme.
    EXPECT_EQ (log.lines.size(), 28);
    for (auto& line : log.lines)
        EXPECT_EQ (line, "Unable to find the theme colours section in theme file");

    // The ids still get a colour, the yellow marker, so a later findColour has a value to return.
    for (auto& entry : resolvedColours)
        EXPECT_EQ (hex (theme.findColour (entry.colourId)), "FFFFFF00") << entry.path;
}

// Plain hex digits need no variables section, so only the "$theme" reference turns into the red
// marker.
TEST (ThemeLoader, ThemeWithoutVariablesMarksOnlyReferences)
{
    ScopedLogCapture log;
    TextTheme theme (R"({ "colours": { "theme": { "primary": "$theme", "secondary": "e03c26" } } })");

    EXPECT_EQ (hex (theme.findColour (ColourIds::primaryColourId)), "FFFF0000");
    EXPECT_EQ (hex (theme.findColour (ColourIds::secondaryColourId)), "FFE03C26");
    // Uses contains and not an exact list, because the many other paths absent from this text log
    // lines of their own. The two spaces before "colour" in the next message are part of the text.
    EXPECT_TRUE (log.lines.contains ("Unable to find the theme variables section in theme file"));
    EXPECT_TRUE (log.lines.contains ("Unable to find the  colour 'text.text' section in theme file"));
}

//==============================================================================
struct MetricsCase
{
    const char* text;
    // Expected values after loading, not inputs; the keys left out of the text must show the
    // defaults 25, 20, 0 and 38.
    int width, height, padding, topBar;
};

// Each key falls back by itself: giving only the top bar's height leaves the three button values
// at their defaults.
TEST (ThemeLoader, MetricsFallBackPerKey)
{
    // Fractions are cut towards zero, so 30.9 gives 30 and -40.5 gives -40, and a number written
    // as a string, "27", is accepted. The last row tests the edge of int: 2147483647 still fits
    // and is kept, while 2147483648 is one too many and leaves the height at 20.
    const MetricsCase cases[] =
    {
        { "{}", 25, 20, 0, 38 },
        { R"({ "metrics": { "topbar": { "height": 44 } } })", 25, 20, 0, 44 },
        { R"({ "metrics": { "button": { "defaultWidth": 30.9, "defaultHeight": 22, "iconButtonExtraPadding": 3 } } })", 30, 22, 3, 38 },
        { R"({ "metrics": { "button": { "defaultWidth": "27" }, "topbar": { "height": -40.5 } } })", 27, 20, 0, -40 },
        // Numbers no int holds keep the default (found by fuzzing: the conversion was undefined).
        { R"({ "font": { "name": "Nunito", "scale": 1e308, "kerning": -1e308 }, "metrics": { "topbar": { "height": 1e30 } } })", 25, 20, 0, 38 },
        { R"({ "metrics": { "button": { "defaultWidth": -3e9, "defaultHeight": 2147483648, "iconButtonExtraPadding": 2147483647 } } })", 25, 20, 2147483647, 38 },
    };

    for (auto& c : cases)
    {
        // These texts have no colours section, so each constructor logs; the capture keeps that
        // out of the test output.
        ScopedLogCapture log;
        TextTheme theme (c.text);
        EXPECT_EQ (theme.buttonDefaultWidth, c.width) << c.text;
        EXPECT_EQ (theme.buttonDefaultHeight, c.height) << c.text;
        EXPECT_EQ (theme.iconButtonExtraPadding, c.padding) << c.text;
        EXPECT_EQ (theme.topBarHeight, c.topBar) << c.text;
    }

    ClassicTheme classic;
    EXPECT_EQ (classic.topBarHeight, 38);
    EXPECT_FLOAT_EQ (classic.cornerRadius, 2.5f);
}

//==============================================================================
TEST (ThemeLoader, KitFontFollowsTheThemeFontSection)
{
    ScopedLogCapture log;
    ClassicTheme classic;
    NightTheme night;
    TextTheme noFont ("{}");
    // 1.5 and -0.5 as texts with overlong exponents: the defaults instead.
    TextTheme unreadableFont (R"({ "font": { "name": "Nunito", "scale": "15e-000000000001", "kerning": "-5e-000000000001" } })");

    // The theme pointers don't own anything: they refer to the locals above, which outlive the
    // table.
    struct FontCase { ToviLibLookAndFeel* theme; float nominal; const char* name; float height, kerning; };
    // Height is the nominal size times the theme's scale, 1.6 by default, so 10 gives 16. JUCE
    // limits font heights to 0.1 up to 10000, which is why 0 gives 0.1 and 10000 doesn't give
    // 16000. Had the unreadable scale been taken as 1.5, the last row would show 15.
    const FontCase cases[] =
    {
        { &classic, 10.0f, "Nunito", 17.0f, -0.027f },
        { &night, 10.0f, "Vend", 20.0f, -0.017f },
        { &noFont, 10.0f, "Nunito", 16.0f, -0.027f },
        { &noFont, 0.0f, "Nunito", 0.1f, -0.027f },
        { &noFont, 10000.0f, "Nunito", 10000.0f, -0.027f },
        { &unreadableFont, 10.0f, "Nunito", 16.0f, -0.027f },
    };

    for (auto& c : cases)
    {
        const auto font = c.theme->getFont (c.nominal);
        EXPECT_EQ (font.getTypefaceName(), c.name);
        EXPECT_EQ (font.getTypefaceStyle(), "Regular");
        EXPECT_NEAR (font.getHeight(), c.height, 1.0e-4f) << c.name << " " << c.nominal;
        EXPECT_NEAR (font.getExtraKerningFactor(), c.kerning, 1.0e-6f);
    }
}

// Font names are matched with case, so "vend" isn't found and falls back to Nunito, as does JUCE's
// default sans-serif font.
TEST (ThemeLoader, TypefacesComeFromTheEmbeddedFonts)
{
    ClassicTheme classic;

    const auto nunito = classic.getTypefaceForFont (juce::Font ("Nunito", "Regular", 12.0f));
    const auto lowerVend = classic.getTypefaceForFont (juce::Font ("vend", "Regular", 12.0f));
    const auto vend = classic.getTypefaceForFont (juce::Font ("Vend", "Regular", 12.0f));
    const auto sans = classic.getTypefaceForFont (juce::Font (12.0f));

    // Stops the test here on null, since the names are read through these pointers below.
    ASSERT_NE (nunito, nullptr);
    ASSERT_NE (vend, nullptr);
    EXPECT_EQ (nunito->getName(), "Nunito");
    EXPECT_EQ (lowerVend, nunito);
    EXPECT_EQ (sans, nunito);
    EXPECT_TRUE (vend->getName().startsWith ("Vend Sans")) << vend->getName();
    // Compares pointers: the same typeface object must come back at another height, not a second
    // copy of the font.
    EXPECT_EQ (classic.getTypefaceForFont (juce::Font ("Vend", "Regular", 30.0f)), vend);
}

// The tick is scaled by one factor until it is as wide as the square. Being wider than tall it
// then stays below 10 in height, and it is centred vertically at 10 / 2 = 5.
TEST (ThemeLoader, TickShapeFillsTheSquareKeepingItsProportions)
{
    ClassicTheme classic;
    const auto bounds = classic.getTickShape (10.0f).getBounds();

    EXPECT_NEAR (bounds.getWidth(), 10.0f, 1.0e-3f);
    EXPECT_LT (bounds.getHeight(), 10.0f);
    EXPECT_NEAR (bounds.getX(), 0.0f, 1.0e-3f);
    EXPECT_NEAR (bounds.getCentreY(), 5.0f, 1.0e-3f);
}
} // namespace
