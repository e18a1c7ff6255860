#include "Plugins/Zorv/ZorvGraph.h"

#include "Plugins/Zorv/DynamicEqAudioProcessor.h"

#include <cmath>
#include <cstring>

ZorvGraph::ZorvGraph (tarsik::AnalyserFifo* analyser)
    : analyserDisplay (analyser)
{
    minDecibels = -18;
    maxDecibels = 18;
    decibelLabelValues = { 18, 12, 6, 0, -6, -12, -18 };

    addAndMakeVisible (analyserDisplay);
    analyserDisplay.drawFlags = tovi::SpectrumAnalyser::spectrumFill | tovi::SpectrumAnalyser::peakLine;
    analyserDisplay.alpha = 0.2f;
    analyserDisplay.stopTimer();

    startTimer (16);
}

ZorvGraph::~ZorvGraph()
{
    stopTimer();
}

void ZorvGraph::setPreviewState (bool isPreviewing, bool isModulatorEqOff)
{
    previewing = isPreviewing;
    modulatorEqOff = isModulatorEqOff;
}

namespace
{
bool sameCoefficients (const tarsik::BiquadSection& a, const tarsik::BiquadSection& b) noexcept
{
    const auto ca = a.getCoefficients(), cb = b.getCoefficients();
    return std::memcmp (&ca, &cb, sizeof (ca)) == 0;
}

/** Same settings and the same coefficients in both processing sections (the envelope moves
    the coefficients of the live filter without its settings). */
bool sameCascade (const tarsik::BiquadCascade& a, const tarsik::BiquadCascade& b) noexcept
{
    return a.hasSameSettings (b) && sameCoefficients (a.sections[0], b.sections[0])
        && sameCoefficients (a.sections[1], b.sections[1]);
}
} // namespace

bool ZorvGraph::frameHasChanged()
{
    auto changed = ! checkedAny || previewing != checkedPreviewing || modulatorEqOff != checkedModulatorEqOff;
    checkedAny = true;
    checkedPreviewing = previewing;
    checkedModulatorEqOff = modulatorEqOff;

    if (filterSource != nullptr)
    {
        tarsik::BiquadCascade base, live, modulator;
        filterSource->copyFilterCascades (base, live, modulator);
        if (! (sameCascade (base, checkedBase) && sameCascade (live, checkedLive)
               && sameCascade (modulator, checkedModulator)))
        {
            checkedBase = base;
            checkedLive = live;
            checkedModulator = modulator;
            changed = true;
        }
    }

    return analyserDisplay.hasNewData() || changed;
}

void ZorvGraph::timerCallback()
{
    // Only the curves and the spectrum move: the margins are repainted when the enablement
    // changes (JUCE repaints on resizes and look-and-feel changes itself).
    const auto enabled = isEnabled();
    if (enabled != enabledAtLastFrame || graphArea.isEmpty())
        repaint();
    else if (frameHasChanged())
        repaint (graphArea);

    enabledAtLastFrame = enabled;
}

void ZorvGraph::resizeGraph()
{
    analyserDisplay.setBounds (getLocalBounds());
}

void ZorvGraph::setTooltip (const juce::String& newTooltip)
{
    tovi::LogGraphBase::setTooltip (newTooltip);
    analyserDisplay.setTooltip (newTooltip);
}

void ZorvGraph::lookAndFeelChanged()
{
    tovi::LogGraphBase::lookAndFeelChanged();
    liveCurveColour = findColour (tovi::ColourIds::primaryColourId);
    curveColour = findColour (tovi::ColourIds::textColourId);

    // An opaque graph spares the editor repainting its background under every frame.
    setOpaque (backgroundColour.isOpaque());

    // Another look-and-feel may bring another label font.
    staticLayer = {};
}

bool ZorvGraph::StaticLayerKey::operator== (const StaticLayerKey& o) const noexcept
{
    return width == o.width && height == o.height && scale == o.scale && enabled == o.enabled
        && background == o.background && grid == o.grid && outline == o.outline && text == o.text
        && minDecibels == o.minDecibels && maxDecibels == o.maxDecibels
        && minFrequency == o.minFrequency && maxFrequency == o.maxFrequency;
}

ZorvGraph::StaticLayerKey ZorvGraph::makeStaticLayerKey (float scale) const
{
    return { getWidth(), getHeight(), scale, isEnabled(),
             backgroundColour.getARGB(), gridColour.getARGB(), outlineColour.getARGB(), textColour.getARGB(),
             minDecibels, maxDecibels, minFrequency, maxFrequency };
}

void ZorvGraph::paintStaticLayer (juce::Graphics& g)
{
    g.setColour (backgroundColour);
    g.fillAll();
    drawGridLines (g);
    drawFrequencyLabels (g);
    drawDecibelLabels (g, true);
}

void ZorvGraph::paint (juce::Graphics& g)
{
    // Redrawn about 60 times a second, the unchanging part comes from a picture of itself.
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto pixelWidth = juce::roundToInt ((float) getWidth() * scale);
    const auto pixelHeight = juce::roundToInt ((float) getHeight() * scale);

    if (! (std::isfinite (scale) && scale > 0.0f) || pixelWidth <= 0 || pixelHeight <= 0
        || pixelWidth > 8192 || pixelHeight > 8192)
    {
        paintStaticLayer (g);
        return;
    }

    const auto key = makeStaticLayerKey (scale);
    if (! staticLayer.isValid() || ! (key == staticLayerKey))
    {
        // Opaque pixels are copied onto the window without blending.
        staticLayer = juce::Image (backgroundColour.isOpaque() ? juce::Image::RGB : juce::Image::ARGB,
                                   pixelWidth, pixelHeight, true);
        juce::Graphics layer (staticLayer);
        layer.addTransform (juce::AffineTransform::scale ((float) pixelWidth / (float) getWidth(),
                                                          (float) pixelHeight / (float) getHeight()));
        paintStaticLayer (layer);
        staticLayerKey = key;
    }

    g.drawImageTransformed (staticLayer, juce::AffineTransform::scale ((float) getWidth() / (float) pixelWidth,
                                                                       (float) getHeight() / (float) pixelHeight));
}

float ZorvGraph::curveYForMagnitude (double magnitude) const
{
    const auto m = (float) magnitude;
    const auto dB = m > 0.0f ? juce::jmax (20.0f * std::log10 (m), -100.0f) : -100.0f;
    const auto h = (double) graphArea.getHeight();
    return (float) graphArea.getY() + (float) (((double) dB - minDecibels) * (0.0 - h) / (double) (maxDecibels - minDecibels) + h);
}

const std::vector<double>& ZorvGraph::getColumnFrequencies() const
{
    const auto w = graphArea.getWidth();
    if (w != columnsWidth || minFrequency != columnsMinFrequency || maxFrequency != columnsMaxFrequency)
    {
        const auto pixelsPerDecade = (double) w / getDecades();
        columnFrequencies.resize ((size_t) juce::jmax (0, w));
        for (int i = 0; i < w; ++i)
            columnFrequencies[(size_t) i] = (double) minFrequency * std::pow (10.0, i / pixelsPerDecade);

        columnsWidth = w;
        columnsMinFrequency = minFrequency;
        columnsMaxFrequency = maxFrequency;
    }
    return columnFrequencies;
}

juce::Path ZorvGraph::createCurvePath (const tarsik::BiquadCascade& cascade) const
{
    juce::Path path;
    if (! canDraw())
        return path;

    const auto w = graphArea.getWidth();
    const auto& frequencies = getColumnFrequencies();
    path.preallocateSpace (3 * w);

    auto started = false;
    for (int i = 0; i < w; ++i)
    {
        const auto f = frequencies[(size_t) i];
        const auto m = cascade.getMagnitudeForFrequency (f);

        // A broken filter draws nothing for the point rather than an infinite one.
        if (! std::isfinite ((float) m))
            continue;

        const auto x = (float) graphArea.getX() + (float) i;
        const auto y = curveYForMagnitude (m);

        if (! started)
            path.startNewSubPath (x, y);
        else
            path.lineTo (x, y);

        started = true;
    }

    return path;
}

void ZorvGraph::strokeCurve (juce::Graphics& g, const juce::Path& outline, juce::Rectangle<int> clip, juce::Colour colour)
{
    if (outline.isEmpty() || clip.isEmpty())
        return;

    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (clip);
    if (g.isClipEmpty())
        return;

    g.setColour (colour);
    g.fillPath (outline);
}

juce::Path ZorvGraph::createCurveOutline (const tarsik::BiquadCascade& cascade, float thickness) const
{
    juce::Path outline;
    juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
        .createStrokedPath (outline, createCurvePath (cascade));
    return outline;
}

const juce::Path& ZorvGraph::getBaseCurveOutline()
{
    // The base filter only changes with its parameters: its outline is kept between frames.
    if (! (baseOutlineValid && sameCascade (baseFilter, baseOutlineFilter) && graphArea == baseOutlineArea
           && minDecibels == baseOutlineMinDecibels && maxDecibels == baseOutlineMaxDecibels
           && minFrequency == baseOutlineMinFrequency && maxFrequency == baseOutlineMaxFrequency))
    {
        baseOutline = createCurveOutline (baseFilter, 2.0f);
        baseOutlineFilter = baseFilter;
        baseOutlineArea = graphArea;
        baseOutlineMinDecibels = minDecibels;
        baseOutlineMaxDecibels = maxDecibels;
        baseOutlineMinFrequency = minFrequency;
        baseOutlineMaxFrequency = maxFrequency;
        baseOutlineValid = true;
    }
    return baseOutline;
}

void ZorvGraph::paintOverChildren (juce::Graphics& g)
{
    const auto noCurve = (previewing && modulatorEqOff) || ! isEnabled();

    if (! noCurve && filterSource != nullptr)
    {
        filterSource->copyFilterCascades (baseFilter, liveFilter, modulatorFilter);

        if (! previewing)
            strokeCurve (g, getBaseCurveOutline(), graphArea, curveColour);

        const auto inner = juce::Rectangle<int> (graphArea.getX() + 1, graphArea.getY() + 1,
                                                 juce::jmax (0, graphArea.getWidth() - 2),
                                                 juce::jmax (0, graphArea.getHeight() - 2));
        const auto& second = previewing ? modulatorFilter : liveFilter;
        strokeCurve (g, createCurveOutline (second, 3.0f), inner, previewing ? curveColour : liveCurveColour);
    }

    analyserDisplay.drawDecibelLabels (g, false);
}
