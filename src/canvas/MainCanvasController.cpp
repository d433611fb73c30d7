/*
 * Holds the canvas's interaction state (view pan, keyboard cursor, drag, selection, paste and move
 * previews, gathered wheel movement) and routes input to handlers the caller supplies. Mouse and
 * key events go to the tile, map or world map handler chosen from the workspace, while the
 * graphics workspace is reported back as not handled. State that handlers may change travels as a
 * snapshot: capture it, let them edit it, then apply it. Keyboard scrolling is bracketed by a
 * guard, begun before the scroll and ended after it, so that a mouse move at an unchanged position
 * can be told from a real one.
 */
#include "canvas/MainCanvasController.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace orvik::main_canvas_controller_cpp {
namespace {

enum class TInputTarget { itNone, itTile, itMap, itWorldMap };

// The screen layout shares the map's handlers. The graphics workspace has no target, which the
// dispatchers turn into "not handled".
TInputTarget InputTargetOf(TEditorWorkspaceState AWorkspace)
{
    switch (AWorkspace) {
    case TEditorWorkspaceState::ewsScreenLayout:
    case TEditorWorkspaceState::ewsMap:
        return TInputTarget::itMap;
    case TEditorWorkspaceState::ewsTile:
        return TInputTarget::itTile;
    case TEditorWorkspaceState::ewsWorldMap:
        return TInputTarget::itWorldMap;
    case TEditorWorkspaceState::ewsGraphics:
        break;
    }
    return TInputTarget::itNone;
}

// Picks the handler of the workspace's target; nullptr for the graphics workspace.
template <typename THandler>
const THandler* PickHandler(TEditorWorkspaceState AWorkspace, const THandler& ATile, const THandler& AMap,
                            const THandler& AWorldMap)
{
    // The result points at the caller's own handler object, so it is valid only while that object
    // lives. A non-null result says the workspace has a target, not that a callable is bound to
    // it; callers must test that separately.
    switch (InputTargetOf(AWorkspace)) {
    case TInputTarget::itTile: return &ATile;
    case TInputTarget::itMap: return &AMap;
    case TInputTarget::itWorldMap: return &AWorldMap;
    case TInputTarget::itNone: break;
    }
    return nullptr;
}

} // namespace
} // namespace orvik::main_canvas_controller_cpp

namespace orvik {

namespace canvas_controller_cpp = main_canvas_controller_cpp;

TMainCanvasController::TMainCanvasController()
{
    Reset();
}

// The constructor runs this too, so a new controller and a reset one start from the same values.
void TMainCanvasController::Reset()
{
    FViewPan = {};
    FWorkspaceMouseInputSuppressed = false;
    FKeyboardScrollMouseGuard = false;
    FKeyboardScrollMousePos = {};
    FKeyboardCursor = {};
    FKeyboardCursorValid = false;
    FDragging = false;
    FDragStartPixel = {};
    FDragCurrentPixel = {};
    FSelectionRegion.Clear();
    FPastePreviewActive = false;
    FPastePreviewPos = {};
    FMoveStartRect = {};
    FMovePreviewRect = {};
    FStatusUpdateRequested = false;
    FWheelDeltaSum = 0;
}

void TMainCanvasController::BeginViewPan(ICanvasScrollView* AView, std::int32_t X, std::int32_t Y)
{
    BeginPanState(AView, X, Y, FViewPan);
}

// Does nothing unless a pan is active, so moves may be forwarded here without checking first.
void TMainCanvasController::UpdateViewPan(ICanvasScrollView* AView, std::int32_t X, std::int32_t Y)
{
    if (FViewPan.Active) UpdatePanState(AView, X, Y, FViewPan);
}

void TMainCanvasController::EndViewPan(ICanvasScrollView* AView)
{
    if (FViewPan.Active) EndPanState(AView, FViewPan);
}

// Reading clears the flag, so one suppression covers one call; a second call in a row returns
// false.
bool TMainCanvasController::ConsumeSuppressedMouseInput()
{
    const bool suppressed = FWorkspaceMouseInputSuppressed;
    FWorkspaceMouseInputSuppressed = false;
    return suppressed;
}

// Arms the guard at the given position and returns whether it was already armed there. The result
// must be handed to EndKeyboardScrollMouseGuard. A guard left from another position counts as
// inactive: armed at (100,100) and called with (140,100), this returns false and stores the new
// point.
bool TMainCanvasController::BeginKeyboardScrollMouseGuard(TPoint AMouseScreenPos)
{
    const bool wasActive = FKeyboardScrollMouseGuard && AMouseScreenPos == FKeyboardScrollMousePos;
    if (!wasActive) FKeyboardScrollMousePos = AMouseScreenPos;
    FKeyboardScrollMouseGuard = true;
    return wasActive;
}

// Without a scroll the guard goes back to what Begin reported, so one still pending from an
// earlier scroll at the same position survives.
void TMainCanvasController::EndKeyboardScrollMouseGuard(bool AWasActive, bool AScrolled)
{
    // After a scroll the platform sends a move at the unchanged position; keep the guard for it.
    if (!AScrolled) FKeyboardScrollMouseGuard = AWasActive;
}

// True means the move should be ignored. Repeated moves at the guarded position are all ignored;
// the first one elsewhere drops the guard and counts as real, and so do later ones until it is
// armed again.
bool TMainCanvasController::IgnoreMouseMoveAt(TPoint AMouseScreenPos)
{
    if (!FKeyboardScrollMouseGuard) return false;
    if (AMouseScreenPos == FKeyboardScrollMousePos) return true;
    FKeyboardScrollMouseGuard = false;
    return false;
}

bool TMainCanvasController::EnsurePaintRectVisible(ICanvasScrollView* AView, const TRect& APaintRect,
                                                   const TRect& APadding, TPoint AMouseScreenPos)
{
    // The guard is armed before scrolling so that it already holds if a mouse move arrives while
    // the view scrolls.
    const bool wasActive = BeginKeyboardScrollMouseGuard(AMouseScreenPos);
    const bool scrolled = EnsureRectVisible(AView, APaintRect, APadding);
    EndKeyboardScrollMouseGuard(wasActive, scrolled);
    return scrolled;
}

TKeyboardCursorMovePlan TMainCanvasController::BuildKeyboardCursorMovePlan(
    std::int32_t ADx, std::int32_t ADy, bool APmgCanvas, bool ACharacterStamp, std::int32_t AImageWidth,
    std::int32_t AImageHeight, std::int32_t AScreenWidth, std::int32_t AScreenHeight, std::int32_t ACharacterWidth,
    std::int32_t ACharacterHeight)
{
    // The PMG canvas is tested first, so there the step stays one unit and the limits are the
    // screen's, even with a character stamp. Otherwise a stamp of 8 by 8 turns a step of (1,0)
    // into (8,0) within the image.
    if (APmgCanvas) return {{ADx, ADy}, AScreenWidth, AScreenHeight};
    // The character stamp walks whole cells.
    if (ACharacterStamp) return {{ADx * ACharacterWidth, ADy * ACharacterHeight}, AImageWidth, AImageHeight};
    return {{ADx, ADy}, AImageWidth, AImageHeight};
}

// The offset is added in logical pixels, before scaling. The extra 1 at right and bottom makes the
// rectangle reach one pixel into its neighbours. For {2,3,3,4} with offset (1,0) and pixels of 4
// by 2 the result is {12,6,17,9}.
TRect TMainCanvasController::BuildImageCursorPaintRect(const TRect& ALogicalRect, TPoint AImageOffset,
                                                       std::int32_t APixelWidth, std::int32_t APixelHeight)
{
    return {(ALogicalRect.Left + AImageOffset.X) * APixelWidth, (ALogicalRect.Top + AImageOffset.Y) * APixelHeight,
            (ALogicalRect.Right + AImageOffset.X) * APixelWidth + 1,
            (ALogicalRect.Bottom + AImageOffset.Y) * APixelHeight + 1};
}

// The header height is in paint pixels, so it is added after scaling and only to y. Cell {1,2,2,3}
// at 16 by 16 under a header of 20 gives {16,52,33,69}.
TRect TMainCanvasController::BuildGridCursorPaintRect(const TRect& ACellRect, std::int32_t ACellWidth,
                                                      std::int32_t ACellHeight, std::int32_t AHeaderHeight)
{
    return {ACellRect.Left * ACellWidth, AHeaderHeight + ACellRect.Top * ACellHeight,
            ACellRect.Right * ACellWidth + 1, AHeaderHeight + ACellRect.Bottom * ACellHeight + 1};
}

void TMainCanvasController::SetKeyboardCursor(TPoint APos)
{
    FKeyboardCursor = APos;
    FKeyboardCursorValid = true;
}

// Unlike SetKeyboardCursor, this can keep a position while marking it invalid.
void TMainCanvasController::SetKeyboardCursorState(TPoint APos, bool AValid)
{
    FKeyboardCursor = APos;
    FKeyboardCursorValid = AValid;
}

void TMainCanvasController::ClearKeyboardCursor()
{
    FKeyboardCursor = {};
    FKeyboardCursorValid = false;
}

void TMainCanvasController::EnsureKeyboardCursor(const TRect& AVisibleRect, std::int32_t AWidth,
                                                 std::int32_t AHeight)
{
    EnsureCursorInRect(FKeyboardCursor, FKeyboardCursorValid, AVisibleRect, AWidth, AHeight);
}

bool TMainCanvasController::MoveKeyboardCursor(std::int32_t ADx, std::int32_t ADy, std::int32_t AWidth,
                                               std::int32_t AHeight, TPoint& AOldCursor, bool& AOldValid)
{
    return MoveCursorBy(FKeyboardCursor, FKeyboardCursorValid, {ADx, ADy}, AWidth, AHeight, AOldCursor, AOldValid);
}

// Returns true when the cursor moved or was not valid before; the old state is handed out in
// either case. The pixel is stored as given, with no bounds check, so the caller must pass one
// inside the canvas.
bool TMainCanvasController::UpdateKeyboardCursorAtPixel(TPoint APixel, TPoint& AOldCursor, bool& AOldValid)
{
    AOldCursor = FKeyboardCursor;
    AOldValid = FKeyboardCursorValid;
    FKeyboardCursor = APixel;
    FKeyboardCursorValid = true;
    return !(AOldValid && AOldCursor == APixel);
}

// Passing true changes nothing: a selection exists exactly when the region is not empty, so it can
// only be created by setting a rectangle or region.
void TMainCanvasController::SetHasSelection(bool AValue)
{
    if (!AValue) FSelectionRegion.Clear();
}

void TMainCanvasController::SetSelectionRect(const TRect& ARect)
{
    FSelectionRegion.SetRectangle(ARect);
}

void TMainCanvasController::SetSelectionRegion(const TSelectionRegion& ARegion)
{
    FSelectionRegion = ARegion.Clone();
}

// Only the two activity flags drop. The selection, the drag points and the move rectangles keep
// their values.
void TMainCanvasController::CancelInteraction()
{
    FDragging = false;
    FPastePreviewActive = false;
}

// The selection is stored twice, as bounds that handlers may edit and as a clone of its exact
// shape. ApplyInteractionState compares the two to see whether the bounds were changed.
TMainCanvasInteractionState TMainCanvasController::CaptureInteractionState() const
{
    TMainCanvasInteractionState state;
    state.Dragging = FDragging;
    state.DragStartPixel = FDragStartPixel;
    state.DragCurrentPixel = FDragCurrentPixel;
    state.HasSelection = !FSelectionRegion.IsEmpty();
    state.SelectionRect = FSelectionRegion.Bounds();
    state.SelectionRegion = FSelectionRegion.Clone();
    state.PastePreviewActive = FPastePreviewActive;
    state.PastePreviewPos = FPastePreviewPos;
    state.MoveStartRect = FMoveStartRect;
    state.MovePreviewRect = FMovePreviewRect;
    return state;
}

void TMainCanvasController::ApplyInteractionState(const TMainCanvasInteractionState& AState)
{
    FDragging = AState.Dragging;
    FDragStartPixel = AState.DragStartPixel;
    FDragCurrentPixel = AState.DragCurrentPixel;
    FPastePreviewActive = AState.PastePreviewActive;
    FPastePreviewPos = AState.PastePreviewPos;
    FMoveStartRect = AState.MoveStartRect;
    FMovePreviewRect = AState.MovePreviewRect;
    // HasSelection decides first: when false, the selection is cleared even if the snapshot still
    // carries a region. An L-shaped region with bounds {0,0,10,10} returns intact if SelectionRect
    // is still that, but becomes a plain rectangle if a handler set {0,0,12,10}.
    if (AState.HasSelection)
        FSelectionRegion.SetRectangle(AState.SelectionRect);
    else
        FSelectionRegion.Clear();
    // The handlers only speak rectangles; an unchanged rectangle keeps an irregular selection.
    if (AState.HasSelection && !AState.SelectionRegion.IsEmpty() &&
        AState.SelectionRegion.Bounds() == AState.SelectionRect)
        FSelectionRegion = AState.SelectionRegion.Clone();
}

bool TMainCanvasController::DispatchWorkspaceMouseDown(TEditorWorkspaceState AWorkspace, TEditorMouseButton AButton,
                                                       TShiftState AShift, std::int32_t X, std::int32_t Y,
                                                       const TMainCanvasWorkspaceInputHandlers& AHandlers)
{
    const auto* handler =
        canvas_controller_cpp::PickHandler(AWorkspace, AHandlers.TileMouseDown, AHandlers.MapMouseDown,
                                           AHandlers.WorldMapMouseDown);
    // False means the workspace has no target and the caller must handle the press itself. A
    // target with an unbound handler still returns true, so the press is swallowed.
    if (!handler) return false;
    if (*handler) (*handler)(AButton, AShift, X, Y);
    return true;
}

bool TMainCanvasController::DispatchWorkspaceMouseMove(TEditorWorkspaceState AWorkspace, TShiftState AShift,
                                                       std::int32_t X, std::int32_t Y,
                                                       const TMainCanvasWorkspaceInputHandlers& AHandlers)
{
    const auto* handler =
        canvas_controller_cpp::PickHandler(AWorkspace, AHandlers.TileMouseMove, AHandlers.MapMouseMove,
                                           AHandlers.WorldMapMouseMove);
    if (!handler) return false;
    if (*handler) (*handler)(AShift, X, Y);
    return true;
}

bool TMainCanvasController::DispatchWorkspaceMouseUp(TEditorWorkspaceState AWorkspace, TEditorMouseButton AButton,
                                                     TShiftState AShift, std::int32_t X, std::int32_t Y,
                                                     const TMainCanvasWorkspaceInputHandlers& AHandlers)
{
    const auto* handler =
        canvas_controller_cpp::PickHandler(AWorkspace, AHandlers.TileMouseUp, AHandlers.MapMouseUp,
                                           AHandlers.WorldMapMouseUp);
    if (!handler) return false;
    if (*handler) (*handler)(AButton, AShift, X, Y);
    return true;
}

bool TMainCanvasController::DispatchWorkspaceKeyAction(TEditorWorkspaceState AWorkspace,
                                                       const TEditorKeyAction& AAction,
                                                       const TMainCanvasWorkspaceInputHandlers& AHandlers)
{
    const auto* handler =
        canvas_controller_cpp::PickHandler(AWorkspace, AHandlers.TileKeyAction, AHandlers.MapKeyAction,
                                           AHandlers.WorldMapKeyAction);
    // Unlike the mouse dispatchers, this returns the handler's own answer, and an unbound handler
    // counts as not handled.
    return handler && *handler && (*handler)(AAction);
}

bool TMainCanvasController::HandleMouseWheel(bool AEnabled, const ICanvasScrollView* AView,
                                             std::int32_t AWheelDelta, TPoint AMousePos,
                                             const TMainCanvasZoomHandler& AZoomHandler)
{
    // A rejected event leaves the gathered sum untouched, so it still counts towards the next
    // accepted one.
    if (!AEnabled || !AZoomHandler || !IsPointInScrollBox(AView, AMousePos)) return false;
    // Stands in for the platform's wheel: a notch of a mouse wheel (120) zooms at once, the small
    // deltas of a touchpad gather until half a notch so that one flick is not a dozen steps.
    const std::int64_t sum = std::int64_t(FWheelDeltaSum) + AWheelDelta;
    // With a threshold of 60, deltas of 25, 25 and 25 gather to 25 and 50, then zoom once with 75.
    // Opposite directions cancel out. Gathering also returns true, since the event has been used.
    if (std::abs(sum) < WheelZoomThreshold) {
        FWheelDeltaSum = static_cast<std::int32_t>(sum);
        return true;
    }
    using Limits = std::numeric_limits<std::int32_t>;
    // The sum is 64 bits wide because a held 50 plus a delta near the 32-bit maximum would
    // overflow; it is clamped before narrowing.
    const auto delta = static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, Limits::min(), Limits::max()));
    // The whole sum goes to the handler, so no remainder is kept. Clearing it before the call
    // means a wheel event raised from inside the handler starts from zero.
    FWheelDeltaSum = 0;
    AZoomHandler(delta, AMousePos);
    return true;
}

// Reading clears the request, so several requests made between two calls lead to one update.
bool TMainCanvasController::ConsumeStatusUpdateRequest()
{
    const bool requested = FStatusUpdateRequested;
    FStatusUpdateRequested = false;
    return requested;
}

} // namespace orvik
