#pragma once
// The classic Atari picture files written from an export payload: raw screen memory of Graphics 7
// to 11, MIC, Graph2Font MCH, MCH raw bitmaps and ATRVIEW, with an optional colour profile, a crop
// of the source area, and checks that list everything the chosen target cannot hold.
#include "exchange/AtariExportPayload.h"
#include "platform/Errors.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace orvik {

enum class TAtariBinaryExportFormat : std::uint8_t {
    abfGr7, abfGr8, abfGr9, abfG10, abfG11, abfMic, abfMchG2fShort, abfMchBitmap, abfAtrView
};
enum class TAtariBinaryExportProfile : std::uint8_t { abpRaw, abpColors };
enum class TAtariExportIssueSeverity : std::uint8_t { aeisWarning, aeisError };

struct TAtariExportIssue {
    TAtariExportIssueSeverity Severity = TAtariExportIssueSeverity::aeisWarning;
    std::string Code;        // stable key
    std::string MessageText; // Polish
};
using TAtariExportIssues = std::vector<TAtariExportIssue>;

struct TAtariBinaryExportOptions {
    TAtariBinaryExportFormat Format = TAtariBinaryExportFormat::abfGr7;
    TAtariBinaryExportProfile Profile = TAtariBinaryExportProfile::abpRaw;
    std::int32_t TargetRowBytes = 0;
    std::int32_t TargetHeight = 0;
    std::int32_t SourceByteOffset = 0;
    std::int32_t SourceLineOffset = 0;
    std::int32_t SourceRowBytes = 0; // 0: the target width; below 0 fails validation
    std::int32_t SourceHeight = 0;   // 0: derived from the target height; below 0 fails validation
    bool RepeatProportionalLines = false;
    bool PadSourceArea = false;
};

struct TAtariBinaryFormatDescriptor {
    std::string Key;
    std::string DisplayName;
    std::string Extension;
    TAtariGraphicsMode GraphicsMode = TAtariGraphicsMode::agmFourColorCompat;
    std::int32_t ExpectedWidth = 0;    // 0: free
    std::int32_t ExpectedHeight = 0;   // 0: free
    std::int32_t ExpectedRowBytes = 0; // 0: free
    TAtariBinaryExportProfile DefaultProfile = TAtariBinaryExportProfile::abpRaw;
};

class EAtariBinaryExportError : public Exception {
public:
    using Exception::Exception;
};

// The output raster before format packaging: RowBytes x Height bytes, line after line.
struct TAtariExportRaster {
    std::int32_t RowBytes = 0;
    std::int32_t Height = 0;
    std::vector<std::uint8_t> Data;
};

TAtariBinaryFormatDescriptor AtariBinaryFormatInfo(TAtariBinaryExportFormat AFormat);
TAtariBinaryExportOptions DefaultAtariBinaryExportOptions(TAtariBinaryExportFormat AFormat);
// Adapts width, height and source area to the payload for the options' format.
void FitAtariBinaryExportOptions(TAtariBinaryExportOptions& AOptions, const TAtariExportPayload& APayload);
TAtariBinaryExportFormat DefaultAtariBinaryExportFormat(const TAtariExportPayload& APayload);

std::int32_t ExportLineRepeatFactor(const TAtariExportPayload& APayload, const TAtariBinaryExportOptions& AOptions);
std::int32_t ExportSourceRowBytes(const TAtariBinaryExportOptions& AOptions);
std::int32_t ExportSourceHeight(const TAtariExportPayload& APayload, const TAtariBinaryExportOptions& AOptions);
std::int32_t ExportTargetPixelWidth(const TAtariExportPayload& APayload, const TAtariBinaryExportOptions& AOptions);

// Never raises; the issues come in the order the checks run.
TAtariExportIssues ValidateAtariBinaryExport(const TAtariExportPayload& APayload,
                                             const TAtariBinaryExportOptions& AOptions);
bool HasAtariExportErrors(const TAtariExportIssues& AIssues);

// These validate first and raise EAtariBinaryExportError with the error texts joined by CR LF.
TAtariExportRaster BuildAtariExportRaster(const TAtariExportPayload& APayload,
                                          const TAtariBinaryExportOptions& AOptions);
std::vector<std::uint8_t> BuildAtariBinaryExportData(const TAtariExportPayload& APayload,
                                                     const TAtariBinaryExportOptions& AOptions);
// Nothing is touched when building fails; the old file survives a failed write.
void WriteAtariBinaryExportFile(const std::filesystem::path& AFileName, const TAtariExportPayload& APayload,
                                const TAtariBinaryExportOptions& AOptions);

// The MCH raw block order: per band of 8 lines, per byte column, the column's 8 bytes top down.
std::vector<std::uint8_t> RasterToMchRaw(std::span<const std::uint8_t> ARaster, std::int32_t ARowBytes,
                                         std::int32_t AHeight);
std::vector<std::uint8_t> MchRawToRaster(std::span<const std::uint8_t> AData, std::int32_t ARowBytes,
                                         std::int32_t AHeight);

} // namespace orvik
