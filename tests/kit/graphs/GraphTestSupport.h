#pragma once

#include "tests/kit/controls/ControlsTestSupport.h"
#include "tests/support/TestSupport.h"

#include <cmath>
#include <vector>

namespace zorv::test
{
/** Clusters of marked positions along one axis: runs of marked indices whose gaps are at
    most `maxGap`; returns the centre and the extent of each. */
struct Cluster
{
    int first = 0, last = 0;
    double centre() const { return (first + last) / 2.0; }
};

inline std::vector<Cluster> clustersOf (const std::vector<bool>& marked, int maxGap = 4)
{
    std::vector<Cluster> result;
    int lastMarked = -1000;
    for (int i = 0; i < (int) marked.size(); ++i)
    {
        if (! marked[(size_t) i])
            continue;

        if (i - lastMarked > maxGap + 1 || result.empty())
            result.push_back ({ i, i });
        else
            result.back().last = i;

        lastMarked = i;
    }
    return result;
}

/** Whether the pixel's red channel stands out (text drawn in pure red over black). */
inline bool isReddish (juce::Colour c) { return c.getRed() > 60 && c.getGreen() < 40 && c.getBlue() < 40; }

/** Columns of the area that hold reddish pixels. */
inline std::vector<bool> reddishColumns (const juce::Image& image, juce::Rectangle<int> area)
{
    std::vector<bool> marked ((size_t) image.getWidth(), false);
    for (int x = area.getX(); x < area.getRight(); ++x)
        for (int y = area.getY(); y < area.getBottom(); ++y)
            if (isReddish (image.getPixelAt (x, y)))
                marked[(size_t) x] = true;
    return marked;
}

/** Rows of the area that hold reddish pixels. */
inline std::vector<bool> reddishRows (const juce::Image& image, juce::Rectangle<int> area)
{
    std::vector<bool> marked ((size_t) image.getHeight(), false);
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (isReddish (image.getPixelAt (x, y)))
                marked[(size_t) y] = true;
    return marked;
}

/** Every point of a path, in order. */
inline std::vector<juce::Point<float>> pointsOf (const juce::Path& path)
{
    std::vector<juce::Point<float>> points;
    juce::Path::Iterator it (path);
    while (it.next())
        if (it.elementType == juce::Path::Iterator::startNewSubPath || it.elementType == juce::Path::Iterator::lineTo)
            points.push_back ({ it.x1, it.y1 });
    return points;
}

/** The x of a frequency as the grid maps it, written out from the axis definition. */
inline int expectedX (int areaX, int areaWidth, double frequency, double minF = 17.0, double maxF = 22050.0)
{
    return areaX + juce::roundToInt (areaWidth * std::log10 (frequency / minF) / std::log10 (maxF / minF));
}

/** The y of a decibel value as the grid maps it. */
inline int expectedY (int areaY, int areaHeight, double decibels, double minDb, double maxDb)
{
    return areaY + juce::roundToInt ((decibels - minDb) * (-areaHeight) / (maxDb - minDb) + areaHeight);
}

inline void saveArtefact (const juce::Image& image, const juce::String& name)
{
    const auto folder = getBuildDir().getChildFile ("artefacts");
    folder.createDirectory();
    const auto file = folder.getChildFile (name);
    file.deleteFile();
    juce::FileOutputStream out (file);
    if (out.openedOk())
        juce::PNGImageFormat().writeImageToStream (image, out);
}
} // namespace zorv::test
