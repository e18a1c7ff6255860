/*
 * Pins down what a host sees of the processor and what its filters hold after construction, a
 * parameter change or prepareToPlay. Each test builds its own processor, so no state passes from
 * one to the next. Settings are changed the way a host does it, by converting a value to 0..1 and
 * notifying, and the effect is read back through copyFilterCascades. One table of expected
 * parameters feeds both the layout test and the listener test, while the text and bus layout cases
 * run as parameterised suites.
 */
#include "Plugins/Zorv/DynamicEqAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
// One row per parameter. min, max, defaultValue and skew are in the parameter's own units, not in
// the 0..1 form that hosts exchange, and defaultText has to match to the last character.
struct ExpectedParameter
{
    const char* id;
    const char* name;
    float min, max, defaultValue, skew;
    const char* defaultText;
};

// Host order, as hosts and saved sessions see it.
const ExpectedParameter expectedParameters[] = {
    { "frequency", "Frequency", 20.0f, 20000.0f, 5000.0f, 0.25f, "5000 Hz" },
    { "q", "Q", 0.1f, 15.0f, 0.707f, 0.45f, "0.707" },
    { "gain", "Gain", -18.0f, 18.0f, 0.0f, 1.0f, "0.0 dB" },
    { "type", "Type", 0.0f, 6.0f, 3.0f, 1.0f, "Peak" },
    { "attack", "Attack", 0.0f, 100.0f, 10.0f, 1.0f, "10 ms" },
    { "release", "Release", 20.0f, 2000.0f, 100.0f, 0.5f, "100 ms" },
    { "modmakeupgain", "Mod Makup Gain", -12.0f, 12.0f, 0.0f, 1.0f, "0.0 dB" },
    { "sidechain", "Sidechain", 0.0f, 1.0f, 0.0f, 1.0f, "Off" },
    { "modeq", "Mod EQ", 0.0f, 1.0f, 0.0f, 1.0f, "Off" },
    { "modfrequency", "Mod Filter Freq", 20.0f, 20000.0f, 5000.0f, 0.25f, "5000 Hz" },
    { "modq", "Mod Filter Q", 0.1f, 15.0f, 0.707f, 0.45f, "0.707" },
    { "modgain", "Mod Filter Gain", -18.0f, 18.0f, 0.0f, 1.0f, "0.0 dB" },
    { "modtype", "Mod Filter Type", 0.0f, 6.0f, 3.0f, 1.0f, "Peak" },
    { "midside", "Mid/Side Mode", 0.0f, 4.0f, 2.0f, 1.0f, "All" },
    { "moddestination", "Mod Destination", 0.0f, 2.0f, 0.0f, 1.0f, "Freq" },
    { "modminimum", "Mod Minimum", 0.0f, 100.0f, 0.0f, 0.5f, "0.0%" },
    { "inverse", "Inverse", 0.0f, 1.0f, 0.0f, 1.0f, "Off" },
    { "output", "Output", -18.0f, 18.0f, 0.0f, 1.0f, "0.0 dB" },
    { "modpreview", "Mod Preview", 0.0f, 1.0f, 0.0f, 1.0f, "Off" },
    { "enable", "Enable", 0.0f, 1.0f, 1.0f, 1.0f, "On" },
};

// Throws on an unknown id instead of handing back null, so a mistyped id fails that test with its
// name in the message. The reference belongs to the processor and must not outlive it.
juce::RangedAudioParameter& parameter (DynamicEqAudioProcessor& p, const juce::String& id)
{
    auto* found = p.getParameterState().getParameter (id);
    if (found == nullptr)
        throw std::runtime_error ("no parameter " + id.toStdString());
    return *found;
}

TEST (Parameters, LayoutMatchesTheHostOrder)
{
    DynamicEqAudioProcessor processor;
    const auto& parameters = processor.getParameters();
    // This has to be an ASSERT: the loop below indexes the table by the processor's count, and a
    // longer parameter list would read past the table's end.
    ASSERT_EQ (parameters.size(), (int) std::size (expectedParameters));

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& expected = expectedParameters[i];
        SCOPED_TRACE (expected.id);

        // The range and text checks need the ranged type, so a parameter of another kind ends the
        // test here.
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (ranged, nullptr);
        EXPECT_EQ (ranged->getParameterID(), expected.id);
        EXPECT_EQ (ranged->getName (100), expected.name);
        EXPECT_TRUE (ranged->getLabel().isEmpty());
        EXPECT_TRUE (ranged->isAutomatable());
        EXPECT_FALSE (ranged->isMetaParameter());
        // Choices and switches are continuous to the host as well. With an interval of 0 nothing
        // snaps, so values between two choices, such as 2.5, can arrive and have to be rounded by
        // whoever reads them.
        EXPECT_FALSE (ranged->isDiscrete());
        EXPECT_FALSE (ranged->isBoolean());
        EXPECT_EQ (ranged->getVersionHint(), 1);

        const auto& range = ranged->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, expected.min);
        EXPECT_FLOAT_EQ (range.end, expected.max);
        EXPECT_FLOAT_EQ (range.skew, expected.skew);
        EXPECT_EQ (range.interval, 0.0f);
        EXPECT_FALSE (range.symmetricSkew);

        // getDefaultValue is normalised, so it goes back through the skewed range first. For 5000
        // Hz that is about 0.7066, and 20 + 19980 * 0.7066^4 comes back to 5000 with a small float
        // error, hence the tolerance.
        EXPECT_NEAR (range.convertFrom0to1 (ranged->getDefaultValue()), expected.defaultValue, 1.0e-3f);
        EXPECT_EQ (ranged->getCurrentValueAsText(), expected.defaultText);
    }
}

// Stricter than the layout test, which allows 0.001: the trip through the skewed range must return
// exactly the float 0.707f.
TEST (Parameters, QDefaultIsTheSinglePrecisionValue)
{
    DynamicEqAudioProcessor processor;
    EXPECT_EQ (processor.getParameterState().getParameterRange ("q").convertFrom0to1 (
                   parameter (processor, "q").getDefaultValue()),
               0.707f);
}

TEST (Parameters, EveryParameterIsListenedTo)
{
    DynamicEqAudioProcessor processor;
    juce::StringArray ids;
    for (const auto& p : expectedParameters)
        ids.add (p.id);
    // The comparison includes order and length, so a parameter that is added to the layout without
    // a listener, or listened to out of order, fails here.
    EXPECT_EQ (processor.getListenedParameterIds(), ids);
}

// Shared by two suites that use it in opposite directions: ValueToText goes from value to text,
// TextToValue from text to value. The value is in the parameter's own units.
struct TextCase
{
    const char* id;
    float value;
    const char* text;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of TextCase. Without it a failing case would be printed as raw bytes.
void PrintTo (const TextCase& c, std::ostream* os)
{
    *os << c.id << " " << c.value << " \"" << c.text << "\"";
}

class ValueToText : public ::testing::TestWithParam<TextCase> {};

TEST_P (ValueToText, ShowsTheValueAsHostsDisplayIt)
{
    DynamicEqAudioProcessor processor;
    const auto& c = GetParam();
    auto& p = parameter (processor, c.id);
    // getText expects a normalised value, and 100 is the longest text accepted. A gain of -17.96
    // becomes 0.04 / 36, about 0.0011, and is shown with one decimal as -18.0 dB.
    EXPECT_EQ (p.getText (p.convertTo0to1 (c.value), 100), c.text);
}

// The choice parameters follow the same tie rule as 20.5 Hz: 2.5 goes down to 2 and 3.5 goes up to
// 4, the even neighbour in both cases.
INSTANTIATE_TEST_SUITE_P (Parameters, ValueToText, ::testing::Values (
    TextCase { "frequency", 1234.6f, "1235 Hz" },
    TextCase { "frequency", 20.5f, "20 Hz" },    // ties round to even
    TextCase { "frequency", 20000.0f, "20000 Hz" },
    TextCase { "q", 1.0f, "1.000" },
    TextCase { "q", 0.1f, "0.100" },
    TextCase { "gain", 0.0f, "0.0 dB" },
    TextCase { "gain", -17.96f, "-18.0 dB" },
    TextCase { "attack", 12.4f, "12 ms" },
    TextCase { "release", 2000.0f, "2000 ms" },
    TextCase { "modminimum", 50.0f, "50.0%" },
    TextCase { "type", 2.5f, "Band pass" },     // index 2
    TextCase { "type", 3.5f, "Notch" },         // index 4
    TextCase { "type", 6.0f, "Low pass" },
    TextCase { "midside", 3.0f, "L" },
    TextCase { "moddestination", 2.0f, "Gain" },
    TextCase { "enable", 0.0f, "Off" }));

class TextToValue : public ::testing::TestWithParam<TextCase> {};

TEST_P (TextToValue, ReadsTypedText)
{
    DynamicEqAudioProcessor processor;
    const auto& c = GetParam();
    auto& p = parameter (processor, c.id);
    const auto normalised = p.getValueForText (c.text);
    // The tolerance grows with the value but not below 0.001: 1 Hz at 1000 Hz, 0.0015 at a Q of
    // 1.5 and 0.001 for a switch that is off.
    EXPECT_NEAR (p.convertFrom0to1 (normalised), c.value, 1.0e-3f * juce::jmax (1.0f, std::abs (c.value)));

    // What is shown for the value reads back as the same value.
    const auto shown = p.getText (normalised, 100);
    // Compared in normalised units, so one tolerance fits all ranges. Typed as 40 dB, the output
    // is limited to 18 dB, which is 1.0 normalised, and the text shown for it must read back as
    // 1.0.
    EXPECT_NEAR (p.getValueForText (shown), normalised, 1.0e-4f);
}

// Typed text is read as a number; a unit after it is ignored.
INSTANTIATE_TEST_SUITE_P (Parameters, TextToValue, ::testing::Values (
    TextCase { "frequency", 1000.0f, "1000 Hz" },
    TextCase { "frequency", 250.0f, "250" },
    TextCase { "q", 1.5f, "1.5" },
    TextCase { "gain", -6.5f, "-6.5 dB" },
    TextCase { "attack", 25.0f, "25 ms" },
    TextCase { "release", 500.0f, "500 ms" },
    TextCase { "modminimum", 30.0f, "30%" },
    TextCase { "type", 4.0f, "4" },
    TextCase { "type", 4.0f, "Notch" },
    TextCase { "type", 6.0f, "low pass" },
    TextCase { "midside", 1.0f, "Side" },
    TextCase { "enable", 0.0f, "Off" },
    TextCase { "output", 18.0f, "40 dB" }));   // clamped to the range

TEST (FilterTypes, ChoicesMapOntoResponses)
{
    DynamicEqAudioProcessor processor;
    using tarsik::BiquadType;
    // The choice is rounded before the lookup, so 6.4 counts as 6. Anything outside 0 to 6, here 9
    // and -1, falls back to low pass.
    const std::pair<float, int> cases[] = {
        { 0.0f, BiquadType::highPass }, { 1.0f, BiquadType::lowShelf }, { 2.0f, BiquadType::bandPass },
        { 3.0f, BiquadType::peak },     { 4.0f, BiquadType::notch },    { 5.0f, BiquadType::highShelf },
        { 6.0f, BiquadType::lowPass },  { 6.4f, BiquadType::lowPass },  { 9.0f, BiquadType::lowPass },
        { -1.0f, BiquadType::lowPass },
    };
    for (const auto& [value, type] : cases)
        EXPECT_EQ (processor.filterTypeFromChoice (value), type) << value;
}

TEST (Processor, NewInstanceHasTheDefaultFilters)
{
    DynamicEqAudioProcessor processor;
    tarsik::BiquadCascade base, left, modulator;
    processor.copyFilterCascades (base, left, modulator);

    EXPECT_EQ (base.getType(), tarsik::BiquadType::peak);
    EXPECT_EQ (left.getType(), tarsik::BiquadType::peak);
    EXPECT_EQ (modulator.getType(), tarsik::BiquadType::peak);
    EXPECT_NEAR (base.getFrequency(), 5000.0, 0.01);
    // A new instance has the channel filters at the user's frequency although the default
    // destination is the frequency. A later frequency change moves them to where the envelope
    // holds them, as a test further down shows.
    EXPECT_NEAR (left.getFrequency(), 5000.0, 0.01);
    EXPECT_DOUBLE_EQ (base.sampleRate, 44100.0);
    EXPECT_DOUBLE_EQ (left.sections[0].getSampleRate(), 44100.0);
    EXPECT_NEAR (base.getQ(), 0.707, 1.0e-6);
    EXPECT_TRUE (processor.getBoolParameterValue ("enable"));

    // The filters are designed before the first prepareToPlay: a flat peak passes audio.
    EXPECT_NEAR (left.getMagnitudeForFrequency (1000.0), 1.0, 1.0e-9);
}

TEST (Processor, ChangingTheTypeReachesAllFilters)
{
    DynamicEqAudioProcessor processor;
    auto& type = parameter (processor, "type");
    // 6.4 lies above the range, so it is limited to 6 and sent as 1.0. The type parameter has to
    // reach the base and channel filters, modtype the modulator.
    type.setValueNotifyingHost (type.convertTo0to1 (6.4f));
    auto& modType = parameter (processor, "modtype");
    modType.setValueNotifyingHost (modType.convertTo0to1 (2.0f));

    tarsik::BiquadCascade base, left, modulator;
    processor.copyFilterCascades (base, left, modulator);
    EXPECT_EQ (base.getType(), tarsik::BiquadType::lowPass);
    EXPECT_EQ (left.getType(), tarsik::BiquadType::lowPass);
    EXPECT_EQ (modulator.getType(), tarsik::BiquadType::bandPass);
}

TEST (Processor, FrequencyWithFrequencyDestinationPutsTheChannelFiltersWhereTheEnvelopeHoldsThem)
{
    DynamicEqAudioProcessor processor;
    auto& frequency = parameter (processor, "frequency");
    frequency.setValueNotifyingHost (frequency.convertTo0to1 (1000.0f));

    // No audio yet: the envelope is at 0, which with a minimum of 0 % gives the floor.
    tarsik::BiquadCascade base, left, modulator;
    processor.copyFilterCascades (base, left, modulator);
    EXPECT_NEAR (base.getFrequency(), 1000.0, 0.01);
    // With the minimum at 0 % and the envelope at 0 the sweep comes to 0 Hz, which is then limited
    // to the bottom of the range, 20 Hz. The base filter keeps the user's 1000 Hz.
    EXPECT_NEAR (left.getFrequency(), 20.0, 0.01);

    // A minimum of 100 % leaves the envelope nothing to move.
    auto& minimum = parameter (processor, "modminimum");
    minimum.setValueNotifyingHost (minimum.convertTo0to1 (100.0f));
    processor.copyFilterCascades (base, left, modulator);
    EXPECT_NEAR (left.getFrequency(), 1000.0, 0.01);
    // The minimum goes back to 0 % before the destination changes. Left at 100 %, it would hold
    // the filters at 1000 Hz by itself and the next check would prove nothing about the
    // destination.
    minimum.setValueNotifyingHost (minimum.convertTo0to1 (0.0f));

    // Another destination hands the user's frequency back to the channel filters.
    auto& destination = parameter (processor, "moddestination");
    destination.setValueNotifyingHost (destination.convertTo0to1 (1.0f));
    processor.copyFilterCascades (base, left, modulator);
    EXPECT_NEAR (left.getFrequency(), 1000.0, 0.01);

    // With the envelope now on Q, a frequency change goes straight to the channel filters instead
    // of being held at the floor.
    frequency.setValueNotifyingHost (frequency.convertTo0to1 (2000.0f));
    processor.copyFilterCascades (base, left, modulator);
    EXPECT_NEAR (left.getFrequency(), 2000.0, 0.01);
}

TEST (Processor, PrepareToPlayDesignsAtTheNewRate)
{
    DynamicEqAudioProcessor processor;
    processor.prepareToPlay (96000.0, 256);

    tarsik::BiquadCascade base, left, modulator;
    processor.copyFilterCascades (base, left, modulator);
    EXPECT_DOUBLE_EQ (base.sampleRate, 96000.0);
    EXPECT_DOUBLE_EQ (left.sections[1].getSampleRate(), 96000.0);
    EXPECT_DOUBLE_EQ (modulator.design.getSampleRate(), 96000.0);
    EXPECT_DOUBLE_EQ (processor.getCurrentSampleRate(), 96000.0);
    // The analyser has to follow the new rate too: 96000 / 2048 gives bins of 46.875 Hz.
    EXPECT_DOUBLE_EQ (processor.getAnalyser().getBinWidth(), 96000.0 / 2048.0);
}

//==============================================================================
using CS = juce::AudioChannelSet;

// Plain data: the cases outlive JUCE's leak counters, so the channel sets are made in the test.
using MakeChannelSet = CS (*)();

// The channel sets are held as functions and called inside the test body. description serves as
// the failure text and, stripped of punctuation, as the test's name.
struct LayoutCase
{
    const char* description;
    MakeChannelSet input, output, sidechain;
    bool supported;
};

void PrintTo (const LayoutCase& c, std::ostream* os)
{
    *os << c.description;
}

class BusLayouts : public ::testing::TestWithParam<LayoutCase> {};

TEST_P (BusLayouts, FollowTheMainBusRule)
{
    DynamicEqAudioProcessor processor;
    const auto& c = GetParam();

    juce::AudioProcessor::BusesLayout layout;
    // The order is fixed by the processor's buses: main input first, sidechain second.
    layout.inputBuses = { c.input(), c.sidechain() };
    layout.outputBuses = { c.output() };

    EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.supported) << c.description;
}

// discreteChannels takes an argument and so does not fit MakeChannelSet. The wrapper gives a set
// with as many channels as stereo but other channel types, which shows that matching counts are
// not enough.
CS twoDiscreteChannels() { return CS::discreteChannels (2); }

// Main input and output must be the same set, mono or stereo; the sidechain may be mono, stereo or
// disabled. The lambda at the end keeps letters and digits because GoogleTest accepts no spaces or
// dots in names: "5.1" becomes "51". The stripped names must stay unique.
INSTANTIATE_TEST_SUITE_P (Processor, BusLayouts, ::testing::Values (
    LayoutCase { "stereo", &CS::stereo, &CS::stereo, &CS::mono, true },
    LayoutCase { "mono", &CS::mono, &CS::mono, &CS::mono, true },
    LayoutCase { "stereo without sidechain", &CS::stereo, &CS::stereo, &CS::disabled, true },
    LayoutCase { "mono with stereo sidechain", &CS::mono, &CS::mono, &CS::stereo, true },
    LayoutCase { "mono in, stereo out", &CS::mono, &CS::stereo, &CS::mono, false },
    LayoutCase { "stereo in, mono out", &CS::stereo, &CS::mono, &CS::mono, false },
    LayoutCase { "LCR", &CS::createLCR, &CS::createLCR, &CS::mono, false },
    LayoutCase { "quadraphonic", &CS::quadraphonic, &CS::quadraphonic, &CS::mono, false },
    LayoutCase { "5.1", &CS::create5point1, &CS::create5point1, &CS::mono, false },
    LayoutCase { "disabled main", &CS::disabled, &CS::disabled, &CS::mono, false },
    LayoutCase { "two discrete channels against stereo", &twoDiscreteChannels, &CS::stereo, &CS::mono, false }),
    [] (const auto& testInfo) { return juce::String (testInfo.param.description).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789").toStdString(); });

TEST (Processor, BusesAreNamedAndLaidOutByDefault)
{
    DynamicEqAudioProcessor processor;
    // These counts are asserted because getBus returns null for a bus that does not exist, and the
    // lines below dereference its result.
    ASSERT_EQ (processor.getBusCount (true), 2);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (true, 1)->getName(), "Sidechain");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getBus (true, 0)->getDefaultLayout(), CS::stereo());
    EXPECT_EQ (processor.getBus (true, 1)->getDefaultLayout(), CS::mono());
    EXPECT_EQ (processor.getBus (false, 0)->getDefaultLayout(), CS::stereo());
    EXPECT_TRUE (processor.getBus (true, 1)->isEnabled());
}

TEST (Processor, IdentityAndMidiFlags)
{
    DynamicEqAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "Zorv");
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_GE (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getParameterState().state.getType().toString(), "zorv");
    EXPECT_EQ (processor.getParameterState().state.getProperty ("version").toString(), "1.6.0");
}

// Has no expectations of its own: it passes if fifty rounds of building, preparing, running one
// block and destroying go through without a crash or an exception.
TEST (Processor, ManyInstancesComeAndGo)
{
    for (int i = 0; i < 50; ++i)
    {
        auto processor = std::make_unique<DynamicEqAudioProcessor>();
        processor->prepareToPlay (48000.0, 64);
        // Three channels carry the default layout in one buffer: the stereo main input in 0 and 1,
        // the mono sidechain in 2.
        juce::AudioBuffer<float> buffer (3, 64);
        buffer.clear();
        juce::MidiBuffer midi;
        processor->processBlock (buffer, midi);
    }
}
} // namespace
