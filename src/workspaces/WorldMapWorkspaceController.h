#pragma once
// The window-free state and rules of the world-map editor: selected map and screen, the view
// state of the shown map (cursor, selection, scroll, selection drag, block move), a placement
// that waits for the double-click time, an internal block clipboard (never the system one) and
// the map to return to from an opened screen. It pushes no undo itself: every edit calls its
// before-change callback once, right before the first change.
#include "model/DrawingTools.h"
#include "model/Geometry.h"
#include "workspaces/BeforeChange.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace orvik {

class TScreenWorldProject;
class TWorldMap;

using TWorldMapBeforeChangeProc = TBeforeChangeProc;

// Used for the clipboard and for the block being moved.
class TWorldMapClipboardBlock {
public:
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    // Width x Height ids row by row (index = column + row x Width); 0 is an empty cell.
    std::vector<std::uint32_t> ScreenIds;
};

struct TWorldMapViewState {
    std::uint32_t MapId = 0;
    TPoint Cursor;
    bool CursorValid = false;
    bool HasSelection = false;
    TRect SelectionRect;
    TPoint Scroll; // pixels, never negative
    bool Selecting = false;
    TPoint SelectionStart;
    bool MovingSelection = false;
    TPoint MoveStartCell;
    TPoint MoveCurrentCell;
    TRect MoveSourceRect;
    bool operator==(const TWorldMapViewState&) const = default;
};

struct TWorldMapPendingPlacement {
    bool Active = false;
    std::uint32_t MapId = 0;
    TPoint Cell;
    std::uint32_t ScreenId = 0;
    bool operator==(const TWorldMapPendingPlacement&) const = default;
};

enum class TWorldMapPointerButton : std::uint8_t { wmpbOther, wmpbLeft, wmpbRight, wmpbMiddle };

enum class TWorldMapPointerDownAction : std::uint8_t {
    wmpdaNone, wmpdaBeginPan, wmpdaOpenScreen, wmpdaPickScreen, wmpdaBeginSelection, wmpdaBeginMoveOrPan,
    wmpdaFill, wmpdaQueuePlacement
};

struct TWorldMapPointerDownPlan {
    TWorldMapPointerDownAction Action = TWorldMapPointerDownAction::wmpdaNone;
    bool CancelPendingPlacement = false;
    bool CommitPendingPlacement = false;
    bool CommitQueuedPlacementImmediately = false;
    bool operator==(const TWorldMapPointerDownPlan&) const = default;
};

enum class TWorldMapPointerMoveAction : std::uint8_t {
    wmpmaNone, wmpmaPan, wmpmaClearCursor, wmpmaUpdateSelection, wmpmaUpdateMove, wmpmaUpdateCursor
};

class TWorldMapWorkspaceController {
public:
    TWorldMapWorkspaceController();
    ~TWorldMapWorkspaceController();
    TWorldMapWorkspaceController(const TWorldMapWorkspaceController&) = delete;
    TWorldMapWorkspaceController& operator=(const TWorldMapWorkspaceController&) = delete;

    // The tool and the clipboard survive.
    void Reset();
    // Repairs ids after the project changed; true when anything changed.
    bool Normalize(const TScreenWorldProject* AProject, std::uint32_t AActiveScreenId);
    TWorldMap* ActiveMap(TScreenWorldProject* AProject) const;
    bool SelectMap(const TScreenWorldProject* AProject, std::uint32_t AMapId);
    bool SelectScreen(const TScreenWorldProject* AProject, std::uint32_t AScreenId);

    void SetReturnTarget(std::uint32_t AMapId, std::uint32_t AScreenId, bool AUseForScreenPreview);
    void ClearReturnTarget();
    void ValidateReturnForScreen(std::uint32_t AActiveScreenId);
    bool CanReturnToMap(const TScreenWorldProject* AProject, std::uint32_t AActiveScreenId) const;

    // Another map drops cursor, selection, scroll and any move; the same map keeps them.
    void ActivateView(const TWorldMap* AMap);
    void SaveViewState(const TWorldMapViewState& AState) { FViewState = AState; }
    void SetCursor(TPoint ACell, bool AValid);
    void ClearCursor() { FViewState.CursorValid = false; }
    bool MoveCursor(const TWorldMap* AMap, TPoint ADelta);
    // The cell is reported even when it lies beyond the map's right or bottom edge.
    bool CellAtPoint(const TWorldMap* AMap, int AX, int AY, int ACellWidth, int ACellHeight, int AHeaderHeight,
                     TPoint& ACell) const;
    void BeginSelection(TPoint ACell);
    void UpdateSelection(TPoint ACell);
    void EndSelection() { FViewState.Selecting = false; }
    void SetSelection(const TRect& ARect);
    void ClearSelection();
    TRect ActiveRect(const TWorldMap* AMap, bool AHasSelection, const TRect& ASelectionRect) const;

    void BeginPan(TPoint AScreenMouse, TPoint AScroll);
    bool UpdatePan(TPoint AScreenMouse, TPoint AMaxScroll, TPoint& AScroll);
    void EndPan() { FPanActive = false; }
    void SetScroll(TPoint AScroll);

    // Null without a map or when the rectangle misses the map.
    std::unique_ptr<TWorldMapClipboardBlock> CaptureBlock(const TWorldMap* AMap, const TRect& ARect) const;
    // Writes directly, without the project's placement checks.
    void ClearRect(TWorldMap* AMap, const TRect& ARect) const;
    // Every write goes through the project's placement checks; a refused cell raises and keeps
    // the cells written before it.
    void PasteBlock(TScreenWorldProject* AProject, TWorldMap* AMap, const TWorldMapClipboardBlock* ABlock,
                    TPoint ADest) const;
    bool CopyToClipboard(const TWorldMap* AMap, const TRect& ARect);
    bool CutToClipboard(TWorldMap* AMap, const TRect& ARect, const TWorldMapBeforeChangeProc& ABeforeChange);
    bool PasteClipboard(TScreenWorldProject* AProject, TWorldMap* AMap, TPoint ADest, TRect& APastedRect);
    bool PasteClipboardAtCurrentTarget(TScreenWorldProject* AProject, TWorldMap* AMap,
                                       const TWorldMapBeforeChangeProc& ABeforeChange, TRect& APastedRect);
    bool HasClipboard() const { return FClipboardBlock != nullptr; }
    const TWorldMapClipboardBlock* ClipboardBlock() const { return FClipboardBlock.get(); }

    bool BeginMove(const TWorldMap* AMap, const TRect& ASourceRect);
    bool BeginMoveAt(const TWorldMap* AMap, TPoint ACell);
    void UpdateMove(TPoint ACell);
    TRect MovePreviewRect() const;
    TPoint ConstrainMoveDestination(const TWorldMap* AMap, TPoint ADest) const;
    // A paste that fails puts the map back as it was before the move and raises on.
    bool CommitMove(TScreenWorldProject* AProject, TWorldMap* AMap, const TRect& ASourceRect, TPoint ADest,
                    TRect& AMovedRect, const TWorldMapBeforeChangeProc& ABeforeChange);
    // Leaves the move running: the caller ends it with CancelMove.
    bool CommitCurrentMove(TScreenWorldProject* AProject, TWorldMap* AMap, TRect& AMovedRect,
                           const TWorldMapBeforeChangeProc& ABeforeChange);
    void CancelMove();
    // A seam for tests.
    bool HasMoveBlock() const { return FMoveBlock != nullptr; }

    bool FloodFill(TScreenWorldProject* AProject, TWorldMap* AMap, TPoint ACell, std::uint32_t AReplacementScreenId,
                   const TWorldMapBeforeChangeProc& ABeforeChange);
    void QueuePlacement(std::uint32_t AMapId, TPoint ACell, std::uint32_t AScreenId);
    void CancelPendingPlacement() { FPendingPlacement = {}; }
    bool HasPendingPlacement() const { return FPendingPlacement.Active; }
    bool CommitPendingPlacement(TScreenWorldProject* AProject, TWorldMap* AActiveMap,
                                const TWorldMapBeforeChangeProc& ABeforeChange);

    static TWorldMapPointerDownPlan PlanPointerDown(TWorldMapPointerButton AButton, bool ACellValid, bool ADoubleClick,
                                                    bool ATargetScreenExists, bool ASelectedScreenExists,
                                                    bool ASameScreen, bool AHasPendingPlacement, TDrawTool ATool);
    static TWorldMapPointerMoveAction PlanPointerMove(bool APanActive, bool ACellValid, bool ALeftPressed,
                                                      bool ASelecting, bool AMovingSelection, bool ACursorChanged);

    std::uint32_t SelectedMapId() const { return FSelectedMapId; }
    void SetSelectedMapId(std::uint32_t AValue) { FSelectedMapId = AValue; }
    std::uint32_t SelectedScreenId() const { return FSelectedScreenId; }
    void SetSelectedScreenId(std::uint32_t AValue) { FSelectedScreenId = AValue; }
    TDrawTool Tool() const { return FTool; }
    // Tools without a world-map form become the point tool.
    void SetTool(TDrawTool AValue);
    bool PanActive() const { return FPanActive; }
    std::uint32_t ReturnMapId() const { return FReturnMapId; }
    std::uint32_t ReturnScreenId() const { return FReturnScreenId; }
    std::uint32_t ScreenPreviewMapId() const { return FScreenPreviewMapId; }
    void SetScreenPreviewMapId(std::uint32_t AValue) { FScreenPreviewMapId = AValue; }

    const TWorldMapViewState& ViewState() const { return FViewState; }
    // A seam for tests: the map the view state belongs to.
    std::uint32_t ViewMapId() const { return FViewState.MapId; }
    TPoint Cursor() const { return FViewState.Cursor; }
    bool CursorValid() const { return FViewState.CursorValid; }
    bool HasSelection() const { return FViewState.HasSelection; }
    const TRect& SelectionRect() const { return FViewState.SelectionRect; }
    bool Selecting() const { return FViewState.Selecting; }
    bool MovingSelection() const { return FViewState.MovingSelection; }
    TPoint Scroll() const { return FViewState.Scroll; }

private:
    std::unique_ptr<TWorldMapClipboardBlock> FClipboardBlock;
    std::unique_ptr<TWorldMapClipboardBlock> FMoveBlock;
    TWorldMapViewState FViewState;
    TWorldMapPendingPlacement FPendingPlacement;
    std::uint32_t FSelectedMapId = 0;
    std::uint32_t FSelectedScreenId = 0;
    TDrawTool FTool = TDrawTool::dtPoint;
    bool FPanActive = false;
    TPoint FPanStartMouse;
    TPoint FPanStartScroll;
    std::uint32_t FReturnMapId = 0;
    std::uint32_t FReturnScreenId = 0;
    std::uint32_t FScreenPreviewMapId = 0;
};

} // namespace orvik
