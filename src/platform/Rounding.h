#pragma once
#include <cstdint>

namespace orvik {

// Round half to even (the rule of the program's Round): 2.5 -> 2, 3.5 -> 4, -2.5 -> -2.
std::int64_t RoundHalfEven(double value);

// Round half away from zero: 2.5 -> 3, -2.5 -> -3.
std::int64_t RoundHalfAway(double value);

// Truncation toward zero.
inline std::int64_t Trunc(double value) { return static_cast<std::int64_t>(value); }

// Integer division rounding toward minus infinity (mouse positions to pixels).
inline std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// a mod b in 0..b - 1 (wrapping rolls and patterns); 0 for b <= 0.
inline std::int64_t PositiveModulo(std::int64_t a, std::int64_t b)
{
    if (b <= 0) return 0;
    const std::int64_t r = a % b;
    return r < 0 ? r + b : r;
}

} // namespace orvik
