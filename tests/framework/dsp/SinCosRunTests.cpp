#include "framework/dsp/SinCosRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

TEST (SinCosRun, WithinTheStatedErrorOfTheLibraryOverZeroToPi)
{
    // Every design angle a filter can have: 0 up to 2 pi x 0.49, densely, and at random.
    std::vector<double> angles;
    for (int i = 0; i <= 200000; ++i)
        angles.push_back (3.141592653589793 * 0.999999 * i / 200000.0);
    std::mt19937 random (5);
    std::uniform_real_distribution<double> any (0.0, 3.14159);
    for (int i = 0; i < 100000; ++i)
        angles.push_back (any (random));
    for (const auto tiny : { 1.0e-12, 1.0e-8, 2.6e-4, 6.5e-4 })  // 20 Hz at 192 kHz is 6.5e-4
        angles.push_back (tiny);

    std::vector<double> sines (angles.size()), cosines (angles.size());
    // In runs of odd lengths, so that vector bodies and scalar tails are both covered.
    for (size_t start = 0; start < angles.size(); start += 61)
    {
        const auto n = (int) std::min<size_t> (61, angles.size() - start);
        tarsik::sinCosRun (angles.data() + start, sines.data() + start, cosines.data() + start, n);
    }

    double worstSine = 0, worstCosine = 0, worstRelativeSine = 0;
    for (size_t i = 0; i < angles.size(); ++i)
    {
        worstSine = std::max (worstSine, std::abs (sines[i] - std::sin (angles[i])));
        worstCosine = std::max (worstCosine, std::abs (cosines[i] - std::cos (angles[i])));
        if (angles[i] < 1.0)
            worstRelativeSine = std::max (worstRelativeSine, std::abs (sines[i] / std::sin (angles[i]) - 1.0));
    }

    EXPECT_LE (worstSine, 1.0e-15);
    EXPECT_LE (worstCosine, 1.0e-15);
    EXPECT_LE (worstRelativeSine, 1.0e-15);  // small angles keep their relative accuracy
    EXPECT_EQ (sines[0], 0.0);
    EXPECT_EQ (cosines[0], 1.0);
}
