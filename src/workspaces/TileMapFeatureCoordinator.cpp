/*
 * Joins the tile and map editors to the session, the stamp, tile and map controllers, and the main
 * window, which is reached only through callback slots. Cell edits are carried out by FCells and
 * tile set commands by FTileSetCommands; both call back here for the active grid, the undo notice
 * and the refresh after a change. Window events arrive as methods that copy the window's selection
 * into the shared state, namely the stamp controller's tile indices and FSelectedMapIndex, and
 * then redraw. Edits follow one order: notice before the change, the change, then the modified
 * flag and the refresh.
 */
#include "workspaces/TileMapFeatureCoordinator.h"

#include "characters/CharacterSelectionRange.h"
#include "model/AtariGraphicsModes.h"
#include "model/DrawingTools.h"
#include "model/EditorSession.h"
#include "model/SelectionRegion.h"
#include "model/files/ProjectFileLimits.h"
#include "platform/AppText.h"
#include "platform/Errors.h"
#include "workspaces/MapWorkspaceController.h"
#include "workspaces/ScreenWorldMigration.h"
#include "workspaces/StampWorkspaceController.h"
#include "workspaces/TileStepGrowth.h"
#include "workspaces/TileWorkspaceController.h"

#include <algorithm>
#include <optional>

namespace orvik {

namespace tile_map_feature_coordinator_cpp {

// An empty slot is skipped and a returned value is dropped. Slots whose answer matters are
// therefore tested and called by hand, as in WindowExists.
template <typename Slot, typename... Args>
void Call(const Slot& ASlot, Args&&... AArgs)
{
    if (ASlot) ASlot(std::forward<Args>(AArgs)...);
}

// The name of the map a project without one is given.
std::string DefaultMapName() { return AppTextFmt("default.screen_name", "Ekran %d", {1}); }

} // namespace tile_map_feature_coordinator_cpp

using namespace tile_map_feature_coordinator_cpp;

// The lambdas built here and in ConfigureTileSetCommands capture this, so the object has to stay
// at one address for as long as FCells and FTileSetCommands exist.
TTileMapFeatureCoordinator::TTileMapFeatureCoordinator(const TTileMapFeatureParts& AParts,
                                                       TTileMapFeatureCallbacks ACallbacks, TTileMapFeatureUiPort AUi,
                                                       TTileMapFeatureDialogPort ADialogs, TTileMapWindowPort AWindows)
    : FSession(AParts.Session), FStampWorkspace(AParts.StampWorkspace), FTileWorkspace(AParts.TileWorkspace),
      FMapWorkspace(AParts.MapWorkspace), FQueryWorkspaceState(AParts.QueryWorkspaceState),
      FCallbacks(std::move(ACallbacks)), FUi(std::move(AUi)), FDialogs(std::move(ADialogs)),
      FWindows(std::move(AWindows))
{
    // Checked before anything else because the code below dereferences these pointers, and
    // WorkspaceState later calls its query without testing it.
    if (FSession == nullptr || FStampWorkspace == nullptr || FTileWorkspace == nullptr || FMapWorkspace == nullptr ||
        !FQueryWorkspaceState)
        throw EArgumentNilException(
            AppMessageText("Koordynator tilesow i map wymaga kompletnego kontekstu aplikacji."));
    TTileMapCellCommandsPort cells;
    cells.WorkspaceState = [this] { return WorkspaceState(); };
    cells.ActiveTile = [this] { return ActiveTile(); };
    cells.ActiveMap = [this] { return ActiveMap(); };
    cells.BeforeChange = [this] { NotifyBeforeChange(); };
    cells.CommitGridChange = [this] { CommitGridChange(); };
    // The two configurable callbacks are read at each use, so a later Configure call reaches them.
    cells.SyncSelectedCharacter = [this] { Call(FCallbacks.OnSyncSelectedCharacter); };
    cells.QueryTileCreationSelection = [this](std::unique_ptr<TCharacterSelectionRange>& ARange,
                                              TSelectionRegion& ARegion) {
        Call(FCallbacks.OnQueryTileCreationSelection, ARange, ARegion);
    };
    // Unlike the lambdas above, these are copies taken now: a slot replaced later in FCallbacks,
    // FUi or FDialogs would not reach FCells.
    cells.SelectTool = FCallbacks.OnSelectTool;
    cells.SaveSettings = FCallbacks.OnSaveSettings;
    cells.UpdateCaption = FUi.UpdateCaption;
    cells.UpdateCanvasSize = FUi.UpdateCanvasSize;
    cells.UpdateStatus = FUi.UpdateStatus;
    cells.InvalidateViews = FUi.InvalidateViews;
    cells.RefreshTilePreview = [this] { RefreshTilePreview(); };
    cells.SelectCurrentTile = [this] { SelectCurrentTile(); };
    cells.ChoosePasteMode = FDialogs.ShowCharacterPasteDialog;
    FCells = std::make_unique<TTileMapCellCommands>(*FSession, *FStampWorkspace, *FTileWorkspace, *FMapWorkspace,
                                                    std::move(cells));
    // Starts with an empty port; ConfigureTileSetCommands then assigns a fully wired object over
    // it, which is why the pointer must already be set.
    FTileSetCommands = std::make_unique<TTileSetCommands>(&FSession->TileProject(), TTileSetCommandPort{});
    ConfigureTileSetCommands({});
}

TTileMapFeatureCoordinator::~TTileMapFeatureCoordinator() = default;

bool TTileMapFeatureCoordinator::WindowExists(TWorkWindowId AWindowId) const
{
    return FWindows.WindowExists && FWindows.WindowExists(AWindowId);
}

// Overwrites the slots named below and passes any other slot of APort on as the caller filled it.
// Assigning through the pointer replaces the old port but keeps the same command object.
void TTileMapFeatureCoordinator::ConfigureTileSetCommands(TTileSetCommandPort APort)
{
    // Both indices are preset to -1, so without a window to ask, the answer reads as no selection.
    APort.QuerySelection = [this](int& ASet, int& ATile) {
        ASet = -1;
        ATile = -1;
        Call(FWindows.QueryTilePreviewSelection, ASet, ATile);
    };
    // The window raises its events from these, and they come back as the event methods.
    APort.Select = FWindows.StoreTileSelection;
    APort.BeforeChange = FWindows.NotifyTilePreviewBeforeChange;
    APort.Changed = FWindows.NotifyTilePreviewChanged;
    APort.SelectionChanged = FWindows.NotifyTilePreviewSelectionChanged;
    APort.CreateFromSelection = [this](int ASet, const std::string& AName) {
        TilePreviewCreateFromSelectionRequested(ASet, AName);
    };
    APort.QueryCreateFromSelectionEnabled = [this] { return CanCreateTileFromSelection(); };
    // The range is owned by this call and lent to FCells as a raw pointer, so it is valid only
    // while the size is being worked out.
    APort.QueryFromSelectionSize = [this] {
        std::unique_ptr<TCharacterSelectionRange> range;
        TSelectionRegion region = TSelectionRegion::Empty();
        Call(FCallbacks.OnQueryTileCreationSelection, range, region);
        return FCells->TileFromSelectionSize(range.get(), region);
    };
    APort.MeasureProject = [this] { return MeasureProjectFile(*FSession); };
    *FTileSetCommands = TTileSetCommands(&FSession->TileProject(), std::move(APort));
}

// ---- The edited grid ----

TEditorWorkspaceState TTileMapFeatureCoordinator::WorkspaceState() const
{
    return FQueryWorkspaceState();
}

bool TTileMapFeatureCoordinator::IsMapGridState() const
{
    TEditorWorkspaceState state = WorkspaceState();
    return state == TEditorWorkspaceState::ewsMap || state == TEditorWorkspaceState::ewsScreenLayout;
}

// Looks the tile up afresh on each call and checks both indices against the project, so indices
// left over from a removed set or tile give nullptr instead of an out-of-range access. The pointer
// should not be kept across changes to the set.
TMapTileDefinition* TTileMapFeatureCoordinator::ActiveTile() const
{
    TTileProject& project = FSession->TileProject();
    int setIndex = FStampWorkspace->SelectedTileSetIndex();
    if (setIndex < 0 || setIndex >= project.TileSetCount()) return nullptr;
    TTileSet& set = project.GetTileSet(setIndex);
    int tileIndex = FStampWorkspace->SelectedTileIndex();
    if (tileIndex < 0 || tileIndex >= set.Count()) return nullptr;
    return &set.GetTile(tileIndex);
}

// In the screen layout the active screen's own character layout is the map. Without an active
// screen the lookup falls through to the map chosen in the list, as in the other states, and an
// index outside the project gives nullptr.
TCharacterMap* TTileMapFeatureCoordinator::ActiveMap() const
{
    if (WorkspaceState() == TEditorWorkspaceState::ewsScreenLayout) {
        if (TScreenDocument* screen = FSession->ActiveScreenContext().ActiveScreen())
            return screen->CharacterLayout();
    }
    TTileProject& project = FSession->TileProject();
    if (FSelectedMapIndex < 0 || FSelectedMapIndex >= project.MapCount()) return nullptr;
    return &project.GetMap(FSelectedMapIndex);
}

// Both map states share ActiveMap, which itself decides between the screen's layout and the chosen
// map. Callers must expect nullptr in the other states and when nothing valid is selected.
TCharacterCellGrid* TTileMapFeatureCoordinator::ActiveGrid() const
{
    switch (WorkspaceState()) {
    case TEditorWorkspaceState::ewsScreenLayout:
    case TEditorWorkspaceState::ewsMap: return ActiveMap();
    case TEditorWorkspaceState::ewsTile: return ActiveTile();
    default: return nullptr;
    }
}

// ---- Editors ----

void TTileMapFeatureCoordinator::ShowInformation(const std::string& AText) const
{
    Call(FDialogs.ShowInformation, AText);
}

void TTileMapFeatureCoordinator::MarkModified()
{
    FSession->SetModified(true);
    Call(FUi.UpdateCaption);
}

// Leaves the tile editor when it is open, otherwise checks what it needs and enters it. Each
// refusal returns before the transition and refreshes only the mode buttons, so the workspace
// stays as it was and no settings are saved. Coming from the screen layout, that view is left
// first and the method then carries on into the tile editor.
void TTileMapFeatureCoordinator::ToggleTileEditor()
{
    if (WorkspaceState() == TEditorWorkspaceState::ewsScreenLayout) {
        Call(FCallbacks.OnLeaveScreenLayout);
        // Refused (text of the layout kept): the person was asked once and stays where they were.
        if (WorkspaceState() == TEditorWorkspaceState::ewsScreenLayout) {
            Call(FUi.UpdateTopModeButtons);
            return;
        }
    }
    if (WorkspaceState() == TEditorWorkspaceState::ewsTile) {
        Call(FCallbacks.OnApplyEditorTransition, TTileMapEditorTransition::tmetLeaveTile);
        Call(FWindows.HideWindow, TWorkWindowId::wwTilePreview);
    } else {
        if (!GetAtariGraphicsModeInfo(FSession->GraphicsMode()).CharacterMode) {
            ShowInformation(AppMessageText("Edytor tilesow wymaga znakowego trybu graficznego."));
            Call(FUi.UpdateTopModeButtons);
            return;
        }
        // The count is read again after the callback, because the slot may be empty or may leave
        // the document without a set.
        if (FSession->CharacterDocument().CharacterSetCount() == 0) Call(FCallbacks.OnPrepareCharacterDocument, true);
        if (FSession->CharacterDocument().CharacterSetCount() == 0) {
            ShowInformation(AppMessageText("Brak charsetu potrzebnego do edycji tilesow."));
            Call(FUi.UpdateTopModeButtons);
            return;
        }
        if (!EnsureDefaultTile()) {
            Call(FUi.UpdateTopModeButtons);
            return;
        }
        Call(FCallbacks.OnApplyEditorTransition, TTileMapEditorTransition::tmetEnterTile);
        FTileWorkspace->Activate(ActiveTile());
        Call(FWindows.HideWindow, TWorkWindowId::wwMapList);
        ShowTilePreview();
    }
    Call(FUi.UpdateTopModeButtons);
    Call(FUi.UpdateCanvasSize, true);
    Call(FUi.UpdateStatus);
    Call(FCallbacks.OnSaveSettings);
}

// From the screen layout this only leaves that view and stops, whereas ToggleTileEditor goes on to
// open its editor. From the map it leaves, and from any other state it enters after the same kind
// of checks as the tile editor.
void TTileMapFeatureCoordinator::ToggleMapEditor()
{
    TEditorWorkspaceState state = WorkspaceState();
    if (state == TEditorWorkspaceState::ewsScreenLayout) {
        Call(FCallbacks.OnLeaveScreenLayout);
        return;
    }
    if (state == TEditorWorkspaceState::ewsMap) {
        Call(FCallbacks.OnApplyEditorTransition, TTileMapEditorTransition::tmetLeaveMap);
        FMapWorkspace->Reset();
        Call(FWindows.HideWindow, TWorkWindowId::wwMapList);
        Call(FWindows.HideWindow, TWorkWindowId::wwTilePreview);
    } else {
        if (!GetAtariGraphicsModeInfo(FSession->GraphicsMode()).CharacterMode) {
            ShowInformation(AppMessageText("Edytor ekranow i map wymaga znakowego trybu graficznego."));
            Call(FUi.UpdateTopModeButtons);
            return;
        }
        if (FSession->CharacterDocument().CharacterSetCount() == 0) Call(FCallbacks.OnPrepareCharacterDocument, true);
        if (FSession->CharacterDocument().CharacterSetCount() == 0) {
            ShowInformation(AppMessageText("Brak charsetu potrzebnego do edycji ekranu lub mapy."));
            Call(FUi.UpdateTopModeButtons);
            return;
        }
        // The maps are edited without a tile too: one that the project file could not hold beside
        // the map leaves the stamp empty, and the person may make room from inside. The map is
        // asked for first, so that no tile is made for an editor that does not open.
        const TProjectFileTotals now = MeasureProjectFile(*FSession);
        // This is the growth of a map that does not exist yet; it is zero when the project already
        // has one.
        const TProjectFileTotals map = DefaultMapGrowth(now);
        if (!ProjectCanGrow(now, map, AppMessageText("Nowy ekran lub mapa"))) {
            Call(FUi.UpdateTopModeButtons);
            return;
        }
        // The map's share is passed along as reserved, so a default tile is made only if the file
        // can hold both. The result is ignored, since the editor opens without a tile too.
        OfferDefaultTile(map);
        // Measures the project again, because the tile offered just above may have been added
        // since the first check.
        if (!EnsureDefaultMap()) {
            Call(FUi.UpdateTopModeButtons);
            return;
        }
        Call(FCallbacks.OnApplyEditorTransition, TTileMapEditorTransition::tmetEnterMap);
        FMapWorkspace->Activate(ActiveMap());
        ShowTilePreview();
        ShowMapList();
    }
    Call(FUi.UpdateTopModeButtons);
    Call(FUi.UpdateCanvasSize, true);
    Call(FUi.UpdateStatus);
    Call(FCallbacks.OnSaveSettings);
}

// Returns true when there is no refusal. Otherwise the refusal text, worded with AStep as the name
// of the step, goes to the error dialog, so callers need no message of their own.
bool TTileMapFeatureCoordinator::ProjectCanGrow(const TProjectFileTotals& ANow, const TProjectFileTotals& AAdded,
                                                std::string_view AStep) const
{
    const std::optional<std::string> refusal = ProjectFileGrowthRefusal(ANow, AAdded, AStep);
    if (refusal) Call(FDialogs.ShowError, *refusal);
    return !refusal;
}

bool TTileMapFeatureCoordinator::EnsureDefaultTile()
{
    return MakeDefaultTile(true);
}

void TTileMapFeatureCoordinator::OfferDefaultTile(const TProjectFileTotals& AReserved)
{
    MakeDefaultTile(false, AReserved);
}

// Works out the growth on a trial copy, asks whether the file can hold it together with AReserved,
// and only then touches the real project. True means that nothing stood in the way, not that a
// tile was made: a selected set that already has one also gives true.
bool TTileMapFeatureCoordinator::MakeDefaultTile(bool ATellRefusal, const TProjectFileTotals& AReserved)
{
    const TTileProject& project = FSession->TileProject();
    // A set when there is none, and a tile of 2 x 2 cells when the selected set has none.
    const int setCount = project.TileSetCount();
    // A stale index is pulled into range: with three sets, 5 becomes 2 and -1 becomes 0. Zero sets
    // need their own case, since std::clamp requires the lower bound not to exceed the upper, and
    // 0..-1 breaks that.
    const int setIndex = setCount == 0 ? -1 : std::clamp(FStampWorkspace->SelectedTileSetIndex(), 0, setCount - 1);
    // What the step adds, made aside in a tile project of the selected set alone.
    const TProjectFileTotals now = TileStepStart([this] { return MeasureProjectFile(*FSession); }, project, setIndex);
    TProjectFileTotals added;
    if (setIndex < 0 || project.GetTileSet(setIndex).Count() == 0) {
        // Only the set's name and the background cell are copied, because this branch is reached
        // only when the set has no tiles. The trial uses its own stamp controller and an empty
        // change callback, so neither the real selection nor the undo history is touched.
        TTileProject aside;
        if (setIndex >= 0) aside.AddTileSet(project.GetTileSet(setIndex).Name());
        aside.SetBackgroundCell(project.BackgroundCell());
        TStampWorkspaceController stamp;
        added = TileStepGrowth(now, aside, [&] { stamp.EnsureDefaultTile(&aside, "Tileset 1", "Tile 1", 2, 2, {}); });
    }
    // With ATellRefusal the person sees the reason. Without it the same test runs silently, and
    // the step name can be empty because the text is thrown away.
    if (ATellRefusal ? !ProjectCanGrow(now, added + AReserved, AppMessageText("Nowy tile"))
                     : ProjectFileGrowthRefusal(now, added + AReserved, {}).has_value())
        return false;
    // The names and the 2 x 2 size must match those of the trial above, or the growth that was
    // checked would not be the growth that happens. The modified flag is set only when the call
    // reports that it made something.
    if (FStampWorkspace->EnsureDefaultTile(&FSession->TileProject(), "Tileset 1", "Tile 1", 2, 2,
                                           [this] { NotifyBeforeChange(); }))
        MarkModified();
    return true;
}

TProjectFileTotals TTileMapFeatureCoordinator::DefaultMapGrowth(const TProjectFileTotals& ANow) const
{
    if (FSession->TileProject().MapCount() > 0) return {};
    // The map the step adds, made aside.
    TTileProject aside;
    // A throwaway index, so that the trial does not move FSelectedMapIndex.
    int index = -1;
    return TileStepGrowth(ANow, aside,
                          [&] { TMapWorkspaceController::EnsureDefaultMap(&aside, index, DefaultMapName(), {}); });
}

bool TTileMapFeatureCoordinator::EnsureDefaultMap()
{
    // Measuring is skipped when a map exists, as nothing would be added. The call below still runs
    // in that case, because it is also handed the selected index.
    if (FSession->TileProject().MapCount() == 0) {
        const TProjectFileTotals now = MeasureProjectFile(*FSession);
        if (!ProjectCanGrow(now, DefaultMapGrowth(now), AppMessageText("Nowy ekran lub mapa"))) return false;
    }
    if (TMapWorkspaceController::EnsureDefaultMap(&FSession->TileProject(), FSelectedMapIndex, DefaultMapName(),
                                                  [this] { NotifyBeforeChange(); }))
        MarkModified();
    return true;
}

// ---- Windows ----

void TTileMapFeatureCoordinator::ShowTilePreview()
{
    Call(FWindows.ShowWindow, TWorkWindowId::wwTilePreview);
}

void TTileMapFeatureCoordinator::ShowMapList()
{
    Call(FWindows.ShowWindow, TWorkWindowId::wwMapList);
}

// The preview opens even when the default tile was refused, since that result is not used. The
// state test before the toggle matters: calling ToggleTileEditor while already in the tile editor
// would leave it.
void TTileMapFeatureCoordinator::ShowTileSetList(TIconButtonId AButton)
{
    EnsureDefaultTile();
    ShowTilePreview();
    if (!FWindows.ShowTileSetListPopup) return;
    if (FWindows.ShowTileSetListPopup(AButton) && WorkspaceState() != TEditorWorkspaceState::ewsTile)
        ToggleTileEditor();
}

void TTileMapFeatureCoordinator::ShowTileSetOptions(TIconButtonId AButton)
{
    if (!FWindows.EnsureWindow || !FWindows.EnsureWindow(TWorkWindowId::wwTilePreview)) return;
    RefreshTilePreview();
    SelectCurrentTile();
    Call(FWindows.ShowTileSetOptionsPopup, AButton);
}

// Needs the preview window and gives up without it, while ExecuteTileCommand runs without one.
// Both hand over the session's current project first, so that a command does not work through a
// pointer stored earlier.
void TTileMapFeatureCoordinator::ExecuteTileSetCommand(TTileSetCommand ACommand)
{
    if (!FWindows.EnsureWindow || !FWindows.EnsureWindow(TWorkWindowId::wwTilePreview)) return;
    FTileSetCommands->SetProject(&FSession->TileProject());
    FTileSetCommands->Execute(ACommand);
}

void TTileMapFeatureCoordinator::ExecuteTileCommand(TShortcutAction AAction)
{
    FTileSetCommands->SetProject(&FSession->TileProject());
    FTileSetCommands->ExecuteTileCommand(AAction);
}

// Settings are saved only when the window really floated or docked. Values other than none, float,
// left, top and bottom end in the default branch and dock on the right.
void TTileMapFeatureCoordinator::ExecuteTilePreviewDockAction(TWorkspaceDockAction AAction)
{
    if (AAction == TWorkspaceDockAction::wdaNone) return;
    if (!FWindows.EnsureWindow || !FWindows.EnsureWindow(TWorkWindowId::wwTilePreview)) return;
    bool done = false;
    switch (AAction) {
    case TWorkspaceDockAction::wdaFloat:
        done = FWindows.UndockWindow && FWindows.UndockWindow(TWorkWindowId::wwTilePreview);
        break;
    case TWorkspaceDockAction::wdaLeft:
    case TWorkspaceDockAction::wdaTop:
    case TWorkspaceDockAction::wdaBottom: {
        TDockEdge edge = AAction == TWorkspaceDockAction::wdaLeft  ? TDockEdge::deLeft
                         : AAction == TWorkspaceDockAction::wdaTop ? TDockEdge::deTop
                                                                   : TDockEdge::deBottom;
        done = FWindows.DockWindow && FWindows.DockWindow(TWorkWindowId::wwTilePreview, edge);
        break;
    }
    default: done = FWindows.DockWindow && FWindows.DockWindow(TWorkWindowId::wwTilePreview, TDockEdge::deRight);
    }
    if (done) Call(FCallbacks.OnSaveSettings);
}

// Copies the window's scale and compact flag into the fields; a scale of 7 is kept as 4. Without a
// window, or with an empty slot, the last known values stay.
void TTileMapFeatureCoordinator::CaptureWindowSettings()
{
    if (!WindowExists(TWorkWindowId::wwTilePreview)) return;
    if (FWindows.QueryTilePreviewScale) FTilePreviewScale = std::clamp(FWindows.QueryTilePreviewScale(), 1, 4);
    if (FWindows.QueryTilePreviewCompact) FTilePreviewCompact = FWindows.QueryTilePreviewCompact();
}

// The project goes to the window before the selection, so that the indices are applied to the
// current sets. Without a window nothing happens; SynchronizeTilePreviewWindow runs this again to
// fill one.
void TTileMapFeatureCoordinator::RefreshTilePreview()
{
    if (!WindowExists(TWorkWindowId::wwTilePreview)) return;
    Call(FWindows.UpdateTilePreview, &FSession->TileProject());
    SelectCurrentTile();
    UpdateCreateFromSelectionEnabled();
}

void TTileMapFeatureCoordinator::SelectCurrentTile()
{
    Call(FWindows.SelectTile, FStampWorkspace->SelectedTileSetIndex(), FStampWorkspace->SelectedTileIndex());
}

void TTileMapFeatureCoordinator::InvalidateTile(int ATileSetIndex, int ATileIndex)
{
    Call(FWindows.InvalidateTile, ATileSetIndex, ATileIndex);
}

void TTileMapFeatureCoordinator::InvalidateTilePreview()
{
    if (TilePreviewVisible()) Call(FWindows.InvalidateTilePreview);
}

void TTileMapFeatureCoordinator::UpdateCreateFromSelectionEnabled()
{
    // The slot is tested by hand because Call would evaluate its argument, and so query the
    // selection, even with an empty slot.
    if (FWindows.SetCreateFromSelectionEnabled) FWindows.SetCreateFromSelectionEnabled(CanCreateTileFromSelection());
}

void TTileMapFeatureCoordinator::RefreshMapList()
{
    if (!WindowExists(TWorkWindowId::wwMapList)) return;
    const int count = FSession->TileProject().MapCount();
    // After maps were removed the index is pulled back: 4 with three maps left becomes 2, and no
    // maps give -1. This is skipped while the list window does not exist, so ActiveMap has to
    // check the range itself.
    FSelectedMapIndex = count == 0 ? -1 : std::clamp(FSelectedMapIndex, 0, count - 1);
    Call(FWindows.UpdateMapList, &FSession->TileProject());
    Call(FWindows.SelectMap, FSelectedMapIndex);
}

bool TTileMapFeatureCoordinator::TilePreviewVisible() const
{
    return FWindows.WindowVisible && FWindows.WindowVisible(TWorkWindowId::wwTilePreview);
}

bool TTileMapFeatureCoordinator::MapListVisible() const
{
    return FWindows.WindowVisible && FWindows.WindowVisible(TWorkWindowId::wwMapList);
}

// Hands the kept scale and compact flag to the window before its contents and selection are filled
// in.
void TTileMapFeatureCoordinator::SynchronizeTilePreviewWindow()
{
    Call(FWindows.SetTilePreviewScale, FTilePreviewScale);
    Call(FWindows.SetTilePreviewCompact, FTilePreviewCompact);
    RefreshTilePreview();
    SelectCurrentTile();
}

void TTileMapFeatureCoordinator::SynchronizeMapListWindow()
{
    RefreshMapList();
}

// The value is stored even when there is no window; SynchronizeTilePreviewWindow applies it later.
void TTileMapFeatureCoordinator::SetTilePreviewScale(int AValue)
{
    FTilePreviewScale = std::clamp(AValue, 1, 4);
    if (WindowExists(TWorkWindowId::wwTilePreview))
        Call(FWindows.SetTilePreviewScale, FTilePreviewScale);
}

void TTileMapFeatureCoordinator::SetTilePreviewCompact(bool AValue)
{
    FTilePreviewCompact = AValue;
    if (WindowExists(TWorkWindowId::wwTilePreview))
        Call(FWindows.SetTilePreviewCompact, FTilePreviewCompact);
}

// ---- Window events ----

void TTileMapFeatureCoordinator::TilePreviewSelectionChanged()
{
    int set = -1;
    int tile = -1;
    Call(FWindows.QueryTilePreviewSelection, set, tile);
    // The window's choice becomes the stamp controller's selection before anything below runs,
    // because ActiveTile reads its indices from there.
    FStampWorkspace->ConfigureTile(set, tile);
    TEditorWorkspaceState state = WorkspaceState();
    // In a map state the tile becomes the stamp and the stamp tool is chosen, with the cursor back
    // at (0,0) and valid only if there is a map. In the tile editor the tile is opened for editing
    // instead. In the graphics state the tool is chosen only in a character mode, and in the
    // remaining states only the stamp source changes.
    if (IsMapGridState()) {
        FMapWorkspace->SetCursor({0, 0}, ActiveMap() != nullptr);
        SelectStampSource(TStampSourceKind::sskTile, true);
        Call(FUi.InvalidateViews);
    } else {
        if (state == TEditorWorkspaceState::ewsTile) FTileWorkspace->Activate(ActiveTile());
        else if (state == TEditorWorkspaceState::ewsGraphics)
            SelectStampSource(TStampSourceKind::sskTile,
                              GetAtariGraphicsModeInfo(FSession->GraphicsMode()).CharacterMode);
        else SelectStampSource(TStampSourceKind::sskTile, false);
        Call(FUi.UpdateCanvasSize, true);
    }
    Call(FUi.UpdateStatus);
}

void TTileMapFeatureCoordinator::TilePreviewOpenTile()
{
    if (WorkspaceState() != TEditorWorkspaceState::ewsTile) ToggleTileEditor();
}

void TTileMapFeatureCoordinator::TilePreviewBeforeChange()
{
    NotifyBeforeChange();
}

void TTileMapFeatureCoordinator::TilePreviewChanged()
{
    int set = -1;
    int tile = -1;
    // The selection must be read from the window first: RefreshTilePreview sends the stamp
    // controller's indices back to it, and with the old ones still stored it would undo the
    // selection the window has just made.
    Call(FWindows.QueryTilePreviewSelection, set, tile);
    FStampWorkspace->ConfigureTile(set, tile);
    MarkModified();
    RefreshTilePreview();
    Call(FUi.UpdateCanvasSize, true);
    Call(FUi.UpdateStatus);
}

void TTileMapFeatureCoordinator::TilePreviewCreateFromSelectionRequested(int ATileSetIndex,
                                                                         const std::string& ATileName)
{
    // The range lives until this method returns, and FCells gets only a raw pointer to it for the
    // duration of the call.
    std::unique_ptr<TCharacterSelectionRange> range;
    TSelectionRegion region = TSelectionRegion::Empty();
    if (FCallbacks.OnQueryTileCreationSelection) FCallbacks.OnQueryTileCreationSelection(range, region);
    FCells->CreateTileFromSelection(ATileSetIndex, ATileName, range.get(), region);
}

void TTileMapFeatureCoordinator::TilePreviewClose()
{
    // Captured before the close notice, because CaptureWindowSettings does nothing once
    // WindowExists says no, and before saving, so that the saved settings hold the final values.
    CaptureWindowSettings();
    Call(FWindows.WindowClosed, TWorkWindowId::wwTilePreview);
    Call(FCallbacks.OnSaveSettings);
}

void TTileMapFeatureCoordinator::MapListSelectionChanged()
{
    // Choosing another map is not an edit, so there is neither a notice before the change nor a
    // modified flag. The index has to be stored before Activate, since ActiveMap reads it.
    if (FWindows.QueryMapListSelection) FSelectedMapIndex = FWindows.QueryMapListSelection();
    FMapWorkspace->Activate(ActiveMap());
    Call(FUi.UpdateSelectionButtonState);
    Call(FUi.UpdateCanvasSize, true);
    Call(FUi.UpdateStatus);
}

void TTileMapFeatureCoordinator::MapListBeforeChange()
{
    NotifyBeforeChange();
}

void TTileMapFeatureCoordinator::MapListChanged()
{
    // Taken from the window before RefreshMapList, which clamps the index and sends it back as the
    // selection.
    if (FWindows.QueryMapListSelection) FSelectedMapIndex = FWindows.QueryMapListSelection();
    MarkModified();
    RefreshMapList();
    Call(FUi.UpdateCanvasSize, true);
    Call(FUi.UpdateStatus);
}

void TTileMapFeatureCoordinator::MapListClose()
{
    Call(FWindows.WindowClosed, TWorkWindowId::wwMapList);
    Call(FCallbacks.OnSaveSettings);
}

// Gathers the dialog, refresh and work slots into a port that exists only for this call; the
// migration itself runs on the session and the given map.
void TTileMapFeatureCoordinator::MapMigrationRequested(TCharacterMap* AMap)
{
    // The options come first, then the summary question before anything changes.
    TScreenWorldMigrationPort port;
    port.ShowOptionsDialog = FDialogs.ShowMigrationOptions;
    port.CaptureActiveScreen = FCallbacks.OnCaptureActiveScreen;
    port.ShowError = FDialogs.ShowError;
    port.ShowInformation = FDialogs.ShowInformation;
    port.Confirm = FDialogs.Confirm;
    port.RefreshScreenList = FUi.RefreshScreenList;
    port.RefreshWorldMapList = FUi.RefreshWorldMaps;
    port.UpdateCaption = FUi.UpdateCaption;
    port.UpdateStatus = FUi.UpdateStatus;
    port.BeginWork = FUi.BeginWork;
    ExecuteScreenWorldMigration(*FSession, AMap, port);
}

// ---- Stamp source and tile selection ----

void TTileMapFeatureCoordinator::SelectStampSource(TStampSourceKind ASource, bool ASelectStampTool)
{
    FCells->SelectStampSource(ASource, ASelectStampTool);
}

bool TTileMapFeatureCoordinator::ChangeSelectedTile(int ADelta)
{
    return FCells->ChangeSelectedTile(ADelta);
}

bool TTileMapFeatureCoordinator::CanCreateTileFromSelection()
{
    return FCells->CanCreateTileFromSelection();
}

// ---- Change bookkeeping ----

void TTileMapFeatureCoordinator::CommitGridChange()
{
    // In the screen layout the edited cells belong to the active screen, so the layout is
    // synchronized first, the screen is captured next, and only then is the screen list refreshed.
    // The steps after this block are shared by all states.
    if (WorkspaceState() == TEditorWorkspaceState::ewsScreenLayout) {
        Call(FCallbacks.OnSyncScreenLayout);
        Call(FCallbacks.OnCaptureActiveScreen);
        Call(FUi.RefreshScreenList);
    }
    MarkModified();
    RefreshTilePreview();
    RefreshMapList();
    Call(FUi.InvalidateViews);
    Call(FUi.UpdateStatus);
}

// Clears the undo flag, so the first change of the new gesture takes its own snapshot instead of
// joining the previous step.
void TTileMapFeatureCoordinator::BeginPaintGesture()
{
    FCells->BeginPaintGesture();
}

// Only drops the flag and commits nothing. CancelPaintGesture is the variant that also runs
// CommitGridChange for cells already painted.
void TTileMapFeatureCoordinator::EndPaintGesture()
{
    FCells->EndPaintGesture();
}

bool TTileMapFeatureCoordinator::PaintChangePending() const
{
    return FCells->PaintChangePending();
}

void TTileMapFeatureCoordinator::CancelPaintGesture()
{
    // Ending a gesture used to drop its undo flag only: cells painted before Esc or a workspace
    // switch never reached the modified flag, and closing lost them without a question.
    const bool pending = FCells->PaintChangePending();
    // The pending state had to be read before this call, which clears the flag it comes from. A
    // gesture that changed nothing therefore ends without setting the modified flag.
    FCells->EndPaintGesture();
    if (pending) CommitGridChange();
}

void TTileMapFeatureCoordinator::ResetEditingState()
{
    // Has to come first: the reset below also ends the gesture, and with the flag gone the painted
    // cells would no longer be seen as pending.
    CancelPaintGesture();
    FCells->ResetEditingState();
}

// The single way to the undo callback: cell edits, default tiles and maps, and the change events
// of both windows all pass through here, before the data changes.
void TTileMapFeatureCoordinator::NotifyBeforeChange()
{
    Call(FCallbacks.OnBeforeChange);
}

} // namespace orvik
