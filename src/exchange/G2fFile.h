#pragma once
// Graph2Font G2F projects: a 30-row character screen, up to 128 character sets, per-scanline colour
// and player/missile tables, sprite shapes, raster programs and optional later sections; plain or
// zlib-compressed behind "G2FZLIB". The reader tolerates files that end before an optional
// section; the conversion renders the picture and turns the tables into colours, PMG and DLI.
#include "exchange/AtariBinaryImport.h"
#include "platform/Errors.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvik {

inline constexpr std::size_t G2fMaxDataSize = 16777216;

struct TG2fHeader {
    std::int32_t RowBytes = 0;
    std::uint8_t PixelCode = 0;
    std::uint8_t CharsetFlags = 0; // bits 3-7 of header byte 1, unshifted
    std::int32_t CharsetCount = 0;
    bool UsesNewRasterAddresses = false;
};

struct TG2fSectionInfo {
    std::string Name;
    std::int32_t Offset = 0; // in the decompressed data
    std::int32_t Size = 0;
};
using TG2fSectionArray = std::vector<TG2fSectionInfo>;
using TG2fStringArray = std::vector<std::string>;

class TG2fDocument {
public:
    TG2fSectionArray FSections;
    TG2fStringArray FWarnings;
    bool IsCompressed = false;
    TG2fHeader Header;
    std::vector<std::uint8_t> ScreenData, CharsetData, CharsetTable, PlayfieldColors, PmgColors, PmgInfo, SpriteMask,
        SpriteEnable, SpritePixels, LegacyOptions, LegacyRasterProgram, GraphicsModes, LockColors, VideoInfo, ColorMap,
        InverseScreen, SecondaryCharsetTable, CharsetLimits, RasterLineOffsets, BitmapLimits, StartCharsets,
        RasterProgram, GtiaRegisters, LocalColors, CharsetControl, TrailingData;
    bool HasColorChanges = false;
    bool HasPmg = false;
    bool HasRasterProgram = false;
    bool HasMixedGraphicsModes = false;
    bool HasBlankGraphicsRows = false;
    bool HasVbxe = false;
    std::int32_t BytesConsumed = 0;
    std::int32_t TotalBytes = 0;
};

class EG2fFormatError : public Exception {
public:
    using Exception::Exception;
};

class EG2fImportError : public EAtariBinaryImportError {
public:
    using EAtariBinaryImportError::EAtariBinaryImportError;
};

// Reads sections of the data; every read past the end raises EG2fFormatError naming the section.
class TG2fReader {
public:
    explicit TG2fReader(std::span<const std::uint8_t> AData) : FData(AData) {}

    std::size_t Position() const { return FPosition; }
    std::size_t Remaining() const { return FData.size() - FPosition; }
    std::vector<std::uint8_t> ReadBytes(std::int64_t ACount, std::string_view ASection);
    void Skip(std::int64_t ACount, std::string_view ASection);

private:
    void Require(std::int64_t ACount, std::string_view ASection) const;

    std::span<const std::uint8_t> FData;
    std::size_t FPosition = 0;
};

// The row mode class of a GraphicsModes byte: 0 blank, 1-3 character rows, 4 a GTIA row.
int G2fRowModeClass(std::uint8_t AModeByte);

// The graphics mode of a header pixel code; other codes raise EG2fImportError.
TAtariGraphicsMode G2fGraphicsMode(std::uint8_t APixelCode);

// Raises EG2fFormatError.
std::unique_ptr<TG2fDocument> ReadG2fDocument(std::span<const std::uint8_t> AData);
// Raises EG2fImportError.
TAtariImportPayload ConvertG2fDocument(const std::filesystem::path& AFileName, const TG2fDocument* ADocument);

} // namespace orvik
