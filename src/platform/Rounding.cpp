/*
 * Rounds doubles to 64-bit integers, ties either to even or away from zero.
 */
#include "platform/Rounding.h"

#include <cmath>

namespace orvik {

std::int64_t RoundHalfEven(double value)
{
    double lower = std::floor(value);
    double diff = value - lower;
    if (diff > 0.5) return static_cast<std::int64_t>(lower) + 1;
    if (diff < 0.5) return static_cast<std::int64_t>(lower);
    auto l = static_cast<std::int64_t>(lower);
    // -2.5 has the floor -3, odd with remainder -1, so it gives -2.
    return (l % 2 == 0) ? l : l + 1;
}

std::int64_t RoundHalfAway(double value)
{
    return static_cast<std::int64_t>(std::round(value));
}

} // namespace orvik
