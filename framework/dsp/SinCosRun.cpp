#include "framework/dsp/SinCosRun.h"

#include "framework/dsp/VectorClones.h"

namespace tarsik
{
TARSIK_VECTOR_CLONES
void sinCosRun (const double* angles, double* sines, double* cosines, int numValues) noexcept
{
    // With the half angle h in [0, pi/2): sin and cos of h from their Taylor series (terms
    // up to h^21 and h^20, truncation below 2e-18), then sin a = 2 sin h cos h and
    // cos a = 1 - 2 sin^2 h. No branch, so the loop runs in vectors.
    constexpr double s3 = -1.0 / 6.0, s5 = 1.0 / 120.0, s7 = -1.0 / 5040.0, s9 = 1.0 / 362880.0,
                     s11 = -1.0 / 39916800.0, s13 = 1.0 / 6227020800.0, s15 = -1.0 / 1307674368000.0,
                     s17 = 1.0 / 355687428096000.0, s19 = -1.0 / 121645100408832000.0,
                     s21 = 1.0 / 51090942171709440000.0;
    constexpr double c2 = -1.0 / 2.0, c4 = 1.0 / 24.0, c6 = -1.0 / 720.0, c8 = 1.0 / 40320.0,
                     c10 = -1.0 / 3628800.0, c12 = 1.0 / 479001600.0, c14 = -1.0 / 87178291200.0,
                     c16 = 1.0 / 20922789888000.0, c18 = -1.0 / 6402373705728000.0,
                     c20 = 1.0 / 2432902008176640000.0;

    for (int i = 0; i < numValues; ++i)
    {
        const auto h = 0.5 * angles[i];
        const auto z = h * h;
        const auto sp = s3 + z * (s5 + z * (s7 + z * (s9 + z * (s11 + z * (s13 + z * (s15 + z * (s17 + z * (s19 + z * s21))))))));
        const auto cp = c2 + z * (c4 + z * (c6 + z * (c8 + z * (c10 + z * (c12 + z * (c14 + z * (c16 + z * (c18 + z * c20))))))));
        const auto sh = h + h * z * sp;
        const auto ch = 1.0 + z * cp;
        sines[i] = 2.0 * sh * ch;
        cosines[i] = 1.0 - 2.0 * sh * sh;
    }
}
} // namespace tarsik
