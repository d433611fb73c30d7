/*
 * Keeps the state behind editing a world map and applies the edits to the map's grid of screen
 * ids. A caller hands the facts of a pointer event to the two static planners, which only decide,
 * and then carries out the plan through the other methods. Project and map are passed in and not
 * kept; ids, cells and copied blocks are what lasts between calls, so Normalize has to run after
 * the project changes. Drags go through begin, update and end steps that share FViewState, while a
 * block being moved sits apart in FMoveBlock. Edits that take a before-change callback check their
 * input before calling it.
 */
#include "workspaces/WorldMapWorkspaceController.h"

#include "model/ScreenWorldModel.h"
#include "workspaces/TileWorkspaceController.h"

#include <algorithm>
#include <deque>

namespace orvik {

namespace world_map_workspace_controller_cpp {
namespace {

// Right and bottom are exclusive, as in the other cell rectangles here: a map of 10 x 8 screens
// gives {0, 0, 10, 8}, whose last cell is (9, 7).
TRect WholeMap(const TWorldMap& AMap)
{
    return {0, 0, AMap.WidthScreens(), AMap.HeightScreens()};
}

bool InsideMap(const TWorldMap& AMap, TPoint ACell)
{
    return CellInRect(WholeMap(AMap), ACell);
}

// Writes a block back without the placement checks, so that restoring cannot fail.
void WriteBlockUnchecked(TWorldMap& AMap, const TWorldMapClipboardBlock& ABlock, TPoint ADest)
{
    for (int y = 0; y < ABlock.Height; ++y)
        for (int x = 0; x < ABlock.Width; ++x) {
            const TPoint target{ADest.X + x, ADest.Y + y};
            // Cells that fall outside the map are skipped, so a block that hangs over an edge is
            // written in part.
            if (InsideMap(AMap, target))
                AMap.SetScreenId(target.X, target.Y, ABlock.ScreenIds[static_cast<std::size_t>(x + y * ABlock.Width)]);
        }
}

} // namespace
} // namespace world_map_workspace_controller_cpp

TWorldMapWorkspaceController::TWorldMapWorkspaceController()
{
    // Set here because Reset leaves the tool alone.
    FTool = TDrawTool::dtPoint;
    Reset();
}

TWorldMapWorkspaceController::~TWorldMapWorkspaceController() = default;

void TWorldMapWorkspaceController::Reset()
{
    FSelectedMapId = 0;
    FSelectedScreenId = 0;
    FPanActive = false;
    FPanStartMouse = {};
    FPanStartScroll = {};
    FViewState = {};
    FPendingPlacement = {};
    // The move block lives outside FViewState, so clearing the view state alone would leave it
    // behind.
    FMoveBlock.reset();
    FReturnMapId = 0;
    FReturnScreenId = 0;
    FScreenPreviewMapId = 0;
}

void TWorldMapWorkspaceController::SetTool(TDrawTool AValue)
{
    switch (AValue) {
    case TDrawTool::dtSelect:
    case TDrawTool::dtMove:
    case TDrawTool::dtPoint:
    case TDrawTool::dtFill: FTool = AValue; break;
    default: FTool = TDrawTool::dtPoint; break;
    }
}

// Falls back step by step: a stale id is replaced by a usable one where there is a sensible
// choice, otherwise by 0, which stands for none throughout.
bool TWorldMapWorkspaceController::Normalize(const TScreenWorldProject* AProject, std::uint32_t AActiveScreenId)
{
    if (AProject == nullptr) {
        // Has to be worked out before Reset wipes the ids. Only ids count, so dropping a pending
        // placement or a move block is not reported.
        const bool changed = FSelectedMapId != 0 || FSelectedScreenId != 0 || FViewState.MapId != 0 ||
                             FReturnMapId != 0 || FReturnScreenId != 0 || FScreenPreviewMapId != 0;
        Reset();
        return changed;
    }
    bool changed = false;
    if (AProject->FindMapById(FSelectedMapId) == nullptr) {
        // Counts as a change even when it stays 0, as on a project without maps.
        FSelectedMapId = AProject->MapCount() > 0 ? AProject->GetMap(0).Id() : 0;
        changed = true;
    }
    if (AProject->FindScreenById(FSelectedScreenId) == nullptr) {
        // Order of preference: the active screen, then the project's first screen, then 0. Unlike
        // the map above, a selection that stays 0 in a project without screens is no change.
        std::uint32_t candidate = 0;
        if (AProject->FindScreenById(AActiveScreenId) != nullptr)
            candidate = AActiveScreenId;
        else if (AProject->ScreenCount() > 0)
            candidate = AProject->GetScreen(0).Id();
        if (candidate != FSelectedScreenId) {
            FSelectedScreenId = candidate;
            changed = true;
        }
    }
    if (FViewState.MapId != 0 && AProject->FindMapById(FViewState.MapId) == nullptr) {
        FViewState = {};
        changed = true;
    }
    // Map and screen of the return target are valid only as a pair: one of them being 0, or either
    // no longer in the project, drops both.
    if ((FReturnMapId == 0) != (FReturnScreenId == 0) ||
        (FReturnMapId != 0 && AProject->FindMapById(FReturnMapId) == nullptr) ||
        (FReturnScreenId != 0 && AProject->FindScreenById(FReturnScreenId) == nullptr)) {
        ClearReturnTarget();
        changed = true;
    }
    // Checked on its own because the preview map outlives the return target; ClearReturnTarget
    // does not touch it.
    if (FScreenPreviewMapId != 0 && AProject->FindMapById(FScreenPreviewMapId) == nullptr) {
        FScreenPreviewMapId = 0;
        changed = true;
    }
    return changed;
}

// Looks the map up afresh on each call, so the result is null when the selected id is 0 or stale
// and no map has it.
TWorldMap* TWorldMapWorkspaceController::ActiveMap(TScreenWorldProject* AProject) const
{
    return AProject == nullptr ? nullptr : AProject->FindMapById(FSelectedMapId);
}

// An unknown id is refused and the old selection stays. The view state is not switched here;
// ActivateView does that.
bool TWorldMapWorkspaceController::SelectMap(const TScreenWorldProject* AProject, std::uint32_t AMapId)
{
    if (AProject == nullptr || AProject->FindMapById(AMapId) == nullptr) return false;
    FSelectedMapId = AMapId;
    return true;
}

bool TWorldMapWorkspaceController::SelectScreen(const TScreenWorldProject* AProject, std::uint32_t AScreenId)
{
    if (AProject == nullptr || AProject->FindScreenById(AScreenId) == nullptr) return false;
    FSelectedScreenId = AScreenId;
    return true;
}

void TWorldMapWorkspaceController::SetReturnTarget(std::uint32_t AMapId, std::uint32_t AScreenId,
                                                   bool AUseForScreenPreview)
{
    FReturnMapId = AMapId;
    FReturnScreenId = AScreenId;
    // Without the flag the earlier preview map is kept, so the return target and the preview can
    // name different maps.
    if (AUseForScreenPreview) FScreenPreviewMapId = AMapId;
}

void TWorldMapWorkspaceController::ClearReturnTarget()
{
    FReturnMapId = 0;
    FReturnScreenId = 0;
}

// The way back belongs to one screen: as soon as another one is active, the target is forgotten,
// and going back to the first screen does not revive it.
void TWorldMapWorkspaceController::ValidateReturnForScreen(std::uint32_t AActiveScreenId)
{
    if (FReturnMapId != 0 && AActiveScreenId != FReturnScreenId) ClearReturnTarget();
}

// Changes nothing, unlike ValidateReturnForScreen, and checks the map again because it may have
// been deleted since the target was set.
bool TWorldMapWorkspaceController::CanReturnToMap(const TScreenWorldProject* AProject,
                                                  std::uint32_t AActiveScreenId) const
{
    return AProject != nullptr && FReturnMapId != 0 && AActiveScreenId == FReturnScreenId &&
           AProject->FindMapById(FReturnMapId) != nullptr;
}

void TWorldMapWorkspaceController::ActivateView(const TWorldMap* AMap)
{
    const std::uint32_t id = AMap == nullptr ? 0 : AMap->Id();
    // Lets callers activate the view repeatedly without losing cursor, selection or scroll.
    if (id == FViewState.MapId) return;
    FViewState = {};
    FViewState.MapId = id;
    FViewState.Cursor = {0, 0};
    FViewState.CursorValid = AMap != nullptr;
    // Needed besides the fresh view state because the block of an unfinished move was copied from
    // the previous map and is held in FMoveBlock.
    CancelMove();
}

void TWorldMapWorkspaceController::SetCursor(TPoint ACell, bool AValid)
{
    FViewState.Cursor = ACell;
    FViewState.CursorValid = AValid;
}

// Stops at the map's edges instead of wrapping: from column 9 of a map 10 wide, a step of +1 stays
// at 9. The map must have at least one column and one row, as std::clamp needs an upper bound that
// is not below the lower one.
bool TWorldMapWorkspaceController::MoveCursor(const TWorldMap* AMap, TPoint ADelta)
{
    if (AMap == nullptr) return false;
    const TPoint next{std::clamp(FViewState.Cursor.X + ADelta.X, 0, AMap->WidthScreens() - 1),
                      std::clamp(FViewState.Cursor.Y + ADelta.Y, 0, AMap->HeightScreens() - 1)};
    // A cursor that was hidden counts as changed even if its cell stays the same, since it becomes
    // valid again.
    const bool changed = !FViewState.CursorValid || !(next == FViewState.Cursor);
    FViewState.Cursor = next;
    FViewState.CursorValid = true;
    return changed;
}

// Takes pixels and returns the cell below the header. With cells of 32 x 32 and a header of 18,
// the point (70, 50) gives column 70 / 32 = 2 and row (50 - 18) / 32 = 1.
bool TWorldMapWorkspaceController::CellAtPoint(const TWorldMap* AMap, int AX, int AY, int ACellWidth,
                                               int ACellHeight, int AHeaderHeight, TPoint& ACell) const
{
    ACell = {-1, -1};
    // Negative offsets must be refused before dividing: integer division rounds towards zero, so
    // -5 / 32 would count as column 0.
    if (AMap == nullptr || ACellWidth <= 0 || ACellHeight <= 0 || AX < 0 || AY < AHeaderHeight) return false;
    ACell = {AX / ACellWidth, (AY - AHeaderHeight) / ACellHeight};
    return world_map_workspace_controller_cpp::InsideMap(*AMap, ACell);
}

void TWorldMapWorkspaceController::BeginSelection(TPoint ACell)
{
    FViewState.Selecting = true;
    FViewState.SelectionStart = ACell;
    // The + 1 makes a single cell a selection of 1 x 1, as right and bottom are exclusive.
    FViewState.SelectionRect = {ACell.X, ACell.Y, ACell.X + 1, ACell.Y + 1};
    FViewState.HasSelection = true;
}

void TWorldMapWorkspaceController::UpdateSelection(TPoint ACell)
{
    if (!FViewState.Selecting) return;
    const TPoint start = FViewState.SelectionStart;
    // Spans both cells whichever way the drag runs: a start at (5, 2) and a pointer at (3, 4) give
    // {3, 2, 6, 5}. Measured from the start cell each time, so the rectangle can shrink again.
    FViewState.SelectionRect = {std::min(start.X, ACell.X), std::min(start.Y, ACell.Y),
                                std::max(start.X, ACell.X) + 1, std::max(start.Y, ACell.Y) + 1};
    FViewState.HasSelection = true;
}

void TWorldMapWorkspaceController::SetSelection(const TRect& ARect)
{
    FViewState.SelectionRect = ARect;
    // An empty rectangle means no selection. Selecting is left as it is, so a running drag would
    // overwrite this rectangle at its next update.
    FViewState.HasSelection = !ARect.IsEmpty();
}

void TWorldMapWorkspaceController::ClearSelection()
{
    FViewState.HasSelection = false;
    FViewState.Selecting = false;
    FViewState.SelectionRect = {};
}

// The area an operation should work on: the given selection cut to the map, or the whole map when
// there is none. The selection comes from the caller, not from FViewState.
TRect TWorldMapWorkspaceController::ActiveRect(const TWorldMap* AMap, bool AHasSelection,
                                               const TRect& ASelectionRect) const
{
    if (AMap == nullptr) return {};
    const TRect whole = world_map_workspace_controller_cpp::WholeMap(*AMap);
    return IntersectCellRect(AHasSelection ? ASelectionRect : whole, whole);
}

// Both start values stay fixed for the whole pan; UpdatePan measures from them.
void TWorldMapWorkspaceController::BeginPan(TPoint AScreenMouse, TPoint AScroll)
{
    FPanActive = true;
    FPanStartMouse = AScreenMouse;
    FPanStartScroll = AScroll;
}

bool TWorldMapWorkspaceController::UpdatePan(TPoint AScreenMouse, TPoint AMaxScroll, TPoint& AScroll)
{
    // The caller gets the current scroll even when no pan is running.
    AScroll = FViewState.Scroll;
    if (!FPanActive) return false;
    // The content follows the mouse: with a start scroll of 100 and a start mouse of 300, a mouse
    // at 250 scrolls to 100 + 300 - 250 = 150. Working from the start values keeps clamping from
    // adding up over many moves. The inner max keeps the range valid when the map is smaller than
    // the view.
    SetScroll({std::clamp(FPanStartScroll.X + FPanStartMouse.X - AScreenMouse.X, 0, std::max(0, AMaxScroll.X)),
               std::clamp(FPanStartScroll.Y + FPanStartMouse.Y - AScreenMouse.Y, 0, std::max(0, AMaxScroll.Y))});
    AScroll = FViewState.Scroll;
    return true;
}

// Only the lower limit is enforced, since the map's pixel size is unknown here; UpdatePan applies
// the upper one from its caller.
void TWorldMapWorkspaceController::SetScroll(TPoint AScroll)
{
    FViewState.Scroll = {std::max(0, AScroll.X), std::max(0, AScroll.Y)};
}

std::unique_ptr<TWorldMapClipboardBlock> TWorldMapWorkspaceController::CaptureBlock(const TWorldMap* AMap,
                                                                                   const TRect& ARect) const
{
    if (AMap == nullptr) return nullptr;
    // The block holds only the part inside the map, so it can be smaller than the requested
    // rectangle: columns -2 to 3 (exclusive) give a width of 3, starting at map column 0.
    const TRect area = IntersectCellRect(ARect, world_map_workspace_controller_cpp::WholeMap(*AMap));
    if (area.IsEmpty()) return nullptr;
    auto block = std::make_unique<TWorldMapClipboardBlock>();
    block->Width = area.Width();
    block->Height = area.Height();
    block->ScreenIds.reserve(static_cast<std::size_t>(block->Width) * static_cast<std::size_t>(block->Height));
    // Row by row, to match the index x + y * Width that the writers use.
    for (int y = area.Top; y < area.Bottom; ++y)
        for (int x = area.Left; x < area.Right; ++x) block->ScreenIds.push_back(AMap->GetScreenId(x, y));
    return block;
}

void TWorldMapWorkspaceController::ClearRect(TWorldMap* AMap, const TRect& ARect) const
{
    if (AMap == nullptr) return;
    const TRect area = IntersectCellRect(ARect, world_map_workspace_controller_cpp::WholeMap(*AMap));
    for (int y = area.Top; y < area.Bottom; ++y)
        for (int x = area.Left; x < area.Right; ++x) AMap->SetScreenId(x, y, 0);
}

void TWorldMapWorkspaceController::PasteBlock(TScreenWorldProject* AProject, TWorldMap* AMap,
                                              const TWorldMapClipboardBlock* ABlock, TPoint ADest) const
{
    if (AProject == nullptr || AMap == nullptr || ABlock == nullptr) return;
    for (int y = 0; y < ABlock->Height; ++y)
        for (int x = 0; x < ABlock->Width; ++x) {
            const TPoint target{ADest.X + x, ADest.Y + y};
            // Parts beyond the map's edge are dropped without an error. Empty cells of the block
            // are not skipped: their 0 is passed on like any other id.
            if (!world_map_workspace_controller_cpp::InsideMap(*AMap, target)) continue;
            AProject->PlaceScreen(AMap, target.X, target.Y,
                                  ABlock->ScreenIds[static_cast<std::size_t>(x + y * ABlock->Width)]);
        }
}

bool TWorldMapWorkspaceController::CopyToClipboard(const TWorldMap* AMap, const TRect& ARect)
{
    // The old content goes first, so a copy that finds nothing leaves an empty clipboard, not the
    // previous block.
    FClipboardBlock.reset();
    FClipboardBlock = CaptureBlock(AMap, ARect);
    return FClipboardBlock != nullptr;
}

bool TWorldMapWorkspaceController::CutToClipboard(TWorldMap* AMap, const TRect& ARect,
                                                  const TWorldMapBeforeChangeProc& ABeforeChange)
{
    if (!CopyToClipboard(AMap, ARect)) return false;
    // Called only once the copy has succeeded, so a cut that hits nothing causes no before-change
    // call.
    CallBeforeChange(ABeforeChange);
    ClearRect(AMap, ARect);
    return true;
}

// Makes no before-change call itself; a caller that needs one uses PasteClipboardAtCurrentTarget
// or calls it beforehand.
bool TWorldMapWorkspaceController::PasteClipboard(TScreenWorldProject* AProject, TWorldMap* AMap, TPoint ADest,
                                                  TRect& APastedRect)
{
    APastedRect = {};
    if (FClipboardBlock == nullptr || AMap == nullptr || AProject == nullptr) return false;
    PasteBlock(AProject, AMap, FClipboardBlock.get(), ADest);
    // Computed after the paste, so the rectangle stays empty if a placement raises. Right and
    // bottom stop at the map: a block 4 wide pasted at column 8 of a map 10 wide ends at min(10,
    // 12) = 10.
    APastedRect = {ADest.X, ADest.Y, std::min<int>(AMap->WidthScreens(), ADest.X + FClipboardBlock->Width),
                   std::min<int>(AMap->HeightScreens(), ADest.Y + FClipboardBlock->Height)};
    return true;
}

bool TWorldMapWorkspaceController::PasteClipboardAtCurrentTarget(TScreenWorldProject* AProject, TWorldMap* AMap,
                                                                 const TWorldMapBeforeChangeProc& ABeforeChange,
                                                                 TRect& APastedRect)
{
    APastedRect = {};
    // Repeats the checks of PasteClipboard so that the callback does not run for a paste that
    // cannot happen.
    if (FClipboardBlock == nullptr || AProject == nullptr || AMap == nullptr) return false;
    // The valid cursor wins, then the selection's top left cell, then the map's corner.
    TPoint target{0, 0};
    if (FViewState.CursorValid)
        target = FViewState.Cursor;
    else if (FViewState.HasSelection)
        target = {FViewState.SelectionRect.Left, FViewState.SelectionRect.Top};
    CallBeforeChange(ABeforeChange);
    if (!PasteClipboard(AProject, AMap, target, APastedRect)) return false;
    // Selects what was pasted, so that it can be moved at once.
    SetSelection(APastedRect);
    return true;
}

// Only takes a copy; the map stays untouched until CommitMove, so cancelling needs no repair.
bool TWorldMapWorkspaceController::BeginMove(const TWorldMap* AMap, const TRect& ASourceRect)
{
    FMoveBlock.reset();
    FMoveBlock = CaptureBlock(AMap, ASourceRect);
    return FMoveBlock != nullptr;
}

bool TWorldMapWorkspaceController::BeginMoveAt(const TWorldMap* AMap, TPoint ACell)
{
    // The order matters: the block is captured only if the cell lies in the selection. A false
    // result lets the caller do something else with the same press.
    const bool started = FViewState.HasSelection && CellInRect(FViewState.SelectionRect, ACell) &&
                         BeginMove(AMap, FViewState.SelectionRect);
    FViewState.MovingSelection = started;
    if (started) {
        // Start and current cell are equal at first, so the move has an offset of 0 until the
        // pointer reaches another cell.
        FViewState.MoveStartCell = ACell;
        FViewState.MoveCurrentCell = ACell;
        // Kept apart from SelectionRect because the source must stay fixed while the move runs.
        FViewState.MoveSourceRect = FViewState.SelectionRect;
    }
    return started;
}

void TWorldMapWorkspaceController::UpdateMove(TPoint ACell)
{
    if (FViewState.MovingSelection) FViewState.MoveCurrentCell = ACell;
}

// Shifts the source by the distance from the grabbed cell. The result is not held inside the map,
// while the commit is, so the two can differ at the edges.
TRect TWorldMapWorkspaceController::MovePreviewRect() const
{
    TRect r = FViewState.MoveSourceRect;
    if (FViewState.MovingSelection) {
        const int dx = FViewState.MoveCurrentCell.X - FViewState.MoveStartCell.X;
        const int dy = FViewState.MoveCurrentCell.Y - FViewState.MoveStartCell.Y;
        r = {r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
    }
    return r;
}

// Keeps the whole block on the map: a block 4 wide on a map 10 wide may start at column 6 at most,
// so 8 becomes 6. If the block is larger than the map, the inner max leaves 0 as the only choice.
TPoint TWorldMapWorkspaceController::ConstrainMoveDestination(const TWorldMap* AMap, TPoint ADest) const
{
    if (AMap == nullptr || FMoveBlock == nullptr) return ADest;
    return {std::clamp(ADest.X, 0, std::max(0, AMap->WidthScreens() - FMoveBlock->Width)),
            std::clamp(ADest.Y, 0, std::max(0, AMap->HeightScreens() - FMoveBlock->Height))};
}

// ASourceRect must be the rectangle that BeginMove captured, as it is both cleared and, after a
// failure, refilled from FMoveBlock.
bool TWorldMapWorkspaceController::CommitMove(TScreenWorldProject* AProject, TWorldMap* AMap,
                                              const TRect& ASourceRect, TPoint ADest, TRect& AMovedRect,
                                              const TWorldMapBeforeChangeProc& ABeforeChange)
{
    using namespace world_map_workspace_controller_cpp;
    // Until the move succeeds, the caller is told that the block is still at its source.
    AMovedRect = ASourceRect;
    if (AProject == nullptr || AMap == nullptr || FMoveBlock == nullptr) return false;
    const TPoint dest = ConstrainMoveDestination(AMap, ADest);
    const TRect destRect{dest.X, dest.Y, dest.X + FMoveBlock->Width, dest.Y + FMoveBlock->Height};
    // What the paste may overwrite, so that a refused paste can put it back.
    const std::unique_ptr<TWorldMapClipboardBlock> overwritten = CaptureBlock(AMap, destRect);
    CallBeforeChange(ABeforeChange);
    // Clearing comes before pasting for the sake of overlaps: for a block on columns 0 to 3 moved
    // to column 1, clearing afterwards would wipe the freshly written columns 1 to 3.
    ClearRect(AMap, ASourceRect);
    try {
        PasteBlock(AProject, AMap, FMoveBlock.get(), dest);
    } catch (...) {
        if (overwritten) WriteBlockUnchecked(*AMap, *overwritten, {std::max(0, dest.X), std::max(0, dest.Y)});
        // A captured block starts at the map's edge when its rectangle began left of or above it,
        // hence the max with 0.
        WriteBlockUnchecked(*AMap, *FMoveBlock, {std::max(0, ASourceRect.Left), std::max(0, ASourceRect.Top)});
        throw;
    }
    AMovedRect = destRect;
    return true;
}

bool TWorldMapWorkspaceController::CommitCurrentMove(TScreenWorldProject* AProject, TWorldMap* AMap,
                                                     TRect& AMovedRect, const TWorldMapBeforeChangeProc& ABeforeChange)
{
    AMovedRect = FViewState.SelectionRect;
    if (!FViewState.MovingSelection) return false;
    const TRect source = FViewState.MoveSourceRect;
    // The pointer's travel is added to the source corner, not the pointer cell itself, so the
    // block keeps its position under the pointer.
    const TPoint dest = ConstrainMoveDestination(
        AMap, {source.Left + FViewState.MoveCurrentCell.X - FViewState.MoveStartCell.X,
               source.Top + FViewState.MoveCurrentCell.Y - FViewState.MoveStartCell.Y});
    if (!CommitMove(AProject, AMap, source, dest, AMovedRect, ABeforeChange)) return false;
    SetSelection(AMovedRect);
    return true;
}

void TWorldMapWorkspaceController::CancelMove()
{
    FMoveBlock.reset();
    FViewState.MovingSelection = false;
}

// Replaces the connected area of equal ids around the cell, with neighbours taken in four
// directions, not diagonally. Filling an empty area works the same way with 0 as the id to
// replace.
bool TWorldMapWorkspaceController::FloodFill(TScreenWorldProject* AProject, TWorldMap* AMap, TPoint ACell,
                                             std::uint32_t AReplacementScreenId,
                                             const TWorldMapBeforeChangeProc& ABeforeChange)
{
    using namespace world_map_workspace_controller_cpp;
    if (AProject == nullptr || AMap == nullptr || AProject->FindScreenById(AReplacementScreenId) == nullptr ||
        !InsideMap(*AMap, ACell))
        return false;
    const std::uint32_t target = AMap->GetScreenId(ACell.X, ACell.Y);
    // Also what makes the fill end: a written cell no longer matches the target only if the two
    // ids differ.
    if (target == AReplacementScreenId) return false;
    // The model decides whether the screen fits the map; a refusal raises before any change.
    AProject->PlaceScreen(AMap, ACell.X, ACell.Y, AReplacementScreenId);
    // Undoes the trial placement, so that the callback finds the old id in this cell. The first
    // visit depends on it too: it would not match the target otherwise, and the fill would stop at
    // one cell.
    AMap->SetScreenId(ACell.X, ACell.Y, target);
    CallBeforeChange(ABeforeChange);

    std::deque<TPoint> queue;
    auto visit = [&](TPoint P) {
        if (InsideMap(*AMap, P) && AMap->GetScreenId(P.X, P.Y) == target) {
            // Written before being queued, so no cell enters the queue twice. Direct writes skip
            // the placement checks, which the trial above stands in for.
            AMap->SetScreenId(P.X, P.Y, AReplacementScreenId);
            queue.push_back(P);
        }
    };
    visit(ACell);
    while (!queue.empty()) {
        const TPoint P = queue.front();
        queue.pop_front();
        visit({P.X - 1, P.Y});
        visit({P.X + 1, P.Y});
        visit({P.X, P.Y - 1});
        visit({P.X, P.Y + 1});
    }
    return true;
}

// Holds one placement at a time; a second call replaces the first, so a waiting one has to be
// committed beforehand if it should count.
void TWorldMapWorkspaceController::QueuePlacement(std::uint32_t AMapId, TPoint ACell, std::uint32_t AScreenId)
{
    FPendingPlacement = {true, AMapId, ACell, AScreenId};
}

bool TWorldMapWorkspaceController::CommitPendingPlacement(TScreenWorldProject* AProject, TWorldMap* AActiveMap,
                                                          const TWorldMapBeforeChangeProc& ABeforeChange)
{
    const TWorldMapPendingPlacement pending = FPendingPlacement;
    // Emptied before the checks, so the placement is used up whether it is carried out, refused or
    // raises.
    FPendingPlacement = {};
    // The project may have changed during the wait, so everything is checked again. The map must
    // still be the active one, and a cell that already holds the screen is left alone without a
    // before-change call. The inside test must precede reading the cell.
    if (!pending.Active || AProject == nullptr || AActiveMap == nullptr || pending.MapId != AActiveMap->Id() ||
        AProject->FindScreenById(pending.ScreenId) == nullptr ||
        !world_map_workspace_controller_cpp::InsideMap(*AActiveMap, pending.Cell) ||
        AActiveMap->GetScreenId(pending.Cell.X, pending.Cell.Y) == pending.ScreenId)
        return false;
    CallBeforeChange(ABeforeChange);
    AProject->PlaceScreen(AActiveMap, pending.Cell.X, pending.Cell.Y, pending.ScreenId);
    return true;
}

// Depends on its arguments alone and changes no state. The caller carries out the plan, including
// what happens to a placement that is still waiting.
TWorldMapPointerDownPlan TWorldMapWorkspaceController::PlanPointerDown(TWorldMapPointerButton AButton,
                                                                       bool ACellValid, bool ADoubleClick,
                                                                       bool ATargetScreenExists,
                                                                       bool ASelectedScreenExists, bool ASameScreen,
                                                                       bool AHasPendingPlacement, TDrawTool ATool)
{
    using enum TWorldMapPointerDownAction;
    using enum TWorldMapPointerButton;
    TWorldMapPointerDownPlan plan;
    // Comes before the cell check, so that panning can also start outside the map.
    if (AButton == wmpbMiddle) {
        plan.Action = wmpdaBeginPan;
        plan.CommitPendingPlacement = AHasPendingPlacement;
        return plan;
    }
    if (!ACellValid) return plan;
    if (AButton == wmpbLeft && ADoubleClick && ATargetScreenExists) {
        // The placement queued by the first click of the double click is thrown away.
        plan.Action = wmpdaOpenScreen;
        plan.CancelPendingPlacement = AHasPendingPlacement;
        return plan;
    }
    // Any other press on a valid cell settles the waiting placement. This includes a double click
    // on an empty cell, which goes on below like a single click.
    plan.CommitPendingPlacement = AHasPendingPlacement;
    if (AButton == wmpbRight) {
        if (ATargetScreenExists) plan.Action = wmpdaPickScreen;
        return plan;
    }
    if (AButton != wmpbLeft) return plan;
    switch (ATool) {
    case TDrawTool::dtSelect: plan.Action = wmpdaBeginSelection; break;
    case TDrawTool::dtMove: plan.Action = wmpdaBeginMoveOrPan; break;
    case TDrawTool::dtFill: plan.Action = wmpdaFill; break;
    default:
        // Placing the screen that is already there would change nothing, so no placement is
        // queued.
        if (ASelectedScreenExists && !ASameScreen) {
            plan.Action = wmpdaQueuePlacement;
            // An empty cell cannot be the first click of a double click that opens a screen.
            plan.CommitQueuedPlacementImmediately = !ATargetScreenExists;
        }
        break;
    }
    return plan;
}

// The first match wins: a pan ignores cells altogether, and a drag comes before plain cursor
// movement.
TWorldMapPointerMoveAction TWorldMapWorkspaceController::PlanPointerMove(bool APanActive, bool ACellValid,
                                                                         bool ALeftPressed, bool ASelecting,
                                                                         bool AMovingSelection, bool ACursorChanged)
{
    using enum TWorldMapPointerMoveAction;
    if (APanActive) return wmpmaPan;
    // Leaving the map during a drag only clears the cursor; the selection or move keeps its last
    // valid cell.
    if (!ACellValid) return ACursorChanged ? wmpmaClearCursor : wmpmaNone;
    // The button must still be down; if the release was missed, the pointer only moves the cursor.
    if (ALeftPressed && ASelecting) return wmpmaUpdateSelection;
    if (ALeftPressed && AMovingSelection) return wmpmaUpdateMove;
    if (ACursorChanged) return wmpmaUpdateCursor;
    return wmpmaNone;
}

} // namespace orvik
