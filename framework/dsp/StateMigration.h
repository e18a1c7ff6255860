#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace tarsik
{
/** Version texts of the form "major.minor.patch".

    True when either text is empty; false when either does not split into exactly three
    parts; otherwise whether a is greater than b, comparing major, minor and patch as
    integers. */
bool isNewerVersion (const juce::String& a, const juce::String& b);

/** False for equal texts, else the opposite of `isNewerVersion`: a text that is not a
    three-part version counts as older than any version. */
bool isOlderVersion (const juce::String& a, const juce::String& b);

/** Operations on a parameter state tree: "PARAM" children with "id" and "value". */

/** The "value" of the first child with this "id", as text; "-1" when there is none. */
juce::String getParameterValueText (const juce::ValueTree& state, const juce::String& id);

/** Sets the "value" of the first child with this "id" to the text; false when there is none. */
bool setParameterValueText (juce::ValueTree& state, const juce::String& id, const juce::String& text);

/** Appends a "PARAM" child with this "id" and "value". */
void addParameterNode (juce::ValueTree& state, const juce::String& id, const juce::String& text);

/** Sets the tree's "version". */
void setStateVersion (juce::ValueTree& state, const juce::String& version);
} // namespace tarsik
