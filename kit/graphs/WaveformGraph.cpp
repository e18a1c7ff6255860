/*
 * Records peak levels in ring buffers and draws them as a sweep. push folds samples into one peak
 * per column, applies gain and release, and stores decibels at the write index, while the source's
 * methods guard the traces with its lock. A timer repaints the graph, and paintOverChildren copies
 * each trace under the lock and draws from the copy after releasing it. Traces must be added
 * before prepare and before the graph's resized, which give the existing ones their rate, width
 * and cached style; without a width, push stores nothing.
 */
#include "kit/graphs/WaveformGraph.h"

#include "kit/graphs/MeterDrawing.h"

#include <cmath>
#include <limits>

namespace tovi
{
namespace
{
    // Marks a column not yet written. yForDecibels puts it at the full height, so a filled trace
    // shows no bar there.
    constexpr float cleared = -std::numeric_limits<float>::infinity();
}

//==============================================================================
WaveformGraphSource::Trace::Trace (int id, int mode, float ms)
    : colourId (id), drawMode (mode), releaseMs (ms), releaseOn (ms > 0.0f) {}

// The id of -1 marks a fixed colour; getTraceStyle looks up only ids from 0 upwards.
WaveformGraphSource::Trace::Trace (juce::Colour c, int mode, float ms)
    : colour (c.getARGB()), colourId (-1), drawMode (mode), releaseMs (ms), releaseOn (ms > 0.0f) {}

void WaveformGraphSource::Trace::setWidth (int w)
{
    w = juce::jmax (0, w);

    // An unchanged width keeps the history. A new one starts over, because the old columns stood
    // for another length of time.
    if (w != width)
    {
        width = w;
        values.clearQuick();
        values.insertMultiple (0, cleared, w);
        writeIndex = 0;
        sampleCounter = 0;
        blockMax = 0.0f;
        releaseState = 0.0f;
    }

    // updateDecimation divides by the width.
    if (w > 0)
        updateDecimation();
}

void WaveformGraphSource::Trace::updateDecimation() noexcept
{
    // 10 seconds at 48000 Hz over 480 columns make 1000 samples per column. Fractions are dropped:
    // 3 seconds at 44100 Hz over 400 columns give 330.75, hence 330.
    const auto samples = (double) durationSeconds * sampleRate / width;
    decimation = std::isfinite (samples) ? (int) juce::jlimit (0.0, (double) std::numeric_limits<int>::max(), samples) : 0;

    // Without a decimation push writes a column per sample, so the release counts columns of
    // one sample. Without a rate it has no time to fall over: none.
    const auto samplesPerColumn = juce::jmax (1, decimation);
    // The factor per column that leaves 1% of a drop after releaseMs. At 48000 Hz and 1000 samples
    // per column there are 48 columns a second, so 100 ms spans 4.8 columns and the factor is
    // 0.01^(1/4.8), about 0.383.
    releaseCoefficient = sampleRate > 0.0 && releaseMs > 0.0f
                           ? (float) std::pow (0.01, 1.0 / (releaseMs * 0.001 * (sampleRate / samplesPerColumn)))
                           : 0.0f;
}

void WaveformGraphSource::Trace::setSampleRate (double newSampleRate, float newDurationSeconds)
{
    sampleRate = newSampleRate > 0.0 && std::isfinite (newSampleRate) ? newSampleRate : 0.0;
    durationSeconds = newDurationSeconds > 0.0f && std::isfinite (newDurationSeconds) ? newDurationSeconds : 0.0f;
    // Passing the same width keeps the history and only works out the decimation and release
    // again.
    setWidth (width);
}

float WaveformGraphSource::Trace::release (float d) noexcept
{
    if (releaseOn)
    {
        // Rises pass at once and falls are slowed. With a state of 1.0, an input of 0.2 and a
        // coefficient of 0.5 the result is 0.6. This works on linear levels, before the conversion
        // to decibels.
        if (releaseState > d)
            d = d + (releaseState - d) * releaseCoefficient;

        releaseState = d;
    }

    return d;
}

void WaveformGraphSource::Trace::push (const juce::dsp::AudioBlock<float>& block, float gain) noexcept
{
    const auto numChannels = block.getNumChannels();

    // The size test backs the unchecked writes below: writeIndex stays under width, so values must
    // hold exactly that many columns.
    if (width <= 0 || numChannels == 0 || values.size() != width)
        return;

    const auto* first = block.getChannelPointer (0);
    // A mono block compares its one channel with itself. Channels after the second are not read.
    const auto* second = block.getChannelPointer (numChannels > 1 ? 1 : 0);

    for (size_t i = 0; i < block.getNumSamples(); ++i)
    {
        const auto s = juce::jmax (std::abs (first[i]), std::abs (second[i]));

        if (s > blockMax)   // also keeps a NaN sample out of the column
            blockMax = s;

        // The counter and blockMax outlive the call, so a column can span several blocks. A
        // decimation of 0 or 1 completes a column at every sample.
        if (++sampleCounter < decimation)
            continue;

        // The gain applies to the whole column's peak, so a column spanning two blocks takes the
        // gain of the block that completes it.
        const auto d = release (blockMax * gain);
        values.setUnchecked (writeIndex, (float) meterdrawing::decibelsFloored (d));

        if (++writeIndex >= width)
            writeIndex = 0;

        sampleCounter = 0;
        blockMax = 0.0f;
    }
}

// Overwrites the column at the write index without moving on, so the next column that push
// completes replaces it. The release state does advance.
void WaveformGraphSource::Trace::setCurrentValue (float level) noexcept
{
    if (! juce::isPositiveAndBelow (writeIndex, values.size()))
        return;

    values.setUnchecked (writeIndex, (float) meterdrawing::decibelsFloored (release (level)));
}

// Keeps width, rate and release settings, so push can carry on straight away.
void WaveformGraphSource::Trace::clear() noexcept
{
    values.fill (cleared);
    writeIndex = 0;
    sampleCounter = 0;
    blockMax = 0.0f;
    releaseState = 0.0f;
}

//==============================================================================
void WaveformGraphSource::addTrace (int colourId, int drawMode, float releaseMs)
{
    // Adding may move the array's storage, so it must not happen while push holds a reference into
    // it.
    const juce::ScopedLock sl (lock);
    traces.add (Trace (colourId, drawMode, releaseMs));
}

void WaveformGraphSource::addTrace (juce::Colour colour, int drawMode, float releaseMs)
{
    const juce::ScopedLock sl (lock);
    traces.add (Trace (colour, drawMode, releaseMs));
}

void WaveformGraphSource::prepare (double sampleRate, float durationSeconds)
{
    const juce::ScopedLock sl (lock);

    for (auto& trace : traces)
        trace.setSampleRate (sampleRate, durationSeconds);
}

void WaveformGraphSource::setWidth (int width)
{
    const juce::ScopedLock sl (lock);

    for (auto& trace : traces)
        trace.setWidth (width);
}

void WaveformGraphSource::push (int traceIndex, const juce::dsp::AudioBlock<float>& block, float gain)
{
    const juce::ScopedLock sl (lock);

    if (juce::isPositiveAndBelow (traceIndex, traces.size()))
        traces.getReference (traceIndex).push (block, gain);
}

WaveformGraphSource::Trace::Snapshot WaveformGraphSource::getSnapshot (int traceIndex) const
{
    const juce::ScopedLock sl (lock);
    // Copies the values while the lock is held; the caller can then read them as long as it likes
    // without holding up push.
    return juce::isPositiveAndBelow (traceIndex, traces.size()) ? traces.getReference (traceIndex).getSnapshot()
                                                                : Trace::Snapshot {};
}

int WaveformGraphSource::getNumTraces() const
{
    const juce::ScopedLock sl (lock);
    return traces.size();
}

int WaveformGraphSource::getDecimation (int traceIndex) const
{
    const juce::ScopedLock sl (lock);
    return juce::isPositiveAndBelow (traceIndex, traces.size()) ? traces.getReference (traceIndex).decimation : 0;
}

WaveformGraphSource::Style WaveformGraphSource::getTraceStyle (int traceIndex, const WaveformGraph& graph) const
{
    const juce::ScopedLock sl (lock);

    if (! juce::isPositiveAndBelow (traceIndex, traces.size()))
        return {};

    const auto& trace = traces.getReference (traceIndex);
    return { trace.drawMode, trace.colourId >= 0 ? graph.findColour (trace.colourId) : juce::Colour (trace.colour) };
}

//==============================================================================
WaveformGraph::WaveformGraph (WaveformGraphSource* s) : source (s)
{
    // The grid is painted into an image and reused until the background itself is repainted, so
    // the timer's repaints mostly cost just the traces.
    background.setOpaque (true);
    background.setBufferedToImage (true);
    startTimer (33);
    setOpaque (true);
    addAndMakeVisible (background);
}

WaveformGraph::~WaveformGraph()
{
    stopTimer();
}

void WaveformGraph::setTooltip (const juce::String& newTooltip)
{
    juce::SettableTooltipClient::setTooltip (newTooltip);
    // The background covers the whole graph and is what the mouse finds, so it needs the tooltip
    // as well.
    background.setTooltip (newTooltip);
}

int WaveformGraph::yForDecibels (float dB, int height) const noexcept
{
    if (dB > range.end)
        return 0;

    // Negated so that NaN also ends up at the bottom, together with cleared columns.
    if (! (dB >= range.start))
        return height;

    // With the range of -39 to 8 and a height of 470, each decibel takes 10 pixels: 0 dB lies at
    // 80 and -6 dB at 140.
    return juce::roundToInt ((float) height - (float) height * range.convertTo0to1 (dB));
}

void WaveformGraph::resized()
{
    // Narrower than the label margin leaves no trace columns.
    if (source != nullptr)
        source->setWidth (juce::jmax (0, getWidth() - labelMargin));

    background.setBounds (getLocalBounds());

    // Styles and colours are cached here for painting, so a changed colour or an added trace shows
    // its style only after the next call.
    traceStyles.clearQuick();

    if (source != nullptr)
        for (int i = 0; i < source->getNumTraces(); ++i)
            traceStyles.add (source->getTraceStyle (i, *this));

    backgroundColour = findColour (backgroundColourId);
    cursorColour = findColour (cursorColourId);
    background.repaint();
}

void WaveformGraph::enablementChanged()
{
    background.repaint();
}

void WaveformGraph::GraphBackground::paint (juce::Graphics& g)
{
    g.setFont (meterdrawing::font (*this, 10.0f));
    g.fillAll (owner.backgroundColour);

    const auto w = getWidth(), h = getHeight();
    const auto textColour = owner.isEnabled() ? owner.cursorColour : meterdrawing::dimmed (owner.cursorColour);

    for (auto v : owner.gridDecibels)
    {
        const auto y = owner.yForDecibels ((float) v, h);
        g.setColour (textColour);
        // The label's box is 20 pixels high and centred on the grid line. It ends 5 pixels from
        // the right edge, in the margin the line leaves free.
        g.drawText (juce::String (v), juce::Rectangle<int> (0, y - 10, juce::jmax (0, w - 5), 20),
                    juce::Justification::centredRight, false);
        g.setColour (textColour.withAlpha ((juce::uint8) 26));
        g.fillRect (0, y, juce::jmax (0, w - 30), 1);
    }
}

void WaveformGraph::paintOverChildren (juce::Graphics& g)
{
    if (! isEnabled())
        return;

    const auto h = getHeight();
    const auto traceWidth = getWidth() - labelMargin;
    const auto numTraces = source != nullptr ? source->getNumTraces() : 0;
    auto cursorX = 0;

    for (int i = 0; i < numTraces; ++i)
    {
        // A trace added since the last resized has no cached style yet and gets the default one.
        const auto style = juce::isPositiveAndBelow (i, traceStyles.size()) ? traceStyles.getReference (i) : TraceStyle {};
        const auto snapshot = source->getSnapshot (i);
        // There is one cursor for the whole graph, so the last trace's position is the one that
        // counts.
        cursorX = snapshot.writeIndex;

        if (style.drawMode == 0)
        {
            // The gradient spans the full height and not each bar, so a given level has the same
            // colour in every column.
            const auto bottom = style.colour.withBrightness (juce::jmin (1.0f, style.colour.getBrightness() * 0.5f));
            g.setGradientFill (juce::ColourGradient (style.colour, 0.0f, 0.0f, bottom, 0.0f, (float) h, false));

            for (int x = 0; x < snapshot.values.size(); ++x)
            {
                const auto y = yForDecibels (snapshot.values.getUnchecked (x), h);
                g.fillRect (x, y, 1, h - y);
            }
        }
        else
        {
            juce::Path path;

            for (int x = 0; x < snapshot.values.size(); ++x)
            {
                const auto point = juce::Point<float> ((float) x, (float) yForDecibels (snapshot.values.getUnchecked (x), h));

                if (x == 0)
                    path.startNewSubPath (point);
                else
                    path.lineTo (point);
            }

            g.setColour (style.colour);
            g.strokePath (path, juce::PathStrokeType (1.0f));
        }
    }

    g.setColour (cursorColour);
    g.fillRect (cursorX, 0, 1, h);

    // Guards the modulo below against a width of zero or less.
    if (traceWidth > 0)
    {
        for (int i = 0; i < 200; ++i)
        {
            const auto alpha = juce::jmin (255, juce::roundToInt ((1.0f - (float) i / 200.0f) * (float) backgroundColour.getAlpha()));
            g.setColour (backgroundColour.withAlpha ((juce::uint8) alpha));
            // Runs on past the right end to the left: with 300 columns and the cursor at 250, step
            // 60 falls on column 11. The cover fades from full at the cursor to about half at step
            // 100.
            g.fillRect ((cursorX + i + 1) % traceWidth, 0, 1, h);
        }
    }

    g.setColour (backgroundColour);
    g.drawRect (getLocalBounds().toFloat(), 1.0f);
}
} // namespace tovi
