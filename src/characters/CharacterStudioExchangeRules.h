#pragma once
// What the studio's exchange popup and source export dialog decide without a window: the settings
// they keep between runs, the file choices they ask the owner for, the options and preview text of
// a source export and the names of the files it proposes.
#include "characters/CharacterEditDocument.h"
#include "model/AtariGraphicsModes.h"
#include "model/AtariSourceExportOptions.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvik {

inline constexpr char CharacterStudioImportSection[] = "CharacterStudioImport";
inline constexpr char CharacterStudioSourceExportSection[] = "CharacterStudioSourceExport";

// The popup's three list indices and the two folders. Indices are clamped to their lists.
struct TCharacterStudioImportSettings {
    std::int32_t ScaleMode = 1;
    std::int32_t DitherMode = 2;
    // 1: square pixels.
    std::int32_t PngPixelMode = 0;
    std::string LastDirectory;
    std::string LastExportDirectory;
    bool operator==(const TCharacterStudioImportSettings&) const = default;
};

struct TCharacterStudioSourceSettings {
    // Contents is always the character sets alone.
    TAtariSourceExportOptions Options;
    std::string Identifier = "characters";
    std::string LastDirectory;
    bool operator==(const TCharacterStudioSourceSettings&) const = default;
};

// A missing or unreadable file gives the defaults; numbers out of range are clamped, texts that
// are no numbers give the default.
TCharacterStudioImportSettings ReadCharacterStudioImportSettings(const std::filesystem::path& AFile);
TCharacterStudioSourceSettings ReadCharacterStudioSourceSettings(const std::filesystem::path& AFile);
// Sets these keys of the section and keeps its other keys and every other line of the file.
void WriteCharacterStudioSettings(const std::filesystem::path& AFile, std::string_view ASection,
                                  const std::vector<std::pair<std::string, std::string>>& AValues);

// The folder part of a chosen file, without a trailing delimiter unless it is a root.
std::string CharacterStudioFileFolder(const std::string& AFileName);

// The options a source export starts from: clamped into the dialog's ranges.
TAtariSourceExportOptions CharacterStudioSourceOptions(std::int32_t ALanguage, std::int32_t ANumberFormat,
                                                       std::int32_t ABytesPerLine);
inline constexpr std::array<std::int32_t, 4> CharacterStudioBytesPerLineEntries{8, 16, 24, 32};
// The list entry equal to ABytesPerLine, else the entry of 16.
int CharacterStudioBytesPerLineIndex(std::int32_t ABytesPerLine);

struct TCharacterStudioSourcePreview {
    bool ExportEnabled = false;
    std::string Text;
};
// Export needs a non-blank identifier; without one the text asks for it. A failing render puts
// its message into the text instead of raising.
TCharacterStudioSourcePreview BuildCharacterStudioSourcePreview(const TCharacterTileArray& ATiles,
                                                                TAtariGraphicsMode AGraphicsMode,
                                                                bool AProportionalPixels,
                                                                std::string_view AIdentifierText,
                                                                const TAtariSourceExportOptions& AOptions);
std::string_view CharacterStudioSourceExtension(TAtariSourceLanguage ALanguage);
// The normalised identifier with the language's extension.
std::string CharacterStudioSourceFileName(std::string_view AIdentifierText, TAtariSourceLanguage ALanguage);

// A file the studio asks its owner to choose with the program's file dialog.
enum class TCharacterStudioFileKind : std::uint8_t { csfImageOpen, csfPngSave, csfRawSave, csfSourceSave };
struct TCharacterStudioFileRequest {
    TCharacterStudioFileKind Kind = TCharacterStudioFileKind::csfImageOpen;
    // The source file's language.
    TAtariSourceLanguage Language = TAtariSourceLanguage::aslMads;
    std::string TitleKey;
    std::string Context;
    std::string InitialDirectory;
    // Saving only.
    std::string SuggestedName;
    std::string DefaultExtension;
};
// The chosen file (UTF-8 path), empty when cancelled.
using TCharacterStudioChooseFile = std::function<std::string(const TCharacterStudioFileRequest&)>;

} // namespace orvik
