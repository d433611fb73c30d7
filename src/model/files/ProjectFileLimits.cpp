#include "model/files/ProjectFileLimits.h"

#include "model/CharacterGraphics.h"
#include "model/EditorSession.h"
#include "model/PixelImage.h"
#include "model/ScreenWorldModel.h"
#include "model/TileGraphics.h"
#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/Format.h"

#include <algorithm>

namespace orvik {

namespace project_file_limits_cpp {

struct TLimitRow {
    TProjectFileLimit Limit;
    std::int64_t TProjectFileTotals::*Total;
    std::int64_t Value;
    // What a refused step names; a message default.
    std::string_view Label;
};

// In the order the writers meet them.
constexpr TLimitRow LimitRows[] = {
    {TProjectFileLimit::pflScreens, &TProjectFileTotals::Screens, ProjectMaxScreens, AppMessageDefault("Ekrany")},
    {TProjectFileLimit::pflWorldMaps, &TProjectFileTotals::WorldMaps, ProjectMaxWorldMaps,
     AppMessageDefault("Mapy swiata")},
    {TProjectFileLimit::pflScreenPixels, &TProjectFileTotals::ScreenPixels, ProjectMaxScreenPixels,
     AppMessageDefault("Piksele ekranow")},
    {TProjectFileLimit::pflLayoutCells, &TProjectFileTotals::LayoutCells, ProjectMaxLayoutCells,
     AppMessageDefault("Komorki ukladow znakowych ekranow")},
    {TProjectFileLimit::pflWorldMapCells, &TProjectFileTotals::WorldMapCells, ProjectMaxWorldMapCells,
     AppMessageDefault("Komorki map swiata")},
    {TProjectFileLimit::pflTileSets, &TProjectFileTotals::TileSets, ProjectMaxTileSets, AppMessageDefault("Tilesety")},
    {TProjectFileLimit::pflTileMaps, &TProjectFileTotals::TileMaps, ProjectMaxTileMaps,
     AppMessageDefault("Mapy znakowe")},
    {TProjectFileLimit::pflTilesInSet, &TProjectFileTotals::TilesInSet, ProjectMaxTilesPerSet,
     AppMessageDefault("Tilesy w tilesecie")},
    {TProjectFileLimit::pflTileCells, &TProjectFileTotals::TileCells, ProjectMaxTileCells,
     AppMessageDefault("Komorki tilesow i map")},
};

const TLimitRow& RowOf(TProjectFileLimit ALimit)
{
    return *std::find_if(std::begin(LimitRows), std::end(LimitRows),
                         [ALimit](const TLimitRow& ARow) { return ARow.Limit == ALimit; });
}

std::int64_t LayoutCellsOf(const TScreenDocument& AScreen)
{
    const TCharacterMap* layout = AScreen.CharacterLayout();
    return layout != nullptr ? layout->CellCount() : 0;
}

} // namespace project_file_limits_cpp

using namespace project_file_limits_cpp;

TProjectFileTotals TProjectFileTotals::operator-(const TProjectFileTotals& AOther) const
{
    TProjectFileTotals result;
    for (const TLimitRow& row : LimitRows) result.*row.Total = this->*row.Total - AOther.*row.Total;
    return result;
}

std::int64_t ProjectFileLimitValue(TProjectFileLimit ALimit) { return RowOf(ALimit).Value; }

void CheckProjectFileLimit(TProjectFileLimit ALimit, std::int64_t AValue, std::uint32_t ATileSetId)
{
    if (AValue <= ProjectFileLimitValue(ALimit)) return;
    using L = TProjectFileLimit;
    switch (ALimit) {
    case L::pflScreens: throw Exception(AppMessageTextFmt("Projekt zawiera zbyt wiele ekranow: %d.", {AValue}));
    case L::pflWorldMaps:
        throw Exception(AppMessageTextFmt("Projekt zawiera zbyt wiele map swiata: %d.", {AValue}));
    case L::pflScreenPixels:
        throw Exception(AppMessageTextFmt("Projekt ekranow przekracza limit %d pikseli.", {ProjectMaxScreenPixels}));
    case L::pflWorldMapCells:
        throw Exception(
            AppMessageTextFmt("Projekt map swiata przekracza limit %d komorek.", {ProjectMaxWorldMapCells}));
    // The layouts are held to the reader's rule of all grids, with its message.
    case L::pflLayoutCells:
    case L::pflTileCells:
        throw Exception(
            AppMessageTextFmt("Projekt tilesow i map przekracza limit %d komorek.", {ProjectMaxTotalCells}));
    case L::pflTileSets: throw Exception(AppMessageTextFmt("Projekt zawiera zbyt wiele tilesetow: %d.", {AValue}));
    case L::pflTileMaps: throw Exception(AppMessageTextFmt("Projekt zawiera zbyt wiele map: %d.", {AValue}));
    case L::pflTilesInSet:
        throw Exception(AppMessageTextFmt("Tileset %d zawiera zbyt wiele tilesow: %d.", {ATileSetId, AValue}));
    }
}

std::int64_t ScreenFilePixels(const TScreenDocument& AScreen) { return AScreen.Image().PixelCount(); }

TProjectFileTotals MeasureScreenFile(const TScreenDocument& AScreen)
{
    return {.Screens = 1, .ScreenPixels = ScreenFilePixels(AScreen), .LayoutCells = LayoutCellsOf(AScreen)};
}

std::int64_t CharacterModeLayoutCells(std::int32_t AWidth, std::int32_t AHeight, TAtariGraphicsMode AMode)
{
    if (!GetAtariGraphicsModeInfo(AMode).CharacterMode) return 0;
    // As a character screen is sized: a picture narrower than one cell still has one.
    return std::int64_t{std::max(1, AWidth / CharacterCellWidth(AMode))} *
           std::max(1, AHeight / CharacterCellHeight(AMode));
}

TProjectFileTotals MeasureProjectFile(const TScreenWorldProject* AScreens, const TTileProject* ATiles)
{
    TProjectFileTotals totals;
    if (AScreens != nullptr) {
        totals.Screens = AScreens->ScreenCount();
        totals.WorldMaps = AScreens->MapCount();
        for (int i = 0; i < AScreens->ScreenCount(); ++i) {
            const TProjectFileTotals screen = MeasureScreenFile(AScreens->GetScreen(i));
            totals.ScreenPixels += screen.ScreenPixels;
            totals.LayoutCells += screen.LayoutCells;
        }
        for (int i = 0; i < AScreens->MapCount(); ++i) totals.WorldMapCells += AScreens->GetMap(i).CellCount();
    }
    if (ATiles != nullptr) {
        totals.TileSets = ATiles->TileSetCount();
        totals.TileMaps = ATiles->MapCount();
        for (int s = 0; s < ATiles->TileSetCount(); ++s) {
            const TTileSet& set = ATiles->GetTileSet(s);
            totals.TilesInSet = std::max<std::int64_t>(totals.TilesInSet, set.Count());
            for (int t = 0; t < set.Count(); ++t) totals.TileCells += set.GetTile(t).CellCount();
        }
        for (int m = 0; m < ATiles->MapCount(); ++m) totals.TileCells += ATiles->GetMap(m).CellCount();
    }
    return totals;
}

TProjectFileTotals LivePictureTotals(const TActiveScreenContext& AContext, std::int32_t AWidth, std::int32_t AHeight,
                                     TAtariGraphicsMode AMode)
{
    TProjectFileTotals totals;
    totals.ScreenPixels = std::int64_t{AWidth} * AHeight;
    const TScreenDocument* active = AContext.ActiveScreen();
    // Outside the character modes a save keeps the layout the screen has.
    totals.LayoutCells = GetAtariGraphicsModeInfo(AMode).CharacterMode ? CharacterModeLayoutCells(AWidth, AHeight, AMode)
                         : active != nullptr                            ? LayoutCellsOf(*active)
                                                                        : 0;
    return totals;
}

TProjectFileTotals LivePictureGrowth(const TEditorSession& ASession, std::int32_t AWidth, std::int32_t AHeight,
                                     TAtariGraphicsMode AMode)
{
    const TActiveScreenContext& context = ASession.ActiveScreenContext();
    return LivePictureTotals(context, AWidth, AHeight, AMode) -
           LivePictureTotals(context, ASession.Image().Width(), ASession.Image().Height(), ASession.GraphicsMode());
}

TProjectFileTotals MeasureProjectFileForTileSet(const TTileProject& ATiles, int ATileSetIndex)
{
    TProjectFileTotals totals = MeasureProjectFile(nullptr, &ATiles);
    totals.TilesInSet = ATileSetIndex >= 0 ? ATiles.GetTileSet(ATileSetIndex).Count() : 0;
    return totals;
}

TProjectFileTotals MeasureProjectFile(const TActiveScreenContext& AContext, const TTileProject* ATiles)
{
    TProjectFileTotals totals = MeasureProjectFile(&AContext.Project(), ATiles);
    const TScreenDocument* active = AContext.ActiveScreen();
    const TPixelImage* live = AContext.CurrentImage();
    if (active == nullptr || live == nullptr) return totals;
    const TProjectFileTotals stored{.ScreenPixels = ScreenFilePixels(*active), .LayoutCells = LayoutCellsOf(*active)};
    const TProjectFileTotals current =
        LivePictureTotals(AContext, live->Width(), live->Height(), AContext.CurrentGraphicsMode());
    totals.ScreenPixels += current.ScreenPixels - stored.ScreenPixels;
    totals.LayoutCells += current.LayoutCells - stored.LayoutCells;
    return totals;
}

TProjectFileTotals MeasureProjectFile(const TEditorSession& ASession)
{
    return MeasureProjectFile(ASession.ActiveScreenContext(), &ASession.TileProject());
}

std::optional<std::string> ProjectFileGrowthRefusal(const TProjectFileTotals& ANow, const TProjectFileTotals& AAdded,
                                                    std::string_view AStep)
{
    for (const TLimitRow& row : LimitRows) {
        const std::int64_t added = AAdded.*row.Total;
        const std::int64_t now = ANow.*row.Total;
        if (added <= 0 || now + added <= row.Value) continue;
        return AppMessageTextFmt("Krok \"%s\" nie zostal wykonany: po nim projektu nie daloby sie zapisac.\n"
                                 "%s: limit pliku %s, wolne jeszcze %s, krok dodaje %s.",
                                 {AStep, AppMessageText(row.Label), AppNumberText(row.Value),
                                  AppNumberText(std::max<std::int64_t>(row.Value - now, 0)), AppNumberText(added)});
    }
    return std::nullopt;
}

void CheckProjectFileGrowth(const TProjectFileTotals& ANow, const TProjectFileTotals& AAdded, std::string_view AStep)
{
    if (const std::optional<std::string> refusal = ProjectFileGrowthRefusal(ANow, AAdded, AStep))
        throw Exception(*refusal);
}

} // namespace orvik
