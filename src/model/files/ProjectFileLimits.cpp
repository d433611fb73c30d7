#include "model/files/ProjectFileLimits.h"

#include "model/CharacterGraphics.h"
#include "model/EditorSession.h"
#include "model/PixelImage.h"
#include "model/DliAutomation.h"
#include "model/DliColorProgram.h"
#include "model/ScreenWorldModel.h"
#include "model/files/ProjectDocumentSections.h"
#include "model/files/ProjectFile.h"
#include "model/files/ProjectScreensSection.h"
#include "model/files/ProjectTileSection.h"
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
    {TProjectFileLimit::pflPictureSide, &TProjectFileTotals::PictureSide, ProjectMaxPictureSide,
     AppMessageDefault("Bok obrazu w pikselach")},
    {TProjectFileLimit::pflDliEntries, &TProjectFileTotals::DliEntries, ProjectMaxDliEntries,
     AppMessageDefault("Wpisy DLI ekranu")},
    {TProjectFileLimit::pflDliLine, &TProjectFileTotals::DliLine, ProjectMaxDliLine, AppMessageDefault("Linia DLI")},
    {TProjectFileLimit::pflDliAutomations, &TProjectFileTotals::DliAutomations, ProjectMaxDliAutomations,
     AppMessageDefault("Automatyzacje DLI ekranu")},
    {TProjectFileLimit::pflDliTracks, &TProjectFileTotals::DliTracks, ProjectMaxDliTracks,
     AppMessageDefault("Sciezki automatyzacji DLI")},
    {TProjectFileLimit::pflDliTrackPoints, &TProjectFileTotals::DliTrackPoints, ProjectMaxDliTrackPoints,
     AppMessageDefault("Punkty sciezki automatyzacji DLI")},
    {TProjectFileLimit::pflDliPoints, &TProjectFileTotals::DliPoints, ProjectMaxDliPoints,
     AppMessageDefault("Punkty automatyzacji DLI ekranu")},
    {TProjectFileLimit::pflFileBytes, &TProjectFileTotals::FileBytes, static_cast<std::int64_t>(ProjectFileMaxBytes),
     AppMessageDefault("Bajty pliku projektu")},
};

const TLimitRow& RowOf(TProjectFileLimit ALimit)
{
    return *std::find_if(std::begin(LimitRows), std::end(LimitRows),
                         [ALimit](const TLimitRow& ARow) { return ARow.Limit == ALimit; });
}

constexpr std::int64_t TProjectFileTotals::* DliTotals[] = {
    &TProjectFileTotals::DliEntries, &TProjectFileTotals::DliLine,        &TProjectFileTotals::DliAutomations,
    &TProjectFileTotals::DliTracks,  &TProjectFileTotals::DliTrackPoints, &TProjectFileTotals::DliPoints};

// Counts of one screen or picture that the file limits one at a time: the project holds the largest.
void TakeLargest(TProjectFileTotals& ATotals, const TProjectFileTotals& AOne)
{
    ATotals.PictureSide = std::max(ATotals.PictureSide, AOne.PictureSide);
    for (const auto total : DliTotals) ATotals.*total = std::max(ATotals.*total, AOne.*total);
}

std::int64_t PictureSideOf(const TPixelImage& AImage)
{
    return std::max<std::int64_t>(AImage.Width(), AImage.Height());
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

std::vector<TProjectFileLimit> AllProjectFileLimits()
{
    std::vector<TProjectFileLimit> limits;
    for (const TLimitRow& row : LimitRows) limits.push_back(row.Limit);
    return limits;
}

std::int64_t ProjectFileLimitValue(TProjectFileLimit ALimit) { return RowOf(ALimit).Value; }

std::int64_t ProjectFileLimitTotal(const TProjectFileTotals& ATotals, TProjectFileLimit ALimit)
{
    return ATotals.*RowOf(ALimit).Total;
}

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
    case L::pflPictureSide:
        throw Exception(AppMessageTextFmt("Nie mozna zapisac obrazu o boku %d pikseli: projekt przyjmuje od 1 do %d "
                                          "pikseli na bok.",
                                          {AValue, ProjectMaxPictureSide}));
    case L::pflDliEntries: throw Exception(AppMessageTextFmt("Projekt zawiera zbyt wiele wpisow DLI: %d.", {AValue}));
    case L::pflDliLine: throw Exception(AppMessageTextFmt("Linia DLI poza zakresem projektu: %d.", {AValue}));
    case L::pflDliAutomations:
        throw Exception(AppMessageTextFmt("Projekt zawiera zbyt wiele automatyzacji DLI: %d.", {AValue}));
    case L::pflDliTracks:
        throw Exception(AppMessageTextFmt("Automatyzacja DLI zawiera zbyt wiele sciezek: %d.", {AValue}));
    case L::pflDliTrackPoints:
        throw Exception(AppMessageTextFmt("Sciezka automatyzacji DLI zawiera zbyt wiele punktow: %d.", {AValue}));
    case L::pflDliPoints: throw Exception(AppMessageText("Projekt zawiera zbyt wiele punktow automatyzacji DLI."));
    case L::pflFileBytes:
        throw Exception(AppMessageTextFmt("Plik projektu mialby %s bajtow, a program otwiera pliki do %s bajtow.",
                                          {AppNumberText(AValue), AppNumberText(static_cast<std::int64_t>(ProjectFileMaxBytes))}));
    }
}

std::int64_t ScreenFilePixels(const TScreenDocument& AScreen) { return AScreen.Image().PixelCount(); }

TProjectFileTotals MeasureScreenFile(const TScreenDocument& AScreen)
{
    return {.Screens = 1,
            .ScreenPixels = ScreenFilePixels(AScreen),
            .LayoutCells = LayoutCellsOf(AScreen),
            .FileBytes = ScreenFileBytes(TScreenFileSource::Of(AScreen))};
}

std::int64_t CharacterModeLayoutCells(std::int32_t AWidth, std::int32_t AHeight, TAtariGraphicsMode AMode)
{
    if (!GetAtariGraphicsModeInfo(AMode).CharacterMode) return 0;
    // As a character screen is sized: a picture narrower than one cell still has one.
    return std::int64_t{std::max(1, AWidth / CharacterCellWidth(AMode))} *
           std::max(1, AHeight / CharacterCellHeight(AMode));
}

TProjectFileTotals MeasureScreenDli(const TDliColorProgram* AProgram, const TDliAutomationCollection* AAutomations)
{
    TProjectFileTotals totals;
    if (AProgram != nullptr) {
        totals.DliEntries = AProgram->Count();
        for (int i = 0; i < AProgram->Count(); ++i)
            totals.DliLine = std::max<std::int64_t>(totals.DliLine, AProgram->GetEntry(i).Line);
    }
    if (AAutomations != nullptr) {
        totals.DliAutomations = AAutomations->Count();
        for (int i = 0; i < AAutomations->Count(); ++i) {
            const TDliAutomation& automation = AAutomations->GetItem(i);
            totals.DliLine = std::max<std::int64_t>(totals.DliLine, automation.EndLine());
            totals.DliTracks = std::max<std::int64_t>(totals.DliTracks, automation.TrackCount());
            for (int t = 0; t < automation.TrackCount(); ++t) {
                const int points = automation.GetTrack(t).Count();
                totals.DliTrackPoints = std::max<std::int64_t>(totals.DliTrackPoints, points);
                totals.DliPoints += points;
            }
        }
    }
    return totals;
}

namespace project_file_limits_cpp {

// Every total but the bytes.
TProjectFileTotals MeasureCounts(const TScreenWorldProject* AScreens, const TTileProject* ATiles)
{
    TProjectFileTotals totals;
    if (AScreens != nullptr) {
        totals.Screens = AScreens->ScreenCount();
        totals.WorldMaps = AScreens->MapCount();
        for (int i = 0; i < AScreens->ScreenCount(); ++i) {
            const TScreenDocument& screen = AScreens->GetScreen(i);
            const TProjectFileTotals added = MeasureScreenFile(screen);
            totals.ScreenPixels += added.ScreenPixels;
            totals.LayoutCells += added.LayoutCells;
            TProjectFileTotals largest = MeasureScreenDli(&screen.DliProgram(), &screen.DliAutomations());
            largest.PictureSide = PictureSideOf(screen.Image());
            TakeLargest(totals, largest);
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

} // namespace project_file_limits_cpp

TProjectFileTotals MeasureProjectFile(const TScreenWorldProject* AScreens, const TTileProject* ATiles)
{
    TProjectFileTotals totals = MeasureCounts(AScreens, ATiles);
    TBinaryWriter counter;
    WriteTileSection(counter, ATiles);
    WriteScreensSection(counter, AScreens, 0);
    totals.FileBytes = static_cast<std::int64_t>(counter.Size());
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

std::optional<std::string> LivePictureRefusal(const TEditorSession& ASession, std::int32_t AWidth,
                                              std::int32_t AHeight, TAtariGraphicsMode AMode, std::string_view AStep)
{
    TProjectFileTotals now = MeasureProjectFile(ASession);
    TProjectFileTotals added = LivePictureGrowth(ASession, AWidth, AHeight, AMode);
    // Another picture as long as the limit must not count against this one.
    now.PictureSide = PictureSideOf(ASession.Image());
    added.PictureSide = std::max<std::int64_t>(AWidth, AHeight) - now.PictureSide;
    return ProjectFileGrowthRefusal(now, added, AStep);
}

TProjectFileTotals MeasureProjectFileForTileSet(const TTileProject& ATiles, int ATileSetIndex)
{
    TProjectFileTotals totals = MeasureProjectFile(nullptr, &ATiles);
    totals.TilesInSet = ATileSetIndex >= 0 ? ATiles.GetTileSet(ATileSetIndex).Count() : 0;
    return totals;
}

TProjectFileTotals MeasureProjectFile(const TActiveScreenContext& AContext, const TTileProject* ATiles,
                                      bool AOptimizeCharacters)
{
    TProjectFileTotals totals = MeasureCounts(&AContext.Project(), ATiles);
    totals.FileBytes = MeasureLiveProjectFileSize(AContext, ATiles, AOptimizeCharacters).Total;
    const TScreenDocument* active = AContext.ActiveScreen();
    const TPixelImage* live = AContext.CurrentImage();
    if (live != nullptr) {
        // The live picture is the file's top-level picture, and its DLI program goes out with it.
        TProjectFileTotals picture = MeasureScreenDli(AContext.CurrentDliProgram(), AContext.CurrentDliAutomations());
        picture.PictureSide = PictureSideOf(*live);
        TakeLargest(totals, picture);
    }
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
    return MeasureProjectFile(ASession.ActiveScreenContext(), &ASession.TileProject(), ASession.CharacterOptimization());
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

std::optional<std::string> ProjectFileLimitExcess(const TProjectFileTotals& ATotals)
{
    for (const TLimitRow& row : LimitRows) {
        const std::int64_t value = ATotals.*row.Total;
        if (value <= row.Value) continue;
        return AppMessageTextFmt("Projektu nie daloby sie zapisac.\n%s: limit pliku %s, projekt ma %s, o %s za duzo.",
                                 {AppMessageText(row.Label), AppNumberText(row.Value), AppNumberText(value),
                                  AppNumberText(value - row.Value)});
    }
    return std::nullopt;
}

void CheckProjectFileGrowth(const TProjectFileTotals& ANow, const TProjectFileTotals& AAdded, std::string_view AStep)
{
    if (const std::optional<std::string> refusal = ProjectFileGrowthRefusal(ANow, AAdded, AStep))
        throw Exception(*refusal);
}

} // namespace orvik
