#pragma once

#include "tests/support/RecordingContext.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace zorv::test
{
/** The texts that the screen and everything showing in it draw, in reading order: by
    baseline from the top, then from the left; texts on one baseline are told apart by the
    room between them. Spaces draw nothing, so the texts have none. */
inline juce::StringArray readTexts (juce::Component& screen)
{
    struct Line
    {
        juce::Point<float> at;
        juce::String text;
    };
    std::vector<Line> lines;

    std::function<void (juce::Component&)> read = [&] (juce::Component& c)
    {
        if (! c.isVisible())
            return;

        RecordingContext context (c.getLocalBounds());
        {
            juce::Graphics g (context);
            c.paint (g);
            c.paintOverChildren (g);
        }

        for (const auto& text : context.texts (2.0f))
            lines.push_back ({ screen.getLocalPoint (&c, text.start), text.text });

        for (auto* child : c.getChildren())
            read (*child);
    };
    read (screen);

    std::stable_sort (lines.begin(), lines.end(), [] (const Line& a, const Line& b)
    {
        return a.at.y != b.at.y ? a.at.y < b.at.y : a.at.x < b.at.x;
    });

    juce::StringArray texts;
    for (const auto& line : lines)
        texts.add (line.text);
    return texts;
}

/** The texts one after another, as readTexts gives them. */
inline juce::String textsOf (juce::Component& screen)
{
    return readTexts (screen).joinIntoString (" | ");
}

/** The texts of a table as readTexts gives them: one after another, without the spaces that
    draw nothing. */
inline juce::String withoutSpaces (juce::StringArray texts)
{
    for (auto& text : texts)
        text = text.removeCharacters (" ");
    return texts.joinIntoString (" | ");
}

} // namespace zorv::test
