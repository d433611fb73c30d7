#pragma once
// The world map on the main canvas: mouse, keys and the clipboard turned into world-map controller
// operations, a placement that waits for the double-click time, and the model's refusals shown as
// messages. Every change is published through the screen feature coordinator. Knows no window
// toolkit: the click timer, the messages and the canvas are slots of the port.
#include "canvas/EditorKeyAction.h"
#include "model/DrawingTools.h"
#include "model/Geometry.h"
#include "model/WorkspaceCommandController.h"
#include "workspaces/EditorWorkspaceState.h"
#include "workspaces/WorldMapWorkspaceController.h"

#include <cstdint>
#include <functional>
#include <string>

namespace orvik {

class TEditorSession;
class TScreenFeatureCoordinator;

inline constexpr int WorldMapHeaderHeight = 28;

// Every slot may be empty and is then skipped.
struct TWorldMapWorkspaceUiPort {
    std::function<void(int& AWidth, int& AHeight)> QueryCellSize;
    // Empty: the point tool.
    std::function<TDrawTool()> QueryTool;
    std::function<void(std::uint32_t AOpenScreenId, bool ARestoreScreenView, bool AOfferReturnToMap)> LeaveEditor;
    std::function<void()> SaveSettings;
    std::function<void()> UpdateSelection;
    std::function<void()> UpdateStatus;
    std::function<void()> EnsureCursorVisible;
    std::function<void()> InvalidateCanvasAndThumbnail;
    std::function<void()> InvalidateCanvas;
    std::function<void()> PushUndo;
    // Undoes the newest undo step and drops it, for a change the model refused.
    std::function<void()> RollBackUndo;
    std::function<void(const std::string& AText)> ShowError;
    std::function<void(const std::string& AText)> ShowInformation;
    // Read at every start of the click timer, since the user may change it meanwhile.
    std::function<int()> QueryDoubleClickTime;
    std::function<void(int AIntervalMs)> StartClickTimer;
    std::function<void()> StopClickTimer;
};

struct TWorldMapPointerState {
    bool Left = false;
    bool DoubleClick = false;
};

class TWorldMapWorkspaceHost {
public:
    // A missing session, feature or controller raises EArgumentNilException.
    TWorldMapWorkspaceHost(TEditorSession* ASession, TScreenFeatureCoordinator* AFeature,
                           TWorldMapWorkspaceController* AWorkspace,
                           std::function<TEditorWorkspaceState()> AQueryWorkspaceState, TWorldMapWorkspaceUiPort AUi);

    void CellSize(int& AWidth, int& AHeight) const;
    bool CellAtMouse(int AX, int AY, TPoint& ACell) const;
    TRect ActiveRect() const;

    void ExecuteClipboardCommand(TWorkspaceEditCommand ACommand);
    void CancelPendingPlacement();
    void CommitPendingPlacement();
    void MouseDown(TWorldMapPointerButton AButton, TWorldMapPointerState AShift, int AX, int AY);
    void MouseMove(TWorldMapPointerState AShift, int AX, int AY);
    void MouseUp(TWorldMapPointerButton AButton, int AX, int AY);
    bool KeyAction(const TEditorKeyAction& AAction);
    // The click timer's tick.
    void ClickTimerFired() { CommitPendingPlacement(); }

private:
    // Runs an edit whose undo step is pushed on demand; a model refusal is shown and its step undone.
    template <typename Edit>
    bool RunEdit(Edit AEdit);
    void QueuePlacement(TWorldMap* AMap, TPoint ACell);
    void Invalidate();
    void Call(const std::function<void()>& ASlot) const
    {
        if (ASlot) ASlot();
    }

    TEditorSession* FSession;
    TScreenFeatureCoordinator* FFeature;
    TWorldMapWorkspaceController* FWorkspace;
    std::function<TEditorWorkspaceState()> FQueryWorkspaceState;
    TWorldMapWorkspaceUiPort FUi;
};

} // namespace orvik
