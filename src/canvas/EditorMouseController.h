#pragma once
// Turns one mouse event on the graphics canvas into one editing action: pan, paste placement,
// eyedropper, block move, selection or shape drag, or a point tool. Deciding is a pure function of
// the event and the state; carrying out changes the state it is handed and reaches everything
// else through callbacks. Scalpel gestures and the layers above the picture are handled before.
#include "canvas/MainCanvasController.h"
#include "model/DrawingTools.h"
#include "model/EditorCommands.h"
#include "model/Geometry.h"
#include "platform/ShiftState.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace orvik {

class TPixelImage;

using TEditorMouseSimpleCallback = std::function<void()>;
using TEditorMouseXYCallback = std::function<void(std::int32_t X, std::int32_t Y)>;
using TEditorMousePointCallback = std::function<void(TPoint APoint)>;
using TEditorMousePointShiftCallback = std::function<void(TPoint APoint, TShiftState AShift)>;
using TEditorMouseTwoPointCallback = std::function<void(TPoint AStartPoint, TPoint AEndPoint)>;
using TEditorMouseRectCallback = std::function<void(const TRect& ARect)>;
using TEditorMouseCaptureBlockCallback = std::function<std::unique_ptr<TClipboardBlock>(const TRect& ARect)>;
// A negative transparent pixel writes every cell of the block.
using TEditorMousePasteBlockCallback =
    std::function<void(const TClipboardBlock* ABlock, std::int32_t X, std::int32_t Y, std::int32_t ATransparentPixel)>;
using TEditorMousePasteClipboardCallback =
    std::function<void(std::int32_t X, std::int32_t Y, std::int32_t ATransparentPixel)>;

// Empty slots are skipped.
struct TEditorMouseCallbacks {
    TEditorMouseSimpleCallback ClearActiveControl;
    TEditorMouseXYCallback BeginViewPan;
    TEditorMouseXYCallback UpdateViewPan;
    TEditorMouseSimpleCallback EndViewPan;
    TEditorMouseSimpleCallback PushUndo;
    TEditorMouseSimpleCallback InvalidateViews;
    TEditorMouseSimpleCallback UpdateStatus;
    TEditorMouseSimpleCallback UpdateSlotPanels;
    TEditorMousePointCallback InvalidatePixelCell;
    TEditorMouseRectCallback InvalidateToolPreview;
    TEditorMousePointShiftCallback ApplyToolAtPixel;
    TEditorMouseTwoPointCallback ApplyDragTool;
    TEditorMouseCaptureBlockCallback CaptureRectToBlock;
    TEditorMouseSimpleCallback FreeMoveBlock;
    TEditorMouseRectCallback ClearRectContent;
    TEditorMousePasteBlockCallback PasteBlockAt;
    TEditorMousePasteClipboardCallback PasteClipboardAt;
};

enum class TEditorMouseDownAction : std::uint8_t {
    emdNone, emdViewPan, emdPastePlacement, emdEyedropper, emdMoveStart, emdDragStart, emdPointTool
};
enum class TEditorMouseMoveAction : std::uint8_t { emmNone, emmViewPan, emmPastePreview, emmDragPreview, emmPointTool };
enum class TEditorMouseUpAction : std::uint8_t {
    emuNone, emuEndPan, emuMoveCommit, emuSelectionCommit, emuShapeCommit, emuDragWithoutPixel
};

// What the handlers read and write besides the event. Nothing is owned: the references point at
// the caller's fields, which it applies back afterwards. Image may be absent.
struct TEditorMouseContext {
    const TPixelImage* Image = nullptr;
    std::int32_t PixelWidth = 1;
    std::int32_t PixelHeight = 1;
    TEditorMouseCallbacks Callbacks;
    TMainCanvasInteractionState& State;
    TPoint& KeyboardCursor;
    bool& KeyboardCursorValid;
    std::unique_ptr<TClipboardBlock>& MoveBlock;
    const TClipboardBlock* ClipboardBlock = nullptr;
    bool& StrokeUndoPushed;
    std::uint8_t& MaskToolValue; // the bit that mask drawing writes
    bool& Modified;
    std::int32_t& ActiveSlot;
    TDrawTool Tool = TDrawTool::dtPoint;
    bool EditingPixels = true; // false: the mask is edited
    bool ViewPanActive = false;
};

// Geometry. Mouse positions are canvas units relative to the playfield's top left corner.
bool MouseToPixel(std::int32_t AMouseX, std::int32_t AMouseY, std::int32_t APixelWidth, std::int32_t APixelHeight,
                  TPoint& APixel);
bool TryMouseToImagePixel(TPoint AMouse, std::int32_t APixelWidth, std::int32_t APixelHeight,
                          std::int32_t AImageWidth, std::int32_t AImageHeight, TPoint& APixel);
TPoint SnapMouseToGrid(TPoint AMouse, std::int32_t APixelWidth, std::int32_t APixelHeight, std::int32_t AStepX,
                       std::int32_t AStepY);
// The nearer of the first and last pixel of V's grid cell; a tie goes to the first.
std::int32_t SnapToStep(std::int32_t V, std::int32_t AStep);
TRect RectFromPoints(TPoint A, TPoint B, std::int32_t AImageWidth, std::int32_t AImageHeight);
// Shift makes rectangles and ellipses square; lines are left alone.
TPoint ConstrainShapePoint(TPoint AStart, TPoint ACurrent, TDrawTool ATool, TShiftState AShift);

// Decisions.
TEditorMouseDownAction DecideMouseDownAction(TEditorMouseButton AButton, bool APastePreviewActive, bool APixelInside,
                                             TDrawTool ATool, bool APixelInSelection, bool AHasSelection,
                                             bool AEditingPixels);
// Also sets the mask tool value from the held buttons while the mask is edited.
TEditorMouseMoveAction DecideMouseMoveAction(bool AViewPanActive, bool APastePreviewActive, bool AHasClipboardBlock,
                                             std::uint8_t& AMaskToolValue, TDrawTool ATool, TShiftState AShift,
                                             bool AEditingPixels, bool ADragging);
TEditorMouseUpAction DecideMouseUpAction(bool AViewPanActive, bool ADragging, bool APixelOk, TDrawTool ATool);

// Handlers: decide and carry out; they return the decision taken.
TEditorMouseDownAction HandleEditorMouseDown(TEditorMouseContext& AContext, TEditorMouseButton AButton,
                                             TShiftState AShift, std::int32_t X, std::int32_t Y);
// During a view pan X, Y are the screen position of the mouse.
TEditorMouseMoveAction HandleEditorMouseMove(TEditorMouseContext& AContext, TShiftState AShift, std::int32_t X,
                                             std::int32_t Y);
TEditorMouseUpAction HandleEditorMouseUp(TEditorMouseContext& AContext, TEditorMouseButton AButton,
                                         TShiftState AShift, std::int32_t X, std::int32_t Y);

} // namespace orvik
