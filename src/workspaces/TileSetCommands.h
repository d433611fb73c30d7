#pragma once
// The tile-set and tile commands of the tile preview: new, rename, delete, load and save of tile
// sets; new, from selection, duplicate, rename, resize and delete of tiles. They edit the tile
// project and ask their questions (names, confirmations, dialogs, file choices) through a port that
// the window's owner fills, so they know no window toolkit. Every change is announced before
// (undo) and after it. A command after which the project file could not hold the tile sets is
// refused before anything changes (before its question when the answer could not help; a dialog
// stays open with the entries it would refuse). What a step adds is counted against the whole
// project file (TileStepGrowth).
#include "model/TileGraphics.h"
#include "model/files/ProjectFileLimits.h"
#include "shell/KeyboardShortcuts.h"
#include "model/DialogAcceptCheck.h"
#include "workspaces/TileMapCreateOptions.h"
#include "workspaces/TilePreviewRules.h"
#include "workspaces/TileStepGrowth.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvik {

// What the save dialog is handed for a tile set or a map: the suggested bare file name and the
// metadata lines of its pending preview.
struct TTileMapSaveSuggestion {
    std::string SuggestedFileName;
    std::vector<std::string> PreviewLines;
};

// The name made safe to stand as a bare file name (no folder part, no "..") plus the extension.
std::string TileMapSuggestedFileName(const std::string& AName, const std::string& AExtension);
// "<name>.orvtileset"; name, tile count and total cells.
TTileMapSaveSuggestion TileSetSaveSuggestion(const TTileSet& ATileSet);
// "<name>.orvmap"; name, size in characters and the kind's ordinal.
TTileMapSaveSuggestion MapSaveSuggestion(const TCharacterMap& AMap);

// Every slot may be empty: an empty question counts as cancelled, an empty notification is skipped.
struct TTileSetCommandPort {
    // The tile preview's selection; -1 for none.
    std::function<void(int& ATileSetIndex, int& ATileIndex)> QuerySelection;
    std::function<void(int ATileSetIndex, int ATileIndex)> Select;
    std::function<void()> BeforeChange;
    // The window clamps its selection and refreshes before the owner hears of the change.
    std::function<void()> Changed;
    std::function<void()> SelectionChanged;

    // Input box; true with a text for OK. A text ACheck refuses is told and the box stays open with it.
    std::function<bool(const std::string& ACaption, const std::string& APrompt,
                       const TDialogAcceptCheck<std::string>& ACheck, std::string& AValue)>
        QueryText;
    // Plain Yes/No box; true for Yes.
    std::function<bool(const std::string& AText)> Confirm;
    std::function<void(const std::string& AText)> ShowError;
    // The creation dialogs; the values come in as defaults and go out as accepted. Entries ACheck
    // refuses are told and the dialog stays open with them.
    std::function<bool(std::string& AName, int& AWidthChars, int& AHeightChars,
                       const TDialogAcceptCheck<TNewTileOptions>& ACheck)>
        ShowNewTileDialog;
    std::function<bool(int& AWidthChars, int& AHeightChars, TTileResizeAnchor& AAnchor,
                       const TDialogAcceptCheck<TResizeGridOptions>& ACheck)>
        ShowResizeTileDialog;
    std::function<bool(const std::vector<std::string>& ATileSetNames, int& ATileSetIndex, std::string& AName,
                       const TDialogAcceptCheck<TTileFromSelectionOptions>& ACheck)>
        ShowTileFromSelectionDialog;
    // The program's file dialog; true with a chosen file.
    std::function<bool(std::string& AFileName)> ChooseTileSetLoadFile;
    std::function<bool(const TTileMapSaveSuggestion& ASuggestion, std::string& AFileName)> ChooseTileSetSaveFile;
    // Makes the tile from the canvas selection; the owner records undo itself. Empty: the command is off.
    std::function<void(int ATileSetIndex, const std::string& ATileName)> CreateFromSelection;
    // The from-selection command runs only while this allows it (empty: allowed).
    std::function<bool()> QueryCreateFromSelectionEnabled;
    // The size in cells of the tile the selection would make (empty: none known).
    std::function<TUnitSize()> QueryFromSelectionSize;
    // The whole project file as a save writes it now (empty: the tile project is measured alone).
    TMeasureProjectFile MeasureProject;
};

class TTileSetCommands {
public:
    // AProject may be null (every command then does nothing) and may change with SetProject.
    TTileSetCommands(TTileProject* AProject, TTileSetCommandPort APort);

    void SetProject(TTileProject* AProject) { FProject = AProject; }
    TTileProject* Project() const { return FProject; }

    void Execute(TTileSetCommand ACommand);
    // The tile commands by their shortcut action (saTilePreviewAdd..saTilePreviewDelete); others are ignored.
    void ExecuteTileCommand(TShortcutAction AAction);

    void NewTileSet();
    void RenameTileSet();
    void DeleteTileSet();
    void LoadTileSet();
    void SaveTileSet();

    void NewTile();
    void CreateFromSelection();
    void DuplicateTile();
    void RenameTile();
    void ResizeTile();
    void DeleteTile();

private:
    // AFits, when given, holds the trimmed name typed to the room in the project file.
    bool QueryName(const std::string& ACaption, const std::string& APrompt, const std::string& AInitial,
                   std::string& AValue, const TDialogAcceptCheck<std::string>& AFits = {}) const;
    TTileSet* SelectedTileSet(int* AIndex = nullptr) const;
    TMapTileDefinition* SelectedTile(int* ATileSetIndex = nullptr, int* ATileIndex = nullptr) const;
    void Call(const std::function<void()>& ASlot) const;
    // The project file as a step that adds tiles to the set at ATileSetIndex meets it (-1: a set
    // of its own, or none).
    TProjectFileTotals StepStart(int ATileSetIndex) const;
    // False, with the refusal told through ShowError, when the project file could not hold the
    // step of ARoom with AOptions.
    template <typename TOptions>
    bool CanGrow(const TTileStepRoom<TOptions>& ARoom, const TOptions& AOptions) const
    {
        const std::optional<std::string> refusal = ARoom.Refusal(AOptions);
        if (refusal && FPort.ShowError) FPort.ShowError(*refusal);
        return !refusal;
    }

    TTileProject* FProject;
    TTileSetCommandPort FPort;
};

} // namespace orvik
