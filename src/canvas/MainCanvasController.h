#pragma once
// The interaction state of the main canvas that outlives one mouse event: view pan, input
// suppression, the keyboard-scroll mouse guard, keyboard cursor, drag, the editor's one current
// selection, paste preview and move rectangles. It knows no images or tools; it also routes the
// input of the non-graphics workspaces to their handlers.
#include "canvas/EditorKeyAction.h"
#include "canvas/EditorViewport.h"
#include "model/EditorWorkspaceState.h"
#include "model/Geometry.h"
#include "model/SelectionRegion.h"
#include "platform/ShiftState.h"

#include <cstdint>
#include <functional>

namespace orvik {

// The mouse buttons the canvas handlers tell apart.
enum class TEditorMouseButton : std::uint8_t { embLeft, embRight, embMiddle };

struct TMainCanvasInteractionState {
    bool Dragging = false;
    TPoint DragStartPixel;
    TPoint DragCurrentPixel;
    bool HasSelection = false;
    TRect SelectionRect;
    TSelectionRegion SelectionRegion;
    bool PastePreviewActive = false;
    TPoint PastePreviewPos;
    TRect MoveStartRect;
    TRect MovePreviewRect;
};

struct TKeyboardCursorMovePlan {
    TPoint Delta;
    std::int32_t BoundsWidth = 0;
    std::int32_t BoundsHeight = 0;
};

using TMainCanvasMouseDownHandler =
    std::function<void(TEditorMouseButton AButton, TShiftState AShift, std::int32_t X, std::int32_t Y)>;
using TMainCanvasMouseMoveHandler = std::function<void(TShiftState AShift, std::int32_t X, std::int32_t Y)>;
using TMainCanvasMouseUpHandler =
    std::function<void(TEditorMouseButton AButton, TShiftState AShift, std::int32_t X, std::int32_t Y)>;
using TMainCanvasKeyActionHandler = std::function<bool(const TEditorKeyAction& AAction)>;
using TMainCanvasZoomHandler = std::function<void(std::int32_t AWheelDelta, TPoint AMousePos)>;

// Empty slots are skipped.
struct TMainCanvasWorkspaceInputHandlers {
    TMainCanvasMouseDownHandler TileMouseDown;
    TMainCanvasMouseMoveHandler TileMouseMove;
    TMainCanvasMouseUpHandler TileMouseUp;
    TMainCanvasMouseDownHandler MapMouseDown;
    TMainCanvasMouseMoveHandler MapMouseMove;
    TMainCanvasMouseUpHandler MapMouseUp;
    TMainCanvasMouseDownHandler WorldMapMouseDown;
    TMainCanvasMouseMoveHandler WorldMapMouseMove;
    TMainCanvasMouseUpHandler WorldMapMouseUp;
    TMainCanvasKeyActionHandler TileKeyAction;
    TMainCanvasKeyActionHandler MapKeyAction;
    TMainCanvasKeyActionHandler WorldMapKeyAction;
};

class TMainCanvasController {
public:
    // A touchpad wheel sum of this size makes a zoom step.
    static constexpr std::int32_t WheelZoomThreshold = 60;

    TMainCanvasController();
    void Reset();

    // View pan.
    bool GetViewPanActive() const { return FViewPan.Active; }
    // X, Y: paint box coordinates of the press.
    void BeginViewPan(ICanvasScrollView* AView, std::int32_t X, std::int32_t Y);
    // X, Y: screen coordinates of the mouse.
    void UpdateViewPan(ICanvasScrollView* AView, std::int32_t X, std::int32_t Y);
    void EndViewPan(ICanvasScrollView* AView);

    // One-shot suppression of canvas mouse input.
    void SuppressWorkspaceMouseInput() { FWorkspaceMouseInputSuppressed = true; }
    bool ConsumeSuppressedMouseInput();
    void ReleaseWorkspaceMouseInput() { FWorkspaceMouseInputSuppressed = false; }

    // Ignores the synthetic mouse move that follows scrolling by keyboard.
    bool BeginKeyboardScrollMouseGuard(TPoint AMouseScreenPos);
    void EndKeyboardScrollMouseGuard(bool AWasActive, bool AScrolled);
    bool IgnoreMouseMoveAt(TPoint AMouseScreenPos);
    void ReleaseKeyboardScrollMouseGuard() { FKeyboardScrollMouseGuard = false; }
    bool KeyboardScrollMouseGuard() const { return FKeyboardScrollMouseGuard; }
    bool EnsurePaintRectVisible(ICanvasScrollView* AView, const TRect& APaintRect, const TRect& APadding,
                                TPoint AMouseScreenPos);

    static TKeyboardCursorMovePlan BuildKeyboardCursorMovePlan(std::int32_t ADx, std::int32_t ADy, bool APmgCanvas,
                                                               bool ACharacterStamp, std::int32_t AImageWidth,
                                                               std::int32_t AImageHeight, std::int32_t AScreenWidth,
                                                               std::int32_t AScreenHeight,
                                                               std::int32_t ACharacterWidth,
                                                               std::int32_t ACharacterHeight);
    static TRect BuildImageCursorPaintRect(const TRect& ALogicalRect, TPoint AImageOffset, std::int32_t APixelWidth,
                                           std::int32_t APixelHeight);
    static TRect BuildGridCursorPaintRect(const TRect& ACellRect, std::int32_t ACellWidth, std::int32_t ACellHeight,
                                          std::int32_t AHeaderHeight);

    // Keyboard cursor.
    TPoint KeyboardCursor() const { return FKeyboardCursor; }
    bool KeyboardCursorValid() const { return FKeyboardCursorValid; }
    // Also marks the cursor valid.
    void SetKeyboardCursor(TPoint APos);
    void SetKeyboardCursorState(TPoint APos, bool AValid);
    void ClearKeyboardCursor();
    void EnsureKeyboardCursor(const TRect& AVisibleRect, std::int32_t AWidth, std::int32_t AHeight);
    bool MoveKeyboardCursor(std::int32_t ADx, std::int32_t ADy, std::int32_t AWidth, std::int32_t AHeight,
                            TPoint& AOldCursor, bool& AOldValid);
    // Moves the cursor to the pixel and marks it valid; false when it was already there.
    bool UpdateKeyboardCursorAtPixel(TPoint APixel, TPoint& AOldCursor, bool& AOldValid);

    // Drag, paste preview and move.
    bool Dragging() const { return FDragging; }
    TPoint DragStartPixel() const { return FDragStartPixel; }
    TPoint DragCurrentPixel() const { return FDragCurrentPixel; }
    bool PastePreviewActive() const { return FPastePreviewActive; }
    TPoint PastePreviewPos() const { return FPastePreviewPos; }
    TRect MoveStartRect() const { return FMoveStartRect; }
    TRect MovePreviewRect() const { return FMovePreviewRect; }
    void SetDragging(bool AValue) { FDragging = AValue; }
    void SetDragStartPixel(TPoint AValue) { FDragStartPixel = AValue; }
    void SetDragCurrentPixel(TPoint AValue) { FDragCurrentPixel = AValue; }
    void SetPastePreviewActive(bool AValue) { FPastePreviewActive = AValue; }
    void SetPastePreviewPos(TPoint AValue) { FPastePreviewPos = AValue; }
    void SetMoveStartRect(const TRect& AValue) { FMoveStartRect = AValue; }
    void SetMovePreviewRect(const TRect& AValue) { FMovePreviewRect = AValue; }

    // Selection.
    // False clears the region; true changes nothing.
    void SetHasSelection(bool AValue);
    bool GetHasSelection() const { return !FSelectionRegion.IsEmpty(); }
    void SetSelectionRect(const TRect& ARect);
    TRect GetSelectionRect() const { return FSelectionRegion.Bounds(); }
    const TSelectionRegion& SelectionRegion() const { return FSelectionRegion; }
    void SetSelectionRegion(const TSelectionRegion& ARegion);
    void ClearSelection() { FSelectionRegion.Clear(); }

    // Stops a drag and a paste preview; the selection and the move rectangles stay.
    void CancelInteraction();

    TMainCanvasInteractionState CaptureInteractionState() const;
    // An irregular region in the state survives when its bounds still equal SelectionRect.
    void ApplyInteractionState(const TMainCanvasInteractionState& AState);

    // Input of the non-graphics workspaces; the graphics workspace is not handled here.
    static bool DispatchWorkspaceMouseDown(TEditorWorkspaceState AWorkspace, TEditorMouseButton AButton,
                                           TShiftState AShift, std::int32_t X, std::int32_t Y,
                                           const TMainCanvasWorkspaceInputHandlers& AHandlers);
    static bool DispatchWorkspaceMouseMove(TEditorWorkspaceState AWorkspace, TShiftState AShift, std::int32_t X,
                                           std::int32_t Y, const TMainCanvasWorkspaceInputHandlers& AHandlers);
    static bool DispatchWorkspaceMouseUp(TEditorWorkspaceState AWorkspace, TEditorMouseButton AButton,
                                         TShiftState AShift, std::int32_t X, std::int32_t Y,
                                         const TMainCanvasWorkspaceInputHandlers& AHandlers);
    static bool DispatchWorkspaceKeyAction(TEditorWorkspaceState AWorkspace, const TEditorKeyAction& AAction,
                                           const TMainCanvasWorkspaceInputHandlers& AHandlers);

    // AMousePos in screen coordinates. Wheel deltas add up until they reach WheelZoomThreshold,
    // then the handler gets the sum: touchpads send many small deltas for one flick.
    bool HandleMouseWheel(bool AEnabled, const ICanvasScrollView* AView, std::int32_t AWheelDelta, TPoint AMousePos,
                          const TMainCanvasZoomHandler& AZoomHandler);
    // A seam for tests: the sum still short of a step.
    std::int32_t PendingWheelDelta() const { return FWheelDeltaSum; }

    // The handlers only request a status update; the main window makes it once afterwards.
    void BeginStatusUpdateCapture() { FStatusUpdateRequested = false; }
    void RequestStatusUpdate() { FStatusUpdateRequested = true; }
    bool ConsumeStatusUpdateRequest();

private:
    TViewPanState FViewPan;
    bool FWorkspaceMouseInputSuppressed = false;
    bool FKeyboardScrollMouseGuard = false;
    TPoint FKeyboardScrollMousePos;
    TPoint FKeyboardCursor;
    bool FKeyboardCursorValid = false;
    bool FDragging = false;
    TPoint FDragStartPixel;
    TPoint FDragCurrentPixel;
    TSelectionRegion FSelectionRegion;
    bool FPastePreviewActive = false;
    TPoint FPastePreviewPos;
    TRect FMoveStartRect;
    TRect FMovePreviewRect;
    bool FStatusUpdateRequested = false;
    std::int32_t FWheelDeltaSum = 0;
};

} // namespace orvik
