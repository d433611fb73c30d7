/*
 * Turns mouse presses, moves and releases on the canvas into editing actions. Each handler
 * converts the mouse position to a picture pixel, lets a Decide function choose the action from
 * plain values, then carries it out through the context's state and callbacks. A press may start a
 * drag, which moves update and the release commits, or a stroke, which is applied at once and
 * continued by moves. The drag start, preview rectangles and mask value set by the press must
 * therefore last until the release.
 */
#include "canvas/EditorMouseController.h"

#include "model/PixelImage.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cstdlib>

namespace orvik::editor_mouse_controller_cpp {
namespace {

bool IsShapeTool(TDrawTool ATool)
{
    return ATool == TDrawTool::dtLine || ATool == TDrawTool::dtRectangle || ATool == TDrawTool::dtEllipse;
}

// These tools wait for the release before they take effect; the move tool is decided separately
// because it needs a selection under the pointer.
bool IsDragTool(TDrawTool ATool)
{
    return ATool == TDrawTool::dtSelect || IsShapeTool(ATool);
}

bool Contains(const TRect& ARect, TPoint APoint)
{
    // Right and bottom are exclusive, matching the rectangles RectFromPoints builds.
    return APoint.X >= ARect.Left && APoint.X < ARect.Right && APoint.Y >= ARect.Top && APoint.Y < ARect.Bottom;
}

bool IsInImage(const TPixelImage* AImage, TPoint APixel)
{
    // Without an image no pixel is inside, so callers that got true may use the image pointer.
    return AImage && APixel.X >= 0 && APixel.Y >= 0 && APixel.X < AImage->Width() && APixel.Y < AImage->Height();
}

std::int32_t ImageWidthOf(const TPixelImage* AImage)
{
    return AImage ? AImage->Width() : 0;
}

std::int32_t ImageHeightOf(const TPixelImage* AImage)
{
    return AImage ? AImage->Height() : 0;
}

// An empty side is left out, so the union of a rectangle and nothing is the rectangle.
TRect UnionOf(const TRect& A, const TRect& B)
{
    if (A.IsEmpty()) return B;
    if (B.IsEmpty()) return A;
    return {std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right),
            std::max(A.Bottom, B.Bottom)};
}

TRect IntersectionOf(const TRect& A, const TRect& B)
{
    const TRect r{std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right),
                  std::min(A.Bottom, B.Bottom)};
    // Rectangles that do not meet would give inverted sides; they are reduced to the default
    // rectangle instead.
    return r.IsEmpty() ? TRect{} : r;
}

std::uint8_t MaskValueOf(TEditorMouseButton AButton)
{
    // The left button sets mask pixels and any other clears them.
    return AButton == TEditorMouseButton::embLeft ? 1 : 0;
}

std::int32_t TransparentPixelOf(const TEditorMouseContext& AContext, TShiftState AShift)
{
    // Holding Alt makes the active slot the transparent value for a paste; -1 names no slot.
    return AShift.Contains(TShiftStateItem::ssAlt) ? AContext.ActiveSlot : -1;
}

template <typename TCallback, typename... TArgs>
void Call(const TCallback& ACallback, TArgs&&... AArgs)
{
    // Every callback is optional, and one that is not set is skipped.
    if (ACallback) ACallback(std::forward<TArgs>(AArgs)...);
}

} // namespace
} // namespace orvik::editor_mouse_controller_cpp

namespace orvik {

namespace mouse_cpp = editor_mouse_controller_cpp;

bool MouseToPixel(std::int32_t AMouseX, std::int32_t AMouseY, std::int32_t APixelWidth, std::int32_t APixelHeight,
                  TPoint& APixel)
{
    if (APixelWidth < 1 || APixelHeight < 1) {
        APixel = {};
        return false;
    }
    // Floor division keeps positions left of or above the picture negative: with 4 pixel cells, -1
    // gives pixel -1, where truncation would give 0 and count as inside. A true result means only
    // that the cell size was usable, not that the pixel lies in the picture.
    APixel = {static_cast<std::int32_t>(FloorDiv(AMouseX, APixelWidth)),
              static_cast<std::int32_t>(FloorDiv(AMouseY, APixelHeight))};
    return true;
}

bool TryMouseToImagePixel(TPoint AMouse, std::int32_t APixelWidth, std::int32_t APixelHeight,
                          std::int32_t AImageWidth, std::int32_t AImageHeight, TPoint& APixel)
{
    if (!MouseToPixel(AMouse.X, AMouse.Y, APixelWidth, APixelHeight, APixel)) return false;
    return APixel.X >= 0 && APixel.Y >= 0 && APixel.X < AImageWidth && APixel.Y < AImageHeight;
}

std::int32_t SnapToStep(std::int32_t V, std::int32_t AStep)
{
    if (AStep <= 0) return V;
    // Snaps to the first or last pixel of the step's cell, whichever is nearer, not to the next
    // cell's start. With step 8, 3 goes to 0 and 4 goes to 7; with step 5, the tie at 2 goes to 0.
    // Floor division makes -1 stay at -1, the end of the cell from -8.
    const std::int64_t low = std::int64_t(AStep) * FloorDiv(V, AStep);
    const std::int64_t high = low + AStep - 1;
    return static_cast<std::int32_t>(std::abs(high - V) < std::abs(V - low) ? high : low);
}

TPoint SnapMouseToGrid(TPoint AMouse, std::int32_t APixelWidth, std::int32_t APixelHeight, std::int32_t AStepX,
                       std::int32_t AStepY)
{
    TPoint pixel;
    if (AStepX <= 0 || AStepY <= 0 || !MouseToPixel(AMouse.X, AMouse.Y, APixelWidth, APixelHeight, pixel))
        return AMouse;
    // The steps count picture pixels while the result is a mouse position again, at the snapped
    // pixel's leading edge: with 4 pixel cells and step 8, mouse 26 is pixel 6, snaps to 7 and
    // returns 28.
    return {SnapToStep(pixel.X, AStepX) * APixelWidth, SnapToStep(pixel.Y, AStepY) * APixelHeight};
}

TRect RectFromPoints(TPoint A, TPoint B, std::int32_t AImageWidth, std::int32_t AImageHeight)
{
    const auto clampX = [&](std::int64_t v) {
        // The max keeps the upper bound from going negative, as std::clamp needs ordered bounds.
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, 0, std::max(0, AImageWidth)));
    };
    const auto clampY = [&](std::int64_t v) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, 0, std::max(0, AImageHeight)));
    };
    // Both points belong to the rectangle, so the far sides get 1 added: (5,2) and (3,4) give 3,
    // 2, 6, 5. The addition is done in 64 bits so the largest coordinate cannot overflow. Points
    // wholly beyond one side collapse to an empty rectangle.
    return {clampX(std::min(A.X, B.X)), clampY(std::min(A.Y, B.Y)), clampX(std::int64_t(std::max(A.X, B.X)) + 1),
            clampY(std::int64_t(std::max(A.Y, B.Y)) + 1)};
}

TPoint ConstrainShapePoint(TPoint AStart, TPoint ACurrent, TDrawTool ATool, TShiftState AShift)
{
    if (!AShift.Contains(TShiftStateItem::ssShift)) return ACurrent;
    if (ATool != TDrawTool::dtRectangle && ATool != TDrawTool::dtEllipse) return ACurrent;
    const std::int32_t dx = ACurrent.X - AStart.X;
    const std::int32_t dy = ACurrent.Y - AStart.Y;
    // The longer side wins and each axis keeps its direction: from (10,10) to (14,7) the result is
    // (14,6). A difference of 0 counts as positive, and the result may lie outside the picture.
    const std::int32_t d = std::max(std::abs(dx), std::abs(dy));
    return {AStart.X + (dx >= 0 ? d : -d), AStart.Y + (dy >= 0 ? d : -d)};
}

TEditorMouseDownAction DecideMouseDownAction(TEditorMouseButton AButton, bool APastePreviewActive, bool APixelInside,
                                             TDrawTool ATool, bool APixelInSelection, bool AHasSelection,
                                             bool AEditingPixels)
{
    using A = TEditorMouseDownAction;
    // The order of the tests is the priority. Panning works anywhere, even during a paste preview,
    // and the paste comes before the inside test because a block may be placed with its corner
    // outside the picture.
    if (AButton == TEditorMouseButton::embMiddle) return A::emdViewPan;
    if (APastePreviewActive) return A::emdPastePlacement;
    if (!APixelInside) return A::emdNone;
    if (AButton == TEditorMouseButton::embRight && AEditingPixels) return A::emdEyedropper;
    if (AButton != TEditorMouseButton::embLeft && AButton != TEditorMouseButton::embRight) return A::emdNone;
    // A right press gets this far only when the mask is edited, since pixel editing has already
    // taken it as the eyedropper.
    if (ATool != TDrawTool::dtMove) return mouse_cpp::IsDragTool(ATool) ? A::emdDragStart : A::emdPointTool;
    if (AButton == TEditorMouseButton::embLeft && AHasSelection && APixelInSelection) return A::emdMoveStart;
    return A::emdNone;
}

TEditorMouseMoveAction DecideMouseMoveAction(bool AViewPanActive, bool APastePreviewActive, bool AHasClipboardBlock,
                                             std::uint8_t& AMaskToolValue, TDrawTool ATool, TShiftState AShift,
                                             bool AEditingPixels, bool ADragging)
{
    using A = TEditorMouseMoveAction;
    if (AViewPanActive) return A::emmViewPan;
    if (APastePreviewActive && AHasClipboardBlock) return A::emmPastePreview;
    // Returning here leaves AMaskToolValue untouched for the whole drag.
    if (ADragging) return A::emmDragPreview;
    if (AEditingPixels) {
        // The character cell tool can be dragged as a stroke only while pixels are edited; the
        // mask list below leaves it out.
        const bool strokeTool = ATool == TDrawTool::dtPoint || ATool == TDrawTool::dtBrush ||
                                ATool == TDrawTool::dtSpray || ATool == TDrawTool::dtCharacterCell;
        return AShift.Contains(TShiftStateItem::ssLeft) && strokeTool ? A::emmPointTool : A::emmNone;
    }
    // The left button wins when both are held. The value is written even if the tool turns out not
    // to be a stroke tool.
    if (AShift.Contains(TShiftStateItem::ssLeft))
        AMaskToolValue = 1;
    else if (AShift.Contains(TShiftStateItem::ssRight))
        AMaskToolValue = 0;
    else
        return A::emmNone;
    const bool maskStrokeTool =
        ATool == TDrawTool::dtPoint || ATool == TDrawTool::dtBrush || ATool == TDrawTool::dtSpray;
    return maskStrokeTool ? A::emmPointTool : A::emmNone;
}

TEditorMouseUpAction DecideMouseUpAction(bool AViewPanActive, bool ADragging, bool APixelOk, TDrawTool ATool)
{
    using A = TEditorMouseUpAction;
    if (AViewPanActive) return A::emuEndPan;
    if (!ADragging) return A::emuNone;
    // Tested before APixelOk because a move is committed from its preview rectangle and does not
    // need the release pixel.
    if (ATool == TDrawTool::dtMove) return A::emuMoveCommit;
    if (!APixelOk) return A::emuDragWithoutPixel;
    return ATool == TDrawTool::dtSelect ? A::emuSelectionCommit : A::emuShapeCommit;
}

TEditorMouseDownAction HandleEditorMouseDown(TEditorMouseContext& AContext, TEditorMouseButton AButton,
                                             TShiftState AShift, std::int32_t X, std::int32_t Y)
{
    using A = TEditorMouseDownAction;
    auto& c = AContext;
    auto& cb = c.Callbacks;
    auto& s = c.State;
    TPoint pixel;
    const bool pixelOk = MouseToPixel(X, Y, c.PixelWidth, c.PixelHeight, pixel);
    const bool inside = pixelOk && mouse_cpp::IsInImage(c.Image, pixel);
    // Uses the selection's bounding rectangle, so a press in a gap of an irregular selection still
    // counts as in it.
    const bool inSelection = inside && s.HasSelection && mouse_cpp::Contains(s.SelectionRect, pixel);
    const A action =
        DecideMouseDownAction(AButton, s.PastePreviewActive, inside, c.Tool, inSelection, s.HasSelection,
                              c.EditingPixels);

    // Panning returns before the focus change and leaves the keyboard cursor where it was.
    if (action == A::emdViewPan) {
        mouse_cpp::Call(cb.BeginViewPan, X, Y);
        return action;
    }
    // Focus leaves edit fields on any press on the canvas.
    mouse_cpp::Call(cb.ClearActiveControl);

    switch (action) {
    case A::emdNone:
    case A::emdViewPan:
        break;
    case A::emdPastePlacement:
        // Without a block or an image the press does nothing and the preview stays active.
        if (!c.ClipboardBlock || !c.Image) break;
        if (AButton == TEditorMouseButton::embRight) {
            s.PastePreviewActive = false;
            mouse_cpp::Call(cb.InvalidateViews);
            mouse_cpp::Call(cb.UpdateStatus);
        } else if (AButton == TEditorMouseButton::embLeft && pixelOk) {
            // The preview is switched off before the callbacks run, and undo is pushed before the
            // paste so that it precedes the change. The pixel may lie outside the picture.
            s.PastePreviewPos = pixel;
            s.PastePreviewActive = false;
            mouse_cpp::Call(cb.PushUndo);
            mouse_cpp::Call(cb.PasteClipboardAt, pixel.X, pixel.Y, mouse_cpp::TransparentPixelOf(c, AShift));
            c.Modified = true;
            mouse_cpp::Call(cb.InvalidateViews);
            mouse_cpp::Call(cb.UpdateStatus);
        }
        break;
    case A::emdEyedropper:
    case A::emdMoveStart:
    case A::emdDragStart:
    case A::emdPointTool:
        // These four actions are chosen only for a pixel inside the image, so c.Image is set here
        // and the pixel can be read directly.
        c.KeyboardCursor = pixel;
        c.KeyboardCursorValid = true;
        mouse_cpp::Call(cb.UpdateStatus);
        if (action == A::emdEyedropper) {
            c.ActiveSlot = c.Image->GetPixel(pixel.X, pixel.Y);
            mouse_cpp::Call(cb.UpdateSlotPanels);
        } else if (action == A::emdMoveStart) {
            // Any block left from an earlier move is released before the new capture. If no block
            // results, moves leave the preview rectangle in place and the release changes nothing.
            mouse_cpp::Call(cb.FreeMoveBlock);
            if (cb.CaptureRectToBlock) c.MoveBlock = cb.CaptureRectToBlock(s.SelectionRect);
            s.Dragging = true;
            s.DragStartPixel = s.DragCurrentPixel = pixel;
            // Both rectangles start equal; the release compares them to tell a real move from a
            // mere click.
            s.MoveStartRect = s.MovePreviewRect = s.SelectionRect;
            mouse_cpp::Call(cb.InvalidateViews);
            mouse_cpp::Call(cb.UpdateStatus);
        } else if (action == A::emdDragStart) {
            c.MaskToolValue = mouse_cpp::MaskValueOf(AButton);
            // Cleared at the press so that a flag left by the previous stroke does not carry over
            // into this one.
            c.StrokeUndoPushed = false;
            s.Dragging = true;
            s.DragStartPixel = s.DragCurrentPixel = pixel;
            // Start and current pixel are the same here, so the first preview area is a single
            // pixel.
            if (mouse_cpp::IsShapeTool(c.Tool) && cb.InvalidateToolPreview)
                cb.InvalidateToolPreview(
                    RectFromPoints(s.DragStartPixel, s.DragCurrentPixel, mouse_cpp::ImageWidthOf(c.Image),
                                   mouse_cpp::ImageHeightOf(c.Image)));
            else
                mouse_cpp::Call(cb.InvalidateViews);
        } else {
            c.MaskToolValue = mouse_cpp::MaskValueOf(AButton);
            c.StrokeUndoPushed = false;
            // The tool acts on the press itself, so a click without movement already paints.
            // Dragging stays false, which is why the release of a stroke decides on emuNone.
            mouse_cpp::Call(cb.ApplyToolAtPixel, pixel, AShift);
        }
        break;
    }
    return action;
}

TEditorMouseMoveAction HandleEditorMouseMove(TEditorMouseContext& AContext, TShiftState AShift, std::int32_t X,
                                             std::int32_t Y)
{
    using A = TEditorMouseMoveAction;
    auto& c = AContext;
    auto& cb = c.Callbacks;
    auto& s = c.State;
    // Refreshed from the held buttons by the decision, which a drag never reaches: a drag keeps
    // the value its press chose, for the release writes its shape with it.
    if (!s.Dragging) c.MaskToolValue = 0;
    const A action = DecideMouseMoveAction(c.ViewPanActive, s.PastePreviewActive, c.ClipboardBlock != nullptr,
                                           c.MaskToolValue, c.Tool, AShift, c.EditingPixels, s.Dragging);
    if (action == A::emmViewPan) {
        // Panning gets the raw mouse position and needs neither an image nor a usable cell size.
        mouse_cpp::Call(cb.UpdateViewPan, X, Y);
        return action;
    }
    TPoint pixel;
    // The chosen action is still returned although nothing was carried out.
    if (!c.Image || !MouseToPixel(X, Y, c.PixelWidth, c.PixelHeight, pixel)) return action;
    const bool inside = mouse_cpp::IsInImage(c.Image, pixel);
    // The cursor follows the mouse only inside the picture and only when the pixel changes. The
    // cell it leaves is invalidated before the position is overwritten, else its old mark would
    // remain.
    if (inside && (!c.KeyboardCursorValid || pixel != c.KeyboardCursor)) {
        if (c.KeyboardCursorValid) mouse_cpp::Call(cb.InvalidatePixelCell, c.KeyboardCursor);
        c.KeyboardCursor = pixel;
        c.KeyboardCursorValid = true;
        mouse_cpp::Call(cb.InvalidatePixelCell, pixel);
        mouse_cpp::Call(cb.UpdateStatus);
    }

    switch (action) {
    case A::emmNone:
    case A::emmViewPan:
        break;
    case A::emmPastePreview:
        // Not clamped: the block may hang over the picture's edges.
        s.PastePreviewPos = pixel;
        mouse_cpp::Call(cb.InvalidateViews);
        mouse_cpp::Call(cb.UpdateStatus);
        break;
    case A::emmDragPreview: {
        // Kept so that the area of the previous outline is repainted along with the new one; a
        // shrinking shape would otherwise leave traces.
        const TPoint old = s.DragCurrentPixel;
        s.DragCurrentPixel = ConstrainShapePoint(s.DragStartPixel, pixel, c.Tool, AShift);
        if (c.Tool == TDrawTool::dtMove && c.MoveBlock) {
            const std::int32_t dx = s.DragCurrentPixel.X - s.DragStartPixel.X;
            const std::int32_t dy = s.DragCurrentPixel.Y - s.DragStartPixel.Y;
            // Computed from the rectangle at the press, not from the last preview, so offsets do
            // not add up. A drag from (5,5) to (8,4) moves 2, 2, 6, 6 to 5, 1, 9, 5.
            s.MovePreviewRect = {s.MoveStartRect.Left + dx, s.MoveStartRect.Top + dy, s.MoveStartRect.Right + dx,
                                 s.MoveStartRect.Bottom + dy};
        }
        if (mouse_cpp::IsShapeTool(c.Tool) && cb.InvalidateToolPreview) {
            const std::int32_t w = c.Image->Width();
            const std::int32_t h = c.Image->Height();
            cb.InvalidateToolPreview(mouse_cpp::UnionOf(RectFromPoints(s.DragStartPixel, old, w, h),
                                             RectFromPoints(s.DragStartPixel, s.DragCurrentPixel, w, h)));
        } else {
            mouse_cpp::Call(cb.InvalidateViews);
        }
        break;
    }
    case A::emmPointTool:
        // A stroke skips the part of its path outside the picture.
        if (inside) mouse_cpp::Call(cb.ApplyToolAtPixel, pixel, AShift);
        break;
    }
    return action;
}

TEditorMouseUpAction HandleEditorMouseUp(TEditorMouseContext& AContext, TEditorMouseButton, TShiftState AShift,
                                         std::int32_t X, std::int32_t Y)
{
    using A = TEditorMouseUpAction;
    auto& c = AContext;
    auto& cb = c.Callbacks;
    auto& s = c.State;
    TPoint pixel;
    // The pixel need not be inside the picture, so a drag may end beyond its edge.
    const bool pixelOk = c.Image && MouseToPixel(X, Y, c.PixelWidth, c.PixelHeight, pixel);
    const A action = DecideMouseUpAction(c.ViewPanActive, s.Dragging, pixelOk, c.Tool);
    if (action == A::emuNone) return action;
    if (action == A::emuEndPan) {
        // Returns before Dragging is cleared, so a drag in progress outlives the pan.
        mouse_cpp::Call(cb.EndViewPan);
        return action;
    }
    s.Dragging = false;
    c.StrokeUndoPushed = false;
    const std::int32_t w = mouse_cpp::ImageWidthOf(c.Image);
    const std::int32_t h = mouse_cpp::ImageHeightOf(c.Image);

    switch (action) {
    case A::emuNone:
    case A::emuEndPan:
        break;
    case A::emuMoveCommit:
        // Comparing one corner is enough because a move never changes the size. A block dropped
        // where it started causes no undo step.
        if (c.MoveBlock && (s.MovePreviewRect.Left != s.MoveStartRect.Left ||
                            s.MovePreviewRect.Top != s.MoveStartRect.Top)) {
            mouse_cpp::Call(cb.PushUndo);
            // The source must be cleared before the paste: when the old and new places overlap,
            // clearing afterwards would erase part of the moved block.
            mouse_cpp::Call(cb.ClearRectContent, s.MoveStartRect);
            mouse_cpp::Call(cb.PasteBlockAt, c.MoveBlock.get(), s.MovePreviewRect.Left, s.MovePreviewRect.Top,
                 mouse_cpp::TransparentPixelOf(c, AShift));
            // The selection is cropped to the picture, and a block dropped wholly outside leaves
            // none.
            s.SelectionRect = mouse_cpp::IntersectionOf(s.MovePreviewRect, {0, 0, w, h});
            s.HasSelection = !s.SelectionRect.IsEmpty();
            c.Modified = true;
        }
        mouse_cpp::Call(cb.FreeMoveBlock);
        mouse_cpp::Call(cb.InvalidateViews);
        mouse_cpp::Call(cb.UpdateStatus);
        break;
    case A::emuSelectionCommit:
        // A click without movement selects one pixel, as both corners are included.
        s.SelectionRect = RectFromPoints(s.DragStartPixel, pixel, w, h);
        s.HasSelection = !s.SelectionRect.IsEmpty();
        // A new rectangle replaces an irregular selection even when the bounds happen to match.
        s.SelectionRegion = TSelectionRegion::Rectangle(s.SelectionRect);
        mouse_cpp::Call(cb.InvalidateViews);
        mouse_cpp::Call(cb.UpdateStatus);
        break;
    case A::emuShapeCommit:
        // Constrained again from the release pixel and the Shift state at the release, which may
        // differ from those of the last move.
        pixel = ConstrainShapePoint(s.DragStartPixel, pixel, c.Tool, AShift);
        if (cb.InvalidateToolPreview) cb.InvalidateToolPreview(RectFromPoints(s.DragStartPixel, pixel, w, h));
        mouse_cpp::Call(cb.ApplyDragTool, s.DragStartPixel, pixel);
        break;
    case A::emuDragWithoutPixel:
        // The drag ends with nothing committed; the repaint removes its preview.
        mouse_cpp::Call(cb.InvalidateViews);
        break;
    }
    return action;
}

} // namespace orvik
