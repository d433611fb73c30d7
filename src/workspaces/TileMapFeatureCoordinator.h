#pragma once
// Runs the tile editor, the map editor and the grid side of the screen-layout view: which grid is
// edited, entering and leaving the editors, the tile preview and the map list, the cell clipboard
// with its paste preview and the block being moved, and the catching up of the main window after
// every grid edit. Knows no window toolkit: the main form fills the callbacks and the ports, and
// feeds the windows' events back into the event methods below.
#include "model/EditorWorkspaceState.h"
#include "model/Geometry.h"
#include "model/StampSourceKind.h"
#include "model/TileGraphics.h"
#include "model/files/ProjectFileLimits.h"
#include "platform/WorkProgress.h"
#include "shell/IconLayout.h"
#include "shell/WorkWindowDocking.h"
#include "workspaces/ScreenWorldMigration.h"
#include "workspaces/TileMapCellCommands.h"
#include "workspaces/TileMapEditorTransition.h"
#include "workspaces/TileSetCommands.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace orvik {

class TCharacterSelectionRange;
class TEditorSession;
class TMapWorkspaceController;
class TSelectionRegion;
class TStampWorkspaceController;
class TTileWorkspaceController;

// What the owner does for the feature; every slot may be empty and is then skipped.
struct TTileMapFeatureCallbacks {
    std::function<void()> OnLeaveScreenLayout;
    // Builds the picture's character document so that character sets exist.
    std::function<void(bool AUpdatePreview)> OnPrepareCharacterDocument;
    // Switches the workspace state and the canvas.
    std::function<void(TTileMapEditorTransition ATransition)> OnApplyEditorTransition;
    // Pushes one undo snapshot.
    std::function<void()> OnBeforeChange;
    // The character range chosen in the character-set preview and the picture's selection.
    std::function<void(std::unique_ptr<TCharacterSelectionRange>& ACharacterRange, TSelectionRegion& AImageSelection)>
        OnQueryTileCreationSelection;
    std::function<void()> OnCaptureActiveScreen;
    // The picture follows the active screen's layout.
    std::function<void()> OnSyncScreenLayout;
    // Copies the character chosen in the character-set preview into the stamp controller.
    std::function<void()> OnSyncSelectedCharacter;
    std::function<void(const std::string& ADescription)> OnPushProjectUndo;
    std::function<void()> OnSaveSettings;
    // A drawing tool by its TDrawTool ordinal.
    std::function<void(int AToolIndex)> OnSelectTool;
};

// The main window's views; every slot may be empty.
struct TTileMapFeatureUiPort {
    std::function<void()> UpdateCaption;
    std::function<void(bool AInvalidate)> UpdateCanvasSize;
    std::function<void()> UpdateStatus;
    std::function<void()> UpdateTopModeButtons;
    std::function<void()> UpdateSelectionButtonState;
    std::function<void()> InvalidateViews;
    std::function<void()> RefreshScreenList;
    std::function<void()> RefreshWorldMaps;
    // Shows that long work on a big map goes on.
    TBeginWork BeginWork;
};

// Message boxes and the feature's own dialogs; empty slots show nothing, an empty dialog is cancelled.
struct TTileMapFeatureDialogPort {
    std::function<void(const std::string& AText)> ShowInformation;
    std::function<void(const std::string& AText)> ShowError;
    // A Yes/No question; true only for Yes (empty: no).
    std::function<bool(const std::string& AText)> Confirm;
    // The paste-mode dialog; opens with ACurrent, true with the chosen mode.
    std::function<bool(TCharacterCellPasteMode ACurrent, TCharacterCellPasteMode& AMode)> ShowCharacterPasteDialog;
    // The split's options, opened with ADefaults; true with the chosen options (empty: the
    // defaults). Entries ACheck refuses are told and the dialog stays open with them.
    std::function<bool(const TScreenWorldMigrationOptions& ADefaults,
                       const TDialogAcceptCheck<TScreenWorldMigrationOptions>& ACheck,
                       TScreenWorldMigrationOptions& AOptions)>
        ShowMigrationOptions;
};

// The work-window registry and the two windows. The registry makes a window on first demand
// through the factory the main form registered; the window slots act on the window when it exists
// and do nothing otherwise. Indices are -1 for none.
struct TTileMapWindowPort {
    std::function<bool(TWorkWindowId AWindowId)> EnsureWindow;
    std::function<bool(TWorkWindowId AWindowId)> WindowExists;
    std::function<bool(TWorkWindowId AWindowId)> WindowVisible;
    // Near the main window; the registry brings the window up to date first (SynchronizeTilePreviewWindow,
    // SynchronizeMapListWindow).
    std::function<void(TWorkWindowId AWindowId)> ShowWindow;
    std::function<void(TWorkWindowId AWindowId)> HideWindow;
    std::function<void(TWorkWindowId AWindowId)> WindowClosed;
    // True when the registry docked or floated the window.
    std::function<bool(TWorkWindowId AWindowId, TDockEdge AEdge)> DockWindow;
    std::function<bool(TWorkWindowId AWindowId)> UndockWindow;

    // The tile preview; the owner adds the palette and the pixel-aspect setting.
    std::function<void(TTileProject* AProject)> UpdateTilePreview;
    std::function<void(int ATileSetIndex, int ATileIndex)> SelectTile;
    // The tile-set commands change the project and report back through the window, which keeps
    // its selection in step and raises its events (the event methods below).
    std::function<void(int ATileSetIndex, int ATileIndex)> StoreTileSelection;
    std::function<void()> NotifyTilePreviewBeforeChange;
    std::function<void()> NotifyTilePreviewChanged;
    std::function<void()> NotifyTilePreviewSelectionChanged;
    std::function<void(int& ATileSetIndex, int& ATileIndex)> QueryTilePreviewSelection;
    std::function<void(int AScale)> SetTilePreviewScale;
    std::function<int()> QueryTilePreviewScale;
    std::function<void(bool ACompact)> SetTilePreviewCompact;
    std::function<bool()> QueryTilePreviewCompact;
    std::function<void(bool AEnabled)> SetCreateFromSelectionEnabled;
    std::function<void()> InvalidateTilePreview;
    std::function<void(int ATileSetIndex, int ATileIndex)> InvalidateTile;
    // The tile-set list popup at a button; true when the user asked to open a set.
    std::function<bool(TIconButtonId AButton)> ShowTileSetListPopup;
    std::function<void(TIconButtonId AButton)> ShowTileSetOptionsPopup;

    // The map list.
    std::function<void(TTileProject* AProject)> UpdateMapList;
    std::function<void(int AMapIndex)> SelectMap;
    std::function<int()> QueryMapListSelection;
};

// Required collaborators; a missing one raises EArgumentNilException.
struct TTileMapFeatureParts {
    TEditorSession* Session = nullptr;
    TStampWorkspaceController* StampWorkspace = nullptr;
    TTileWorkspaceController* TileWorkspace = nullptr;
    TMapWorkspaceController* MapWorkspace = nullptr;
    // The current workspace (the state machine lives with the main window).
    std::function<TEditorWorkspaceState()> QueryWorkspaceState;
};

class TTileMapFeatureCoordinator {
public:
    TTileMapFeatureCoordinator(const TTileMapFeatureParts& AParts, TTileMapFeatureCallbacks ACallbacks,
                               TTileMapFeatureUiPort AUi, TTileMapFeatureDialogPort ADialogs,
                               TTileMapWindowPort AWindows);
    ~TTileMapFeatureCoordinator();
    TTileMapFeatureCoordinator(const TTileMapFeatureCoordinator&) = delete;
    TTileMapFeatureCoordinator& operator=(const TTileMapFeatureCoordinator&) = delete;

    // The tile-set commands' questions (names, confirmations, dialogs, files); the selection,
    // notification and from-selection slots are the coordinator's own and are replaced.
    void ConfigureTileSetCommands(TTileSetCommandPort APort);

    // The edited grid.
    TEditorWorkspaceState WorkspaceState() const;
    TMapTileDefinition* ActiveTile() const;
    // Outside the map states this is still the selected map.
    TCharacterMap* ActiveMap() const;
    // Null outside the tile, map and screen-layout states.
    TCharacterCellGrid* ActiveGrid() const;
    // The cell edits, the cell clipboard with its paste preview and the gesture state.
    TTileMapCellCommands& CellCommands() { return *FCells; }

    // Editors.
    void ToggleTileEditor();
    void ToggleMapEditor();
    // False, with the refusal shown, when the project file could not hold the default tile (or
    // map) that a project without one is given.
    bool EnsureDefaultTile();
    bool EnsureDefaultMap();
    // The default tile for the stamp of the map editor and the layout view, which work without
    // one: when the project file could not hold it (beside AReserved, what the step making it
    // adds besides), the stamp stays empty without a word.
    void OfferDefaultTile(const TProjectFileTotals& AReserved = {});

    // Windows.
    void ShowTilePreview();
    void ShowMapList();
    void ShowTileSetList(TIconButtonId AButton);
    void ShowTileSetOptions(TIconButtonId AButton);
    void ExecuteTileSetCommand(TTileSetCommand ACommand);
    void ExecuteTileCommand(TShortcutAction AAction);
    void ExecuteTilePreviewDockAction(TWorkspaceDockAction AAction);
    void CaptureWindowSettings();
    void RefreshTilePreview();
    void SelectCurrentTile();
    void InvalidateTile(int ATileSetIndex, int ATileIndex);
    void InvalidateTilePreview();
    void UpdateCreateFromSelectionEnabled();
    void RefreshMapList();
    bool TilePreviewVisible() const;
    // A seam for tests: nothing of the program asks whether the map list shows.
    bool MapListVisible() const;
    // Before-show callbacks of the registry.
    void SynchronizeTilePreviewWindow();
    void SynchronizeMapListWindow();

    // Tile preview events.
    void TilePreviewSelectionChanged();
    void TilePreviewOpenTile();
    void TilePreviewBeforeChange();
    void TilePreviewChanged();
    void TilePreviewCreateFromSelectionRequested(int ATileSetIndex, const std::string& ATileName);
    // The user closed the window (it is only hidden).
    void TilePreviewClose();
    // Map list events.
    void MapListSelectionChanged();
    void MapListBeforeChange();
    void MapListChanged();
    void MapListClose();
    // The map list's split of a map into screens: default options, then a confirmation.
    void MapMigrationRequested(TCharacterMap* AMap);

    // Stamp source and tile selection.
    void SelectStampSource(TStampSourceKind ASource, bool ASelectStampTool);
    // Steps the tile of the selected set with one wrap-around; false when there is nothing to step.
    bool ChangeSelectedTile(int ADelta);
    bool CanCreateTileFromSelection();

    // Change bookkeeping: every grid edit that changed a cell ends in CommitGridChange once.
    void CommitGridChange();
    void BeginPaintGesture();
    void EndPaintGesture();
    // A gesture broken off (Esc, a workspace switch, a reset): cells it already painted are
    // committed, so the modified flag learns of them.
    void CancelPaintGesture();
    // Cancels the paint gesture, drops the move block and the paste preview. Called whenever the
    // workspace changes or a document is replaced.
    void ResetEditingState();
    void NotifyBeforeChange();

    // Properties.
    int SelectedMapIndex() const { return FSelectedMapIndex; }
    void SetSelectedMapIndex(int AValue) { FSelectedMapIndex = AValue; }
    int TilePreviewScale() const { return FTilePreviewScale; }
    void SetTilePreviewScale(int AValue);
    bool TilePreviewCompact() const { return FTilePreviewCompact; }
    void SetTilePreviewCompact(bool AValue);
    bool PaintChangePending() const;

private:
    bool IsMapGridState() const;
    bool MakeDefaultTile(bool ATellRefusal, const TProjectFileTotals& AReserved = {});
    // What the default map adds to the file measured as ANow, counted by the writers; nothing when
    // there is a map.
    TProjectFileTotals DefaultMapGrowth(const TProjectFileTotals& ANow) const;
    bool ProjectCanGrow(const TProjectFileTotals& ANow, const TProjectFileTotals& AAdded,
                        std::string_view AStep) const;
    void MarkModified();
    void ShowInformation(const std::string& AText) const;
    bool WindowExists(TWorkWindowId AWindowId) const;

    TEditorSession* FSession;
    TStampWorkspaceController* FStampWorkspace;
    TTileWorkspaceController* FTileWorkspace;
    TMapWorkspaceController* FMapWorkspace;
    std::function<TEditorWorkspaceState()> FQueryWorkspaceState;
    TTileMapFeatureCallbacks FCallbacks;
    TTileMapFeatureUiPort FUi;
    TTileMapFeatureDialogPort FDialogs;
    TTileMapWindowPort FWindows;
    std::unique_ptr<TTileSetCommands> FTileSetCommands;
    std::unique_ptr<TTileMapCellCommands> FCells;

    int FSelectedMapIndex = 0;
    int FTilePreviewScale = 2;
    bool FTilePreviewCompact = false;
};

} // namespace orvik
