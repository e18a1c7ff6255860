/*
 * Gives a control real parameters to bind to, plays mouse events into it and looks at both
 * results, the parameter traffic and the pixels. A test built on the fixture attaches a control to
 * the processor's state, then calls the control's mouse handlers with hand-made events. What the
 * control writes reaches the processor's listeners, where gesture begins, gesture ends and value
 * changes are tallied by parameter ID. Appearance is checked separately, by rendering the
 * component into an image and searching that for a colour.
 */
#pragma once

#include "tests/kit/controls/ThemeTestSupport.h"
#include "tests/support/UserInput.h"

#include "kit/controls/ClassicTheme.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <map>

namespace zorv::test
{
/** A small processor whose parameter state the controls bind to. */
class ControlsTestProcessor : public juce::AudioProcessor
{
public:
    ControlsTestProcessor() : state (*this, nullptr, "controls", createLayout()) {}

    // The skew of 0.45 widens the low end: 0.707 sits at ((0.707 - 0.1) / 14.9)^0.45, about 0.237
    // of the travel, where a linear range would give about 0.041.
    static juce::NormalisableRange<float> qRange() { return { 0.1f, 15.0f, 0.0f, 0.45f }; }
    // With a skew of 0.25 the middle of the travel is 20 + 19980 * 0.5^4, about 1269 Hz.
    static juce::NormalisableRange<float> frequencyRange() { return { 20.0f, 20000.0f, 0.0f, 0.25f }; }

    const juce::String getName() const override { return "controls"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    // The lookup gives null for an unknown ID and the result is dereferenced at once, so the ID
    // must be one that createLayout() adds.
    juce::RangedAudioParameter& parameter (const juce::String& id) { return *state.getParameter (id); }
    float normalised (const juce::String& id) { return parameter (id).getValue(); }
    // Reads the value in the parameter's own units, unlike normalised(); for a choice this is the
    // index as a float.
    float value (const juce::String& id) { return state.getRawParameterValue (id)->load(); }
    // Listeners are notified, so this counts in GestureCounter::valueChanges(), but it opens no
    // gesture and leaves gestures() as it was.
    void setNormalised (const juce::String& id, float v) { parameter (id).setValueNotifyingHost (v); }
    // Takes real units or a choice index: 60 for "maximum" becomes 0.6, and index 3 of the seven
    // "type" choices becomes 3 / 6 = 0.5.
    void setValue (const juce::String& id, float v) { setNormalised (id, parameter (id).convertTo0to1 (v)); }

    juce::AudioProcessorValueTreeState state;

private:
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
    {
        using Float = juce::AudioParameterFloat;
        using Choice = juce::AudioParameterChoice;
        using Attributes = juce::AudioParameterFloatAttributes;

        auto decimals = [] (int places, juce::String suffix)
        {
            // The captures are copies because the parameter keeps this function long after
            // decimals() has returned.
            return Attributes().withStringFromValueFunction ([places, suffix] (float v, int)
            {
                // Zero places goes through rounding to an integer, so 4999.6 with the suffix " Hz"
                // reads "5000 Hz"; three places show 0.707 as "0.707".
                return (places > 0 ? juce::String (v, places) : juce::String (juce::roundToInt (v))) + suffix;
            });
        };

        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        layout.add (std::make_unique<Float> (juce::ParameterID { "q", 1 }, "Q", qRange(), 0.707f, decimals (3, {})));
        layout.add (std::make_unique<Float> (juce::ParameterID { "frequency", 1 }, "Frequency", frequencyRange(),
                                             5000.0f, decimals (0, " Hz")));
        layout.add (std::make_unique<Float> (juce::ParameterID { "minimum", 1 }, "Minimum",
                                             juce::NormalisableRange<float> { 0.0f, 100.0f }, 20.0f, decimals (0, "%")));
        layout.add (std::make_unique<Float> (juce::ParameterID { "maximum", 1 }, "Maximum",
                                             juce::NormalisableRange<float> { 0.0f, 100.0f }, 60.0f, decimals (0, "%")));
        // The last argument is a zero-based index, so the default here is "PK".
        layout.add (std::make_unique<Choice> (juce::ParameterID { "type", 1 }, "Type",
                                              juce::StringArray { "HP", "LS", "BP", "PK", "BR", "HS", "LP" }, 3));
        layout.add (std::make_unique<Choice> (juce::ParameterID { "midside", 1 }, "Mid/Side",
                                              juce::StringArray { "Mid", "Side", "All", "L", "R" }, 3));
        layout.add (std::make_unique<Choice> (juce::ParameterID { "enable", 1 }, "Enable",
                                              juce::StringArray { "Off", "On" }, 1));
        layout.add (std::make_unique<Choice> (juce::ParameterID { "modpreview", 1 }, "Preview",
                                              juce::StringArray { "Off", "On" }, 0));
        return layout;
    }
};

/** Counts change gestures and value changes per parameter as the host sees them. */
struct GestureCounter : juce::AudioProcessorListener
{
    // Registers for the object's whole life, so the processor must outlive the counter.
    explicit GestureCounter (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~GestureCounter() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { ++changes[id (index)]; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { ++begins[id (index)]; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ++ends[id (index)]; }

    // Gives the number of completed gestures, or -1 while begins and ends disagree: two begins and
    // one end give -1. Totals alone are compared, not the order in which they came.
    int gestures (const juce::String& parameterId) const
    {
        const auto begun = count (begins, parameterId);
        return begun == count (ends, parameterId) ? begun : -1;
    }

    int valueChanges (const juce::String& parameterId) const { return count (changes, parameterId); }

    // Call this between gestures. If one is still open, its later end is counted without a begin
    // and gestures() returns -1.
    void reset() { begins.clear(); ends.clear(); changes.clear(); }

private:
    // An index out of range or a parameter without an ID yields the empty string, so such events
    // are tallied under that key.
    juce::String id (int index) const
    {
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (processor.getParameters()[index]))
            return withId->paramID;

        return {};
    }

    // Looks up without inserting, which keeps the callers const; a parameter that has had no event
    // counts as 0.
    static int count (const std::map<juce::String, int>& m, const juce::String& key)
    {
        const auto it = m.find (key);
        return it != m.end() ? it->second : 0;
    }

    juce::AudioProcessor& processor;
    std::map<juce::String, int> begins, ends, changes;
};

/** The classic theme as default look-and-feel, a test processor and its gesture counter. */
struct ControlsFixture : ::testing::Test
{
    ControlsFixture() { tovi::compat::setDefaultLookAndFeel (&theme); }
    // Runs before the members are destroyed, so the default no longer points at the theme when it
    // goes.
    ~ControlsFixture() override { tovi::compat::setDefaultLookAndFeel (nullptr); }

    tovi::ClassicTheme theme;
    ControlsTestProcessor processor;
    // Declared after the processor so that it is destroyed first and can still remove itself as a
    // listener.
    GestureCounter gestures { processor };
};

/** Mouse events built by hand and sent straight to a component's handlers. */
struct Mouse
{
    // Positions are relative to the target, which is both the event's component and its
    // originator. The event and its mouse-down share one timestamp, so no time appears to pass
    // while the button is held.
    static juce::MouseEvent event (juce::Component& target, juce::Point<float> position, juce::ModifierKeys mods,
                                   juce::Point<float> downPosition, int clicks = 1, bool dragged = false)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &target, &target, now, downPosition, now, clicks, dragged);
    }

    static juce::ModifierKeys left() { return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier); }
    static juce::ModifierKeys right() { return juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier); }

    // Sends no release, so a gesture that the control begins on mouse-down may stay open
    // afterwards.
    static void press (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods = left())
    {
        c.mouseDown (event (c, at, mods, at));
    }

    static void click (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods = left())
    {
        press (c, at, mods);
        // The release carries the button's modifier too, as JUCE does for a real mouse-up, so
        // handlers can tell which button was let go.
        c.mouseUp (event (c, at, mods, at));
    }

    /** Presses, drags in two steps and releases; `between` runs after every event. */
    static void drag (juce::Component& c, juce::Point<float> from, juce::Point<float> to,
                      const std::function<void()>& between = [] {})
    {
        c.mouseDown (event (c, from, left(), from));
        between();
        // The first step stops halfway: from (10, 50) to (10, 10) it reports (10, 30). The down
        // position stays at the start in both steps, so distances measured from the press add up
        // to the full drag.
        c.mouseDrag (event (c, (from + to) / 2.0f, left(), from, 1, true));
        between();
        c.mouseDrag (event (c, to, left(), from, 1, true));
        between();
        c.mouseUp (event (c, to, left(), from, 1, true));
        between();
    }

    /** Delivers pending messages, as the message loop does between two mouse events. */
    static void deliverMessages()
    {
        // A failed delivery is recorded without ending the test. The signature suits the `between`
        // argument of drag().
        EXPECT_TRUE (zorv::test::runPostedMessages());
    }

    static void doubleClick (juce::Component& c, juce::Point<float> at)
    {
        // Sends the double-click callback alone, without the presses and releases that surround it
        // in real use.
        c.mouseDoubleClick (event (c, at, left(), at, 2));
    }
};

/** Paints a component and its children into an image. */
inline juce::Image paintComponent (juce::Component& component)
{
    // At least one pixel each way keeps the image valid for a component without a size. It starts
    // out transparent, so unpainted pixels can be told from painted ones.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);
    juce::Graphics g (image);
    // The flag ignores the component's own alpha level, so colours arrive at full strength.
    component.paintEntireComponent (g, true);
    return image;
}

/** Whether any pixel of the area has (about) the colour. */
inline bool areaContains (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 8)
{
    // Keeps the pixel reads within the image; an area wholly outside becomes empty and gives
    // false.
    area = area.getIntersection (image.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (pixelIs (image, x, y, colour, tolerance))
                return true;

    return false;
}

/** The smallest rectangle holding every pixel of (about) the colour. */
inline juce::Rectangle<int> boundsOfColour (const juce::Image& image, juce::Colour colour, int tolerance = 8)
{
    // Stays empty if no pixel matches.
    juce::Rectangle<int> found;
    bool any = false;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (pixelIs (image, x, y, colour, tolerance))
            {
                const juce::Rectangle<int> pixel (x, y, 1, 1);
                // Matches need not touch: pixels (3, 4) and (7, 5) give a 5 by 2 rectangle at (3,
                // 4), so one stray match stretches the result.
                found = any ? found.getUnion (pixel) : pixel;
                any = true;
            }

    return found;
}
} // namespace zorv::test
