#pragma once
// Reading back what an exported executable does, for tests: its segments, the byte a loader leaves
// at an address, and whether code stores an immediate value to a hardware register.
#include "exchange/XexContainer.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace orvik::test {

// An Atari load file read back: $FF $FF, then segments of start, inclusive end and bytes; a
// repeated $FF $FF header may stand before any segment. None for bytes that are no load file.
inline std::optional<TXexSegments> ReadXexSegments(const std::vector<std::uint8_t>& ABytes)
{
    const auto word = [&ABytes](std::size_t AAt) { return static_cast<std::uint16_t>(ABytes[AAt] | ABytes[AAt + 1] << 8); };
    if (ABytes.size() < 2 || word(0) != 0xFFFF) return std::nullopt;
    TXexSegments segments;
    for (std::size_t at = 2; at < ABytes.size();) {
        if (at + 2 <= ABytes.size() && word(at) == 0xFFFF) at += 2;
        if (at + 4 > ABytes.size()) return std::nullopt;
        const std::uint16_t first = word(at), last = word(at + 2);
        at += 4;
        if (last < first || at + (last - first + 1u) > ABytes.size()) return std::nullopt;
        segments.push_back({first, {ABytes.begin() + static_cast<std::ptrdiff_t>(at),
                                    ABytes.begin() + static_cast<std::ptrdiff_t>(at + (last - first + 1u))}});
        at += last - first + 1u;
    }
    return segments;
}

// A later segment overwrites an earlier one, as the loader does; none when no segment covers it.
inline std::optional<std::uint8_t> XexByteAt(const TXexSegments& ASegments, std::uint32_t AAddress)
{
    std::optional<std::uint8_t> value;
    for (const TXexSegment& segment : ASegments)
        if (AAddress >= segment.StartAddress && AAddress - segment.StartAddress < segment.Data.size())
            value = segment.Data[AAddress - segment.StartAddress];
    return value;
}

// LDA/LDX/LDY #AValue, then STA/STX/STY of the same register to AAddress (absolute).
inline bool StoresImmediate(std::span<const std::uint8_t> ACode, std::uint16_t AAddress, std::uint8_t AValue)
{
    const std::uint8_t loads[] = {0xA9, 0xA2, 0xA0};
    const std::uint8_t stores[] = {0x8D, 0x8E, 0x8C};
    for (std::size_t i = 2; i + 2 < ACode.size(); ++i)
        for (int r = 0; r < 3; ++r) {
            if (ACode[i] != stores[r] || ACode[i + 1] != (AAddress & 0xFF) || ACode[i + 2] != (AAddress >> 8)) continue;
            for (std::size_t j = i; j >= 2; --j)
                if (ACode[j - 2] == loads[r]) {
                    if (ACode[j - 1] == AValue) return true;
                    break;
                }
        }
    return false;
}

inline bool StoresImmediate(const TXexSegments& ASegments, std::uint16_t AAddress, std::uint8_t AValue)
{
    for (const TXexSegment& segment : ASegments)
        if (StoresImmediate(segment.Data, AAddress, AValue)) return true;
    return false;
}

} // namespace orvik::test
