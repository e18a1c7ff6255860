/*
 * Turns a JSON theme text into the colours, fonts and metrics that controls draw with. Loading
 * runs in stages: the text is checked and parsed into theme, the paths in themeColourPaths are
 * resolved to base colours, those are copied to the ids of kit controls and JUCE widgets, and the
 * metrics are read. Font settings are instead looked up in theme whenever getFont is called. A
 * failed lookup does not stop a load: colours fall back to marker colours with a log line, metrics
 * and font settings to built-in defaults. Panel and grid drawing reads the resolved colours
 * through the component being drawn.
 */
#include "kit/controls/ToviLibLookAndFeel.h"

#include "ZorvBinaryData.h"
#include "framework/dsp/OutsideNumbers.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>

namespace tovi
{
namespace
{
// Ties a place in the theme text to a colour id. Dots separate nested keys below the "colours"
// section, so "slider.knob" means colours, then slider, then knob.
struct ThemeColourPath
{
    const char* path;
    int colourId;
};

// Resolved in this order.
constexpr ThemeColourPath themeColourPaths[] =
{
    { "background.background",          ColourIds::backgroundColourId },
    { "background.panel",               ColourIds::panelColourId },
    { "elements.element",               ColourIds::elementColourId },
    { "elements.elementborder",         ColourIds::elementBorderColourId },
    { "elements.disabledelement",       ColourIds::disabledElementColourId },
    { "elements.disabledelementborder", ColourIds::disabledElementBorderColourId },
    { "text.text",                      ColourIds::textColourId },
    { "text.highlightedtext",           ColourIds::highlightedTextColourId },
    { "text.disabledtext",              ColourIds::disabledTextColourId },
    { "text.pluginname",                ColourIds::pluginNameColourId },
    { "slider.knob",                    ColourIds::knobColourId },
    { "slider.border",                  ColourIds::knobBorderColourId },
    { "slider.ring",                    ColourIds::knobRingColourId },
    { "slider.dot",                     ColourIds::knobDotColourId },
    { "slider.track",                   ColourIds::sliderTrackColourId },
    { "slider.trackbackground",         ColourIds::sliderTrackBackgroundColourId },
    { "theme.primary",                  ColourIds::primaryColourId },
    { "theme.secondary",                ColourIds::secondaryColourId },
    { "theme.tertiary",                 ColourIds::tertiaryColourId },
    { "theme.warning",                  ColourIds::warningColourId },
    { "correlationmeter.inphase",       ColourIds::correlationInPhaseColourId },
    { "correlationmeter.outofphase",    ColourIds::correlationOutOfPhaseColourId },
    { "correlationmeter.middle",        ColourIds::correlationMiddleColourId },
    { "flock.predator",                 ColourIds::flockPredatorColourId },
    { "pianoroll.blackrow",             ColourIds::pianoRollBlackRowColourId },
    { "pianoroll.whiterow",             ColourIds::pianoRollWhiteRowColourId },
    { "pianoroll.blackkey",             ColourIds::pianoRollBlackKeyColourId },
    { "pianoroll.whitekey",             ColourIds::pianoRollWhiteKeyColourId },
};

// Each kind of failure has its own loud colour, so the screen shows what went wrong: yellow for no
// colours section, green for an unresolved path, red for no variables section, blue for an unknown
// variable and orange for text that is not six hex digits.
const juce::Colour noColoursMarker   { 0xffffff00 };
const juce::Colour noPathMarker      { 0xff008000 };
const juce::Colour noVariablesMarker { 0xffff0000 };
const juce::Colour noVariableMarker  { 0xff0000ff };
const juce::Colour badHexMarker      { 0xffffa500 };

// A property of a JSON object, looked up by text so that any key (even an empty one) is safe.
const juce::var* findProperty (const juce::var& object, const juce::String& name)
{
    // A var that is not an object gives a null pointer here, so callers may pass a void theme or a
    // plain value and get null back. The returned pointer refers into the object's own property
    // set and is valid only while that object lives unchanged.
    if (auto* dynamicObject = object.getDynamicObject())
        for (auto& property : dynamicObject->getProperties())
            if (property.name.toString() == name && ! property.value.isMethod())
                return &property.value;

    return nullptr;
}

juce::Typeface::Ptr createTypeface (const char* data, int size)
{
    return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
}
} // namespace

//==============================================================================
ToviLibLookAndFeel::ToviLibLookAndFeel (int variant)
    : ToviLibLookAndFeel (variant, getThemeText (variant))
{
}

ToviLibLookAndFeel::ToviLibLookAndFeel (int variant, const juce::String& themeText)
    : themeVariant (variant),
      nunitoTypeface (createTypeface (ZorvBinaryData::NunitoSemiBold_ttf, ZorvBinaryData::NunitoSemiBold_ttfSize)),
      vendTypeface (createTypeface (ZorvBinaryData::VendSansSemiBold_ttf, ZorvBinaryData::VendSansSemiBold_ttfSize))
{
    // No listener can be registered yet, so the change message sent by this first load reaches
    // nobody.
    loadThemeText (themeText);
}

ToviLibLookAndFeel::~ToviLibLookAndFeel() = default;

juce::String ToviLibLookAndFeel::getThemeText (int variant)
{
    // A variant without an embedded text gets an empty string, which parses to a void theme: its
    // base colours become the yellow marker, and fonts and metrics take their defaults.
    switch (variant)
    {
        case classicThemeVariant:
            return juce::String::fromUTF8 (ZorvBinaryData::Classic_json, ZorvBinaryData::Classic_jsonSize);
        case nightThemeVariant:
            return juce::String::fromUTF8 (ZorvBinaryData::Night_json, ZorvBinaryData::Night_jsonSize);
        default:
            return {};
    }
}

//==============================================================================
void ToviLibLookAndFeel::loadTheme()
{
    // Returns to the variant's embedded text, replacing whatever loadThemeText loaded last.
    loadThemeText (getThemeText (themeVariant));
}

namespace
{
/** JUCE's JSON reader gathers the digits of a number in a 64-bit integer before it looks
    at a decimal point or exponent, and overflows on more than 18 of them; a number with an
    exponent then goes to JUCE's number reader, which overflows on an overlong one. Such a
    text cannot be read safely, so it is treated as one that does not parse. Only the text
    outside strings holds numbers: names and colour expressions are not looked at. */
bool hasNumberTooLongToRead (const juce::String& text)
{
    // Holds the quote character that opened the current string, or 0 outside strings. A string
    // ends only at the same character, so an apostrophe inside double quotes does not close it.
    juce::juce_wchar quote = 0;
    bool escaped = false;
    int digits = 0;
    // Start of the current stretch of text outside strings. Each stretch is checked for overlong
    // exponents when the next string opens, and the last one after the loop.
    auto outsideStart = text.getCharPointer();

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (quote != 0)
        {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == quote)
            {
                quote = 0;
                outsideStart = p + 1;
            }
            continue;
        }

        if (c == '"' || c == '\'')
        {
            quote = c;
            if (tarsik::hasOverlongExponent (juce::String (outsideStart, p)))
                return true;
        }

        // Any non-digit restarts the count, so 0.125 counts one digit and then three. Eighteen
        // digits always fit a signed 64-bit integer; the nineteenth makes the text count as
        // unreadable.
        digits = juce::CharacterFunctions::isDigit (c) ? digits + 1 : 0;
        if (digits > 18)
            return true;
    }

    // When the text ends inside an unclosed string, the stretch before that string was already
    // checked as it opened and nothing outside remains.
    return quote == 0 && tarsik::hasOverlongExponent (juce::String (outsideStart));
}

/** A number of the theme: a JSON number, or a string read as JUCE's var reads one (a string
    with an overlong exponent gives the default). */
float themeNumber (const juce::var& value, float defaultValue)
{
    if (! value.isString())
        return (float) value;

    return (float) tarsik::readOutsideNumber (value.toString()).value_or (defaultValue);
}

/** JUCE walks text assuming it is valid UTF-8; a sequence cut short would be read past the
    end of the text. */
bool isValidUtf8 (const juce::String& text)
{
    const auto* bytes = text.toRawUTF8();
    return juce::CharPointer_UTF8::isValidString (bytes, (int) std::strlen (bytes));
}
} // namespace

void ToviLibLookAndFeel::loadThemeText (const juce::String& themeText)
{
    // The UTF-8 check must come first: the number check steps through the text character by
    // character and relies on valid sequences, and && skips it when the first check fails.
    const bool readable = isValidUtf8 (themeText) && ! hasNumberTooLongToRead (themeText);
    // A text that fails the checks or does not parse leaves theme void. The previous theme is not
    // kept, so the steps below then produce marker colours and default metrics.
    theme = readable ? juce::JSON::parse (themeText) : juce::var();

    // The order matters: this call sets the base colours that the next two read back with
    // findColour. Run later, they would copy the colours of the previous theme.
    applyThemeColours();
    applyComponentColours();
    applyStandardColours();
    loadMetrics();

    // Sent last, so that listeners find colours and metrics already updated together.
    sendChangeMessage();
}

void ToviLibLookAndFeel::applyThemeColours()
{
    // Each path is resolved separately, so one bad entry spoils only its own colour and whatever
    // is copied from it. A theme without a colours section logs one line per entry.
    for (auto& entry : themeColourPaths)
        setColour (entry.colourId, getThemeColour (entry.path));
}

void ToviLibLookAndFeel::applyComponentColours()
{
    namespace C = ComponentColourIds;
    const auto warning = findColour (ColourIds::warningColourId);
    const auto primary = findColour (ColourIds::primaryColourId);
    const auto background = findColour (ColourIds::backgroundColourId);
    const auto panel = findColour (ColourIds::panelColourId);
    const auto text = findColour (ColourIds::textColourId);

    // These are copies, not links: setting the primary colour by hand later does not change the
    // meters or the curve until a theme is loaded again. Toast text is fixed white, whatever the
    // theme says.
    const std::pair<int, juce::Colour> copies[] =
    {
        { C::toastError, warning },
        { C::toastSuccess, primary },
        { C::toastText, juce::Colours::white },
        { C::panelOutline, background },
        { C::panelBackground, panel },
        { C::logGraphBackground, background },
        { C::logGraphLine, text },
        { C::logGraphOutline, text },
        { C::logGraphText, text },
        { C::gonioMeterBackground, background },
        { C::gonioMeterTrace, primary },
        { C::gonioMeterText, text },
        { C::correlationMeterOutOfPhase, findColour (ColourIds::correlationOutOfPhaseColourId) },
        { C::correlationMeterInPhase, findColour (ColourIds::correlationInPhaseColourId) },
        { C::correlationMeterMiddle, findColour (ColourIds::correlationMiddleColourId) },
        { C::correlationMeterText, text },
        { C::correlationMeterBackground, background },
        { C::levelMeterBackground, background },
        { C::levelMeterMeter, primary },
        { C::levelMeterPeakHold, text },
        { C::levelMeterClip, warning },
        { ColourIds::spareBlackRowColourId, findColour (ColourIds::pianoRollBlackRowColourId) },
        { ColourIds::spareWhiteRowColourId, findColour (ColourIds::pianoRollWhiteRowColourId) },
        { ColourIds::spareRowTextColourId, text },
        { ColourIds::sparePrimaryColourId, primary },
        { C::curveEditorBackground, background },
        { C::curveEditorCurve, primary },
        { ColourIds::spareTextColourId, text },
        { ColourIds::spareBackgroundColourId, background },
        { C::musicGridGrid, text },
        { C::waveformGraphBackground, background },
        { C::waveformGraphCursor, text },
    };

    for (auto& [id, colour] : copies)
        setColour (id, colour);
}

void ToviLibLookAndFeel::applyStandardColours()
{
    const auto primary = findColour (ColourIds::primaryColourId);
    const auto element = findColour (ColourIds::elementColourId);
    const auto elementBorder = findColour (ColourIds::elementBorderColourId);
    const auto text = findColour (ColourIds::textColourId);
    const auto highlightedText = findColour (ColourIds::highlightedTextColourId);
    const auto background = findColour (ColourIds::backgroundColourId);
    const auto blackKey = findColour (ColourIds::pianoRollBlackKeyColourId);
    const auto transparent = juce::Colours::transparentBlack;
    const auto white = juce::Colours::white;

    // The stock JUCE widgets have no theme keys of their own and borrow the base colours. A change
    // to one base colour therefore reaches many widgets: the element colour fills buttons, text
    // editors, popup menus and slider thumbs alike.
    const std::pair<int, juce::Colour> standard[] =
    {
        { juce::ResizableWindow::backgroundColourId, background },

        { juce::TextButton::buttonOnColourId, primary },
        { juce::TextButton::buttonColourId, element },
        { juce::TextButton::textColourOnId, highlightedText },
        { juce::TextButton::textColourOffId, text },

        { juce::Label::textColourId, text },
        { juce::Label::textWhenEditingColourId, text },
        { juce::Label::backgroundWhenEditingColourId, transparent },
        { juce::Label::outlineWhenEditingColourId, transparent },

        { juce::TextEditor::backgroundColourId, element },
        { juce::TextEditor::textColourId, text },
        { juce::TextEditor::highlightColourId, primary },
        { juce::TextEditor::highlightedTextColourId, highlightedText },
        { juce::TextEditor::outlineColourId, elementBorder },
        { juce::TextEditor::focusedOutlineColourId, elementBorder },

        { juce::CaretComponent::caretColourId, text },

        { juce::ComboBox::textColourId, text },

        { juce::PopupMenu::backgroundColourId, element },
        { juce::PopupMenu::highlightedBackgroundColourId, background },
        { juce::PopupMenu::textColourId, text },
        { juce::PopupMenu::highlightedTextColourId, highlightedText },
        { juce::PopupMenu::headerTextColourId, highlightedText },

        { juce::Slider::trackColourId, elementBorder },
        { juce::Slider::thumbColourId, element },
        { juce::Slider::textBoxOutlineColourId, elementBorder },
        { juce::Slider::textBoxTextColourId, highlightedText },
        { juce::Slider::textBoxBackgroundColourId, transparent },
        { juce::Slider::textBoxHighlightColourId, primary },

        { juce::ScrollBar::thumbColourId, primary },
        { juce::ScrollBar::trackColourId, elementBorder },

        { juce::ListBox::backgroundColourId, background },
        { juce::ListBox::outlineColourId, text },
        { juce::ListBox::textColourId, text },

        { juce::TreeView::backgroundColourId, background },
        { juce::TreeView::selectedItemBackgroundColourId, primary },

        { juce::TableHeaderComponent::backgroundColourId, background },
        { juce::TableHeaderComponent::highlightColourId, background },
        { juce::TableHeaderComponent::textColourId, highlightedText },
        { juce::TableHeaderComponent::outlineColourId, background },

        { juce::MidiKeyboardComponent::whiteNoteColourId, findColour (ColourIds::pianoRollWhiteKeyColourId) },
        { juce::MidiKeyboardComponent::blackNoteColourId, blackKey },
        { juce::MidiKeyboardComponent::keySeparatorLineColourId, blackKey },
        { juce::MidiKeyboardComponent::mouseOverKeyOverlayColourId, primary.brighter (0.4f) },
        { juce::MidiKeyboardComponent::keyDownOverlayColourId, primary },
        { juce::MidiKeyboardComponent::textLabelColourId, blackKey },
        { juce::MidiKeyboardComponent::shadowColourId, transparent },

        { juce::TooltipWindow::backgroundColourId, primary },
        { juce::TooltipWindow::outlineColourId, transparent },
        { juce::TooltipWindow::textColourId, white },

        { juce::ProgressBar::backgroundColourId, background },
        { juce::ProgressBar::foregroundColourId, primary },
    };

    for (auto& [id, colour] : standard)
        setColour (id, colour);
}

namespace
{
/** A metric as juce::var converts it to int (a number is truncated), or the default for a
    number that no int can hold, which the conversion would turn into anything. */
int readMetric (const juce::var& section, const char* key, int defaultValue)
{
    // A section that is missing or not an object gives the default here too, so callers need not
    // check for it.
    const auto value = section.getProperty (key, defaultValue);

    if (value.isDouble())
    {
        const auto number = (double) value;
        // The limits are widened by one because conversion truncates towards zero: 2147483647.9
        // still becomes 2147483647 and passes, while 2147483648.0 is refused. Writing the test as
        // a negated range also refuses NaN, for which both comparisons are false.
        if (! (number > (double) std::numeric_limits<int>::min() - 1.0 && number < (double) std::numeric_limits<int>::max() + 1.0))
            return defaultValue;
    }

    if (value.isInt64())
    {
        // A whole number such as 3000000000 arrives as a 64-bit value; a plain cast to int would
        // change it, so it gives the default instead.
        const auto number = (juce::int64) value;
        if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
            return defaultValue;
    }

    return (int) value;
}
} // namespace

void ToviLibLookAndFeel::loadMetrics()
{
    // Looking up a key in a void var gives another void var, so a theme without metrics passes
    // through these three lines and ends in the defaults below.
    const auto metrics = theme["metrics"];
    const auto button = metrics["button"];
    const auto topbar = metrics["topbar"];

    buttonDefaultWidth = readMetric (button, "defaultWidth", 25);
    buttonDefaultHeight = readMetric (button, "defaultHeight", 20);
    iconButtonExtraPadding = readMetric (button, "iconButtonExtraPadding", 0);
    topBarHeight = readMetric (topbar, "height", 38);
}

//==============================================================================
juce::Colour ToviLibLookAndFeel::getThemeColour (const juce::String& path) const
{
    const auto* coloursSection = findProperty (theme, "colours");

    if (coloursSection == nullptr)
    {
        juce::Logger::writeToLog ("Unable to find the theme colours section in theme file");
        return noColoursMarker;
    }

    // Copying a var that holds an object copies a counted reference, so stepping down the tree
    // does not duplicate it.
    juce::var current = *coloursSection;
    juce::String expression;
    bool found = false;

    for (auto& piece : juce::StringArray::fromTokens (path, ".", {}))
    {
        if (const auto* value = findProperty (current, piece))
        {
            // The first string met ends the walk, even if pieces of the path remain.
            if (value->isString())
            {
                expression = value->toString();
                found = true;
                break;
            }

            current = *value;
        }
    }

    // Also reached when the path ends at an object or a number: a colour must be written as a JSON
    // string, even if it has digits only.
    if (! found)
    {
        juce::Logger::writeToLog ("Unable to find the  colour '" + path + "' section in theme file");
        return noPathMarker;
    }

    // Without a leading $ the whole text must be a hex colour; modifiers work only on variables.
    if (! expression.startsWith ("$"))
        return parseHexColour (expression);

    // The accepted forms are "$name", "$name brighter" and "$name darker 0.2", with single spaces
    // between the pieces. The last one splits into the reference "$name", the modifier "darker"
    // and the amount 0.2.
    auto reference = expression;
    juce::String modifier;
    float amount = 0.4f;

    if (expression.containsChar (' '))
    {
        const auto pieces = juce::StringArray::fromTokens (expression, " ", {});
        reference = pieces[0];
        modifier = pieces[1];

        // Without a third piece the amount stays 0.4. A third piece that yields no number gives 0
        // instead, and brighter or darker by 0 leaves the colour as it is.
        if (pieces.size() > 2)
            amount = (float) tarsik::readOutsideNumber (pieces[2]).value_or (0.0);
    }

    // A marker colour returned for a missing variable goes through the modifier as well, so it can
    // show up lighter or darker than its constant.
    const auto colour = getThemeVariable (reference.removeCharacters ("$"));

    if (modifier == "brighter")
        return colour.brighter (amount);

    if (modifier == "darker")
        return colour.darker (amount);

    // An unknown modifier is ignored without a log line.
    return colour;
}

juce::Colour ToviLibLookAndFeel::getThemeVariable (const juce::String& name) const
{
    const auto* variables = findProperty (theme, "variables");

    if (variables == nullptr)
    {
        juce::Logger::writeToLog ("Unable to find the theme variables section in theme file");
        return noVariablesMarker;
    }

    const auto* value = findProperty (*variables, name);

    if (value == nullptr)
    {
        juce::Logger::writeToLog ("Unable to find variable '" + name + "' in theme file");
        return noVariableMarker;
    }

    // A variable must be a plain hex colour. It cannot refer to another variable, because the $
    // fails the hex check and gives the orange marker.
    return parseHexColour (value->toString());
}

juce::Colour ToviLibLookAndFeel::parseHexColour (const juce::String& text)
{
    // Exactly six digits in either case are accepted, without a # sign; three-digit and
    // eight-digit forms are refused. The FF in front is the alpha, so "1a2b3c" becomes the opaque
    // colour ff1a2b3c.
    if (text.length() == 6 && text.toLowerCase().containsOnly ("0123456789abcdef"))
        return juce::Colour::fromString ("#FF" + text);

    juce::Logger::writeToLog ("The colour '" + text + "' appears to be invalid");
    return badHexMarker;
}

//==============================================================================
juce::Font ToviLibLookAndFeel::getFont (float height) const
{
    // Used when the theme has no font section; inside a section, each missing key falls back to
    // its own value here. With these defaults, getFont (10.0f) asks for a height of 16.
    juce::String name = "Nunito";
    float scale = 1.6f;
    float kerning = -0.027f;

    if (const auto* font = findProperty (theme, "font"))
    {
        name = font->getProperty ("name", name).toString();
        scale = themeNumber (font->getProperty ("scale", scale), scale);
        kerning = themeNumber (font->getProperty ("kerning", kerning), kerning);
    }

    // The scale comes from the theme text and may be zero, negative or huge, so the product is
    // clamped before a font is made from it.
    const auto scaledHeight = juce::jlimit (0.1f, 10000.0f, height * scale);
    return compat::makeFont (name, "Regular", scaledHeight, kerning);
}

juce::Typeface::Ptr ToviLibLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // Only the exact name "Vend" selects the second typeface. Any other name, including those JUCE
    // widgets ask for, is drawn with Nunito, so a mistyped font name in a theme shows no error.
    return font.getTypefaceName() == "Vend" ? vendTypeface : nunitoTypeface;
}

juce::Path ToviLibLookAndFeel::getTickShape (float height)
{
    // The drawing is parsed again on each call. If either parsing step fails, the path stays empty
    // and the caller gets an empty shape.
    const auto svg = juce::String::fromUTF8 (ZorvBinaryData::check_svg, ZorvBinaryData::check_svgSize);
    juce::Path path;

    if (auto xml = juce::parseXML (svg))
        if (auto drawable = juce::Drawable::createFromSVG (*xml))
            path = drawable->getOutlineAsPath();

    // An empty path has no size to scale from. Otherwise the shape is fitted into a square of the
    // given height with its proportions kept.
    if (! path.isEmpty())
        path.applyTransform (path.getTransformToScaleToFit (0.0f, 0.0f, height, height, true));

    return path;
}

//==============================================================================
void ToviLibLookAndFeel::drawPanelBackground (juce::Graphics& g, juce::Rectangle<int> bounds, juce::Component& panel)
{
    // The outline colour goes down first and the background covers all but the outermost pixel of
    // bounds, which leaves a one-pixel frame.
    g.fillAll (panel.findColour (ComponentColourIds::panelOutline));
    g.setColour (panel.findColour (ComponentColourIds::panelBackground));
    g.fillRect (bounds.reduced (1));
}

// Draws up to three layers of vertical lines, each over the last: faint division lines, stronger
// lines where a beat meets a division, and full-strength bar lines. Bars come last so that the
// weaker lines do not cover them.
void ToviLibLookAndFeel::drawMusicGridBackground (juce::Graphics& g, juce::Component& grid, const MusicGridLayout& layout)
{
    const auto gridColour = grid.findColour (ComponentColourIds::musicGridGrid);
    const auto dim = gridColour.darker (0.4f);
    const auto width = grid.getWidth();
    // Lines start at y = 0 and need to reach only the bottom of the area being repainted.
    const auto height = g.getClipBounds().getBottom();
    const auto length = (juce::int64) layout.lengthInTicks;

    // The length is a divisor below, so an empty grid must leave here.
    if (length <= 0)
        return;

    auto columnOf = [&] (double tick)
    {
        // In a grid 800 wide and 3840 ticks long, tick 960 lands on column 200.
        return juce::jlimit (0, width, juce::roundToInt ((double) width * tick / (double) length));
    };

    // A line at every multiple of the period (a real number of ticks) before the length,
    // counted in doubles. Where several fall on one pixel column it is drawn once, and the walk
    // jumps to the first multiple that can land further right, so the work stays within one
    // step per column.
    auto linesEvery = [&] (double period)
    {
        // No column is negative, so the line at column 0 is drawn.
        int lastColumn = -1;

        for (double k = 0.0; k * period < (double) length;)
        {
            const auto x = columnOf (k * period);

            if (x != lastColumn)
                g.fillRect (x, 0, 1, height);

            // Nothing further right can be visible. For a width of zero this also leaves the loop
            // before the division by the width below.
            if (x >= width)
                break;

            lastColumn = x;

            // Every tick below this one rounds to column x or to one before it.
            const auto nextColumnStart = ((double) x + 0.5) * (double) length / (double) width;
            // With width 100, length 38400 and period 10, column 1 starts at tick 192, so k jumps
            // from 0 to 20 instead of visiting 19 multiples that share column 0. Taking at least k
            // + 1 guarantees progress even if rounding puts the column start too early.
            k = juce::jmax (k + 1.0, std::ceil (nextColumnStart / period));
        }
    };

    constexpr juce::int64 ticksPerWholeNote = 4 * 960;
    const auto denominator = (juce::int64) juce::jmax (1, layout.denominator);
    // A quarter note has 960 ticks, so an eighth-note beat has 480. A denominator of 7 gives about
    // 548.57, which is why periods are handled as doubles. The denominator is held to at least 1
    // to avoid dividing by zero.
    const auto beat = 4.0 / (double) denominator * 960.0;
    const auto step = (juce::int64) layout.divisionInTicks;

    // Without a positive step there are no division lines and no beat lines, only bars.
    if (step > 0)
    {
        g.setColour (dim.withAlpha ((juce::uint8) 0x1a));
        linesEvery ((double) step);

        // The beats that fall on division steps: beat k lies at k × ticksPerWholeNote ÷
        // denominator, a multiple of the step when k is a multiple of s ÷ gcd (ticksPerWholeNote, s)
        // with s = step × denominator.
        const auto s = step * denominator;
        // In 4/4 with a step of 240, s is 960, the gcd is 960 and the result is 1: every beat
        // meets a division. With a step of 1280, s is 5120, the gcd is 1280 and the result is 4:
        // only every fourth beat does, at tick 3840, which is three steps.
        const auto beatsPerCoincidence = s / std::gcd (ticksPerWholeNote, s);

        g.setColour (dim.withAlpha ((juce::uint8) 0x80));
        linesEvery ((double) beatsPerCoincidence * beat);
    }

    g.setColour (gridColour);
    // One bar is numerator beats long, so 7/8 gives a line every 3360 ticks. A numerator below 1
    // counts as 1, because a period of zero would never advance the walk.
    linesEvery ((double) juce::jmax (1, layout.numerator) * beat);
}
} // namespace tovi
