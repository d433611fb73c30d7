/*
 * Moves the editor between graphics, screen layout, tile, map and world-map workspaces by driving
 * the workspace controllers directly and the rest of the program through optional port callbacks.
 * The entry and exit methods save what belongs to the old workspace, go through SetWorkspaceState,
 * and then choose a tool or refresh the display for the new one. SetWorkspaceState ends the
 * gestures the state controller names and updates window availability. The order matters: the tool
 * in use is read before the state changes, and a pending world-map placement is committed before
 * the change can cancel it. Remembered tools pass from one switch to the next through the shared
 * form state.
 */
#include "mainwindow/coordinators/MainWorkspaceTransitionCoordinator.h"

#include "dli_pmg/PmgWorkspaceController.h"
#include "mainwindow/MainFormToolRules.h"
#include "model/EditorSession.h"
#include "model/ScreenWorldModel.h"
#include "platform/AppText.h"
#include "platform/Errors.h"
#include "workspaces/MapWorkspaceController.h"
#include "workspaces/TileWorkspaceController.h"
#include "workspaces/WorldMapWorkspaceController.h"

#include <type_traits>

namespace orvik {

namespace main_workspace_transition_coordinator_cpp {

// Invoking an empty std::function throws std::bad_function_call, so this test is what lets a port
// slot stay unset.
void Call(const TMainTransitionAction& AAction)
{
    if (AAction) AAction();
}

// type_identity_t keeps the arguments out of template deduction, so TArgs comes from the slot's
// signature alone and the arguments convert to it. Slots without parameters go to the plain
// overload above, because a non-template function wins when both match equally well.
template <typename... TArgs>
void Call(const std::function<void(TArgs...)>& AAction, std::type_identity_t<TArgs>... AArgs)
{
    if (AAction) AAction(AArgs...);
}

} // namespace main_workspace_transition_coordinator_cpp

using enum TDrawTool;
using enum TEditorWorkspaceState;

TMainWorkspaceTransitionCoordinator::TMainWorkspaceTransitionCoordinator(
    TEditorSession* ASession, TWorkspaceStateController* AWorkspaceState, TScreenWorkspaceController* AScreenWorkspace,
    TWorldMapWorkspaceController* AWorldMapWorkspace, TTileWorkspaceController* ATileWorkspace,
    TMapWorkspaceController* AMapWorkspace, TPmgWorkspaceController* APmgWorkspace, TMainFormState* AFormState)
    : FSession(ASession), FWorkspaceState(AWorkspaceState), FScreenWorkspace(AScreenWorkspace),
      FWorldMapWorkspace(AWorldMapWorkspace), FTileWorkspace(ATileWorkspace), FMapWorkspace(AMapWorkspace),
      FPmgWorkspace(APmgWorkspace), FFormState(AFormState)
{
    // The initialisers only copy pointers, so checking them here is early enough; the methods
    // below use them without further null tests.
    if (!ASession || !AWorkspaceState || !AScreenWorkspace || !AWorldMapWorkspace || !ATileWorkspace ||
        !AMapWorkspace || !APmgWorkspace || !AFormState)
        throw EArgumentNilException(AppMessageText("Koordynator przejsc wymaga kompletnego stanu workspace."));
}

TDrawTool TMainWorkspaceTransitionCoordinator::CurrentDrawTool() const
{
    return FPort.QueryDrawTool ? FPort.QueryDrawTool() : dtPoint;
}

void TMainWorkspaceTransitionCoordinator::SelectDrawTool(TDrawTool ATool) const
{
    using namespace main_workspace_transition_coordinator_cpp;
    Call(FPort.SelectTool, static_cast<int>(ATool));
}

// Must run while the graphics tool is still selected, before a new workspace's tool replaces it.
// With dtSelect active and dtPoint as the previous non-selection tool, dtPoint is stored and comes
// back on the return to graphics.
void TMainWorkspaceTransitionCoordinator::RememberGraphicsTool()
{
    const TDrawTool tool = CurrentDrawTool();
    FFormState->ImageToolBeforeTile = tool == dtSelect ? FFormState->PreviousNonSelectionTool : tool;
}

bool TMainWorkspaceTransitionCoordinator::ContextChangeAllowed() const
{
    return !FPort.PrepareContextChange || FPort.PrepareContextChange();
}

void TMainWorkspaceTransitionCoordinator::UpdateWindowAvailability(TEditorWorkspaceState AValue) const
{
    // Leaves before the loop because the slot is called directly below, without the guarding Call
    // helper.
    if (!FPort.SetWindowAvailable) return;
    const bool graphics = AValue == ewsGraphics;
    for (TWorkWindowId id : {TWorkWindowId::wwPmg, TWorkWindowId::wwDliColors, TWorkWindowId::wwDliGradients,
                             TWorkWindowId::wwDliPaths})
        FPort.SetWindowAvailable(id, graphics);
    FPort.SetWindowAvailable(TWorkWindowId::wwTilePreview, IsCharacterGridState(AValue));
}

void TMainWorkspaceTransitionCoordinator::SetWorkspaceState(TEditorWorkspaceState AValue)
{
    using namespace main_workspace_transition_coordinator_cpp;
    // The state controller decides which clean-up the change needs. It has already been told of
    // the new state when the gestures below are ended, so a caller that needs the old state must
    // query it beforehand.
    const TWorkspaceTransition transition = FWorkspaceState->TransitionTo(AValue);
    if (transition.Changed) {
        if (transition.CancelTileGestures) {
            FTileWorkspace->EndPainting();
            FTileWorkspace->EndSelection();
            Call(FPort.TileMapEndPaintGesture);
        }
        if (transition.CancelMapGestures) FMapWorkspace->CancelGestures();
        if (transition.CancelWorldMapGestures) {
            FWorldMapWorkspace->EndPan();
            FWorldMapWorkspace->CancelPendingPlacement();
        }
        if (transition.CancelPmgGestures) {
            FPmgWorkspace->EndPainting();
            FPmgWorkspace->EndMoveGesture();
            FPmgWorkspace->ClearCursorDetails();
            Call(FPort.MainCanvasEndDragging);
        }
        if (transition.ClearCharacterGridPreview) Call(FPort.TileMapResetEditingState);
        if (transition.InvalidateViewportCache) FFormState->LastThumbnailViewValid = false;
    }

    // Availability changes are bracketed as one layout update. The catch block closes the bracket
    // before rethrowing, so a failing callback does not leave the update open. This part also runs
    // when the state did not change.
    Call(FPort.BeginLayoutUpdate);
    try {
        UpdateWindowAvailability(AValue);
    } catch (...) {
        Call(FPort.EndLayoutUpdate);
        throw;
    }
    Call(FPort.EndLayoutUpdate);

    FScreenWorkspace->SetLayoutView(AValue == ewsScreenLayout);
}

void TMainWorkspaceTransitionCoordinator::ApplyScreenViewTransition(TScreenViewTransitionAction AAction)
{
    using namespace main_workspace_transition_coordinator_cpp;
    if (AAction == TScreenViewTransitionAction::svtaEnterLayout) {
        // An open tile or map editor is asked to close first, so that the capture and the tool
        // reading below start from the state it leaves behind.
        if (FWorkspaceState->IsTile())
            Call(FPort.TileMapToggleTileEditor);
        else if (FWorkspaceState->IsMapGrid())
            Call(FPort.TileMapToggleMapEditor);
        Call(FPort.CaptureActiveScreen);
        Call(FPort.SyncActiveScreenLayoutFromDocument);
        Call(FPort.CancelTransientState);
        Call(FPort.DliClearHighlight);
        RememberGraphicsTool();
        Call(FPort.TileMapEnsureDefaultTile);
        SetWorkspaceState(ewsScreenLayout);
        FMapWorkspace->Activate(FPort.TileMapActiveMap ? FPort.TileMapActiveMap() : nullptr);
        // The remembered map tool passes through AllowedMapTool with dtCharacterCell here, while
        // entering the map editor passes dtPoint. The result is written back, so the form state
        // and the selected tool agree.
        FFormState->MapTool = AllowedMapTool(FFormState->MapTool, dtCharacterCell);
        SelectDrawTool(FFormState->MapTool);
        Call(FPort.HideWindow, TWorkWindowId::wwMapList, false);
        Call(FPort.TileMapShowTilePreview);
    } else if (AAction == TScreenViewTransitionAction::svtaEnterGraphics) {
        // Both the test and the tool reading need the old state; after SetWorkspaceState the map
        // grid would no longer be recognised.
        if (FWorkspaceState->IsMapGrid()) FFormState->MapTool = CurrentDrawTool();
        // The layout goes into the document before the capture, so the stored screen includes the
        // layout edits. Entering layout uses the opposite order: capture first, then sync from the
        // document.
        Call(FPort.SyncActiveScreenLayoutToDocument);
        Call(FPort.CaptureActiveScreen);
        SetWorkspaceState(ewsGraphics);
        FMapWorkspace->Reset();
        Call(FPort.TileMapResetEditingState);
        Call(FPort.EndViewPan);
        SelectDrawTool(FFormState->ImageToolBeforeTile);
    }
}

void TMainWorkspaceTransitionCoordinator::ApplyTileMapEditorTransition(TTileMapEditorTransition ATransition)
{
    using namespace main_workspace_transition_coordinator_cpp;
    using enum TTileMapEditorTransition;
    // Only entering an editor can be refused; leaving one proceeds without asking.
    if ((ATransition == tmetEnterTile || ATransition == tmetEnterMap) && !ContextChangeAllowed()) return;

    TDrawTool tool = dtPoint;
    switch (ATransition) {
    case tmetEnterTile:
        Call(FPort.CancelTransientState);
        if (FWorkspaceState->IsMapGrid()) FFormState->MapTool = CurrentDrawTool();
        // The graphics tool is remembered only when coming from graphics. Going from graphics to
        // tile and then to map therefore keeps the tool stored at the first step, and leaving the
        // map editor restores it.
        if (FWorkspaceState->IsGraphics()) RememberGraphicsTool();
        SetWorkspaceState(ewsTile);
        tool = dtCharacterCell;
        break;
    case tmetLeaveTile:
        SetWorkspaceState(ewsGraphics);
        FTileWorkspace->Reset();
        Call(FPort.EndViewPan);
        tool = FFormState->ImageToolBeforeTile;
        break;
    case tmetEnterMap:
        Call(FPort.CancelTransientState);
        if (FWorkspaceState->IsGraphics()) RememberGraphicsTool();
        SetWorkspaceState(ewsMap);
        FFormState->MapTool = AllowedMapTool(FFormState->MapTool, dtPoint);
        tool = FFormState->MapTool;
        break;
    case tmetLeaveMap:
        FFormState->MapTool = CurrentDrawTool();
        SetWorkspaceState(ewsGraphics);
        Call(FPort.TileMapResetEditingState);
        Call(FPort.EndViewPan);
        tool = FFormState->ImageToolBeforeTile;
        break;
    }
    SelectDrawTool(tool);
}

void TMainWorkspaceTransitionCoordinator::EnterWorldMapEditor()
{
    using namespace main_workspace_transition_coordinator_cpp;
    TActiveScreenContext& context = FSession->ActiveScreenContext();
    // The map is tested first, so without an active map the context-change query is not made.
    // Either refusal returns before anything has been altered.
    if (FWorldMapWorkspace->ActiveMap(&context.Project()) == nullptr || !ContextChangeAllowed()) return;

    FWorldMapWorkspace->ClearReturnTarget();
    UpdateWorldMapBackButton();
    Call(FPort.WorldMapHostCancelPendingPlacement);

    // The screen id and view are read before the editors are closed, because closing layout
    // changes the very view that is to be remembered.
    const std::uint32_t screenId = context.ActiveScreenId();
    const bool layoutView = FWorkspaceState->IsScreenLayout();
    Call(FPort.ScreenRememberActiveScreenViewMode);

    if (layoutView)
        Call(FPort.ScreenChangeScreenView, false);
    else if (FWorkspaceState->IsTile())
        Call(FPort.TileMapToggleTileEditor);
    else if (FWorkspaceState->IsMap())
        Call(FPort.TileMapToggleMapEditor);

    if (screenId != 0) FScreenWorkspace->RememberView(screenId, layoutView);
    Call(FPort.CaptureActiveScreen);
    Call(FPort.CancelTransientState);
    SetWorkspaceState(ewsWorldMap);

    // Looked up again: leaving the editor above may have changed the project.
    FWorldMapWorkspace->ActivateView(FWorldMapWorkspace->ActiveMap(&context.Project()));
    // The scroll position is taken from the activated view but applied only after
    // UpdateCanvasSize, so it is set against the canvas size of the world map.
    const TPoint scroll = FWorldMapWorkspace->Scroll();
    FMapWorkspace->CancelGestures();
    SelectDrawTool(FWorldMapWorkspace->Tool());
    Call(FPort.ScreenShowPreview);

    Call(FPort.UpdateTopModeButtons);
    Call(FPort.UpdateCanvasSize, true);
    Call(FPort.SetCanvasScrollPosition, scroll);
    Call(FPort.UpdateStatus);
}

void TMainWorkspaceTransitionCoordinator::LeaveWorldMapEditor(std::uint32_t AOpenScreenId, bool ARestoreScreenView,
                                                              bool AOfferReturnToMap)
{
    using namespace main_workspace_transition_coordinator_cpp;
    if (!FWorkspaceState->IsWorldMap()) return;
    TActiveScreenContext& context = FSession->ActiveScreenContext();
    const std::uint32_t mapId = FWorldMapWorkspace->SelectedMapId();
    if (AOfferReturnToMap && context.Project().FindMapById(mapId) != nullptr)
        FWorldMapWorkspace->SetReturnTarget(mapId, AOpenScreenId, true);
    else
        FWorldMapWorkspace->ClearReturnTarget();

    // Has to precede SetWorkspaceState, whose world-map clean-up cancels a pending placement and
    // would lose it.
    CommitPendingWorldMapPlacement();
    Call(FPort.ScreenSaveWorldMapViewState);

    SetWorkspaceState(ewsGraphics);
    FMapWorkspace->Reset();
    Call(FPort.ScreenEndWorldMapPan);

    // An id that the project does not contain leaves the active screen as it is. A screen that is
    // already active is not activated again, though its view mode can still be restored.
    if (context.Project().FindScreenById(AOpenScreenId) != nullptr) {
        if (AOpenScreenId != context.ActiveScreenId()) context.ActivateBoundScreen(AOpenScreenId);
        if (ARestoreScreenView) Call(FPort.ScreenRestoreScreenViewMode, AOpenScreenId);
    }

    Call(FPort.UpdateModeSpecificControls);
    Call(FPort.UpdateTopModeButtons);
    Call(FPort.UpdateCanvasSize, true);
    // Runs after the state change and the screen activation, since the button's visibility depends
    // on both.
    UpdateWorldMapBackButton();
    Call(FPort.InvalidateViews);
    Call(FPort.UpdateStatus);
}

void TMainWorkspaceTransitionCoordinator::UpdateWorldMapBackButton()
{
    using namespace main_workspace_transition_coordinator_cpp;
    const TActiveScreenContext& context = FSession->ActiveScreenContext();
    const bool visible = FWorkspaceState->IsScreen() &&
                         FWorldMapWorkspace->CanReturnToMap(&context.Project(), context.ActiveScreenId());
    Call(FPort.PlaceWorldMapBackButton, visible);
}

void TMainWorkspaceTransitionCoordinator::CommitPendingWorldMapPlacement()
{
    using namespace main_workspace_transition_coordinator_cpp;
    Call(FPort.WorldMapHostCommitPendingPlacement);
}

} // namespace orvik
