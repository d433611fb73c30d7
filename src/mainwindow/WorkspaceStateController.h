#pragma once
// The workspace the canvas shows, and the record of what a change of workspace must cancel and
// drop. Pure logic: the transition coordinator carries the record out.
#include "workspaces/EditorWorkspaceState.h"

namespace orvik {

struct TWorkspaceTransition {
    TEditorWorkspaceState PreviousState = TEditorWorkspaceState::ewsGraphics;
    TEditorWorkspaceState CurrentState = TEditorWorkspaceState::ewsGraphics;
    bool Changed = false;
    bool LeftScreen = false;
    bool EnteredScreen = false;
    bool LeftCharacterGrid = false;
    bool EnteredCharacterGrid = false;
    bool CancelTileGestures = false;
    // The screen layout and the map are both edited through the map controller.
    bool CancelMapGestures = false;
    bool CancelWorldMapGestures = false;
    bool CancelPmgGestures = false;
    bool ClearCharacterGridPreview = false;
    bool InvalidateViewportCache = false;

    bool operator==(const TWorkspaceTransition&) const = default;
};

class TWorkspaceStateController {
public:
    TWorkspaceStateController();

    void Reset();
    // Every transition is allowed, the same state included.
    TWorkspaceTransition TransitionTo(TEditorWorkspaceState AState);

    TEditorWorkspaceState State() const { return FState; }
    bool IsGraphics() const { return FState == TEditorWorkspaceState::ewsGraphics; }
    bool IsScreenLayout() const { return FState == TEditorWorkspaceState::ewsScreenLayout; }
    bool IsTile() const { return FState == TEditorWorkspaceState::ewsTile; }
    bool IsMap() const { return FState == TEditorWorkspaceState::ewsMap; }
    bool IsMapGrid() const { return IsScreenLayout() || IsMap(); }
    bool IsWorldMap() const { return FState == TEditorWorkspaceState::ewsWorldMap; }
    bool IsScreen() const { return IsScreenState(FState); }
    bool IsCharacterGrid() const { return IsCharacterGridState(FState); }

private:
    TEditorWorkspaceState FState = TEditorWorkspaceState::ewsGraphics;
};

} // namespace orvik
