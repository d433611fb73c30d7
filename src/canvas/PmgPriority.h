#pragma once
// Which colour the GTIA shows where players, missiles and the playfield meet. Player and missile
// bits are masks (bit i = player or missile i); a playfield is 0..3 (COLPF0..COLPF3) or
// PmgNoPlayfield for the background.
#include "model/AtariColorRegisters.h"
#include "model/AtariGraphicsModes.h"

#include <cstdint>

namespace orvik {

inline constexpr int PmgNoPlayfield = -1;

// The lowest set bit of PRIOR's low nibble (0..3); none set counts as 0.
int PmgPriorityClass(std::uint8_t Prior);
int PmgPlayerRank(std::uint8_t Prior, int Player);

// The rank rule: the best candidate among the players (paired under PRIOR bit 5) and missiles
// (COLPF3 at player 0's rank under PRIOR bit 4). False when no object bit is set.
bool ResolvePmgRankColor(std::uint8_t PlayerBits, std::uint8_t MissileBits, std::uint8_t Prior,
                         const TAtariColorRegisters& Registers, std::uint8_t& ColorCode, int& Rank);

// The data-sheet priority equations. True with the colour when the column is painted over the
// picture: a player shows, fifth-player missiles show, or nothing shows (code 0); false when no
// object bit is set or only the playfield shows.
bool ResolveGtiaPriority(std::uint8_t PlayerBits, std::uint8_t MissileBits, int Playfield, std::uint8_t Prior,
                         const TAtariColorRegisters& Registers, std::uint8_t& ColorCode);

// The picture under an overlay column: an image pixel with its value and its cell's inverse
// bit, or the border.
struct TPmgColumnPixel {
    bool InsideImage = false;
    std::uint8_t PixelValue = 0;
    bool Inverse = false;
};

// What the overlay paints over the column's pixel by the mode's rule. The GTIA modes take the
// equations with the inputs their pixels give (none but the nine colours' own); in the other
// modes ImageHidden leaves the rank rule alone to decide.
bool PmgOverlayColumnColor(TAtariGraphicsMode GraphicsMode, std::uint8_t PlayerBits, std::uint8_t MissileBits,
                           std::uint8_t Prior, const TAtariColorRegisters& Registers, bool ImageHidden,
                           const TPmgColumnPixel& Pixel, std::uint8_t& ColorCode);

} // namespace orvik
