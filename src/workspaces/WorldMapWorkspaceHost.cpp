/*
 * Turns pointer, key and clipboard input on the world map into calls on the workspace controller,
 * which holds the cursor, selection, move and waiting placement, and on the feature coordinator,
 * which supplies the active map. A press is first turned into a plan and then carried out; a
 * queued placement waits until the click timer ticks or a later press commits or cancels it. Edits
 * the model may refuse run through RunEdit, which ties the undo step to the change.
 * CommitWorldMapChange comes after a finished edit, so a refused one is not published.
 */
#include "workspaces/WorldMapWorkspaceHost.h"

#include "model/EditorSession.h"
#include "model/ScreenWorldModel.h"
#include "platform/AppText.h"
#include "platform/Errors.h"
#include "workspaces/ScreenFeatureCoordinator.h"

namespace orvik {

TWorldMapWorkspaceHost::TWorldMapWorkspaceHost(TEditorSession* ASession, TScreenFeatureCoordinator* AFeature,
                                               TWorldMapWorkspaceController* AWorkspace,
                                               std::function<TEditorWorkspaceState()> AQueryWorkspaceState,
                                               TWorldMapWorkspaceUiPort AUi)
    : FSession(ASession), FFeature(AFeature), FWorkspace(AWorkspace),
      FQueryWorkspaceState(std::move(AQueryWorkspaceState)), FUi(std::move(AUi))
{
    // The port is left out of this check because its slots are tested where they are used. The
    // state query is different: CommitPendingPlacement calls it without a test.
    if (FSession == nullptr || FFeature == nullptr || FWorkspace == nullptr || !FQueryWorkspaceState)
        throw EArgumentNilException(AppMessageText("Host mapy swiata wymaga kompletnego kontekstu aplikacji."));
}

void TWorldMapWorkspaceHost::CellSize(int& AWidth, int& AHeight) const
{
    // Set before the query so that an empty slot still yields a 1 x 1 cell. The clamps after it
    // keep both sides at least 1, whatever the slot reports: 0 x 40 becomes 1 x 40.
    AWidth = 1;
    AHeight = 1;
    if (FUi.QueryCellSize) FUi.QueryCellSize(AWidth, AHeight);
    if (AWidth < 1) AWidth = 1;
    if (AHeight < 1) AHeight = 1;
}

bool TWorldMapWorkspaceHost::CellAtMouse(int AX, int AY, TPoint& ACell) const
{
    int width = 1;
    int height = 1;
    CellSize(width, height);
    // The header height goes along because the first row of cells starts below the header, not at
    // canvas y 0.
    return FWorkspace->CellAtPoint(FFeature->ActiveWorldMap(), AX, AY, width, height, WorldMapHeaderHeight, ACell);
}

TRect TWorldMapWorkspaceHost::ActiveRect() const
{
    return FWorkspace->ActiveRect(FFeature->ActiveWorldMap(), FWorkspace->HasSelection(), FWorkspace->SelectionRect());
}

void TWorldMapWorkspaceHost::Invalidate()
{
    // Just one of the two slots runs; the canvas-only one is the fallback when the combined slot
    // is empty.
    if (FUi.InvalidateCanvasAndThumbnail)
        FUi.InvalidateCanvasAndThumbnail();
    else
        Call(FUi.InvalidateCanvas);
}

template <typename Edit>
bool TWorldMapWorkspaceHost::RunEdit(Edit AEdit)
{
    // Records whether the edit got as far as its undo step. If the model refuses earlier, nothing
    // may be rolled back, since the newest undo step would then belong to a previous edit.
    bool pushed = false;
    const TWorldMapBeforeChangeProc beforeChange = [&] {
        pushed = true;
        Call(FUi.PushUndo);
    };
    try {
        return AEdit(beforeChange);
    } catch (const EScreenWorldError& error) {
        // A refused change must not leave an empty (or half-done) step behind.
        if (pushed) Call(FUi.RollBackUndo);
        // Shown after the rollback, so the map is already back in its former state while the user
        // reads the message. Exceptions of other types are not caught here and pass on to the
        // caller.
        if (FUi.ShowError) FUi.ShowError(error.Message());
        return false;
    }
}

void TWorldMapWorkspaceHost::CancelPendingPlacement()
{
    Call(FUi.StopClickTimer);
    FWorkspace->CancelPendingPlacement();
}

void TWorldMapWorkspaceHost::CommitPendingPlacement()
{
    // Asked for even when nothing is pending, so that a commit by any route, tick or next press,
    // leaves no timer running for it.
    Call(FUi.StopClickTimer);
    if (!FWorkspace->HasPendingPlacement()) return;
    // The user may have left the world map while the timer ran. The placement is then dropped
    // instead of changing a map that is no longer shown.
    if (FQueryWorkspaceState() != TEditorWorkspaceState::ewsWorldMap) {
        FWorkspace->CancelPendingPlacement();
        return;
    }
    // Project and map are looked up at commit time. Only ids and a cell were handed over when the
    // placement was queued, so no map pointer has to outlive the wait.
    TScreenWorldProject* project = &FSession->ActiveScreenContext().Project();
    TWorldMap* map = FFeature->ActiveWorldMap();
    const bool placed = RunEdit([&](const TWorldMapBeforeChangeProc& ABefore) {
        return FWorkspace->CommitPendingPlacement(project, map, ABefore);
    });
    if (placed) FFeature->CommitWorldMapChange();
}

void TWorldMapWorkspaceHost::QueuePlacement(TWorldMap* AMap, TPoint ACell)
{
    // A placement still waiting is settled before the new request goes in, so the newer click does
    // not displace it.
    if (FWorkspace->HasPendingPlacement()) CommitPendingPlacement();
    // Id 0 stands for no map. The screen to place is read here, at the press, and not when the
    // timer ticks.
    FWorkspace->QueuePlacement(AMap != nullptr ? AMap->Id() : 0, ACell, FWorkspace->SelectedScreenId());
    Call(FUi.StopClickTimer);
    // Stopping and starting again makes the wait count from this press. Without a query slot it
    // lasts 500 ms.
    const int interval = FUi.QueryDoubleClickTime ? FUi.QueryDoubleClickTime() : 500;
    if (FUi.StartClickTimer) FUi.StartClickTimer(interval);
}

void TWorldMapWorkspaceHost::MouseDown(TWorldMapPointerButton AButton, TWorldMapPointerState AShift, int AX, int AY)
{
    TScreenWorldProject* project = &FSession->ActiveScreenContext().Project();
    TWorldMap* map = FFeature->ActiveWorldMap();
    TPoint cell{-1, -1};
    // The middle button skips the hit test, so a press with it leaves the cursor where it was and
    // the cell at -1, -1.
    const bool cellValid = AButton != TWorldMapPointerButton::wmpbMiddle && CellAtMouse(AX, AY, cell);
    // The map is read only for a valid cell; otherwise the id is 0, the same value an empty cell
    // has.
    const std::uint32_t cellId = cellValid ? map->GetScreenId(cell.X, cell.Y) : 0;
    const std::uint32_t selectedId = FWorkspace->SelectedScreenId();
    // The plan is made from these flags before anything changes, so the pending flag describes the
    // state before this press. The id comparison is tied to cellValid because off the map cellId
    // is 0 and would match a selected id of 0.
    const TWorldMapPointerDownPlan plan = TWorldMapWorkspaceController::PlanPointerDown(
        AButton, cellValid, AShift.DoubleClick, project->FindScreenById(cellId) != nullptr,
        project->FindScreenById(selectedId) != nullptr, cellValid && cellId == selectedId,
        FWorkspace->HasPendingPlacement(), FUi.QueryTool ? FUi.QueryTool() : TDrawTool::dtPoint);
    if (cellValid) FWorkspace->SetCursor(cell, true);
    // An older placement is cancelled or committed before the switch. Done afterwards, this would
    // hit the placement that wmpdaQueuePlacement has just queued.
    if (plan.CancelPendingPlacement) CancelPendingPlacement();
    if (plan.CommitPendingPlacement) CommitPendingPlacement();
    using A = TWorldMapPointerDownAction;
    switch (plan.Action) {
    case A::wmpdaNone:
        break;
    case A::wmpdaBeginPan:
        FFeature->BeginWorldMapPan(AX, AY);
        break;
    case A::wmpdaOpenScreen:
        // A refused opening leaves the world map shown.
        if (FFeature->CanOpenScreen(cellId) && FUi.LeaveEditor) FUi.LeaveEditor(cellId, true, true);
        break;
    case A::wmpdaPickScreen:
        FWorkspace->SetSelectedScreenId(cellId);
        FFeature->SelectPreviewScreen(cellId);
        Call(FUi.SaveSettings);
        break;
    case A::wmpdaBeginSelection:
        FWorkspace->BeginSelection(cell);
        Call(FUi.UpdateSelection);
        Call(FUi.InvalidateCanvas);
        break;
    case A::wmpdaBeginMoveOrPan:
        // If no move can start at this cell, the same press becomes a pan. That is why MouseUp
        // also has to end a pan on the left button.
        if (!FWorkspace->BeginMoveAt(map, cell)) FFeature->BeginWorldMapPan(AX, AY);
        break;
    case A::wmpdaFill:
        if (RunEdit([&](const TWorldMapBeforeChangeProc& ABefore) {
                return FWorkspace->FloodFill(project, map, cell, selectedId, ABefore);
            }))
            FFeature->CommitWorldMapChange();
        break;
    case A::wmpdaQueuePlacement:
        QueuePlacement(map, cell);
        // Goes through the queue even when no wait is wanted; the commit also stops the timer
        // QueuePlacement has just started.
        if (plan.CommitQueuedPlacementImmediately) CommitPendingPlacement();
        break;
    }
}

void TWorldMapWorkspaceHost::MouseMove(TWorldMapPointerState AShift, int AX, int AY)
{
    TPoint cell{-1, -1};
    // During a pan no cell is looked up, so the cell counts as invalid while the map slides under
    // the pointer.
    const bool cellValid = !FWorkspace->PanActive() && CellAtMouse(AX, AY, cell);
    // True when the pointer enters the map, reaches another cell or leaves the map. With a valid
    // cursor at (3, 2), a move inside that cell gives false, one to (4, 2) gives true.
    const bool cursorChanged = cellValid ? (!FWorkspace->CursorValid() || !(FWorkspace->Cursor() == cell))
                                         : FWorkspace->CursorValid();
    using A = TWorldMapPointerMoveAction;
    const A action = TWorldMapWorkspaceController::PlanPointerMove(FWorkspace->PanActive(), cellValid, AShift.Left,
                                                                   FWorkspace->Selecting(),
                                                                   FWorkspace->MovingSelection(), cursorChanged);
    switch (action) {
    case A::wmpmaNone:
        return;
    // Returns like wmpmaNone, so the redraw and status slots below run just for selection, move
    // and cursor changes.
    case A::wmpmaPan:
        FFeature->UpdateWorldMapPan(AX, AY);
        return;
    case A::wmpmaUpdateSelection:
        FWorkspace->UpdateSelection(cell);
        break;
    case A::wmpmaUpdateMove:
        FWorkspace->UpdateMove(cell);
        break;
    case A::wmpmaUpdateCursor:
        FWorkspace->SetCursor(cell, true);
        break;
    case A::wmpmaClearCursor:
        FWorkspace->ClearCursor();
        break;
    }
    Call(FUi.InvalidateCanvas);
    Call(FUi.UpdateStatus);
}

void TWorldMapWorkspaceHost::MouseUp(TWorldMapPointerButton AButton, int /*AX*/, int /*AY*/)
{
    if (AButton == TWorldMapPointerButton::wmpbMiddle) {
        FFeature->EndWorldMapPan();
        return;
    }
    if (AButton != TWorldMapPointerButton::wmpbLeft) return;
    // A left-button pan is tested before selection and move, so releasing it touches neither.
    if (FWorkspace->PanActive()) {
        FFeature->EndWorldMapPan();
        return;
    }
    FWorkspace->EndSelection();
    if (!FWorkspace->MovingSelection()) return;
    TScreenWorldProject* project = &FSession->ActiveScreenContext().Project();
    TWorldMap* map = FFeature->ActiveWorldMap();
    bool moved = false;
    // RunEdit catches only model refusals. For other exceptions the move is cancelled here before
    // they go on; otherwise it would stay active after the button is up.
    try {
        moved = RunEdit([&](const TWorldMapBeforeChangeProc& ABefore) {
            TRect movedRect;
            return FWorkspace->CommitCurrentMove(project, map, movedRect, ABefore);
        });
    } catch (...) {
        FWorkspace->CancelMove();
        throw;
    }
    FWorkspace->CancelMove();
    if (moved) FFeature->CommitWorldMapChange();
    Call(FUi.InvalidateCanvas);
}

bool TWorldMapWorkspaceHost::KeyAction(const TEditorKeyAction& AAction)
{
    TWorldMap* map = FFeature->ActiveWorldMap();
    // With no map the key is reported as not handled.
    if (map == nullptr) return false;
    TScreenWorldProject* project = &FSession->ActiveScreenContext().Project();
    switch (AAction.Command) {
    case TEditorKeyCommand::ekcCancel:
        FWorkspace->ClearSelection();
        FWorkspace->CancelMove();
        Call(FUi.UpdateSelection);
        break;
    case TEditorKeyCommand::ekcMoveCursor:
        FWorkspace->MoveCursor(map, AAction.MoveDelta);
        break;
    case TEditorKeyCommand::ekcDrawAtCursor: {
        const TPoint cursor = FWorkspace->Cursor();
        const std::uint32_t id = FWorkspace->SelectedScreenId();
        if (RunEdit([&](const TWorldMapBeforeChangeProc& ABefore) {
                // PlaceScreen takes no callback, so the undo step is pushed by hand just before
                // it. If it then refuses, RunEdit finds the step recorded and rolls it back.
                ABefore();
                project->PlaceScreen(map, cursor.X, cursor.Y, id);
                return true;
            }))
            FFeature->CommitWorldMapChange();
        break;
    }
    case TEditorKeyCommand::ekcDeleteAtCursor: {
        Call(FUi.PushUndo);
        const TPoint cursor = FWorkspace->Cursor();
        // A selection takes precedence over the cursor. Rectangles are half-open, so a cursor at
        // (3, 2) clears {3, 2, 4, 3}, a single cell.
        if (FWorkspace->HasSelection())
            FWorkspace->ClearRect(map, FWorkspace->SelectionRect());
        else
            FWorkspace->ClearRect(map, TRect{cursor.X, cursor.Y, cursor.X + 1, cursor.Y + 1});
        FFeature->CommitWorldMapChange();
        break;
    }
    default:
        return false;
    }
    // Shared end of the handled commands: the cursor is set again where it now stands, as
    // MoveCursor may have shifted it, and is brought into view before the repaint is requested.
    FWorkspace->SetCursor(FWorkspace->Cursor(), true);
    Call(FUi.EnsureCursorVisible);
    Invalidate();
    Call(FUi.UpdateStatus);
    return true;
}

void TWorldMapWorkspaceHost::ExecuteClipboardCommand(TWorkspaceEditCommand ACommand)
{
    TWorldMap* map = FFeature->ActiveWorldMap();
    TScreenWorldProject* project = &FSession->ActiveScreenContext().Project();
    // Serves copy and cut; paste finds its own target in the controller.
    const TRect rect = ActiveRect();
    const TWorldMapBeforeChangeProc pushUndo = [this] { Call(FUi.PushUndo); };
    switch (ACommand) {
    case TWorkspaceEditCommand::wecCopy:
        FWorkspace->CopyToClipboard(map, rect);
        break;
    case TWorkspaceEditCommand::wecCut:
        if (FWorkspace->CutToClipboard(map, rect, pushUndo)) FFeature->CommitWorldMapChange();
        break;
    case TWorkspaceEditCommand::wecPaste:
        // Tested before RunEdit, so an empty clipboard brings up a message and leaves no undo
        // step.
        if (!FWorkspace->HasClipboard()) {
            if (FUi.ShowInformation) FUi.ShowInformation(AppMessageText("Schowek mapy swiata jest pusty."));
            break;
        }
        if (RunEdit([&](const TWorldMapBeforeChangeProc& ABefore) {
                TRect pasted;
                return FWorkspace->PasteClipboardAtCurrentTarget(project, map, ABefore, pasted);
            })) {
            Call(FUi.UpdateSelection);
            FFeature->CommitWorldMapChange();
        }
        break;
    default:
        break;
    }
}

} // namespace orvik
