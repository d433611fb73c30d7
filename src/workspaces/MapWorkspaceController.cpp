/*
 * Holds the shape drag and the block move of the map editor as cell coordinates, chooses one
 * action for a pointer press or move, and counts the faults of a screen layout behind a cache. The
 * two planners are static and read only their arguments: the caller carries out the action and
 * reports back through the Begin, Update and End methods. Cells are stored as given, without
 * clamping to a map. Reset and Activate run the base class's version first, then drop the gestures
 * and the cached counts.
 */
#include "workspaces/MapWorkspaceController.h"

#include "model/CharacterGraphics.h"

#include <algorithm>

namespace orvik {

namespace map_workspace_controller_cpp {
namespace {

constexpr std::uint64_t SignatureBasis = 0xCBF29CE484222325ull;
constexpr std::uint64_t SignaturePrime = 0x100000001B3ull;

// The exclusive or comes before the multiplication, so the order of the values counts as well as
// the values themselves. The arithmetic is unsigned, so overflow simply wraps.
std::uint64_t HashStep(std::uint64_t AHash, std::int64_t AValue)
{
    return (AHash ^ static_cast<std::uint64_t>(AValue)) * SignaturePrime;
}

} // namespace
} // namespace map_workspace_controller_cpp

TMapWorkspaceController::TMapWorkspaceController()
{
    ResetGestureState();
    ResetValidationCache();
}

void TMapWorkspaceController::Reset()
{
    TTileWorkspaceController::Reset();
    ResetGestureState();
    ResetValidationCache();
}

void TMapWorkspaceController::Activate(const TCharacterCellGrid* AGrid)
{
    TTileWorkspaceController::Activate(AGrid);
    ResetGestureState();
    ResetValidationCache();
}

void TMapWorkspaceController::ResetGestureState()
{
    FDraggingShape = false;
    FShapeStartCell = {};
    FShapeCurrentCell = {};
    FMovingSelection = false;
    FMoveStartCell = {};
    FMoveCurrentCell = {};
    FMoveSourceRect = {};
}

// Clearing FValidationValid is what forces the next count; the other fields are read only while it
// is true.
void TMapWorkspaceController::ResetValidationCache()
{
    FValidationMap = nullptr;
    FValidationStamp = 0;
    FValidationCharacterSignature = 0;
    FValidationConflictRows = 0;
    FValidationInvalidCells = 0;
    FValidationValid = false;
}

void TMapWorkspaceController::BeginShape(TPoint ACell)
{
    FDraggingShape = true;
    FShapeStartCell = ACell;
    FShapeCurrentCell = ACell;
}

void TMapWorkspaceController::UpdateShape(TPoint ACell)
{
    // A pointer move after EndShape changes nothing. EndShape clears only the flag, so both cells
    // can still be read after it to apply the shape.
    if (FDraggingShape) FShapeCurrentCell = ACell;
}

void TMapWorkspaceController::BeginMove(const TRect& ASourceRect, TPoint ACell)
{
    // With an empty source the flag stays false, so UpdateMove does nothing and MovePreviewRect is
    // empty.
    FMovingSelection = !ASourceRect.IsEmpty();
    FMoveSourceRect = ASourceRect;
    FMoveStartCell = ACell;
    FMoveCurrentCell = ACell;
}

void TMapWorkspaceController::UpdateMove(TPoint ACell)
{
    if (FMovingSelection) FMoveCurrentCell = ACell;
}

// The source rectangle is cleared too, so MoveDestination must be read before this call;
// afterwards it yields only the bare pointer offset.
void TMapWorkspaceController::EndMove()
{
    FMovingSelection = false;
    FMoveSourceRect = {};
}

TPoint TMapWorkspaceController::MoveDestination() const
{
    // The grabbed cell stays under the pointer. A block whose left edge is column 5, grabbed at
    // column 7 and dragged to column 10, lands at 5 + 10 - 7 = 8. The result may be negative or
    // beyond the map.
    return {FMoveSourceRect.Left + FMoveCurrentCell.X - FMoveStartCell.X,
            FMoveSourceRect.Top + FMoveCurrentCell.Y - FMoveStartCell.Y};
}

TRect TMapWorkspaceController::MovePreviewRect() const
{
    if (!FMovingSelection) return {};
    const TPoint dest = MoveDestination();
    return {dest.X, dest.Y, dest.X + FMoveSourceRect.Width(), dest.Y + FMoveSourceRect.Height()};
}

void TMapWorkspaceController::CancelGestures()
{
    EndSelection();
    EndPainting();
    EndShape();
    EndMove();
}

std::uint64_t TMapWorkspaceController::CharacterSetSignature(const TCharacterDocument* ADocument)
{
    using namespace map_workspace_controller_cpp;
    if (ADocument == nullptr) return 0;
    std::uint64_t hash = HashStep(SignatureBasis, ADocument->CharacterSetCount());
    for (int i = 0; i < ADocument->CharacterSetCount(); ++i)
        hash = HashStep(hash, ADocument->GetCharacterSet(i).Count());
    return hash;
}

// The first defined character in a row fixes the set that the rest of the row is compared with. A
// row counts as one conflict at most, and undefined cells to the right of the conflict are not
// counted. A row with sets 0, undefined, 0, 1, undefined adds one conflict and one invalid cell.
// Maps of another kind, and null arguments, give two zeros and leave the cache alone.
void TMapWorkspaceController::ValidationStatus(const TCharacterMap* AMap, const TCharacterDocument* ADocument,
                                               int& AConflictRows, int& AInvalidCells)
{
    AConflictRows = 0;
    AInvalidCells = 0;
    if (AMap == nullptr || AMap->Kind() != TCharacterMapKind::cmkAtariScreen || ADocument == nullptr) return;

    // Computed on each call, because a character set can change while the map keeps its stamp. A
    // changed signature forces a new count even during a paint gesture.
    const std::uint64_t signature = CharacterSetSignature(ADocument);
    // Keyed by the content stamp, not by address and revision: after an undo or a load another
    // map can sit at the same address with the same revision.
    if (FValidationValid && FValidationCharacterSignature == signature &&
        (AMap->ContentStamp() == FValidationStamp || (Painting() && FValidationMap == AMap))) {
        AConflictRows = FValidationConflictRows;
        AInvalidCells = FValidationInvalidCells;
        return;
    }

    const int setCount = ADocument->CharacterSetCount();
    for (int y = 0; y < AMap->HeightChars(); ++y) {
        int rowSet = -1;
        for (int x = 0; x < AMap->WidthChars(); ++x) {
            const TCharacterCellRef cell = AMap->GetCell(x, y);
            // The set index is tested first; GetCharacterSet is reached only with an index below
            // the number of sets.
            if (cell.CharacterSetIndex >= setCount ||
                cell.CharacterIndex >= ADocument->GetCharacterSet(cell.CharacterSetIndex).Count()) {
                ++AInvalidCells;
                continue;
            }
            if (rowSet < 0)
                rowSet = cell.CharacterSetIndex;
            else if (cell.CharacterSetIndex != rowSet) {
                // Cells further right are not examined.
                ++AConflictRows;
                break;
            }
        }
    }

    FValidationMap = AMap;
    FValidationStamp = AMap->ContentStamp();
    FValidationCharacterSignature = signature;
    FValidationConflictRows = AConflictRows;
    FValidationInvalidCells = AInvalidCells;
    FValidationValid = true;
}

// The order of the tests sets the priority. The right button cancels a paste, and the middle
// button pans, even where no cell is hit. All other presses need a valid cell, and while a paste
// preview is shown the tool is ignored.
TMapPointerDownAction TMapWorkspaceController::PlanPointerDown(TGridPointerButton AButton, bool ACellValid,
                                                               bool APastePreviewActive, TDrawTool ATool)
{
    using enum TMapPointerDownAction;
    using enum TGridPointerButton;
    if (APastePreviewActive && AButton == gpbRight) return mpdaCancelPaste;
    if (AButton == gpbMiddle) return mpdaBeginPan;
    if (!ACellValid) return mpdaNone;
    if (APastePreviewActive) return AButton == gpbLeft ? mpdaCommitPaste : mpdaNone;
    if (AButton == gpbRight) return mpdaPickCell;
    if (AButton != gpbLeft) return mpdaNone;
    switch (ATool) {
    case TDrawTool::dtSelect: return mpdaBeginSelection;
    // One action stands for both outcomes; whether a move or a pan follows is left to the caller.
    case TDrawTool::dtMove: return mpdaBeginMoveOrPan;
    case TDrawTool::dtPoint:
    case TDrawTool::dtSpray:
    case TDrawTool::dtCharacterCell: return mpdaBeginPainting;
    case TDrawTool::dtLine:
    case TDrawTool::dtRectangle:
    case TDrawTool::dtBrush: return mpdaBeginShape;
    case TDrawTool::dtFill: return mpdaFill;
    default: return mpdaNone; // ellipse, scalpel and text have no map form
    }
}

// The first match wins. Panning is tested before the cell, so it continues outside the map, where
// otherwise only the removal of the cursor is planned. A gesture action hides CursorChanged, so
// the caller has to take care of the cursor there as well.
TMapPointerMoveAction TMapWorkspaceController::PlanPointerMove(const TMapPointerMoveState& AState)
{
    using enum TMapPointerMoveAction;
    if (AState.PanActive) return mpmaPan;
    if (!AState.CellValid) return AState.CursorChanged ? mpmaClearCursor : mpmaNone;
    if (AState.PastePreviewActive) return AState.PasteCellChanged ? mpmaMovePastePreview : mpmaNone;
    if (AState.LeftPressed && AState.Selecting) return mpmaUpdateSelection;
    if (AState.LeftPressed && AState.MovingSelection) return mpmaUpdateMove;
    if (AState.LeftPressed && AState.DraggingShape) return mpmaUpdateShape;
    if (AState.LeftPressed && AState.ShouldPaint) return mpmaPaint;
    if (AState.CursorChanged) return mpmaUpdateCursor;
    return mpmaNone;
}

bool TMapWorkspaceController::EnsureDefaultMap(TTileProject* AProject, int& ASelectedMapIndex,
                                               const std::string& ADefaultName,
                                               const TBeforeChangeProc& ABeforeChange)
{
    if (AProject == nullptr) {
        ASelectedMapIndex = -1;
        return false;
    }
    bool created = false;
    if (AProject->MapCount() == 0) {
        // The callback has to run before AddMap, while the project is still unchanged.
        CallBeforeChange(ABeforeChange);
        AProject->AddMap(ADefaultName, TCharacterMapKind::cmkAtariScreen, DefaultMapWidthChars, DefaultMapHeightChars);
        created = true;
    }
    // The clamp needs at least one map, which the block above provides. With three maps, index 7
    // becomes 2 and -1 becomes 0.
    ASelectedMapIndex = std::clamp(ASelectedMapIndex, 0, AProject->MapCount() - 1);
    return created;
}

} // namespace orvik
