/*
 * Compares version texts and reads or edits the parameter entries of a state tree. Reading and
 * setting a value both go through findParameter, so with duplicate ids they act on the same first
 * match. Every edit passes a null undo manager and so cannot be undone through one.
 */
#include "framework/dsp/StateMigration.h"

namespace tarsik
{
namespace
{
const juce::Identifier paramType { "PARAM" };
const juce::Identifier idProperty { "id" };
const juce::Identifier valueProperty { "value" };
const juce::Identifier versionProperty { "version" };

// A ValueTree is a handle to shared data, so the returned child still refers to the node inside
// the state. The invalid tree returned at the end means no match.
juce::ValueTree findParameter (const juce::ValueTree& state, const juce::String& id)
{
    for (const auto& child : state)
        if (child.getProperty (idProperty).toString() == id)
            return child;

    return {};
}
} // namespace

bool isNewerVersion (const juce::String& a, const juce::String& b)
{
    if (a.isEmpty() || b.isEmpty())
        return true;

    const auto partsA = juce::StringArray::fromTokens (a, ".", {});
    const auto partsB = juce::StringArray::fromTokens (b, ".", {});

    if (partsA.size() != 3 || partsB.size() != 3)
        return false;

    for (int i = 0; i < 3; ++i)
    {
        // Comparing integers ranks 1.10.0 above 1.9.0, where comparing text would not. The first
        // differing part decides.
        const auto x = partsA[i].getIntValue(), y = partsB[i].getIntValue();
        if (x != y)
            return x > y;
    }

    return false;
}

bool isOlderVersion (const juce::String& a, const juce::String& b)
{
    // When either text is empty this gives false, since isNewerVersion then gives true.
    return a != b && ! isNewerVersion (a, b);
}

juce::String getParameterValueText (const juce::ValueTree& state, const juce::String& id)
{
    const auto child = findParameter (state, id);
    return child.isValid() ? child.getProperty (valueProperty).toString() : juce::String ("-1");
}

bool setParameterValueText (juce::ValueTree& state, const juce::String& id, const juce::String& text)
{
    auto child = findParameter (state, id);
    if (! child.isValid())
        return false;

    child.setProperty (valueProperty, text, nullptr);
    return true;
}

void addParameterNode (juce::ValueTree& state, const juce::String& id, const juce::String& text)
{
    juce::ValueTree child (paramType);
    child.setProperty (idProperty, id, nullptr);
    child.setProperty (valueProperty, text, nullptr);
    state.appendChild (child, nullptr);
}

void setStateVersion (juce::ValueTree& state, const juce::String& version)
{
    state.setProperty (versionProperty, version, nullptr);
}
} // namespace tarsik
