#pragma once
// Screen files (".orvscreen": a project file whose screens section holds one screen) and world
// map files (".orvworld": JSON naming one screen file per screen, the files lying beside it).
// Loading never reuses ids from a file and changes the target project only on success.
#include "platform/Json.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace orvik {

class TScreenDocument;
class TScreenWorldProject;
class TWorldMap;

inline constexpr char WorldMapFileFormat[] = "OrvikWorldMap";
inline constexpr int WorldMapFileVersion = 1;

// The whole screen file; the project writer's errors pass through.
std::vector<std::uint8_t> BuildScreenFile(const TScreenDocument* AScreen);
// Replaces the file atomically.
void SaveScreenFile(const std::filesystem::path& AFileName, const TScreenDocument* AScreen);
// Adds a copy of the file's active screen (for a file without screens, a screen made of its
// picture and named after the file) to ATargetProject under a new id and returns it.
TScreenDocument& LoadScreenFile(const std::filesystem::path& AFileName, TScreenWorldProject* ATargetProject);

// The screen files and the JSON text are all built and written beside their targets before the
// first target is replaced (the JSON text last), so a failed save leaves the old files as they were.
void SaveWorldMapFile(const std::filesystem::path& AFileName, const TWorldMap* AMap, const TScreenWorldProject* AProject);
// Returns the target project's new map.
TWorldMap& LoadWorldMapFile(const std::filesystem::path& AFileName, TScreenWorldProject* ATargetProject);

// Letters, digits, "_" and "-" stay; any run of other characters becomes one "_"; empty gives "screen".
std::string SanitizeScreenFileName(std::string_view AName);
// "<world map name>_screen_<id>_<sanitised screen name>.orvscreen".
std::string WorldMapScreenFileName(const std::filesystem::path& AWorldMapFileName, std::uint32_t AScreenId,
                                   std::string_view AScreenName);
// The world map file's folder joined with a bare file name; any other name raises EScreenWorldError.
std::filesystem::path WorldMapSiblingPath(const std::filesystem::path& AWorldMapFileName, std::string_view AFileName);
// The distinct non-zero screen ids of the map in order of first occurrence.
std::vector<std::uint32_t> CollectWorldMapScreenIds(const TWorldMap& AMap);

// The world map JSON as written.
std::string FormatWorldMapJson(const TWorldMap& AMap, const TScreenWorldProject& AProject,
                               const std::filesystem::path& AWorldMapFileName);
const TJson& RequireJsonField(const TJson& AObject, std::string_view AName);
std::string JsonFieldText(const TJson& AValue);
std::int32_t JsonFieldInteger(const TJson& AObject, std::string_view AName);

} // namespace orvik
