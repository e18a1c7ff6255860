#pragma once

namespace tarsik
{
/** Left and right to mid and side: mid = (left + right) / 2, side = (left - right) / 2. */
inline void encodeMidSide (float left, float right, float& mid, float& side) noexcept
{
    mid = (left + right) * 0.5f;
    side = (left - right) * 0.5f;
}

/** Mid and side back to left and right: left = mid + side, right = mid - side. */
inline void decodeMidSide (float mid, float side, float& left, float& right) noexcept
{
    left = mid + side;
    right = mid - side;
}
} // namespace tarsik
