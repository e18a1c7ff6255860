#pragma once

namespace tarsik
{
/** Sines and cosines of a run of angles in [0, pi), computed together in vectors.

    Within that range the results differ from std::sin and std::cos by at most 1e-15
    (absolute). Angles outside it are not supported. */
void sinCosRun (const double* angles, double* sines, double* cosines, int numValues) noexcept;
} // namespace tarsik
