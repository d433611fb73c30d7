#pragma once
// The flat snapshot of one screen that every Atari exporter reads: the packed image, the colour
// registers, the character content, the effective DLI program as packed entries and the PMG
// memory with its register block. Exporters never touch the live documents, so an export can be
// repeated from the same snapshot.
#include "model/AtariColorRegisters.h"
#include "model/AtariGraphicsModes.h"
#include "model/DliColorProgram.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace orvik {

class TAtariPalette;
class TPixelImage;
class TPmgDocument;
class TScreenDocument;

using TAtariExportByteBlocks = std::vector<std::vector<std::uint8_t>>;

// One packed DLI entry: line u16, colour mask u16, PMG mask u16 (all little-endian), the nine
// colour values, the fourteen PMG values. Export payloads, import payloads and sources share it.
inline constexpr int AtariDliEntrySize = 29;
inline constexpr int AtariDliEntryColorOffset = 6;
inline constexpr int AtariDliEntryPmgOffset = 15;
// Resolution, base page, PRIOR, GRACTL, SDMCTL, SIZEM, COLPM0-3, HPOSP0-3, HPOSM0-3, SIZEP0-3.
inline constexpr int AtariPmgRegisterBlockSize = 22;

struct TAtariExportPayload {
    std::uint32_t ScreenId = 0;
    std::string ScreenName;
    TAtariGraphicsMode GraphicsMode = TAtariGraphicsMode::agmFourColorCompat;
    bool ProportionalPixels = false;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    // 0 when the width does not end on a whole byte.
    std::int32_t RowBytes = 0;
    // Linear pixel order, rows not padded.
    std::vector<std::uint8_t> PackedPixels;
    TAtariColorRegisters ColorRegisters;
    bool HasDli = false;
    bool HasPmg = false;
    bool HasCharacterData = false;
    bool HasOverscan = false;
    std::int32_t CharacterScreenWidth = 0;
    std::int32_t CharacterScreenHeight = 0;
    std::vector<std::uint8_t> CharacterScreenData;
    std::vector<std::uint8_t> CharacterRowSetLow;
    std::vector<std::uint8_t> CharacterRowSetHigh;
    TAtariExportByteBlocks CharacterSets;
    std::int32_t DliEntryCount = 0;
    std::int32_t DliEntrySize = 0;
    std::vector<std::uint8_t> DliData;
    std::vector<std::uint8_t> PmgMemory;
    std::vector<std::uint8_t> PmgRegisters;
    std::uint8_t PmgBasePage = 0;
    std::uint8_t PmgResolution = 0;
    std::uint8_t PmgDisplayLineOffset = 0;
    std::uint16_t PmgMissileOffset = 0;
    std::array<std::uint16_t, 4> PmgPlayerOffsets{};
};

// Appends one packed entry; only the low nine and fourteen mask bits are stored.
void AppendPackedDliEntry(std::vector<std::uint8_t>& AData, std::uint16_t ALine, TAtariColorRegisterSet AColorMask,
                          TDliPmgRegisterSet APmgMask, const TAtariColorRegisters& AColorValues,
                          const TDliPmgRegisters& APmgValues);
// Appends an entry for ALine holding every colour and PMG register whose value differs from the
// line before; appends nothing and answers false when none does.
bool AppendChangedDliEntry(std::vector<std::uint8_t>& AData, std::uint16_t ALine,
                           const TAtariColorRegisters& APreviousColors, const TDliPmgRegisters& APreviousPmg,
                           const TAtariColorRegisters& AColors, const TDliPmgRegisters& APmg);

// The 22-byte register block of a PMG document; hidden objects get position 0.
std::vector<std::uint8_t> BuildPmgRegisterBlock(const TPmgDocument& ADocument);

// What a screen carries besides its image, as the payload's flags tell it.
struct TAtariExportContent {
    bool HasDli = false;
    bool HasPmg = false;
    bool HasCharacterData = false;
    bool HasOverscan = false;
};

// The image part of a payload; the content flags are stored as passed. Raises Exception without image.
TAtariExportPayload BuildAtariExportPayload(std::uint32_t AScreenId, const std::string& AScreenName,
                                            const TPixelImage* AImage, TAtariGraphicsMode AGraphicsMode,
                                            const TAtariColorRegisters& AColorRegisters, bool AProportionalPixels,
                                            const TAtariExportContent& AContent);

// The whole screen with its effective DLI program (manual entries merged with every automation
// for the image height). Raises Exception without screen.
TAtariExportPayload BuildScreenExportPayload(const TScreenDocument* AScreen, const TAtariPalette* APalette);

} // namespace orvik
