#pragma once
// Screen colours as 32-bit $00BBGGRR values (red in the lowest byte), the order colour values
// keep in settings and palettes.
#include <cstdint>

namespace orvik {

using TColor = std::uint32_t;

constexpr TColor RGBToColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    return TColor(red) | (TColor(green) << 8) | (TColor(blue) << 16);
}
constexpr std::uint8_t ColorRed(TColor c) { return static_cast<std::uint8_t>(c); }
constexpr std::uint8_t ColorGreen(TColor c) { return static_cast<std::uint8_t>(c >> 8); }
constexpr std::uint8_t ColorBlue(TColor c) { return static_cast<std::uint8_t>(c >> 16); }

} // namespace orvik
