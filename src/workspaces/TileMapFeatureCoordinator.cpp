#include "workspaces/TileMapFeatureCoordinator.h"

#include "characters/CharacterSelectionRange.h"
#include "model/AtariGraphicsModes.h"
#include "model/CharacterConverter.h"
#include "model/CharacterGraphics.h"
#include "model/DrawingTools.h"
#include "model/EditorSession.h"
#include "model/SelectionRegion.h"
#include "platform/AppText.h"
#include "platform/Errors.h"
#include "workspaces/MapWorkspaceController.h"
#include "workspaces/ScreenWorldMigration.h"
#include "workspaces/StampWorkspaceController.h"
#include "workspaces/TileWorkspaceController.h"

#include <algorithm>

namespace orvik {

namespace tile_map_feature_coordinator_cpp {

template <typename Slot, typename... Args>
void Call(const Slot& ASlot, Args&&... AArgs)
{
    if (ASlot) ASlot(std::forward<Args>(AArgs)...);
}

int CeilDiv(int AValue, int ADivisor)
{
    return ADivisor <= 0 ? AValue : (AValue + ADivisor - 1) / ADivisor;
}

} // namespace tile_map_feature_coordinator_cpp

using namespace tile_map_feature_coordinator_cpp;

TTileMapFeatureCoordinator::TTileMapFeatureCoordinator(const TTileMapFeatureParts& AParts,
                                                       TTileMapFeatureCallbacks ACallbacks, TTileMapFeatureUiPort AUi,
                                                       TTileMapFeatureDialogPort ADialogs, TTileMapWindowPort AWindows)
    : FSession(AParts.Session), FStampWorkspace(AParts.StampWorkspace), FTileWorkspace(AParts.TileWorkspace),
      FMapWorkspace(AParts.MapWorkspace), FQueryWorkspaceState(AParts.QueryWorkspaceState),
      FCallbacks(std::move(ACallbacks)), FUi(std::move(AUi)), FDialogs(std::move(ADialogs)),
      FWindows(std::move(AWindows))
{
    if (FSession == nullptr || FStampWorkspace == nullptr || FTileWorkspace == nullptr || FMapWorkspace == nullptr ||
        !FQueryWorkspaceState)
        throw EArgumentNilException("Koordynator tilesow i map wymaga kompletnego kontekstu aplikacji.");
    FTileSetCommands = std::make_unique<TTileSetCommands>(&FSession->TileProject(), TTileSetCommandPort{});
    ConfigureTileSetCommands({});
}

TTileMapFeatureCoordinator::~TTileMapFeatureCoordinator() = default;

void TTileMapFeatureCoordinator::ConfigureSelectionQuery(
    decltype(TTileMapFeatureCallbacks::OnQueryTileCreationSelection) AQuery)
{
    FCallbacks.OnQueryTileCreationSelection = std::move(AQuery);
}

void TTileMapFeatureCoordinator::ConfigureSelectedCharacterSync(std::function<void()> AAction)
{
    FCallbacks.OnSyncSelectedCharacter = std::move(AAction);
}

void TTileMapFeatureCoordinator::ConfigureTileSetCommands(TTileSetCommandPort APort)
{
    APort.QuerySelection = [this](int& ASet, int& ATile) {
        ASet = -1;
        ATile = -1;
        Call(FWindows.QueryTilePreviewSelection, ASet, ATile);
    };
    APort.Select = [this](int ASet, int ATile) { Call(FWindows.SelectTile, ASet, ATile); };
    APort.BeforeChange = [this] { TilePreviewBeforeChange(); };
    APort.Changed = [this] {
        // The window clamps its selection to the changed project before the owner hears of it.
        Call(FWindows.UpdateTilePreview, &FSession->TileProject());
        TilePreviewChanged();
    };
    APort.SelectionChanged = [this] { TilePreviewSelectionChanged(); };
    APort.CreateFromSelection = [this](int ASet, const std::string& AName) {
        TilePreviewCreateFromSelectionRequested(ASet, AName);
    };
    APort.QueryCreateFromSelectionEnabled = [this] { return CanCreateTileFromSelection(); };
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

TCharacterCellGrid* TTileMapFeatureCoordinator::ActiveGrid() const
{
    switch (WorkspaceState()) {
    case TEditorWorkspaceState::ewsScreenLayout:
    case TEditorWorkspaceState::ewsMap: return ActiveMap();
    case TEditorWorkspaceState::ewsTile: return ActiveTile();
    default: return nullptr;
    }
}

bool TTileMapFeatureCoordinator::HasGridSelection() const
{
    if (WorkspaceState() == TEditorWorkspaceState::ewsTile)
        return FTileWorkspace->HasSelection() && ActiveTile() != nullptr;
    if (IsMapGridState()) return FMapWorkspace->HasSelection() && ActiveMap() != nullptr;
    return false;
}

TRect TTileMapFeatureCoordinator::ActiveGridRect() const
{
    TCharacterCellGrid* grid = ActiveGrid();
    if (grid == nullptr) return {};
    if (WorkspaceState() == TEditorWorkspaceState::ewsTile) return FTileWorkspace->ActiveRect(grid);
    const TRect whole{0, 0, grid->WidthChars(), grid->HeightChars()};
    return FMapWorkspace->HasSelection() ? IntersectCellRect(FMapWorkspace->SelectionRect(), whole) : whole;
}

TPoint TTileMapFeatureCoordinator::ActiveGridCursor() const
{
    return WorkspaceState() == TEditorWorkspaceState::ewsTile ? FTileWorkspace->Cursor() : FMapWorkspace->Cursor();
}

TRect TTileMapFeatureCoordinator::ActiveGridSelectionRect() const
{
    return WorkspaceState() == TEditorWorkspaceState::ewsTile ? FTileWorkspace->SelectionRect()
                                                              : FMapWorkspace->SelectionRect();
}

bool TTileMapFeatureCoordinator::ActiveGridCursorValid() const
{
    if (WorkspaceState() == TEditorWorkspaceState::ewsTile) return FTileWorkspace->CursorValid();
    return IsMapGridState() && FMapWorkspace->CursorValid();
}

bool TTileMapFeatureCoordinator::ActiveGridHasSelection() const
{
    if (WorkspaceState() == TEditorWorkspaceState::ewsTile) return FTileWorkspace->HasSelection();
    return IsMapGridState() && FMapWorkspace->HasSelection();
}

void TTileMapFeatureCoordinator::SetActiveGridCursor(TPoint ACell)
{
    if (WorkspaceState() == TEditorWorkspaceState::ewsTile) FTileWorkspace->SetCursor(ACell, true);
    else if (IsMapGridState()) FMapWorkspace->SetCursor(ACell, true);
}

void TTileMapFeatureCoordinator::SetActiveGridSelection(const TRect& ARect)
{
    if (WorkspaceState() == TEditorWorkspaceState::ewsTile) FTileWorkspace->SetSelection(ARect);
    else if (IsMapGridState()) FMapWorkspace->SetSelection(ARect);
}

std::unique_ptr<TCharacterGridClipboardBlock> TTileMapFeatureCoordinator::CaptureGridBlock(const TRect& ARect) const
{
    return CopyCharacterGridBlock(ActiveGrid(), &FSession->CharacterDocument(), FSession->GraphicsMode(), ARect);
}

void TTileMapFeatureCoordinator::ClearGridRect(const TRect& ARect)
{
    if (TCharacterCellGrid* grid = ActiveGrid())
        FillCharacterGridRect(grid, ARect, FSession->TileProject().BackgroundCell());
}

void TTileMapFeatureCoordinator::PasteGridBlock(const TCharacterGridClipboardBlock* ABlock, TPoint ADest,
                                                TCharacterCellPasteMode APasteMode)
{
    TCharacterCellGrid* grid = ActiveGrid();
    if (grid == nullptr || ABlock == nullptr) return;
    PasteCharacterGridBlock(grid, &FSession->CharacterDocument(), FSession->GraphicsMode(), ABlock, ADest,
                            WorkspaceState() == TEditorWorkspaceState::ewsScreenLayout, APasteMode);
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

void TTileMapFeatureCoordinator::ToggleTileEditor()
{
    TEditorWorkspaceState state = WorkspaceState();
    if (state == TEditorWorkspaceState::ewsScreenLayout) Call(FCallbacks.OnLeaveScreenLayout);
    if (WorkspaceState() == TEditorWorkspaceState::ewsTile) {
        Call(FCallbacks.OnApplyEditorTransition, TTileMapEditorTransition::tmetLeaveTile);
        Call(FWindows.HideWindow, TWorkWindowId::wwTilePreview);
    } else {
        if (!GetAtariGraphicsModeInfo(FSession->GraphicsMode()).CharacterMode) {
            ShowInformation(AppText("message.tile_editor.requires_character_mode",
                                    "Edytor tilesow wymaga znakowego trybu graficznego."));
            Call(FUi.UpdateTopModeButtons);
            return;
        }
        if (FSession->CharacterDocument().CharacterSetCount() == 0) Call(FCallbacks.OnPrepareCharacterDocument, true);
        if (FSession->CharacterDocument().CharacterSetCount() == 0) {
            ShowInformation(AppText("message.tile_editor.requires_charset",
                                    "Brak charsetu potrzebnego do edycji tilesow."));
            Call(FUi.UpdateTopModeButtons);
            return;
        }
        EnsureDefaultTile();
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
            ShowInformation(AppText("message.map_editor.requires_character_mode",
                                    "Edytor ekranow i map wymaga znakowego trybu graficznego."));
            Call(FUi.UpdateTopModeButtons);
            return;
        }
        if (FSession->CharacterDocument().CharacterSetCount() == 0) Call(FCallbacks.OnPrepareCharacterDocument, true);
        if (FSession->CharacterDocument().CharacterSetCount() == 0) {
            ShowInformation(AppText("message.map_editor.requires_charset",
                                    "Brak charsetu potrzebnego do edycji ekranu lub mapy."));
            Call(FUi.UpdateTopModeButtons);
            return;
        }
        EnsureDefaultTile();
        EnsureDefaultMap();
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

void TTileMapFeatureCoordinator::EnsureDefaultTile()
{
    if (FStampWorkspace->EnsureDefaultTile(&FSession->TileProject(), "Tileset 1", "Tile 1", 2, 2,
                                           [this] { NotifyBeforeChange(); }))
        MarkModified();
}

void TTileMapFeatureCoordinator::EnsureDefaultMap()
{
    std::string name = AppTextFmt("default.screen_name", "Ekran %d", {1});
    if (TMapWorkspaceController::EnsureDefaultMap(&FSession->TileProject(), FSelectedMapIndex, name,
                                                  [this] { NotifyBeforeChange(); }))
        MarkModified();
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

void TTileMapFeatureCoordinator::CaptureWindowSettings()
{
    if (!FWindows.WindowExists || !FWindows.WindowExists(TWorkWindowId::wwTilePreview)) return;
    if (FWindows.QueryTilePreviewScale) FTilePreviewScale = std::clamp(FWindows.QueryTilePreviewScale(), 1, 4);
    if (FWindows.QueryTilePreviewCompact) FTilePreviewCompact = FWindows.QueryTilePreviewCompact();
}

void TTileMapFeatureCoordinator::RefreshTilePreview()
{
    if (!FWindows.WindowExists || !FWindows.WindowExists(TWorkWindowId::wwTilePreview)) return;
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
    if (FWindows.SetCreateFromSelectionEnabled) FWindows.SetCreateFromSelectionEnabled(CanCreateTileFromSelection());
}

void TTileMapFeatureCoordinator::RefreshMapList()
{
    if (!FWindows.WindowExists || !FWindows.WindowExists(TWorkWindowId::wwMapList)) return;
    const int count = FSession->TileProject().MapCount();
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

void TTileMapFeatureCoordinator::SetTilePreviewScale(int AValue)
{
    FTilePreviewScale = std::clamp(AValue, 1, 4);
    if (FWindows.WindowExists && FWindows.WindowExists(TWorkWindowId::wwTilePreview))
        Call(FWindows.SetTilePreviewScale, FTilePreviewScale);
}

void TTileMapFeatureCoordinator::SetTilePreviewCompact(bool AValue)
{
    FTilePreviewCompact = AValue;
    if (FWindows.WindowExists && FWindows.WindowExists(TWorkWindowId::wwTilePreview))
        Call(FWindows.SetTilePreviewCompact, FTilePreviewCompact);
}

// ---- Window events ----

void TTileMapFeatureCoordinator::TilePreviewSelectionChanged()
{
    int set = -1;
    int tile = -1;
    Call(FWindows.QueryTilePreviewSelection, set, tile);
    FStampWorkspace->ConfigureTile(set, tile);
    TEditorWorkspaceState state = WorkspaceState();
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
    std::unique_ptr<TCharacterSelectionRange> range;
    TSelectionRegion region;
    QueryTileCreationSelection(range, region);
    CreateTileFromSelection(ATileSetIndex, ATileName, range.get(), &region);
}

void TTileMapFeatureCoordinator::TilePreviewClose()
{
    CaptureWindowSettings();
    Call(FWindows.WindowClosed, TWorkWindowId::wwTilePreview);
    Call(FCallbacks.OnSaveSettings);
}

void TTileMapFeatureCoordinator::MapListSelectionChanged()
{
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

void TTileMapFeatureCoordinator::MapMigrationRequested(TCharacterMap* AMap)
{
    // The options dialog comes later: the split runs with its defaults and asks before it changes anything.
    TScreenWorldMigrationPort port;
    port.CaptureActiveScreen = FCallbacks.OnCaptureActiveScreen;
    port.ShowError = FDialogs.ShowError;
    port.ShowInformation = FDialogs.ShowInformation;
    port.Confirm = FDialogs.Confirm;
    port.RefreshScreenList = FUi.RefreshScreenList;
    port.RefreshWorldMapList = FUi.RefreshWorldMaps;
    port.UpdateCaption = FUi.UpdateCaption;
    port.UpdateStatus = FUi.UpdateStatus;
    ExecuteScreenWorldMigration(*FSession, AMap, port);
}

// ---- Stamp source and tile selection ----

TCharacterCellRef TTileMapFeatureCoordinator::SelectedCharacterCell()
{
    Call(FCallbacks.OnSyncSelectedCharacter);
    return FStampWorkspace->SelectedCharacterCell(&FSession->CharacterDocument());
}

bool TTileMapFeatureCoordinator::StampSourceUsesTile() const
{
    return FStampWorkspace->StampSourceUsesTile(WorkspaceState() == TEditorWorkspaceState::ewsTile, ActiveTile());
}

void TTileMapFeatureCoordinator::ConfigureTileStamp(int ATileSetIndex, int ATileIndex)
{
    FStampWorkspace->ConfigureTile(ATileSetIndex, ATileIndex);
}

void TTileMapFeatureCoordinator::SelectStampSource(TStampSourceKind ASource, bool ASelectStampTool)
{
    FStampWorkspace->SelectStampSource(ASource);
    TEditorWorkspaceState state = WorkspaceState();
    if (ASelectStampTool && GetAtariGraphicsModeInfo(FSession->GraphicsMode()).CharacterMode &&
        (state == TEditorWorkspaceState::ewsGraphics || IsMapGridState()))
        Call(FCallbacks.OnSelectTool, static_cast<int>(TDrawTool::dtCharacterCell));
    Call(FUi.InvalidateViews);
    Call(FUi.UpdateStatus);
    Call(FCallbacks.OnSaveSettings);
}

bool TTileMapFeatureCoordinator::ChangeSelectedTile(int ADelta)
{
    TTileProject& project = FSession->TileProject();
    if (ADelta == 0 || project.TileSetCount() == 0) return false;
    const int setIndex = std::clamp(FStampWorkspace->SelectedTileSetIndex(), 0, project.TileSetCount() - 1);
    const int count = project.GetTileSet(setIndex).Count();
    if (count == 0) return false;
    // One wrap, not a modulo: a big step past either end lands on the other end.
    int index = FStampWorkspace->SelectedTileIndex() + ADelta;
    if (index < 0) index = count - 1;
    else if (index >= count) index = 0;
    FStampWorkspace->ConfigureTile(setIndex, index);
    SelectCurrentTile();
    SelectStampSource(TStampSourceKind::sskTile, true);
    Call(FUi.UpdateCanvasSize, true);
    return true;
}

void TTileMapFeatureCoordinator::QueryTileCreationSelection(std::unique_ptr<TCharacterSelectionRange>& ARange,
                                                            TSelectionRegion& ARegion)
{
    ARange.reset();
    ARegion = TSelectionRegion();
    if (FCallbacks.OnQueryTileCreationSelection) FCallbacks.OnQueryTileCreationSelection(ARange, ARegion);
}

bool TTileMapFeatureCoordinator::CanCreateTileFromSelection()
{
    if (HasGridSelection()) return true;
    std::unique_ptr<TCharacterSelectionRange> range;
    TSelectionRegion region;
    QueryTileCreationSelection(range, region);
    if (!region.IsEmpty()) return true;
    return range && range->OccupiedCount() > 0;
}

void TTileMapFeatureCoordinator::CreateTileFromSelection(int ATileSetIndex, const std::string& ATileName,
                                                         const TCharacterSelectionRange* ACharacterRange,
                                                         const TSelectionRegion* AImageSelection)
{
    const bool gridSource = HasGridSelection();
    const bool imageSource = !gridSource && AImageSelection != nullptr && !AImageSelection->IsEmpty();
    const bool rangeSource =
        !gridSource && !imageSource && ACharacterRange != nullptr && ACharacterRange->OccupiedCount() > 0;
    if (!gridSource && !imageSource && !rangeSource) {
        ShowInformation(AppText("message.tile.from_selection.missing",
                                "Zaznacz znaki w Podgladzie charsetow albo obszar znakow w obszarze roboczym."));
        return;
    }
    TTileProject& project = FSession->TileProject();
    if (ATileSetIndex < 0 || ATileSetIndex >= project.TileSetCount()) return;
    FStampWorkspace->SetSelectedTileSetIndex(ATileSetIndex);

    TRect source;
    const TCharacterCellGrid* sourceGrid = nullptr;
    if (rangeSource) {
        source = {0, 0, ACharacterRange->Width(), ACharacterRange->Height()};
    } else if (imageSource) {
        const TAtariGraphicsMode mode = FSession->GraphicsMode();
        const int cellWidth = std::max(1, CharacterCellWidth(mode));
        const int cellHeight = std::max(1, CharacterCellHeight(mode));
        const TCharacterScreen& screen = FSession->CharacterDocument().Screen();
        const TRect& bounds = AImageSelection->Bounds();
        source = {std::clamp(bounds.Left / cellWidth, 0, screen.Width()),
                  std::clamp(bounds.Top / cellHeight, 0, screen.Height()),
                  std::clamp(CeilDiv(bounds.Right, cellWidth), 0, screen.Width()),
                  std::clamp(CeilDiv(bounds.Bottom, cellHeight), 0, screen.Height())};
    } else if (WorkspaceState() == TEditorWorkspaceState::ewsTile) {
        sourceGrid = ActiveTile();
        source = FTileWorkspace->ActiveRect(sourceGrid);
    } else {
        sourceGrid = ActiveMap();
        source = IntersectCellRect(FMapWorkspace->SelectionRect(),
                                   {0, 0, sourceGrid->WidthChars(), sourceGrid->HeightChars()});
    }
    if (source.IsEmpty()) return;

    NotifyBeforeChange();
    TTileSet& set = project.GetTileSet(ATileSetIndex);
    TMapTileDefinition* tile = FStampWorkspace->TilePreviewCreateFromSelection(
        &set, ATileName, project.BackgroundCell(), source, sourceGrid,
        sourceGrid == nullptr ? &FSession->CharacterDocument() : nullptr, rangeSource,
        imageSource ? AImageSelection : nullptr);
    if (tile == nullptr) return;
    FStampWorkspace->SetSelectedTileIndex(set.Count() - 1);
    MarkModified();
    RefreshTilePreview();
    Call(FUi.UpdateCanvasSize, true);
    Call(FUi.UpdateStatus);
}

// ---- Change bookkeeping ----

void TTileMapFeatureCoordinator::CommitGridChange()
{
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

void TTileMapFeatureCoordinator::BeginPaintGesture()
{
    FPaintUndoPushed = false;
}

void TTileMapFeatureCoordinator::EndPaintGesture()
{
    FPaintUndoPushed = false;
}

void TTileMapFeatureCoordinator::CancelPaintGesture()
{
    const bool pending = FPaintUndoPushed;
    EndPaintGesture();
    if (pending) CommitGridChange();
}

void TTileMapFeatureCoordinator::ResetEditingState()
{
    CancelPaintGesture();
    FMapMoveBlock.reset();
    ResetPastePreview();
}

void TTileMapFeatureCoordinator::EnsurePaintUndo()
{
    if (FPaintUndoPushed) return;
    NotifyBeforeChange();
    FPaintUndoPushed = true;
}

void TTileMapFeatureCoordinator::NotifyBeforeChange()
{
    Call(FCallbacks.OnBeforeChange);
}

// ---- Paste preview ----

void TTileMapFeatureCoordinator::ResetPastePreview()
{
    FPastePreviewActive = false;
}

void TTileMapFeatureCoordinator::CancelPastePreview()
{
    if (!FPastePreviewActive) return;
    ResetPastePreview();
    Call(FUi.InvalidateViews);
    Call(FUi.UpdateStatus);
}

void TTileMapFeatureCoordinator::StartPastePreview(TPoint ACell)
{
    FPastePreviewCell = ACell;
    FPastePreviewActive = true;
    SetActiveGridCursor(ACell);
    Call(FUi.InvalidateViews);
    Call(FUi.UpdateStatus);
}

} // namespace orvik
