#pragma once
// Carrying a block of character pixels out of and into the studio: a private stream that keeps the
// logical values, coverage, mode and layout exactly; the clipboard, where a block goes both as that
// stream and as a bitmap other programs can paste; and the raw, source and PNG exports.
#include "characters/CharacterEditDocument.h"
#include "exchange/AtariSourceExport.h"
#include "exchange/PcImageImport.h"
#include "model/AtariGraphicsModes.h"
#include "platform/CanvasSurface.h"
#include "platform/Color.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace orvik {

struct TCharacterBlockExchangeInfo {
    TAtariGraphicsMode GraphicsMode = TAtariGraphicsMode::agmHiresChar;
    bool CharacterAttribute = false;
    bool ProportionalPixels = false;
    std::int32_t LayoutColumns = 0;
    std::int32_t LayoutRows = 0;
};

inline constexpr char CharacterStudioBlockClipboardFormat[] = "Orvik Character Studio Block";
inline constexpr std::int64_t CharacterBlockMaxPixels = 1048576;
// Header, pixels, coverage flag and coverage of the largest block a stream may hold: nothing past
// this can belong to a valid stream, so a foreign payload is never read further.
inline constexpr std::size_t CharacterBlockStreamMaxBytes = 29 + 2 * CharacterBlockMaxPixels + 1;

// Colours are indexed by logical pixel value.
using TCharacterBlockColors = std::span<const TColor>;

int CharacterBlockPixelScale(TAtariGraphicsMode AGraphicsMode, bool AProportionalPixels);

// Raises EArgumentNilException / EArgumentException when the block is unusable.
void ValidateCharacterPixelBlock(const TCharacterPixelBlock* ABlock);

// Appends one stream to AStream.
void WriteCharacterBlockStream(std::vector<std::uint8_t>* AStream, const TCharacterPixelBlock* ABlock,
                               const TCharacterBlockExchangeInfo& AInfo);
// Reads one stream from APosition on; never raises for bad data. APosition is left where reading
// stopped, on failure too.
bool ReadCharacterBlockStream(std::span<const std::uint8_t> AStream, std::size_t& APosition,
                              std::unique_ptr<TCharacterPixelBlock>& ABlock, TCharacterBlockExchangeInfo& AInfo);

TRgbImage RenderCharacterBlockBitmap(const TCharacterPixelBlock* ABlock, TCharacterBlockColors AColors,
                                     TAtariGraphicsMode AGraphicsMode, bool AProportionalPixels);
// Nearest colour per sampled pixel. The bitmap's size is checked before any pixel is read.
std::unique_ptr<TCharacterPixelBlock> CharacterBlockFromBitmap(const TRgbImage* ABitmap, TCharacterBlockColors AColors,
                                                               TAtariGraphicsMode AGraphicsMode,
                                                               bool AProportionalPixels);
// The block a bitmap of this size converts to is too large: raises before the bitmap is fetched.
void CheckCharacterBlockBitmapSize(int AWidth, int AHeight, TAtariGraphicsMode AGraphicsMode,
                                   bool AProportionalPixels);

// The system clipboard, as the block routines need it. Write replaces the whole content with both
// forms and answers false when the clipboard refused. ReadPrivate copies at most AMaxBytes of the
// private payload; QueryBitmapSize tells whether a bitmap is there and its size without converting it.
struct TCharacterBlockClipboardPort {
    std::function<bool(const std::vector<std::uint8_t>& APrivateData, const TRgbImage& ABitmap)> Write;
    std::function<bool(std::size_t AMaxBytes, std::vector<std::uint8_t>& AData)> ReadPrivate;
    std::function<bool(int& AWidth, int& AHeight)> QueryBitmapSize;
    std::function<bool(TRgbImage& ABitmap)> ReadBitmap;
};

bool WriteCharacterBlockToClipboard(const TCharacterBlockClipboardPort& AClipboard, const TCharacterPixelBlock* ABlock,
                                    const TCharacterBlockExchangeInfo& AInfo, TCharacterBlockColors AColors);
bool PasteCharacterBlockFromClipboard(const TCharacterBlockClipboardPort& AClipboard, TCharacterBlockColors AColors,
                                      TAtariGraphicsMode AGraphicsMode, bool AProportionalPixels,
                                      std::unique_ptr<TCharacterPixelBlock>& ABlock,
                                      TCharacterBlockExchangeInfo& AInfo);

// A picture file converted into a block of AWidth x AHeight, matched against the colours the
// cells really show (with ACharacterAttribute). Raises for a missing palette or file and a bad size.
std::unique_ptr<TCharacterPixelBlock> ImportCharacterBlockImage(const std::filesystem::path& AFileName,
                                                                const TAtariPalette* APalette,
                                                                TAtariGraphicsMode AGraphicsMode,
                                                                const TAtariColorRegisters& AColorRegisters,
                                                                bool ACharacterAttribute, bool AProportionalPixels,
                                                                int AWidth, int AHeight,
                                                                TPcImageDitherMode ADitherMode,
                                                                TPcImageScaleMode AScaleMode);

// The file exports replace their target atomically: a failed write keeps the old file.
void ExportCharacterBlockPng(const std::filesystem::path& AFileName, const TCharacterPixelBlock* ABlock,
                             TCharacterBlockColors AColors, TAtariGraphicsMode AGraphicsMode,
                             bool AProportionalPixels);
void ExportCharacterBytes(const std::filesystem::path& AFileName, const TCharacterTileArray& ATiles);
TAtariSourceDocument ExportCharacterSource(const TCharacterTileArray& ATiles, TAtariGraphicsMode AGraphicsMode,
                                           bool AProportionalPixels, const std::string& ABaseName);

} // namespace orvik
