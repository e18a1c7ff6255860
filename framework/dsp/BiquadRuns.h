#pragma once

#include "framework/dsp/BiquadCascade.h"

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
 #define TARSIK_STEREO_LANES 1
#else
 #define TARSIK_STEREO_LANES 0
#endif

namespace tarsik
{
/** Where a run of samples takes its coefficients from: the same ones for every sample,
    or one set per sample. */
struct FixedCoefficients
{
    BiquadCoefficients c;
    BiquadCoefficients operator[] (int) const noexcept { return c; }
};

/** Runs of single-precision samples through cascades, each sample converted to double
    for the filters and back, then multiplied by a gain in single precision. The
    arithmetic is that of `BiquadSection::processSample`, sample for sample, including
    the clearing of a section's histories by a result that is not finite. */
struct BiquadRuns
{
    /** One channel, in place. */
    template <typename Source0, typename Source1>
    static void process (BiquadCascade& filter, const Source0& section0, const Source1& section1,
                         float* samples, int n, float gain) noexcept
    {
        auto& s0 = filter.sections[0];
        auto& s1 = filter.sections[1];

        if (filter.isCascadeType())
        {
            for (int i = 0; i < n; ++i)
                samples[i] = (float) s1.processSample (s0.processSample ((double) samples[i], section0[i]), section1[i]) * gain;
        }
        else
        {
            for (int i = 0; i < n; ++i)
                samples[i] = (float) s0.processSample ((double) samples[i], section0[i]) * gain;
        }
    }

    /** Left and right through two cascades of one type that take the same coefficients,
        in place: both channels in the two lanes of one vector where the processor has them. */
    template <typename Source0, typename Source1>
    static void processStereo (BiquadCascade& left, BiquadCascade& right, const Source0& section0, const Source1& section1,
                               float* l, float* r, int n, float gain) noexcept
    {
       #if TARSIK_STEREO_LANES
        Lanes lane0 (left.sections[0], right.sections[0]);

        if (left.isCascadeType())
        {
            Lanes lane1 (left.sections[1], right.sections[1]);
            for (int i = 0; i < n; ++i)
                store (lane1.process (lane0.process (load (l[i], r[i]), section0[i]), section1[i]), gain, l[i], r[i]);
            lane1.save (left.sections[1], right.sections[1]);
        }
        else
        {
            for (int i = 0; i < n; ++i)
                store (lane0.process (load (l[i], r[i]), section0[i]), gain, l[i], r[i]);
        }

        lane0.save (left.sections[0], right.sections[0]);
       #else
        process (left, section0, section1, l, n, gain);
        process (right, section0, section1, r, n, gain);
       #endif
    }

private:
   #if TARSIK_STEREO_LANES
    /** The histories of a left and a right section, left in the low lane. */
    struct Lanes
    {
        __m128d x1, x2, y1, y2;

        Lanes (const BiquadSection& a, const BiquadSection& b) noexcept
            : x1 (_mm_set_pd (b.x1, a.x1)), x2 (_mm_set_pd (b.x2, a.x2)),
              y1 (_mm_set_pd (b.y1, a.y1)), y2 (_mm_set_pd (b.y2, a.y2)) {}

        void save (BiquadSection& a, BiquadSection& b) const noexcept
        {
            _mm_storel_pd (&a.x1, x1); _mm_storeh_pd (&b.x1, x1);
            _mm_storel_pd (&a.x2, x2); _mm_storeh_pd (&b.x2, x2);
            _mm_storel_pd (&a.y1, y1); _mm_storeh_pd (&b.y1, y1);
            _mm_storel_pd (&a.y2, y2); _mm_storeh_pd (&b.y2, y2);
        }

        __m128d process (__m128d x, const BiquadCoefficients& c) noexcept
        {
            const auto y = _mm_sub_pd (_mm_sub_pd (_mm_add_pd (_mm_add_pd (_mm_mul_pd (_mm_set1_pd (c.b0), x),
                                                                           _mm_mul_pd (_mm_set1_pd (c.b1), x1)),
                                                                _mm_mul_pd (_mm_set1_pd (c.b2), x2)),
                                                     _mm_mul_pd (_mm_set1_pd (c.a1), y1)),
                                          _mm_mul_pd (_mm_set1_pd (c.a2), y2));

            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;

            // A lane whose result is not finite clears its histories instead. Tested off the
            // recursion, so the branch (taken only for such samples) costs no latency.
            const auto difference = _mm_sub_pd (y, y);  // NaN exactly where y is not finite
            if (_mm_movemask_pd (_mm_cmpunord_pd (difference, difference)) != 0)
            {
                const auto keep = _mm_cmpord_pd (difference, difference);
                x1 = _mm_and_pd (keep, x1);
                x2 = _mm_and_pd (keep, x2);
                y1 = _mm_and_pd (keep, y1);
                y2 = _mm_and_pd (keep, y2);
            }

            return y;
        }
    };

    static __m128d load (float l, float r) noexcept { return _mm_set_pd ((double) r, (double) l); }

    static void store (__m128d y, float gain, float& l, float& r) noexcept
    {
        l = (float) _mm_cvtsd_f64 (y) * gain;
        r = (float) _mm_cvtsd_f64 (_mm_unpackhi_pd (y, y)) * gain;
    }
   #endif
};
} // namespace tarsik
