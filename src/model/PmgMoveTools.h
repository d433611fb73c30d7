#pragma once
// Shape search for moving parts of a player or missile, and the DLI entry whose PMG register
// value is in force at a line.
#include "model/DliColorProgram.h"
#include "model/PmgGraphics.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace orvik {

// A 4-connected shape of one object: Bounds in object pixels (x 0-7 player, 0-1 missile; y the
// PMG row; right and bottom exclusive) and one byte per bounds pixel, row by row, 1 = in the shape.
struct TPmgConnectedRegion {
    TRect Bounds;
    std::vector<std::uint8_t> Bits;

    int Width() const { return std::max(0, Bounds.Right - Bounds.Left); }
    int Height() const { return std::max(0, Bounds.Bottom - Bounds.Top); }
};

bool FindPmgConnectedRegion(const TPmgDocument* document, TPmgObjectKind kind, int index, TPmgConnectedRegion& region,
                            int startRow, int startX);

// The enabled entry at or above the line that sets the register and is in force there, or null.
TDliColorEntry* FindDliEntryForPmgRegister(TDliColorProgram* program, TDliPmgRegister reg, int line);
const TDliColorEntry* FindDliEntryForPmgRegister(const TDliColorProgram* program, TDliPmgRegister reg, int line);

} // namespace orvik
