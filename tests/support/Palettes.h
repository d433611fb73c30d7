#pragma once
// Palettes for tests, built through the ACT loader from a rule that gives each colour code its
// colour, so that what a renderer or converter shows tells which code it used.
#include "model/AtariPalette.h"
#include "platform/Color.h"

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>

namespace orvik::test {

constexpr TColor Grey(int level)
{
    return RGBToColor(static_cast<std::uint8_t>(level), static_cast<std::uint8_t>(level),
                      static_cast<std::uint8_t>(level));
}

inline TAtariPalette PaletteOf(const std::function<TColor(int)>& colourOf)
{
    std::string act;
    for (int code = 0; code < 256; ++code) {
        const TColor c = colourOf(code);
        act += {static_cast<char>(ColorRed(c)), static_cast<char>(ColorGreen(c)), static_cast<char>(ColorBlue(c))};
    }
    std::istringstream stream(act);
    TAtariPalette palette;
    palette.LoadFromActStream(stream, "test");
    return palette;
}

} // namespace orvik::test
