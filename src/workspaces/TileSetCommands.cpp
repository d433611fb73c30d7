/*
 * Carries out the tile-set and tile commands on a project, with dialogs, selection and
 * notifications supplied by the callbacks of a port. A command that edits the project first finds
 * its target through the current selection, then asks the user. Steps that add, rename, resize or
 * load are also tested for room in the project file, with a TTileStepRoom whose lambdas repeat the
 * step on a separate project. Only after that come BeforeChange, the edit itself, a new selection
 * where one is needed, and the notifications. Leaving early at a question or a refusal therefore
 * skips BeforeChange. Saving and creating from a selection do not edit the project here.
 */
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

#include <algorithm>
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
    // Sums the areas of the tiles in characters: tiles of 2x2 and 3x1 give 7.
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

// The last preview line shows the map kind as the number of its enum value, not as a word.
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

// The project may be null; the commands test for that before they use it. The port's callbacks may
// be empty too, and are tested before they are called.
TTileSetCommands::TTileSetCommands(TTileProject* AProject, TTileSetCommandPort APort)
    : FProject(AProject), FPort(std::move(APort))
{
}

// Calling an empty std::function throws, so the notifications without arguments go through here.
void TTileSetCommands::Call(const std::function<void()>& ASlot) const
{
    if (ASlot) ASlot();
}

// Dereferences FProject, so callers test it first. They pass -1 when the step does not add to or
// change the tiles of an existing set.
TProjectFileTotals TTileSetCommands::StepStart(int ATileSetIndex) const
{
    return TileStepStart(FPort.MeasureProject, *FProject, ATileSetIndex);
}

// Asks for a name and returns it trimmed. False means that there is no dialog, that it was
// cancelled or that the name is blank, and callers then end without a message.
bool TTileSetCommands::QueryName(const std::string& ACaption, const std::string& APrompt, const std::string& AInitial,
                                 std::string& AValue, const TDialogAcceptCheck<std::string>& AFits) const
{
    if (!FPort.QueryText) return false;
    std::string text = AInitial;
    // The name as the steps take it, trimmed, must fit the project file.
    const TDialogAcceptCheck<std::string> fits = [&AFits](const std::string& AText, std::string& AError) {
        // The entry is checked as typed first, and only then does the trimmed name meet the
        // command's own check.
        if (!ProjectNameEntryFits(AText, AError)) return false;
        const std::string name(TrimBlanks(AText));
        // A blank name skips the room check here; the return at the end of QueryName is what turns
        // it down.
        return name.empty() || AFits(name, AError);
    };
    if (!FPort.QueryText(ACaption, APrompt, fits, text)) return false;
    AValue = std::string(TrimBlanks(text));
    return !AValue.empty();
}

// Asks the port anew on each call, so the answer follows a Select made in between. Without
// QuerySelection the index stays -1 and nothing counts as selected. AIndex is written only on
// success.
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

// Both indices must be in range, and neither output is written otherwise. The pointer leads into
// the project, so edits through it change the project directly.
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
        // A missing query counts as enabled; only an explicit false blocks the command.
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
    const TTileStepRoom<std::string> room(StepStart(-1), AppMessageText("Nowy tileset"),
                                          [](TTileProject& AAside, const std::string& AName) { AAside.AddTileSet(AName); });
    // Asked before the name with the shortest one (nothing typed could help then), and again with
    // the name typed.
    if (!CanGrow(room, std::string())) return;
    std::string name;
    // The suggested name counts on from the existing sets: with two sets it is "Tileset 3".
    if (!QueryName(AppText("dialog.tileset.new.title", "Nowy tileset"), AppText("dialog.common.name", "Nazwa:"),
                   Format("Tileset %d", {FProject->TileSetCount() + 1}), name, room.Check()))
        return;
    if (!CanGrow(room, name)) return;
    // Called after the last refusal and before the edit, so the undo step belongs to a change that
    // really follows.
    Call(FPort.BeforeChange);
    FProject->AddTileSet(name);
    // The new set is the last one and has no tiles yet, hence tile -1. The selection moves before
    // the notifications go out.
    if (FPort.Select) FPort.Select(FProject->TileSetCount() - 1, -1);
    Call(FPort.Changed);
    Call(FPort.SelectionChanged);
}

void TTileSetCommands::RenameTileSet()
{
    TTileSet* set = SelectedTileSet();
    if (set == nullptr) return;
    // The second lambda puts a set with the current name into the separate project, and the first
    // one renames it there as set 0. The real set stays untouched during the test.
    const TTileStepRoom<std::string> room(
        StepStart(-1), AppMessageText("Zmiana nazwy tilesetu"),
        [](TTileProject& AAside, const std::string& AName) { AAside.GetTileSet(0).SetName(AName); },
        [set](TTileProject& AAside) { AAside.AddTileSet(set->Name()); });
    std::string name;
    if (!QueryName(AppText("dialog.tileset.rename.title", "Zmien nazwe tilesetu"),
                   AppText("dialog.common.name", "Nazwa:"), set->Name(), name, room.Check()))
        return;
    // An unchanged name ends here, before an undo step is recorded.
    if (SameAsciiText(name, set->Name())) return;
    if (!CanGrow(room, name)) return;
    Call(FPort.BeforeChange);
    set->SetName(name);
    // Indices do not move on a rename, so SelectionChanged is not called.
    Call(FPort.Changed);
}

void TTileSetCommands::DeleteTileSet()
{
    int index = -1;
    TTileSet* set = SelectedTileSet(&index);
    if (set == nullptr) return;
    // Without a Confirm callback nothing is deleted. The name is read now because set refers to a
    // deleted object after DeleteTileSet.
    if (!FPort.Confirm || !FPort.Confirm(AppMessageTextFmt("Usunac tileset \"%s\"?", {set->Name()}))) return;
    Call(FPort.BeforeChange);
    FProject->DeleteTileSet(index);
    // The same index now names the set that followed: after deleting set 1 of four, the old set 2
    // is chosen. After deleting the last set the index equals the new count, which SelectedTileSet
    // does not accept.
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
        // The file is read into a project of its own, so a read that fails halfway leaves FProject
        // as it was.
        auto loaded = std::make_unique<TTileProject>();
        TTileSet& set = LoadTileSetFile(fileName, loaded.get());
        // The undo step comes only after the file was read and found to fit: a failed or refused
        // load records none.
        const TTileStepRoom<std::string> room(StepStart(-1), AppMessageText("Wczytanie tilesetu"),
                                              [&set](TTileProject& AAside, const std::string& AName) {
                                                  AAside.DuplicateTileSet(&set, AName);
                                              });
        // The set's own name from the file is tested, as no name is asked for on loading.
        if (!CanGrow(room, set.Name())) return;
        Call(FPort.BeforeChange);
        // set belongs to the temporary project, which ends with this block, so FProject takes a
        // duplicate rather than the set itself.
        FProject->DuplicateTileSet(&set, set.Name());
        if (FPort.Select) FPort.Select(FProject->TileSetCount() - 1, 0);
        Call(FPort.Changed);
        Call(FPort.SelectionChanged);
    } catch (const Exception& e) {
        // Reports a failure from any step in the block, reading and duplicating included, as long
        // as it is an Exception.
        if (FPort.ShowError) FPort.ShowError(e.what());
    }
}

// Writes the selected set to the chosen file. The project is not edited, so neither BeforeChange
// nor the change notifications are called.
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
    // A tile needs a set, so an empty project gets one first, with its own name dialog and its own
    // BeforeChange. If that is cancelled, SelectedTileSet finds nothing and the command ends.
    if (FProject->TileSetCount() == 0) NewTileSet();
    int setIndex = -1;
    // Reads the selection after NewTileSet may have moved it, so the order of these two calls
    // matters.
    TTileSet* set = SelectedTileSet(&setIndex);
    if (set == nullptr || !FPort.ShowNewTileDialog) return;
    const TCharacterCellRef background = FProject->BackgroundCell();
    // The separate project holds one set with the selected set's name, and the trial tile goes
    // into it with the same trimming and background as the real one below.
    const TTileStepRoom<TNewTileOptions> room(
        StepStart(setIndex), AppMessageText("Nowy tile"),
        [background](TTileProject& AAside, const TNewTileOptions& AOptions) {
            AAside.GetTileSet(0).AddTile(std::string(TrimBlanks(AOptions.Name)), AOptions.WidthChars,
                                         AOptions.HeightChars, background);
        },
        [set](TTileProject& AAside) { AAside.AddTileSet(set->Name()); });
    // Nothing typed could help when not even a tile of one cell without a name fits.
    if (!CanGrow(room, {{}, 1, 1})) return;
    std::string name = Format("Tile %d", {set->Count() + 1});
    int width = 2;
    int height = 2;
    if (!FPort.ShowNewTileDialog(name, width, height, room.Check())) return;
    // The dialog hands back its values through the variables, so the final ones are tested once
    // more before the edit.
    if (!CanGrow(room, {name, width, height})) return;
    Call(FPort.BeforeChange);
    // The name is trimmed here because it did not come through QueryName; a blank one is not
    // turned down at this point.
    set->AddTile(std::string(TrimBlanks(name)), width, height, background);
    if (FPort.Select) FPort.Select(setIndex, set->Count() - 1);
    Call(FPort.Changed);
    Call(FPort.SelectionChanged);
}

// Checks a name, a target set and the size of the selection, then leaves the creation of the tile
// to the port. The user may choose another set than the selected one, so the room is worked out
// again for each choice.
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
    // Without the callback a default size is used; the trial tile below raises both sides to at
    // least 1.
    const TUnitSize size = FPort.QueryFromSelectionSize ? FPort.QueryFromSelectionSize() : TUnitSize{};
    const TCharacterCellRef background = FProject->BackgroundCell();
    // The whole file is measured once; each set chosen meets it with its own tiles.
    const TProjectFileTotals file = StepStart(-1);
    const auto refusal = [&](const TTileFromSelectionOptions& AOptions) -> std::optional<std::string> {
        // An index out of range gives no refusal text. The range test after the dialog ends the
        // command in that case.
        if (AOptions.TileSetIndex < 0 || AOptions.TileSetIndex >= FProject->TileSetCount()) return std::nullopt;
        const TTileSet& into = FProject->GetTileSet(AOptions.TileSetIndex);
        TProjectFileTotals start = file;
        // Only the tile count depends on the chosen set, so the measured totals are copied and
        // this one value is replaced.
        start.TilesInSet = into.Count();
        const TTileStepRoom<std::string> room(
            start, AppMessageText("Tile z zaznaczenia"),
            [&](TTileProject& AAside, const std::string& AName) {
                // A tile of background cells with the selection's size stands in for the real
                // contents during the test.
                AAside.GetTileSet(0).AddTile(AName, std::max(1, size.Columns), std::max(1, size.Rows), background);
            },
            [&into](TTileProject& AAside) { AAside.AddTileSet(into.Name()); });
        return room.Refusal(std::string(TrimBlanks(AOptions.Name)));
    };
    const TDialogAcceptCheck<TTileFromSelectionOptions> fits = [&](const TTileFromSelectionOptions& AOptions,
                                                                   std::string& AError) {
        const std::optional<std::string> refused = refusal(AOptions);
        if (refused) AError = *refused;
        // True lets the dialog accept the entry; on false AError carries the reason.
        return !refused;
    };
    if (!FPort.ShowTileFromSelectionDialog(names, chosen, name, fits)) return;
    if (chosen < 0 || chosen >= FProject->TileSetCount()) return;
    // The values that came back from the dialog are tested again, and here a refusal goes to
    // ShowError because the dialog has closed.
    if (const std::optional<std::string> refused = refusal({name, chosen})) {
        if (FPort.ShowError) FPort.ShowError(*refused);
        return;
    }
    // The target set is selected before the tile is created. BeforeChange and Changed are not
    // called here, as this method makes no edit itself.
    if (FPort.Select) FPort.Select(chosen, 0);
    FPort.CreateFromSelection(chosen, std::string(TrimBlanks(name)));
}

void TTileSetCommands::DuplicateTile()
{
    int setIndex = -1;
    TMapTileDefinition* tile = SelectedTile(&setIndex);
    if (tile == nullptr) return;
    // The trial duplicates the real tile into a separate set of the same name, so its actual size
    // and cells count.
    const TTileStepRoom<std::string> room(
        StepStart(setIndex), AppMessageText("Duplikowanie tile'a"),
        [tile](TTileProject& AAside, const std::string& AName) { AAside.GetTileSet(0).DuplicateTile(tile, AName); },
        [this, setIndex](TTileProject& AAside) { AAside.AddTileSet(FProject->GetTileSet(setIndex).Name()); });
    // Asked before the name with the shortest one (nothing typed could help then), and again with
    // the name typed.
    if (!CanGrow(room, std::string())) return;
    std::string name;
    // The suggestion is the old name with the copy suffix: by default "Wall" gives "Wall kopia".
    if (!QueryName(AppMessageText("Duplikuj tile"), AppText("dialog.common.name", "Nazwa:"),
                   tile->Name() + AppText("dialog.name.copy_suffix", " kopia"), name, room.Check()))
        return;
    if (!CanGrow(room, name)) return;
    Call(FPort.BeforeChange);
    TTileSet& set = FProject->GetTileSet(setIndex);
    set.DuplicateTile(tile, name);
    // Selects the last tile of the set, where the duplicate is expected.
    if (FPort.Select) FPort.Select(setIndex, set.Count() - 1);
    Call(FPort.Changed);
    Call(FPort.SelectionChanged);
}

void TTileSetCommands::RenameTile()
{
    int setIndex = -1;
    TMapTileDefinition* tile = SelectedTile(&setIndex);
    if (tile == nullptr) return;
    // A copy of the tile in an unnamed set becomes tile 0 of set 0, and the trial renames that
    // copy, not the tile in the project.
    const TTileStepRoom<std::string> room(
        StepStart(setIndex), AppMessageText("Zmiana nazwy tile'a"),
        [](TTileProject& AAside, const std::string& AName) { AAside.GetTileSet(0).GetTile(0).SetName(AName); },
        [tile](TTileProject& AAside) { AAside.AddTileSet({}).DuplicateTile(tile, tile->Name()); });
    std::string name;
    if (!QueryName(AppMessageText("Zmien nazwe tile'a"), AppText("dialog.common.name", "Nazwa:"), tile->Name(), name,
                   room.Check()))
        return;
    if (SameAsciiText(name, tile->Name())) return;
    if (!CanGrow(room, name)) return;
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
    // The starting choice for the dialog, which may change it together with the size.
    TTileResizeAnchor anchor = TTileResizeAnchor::traTopLeft;
    const TCharacterCellRef background = FProject->BackgroundCell();
    // The trial resizes a copy of the tile with the chosen anchor and the project's background
    // cell, just as the edit below does.
    const TTileStepRoom<TResizeGridOptions> room(
        StepStart(setIndex), AppMessageText("Zmiana rozmiaru tile'a"),
        [background](TTileProject& AAside, const TResizeGridOptions& AOptions) {
            AAside.GetTileSet(0).GetTile(0).Resize(AOptions.WidthChars, AOptions.HeightChars, AOptions.Anchor,
                                                   background);
        },
        [tile](TTileProject& AAside) { AAside.AddTileSet({}).DuplicateTile(tile, tile->Name()); });
    if (!FPort.ShowResizeTileDialog(width, height, anchor, room.Check())) return;
    // With the same size the command ends whatever anchor was chosen, and no undo step is
    // recorded.
    if (width == tile->WidthChars() && height == tile->HeightChars()) return;
    if (!CanGrow(room, {width, height, anchor})) return;
    Call(FPort.BeforeChange);
    tile->Resize(width, height, anchor, background);
    Call(FPort.Changed);
}

void TTileSetCommands::DeleteTile()
{
    int setIndex = -1;
    int tileIndex = -1;
    TMapTileDefinition* tile = SelectedTile(&setIndex, &tileIndex);
    if (tile == nullptr) return;
    // As in DeleteTileSet, a missing Confirm callback means no deletion.
    if (!FPort.Confirm || !FPort.Confirm(AppMessageTextFmt("Usunac tile \"%s\"?", {tile->Name()}))) return;
    Call(FPort.BeforeChange);
    FProject->GetTileSet(setIndex).DeleteTile(tileIndex);
    // No new selection is set here, unlike in DeleteTileSet. After deleting the last tile an
    // unmoved index lies past the end, and SelectedTile then returns null.
    Call(FPort.Changed);
    Call(FPort.SelectionChanged);
}

} // namespace orvik
