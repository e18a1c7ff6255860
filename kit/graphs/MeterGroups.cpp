/*
 * Arranges stereo level meters with optional readouts of their maxima, and sets an input and an
 * output group either side of a tick scale. Whether a readout has a parent decides if it is laid
 * out and painted, so options are applied once, when the constructor adds the children. A click on
 * a readout calls its group's onReset; inside the input and output pair that is forwarded to the
 * pair's own onReset, which clears both sources. Source pointers may be null throughout.
 */
#include "kit/graphs/MeterGroups.h"

#include "kit/controls/JuceCompat.h"

namespace tovi
{
// Builds the column from top to bottom: first, second, then main. The box refers to the components
// without owning them, so they must outlive its layout.
juce::FlexBox makeLabelledColumn (juce::Component& main, juce::Component& first, juce::Component& second)
{
    juce::FlexBox box;
    box.flexDirection = juce::FlexBox::Direction::column;

    auto anyReadout = false;

    for (auto* readout : { &first, &second })
        if (readout->getParentComponent() != nullptr)
        {
            // Readouts may shrink but not grow, so the meter takes all spare height.
            box.items.add (juce::FlexItem (*readout).withHeight (15.0f).withFlex (0.0f, 1.0f));
            anyReadout = true;
        }

    auto meterItem = juce::FlexItem (main).withFlex (1.0f, 1.0f);

    // The 8 pixels are above the meter. With two readouts in a height of 200, the meter gets 200 -
    // 30 - 8 = 162.
    if (anyReadout)
        meterItem = meterItem.withMargin (juce::FlexItem::Margin (8.0f, 0.0f, 0.0f, 0.0f));

    box.items.add (meterItem);
    return box;
}

namespace temp
{
namespace
{
    ChannelLevelSource* leftOf (StereoLevelSource* s) noexcept  { return s != nullptr ? &s->left : nullptr; }
    ChannelLevelSource* rightOf (StereoLevelSource* s) noexcept { return s != nullptr ? &s->right : nullptr; }
    // The pair passes a pointer to two adjacent sources, input at 0 and output at 1. Testing for
    // null first avoids arithmetic on a null pointer.
    StereoLevelSource* sourceAt (StereoLevelSource* s, int index) noexcept { return s != nullptr ? s + index : nullptr; }
}

//==============================================================================
StereoLevelMeters::StereoLevelMeters (StereoLevelSource* source, Options o)
    : onReset ([this] { leftMeter.resetMaxima(); rightMeter.resetMaxima(); }),
      options (o),
      leftMeter (leftOf (source), o.meter),
      rightMeter (rightOf (source), o.meter),
      leftPeakValue (&leftMeter, 0),
      rightPeakValue (&rightMeter, 0),
      leftRmsValue (&leftMeter, 1),
      rightRmsValue (&rightMeter, 1)
{
    setOpaque (true);
    addAndMakeVisible (leftMeter);
    addAndMakeVisible (rightMeter);

    leftPeakValue.setTooltip ("Max Peak Value: Click to reset");
    rightPeakValue.setTooltip ("Max Peak Value: Click to reset");
    leftRmsValue.setTooltip ("Max RMS Value: Click to reset");
    rightRmsValue.setTooltip ("Max RMS Value: Click to reset");
    setTooltips ("Meter L: The left channel's levels", "Meter R: The right channel's levels");

    // A readout that is not set up here has no parent, which is how resized and paint know to
    // leave it out.
    if (options.showPeakValues)
    {
        setUpReadout (leftPeakValue);
        setUpReadout (rightPeakValue);
    }

    if (options.showRmsValues)
    {
        setUpReadout (leftRmsValue);
        setUpReadout (rightRmsValue);
    }

    lookAndFeelChanged();
}

void StereoLevelMeters::setUpReadout (LevelMeterPeakValue& readout)
{
    addAndMakeVisible (readout);

    // A click may delete this group (its owner rebuilds on reset): call through a safe pointer.
    readout.onClick = [safeThis = juce::Component::SafePointer<StereoLevelMeters> (this)]
    {
        // The owner may replace or empty onReset, so it is looked up at the click. Nothing may
        // follow the call, since the group can be gone by then.
        if (safeThis != nullptr && safeThis->onReset)
            safeThis->onReset();
    };

    readout.setFont (compat::makeFont (7.2f));
}

void StereoLevelMeters::setTooltips (const juce::String& left, const juce::String& right)
{
    leftMeter.setTooltip (left);
    rightMeter.setTooltip (right);
}

void StereoLevelMeters::lookAndFeelChanged()
{
    // setColour stores a fixed colour in each label, so it has to be looked up again when the
    // look-and-feel or the parent changes. Only the peak readouts are highlighted.
    const auto highlighted = findColour (ColourIds::highlightedTextColourId);
    leftPeakValue.setColour (juce::Label::textColourId, highlighted);
    rightPeakValue.setColour (juce::Label::textColourId, highlighted);
}

void StereoLevelMeters::parentHierarchyChanged()
{
    // JUCE 7 sends no look-and-feel change when the group gains a parent.
    lookAndFeelChanged();
}

void StereoLevelMeters::paint (juce::Graphics& g)
{
    // The meter's own background fills the gap between the columns and the margin above the
    // meters, so they blend in with the meters.
    g.fillAll (leftMeter.findColour (leftMeter.getBackgroundColourId()));

    g.setColour (findColour (options.backgroundReadouts ? ColourIds::backgroundColourId : ColourIds::panelColourId));

    for (auto* readout : { &leftPeakValue, &rightPeakValue, &leftRmsValue, &rightRmsValue })
        if (readout->getParentComponent() == this)
            g.fillRect (readout->getBounds());
}

void StereoLevelMeters::resized()
{
    // Both columns must stay alive until performLayout, because the row's items refer to them
    // rather than copy them.
    auto leftColumn = makeLabelledColumn (leftMeter, leftPeakValue, leftRmsValue);
    auto rightColumn = makeLabelledColumn (rightMeter, rightPeakValue, rightRmsValue);

    juce::FlexBox row;
    row.flexDirection = juce::FlexBox::Direction::row;
    row.items.add (juce::FlexItem (leftColumn).withFlex (1.0f).withHeight ((float) getHeight()));
    // An empty item of fixed width keeps one pixel between the columns: a width of 101 gives two
    // columns of 50.
    row.items.add (juce::FlexItem().withWidth (1.0f).withFlex (0.0f));
    row.items.add (juce::FlexItem (rightColumn).withFlex (1.0f).withHeight ((float) getHeight()));
    row.performLayout (getLocalBounds());
}

//==============================================================================
namespace
{
    StereoLevelMeters::Options metersOf (const InputOutputMeters::Options& o) { return o.meters; }
}

InputOutputMeters::InputOutputMeters (StereoLevelSource* s, const Options& o)
    : onReset ([this]
      {
          // Both sources are cleared whichever group was clicked. With a null pointer sourceAt
          // returns null twice and nothing happens.
          for (int i = 0; i < 2; ++i)
              if (auto* source = sourceAt (sources, i))
              {
                  source->left.resetMaxima();
                  source->right.resetMaxima();
              }
      }),
      sources (s),
      inputMeters (sourceAt (s, 0), metersOf (o)),
      ticks (&inputMeters.getRightMeter()),
      outputMeters (sourceAt (s, 1), metersOf (o)),
      options (o)
{
    ticks.setMode (2);
    addAndMakeVisible (inputMeters);
    addAndMakeVisible (ticks);
    addAndMakeVisible (outputMeters);
    setOpaque (true);

    // This replaces the default handler, which would reset only the clicked group's two meters.
    // The inner onReset is the pair's, read at the click, so a handler assigned later by the owner
    // takes effect.
    for (auto* group : { &inputMeters, &outputMeters })
        group->onReset = [this]
        {
            if (onReset)
                onReset();
        };

    inputMeters.setTooltips ("Meter L: The left channel's levels at the input", "Meter R: The right channel's levels at the input");
    outputMeters.setTooltips ("Meter L: The left channel's levels at the output", "Meter R: The right channel's levels at the output");

    const std::pair<tovi::Label*, const char*> captions[] = {
        { &peakCaption, "Peak" }, { &rmsCaption, "RMS" }, { &inCaption, "In" }, { &outCaption, "Out" },
        { &inLeftCaption, "L" }, { &inRightCaption, "R" }, { &outLeftCaption, "L" }, { &outRightCaption, "R" }
    };

    for (const auto& [caption, text] : captions)
    {
        // All captions are added whatever the options say. Those that resized gives no bounds keep
        // an empty size and do not show.
        addAndMakeVisible (*caption);
        caption->setText (text, juce::dontSendNotification);
        caption->setJustificationType (juce::Justification::centred);
    }
}

tovi::Label& InputOutputMeters::getCaption (Caption which) noexcept
{
    switch (which)
    {
        case Caption::peak:     return peakCaption;
        case Caption::rms:      return rmsCaption;
        case Caption::in:       return inCaption;
        case Caption::out:      return outCaption;
        case Caption::inLeft:   return inLeftCaption;
        case Caption::inRight:  return inRightCaption;
        case Caption::outLeft:  return outLeftCaption;
        // The last case leaves the switch for the final return, so every path yields a valid
        // reference.
        case Caption::outRight: break;
    }

    return outRightCaption;
}

void InputOutputMeters::paint (juce::Graphics& g)
{
    g.fillAll (findColour (options.backgroundGroup ? ColourIds::backgroundColourId : ColourIds::panelColourId));
}

void InputOutputMeters::resized()
{
    // Ten pixels are kept free on each side. For 300 x 200 with channel labels, cw is 280, ch 180,
    // mh 150 and gw (280 - 55) / 2 = 112; the 55 covers the 45 pixel scale and 5 on either side.
    const auto cw = getWidth() >= 21 ? getWidth() - 20 : 0;
    const auto ch = getHeight() >= 21 ? getHeight() - 20 : 0;
    const auto lh = options.showChannelLabels ? 15 : 0;
    const auto mh = juce::jmax (0, ch - 2 * lh);
    const auto gw = juce::jmax (0, (cw - 55) / 2);

    // This comes first because setting the bounds lays out the group, and the scale below is
    // placed by its right meter.
    inputMeters.setBounds (10, 10, gw, juce::jmax (0, mh - 5));

    // The meter's bounds are relative to its group and are converted to this component's
    // coordinates.
    const auto r = getLocalArea (&inputMeters, inputMeters.getRightMeter().getBounds());
    // The scale reaches 10 pixels beyond the meter at both ends.
    ticks.setBounds (r.getRight() + 5, r.getY() - 10, 45, juce::jmax (0, r.getHeight() + 20));

    // The group is aligned to the right border: 280 - 112 + 10 = 178, ending at 290 of 300. An odd
    // pixel goes to the gap beside the scale.
    outputMeters.setBounds (cw - gw + 10, inputMeters.getY(), inputMeters.getWidth(), inputMeters.getHeight());
    const auto ox = outputMeters.getX();

    if (options.showChannelLabels)
    {
        // A quarter of the meter width is one channel: qw is 56 in the example, so "L" starts at
        // 10 and "R" at 66, each 56 wide.
        const auto qw = (cw - 55) / 4;
        const auto lw = qw < gw ? gw - qw : 0;
        auto y = mh + 10;
        inLeftCaption.setBounds (10, y, lw, 15);
        inRightCaption.setBounds (qw + 10, y, lw, 15);
        outLeftCaption.setBounds (ox, y, lw, 15);
        outRightCaption.setBounds (qw + ox, y, lw, 15);

        // The second caption row sits directly below the first, from 175 to 190, which ends at the
        // lower border.
        y = mh + 25;
        inCaption.setBounds (10, y, gw, 15);
        outCaption.setBounds (ox, y, gw, 15);
    }

    auto y = 10;
    const auto tx = ticks.getX(), tw = ticks.getWidth();

    // The captions stand beside the readouts and follow the order of makeLabelledColumn: RMS is at
    // 25 below the peak row, or moves up to 10 when peaks are off.
    if (options.meters.showPeakValues)
    {
        peakCaption.setBounds (tx, 10, tw, 15);
        y = 25;
    }

    if (options.meters.showRmsValues)
        rmsCaption.setBounds (tx, y, tw, 15);
}
} // namespace temp
} // namespace tovi
