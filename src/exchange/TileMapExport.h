#pragma once
// Tile sets and maps of the tile project as raw files of character cells for Atari programs, each
// with a JSON sidecar (the data file's name plus ".json") that tells a loader where every tile lies
// and how the cells are encoded; an Atari-screen map also as the ".chrmeta" character file set.
// Every error is raised as ETileGraphicsError, except the file system's own.
#include "model/Geometry.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace orvik {

class TCharacterDocument;
class TCharacterMap;
class TTileSet;

enum class TCharacterCellExportFormat : std::uint8_t { cefScreenByte, cefCharsetAndScreenByte, cefFlatIndex16 };

struct TTileMapExportOptions {
    TCharacterCellExportFormat Format = TCharacterCellExportFormat::cefCharsetAndScreenByte;
    bool ColumnOrder = false; // column by column, each top to bottom
    TRect Area;               // in cells, half-open; an empty one means the whole map
};

// "screen-byte", "charset-word+screen-byte", "flat-index-16le"; "unknown" for any other value.
std::string CellExportFormatKey(TCharacterCellExportFormat AFormat);
// 1, 3 or 2; any other value raises.
int CellExportFormatByteCount(TCharacterCellExportFormat AFormat);

// The data file's size; 0 without a tile set.
std::int64_t TileSetExportDataSize(const TTileSet* ATileSet, TCharacterCellExportFormat AFormat);
// Checks every cell of every tile; true when they all use one character set, whose index goes to
// ACharacterSetIndex (0 for a set without tiles, and whenever the result is false).
bool TileSetSharedCharset(const TTileSet* ATileSet, const TCharacterDocument* ADocument, int& ACharacterSetIndex);

// Both files are built before either is written and replaced as one set: a failure leaves both as
// they were.
void ExportTileSetData(const std::filesystem::path& AFileName, const TTileSet* ATileSet,
                       const TCharacterDocument* ADocument, TCharacterCellExportFormat AFormat);
void ExportTileMapData(const std::filesystem::path& AFileName, const TCharacterMap* AMap,
                       const TCharacterDocument* ADocument, const TTileMapExportOptions& AOptions);
// The map as a character screen (one character set per row) written by ExportCharacterModeFiles.
void ExportCharacterMapManifest(const std::filesystem::path& AFileName, const TCharacterMap* AMap,
                                const TCharacterDocument* ADocument);

} // namespace orvik
