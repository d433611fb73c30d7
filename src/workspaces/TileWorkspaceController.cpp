/*
 * Holds the gesture state of the tile editor and works out what pointer and keyboard input means
 * for it. A point in the view becomes a cell through CellAtPoint, the two planners choose an
 * action from flags the caller supplies, and the caller then runs the matching Begin, Update or
 * End method. Cursor, selection and paint stroke are kept apart, so one can change without the
 * others, and Reset clears them together. Grid contents change only in ApplyCell.
 */
#include "workspaces/TileWorkspaceController.h"

#include <algorithm>

namespace orvik {

TRect IntersectCellRect(const TRect& A, const TRect& B)
{
    TRect r{std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right), std::min(A.Bottom, B.Bottom)};
    // Rectangles that miss each other give crossed edges: columns 0 to 3 against 5 to 8 yield Left
    // 5 and Right 3. Returning the zero rectangle spares callers from such values.
    if (r.IsEmpty()) return {};
    return r;
}

bool CellInRect(const TRect& ARect, TPoint ACell)
{
    return ACell.X >= ARect.Left && ACell.X < ARect.Right && ACell.Y >= ARect.Top && ACell.Y < ARect.Bottom;
}

TTileWorkspaceController::TTileWorkspaceController()
{
    Reset();
}

void TTileWorkspaceController::Reset()
{
    FCursor = {};
    FCursorValid = false;
    FHasSelection = false;
    FSelectionRect = {};
    FSelecting = false;
    FSelectionStart = {};
    FPainting = false;
    FLastPaintCell = {-1, -1};
}

void TTileWorkspaceController::Activate(const TCharacterCellGrid* AGrid)
{
    // Selection and stroke belong to the grid shown before, so they are dropped before the new
    // grid decides whether the cursor is valid.
    Reset();
    FCursorValid = AGrid != nullptr && AGrid->WidthChars() > 0 && AGrid->HeightChars() > 0;
}

bool TTileWorkspaceController::CellAtPoint(const TCharacterCellGrid* AGrid, int AX, int AY, int ACellWidth,
                                           int ACellHeight, int AHeaderHeight, TPoint& ACell) const
{
    ACell = {-1, -1};
    // Negative offsets must be refused before the division, which truncates toward zero: -3 / 16
    // is 0 and would hit the first column.
    if (AGrid == nullptr || AX < 0 || AY < AHeaderHeight || ACellWidth <= 0 || ACellHeight <= 0) return false;
    // With 16 x 16 cells and a header of 28, the point (40, 61) gives column 40 / 16 = 2 and row
    // (61 - 28) / 16 = 2.
    ACell = {AX / ACellWidth, (AY - AHeaderHeight) / ACellHeight};
    return ACell.X < AGrid->WidthChars() && ACell.Y < AGrid->HeightChars();
}

bool TTileWorkspaceController::TryGetCell(const TCharacterCellGrid* AGrid, TPoint ACell,
                                          TCharacterCellRef& AValue) const
{
    if (AGrid == nullptr || ACell.X < 0 || ACell.Y < 0 || ACell.X >= AGrid->WidthChars() ||
        ACell.Y >= AGrid->HeightChars()) {
        AValue = TCharacterCellRef::Background();
        return false;
    }
    AValue = AGrid->GetCell(ACell.X, ACell.Y);
    return true;
}

bool TTileWorkspaceController::ApplyCell(TCharacterCellGrid* AGrid, TPoint ACell, const TCharacterCellRef& AValue,
                                         const TBeforeChangeProc& ABeforeChange) const
{
    TCharacterCellRef current;
    // A null grid or a cell outside it fails in TryGetCell, and an equal value ends here too, so
    // the before-change callback runs only when a write follows.
    if (!TryGetCell(AGrid, ACell, current) || current == AValue) return false;
    CallBeforeChange(ABeforeChange);
    AGrid->SetCell(ACell.X, ACell.Y, AValue);
    return true;
}

TTilePointerDownAction TTileWorkspaceController::PlanPointerDown(TGridPointerButton AButton, bool ACellValid,
                                                                 TDrawTool ATool)
{
    using enum TTilePointerDownAction;
    // Tested ahead of the cell check so that panning can also start beside the tile or on the
    // header.
    if (AButton == TGridPointerButton::gpbMiddle) return tpdaBeginPan;
    if (!ACellValid) return tpdaNone;
    switch (AButton) {
    case TGridPointerButton::gpbRight: return tpdaPickCell;
    case TGridPointerButton::gpbLeft: return ATool == TDrawTool::dtSelect ? tpdaBeginSelection : tpdaBeginPainting;
    default: return tpdaNone;
    }
}

TTilePointerMovePlan TTileWorkspaceController::PlanPointerMove(bool APanActive, bool ACellValid, bool ALeftPressed,
                                                               bool ASelecting, bool ACursorChanged,
                                                               bool AShouldPaint)
{
    TTilePointerMovePlan plan;
    // The first matching case wins: a pan suppresses everything else, and a selection drag leaves
    // cursor and painting alone. Only the last branch can set two flags, moving the cursor and
    // painting in one step.
    if (APanActive)
        plan.PanView = true;
    else if (!ACellValid)
        plan.ClearCursor = ACursorChanged;
    else if (ALeftPressed && ASelecting)
        plan.UpdateSelection = true;
    else {
        plan.UpdateCursor = ACursorChanged;
        plan.PaintCell = ALeftPressed && AShouldPaint;
    }
    return plan;
}

void TTileWorkspaceController::SetCursor(TPoint ACell, bool AValid)
{
    FCursor = ACell;
    FCursorValid = AValid;
}

bool TTileWorkspaceController::MoveCursor(const TCharacterCellGrid* AGrid, TPoint ADelta)
{
    if (AGrid == nullptr || AGrid->WidthChars() == 0 || AGrid->HeightChars() == 0) return false;
    TPoint next{0, 0};
    // Without a valid cursor the delta is ignored and the first key press just shows the cursor at
    // (0, 0), which counts as a change.
    if (FCursorValid) {
        // The upper bound needs at least one column and row, which the check above ensures;
        // std::clamp is undefined when its high bound is below its low one.
        next.X = std::clamp(FCursor.X + ADelta.X, 0, AGrid->WidthChars() - 1);
        next.Y = std::clamp(FCursor.Y + ADelta.Y, 0, AGrid->HeightChars() - 1);
    }
    const bool changed = !FCursorValid || !(next == FCursor);
    FCursor = next;
    FCursorValid = true;
    return changed;
}

void TTileWorkspaceController::BeginSelection(TPoint ACell)
{
    FSelecting = true;
    FSelectionStart = ACell;
    FSelectionRect = {ACell.X, ACell.Y, ACell.X + 1, ACell.Y + 1};
    FHasSelection = true;
}

void TTileWorkspaceController::UpdateSelection(TPoint ACell)
{
    if (!FSelecting) return;
    // The start cell stays inside whichever way the drag goes. From (4, 1) to (2, 3) the result is
    // {2, 1, 5, 4}: columns 2 to 4 and rows 1 to 3, with the + 1 making the far edges exclusive.
    FSelectionRect = {std::min(FSelectionStart.X, ACell.X), std::min(FSelectionStart.Y, ACell.Y),
                      std::max(FSelectionStart.X, ACell.X) + 1, std::max(FSelectionStart.Y, ACell.Y) + 1};
    FHasSelection = true;
}

void TTileWorkspaceController::SetSelection(const TRect& ARect)
{
    FSelectionRect = ARect;
    FHasSelection = !ARect.IsEmpty();
    FSelecting = false;
}

void TTileWorkspaceController::ClearSelection()
{
    FHasSelection = false;
    FSelecting = false;
    FSelectionRect = {};
}

void TTileWorkspaceController::BeginPainting()
{
    FPainting = true;
    // No grid cell equals (-1, -1), so ShouldPaint accepts the first cell of a stroke even if the
    // previous stroke ended there.
    FLastPaintCell = {-1, -1};
}

void TTileWorkspaceController::EndPainting()
{
    FPainting = false;
    FLastPaintCell = {-1, -1};
}

TRect TTileWorkspaceController::ActiveRect(const TCharacterCellGrid* AGrid) const
{
    if (AGrid == nullptr) return {};
    const TRect whole{0, 0, AGrid->WidthChars(), AGrid->HeightChars()};
    // Clipping matters when the grid is smaller than the one the selection was made on; a
    // selection wholly outside gives the empty rectangle.
    return IntersectCellRect(FHasSelection ? FSelectionRect : whole, whole);
}

} // namespace orvik
