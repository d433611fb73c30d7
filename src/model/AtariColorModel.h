#pragma once
// The Atari's 256 colours computed from how the machine makes its video signal, for the palette
// files that come with the program (the editor itself reads palettes only from files).
#include "model/AtariPalette.h"

#include <array>
#include <cstdint>
#include <string>

namespace orvik {

enum class TAtariVideoStandard : std::uint8_t { avsPAL, avsNTSC };

// PAL first: it is the palette a new user sees.
inline constexpr TAtariVideoStandard AtariVideoStandards[] = {TAtariVideoStandard::avsPAL,
                                                             TAtariVideoStandard::avsNTSC};

// Red, green, blue for the colour codes 0 to 255, as an ACT file holds them.
using TActPaletteData = std::array<std::uint8_t, TAtariPalette::ActDataSize>;

TActPaletteData ComputeAtariPalette(TAtariVideoStandard AStandard);

// The name of the palette file shipped for the standard. The names sort PAL first, so the
// program picks it when no other palette is preferred.
std::string AtariPaletteFileName(TAtariVideoStandard AStandard);

} // namespace orvik
