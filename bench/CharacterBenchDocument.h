#pragma once
// The character document both character-preview benchmarks measure: a five-colour screen of
// 40 x 24 cells and 8 full sets whose characters all differ.
#include "model/CharacterGraphics.h"

#include <cstdint>

namespace orvik::bench {

inline void FillEightSetDocument(TCharacterDocument& ADocument)
{
    ADocument.SetGraphicsMode(TAtariGraphicsMode::agmFiveColorChar);
    ADocument.Screen().Resize(40, 24);
    for (int s = 0; s < 8; ++s) {
        TCharacterSet& set = ADocument.AddCharacterSet();
        for (int k = 0; k < CharacterSetCapacity; ++k) {
            TCharacterTile tile;
            tile.Data.fill(static_cast<std::uint8_t>(k * 7 + s));
            set.SetTile(k, tile);
        }
    }
}

} // namespace orvik::bench
