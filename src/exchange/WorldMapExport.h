#pragma once
// A world map with everything a game needs to load it: the grid of screen ids, per used screen its
// asset, picture or character data, character sets, DLI source, PMG memory and PNG, a flat PNG of
// the whole map, and the ".worldmap.json" manifest naming them all. Every file lies in the
// manifest's folder.
#include "platform/ParallelJobs.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvik {

class TAtariPalette;
class TScreenWorldProject;
class TWorldMap;

struct TWorldMapExportOptions {
    bool SplitScreenFiles = true;
    bool ScreenData = true;
    std::int32_t CharacterDataFormat = 0; // 0: cells (".cells"), 1: raw Atari screen (".scr")
    bool CharacterSets = true;
    bool DliPrograms = true;
    bool PmgData = true;
    bool Metadata = true;
    bool FlatPng = true;
};

TWorldMapExportOptions DefaultWorldMapExportOptions();

// The screen's name part in file names is cut to this many characters.
inline constexpr std::size_t WorldMapExportNameMaxLength = 64;

// The manifest's file name without folder and extension, and without a remaining ".worldmap" (any
// case): level.worldmap.json gives level.
std::string WorldMapExportBaseName(const std::filesystem::path& AManifestFileName);
// "<base>_screen_<id>_<name>", the name made safe for file names and cut to the limit above.
std::string WorldMapExportScreenPrefix(std::string_view ABaseName, std::uint32_t AScreenId,
                                       std::string_view AScreenName);

struct TWorldMapExportFile {
    std::filesystem::path Path;
    // Makes the file's bytes from copies of the screens and the palette taken when the plan was
    // made: what changes the project afterwards (while the files are made too) reaches none of
    // them. May run on a thread of its own.
    std::function<std::vector<std::uint8_t>()> Build;
    // A rough measure of the work of making it.
    std::int64_t Cost = 1;
};

// Every file of one export, named and checked; the manifest comes last.
struct TWorldMapExportPlan {
    std::filesystem::path Folder;
    std::vector<TWorldMapExportFile> Files;
};

// Names the files and runs every check of the export (the map, its screens, the sizes of the
// pictures) without making the large files, so that the names are there at once; the screens used
// and the palette are copied into the plan. Raises
// EScreenWorldError for the map's own faults and when two files of the set would have one name.
TWorldMapExportPlan PlanWorldMapExport(const std::filesystem::path& AManifestFileName, const TWorldMap* AMap,
                                       const TScreenWorldProject* AProject, const TWorldMapExportOptions& AOptions,
                                       const TAtariPalette* APalette);
// The planned files that exist already and would be replaced, in the plan's order.
std::vector<std::filesystem::path> ExistingWorldMapExportFiles(const TWorldMapExportPlan& APlan);
// The question asked before they are replaced: how many, and the names of the first few.
std::string WorldMapExportReplaceQuestion(const std::vector<std::filesystem::path>& AFiles);
// Makes the files, several at a time, then creates the folder when missing and replaces the files
// as one set, the manifest last: a failure leaves the folder as it was. AProgress hears how far
// the work got, on the calling thread.
void WriteWorldMapExport(const TWorldMapExportPlan& APlan, const TWorkProgress& AProgress = {});
// Plans and writes at once, asking nothing: a shorthand the tests use; the program asks between the
// two steps.
void ExportWorldMap(const std::filesystem::path& AManifestFileName, const TWorldMap* AMap,
                    const TScreenWorldProject* AProject, const TWorldMapExportOptions& AOptions,
                    const TAtariPalette* APalette);

} // namespace orvik
