#pragma once
// Graph2Font MCH: a fixed-size 240-line screen file of character cells with per-scanline colour
// tables and, in the larger variants, per-scanline player/missile registers and PMG memory.
// The layout is shared by the writer and the importer.
#include "exchange/AtariBinaryExport.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace orvik {

enum class TGraph2FontMchVariant : std::uint8_t { gmvShort, gmvMedium, gmvFull };

inline constexpr int Graph2FontMchLines = 240;
inline constexpr int Graph2FontMchCharacterRows = 30;
inline constexpr int Graph2FontMchCellSize = 9; // attribute byte, then 8 scanline bytes
// Table offsets, counted from the end of the cell block (270 x row bytes); 240 bytes per table.
inline constexpr int Graph2FontMchColorTables = 0;      // COLBK, COLPF0, COLPF1, COLPF2, COLPF3
inline constexpr int Graph2FontMchPmgColorTables = 1200; // COLPM0-3
inline constexpr int Graph2FontMchPositionTables = 2160; // HPOSP0-3, HPOSM0-3
inline constexpr int Graph2FontMchPlayerSizeTable = 4080;
inline constexpr int Graph2FontMchMissileSizeTable = 4320;
inline constexpr int Graph2FontMchPriorityTable = 4560;
inline constexpr int Graph2FontMchPmgMemoryTables = 4800; // missiles, players 0-3, 256 bytes each

// Raises EArgumentException for a row width other than 32, 40 or 48.
std::int32_t Graph2FontMchSize(std::int32_t ARowBytes, TGraph2FontMchVariant AVariant);
// The nine sizes differ, so the length alone tells row width and variant.
bool FindGraph2FontMchLayout(std::size_t ALength, std::int32_t& ARowBytes, TGraph2FontMchVariant& AVariant);
std::uint8_t Graph2FontMchModeByte(const TAtariExportPayload& APayload);
// ARaster is the R x 240 output raster (GTIA nine-colour nibbles already in Graph2Font order).
std::vector<std::uint8_t> WriteGraph2FontMch(const TAtariExportPayload& APayload,
                                             const TAtariBinaryExportOptions& AOptions,
                                             std::span<const std::uint8_t> ARaster, TGraph2FontMchVariant AVariant,
                                             std::int32_t ARowBytes);

} // namespace orvik
