#pragma once
// Atari picture files carry no header that names them: the importer reads the whole file, lists
// every plausible interpretation as a scored candidate, best first, and decodes the one the user
// picks into a flat payload that the main window applies to a screen.
#include "model/AtariColorRegisters.h"
#include "model/AtariGraphicsModes.h"
#include "model/PmgGraphics.h"
#include "platform/Errors.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace orvik {

enum class TAtariBinaryImportFormat : std::uint8_t {
    aifGr7, aifGr8, aifGr9, aifG10, aifG11, aifMic, aifMchRaw, aifMch, aifG2f, aifAtrView
};
enum class TAtariBinaryImportProfile : std::uint8_t { aipRaw, aipColors };
enum class TAtariMchImportVariant : std::uint8_t { aimvNone, aimvShort, aimvMedium, aimvFull };

struct TAtariBinaryImportCandidate {
    TAtariBinaryImportFormat Format = TAtariBinaryImportFormat::aifGr7;
    TAtariBinaryImportProfile Profile = TAtariBinaryImportProfile::aipRaw;
    TAtariGraphicsMode GraphicsMode = TAtariGraphicsMode::agmFourColorCompat;
    std::int32_t RowBytes = 0;       // for ATRVIEW the page width in characters
    std::int32_t SourceHeight = 0;   // lines in the file
    std::int32_t ImportedHeight = 0; // lines after folding repeated lines
    std::int32_t LineRepeat = 1;     // file lines per imported line
    bool ProportionalPixels = false;
    TAtariMchImportVariant MchVariant = TAtariMchImportVariant::aimvNone;
    bool MchHasCharacterAttributes = false;
    bool HasPmg = false;
    TPmgResolution PmgResolution = TPmgResolution::pmrSingleLine;
    std::int32_t AtrViewPageIndex = 0;
    std::string AtrViewPageName;
    std::int32_t AtrViewVersion = 0;
    std::int32_t AtrViewCharacterSetCount = 0;
    std::int32_t Score = 0;
};
using TAtariBinaryImportCandidates = std::vector<TAtariBinaryImportCandidate>;

// What the import dialog hands over: the file (maybe another one than first read), its bytes, the
// reading, and whether the active screen is replaced rather than a new one added.
struct TAtariImportChoice {
    std::string FileName;
    std::vector<std::uint8_t> Data;
    TAtariBinaryImportCandidate Candidate;
    bool ReplaceActive = false;
};

struct TAtariImportPayload {
    std::string SourceFileName;
    TAtariBinaryImportFormat Format = TAtariBinaryImportFormat::aifGr7;
    TAtariGraphicsMode GraphicsMode = TAtariGraphicsMode::agmFourColorCompat;
    bool ProportionalPixels = false;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::int32_t RowBytes = 0;
    std::vector<std::uint8_t> PackedPixels; // RowBytes x Height, row after row
    bool HasCharacterData = false;
    std::int32_t CharacterScreenWidth = 0;
    std::int32_t CharacterScreenHeight = 0;
    std::vector<std::uint8_t> CharacterAttributes; // one per cell, only bit 7 used
    bool HasExactCharacterData = false;            // sets and cells known, not only attributes
    std::int32_t CharacterSetCount = 0;
    std::vector<std::uint8_t> CharacterSetData; // 1,024 bytes per set
    std::vector<std::uint8_t> CharacterScreenData;
    std::vector<std::uint8_t> CharacterLineSets; // 0-based set per character row
    std::vector<std::uint8_t> SourceGraphicsModeRows;
    bool HasMixedGraphicsModes = false;
    bool HasBlankGraphicsRows = false;
    bool HasUnsupportedRasterProgram = false;
    bool HasUnsupportedVbxe = false;
    TAtariColorRegisters ColorRegisters;
    bool HasColorRegisters = false;
    bool HasDli = false;
    std::int32_t DliEntryCount = 0;
    std::int32_t DliEntrySize = 0;
    std::vector<std::uint8_t> DliData; // packed entries as in the export payload
    bool HasPmg = false;
    bool HasPmgVisibility = false;
    TPmgObjectVisibility PmgPlayerVisible{};
    TPmgObjectVisibility PmgMissileVisible{};
    std::vector<std::uint8_t> PmgMemory;
    std::vector<std::uint8_t> PmgRegisters; // the 22-byte register block
    std::uint8_t PmgBasePage = 0;
    std::uint8_t PmgResolution = 0;
    bool HasPmgDisplayLineOffset = false;
    std::uint8_t PmgDisplayLineOffset = 0;
    std::uint16_t PmgMissileOffset = 0;
    std::array<std::uint16_t, 4> PmgPlayerOffsets{};
    TAtariScreenGeometry ScreenGeometry;
};

class EAtariBinaryImportError : public Exception {
public:
    using Exception::Exception;
};

inline constexpr std::size_t AtariImportMaxFileSize = 67108864;

// The whole file; a missing file raises EFOpenError, one above 64 MiB EAtariBinaryImportError
// before anything is read.
std::vector<std::uint8_t> ReadAtariImportFile(const std::filesystem::path& AFileName);
// Best first; empty when nothing fits. Only the extension of AFileName is used.
TAtariBinaryImportCandidates ListAtariImportCandidates(const std::filesystem::path& AFileName,
                                                       std::span<const std::uint8_t> AData);
// Raises EAtariBinaryImportError (or the G2F and ATRVIEW errors) on data that does not fit.
TAtariImportPayload ImportAtariBinary(const std::filesystem::path& AFileName, std::span<const std::uint8_t> AData,
                                      const TAtariBinaryImportCandidate& ACandidate);

std::string AtariImportFormatName(TAtariBinaryImportFormat AFormat);
std::string AtariMchVariantName(TAtariMchImportVariant AVariant);

std::int32_t AtariImportCandidateScore(TAtariBinaryImportFormat AFormat, TAtariBinaryImportProfile AProfile,
                                       std::int32_t ARowBytes, bool AExtensionMatched, std::int32_t ALineCount);
// Every group of AGroupSize consecutive lines repeats its first line.
bool LinesRepeatInGroups(std::span<const std::uint8_t> ARaster, std::int32_t ARowBytes, std::int32_t ALineCount,
                         std::int32_t AGroupSize);

} // namespace orvik
