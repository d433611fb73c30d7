#include "model/files/ProjectTileSection.h"

#include "model/TileGraphics.h"
#include "model/files/ProjectFileFormat.h"
#include "model/files/ProjectFileVerdict.h"
#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/Format.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace orvik {

namespace {

constexpr std::uint16_t TileModelVersion = 1;

// What the reader refuses of the section's counts and ids, before any of its bytes.
void CheckTileProject(TProjectFileChecks& AChecks, const TTileProject& AProject)
{
    AChecks.Add(TProjectFileLimit::pflTileSets, AProject.TileSetCount());
    AChecks.Add(TProjectFileLimit::pflTileMaps, AProject.MapCount());
    std::int64_t cells = 0;
    for (int s = 0; s < AProject.TileSetCount(); ++s) {
        const TTileSet& set = AProject.GetTileSet(s);
        AChecks.Largest(TProjectFileLimit::pflTilesInSet, set.Count());
        for (int t = 0; t < set.Count(); ++t) cells += set.GetTile(t).CellCount();
    }
    for (int m = 0; m < AProject.MapCount(); ++m) cells += AProject.GetMap(m).CellCount();
    AChecks.Add(TProjectFileLimit::pflTileCells, cells);
    if (!AChecks.Judging()) return;
    // The reader adds sets, the tiles of each set and maps through the tile project, which refuses
    // a repeated id.
    std::vector<std::uint32_t> ids;
    for (int s = 0; s < AProject.TileSetCount(); ++s) ids.push_back(AProject.GetTileSet(s).Id());
    AChecks.UniqueIds(ids, AppMessageDefault("Powtorzony identyfikator tilesetu: %d."));
    for (int s = 0; s < AProject.TileSetCount(); ++s) {
        const TTileSet& set = AProject.GetTileSet(s);
        ids.clear();
        for (int t = 0; t < set.Count(); ++t) ids.push_back(set.GetTile(t).Id());
        AChecks.UniqueIds(ids, AppMessageDefault("Powtorzony identyfikator tilesa: %d."));
    }
    ids.clear();
    for (int m = 0; m < AProject.MapCount(); ++m) ids.push_back(AProject.GetMap(m).Id());
    AChecks.UniqueIds(ids, AppMessageDefault("Powtorzony identyfikator mapy: %d."));
}

} // namespace

void WriteTileSection(TBinaryWriter& AStream, const TTileProject* ATileProject, TProjectFileChecks* AChecks)
{
    if (ATileProject == nullptr) {
        AStream.WriteU8(0);
        return;
    }
    const TTileProject& project = *ATileProject;
    if (AChecks != nullptr) CheckTileProject(*AChecks, project);

    AStream.WriteU8(1);
    AStream.WriteString(ProjectTileSectionTag);
    AStream.WriteU16(project.ModelVersion());
    WriteProjectCell(AStream, project.BackgroundCell(), AChecks);
    AStream.WriteU16(static_cast<std::uint16_t>(project.TileSetCount()));
    for (int s = 0; s < project.TileSetCount(); ++s) {
        const TTileSet& set = project.GetTileSet(s);
        AStream.WriteU32(set.Id());
        WriteProjectName(AStream, set.Name(), AChecks);
        AStream.WriteU16(static_cast<std::uint16_t>(set.Count()));
        for (int t = 0; t < set.Count(); ++t) {
            const TMapTileDefinition& tile = set.GetTile(t);
            AStream.WriteU32(tile.Id());
            WriteProjectName(AStream, tile.Name(), AChecks);
            WriteCellGrid(AStream, tile, AChecks);
        }
    }
    AStream.WriteU16(static_cast<std::uint16_t>(project.MapCount()));
    for (int m = 0; m < project.MapCount(); ++m) {
        const TCharacterMap& map = project.GetMap(m);
        AStream.WriteU32(map.Id());
        WriteProjectName(AStream, map.Name(), AChecks);
        AStream.WriteU8(static_cast<std::uint8_t>(map.Kind()));
        WriteCellGrid(AStream, map, AChecks);
    }
}

std::unique_ptr<TTileProject> ReadTileSectionProject(TBinaryReader& AStream)
{
    auto scratch = std::make_unique<TTileProject>();
    const std::uint8_t flag = AStream.ReadU8(AppMessageDefault("Brakuje flagi sekcji tilesow i map."));
    if (flag > 1) throw Exception(AppMessageTextFmt("Niepoprawna flaga sekcji tilesow i map: %d.", {flag}));
    if (flag == 1) {
        if (AStream.ReadString(4, AppMessageDefault("Brakuje znacznika sekcji tilesow i map.")) !=
            ProjectTileSectionTag)
            throw Exception(AppMessageText("Niepoprawny znacznik sekcji tilesow i map."));
        const std::uint16_t model = AStream.ReadU16(AppMessageDefault("Brakuje wersji modelu tilesow i map."));
        if (model != TileModelVersion)
            throw Exception(AppMessageTextFmt("Nieobslugiwana wersja modelu tilesow i map: %d.", {model}));
        TTileProject& project = *scratch;
        project.SetBackgroundCell(ReadProjectCell(AStream));
        std::int64_t totalCells = 0;
        const int setCount = AStream.ReadU16(AppMessageDefault("Brakuje liczby tilesetow w projekcie."));
        CheckProjectFileLimit(TProjectFileLimit::pflTileSets, setCount);
        for (int s = 0; s < setCount; ++s) {
            const std::uint32_t setId = AStream.ReadU32(AppMessageDefault("Brakuje identyfikatora tilesetu."));
            const std::string setName = ReadProjectName(AStream, AppMessageDefault("tilesetu"));
            TTileSet& set = project.AddTileSetWithId(setId, setName);
            const int tileCount = AStream.ReadU16(AppMessageDefault("Brakuje liczby tilesow w tilesecie."));
            CheckProjectFileLimit(TProjectFileLimit::pflTilesInSet, tileCount, setId);
            for (int t = 0; t < tileCount; ++t) {
                const std::uint32_t tileId = AStream.ReadU32(AppMessageDefault("Brakuje identyfikatora tilesa."));
                const std::string tileName = ReadProjectName(AStream, AppMessageDefault("tilesa"));
                int width = 0, height = 0;
                ReadCellGridSize(AStream, width, height, AppMessageDefault("tilesa"), totalCells);
                TMapTileDefinition& tile = set.AddTileWithId(tileId, tileName, width, height, project.BackgroundCell());
                ReadCellGridCells(AStream, tile);
            }
        }
        const int mapCount = AStream.ReadU16(AppMessageDefault("Brakuje liczby map w projekcie."));
        CheckProjectFileLimit(TProjectFileLimit::pflTileMaps, mapCount);
        for (int m = 0; m < mapCount; ++m) {
            const std::uint32_t mapId = AStream.ReadU32(AppMessageDefault("Brakuje identyfikatora mapy."));
            const std::string mapName = ReadProjectName(AStream, AppMessageDefault("mapy"));
            const std::uint8_t kind = AStream.ReadU8(AppMessageDefault("Brakuje rodzaju mapy."));
            if (kind > 1) throw Exception(AppMessageTextFmt("Niepoprawny rodzaj mapy: %d.", {kind}));
            int width = 0, height = 0;
            ReadCellGridSize(AStream, width, height, AppMessageDefault("mapy"), totalCells);
            TCharacterMap& map =
                project.AddMapWithId(mapId, mapName, static_cast<TCharacterMapKind>(kind), width, height);
            ReadCellGridCells(AStream, map);
        }
    }
    return scratch;
}

} // namespace orvik
