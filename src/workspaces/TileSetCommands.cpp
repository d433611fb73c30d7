#include "workspaces/TileSetCommands.h"

#include "model/files/ProjectFileLimits.h"
#include "model/files/ScreenWorldFiles.h"
#include "model/files/TileSetFile.h"
#include "platform/AppText.h"
#include "platform/AsciiCase.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/TextFiles.h"
#include "workspaces/ScreenWindowRules.h"

#include <memory>
#include <optional>

namespace orvik {

std::string TileMapSuggestedFileName(const std::string& AName, const std::string& AExtension)
{
    // Names come from the project file: "../x" or "a/b" must not choose another folder.
    return SanitizeScreenFileName(AName) + AExtension;
}

TTileMapSaveSuggestion TileSetSaveSuggestion(const TTileSet& ATileSet)
{
    int cells = 0;
    for (int i = 0; i < ATileSet.Count(); ++i)
        cells += ATileSet.GetTile(i).WidthChars() * ATileSet.GetTile(i).HeightChars();
    TTileMapSaveSuggestion result;
    result.SuggestedFileName = TileMapSuggestedFileName(ATileSet.Name(), ".orvtileset");
    result.PreviewLines = {
        Format("%s: %s", {AppText("file_dialog.preview.name", "Nazwa"), ATileSet.Name()}),
        Format("%s: %d", {AppText("file_dialog.preview.tiles", "Tilesy"), ATileSet.Count()}),
        AppTextFmt("file_dialog.preview.pending.asset_cells", "Komorki lacznie: %d", {cells}),
    };
    return result;
}

TTileMapSaveSuggestion MapSaveSuggestion(const TCharacterMap& AMap)
{
    TTileMapSaveSuggestion result;
    result.SuggestedFileName = TileMapSuggestedFileName(AMap.Name(), ".orvmap");
    result.PreviewLines = {
        Format("%s: %s", {AppText("file_dialog.preview.name", "Nazwa"), AMap.Name()}),
        AppTextFmt("file_dialog.preview.pending.character_dimensions", "Ekran znakowy: %d x %d znakow",
                   {static_cast<int>(AMap.WidthChars()), static_cast<int>(AMap.HeightChars())}),
        AppTextFmt("file_dialog.preview.pending.map_kind", "Rodzaj mapy: %d", {static_cast<int>(AMap.Kind())}),
    };
    return result;
}

TTileSetCommands::TTileSetCommands(TTileProject* AProject, TTileSetCommandPort APort)
    : FProject(AProject), FPort(std::move(APort))
{
}

void TTileSetCommands::Call(const std::function<void()>& ASlot) const
{
    if (ASlot) ASlot();
}

bool TTileSetCommands::Fits(const TProjectFileTotals& AAdded, int ATileSetIndex, std::string_view AStep,
                            std::string& AError) const
{
    const std::optional<std::string> refusal =
        ProjectFileGrowthRefusal(MeasureProjectFileForTileSet(*FProject, ATileSetIndex), AAdded, AStep);
    if (refusal) AError = *refusal;
    return !refusal;
}

bool TTileSetCommands::CanGrow(const TProjectFileTotals& AAdded, int ATileSetIndex, std::string_view AStep) const
{
    std::string error;
    if (Fits(AAdded, ATileSetIndex, AStep, error)) return true;
    if (FPort.ShowError) FPort.ShowError(error);
    return false;
}

bool TTileSetCommands::QueryName(const std::string& ACaption, const std::string& APrompt, const std::string& AInitial,
                                 std::string& AValue) const
{
    if (!FPort.QueryText) return false;
    std::string text = AInitial;
    // The name as the steps take it, trimmed, must fit the project file.
    if (!FPort.QueryText(ACaption, APrompt, ProjectNameEntryFits, text)) return false;
    AValue = std::string(TrimBlanks(text));
    return !AValue.empty();
}

TTileSet* TTileSetCommands::SelectedTileSet(int* AIndex) const
{
    if (FProject == nullptr) return nullptr;
    int set = -1;
    int tile = -1;
    if (FPort.QuerySelection) FPort.QuerySelection(set, tile);
    if (set < 0 || set >= FProject->TileSetCount()) return nullptr;
    if (AIndex != nullptr) *AIndex = set;
    return &FProject->GetTileSet(set);
}

TMapTileDefinition* TTileSetCommands::SelectedTile(int* ATileSetIndex, int* ATileIndex) const
{
    if (FProject == nullptr) return nullptr;
    int set = -1;
    int tile = -1;
    if (FPort.QuerySelection) FPort.QuerySelection(set, tile);
    if (set < 0 || set >= FProject->TileSetCount()) return nullptr;
    TTileSet& tileSet = FProject->GetTileSet(set);
    if (tile < 0 || tile >= tileSet.Count()) return nullptr;
    if (ATileSetIndex != nullptr) *ATileSetIndex = set;
    if (ATileIndex != nullptr) *ATileIndex = tile;
    return &tileSet.GetTile(tile);
}

void TTileSetCommands::Execute(TTileSetCommand ACommand)
{
    switch (ACommand) {
    case TTileSetCommand::tscNew: NewTileSet(); break;
    case TTileSetCommand::tscRename: RenameTileSet(); break;
    case TTileSetCommand::tscDelete: DeleteTileSet(); break;
    case TTileSetCommand::tscLoad: LoadTileSet(); break;
    case TTileSetCommand::tscSave: SaveTileSet(); break;
    }
}

void TTileSetCommands::ExecuteTileCommand(TShortcutAction AAction)
{
    switch (AAction) {
    case TShortcutAction::saTilePreviewAdd: NewTile(); break;
    case TShortcutAction::saTilePreviewFromSelection:
        if (!FPort.QueryCreateFromSelectionEnabled || FPort.QueryCreateFromSelectionEnabled()) CreateFromSelection();
        break;
    case TShortcutAction::saTilePreviewDuplicate: DuplicateTile(); break;
    case TShortcutAction::saTilePreviewRename: RenameTile(); break;
    case TShortcutAction::saTilePreviewResize: ResizeTile(); break;
    case TShortcutAction::saTilePreviewDelete: DeleteTile(); break;
    default: break;
    }
}

void TTileSetCommands::NewTileSet()
{
    if (FProject == nullptr) return;
    if (!CanGrow({.TileSets = 1}, -1, AppMessageText("Nowy tileset"))) return;
    std::string name;
    if (!QueryName(AppText("dialog.tileset.new.title", "Nowy tileset"), AppText("dialog.common.name", "Nazwa:"),
                   Format("Tileset %d", {FProject->TileSetCount() + 1}), name))
        return;
    Call(FPort.BeforeChange);
    FProject->AddTileSet(name);
    if (FPort.Select) FPort.Select(FProject->TileSetCount() - 1, -1);
    Call(FPort.Changed);
    Call(FPort.SelectionChanged);
}

void TTileSetCommands::RenameTileSet()
{
    TTileSet* set = SelectedTileSet();
    if (set == nullptr) return;
    std::string name;
    if (!QueryName(AppText("dialog.tileset.rename.title", "Zmien nazwe tilesetu"),
                   AppText("dialog.common.name", "Nazwa:"), set->Name(), name))
        return;
    if (SameAsciiText(name, set->Name())) return;
    Call(FPort.BeforeChange);
    set->SetName(name);
    Call(FPort.Changed);
}

void TTileSetCommands::DeleteTileSet()
{
    int index = -1;
    TTileSet* set = SelectedTileSet(&index);
    if (set == nullptr) return;
    if (!FPort.Confirm || !FPort.Confirm(AppMessageTextFmt("Usunac tileset \"%s\"?", {set->Name()}))) return;
    Call(FPort.BeforeChange);
    FProject->DeleteTileSet(index);
    if (FPort.Select) FPort.Select(index, 0);
    Call(FPort.Changed);
    Call(FPort.SelectionChanged);
}

void TTileSetCommands::LoadTileSet()
{
    if (FProject == nullptr || !FPort.ChooseTileSetLoadFile) return;
    std::string fileName;
    if (!FPort.ChooseTileSetLoadFile(fileName)) return;
    try {
        auto loaded = std::make_unique<TTileProject>();
        TTileSet& set = LoadTileSetFile(fileName, loaded.get());
        // The undo step comes only after the file was read and found to fit: a failed or refused
        // load records none.
        if (!CanGrow(MeasureProjectFile(nullptr, loaded.get()), -1, AppMessageText("Wczytanie tilesetu"))) return;
        Call(FPort.BeforeChange);
        FProject->DuplicateTileSet(&set, set.Name());
        if (FPort.Select) FPort.Select(FProject->TileSetCount() - 1, 0);
        Call(FPort.Changed);
        Call(FPort.SelectionChanged);
    } catch (const Exception& e) {
        if (FPort.ShowError) FPort.ShowError(e.what());
    }
}

void TTileSetCommands::SaveTileSet()
{
    TTileSet* set = SelectedTileSet();
    if (set == nullptr || !FPort.ChooseTileSetSaveFile) return;
    std::string fileName;
    if (!FPort.ChooseTileSetSaveFile(TileSetSaveSuggestion(*set), fileName)) return;
    try {
        SaveTileSetFile(fileName, set);
    } catch (const Exception& e) {
        if (FPort.ShowError) FPort.ShowError(e.what());
    }
}

void TTileSetCommands::NewTile()
{
    if (FProject == nullptr) return;
    if (FProject->TileSetCount() == 0) NewTileSet();
    int setIndex = -1;
    TTileSet* set = SelectedTileSet(&setIndex);
    if (set == nullptr || !FPort.ShowNewTileDialog) return;
    const std::string step = AppMessageText("Nowy tile");
    const auto growth = [](std::int64_t AWidth, std::int64_t AHeight) {
        return TProjectFileTotals{.TileCells = AWidth * AHeight, .TilesInSet = 1};
    };
    // Nothing typed could help when not even a tile of one cell fits.
    if (!CanGrow(growth(1, 1), setIndex, step)) return;
    std::string name = Format("Tile %d", {set->Count() + 1});
    int width = 2;
    int height = 2;
    const TDialogAcceptCheck<TNewTileOptions> fits = [&](const TNewTileOptions& AOptions, std::string& AError) {
        return Fits(growth(AOptions.WidthChars, AOptions.HeightChars), setIndex, step, AError);
    };
    if (!FPort.ShowNewTileDialog(name, width, height, fits)) return;
    if (!CanGrow(growth(width, height), setIndex, step)) return;
    Call(FPort.BeforeChange);
    set->AddTile(std::string(TrimBlanks(name)), width, height, FProject->BackgroundCell());
    if (FPort.Select) FPort.Select(setIndex, set->Count() - 1);
    Call(FPort.Changed);
    Call(FPort.SelectionChanged);
}

void TTileSetCommands::CreateFromSelection()
{
    if (!FPort.CreateFromSelection || FProject == nullptr) return;
    int setIndex = -1;
    TTileSet* set = SelectedTileSet(&setIndex);
    if (set == nullptr || !FPort.ShowTileFromSelectionDialog) return;
    std::vector<std::string> names;
    for (int i = 0; i < FProject->TileSetCount(); ++i) names.push_back(FProject->GetTileSet(i).Name());
    int chosen = setIndex;
    std::string name = Format("Tile %d", {set->Count() + 1});
    const std::string step = AppMessageText("Tile z zaznaczenia");
    const TProjectFileTotals added{.TileCells = FPort.QueryFromSelectionCells ? FPort.QueryFromSelectionCells() : 0,
                                   .TilesInSet = 1};
    const TDialogAcceptCheck<TTileFromSelectionOptions> fits = [&](const TTileFromSelectionOptions& AOptions,
                                                                   std::string& AError) {
        if (AOptions.TileSetIndex < 0 || AOptions.TileSetIndex >= FProject->TileSetCount()) return true;
        return Fits(added, AOptions.TileSetIndex, step, AError);
    };
    if (!FPort.ShowTileFromSelectionDialog(names, chosen, name, fits)) return;
    if (chosen < 0 || chosen >= FProject->TileSetCount()) return;
    if (!CanGrow(added, chosen, step)) return;
    if (FPort.Select) FPort.Select(chosen, 0);
    FPort.CreateFromSelection(chosen, std::string(TrimBlanks(name)));
}

void TTileSetCommands::DuplicateTile()
{
    int setIndex = -1;
    TMapTileDefinition* tile = SelectedTile(&setIndex);
    if (tile == nullptr) return;
    // Asked before the name, which a refusal would lose.
    if (!CanGrow({.TileCells = tile->CellCount(), .TilesInSet = 1}, setIndex, AppMessageText("Duplikowanie tile'a")))
        return;
    std::string name;
    if (!QueryName(AppMessageText("Duplikuj tile"), AppText("dialog.common.name", "Nazwa:"),
                   tile->Name() + AppText("dialog.name.copy_suffix", " kopia"), name))
        return;
    Call(FPort.BeforeChange);
    TTileSet& set = FProject->GetTileSet(setIndex);
    set.DuplicateTile(tile, name);
    if (FPort.Select) FPort.Select(setIndex, set.Count() - 1);
    Call(FPort.Changed);
    Call(FPort.SelectionChanged);
}

void TTileSetCommands::RenameTile()
{
    TMapTileDefinition* tile = SelectedTile();
    if (tile == nullptr) return;
    std::string name;
    if (!QueryName(AppMessageText("Zmien nazwe tile'a"), AppText("dialog.common.name", "Nazwa:"), tile->Name(), name))
        return;
    if (SameAsciiText(name, tile->Name())) return;
    Call(FPort.BeforeChange);
    tile->SetName(name);
    Call(FPort.Changed);
}

void TTileSetCommands::ResizeTile()
{
    int setIndex = -1;
    TMapTileDefinition* tile = SelectedTile(&setIndex);
    if (tile == nullptr || !FPort.ShowResizeTileDialog) return;
    int width = tile->WidthChars();
    int height = tile->HeightChars();
    TTileResizeAnchor anchor = TTileResizeAnchor::traTopLeft;
    const std::string step = AppMessageText("Zmiana rozmiaru tile'a");
    const auto growth = [tile](std::int64_t AWidth, std::int64_t AHeight) {
        return TProjectFileTotals{.TileCells = AWidth * AHeight - tile->CellCount()};
    };
    const TDialogAcceptCheck<TResizeGridOptions> fits = [&](const TResizeGridOptions& AOptions, std::string& AError) {
        return Fits(growth(AOptions.WidthChars, AOptions.HeightChars), setIndex, step, AError);
    };
    if (!FPort.ShowResizeTileDialog(width, height, anchor, fits)) return;
    if (width == tile->WidthChars() && height == tile->HeightChars()) return;
    if (!CanGrow(growth(width, height), setIndex, step)) return;
    Call(FPort.BeforeChange);
    tile->Resize(width, height, anchor, FProject->BackgroundCell());
    Call(FPort.Changed);
}

void TTileSetCommands::DeleteTile()
{
    int setIndex = -1;
    int tileIndex = -1;
    TMapTileDefinition* tile = SelectedTile(&setIndex, &tileIndex);
    if (tile == nullptr) return;
    if (!FPort.Confirm || !FPort.Confirm(AppMessageTextFmt("Usunac tile \"%s\"?", {tile->Name()}))) return;
    Call(FPort.BeforeChange);
    FProject->GetTileSet(setIndex).DeleteTile(tileIndex);
    Call(FPort.Changed);
    Call(FPort.SelectionChanged);
}

} // namespace orvik
