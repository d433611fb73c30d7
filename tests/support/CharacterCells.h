#pragma once
// Character cells and glyphs for tests: a cell reference from plain numbers, a glyph of eight equal
// rows, and a grid whose every cell names its own position.
#include "model/CharacterGraphics.h"
#include "model/TileGraphics.h"

#include <cstdint>

namespace orvik::test {

inline TCharacterCellRef Cell(int set, int character, bool attribute = false, int flags = 0)
{
    return {static_cast<std::uint16_t>(set), static_cast<std::uint8_t>(character), attribute,
            static_cast<std::uint8_t>(flags)};
}

inline TCharacterTile Glyph(std::uint8_t fill)
{
    TCharacterTile t;
    t.Data.fill(fill);
    return t;
}

// Cell (x, y) is character y of set x.
inline void NumberCells(TCharacterCellGrid& grid)
{
    for (int y = 0; y < grid.HeightChars(); ++y)
        for (int x = 0; x < grid.WidthChars(); ++x) grid.SetCell(x, y, Cell(x, y));
}

} // namespace orvik::test
