/*
 * Holds the current workspace and works out, from the old and the new state, what a transition has
 * to cancel or refresh. It carries nothing out itself, so the caller has to act on the returned
 * record.
 */
#include "mainwindow/WorkspaceStateController.h"

namespace orvik {

TWorkspaceStateController::TWorkspaceStateController()
{
    Reset();
}

void TWorkspaceStateController::Reset()
{
    FState = TEditorWorkspaceState::ewsGraphics;
}

TWorkspaceTransition TWorkspaceStateController::TransitionTo(TEditorWorkspaceState AState)
{
    using enum TEditorWorkspaceState;
    TWorkspaceTransition t;
    const TEditorWorkspaceState previous = FState;
    t.PreviousState = previous;
    t.CurrentState = AState;
    t.Changed = AState != previous;
    // These pairs compare groups, not states: moving from one screen state to another sets Changed
    // but neither LeftScreen nor EnteredScreen.
    t.LeftScreen = IsScreenState(previous) && !IsScreenState(AState);
    t.EnteredScreen = !IsScreenState(previous) && IsScreenState(AState);
    t.LeftCharacterGrid = IsCharacterGridState(previous) && !IsCharacterGridState(AState);
    t.EnteredCharacterGrid = !IsCharacterGridState(previous) && IsCharacterGridState(AState);
    // Repeating the current state leaves this flag and those below false.
    t.CancelTileGestures = t.Changed && previous == ewsTile;
    t.CancelMapGestures = t.Changed && (previous == ewsScreenLayout || previous == ewsMap);
    t.CancelWorldMapGestures = t.Changed && previous == ewsWorldMap;
    t.CancelPmgGestures = t.Changed && previous == ewsGraphics;
    t.ClearCharacterGridPreview = t.Changed;
    t.InvalidateViewportCache = t.Changed;
    FState = AState;
    return t;
}

} // namespace orvik
