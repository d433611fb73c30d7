#pragma once
// A DLI program that changes all nine colour registers on every line below the first, each to a
// value of its own: more handler code than the default XEX layout has room for below the screen.
#include "model/DliColorProgram.h"

#include <cstdint>

namespace orvik::test {

inline void AddAllColoursOnEveryLine(TDliColorProgram& AProgram, int AHeight)
{
    for (int line = 1; line < AHeight; ++line) {
        TDliColorEntry& entry = AProgram.Add();
        entry.Line = static_cast<std::uint16_t>(line);
        entry.RegisterMask = TAtariColorRegisterSet::FromBits(0x1FF);
        for (std::size_t r = 0; r < AtariColorRegisterCount; ++r)
            entry.RegisterValues[r] = static_cast<std::uint8_t>(line + 17 * r);
    }
}

} // namespace orvik::test
