#pragma once
// Tile set files (".orvtileset", magic "ORVTSET1") and map files (".orvmap", magic "ORVMAP01"):
// names and cells only, no ids and no character sets. Every error is an ETileGraphicsError.
#include "model/TileGraphics.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace orvik {

inline constexpr char TileSetFileMagic[] = "ORVTSET1";
inline constexpr char CharacterMapFileMagic[] = "ORVMAP01";
inline constexpr std::uint16_t TileFileFormatVersion = 1;
inline constexpr int TileFileMaxTiles = 4096;
inline constexpr std::uint32_t TileFileMaxNameBytes = 1048576;

// The whole file as bytes; the cell rules of the project writer apply, so what is written
// can always be stored in a project too.
std::vector<std::uint8_t> BuildTileSetFile(const TTileSet* ATileSet);
std::vector<std::uint8_t> BuildCharacterMapFile(const TCharacterMap* AMap);

// The file is replaced atomically: a failed save leaves an existing file as it was.
void SaveTileSetFile(const std::filesystem::path& AFileName, const TTileSet* ATileSet);
void SaveCharacterMapFile(const std::filesystem::path& AFileName, const TCharacterMap* AMap);

// A copy of the stored set (or map) under a new id of AProject; a failure leaves AProject as it was.
TTileSet& ReadTileSetFile(std::span<const std::uint8_t> AData, TTileProject* AProject);
TCharacterMap& ReadCharacterMapFile(std::span<const std::uint8_t> AData, TTileProject* AProject);
TTileSet& LoadTileSetFile(const std::filesystem::path& AFileName, TTileProject* AProject);
TCharacterMap& LoadCharacterMapFile(const std::filesystem::path& AFileName, TTileProject* AProject);

} // namespace orvik
