/*
 * Converts lengths between pixels and shown units, where Factor pixels make one unit. Conversions
 * to units round up, and sums and products are formed in 64 bits before Clamp32 brings them back
 * into range.
 */
#include "shell/DimensionUnits.h"

#include "platform/IntegerText.h"

#include <algorithm>
#include <limits>

namespace orvik {
namespace {

constexpr std::int64_t MaxInt32 = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t MinInt32 = std::numeric_limits<std::int32_t>::min();

std::int32_t Clamp32(std::int64_t value) { return static_cast<std::int32_t>(std::clamp(value, MinInt32, MaxInt32)); }

std::int64_t CeilDiv(std::int64_t value, std::int64_t divisor)
{
    // 9 pixels at 8 per unit give (9 + 7) / 8 = 2. Below zero, division towards zero already
    // rounds up: -9 gives -1.
    return value >= 0 ? (value + divisor - 1) / divisor : -((-value) / divisor);
}

} // namespace

std::int32_t IntegerOfText(std::string_view text, std::int32_t fallback)
{
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
    const TIntegerText parts = SplitIntegerText(text);
    std::uint64_t value = 0;
    // The negative side reaches one further, so -2147483648 can still be read.
    const std::uint64_t limit = parts.Negative ? static_cast<std::uint64_t>(MaxInt32) + 1 : MaxInt32;
    if (!ReadIntegerDigits(parts.Digits, parts.Base, limit, value)) return fallback;
    return static_cast<std::int32_t>(parts.Negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value));
}

std::int32_t TDimensionUnit::MinimumInUnit() const
{
    if (MinimumPixels <= 0) return 0;
    // A minimum of 12 pixels at Factor 8 is 2 units.
    return std::max<std::int32_t>(1, Clamp32(CeilDiv(MinimumPixels, std::max(1, Factor))));
}

std::int32_t TDimensionUnit::PixelsToShown(std::int32_t pixels) const
{
    const std::int32_t factor = std::max(1, Factor);
    if (factor == 1) return pixels;
    return std::max(Clamp32(CeilDiv(pixels, factor)), MinimumInUnit());
}

std::int32_t TDimensionUnit::ShownToPixels(std::int32_t number) const
{
    // Large byte counts stop at the largest pixel count rather than wrapping to a negative one.
    return Clamp32(static_cast<std::int64_t>(std::max(number, MinimumInUnit())) * std::max(1, Factor));
}

std::int32_t TDimensionUnit::ReadPixels(std::string_view text) const
{
    // -1 lies below every MinimumInUnit, so a text that is no number takes the same way as one
    // that is too small. That way returns MinimumPixels unrounded: with 12 and 8, "1" gives 12 but
    // "2" gives 16.
    const std::int32_t number = IntegerOfText(text, -1);
    if (number < MinimumInUnit()) return std::max(0, MinimumPixels);
    return ShownToPixels(number);
}

std::int32_t TDimensionUnit::StepPixels(std::string_view text, std::int32_t delta) const
{
    // The sum may fall below the minimum, since ShownToPixels raises it again: with the same 12
    // and 8, "2" and -1 still give 16.
    return ShownToPixels(Clamp32(static_cast<std::int64_t>(IntegerOfText(text, 0)) + delta));
}

} // namespace orvik
