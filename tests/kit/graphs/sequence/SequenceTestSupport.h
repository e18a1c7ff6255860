#pragma once

#include "kit/graphs/sequence/MidiSequence.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zorv::test
{
/** Every event as "tick BYTES" in upper-case hex, e.g. "960 90 3C 64". */
inline std::vector<std::string> eventList (const juce::MidiMessageSequence& sequence)
{
    std::vector<std::string> lines;

    for (const auto* event : sequence)
    {
        const auto& m = event->message;
        auto line = juce::String (juce::roundToInt (m.getTimeStamp()));

        for (int i = 0; i < m.getRawDataSize(); ++i)
            line << " " << juce::String::toHexString (m.getRawData()[i]).paddedLeft ('0', 2).toUpperCase();

        lines.push_back (line.toStdString());
    }

    return lines;
}

/** A note with a fixed velocity (so that rendering it draws nothing that shows). */
inline tovi::SequenceNote* fixedNote (int number, int start, int length, int velocity = 100, int channel = 1)
{
    return new tovi::SequenceNote (number, { velocity, velocity }, start, length, channel);
}

inline tovi::CurvePoint point (int tick, int value, float curve = 0.5f, int shape = tovi::CurvePoint::line)
{
    tovi::CurvePoint p;
    p.timestamp = tick;
    p.value = value;
    p.curve = curve;
    p.shape = shape;
    return p;
}

inline juce::String xmlOf (const juce::ValueTree& tree)
{
    return tree.toXmlString();
}
} // namespace zorv::test
