#pragma once
// Gesture state of the tile editor (cursor, selection, painting) and the planner that turns a
// pointer event into an action. Knows no canvas, document or window: the grid comes with each call.
#include "model/DrawingTools.h"
#include "model/Geometry.h"
#include "model/TileGraphics.h"
#include "workspaces/BeforeChange.h"

#include <cstdint>

namespace orvik {

enum class TGridPointerButton : std::uint8_t { gpbOther, gpbLeft, gpbRight, gpbMiddle };

enum class TTilePointerDownAction : std::uint8_t {
    tpdaNone, tpdaBeginPan, tpdaPickCell, tpdaBeginSelection, tpdaBeginPainting
};

struct TTilePointerMovePlan {
    bool PanView = false;
    bool ClearCursor = false;
    bool UpdateCursor = false;
    bool UpdateSelection = false;
    bool PaintCell = false;
    bool operator==(const TTilePointerMovePlan&) const = default;
};

class TTileWorkspaceController {
public:
    TTileWorkspaceController();

    void Reset();
    // The cursor is usable only on a grid with cells.
    void Activate(const TCharacterCellGrid* AGrid);

    // The cell is reported even when it lies beyond the grid's right or bottom edge.
    bool CellAtPoint(const TCharacterCellGrid* AGrid, int AX, int AY, int ACellWidth, int ACellHeight,
                     int AHeaderHeight, TPoint& ACell) const;
    bool TryGetCell(const TCharacterCellGrid* AGrid, TPoint ACell, TCharacterCellRef& AValue) const;
    bool ApplyCell(TCharacterCellGrid* AGrid, TPoint ACell, const TCharacterCellRef& AValue,
                   const TBeforeChangeProc& ABeforeChange) const;

    static TTilePointerDownAction PlanPointerDown(TGridPointerButton AButton, bool ACellValid, TDrawTool ATool);
    static TTilePointerMovePlan PlanPointerMove(bool APanActive, bool ACellValid, bool ALeftPressed, bool ASelecting,
                                                bool ACursorChanged, bool AShouldPaint);

    void SetCursor(TPoint ACell, bool AValid);
    void ClearCursor() { FCursorValid = false; }
    bool MoveCursor(const TCharacterCellGrid* AGrid, TPoint ADelta);

    void BeginSelection(TPoint ACell);
    void UpdateSelection(TPoint ACell);
    void EndSelection() { FSelecting = false; }
    void SetSelection(const TRect& ARect);
    void ClearSelection();

    void BeginPainting();
    void EndPainting();
    bool ShouldPaint(TPoint ACell) const { return FPainting && !(ACell == FLastPaintCell); }
    void MarkPainted(TPoint ACell) { FLastPaintCell = ACell; }

    // The selection, or the whole grid without one, clipped to the grid.
    TRect ActiveRect(const TCharacterCellGrid* AGrid) const;

    TPoint Cursor() const { return FCursor; }
    bool CursorValid() const { return FCursorValid; }
    bool HasSelection() const { return FHasSelection; }
    const TRect& SelectionRect() const { return FSelectionRect; }
    bool Selecting() const { return FSelecting; }
    bool Painting() const { return FPainting; }
    // A seam for tests.
    TPoint LastPaintCell() const { return FLastPaintCell; }

private:
    TPoint FCursor;
    bool FCursorValid = false;
    bool FHasSelection = false;
    TRect FSelectionRect;
    bool FSelecting = false;
    TPoint FSelectionStart;
    bool FPainting = false;
    TPoint FLastPaintCell{-1, -1};
};

// Intersection of two half-open rectangles; (0,0,0,0) when they do not overlap.
TRect IntersectCellRect(const TRect& A, const TRect& B);
bool CellInRect(const TRect& ARect, TPoint ACell);

} // namespace orvik
