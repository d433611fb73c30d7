#pragma once
// The character file set of a character document: a ".chrmeta" manifest of key=value lines
// naming the screen codes (".scr"), the character sets (".fnt") and the line map (".charmap").
// Errors are raised as Exception with Polish messages; file errors come from the platform.
#include "model/AtariGraphicsModes.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace orvik {

class TCharacterDocument;

inline constexpr char CharacterManifestFormat[] = "OrvikChar";

// AFileName with the extension ".chrmeta", unless it already has it (in any case).
std::filesystem::path ChrmetaFileName(const std::filesystem::path& AFileName);

// The manifest text as written (CR LF lines); the data file names are taken without folder.
std::string FormatCharacterManifest(const TCharacterDocument* ADocument, const std::string& AScreenFileName,
                                    const std::string& ACharsetFileName, const std::string& ACharmapFileName);

// The screen a manifest describes, and the picture it draws: a cell is CharacterCellWidth x
// CharacterCellHeight pixels of the mode.
struct TCharacterManifestScreen {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    TAtariGraphicsMode GraphicsMode = TAtariGraphicsMode::agmFiveColorChar;

    std::int32_t PictureWidth() const;
    std::int32_t PictureHeight() const;
};

// The manifest of AFileName (ChrmetaFileName) read and checked as ImportCharacterModeFiles checks
// it, without opening a data file: a caller can refuse the import by its size before any cell is read.
TCharacterManifestScreen ReadCharacterManifestScreen(const std::filesystem::path& AFileName);

// Every file is built and written beside its target before the first target is replaced (the
// manifest last), so a failed export leaves the old files as they were.
void ExportCharacterModeFiles(const std::filesystem::path& AFileName, const TCharacterDocument* ADocument);
// All or nothing: the files are read into a scratch document that replaces ADocument only when
// everything was read and checked. Only bare file names from the manifest are accepted, taken
// from the manifest's folder.
void ImportCharacterModeFiles(const std::filesystem::path& AFileName, TCharacterDocument* ADocument);

// The content of each data file, for callers that build several files before writing any: the
// screen codes (".scr"), the sets (".fnt") and the line map (".charmap").
std::vector<std::uint8_t> BuildCharacterScreenCodes(const TCharacterDocument* ADocument);
std::vector<std::uint8_t> BuildCharacterSetsFile(const TCharacterDocument* ADocument);
std::string BuildCharacterLineMap(const TCharacterDocument* ADocument);

// The document's screen must already be AWidth x AHeight.
void LoadCharacterScreenCodes(const std::filesystem::path& AFileName, int AWidth, int AHeight,
                              TCharacterDocument* ADocument);
void SaveCharacterSetsFile(const std::filesystem::path& AFileName, const TCharacterDocument* ADocument);
// Appends the file's sets (protected, the file's name as source); AExpectedCount <= 0 accepts any count.
void LoadCharacterSetsFile(const std::filesystem::path& AFileName, int AExpectedCount, TCharacterDocument* ADocument);
void LoadCharacterLineMap(const std::filesystem::path& AFileName, TCharacterDocument* ADocument);

} // namespace orvik
