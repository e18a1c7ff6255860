#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <map>
#include <vector>

namespace zorv::test
{
/** A graphics context that paints nothing and records what reaches it: the box of every
    text drawn (juce::Graphics::drawText asks whether the box meets the clip before it lays
    out any glyph, so even a text too narrow for one glyph is seen), the glyphs with their
    places, fonts and colours (read back as texts by `texts`), and where each image goes.
    Its clip starts as the given rectangle.
*/
class RecordingContext : public juce::LowLevelGraphicsContext
{
public:
    explicit RecordingContext (juce::Rectangle<int> clip) { states.push_back ({ {}, clip }); }

    /** Every rectangle asked about with clipRegionIntersects, in order, in device coordinates:
        among them the box of every text drawn. */
    std::vector<juce::Rectangle<int>> clipQueries;
    /** Bounds of the images drawn (their size at their transform's translation). */
    std::vector<juce::Rectangle<int>> images;
    int glyphs = 0;

    struct Glyph
    {
        int number;
        juce::Point<float> position; // of its origin on the baseline, in device coordinates
        juce::Font font;
        juce::Colour colour;
    };
    std::vector<Glyph> drawnGlyphs;

    struct Text
    {
        juce::String text;
        juce::Point<float> start; // where the first glyph sits on the baseline
        juce::Colour colour;      // of the first glyph
    };

    /** The glyphs of each baseline, left to right, read back as characters through the
        typefaces they were drawn with (printable ASCII; anything else reads as '?'). Spaces
        draw no glyph, so they are not read. Texts come in the order of their baselines.
        With `apartInHeights` above 0, glyphs further apart than that many font heights
        start a new text on the same baseline. */
    std::vector<Text> texts (float apartInHeights = 0.0f) const
    {
        std::map<float, std::vector<Glyph>> lines;
        for (const auto& glyph : drawnGlyphs)
            lines[glyph.position.y].push_back (glyph);

        std::vector<Text> result;
        for (auto& [baseline, line] : lines)
        {
            std::stable_sort (line.begin(), line.end(), [] (const Glyph& a, const Glyph& b) { return a.position.x < b.position.x; });
            const Glyph* first = nullptr;
            const Glyph* previous = nullptr;
            juce::String text;
            for (const auto& glyph : line)
            {
                if (previous != nullptr && apartInHeights > 0.0f
                    && glyph.position.x - previous->position.x > apartInHeights * glyph.font.getHeight())
                {
                    result.push_back ({ text, first->position, first->colour });
                    text.clear();
                    first = nullptr;
                }
                if (first == nullptr)
                    first = &glyph;
                text += characterOf (glyph);
                previous = &glyph;
            }
            result.push_back ({ text, first->position, first->colour });
        }
        return result;
    }

    bool isVectorDevice() const override { return false; }

    void setOrigin (juce::Point<int> o) override { state().origin += o; }
    void addTransform (const juce::AffineTransform& t) override
    {
        jassert (t.isOnlyTranslation());
        state().origin += juce::Point<float> (t.getTranslationX(), t.getTranslationY()).roundToInt();
    }
    float getPhysicalPixelScaleFactor() override { return 1.0f; }

    bool clipToRectangle (const juce::Rectangle<int>& r) override
    {
        state().clip = state().clip.getIntersection (r + state().origin);
        return ! isClipEmpty();
    }
    bool clipToRectangleList (const juce::RectangleList<int>& list) override { return clipToRectangle (list.getBounds()); }
    void excludeClipRectangle (const juce::Rectangle<int>&) override {}
    void clipToPath (const juce::Path& path, const juce::AffineTransform& t) override
    {
        clipToRectangle (path.getBoundsTransformed (t).getSmallestIntegerContainer());
    }
    void clipToImageAlpha (const juce::Image& image, const juce::AffineTransform& t) override
    {
        clipToRectangle (image.getBounds().toFloat().transformedBy (t).getSmallestIntegerContainer());
    }

    bool clipRegionIntersects (const juce::Rectangle<int>& r) override
    {
        clipQueries.push_back (r + state().origin);
        return true;
    }
    juce::Rectangle<int> getClipBounds() const override { return state().clip - state().origin; }
    bool isClipEmpty() const override { return state().clip.isEmpty(); }

    void saveState() override { states.push_back (state()); }
    void restoreState() override
    {
        if (states.size() > 1)
            states.pop_back();
    }
    void beginTransparencyLayer (float) override { saveState(); }
    void endTransparencyLayer() override { restoreState(); }

    void setFill (const juce::FillType& fill) override { state().colour = fill.colour; }
    void setOpacity (float) override {}
    void setInterpolationQuality (juce::Graphics::ResamplingQuality) override {}

    void fillRect (const juce::Rectangle<int>&, bool) override {}
    void fillRect (const juce::Rectangle<float>&) override {}
    void fillRectList (const juce::RectangleList<float>&) override {}
    void fillPath (const juce::Path&, const juce::AffineTransform&) override {}
    void drawImage (const juce::Image& image, const juce::AffineTransform& t) override
    {
        images.push_back (image.getBounds() + state().origin
                          + juce::Point<float> (t.getTranslationX(), t.getTranslationY()).roundToInt());
    }
    void drawLine (const juce::Line<float>&) override {}

    void setFont (const juce::Font& f) override { font = f; }
    const juce::Font& getFont() override { return font; }
    void drawGlyph (int number, const juce::AffineTransform& t) override
    {
        ++glyphs;
        drawnGlyphs.push_back ({ number, state().origin.toFloat() + juce::Point<float> (t.getTranslationX(), t.getTranslationY()),
                                 font, state().colour });
    }

private:
    struct State
    {
        juce::Point<int> origin;
        juce::Rectangle<int> clip;
        juce::Colour colour;
    };

    static juce::juce_wchar characterOf (const Glyph& glyph)
    {
        if (auto typeface = glyph.font.getTypefacePtr())
            for (juce::juce_wchar c = 33; c < 127; ++c)
            {
                juce::Array<int> numbers;
                juce::Array<float> offsets;
                typeface->getGlyphPositions (juce::String::charToString (c), numbers, offsets);
                if (numbers.size() == 1 && numbers.getFirst() == glyph.number)
                    return c;
            }
        return '?';
    }

    State& state() { return states.back(); }
    const State& state() const { return states.back(); }

    std::vector<State> states;
    juce::Font font;
};
} // namespace zorv::test
