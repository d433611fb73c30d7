// The input side of the graphics workspace host: layers, pointer, scalpel, keyboard cursor, keys.
#include "canvas/GraphicsWorkspaceHost.h"

#include "model/CharacterGraphics.h"
#include "model/EditorSession.h"

#include <algorithm>

namespace orvik {

using enum TDrawTool;
using enum TScalpelInputMode;

namespace host_input_cpp {


// An empty operand is dropped instead of merged, because its coordinates would stretch the result:
// joining {0, 0, 0, 0} with {10, 10, 20, 20} gives the second rectangle, not {0, 0, 20, 20}.
// Passing {} therefore means "no earlier area".
TRect UnionRect(const TRect& A, const TRect& B)
{
    if (A.IsEmpty()) return B;
    if (B.IsEmpty()) return A;
    return {std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right),
            std::max(A.Bottom, B.Bottom)};
}

TPoint TopLeft(const TRect& ARect)
{
    return {ARect.Left, ARect.Top};
}

// MouseUp groups these tools because a drag with any of them needs the preview flushed at release,
// whether or not an undo step was taken.
bool IsShapeTool(TDrawTool ATool)
{
    return ATool == dtLine || ATool == dtRectangle || ATool == dtEllipse;
}

void Call(const TEditorMouseSimpleCallback& ACallback)
{
    // An unset callback is skipped, so callers may leave out what they do not need.
    if (ACallback) ACallback();
}

// The part of the old coverage that lands on the clipped rectangle after a move by the same
// offset as its bounds; a selection dragged partly off the picture keeps only what stayed on.
TSelectionRegion MovedMaskRegion(const TSelectionRegion& AOldRegion, const TRect& AMovedBounds,
                                 const TRect& AClippedRect)
{
    // One byte per pixel of the clipped rectangle, row by row. The loops below visit the pixels in
    // the same order, so a running index is enough.
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(AClippedRect.Width()) *
                                   static_cast<std::size_t>(AClippedRect.Height()));
    std::size_t i = 0;
    // Subtracting the moved bounds turns a picture position into one local to the old shape. With
    // moved bounds starting at -3 and the clipped rectangle at 0, x = 0 reads local column 3, so
    // the three columns pushed off the left edge are lost and the rest keep their form.
    for (std::int32_t y = AClippedRect.Top; y < AClippedRect.Bottom; ++y)
        for (std::int32_t x = AClippedRect.Left; x < AClippedRect.Right; ++x)
            bits[i++] = AOldRegion.CoverageAtLocal(x - AMovedBounds.Left, y - AMovedBounds.Top) ? 1 : 0;
    return TSelectionRegion::Mask(AClippedRect, bits);
}

} // namespace host_input_cpp


// Layers

bool TGraphicsWorkspaceHost::DispatchLayerMouseDown(TEditorWorkspaceState AWorkspace, TEditorMouseButton AButton,
                                                    TShiftState AShift, std::int32_t X, std::int32_t Y,
                                                    const TMainCanvasWorkspaceInputHandlers& AWorkspaceHandlers,
                                                    const TGraphicsLayerInputHandlers& ALayerHandlers) const
{
    // The middle button pans the view whatever lies under it.
    if (AButton == TEditorMouseButton::embMiddle) return false;
    const TGraphicsLayerInputHandlers& h = ALayerHandlers;
    // The order of these calls is the precedence of the layers: the first handler that returns
    // true claims the press and the later ones never see it. An unset handler counts as declining.
    // Move and release ask in the same order, so a layer that claimed the press is asked in the
    // same place again.
    if (h.ExportMouseDown && h.ExportMouseDown(AButton, X, Y)) return true;
    if (TMainCanvasController::DispatchWorkspaceMouseDown(AWorkspace, AButton, AShift, X, Y, AWorkspaceHandlers))
        return true;
    if (h.DliMouseDown && h.DliMouseDown(AButton, AShift, X, Y)) return true;
    if (h.PmgMoveMouseDown && h.PmgMoveMouseDown(AButton, X, Y)) return true;
    return h.PmgPaintMouseDown && h.PmgPaintMouseDown(AButton, X, Y);
}

bool TGraphicsWorkspaceHost::DispatchLayerMouseMove(TEditorWorkspaceState AWorkspace, TShiftState AShift,
                                                    std::int32_t X, std::int32_t Y,
                                                    const TMainCanvasWorkspaceInputHandlers& AWorkspaceHandlers,
                                                    const TGraphicsLayerInputHandlers& ALayerHandlers) const
{
    // While the view is being panned the layers are passed over and the move is reported as
    // unclaimed, even if one of them has a drag of its own under way.
    if (FMainCanvas->GetViewPanActive()) return false;
    const TGraphicsLayerInputHandlers& h = ALayerHandlers;
    if (h.ExportMouseMove && h.ExportMouseMove(X, Y)) return true;
    if (TMainCanvasController::DispatchWorkspaceMouseMove(AWorkspace, AShift, X, Y, AWorkspaceHandlers)) return true;
    if (h.DliMouseMove && h.DliMouseMove(AShift, X, Y)) return true;
    // This handler gives no answer and so cannot claim the move. It runs after the export,
    // workspace and DLI handlers have declined, and before the PMG handlers, either of which may
    // end the chain.
    if (h.UpdatePointerCursor) h.UpdatePointerCursor(X, Y);
    if (h.PmgMoveMouseMove && h.PmgMoveMouseMove(AShift, X, Y)) return true;
    return h.PmgPaintMouseMove && h.PmgPaintMouseMove(AShift, X, Y);
}

bool TGraphicsWorkspaceHost::DispatchLayerMouseUp(TEditorWorkspaceState AWorkspace, TEditorMouseButton AButton,
                                                  TShiftState AShift, std::int32_t X, std::int32_t Y,
                                                  const TMainCanvasWorkspaceInputHandlers& AWorkspaceHandlers,
                                                  const TGraphicsLayerInputHandlers& ALayerHandlers) const
{
    // As with moves, a release during a pan belongs to the pan and is returned unclaimed.
    if (FMainCanvas->GetViewPanActive()) return false;
    const TGraphicsLayerInputHandlers& h = ALayerHandlers;
    if (h.ExportMouseUp && h.ExportMouseUp(AButton)) return true;
    if (TMainCanvasController::DispatchWorkspaceMouseUp(AWorkspace, AButton, AShift, X, Y, AWorkspaceHandlers))
        return true;
    if (h.DliMouseUp && h.DliMouseUp(AButton)) return true;
    if (h.PmgMoveMouseUp && h.PmgMoveMouseUp(AButton, X, Y)) return true;
    // Ending the paint stroke does not claim the release: the result is false even when a stroke
    // was finished here, so the caller carries on with its own release handling.
    if (h.FinishPmgPaintStroke) h.FinishPmgPaintStroke();
    return false;
}

// Pointer on the picture

TGraphicsWorkspaceHost::TPointerRun TGraphicsWorkspaceHost::CapturePointerRun() const
{
    // The mouse routines work on this copy of the controller and session state, and
    // ApplyPointerRun carries the outcome back afterwards. The values are given by position and
    // must follow the field order of TPointerRun.
    return {FMainCanvas->CaptureInteractionState(), FMainCanvas->KeyboardCursor(),
            FMainCanvas->KeyboardCursorValid(), FSession->Modified(), FSession->ActiveSlot()};
}

// Builds the context around ARun and AMaskToolValue, through which the handler hands back its
// changes. ARun must outlive the context, since the slot panel wrapper below captures it by
// reference.
TEditorMouseContext TGraphicsWorkspaceHost::PointerContext(TPointerRun& ARun, std::uint8_t& AMaskToolValue,
                                                           std::int32_t APixelWidth, std::int32_t APixelHeight,
                                                           bool AEditPixels, TDrawTool ATool,
                                                           const TEditorMouseCallbacks& ACallbacks)
{
    TEditorMouseContext context{&FSession->Image(), APixelWidth,     APixelHeight,    ACallbacks,
                                ARun.State,         ARun.Cursor,     ARun.CursorValid, FMoveBlock,
                                FClipboardBlock.get(), FStrokeUndoPushed, AMaskToolValue, ARun.Modified,
                                ARun.ActiveSlot,    ATool,           AEditPixels};
    context.ViewPanActive = FMainCanvas->GetViewPanActive();
    // The slot panels show the session's slot: a picked colour must be there first.
    if (ACallbacks.UpdateSlotPanels)
        context.Callbacks.UpdateSlotPanels = [this, &ARun, update = ACallbacks.UpdateSlotPanels] {
            FSession->SetActiveSlot(ARun.ActiveSlot);
            update();
        };
    return context;
}

// Counterpart of CapturePointerRun, called once the handler has returned. Cursor and slot are
// written back unconditionally, so the run's values win over those set directly on the controller
// or session in between; the modified flag is only ever raised.
void TGraphicsWorkspaceHost::ApplyPointerRun(const TPointerRun& ARun)
{
    FMainCanvas->ApplyInteractionState(ARun.State);
    FMainCanvas->SetKeyboardCursorState(ARun.Cursor, ARun.CursorValid);
    // The tool callbacks may have marked the document modified meanwhile; never undo that.
    if (ARun.Modified) FSession->SetModified(true);
    FSession->SetActiveSlot(ARun.ActiveSlot);
}

// A press takes one of three ways: the scalpel handles it on its own, a press beside an irregular
// selection is swallowed for the move tool, and the remaining ones go through the shared mouse
// routine on a captured run.
void TGraphicsWorkspaceHost::MouseDown(TEditorMouseButton AButton, TShiftState AShift, TPoint AImageMouse,
                                       TPoint ARawMouse, std::int32_t APixelWidth, std::int32_t APixelHeight,
                                       bool AEditPixels, TDrawTool ATool, std::uint8_t& AMaskToolValue,
                                       const TEditorMouseCallbacks& ACallbacks)
{
    const TPixelImage& image = FSession->Image();
    TPoint pixel;
    const bool inside =
        TryMouseToImagePixel(AImageMouse, APixelWidth, APixelHeight, image.Width(), image.Height(), pixel);
    // The scalpel takes left presses on the picture, and right presses only while a polygon is
    // open, where they delete nodes. Its other presses, such as the middle button or a click
    // outside the picture, go on to the shared routine.
    if (ATool == dtScalpel && inside &&
        (AButton == TEditorMouseButton::embLeft ||
         (AButton == TEditorMouseButton::embRight && FScalpelMode == simPolygon && FMainCanvas->Dragging()))) {
        ScalpelMouseDown(AButton, AShift, pixel, ACallbacks);
        return;
    }
    // A press beside the shape of an irregular selection does not lift its bounds.
    if (ATool == dtMove && AButton == TEditorMouseButton::embLeft && FMainCanvas->SelectionRegion().IsMask() &&
        (!inside || !FMainCanvas->SelectionRegion().Contains(pixel.X, pixel.Y)))
        return;

    // A middle press starts from the raw mouse position, the other buttons from the position on
    // the picture. MouseMove makes the matching choice by asking whether a pan is active, so both
    // ends of a pan are measured in the same coordinates.
    const TPoint position = AButton == TEditorMouseButton::embMiddle ? ARawMouse : AImageMouse;
    TPointerRun run = CapturePointerRun();
    TEditorMouseContext context =
        PointerContext(run, AMaskToolValue, APixelWidth, APixelHeight, AEditPixels, ATool, ACallbacks);
    HandleEditorMouseDown(context, AButton, AShift, position.X, position.Y);
    ApplyPointerRun(run);
}

void TGraphicsWorkspaceHost::MouseMove(TShiftState AShift, TPoint AImageMouse, TPoint ARawMouse,
                                       std::int32_t APixelWidth, std::int32_t APixelHeight, bool AEditPixels,
                                       TDrawTool ATool, std::uint8_t& AMaskToolValue,
                                       const TEditorMouseCallbacks& ACallbacks)
{
    // A running scalpel gesture lives in FScalpelContour and the controller's drag pixels. It is
    // handled completely here and never reaches the shared routine.
    if (ScalpelGestureRunning(ATool)) {
        const TPixelImage& image = FSession->Image();
        TPoint pixel;
        // Leaving the picture or staying within the same pixel changes nothing, so the contour
        // gets no repeated points and no repaint is asked for.
        if (!TryMouseToImagePixel(AImageMouse, APixelWidth, APixelHeight, image.Width(), image.Height(), pixel) ||
            pixel == FMainCanvas->DragCurrentPixel())
            return;
        // Taken before the contour changes, so that the repaint covers the old outline as well as
        // the new one. Reading it later would leave traces of a node's former position.
        const TRect before = ScalpelPathBounds(FScalpelContour);
        FMainCanvas->SetDragCurrentPixel(pixel);
        FMainCanvas->SetKeyboardCursorState(pixel, true);
        // A node drag moves one existing point and a freehand stroke adds points. An open polygon
        // without a node drag keeps its points; only the drag pixel set above moves, and
        // GetScalpelContour appends it as the loose end.
        if (FScalpelNodeDragActive) {
            // The index is tested against the current size because it was stored at the press, and
            // a negative value means that no node is held.
            if (FScalpelNodeDragIndex >= 0 && FScalpelNodeDragIndex < static_cast<std::int32_t>(FScalpelContour.size()))
                FScalpelContour[static_cast<std::size_t>(FScalpelNodeDragIndex)] = pixel;
        } else if (FScalpelMode == simFreehand) {
            AddScalpelPointInterpolated(FScalpelContour, pixel);
        }
        InvalidateContour(before, ACallbacks);
        host_input_cpp::Call(ACallbacks.UpdateStatus);
        return;
    }
    const TPoint position = FMainCanvas->GetViewPanActive() ? ARawMouse : AImageMouse;
    TPointerRun run = CapturePointerRun();
    TEditorMouseContext context =
        PointerContext(run, AMaskToolValue, APixelWidth, APixelHeight, AEditPixels, ATool, ACallbacks);
    HandleEditorMouseMove(context, AShift, position.X, position.Y);
    ApplyPointerRun(run);
}

// Ends the gesture and returns a plan of the follow-up work, which is left to the caller:
// selection update, character sync and preview refresh. Scalpel gestures return early with their
// own plan.
TGraphicsMouseUpPlan TGraphicsWorkspaceHost::MouseUp(TShiftState AShift, TPoint AImageMouse,
                                                     std::int32_t APixelWidth, std::int32_t APixelHeight,
                                                     bool AEditPixels, TDrawTool ATool,
                                                     const TEditorMouseCallbacks& ACallbacks)
{
    TGraphicsMouseUpPlan plan;
    const TPixelImage& image = FSession->Image();
    if (ScalpelGestureRunning(ATool)) {
        TPoint pixel;
        const bool inside =
            TryMouseToImagePixel(AImageMouse, APixelWidth, APixelHeight, image.Width(), image.Height(), pixel);
        if (FScalpelMode == simPolygon) {
            // The polygon stays open until it is completed; only a node drag ends here.
            if (FScalpelNodeDragActive) {
                FScalpelNodeDragActive = false;
                FScalpelNodeDragIndex = -1;
                // Letting go of a node moves no point, so an empty earlier area is passed and just
                // the present contour is repainted.
                InvalidateContour({}, ACallbacks);
                host_input_cpp::Call(ACallbacks.UpdateStatus);
            }
            return plan;
        }
        // A release outside the picture adds no point; the shape is then closed from the points
        // gathered so far.
        if (inside) AddScalpelPointInterpolated(FScalpelContour, pixel);
        TSelectionRegion shape;
        // The contour has to be rasterized before FinishScalpelShape, which clears it. The shape
        // is then combined with the selection saved at the first press, not with whatever the
        // controller holds now.
        RasterizeScalpelPolygon(FScalpelContour, {0, 0, image.Width(), image.Height()}, shape);
        FinishScalpelShape(shape);
        host_input_cpp::Call(ACallbacks.InvalidateViews);
        host_input_cpp::Call(ACallbacks.UpdateStatus);
        // A scalpel stroke changes the selection but no pixels, so the other flags keep their
        // defaults.
        plan.UpdateSelection = true;
        return plan;
    }

    // These facts are read before the shared routine and ApplyPointerRun finish the drag, because
    // the plan further down depends on how the gesture stood at the moment of release.
    const bool dragging = FMainCanvas->Dragging();
    const bool moveDrag = dragging && ATool == dtMove;
    const bool shapeDrag = dragging && host_input_cpp::IsShapeTool(ATool);
    // A move counts only if the block ends somewhere else than it began. Picking a block up and
    // dropping it on the same spot leaves this false, so neither a character sync nor a preview is
    // scheduled.
    const bool moved = moveDrag && host_input_cpp::TopLeft(FMainCanvas->MovePreviewRect()) !=
                                       host_input_cpp::TopLeft(FMainCanvas->MoveStartRect());
    const bool undoTaken = FStrokeUndoPushed;
    // The selection's shape is cloned because the moved mask is computed from the old one after
    // the handler has run.
    const TSelectionRegion oldRegion = FMainCanvas->SelectionRegion().Clone();
    TPointerRun run = CapturePointerRun();
    // The context needs a mask value to refer to, but a release has none to report, so this one is
    // dropped afterwards.
    std::uint8_t maskToolValue = 0;
    TEditorMouseContext context =
        PointerContext(run, maskToolValue, APixelWidth, APixelHeight, AEditPixels, ATool, ACallbacks);
    // The release is passed on as the left button, since this method is not told which button went
    // up.
    HandleEditorMouseUp(context, TEditorMouseButton::embLeft, AShift, AImageMouse.X, AImageMouse.Y);
    // The select tool yields a plain rectangle. A mask left from an earlier selection would
    // otherwise keep overriding the shape just drawn.
    if (ATool == dtSelect) run.State.SelectionRegion.Clear();
    // The rectangles have different roles here: MovePreviewRect is the full shifted outline, which
    // may reach beyond the picture, and SelectionRect is the part that stayed on it. Both are
    // needed to line the old mask up with its new place.
    if (moved && oldRegion.IsMask() && run.State.HasSelection) {
        run.State.SelectionRegion =
            host_input_cpp::MovedMaskRegion(oldRegion, run.State.MovePreviewRect, run.State.SelectionRect);
        // The rectangle may still overlap the picture while no covered pixel does, as when just
        // the empty corner of a diagonal shape stays inside. The selection is then switched off;
        // otherwise the rectangle is taken from the region that was kept.
        run.State.HasSelection = !run.State.SelectionRegion.IsEmpty();
        run.State.SelectionRect = run.State.SelectionRegion.Bounds();
    }
    ApplyPointerRun(run);

    const bool characterMode = CharacterMode();
    plan.UpdateSelection = ATool == dtSelect || ATool == dtMove;
    // Characters need syncing only when pixels were edited, the block really moved and the
    // document is in character mode.
    plan.SyncCharacters = AEditPixels && moved && characterMode;
    plan.SchedulePreview = moved;
    // The undo flag shows that a stroke took an undo step. Move and shape drags flush regardless
    // of it, even when the block went back to where it started.
    plan.FlushPreview = undoTaken || moveDrag || shapeDrag;
    const bool pointTool = ATool == dtPoint || ATool == dtFill || ATool == dtBrush || ATool == dtSpray;
    // Point tools refresh the character preview only if they took an undo step, while move and
    // shape drags always do so in character mode. A fill that took no undo step therefore causes
    // no refresh.
    plan.RefreshCharacterPreview =
        AEditPixels && characterMode && ((undoTaken && pointTool) || moveDrag || shapeDrag);
    // Cleared only now, after undoTaken has kept the old value for the plan. The next stroke
    // starts with the flag down and can take an undo step of its own.
    FStrokeUndoPushed = false;
    FTransparentBlockPreview = false;
    return plan;
}

// Without a view there is nothing to scroll, so beginning, updating and ending a pan all do
// nothing then.
void TGraphicsWorkspaceHost::BeginViewPan(std::int32_t X, std::int32_t Y)
{
    if (FView != nullptr) FMainCanvas->BeginViewPan(FView, X, Y);
}

void TGraphicsWorkspaceHost::UpdateViewPan(std::int32_t X, std::int32_t Y)
{
    if (FView != nullptr) FMainCanvas->UpdateViewPan(FView, X, Y);
}

void TGraphicsWorkspaceHost::EndViewPan()
{
    if (FView != nullptr) FMainCanvas->EndViewPan(FView);
}

// Scalpel

bool TGraphicsWorkspaceHost::ScalpelGestureRunning(TDrawTool ATool) const
{
    // A pan started in the middle of a gesture suspends it: moves go to the shared routine until
    // the pan ends, while the contour and the drag flag stay as they are and the gesture can go
    // on.
    return ATool == dtScalpel && FMainCanvas->Dragging() && !FMainCanvas->GetViewPanActive();
}

// ABefore is the contour's area before a change; joined with the present bounds it covers both
// outlines. Callers pass {} when no point has moved. If no preview callback is set, the views are
// repainted as a whole.
void TGraphicsWorkspaceHost::InvalidateContour(const TRect& ABefore, const TEditorMouseCallbacks& ACallbacks) const
{
    const TRect rect = host_input_cpp::UnionRect(ABefore, ScalpelPathBounds(FScalpelContour));
    if (ACallbacks.InvalidateToolPreview)
        ACallbacks.InvalidateToolPreview(rect);
    else
        host_input_cpp::Call(ACallbacks.InvalidateViews);
}

// Gives the values the magnetic scalpel compares. It works on a copy, so the extra value 4 exists
// only in the map and never gets into the picture.
std::vector<std::uint8_t> TGraphicsWorkspaceHost::ColorIndexMap() const
{
    const TPixelImage& image = FSession->Image();
    std::vector<std::uint8_t> map(image.PixelData().begin(), image.PixelData().end());
    // In the other modes the stored pixel value already tells the colours apart and is used
    // unchanged.
    if (FSession->GraphicsMode() != TAtariGraphicsMode::agmFiveColorChar) return map;
    // Value 3 in an inverse cell is the fifth colour.
    const TCharacterScreen& screen = FSession->CharacterDocument().Screen();
    const std::int32_t cw = CharacterCellWidth(TAtariGraphicsMode::agmFiveColorChar);
    const std::int32_t ch = CharacterCellHeight(TAtariGraphicsMode::agmFiveColorChar);
    for (std::int32_t y = 0; y < image.Height(); ++y)
        for (std::int32_t x = 0; x < image.Width(); ++x) {
            // The row offset is computed in size_t, so a large picture does not overflow 32-bit
            // arithmetic.
            std::uint8_t& value = map[static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * image.Width()];
            const std::int32_t cx = x / cw;
            const std::int32_t cy = y / ch;
            // The high bit of a cell marks it as inverse. If cells were 4 by 8 pixels, pixel (9,
            // 17) would look at cell (2, 2). Pixels beyond the last cell of the screen keep the
            // value 3, which the bounds tests ensure before the cell is read.
            if (value == 3 && cx < screen.Width() && cy < screen.Height() && (screen.GetCell(cx, cy) & 0x80) != 0)
                value = 4;
        }
    return map;
}

// Handles a press on APixel, which must lie on the picture. An open polygon first checks whether
// one of its nodes was hit; the magnetic mode finishes within the press; otherwise the press
// starts a contour or extends the current one.
void TGraphicsWorkspaceHost::ScalpelMouseDown(TEditorMouseButton AButton, TShiftState AShift, TPoint APixel,
                                              const TEditorMouseCallbacks& ACallbacks)
{
    if (FScalpelMode == simPolygon && FMainCanvas->Dragging()) {
        std::int32_t node = -1;
        // Searching from the end makes the most recently added node win when several share a
        // pixel.
        for (std::int32_t i = static_cast<std::int32_t>(FScalpelContour.size()) - 1; i >= 0; --i)
            if (FScalpelContour[static_cast<std::size_t>(i)] == APixel) {
                node = i;
                break;
            }
        if (AButton == TEditorMouseButton::embRight) {
            // A right press that hits no node is swallowed without any change, so a near miss does
            // not disturb the polygon.
            if (node < 0) return;
            const TRect before = ScalpelPathBounds(FScalpelContour);
            DeleteScalpelVertex(FScalpelContour, node);
            // Removing a node shifts the indexes after it, so a held index could point to another
            // node and is dropped.
            FScalpelNodeDragActive = false;
            FScalpelNodeDragIndex = -1;
            if (!FScalpelContour.empty()) {
                const TPoint last = FScalpelContour.back();
                // Moving the drag pixel onto the last remaining node also hides the loose end,
                // because GetScalpelContour adds none when the two are equal.
                FMainCanvas->SetDragCurrentPixel(last);
                FMainCanvas->SetKeyboardCursorState(last, true);
            } else {
                // Deleting the last node gives the polygon up, and the selection from before its
                // first point comes back.
                EndScalpelGesture(true);
            }
            InvalidateContour(before, ACallbacks);
            host_input_cpp::Call(ACallbacks.UpdateStatus);
            return;
        }
        if (node >= 0) {
            // The press only marks the node. MouseMove writes the new position into the contour at
            // this index, and MouseUp clears the mark while leaving the polygon open.
            FScalpelNodeDragActive = true;
            FScalpelNodeDragIndex = node;
            FMainCanvas->SetDragStartPixel(APixel);
            FMainCanvas->SetDragCurrentPixel(APixel);
            FMainCanvas->SetKeyboardCursorState(APixel, true);
            InvalidateContour({}, ACallbacks);
            host_input_cpp::Call(ACallbacks.UpdateStatus);
            return;
        }
    }

    using enum TScalpelSelectionOperation;
    // Alt is tested first, so holding Alt and Shift together subtracts.
    const TScalpelSelectionOperation operation = AShift.Contains(TShiftStateItem::ssAlt)     ? ssoSubtract
                                                 : AShift.Contains(TShiftStateItem::ssShift) ? ssoAdd
                                                                                              : ssoReplace;
    // The magnetic mode needs no drag. The pixels chosen by colour value are combined with the
    // current selection at once, so neither the contour nor the saved selection takes part.
    if (FScalpelMode == simMagnetic) {
        const TPixelImage& image = FSession->Image();
        TSelectionRegion shape;
        SelectByColorIndex(ColorIndexMap(), image.Width(), image.Height(), APixel, FScalpelMagneticConnectedOnly,
                           shape);
        TSelectionRegion combined;
        CombineSelectionRegions(FMainCanvas->SelectionRegion(), shape, operation, combined);
        FMainCanvas->SetSelectionRegion(combined);
        // With the flag down, the following moves and the release are not taken for a running
        // scalpel gesture.
        FMainCanvas->SetDragging(false);
        FMainCanvas->SetKeyboardCursorState(APixel, true);
        host_input_cpp::Call(ACallbacks.InvalidateViews);
        host_input_cpp::Call(ACallbacks.UpdateStatus);
        return;
    }

    // Only the first press saves the selection and the operation. Later polygon points keep both,
    // so a gesture begun with Shift still adds even if the key is up when the next points are set.
    if (!FMainCanvas->Dragging()) {
        FScalpelPreviousSelection = FMainCanvas->SelectionRegion().Clone();
        FScalpelContour.clear();
        FScalpelOperation = operation;
    }
    const TRect before = ScalpelPathBounds(FScalpelContour);
    if (FScalpelMode == simPolygon)
        AppendScalpelVertex(FScalpelContour, APixel);
    else
        AddScalpelPointInterpolated(FScalpelContour, APixel);
    // Raised after the test above, which uses this flag to recognise the first press. Setting it
    // earlier would leave the old selection unsaved and the old contour in place.
    FMainCanvas->SetDragging(true);
    FMainCanvas->SetDragStartPixel(APixel);
    FMainCanvas->SetDragCurrentPixel(APixel);
    FMainCanvas->SetKeyboardCursorState(APixel, true);
    InvalidateContour(before, ACallbacks);
    host_input_cpp::Call(ACallbacks.UpdateStatus);
}

// Combines the finished shape with the selection saved at the first press, using the operation
// chosen then. The gesture is ended last and without restoring, since ending it clears both of
// these inputs.
void TGraphicsWorkspaceHost::FinishScalpelShape(const TSelectionRegion& AShape)
{
    TSelectionRegion combined;
    CombineSelectionRegions(FScalpelPreviousSelection, AShape, FScalpelOperation, combined);
    FMainCanvas->SetSelectionRegion(combined);
    EndScalpelGesture(false);
}

void TGraphicsWorkspaceHost::EndScalpelGesture(bool ARestorePrevious)
{
    // Restoring must come before the saved selection is cleared below; in the other order an empty
    // selection would be put back.
    if (ARestorePrevious) FMainCanvas->SetSelectionRegion(FScalpelPreviousSelection);
    FMainCanvas->SetDragging(false);
    FScalpelContour.clear();
    FScalpelPreviousSelection.Clear();
    FScalpelOperation = TScalpelSelectionOperation::ssoReplace;
    FScalpelNodeDragActive = false;
    FScalpelNodeDragIndex = -1;
}

void TGraphicsWorkspaceHost::SetScalpelMode(TScalpelInputMode AMode)
{
    if (AMode == FScalpelMode) return;
    // The running gesture is cancelled under the old mode, which restores the earlier selection.
    // Points gathered under one mode would otherwise be carried on by the rules of another.
    // Choosing the same mode again returns above and leaves the gesture alone.
    CancelScalpelGesture();
    FScalpelMode = AMode;
}

void TGraphicsWorkspaceHost::SetScalpelMagneticConnectedOnly(bool AValue)
{
    if (AValue == FScalpelMagneticConnectedOnly) return;
    // As with a change of mode, a gesture in progress is given up before the option changes.
    CancelScalpelGesture();
    FScalpelMagneticConnectedOnly = AValue;
}

// Returns a copy of the points; for an open polygon it also holds the current drag pixel as a
// loose end. The stored contour is not touched, so this extra point does not become a node.
TScalpelContour TGraphicsWorkspaceHost::GetScalpelContour() const
{
    TScalpelContour contour = FScalpelContour;
    // While a node is being dragged the drag pixel is that node's own position, and adding it
    // would draw a false segment from the last node.
    if (FScalpelMode == simPolygon && FMainCanvas->Dragging() && !FScalpelNodeDragActive &&
        FMainCanvas->KeyboardCursorValid()) {
        const TPoint current = FMainCanvas->DragCurrentPixel();
        if (contour.empty() || contour.back() != current) contour.push_back(current);
    }
    return contour;
}

std::int32_t TGraphicsWorkspaceHost::GetScalpelNodeCount() const
{
    // The points of a freehand stroke are not nodes that can be edited, so the count is 0 outside
    // polygon mode.
    return FScalpelMode == simPolygon ? static_cast<std::int32_t>(FScalpelContour.size()) : 0;
}

bool TGraphicsWorkspaceHost::CancelScalpelGesture()
{
    // The drag flag is shared with the other tools, so a contour is required as well. The result
    // tells the caller whether there was a gesture to cancel.
    if (!FMainCanvas->Dragging() || FScalpelContour.empty()) return false;
    EndScalpelGesture(true);
    return true;
}

// Closes the open polygon and applies it to the selection. Returns false and changes nothing when
// no polygon is open.
bool TGraphicsWorkspaceHost::CompleteScalpelPolygon(TPoint AImageMouse, std::int32_t APixelWidth,
                                                    std::int32_t APixelHeight, const TEditorMouseCallbacks& ACallbacks)
{
    if (FScalpelMode != simPolygon || !FMainCanvas->Dragging() || FScalpelContour.empty()) return false;
    const TPixelImage& image = FSession->Image();
    TPoint pixel;
    // The mouse position is offered as the last vertex if it lies on the picture; otherwise the
    // polygon is closed from the nodes it already has.
    if (TryMouseToImagePixel(AImageMouse, APixelWidth, APixelHeight, image.Width(), image.Height(), pixel))
        AppendScalpelVertex(FScalpelContour, pixel);
    TSelectionRegion shape;
    RasterizeScalpelPolygon(FScalpelContour, {0, 0, image.Width(), image.Height()}, shape);
    FinishScalpelShape(shape);
    host_input_cpp::Call(ACallbacks.InvalidateViews);
    host_input_cpp::Call(ACallbacks.UpdateStatus);
    return true;
}

// Forgets any stroke or gesture without putting the saved selection back, which is where it
// differs from CancelScalpelGesture. It suits cases where the old selection no longer applies.
void TGraphicsWorkspaceHost::ResetGestureState()
{
    FStrokeUndoPushed = false;
    FTransparentBlockPreview = false;
    FKeyboardStrokeInput = false;
    FScalpelContour.clear();
    FScalpelPreviousSelection.Clear();
    FScalpelOperation = TScalpelSelectionOperation::ssoReplace;
    FScalpelNodeDragActive = false;
    FScalpelNodeDragIndex = -1;
    FinishBrushStroke();
}

// Keyboard cursor

void TGraphicsWorkspaceHost::EnsureKeyboardCursor(const TRect& AVisibleRect, std::int32_t AWidth,
                                                  std::int32_t AHeight)
{
    FMainCanvas->EnsureKeyboardCursor(AVisibleRect, AWidth, AHeight);
}

TGraphicsCursorMoveResult TGraphicsWorkspaceHost::MoveKeyboardCursor(
    std::int32_t ADx, std::int32_t ADy, bool APmgCanvas, bool ACharacterStamp, std::int32_t AImageWidth,
    std::int32_t AImageHeight, std::int32_t AScreenWidth, std::int32_t AScreenHeight, std::int32_t ACharacterWidth,
    std::int32_t ACharacterHeight)
{
    const TKeyboardCursorMovePlan move =
        TMainCanvasController::BuildKeyboardCursorMovePlan(ADx, ADy, APmgCanvas, ACharacterStamp, AImageWidth,
                                                           AImageHeight, AScreenWidth, AScreenHeight,
                                                           ACharacterWidth, ACharacterHeight);
    TGraphicsCursorMoveResult result;
    // The old cursor and its validity are filled in by this call, so the caller can repaint the
    // place the cursor left.
    result.Moved = FMainCanvas->MoveKeyboardCursor(move.Delta.X, move.Delta.Y, move.BoundsWidth, move.BoundsHeight,
                                                   result.OldCursor, result.OldCursorValid);
    // The player/missile cursor details belong to the old cell.
    if (APmgCanvas && result.Moved) host_input_cpp::Call(FPmgWorkspace.ClearCursorDetails);
    return result;
}

// Scrolls the view so that APaintRect is not covered by the bars, by treating their bands as extra
// padding. Returns false when there is no view.
bool TGraphicsWorkspaceHost::EnsureCursorVisible(const TRect& APaintRect, TPoint AMouseScreenPos)
{
    if (FView == nullptr) return false;
    const std::int32_t clientWidth = FView->ClientWidth();
    const std::int32_t clientHeight = FView->ClientHeight();
    auto clampPadding = [](std::int32_t AValue, std::int32_t AClientSize) {
        // The lower limit is applied last and wins: with a client size of 100 a value of 120
        // becomes 99, but with a size of 3 the result is 4.
        return std::max(4, std::min(AValue, AClientSize - 1));
    };
    // Four pixels are kept free on each side. No bar is considered at the bottom, so that value
    // stays as it is. A control that is unset or returns false adds nothing.
    TRect padding{4, 4, 4, 4};
    TRect band;
    // Bars over the scroll box's edges hide what lies under them.
    if (FCharacterRowsControl && FCharacterRowsControl(band))
        padding.Left = clampPadding(std::max(padding.Left, band.Right + 2), clientWidth);
    if (FScreenInfoControl && FScreenInfoControl(band))
        padding.Top = clampPadding(std::max(padding.Top, band.Bottom + 2), clientHeight);
    // This band is measured from the right edge: with a client width of 640 and a band starting at
    // 600 the padding becomes 42, the width of the band plus a gap of 2.
    if (FDliTimingControl && FDliTimingControl(band))
        padding.Right = clampPadding(std::max(padding.Right, clientWidth - band.Left + 2), clientWidth);
    return FMainCanvas->EnsurePaintRectVisible(FView, APaintRect, padding, AMouseScreenPos);
}

// Puts the cursor on the position the locator finds under the mouse. The result says whether a
// position was found, not whether the cursor moved.
bool TGraphicsWorkspaceHost::UpdatePmgCursorAtMouse(std::int32_t X, std::int32_t Y,
                                                    const TGraphicsPmgCursorLocator& ALocateCursor,
                                                    const TEditorMousePointCallback& AInvalidatePixel,
                                                    const TEditorMouseSimpleCallback& AUpdateStatus)
{
    if (!ALocateCursor) return false;
    std::int32_t line = 0;
    std::int32_t subX = 0;
    TPoint pixel;
    if (!ALocateCursor(X, Y, line, subX, pixel)) return false;
    const bool cursorValid = FMainCanvas->KeyboardCursorValid();
    const TPoint oldCursor = FMainCanvas->KeyboardCursor();
    std::int32_t currentLine = 0;
    std::int32_t currentSubX = 0;
    // The details are compared along with the pixel, because line or sub-position may change while
    // the pixel stays the same. If nothing changed, repaint and status update are skipped.
    if (cursorValid && FPmgWorkspace.CursorDetails && FPmgWorkspace.CursorDetails(currentLine, currentSubX) &&
        currentLine == line && currentSubX == subX && oldCursor == pixel)
        return true;
    // The old pixel is invalidated while its position is still known, and only if a cursor was
    // there. The new one follows after details and cursor have been set, so a repaint finds them
    // in agreement.
    if (cursorValid && AInvalidatePixel) AInvalidatePixel(oldCursor);
    if (FPmgWorkspace.SetCursorDetails) FPmgWorkspace.SetCursorDetails(line, subX);
    FMainCanvas->SetKeyboardCursorState(pixel, true);
    if (AInvalidatePixel) AInvalidatePixel(pixel);
    host_input_cpp::Call(AUpdateStatus);
    return true;
}

// Keys

bool TGraphicsWorkspaceHost::HandleKeyAction(TCanvasFocus AFocus, std::int32_t AMaxColorSlot,
                                             const TEditorKeyCallbacks& AKeyCallbacks, std::uint8_t& AMaskToolValue,
                                             bool AEditingMask, const TEditorKeyAction& AAction)
{
    TPoint cursor = FMainCanvas->KeyboardCursor();
    // The cursor callbacks move the controller's cursor; the key routine must see where it went.
    TEditorKeyCallbacks callbacks = AKeyCallbacks;
    if (AKeyCallbacks.EnsureKeyboardCursor)
        callbacks.EnsureKeyboardCursor = [&] {
            // The wrappers refer to locals of this method, so the callbacks must not be kept
            // beyond the call below.
            AKeyCallbacks.EnsureKeyboardCursor();
            cursor = FMainCanvas->KeyboardCursor();
        };
    if (AKeyCallbacks.MoveKeyboardCursor)
        callbacks.MoveKeyboardCursor = [&](std::int32_t ADx, std::int32_t ADy, bool ADraw) {
            AKeyCallbacks.MoveKeyboardCursor(ADx, ADy, ADraw);
            cursor = FMainCanvas->KeyboardCursor();
        };
    bool modified = FSession->Modified();
    std::int32_t slot = FSession->ActiveSlot();
    if (AKeyCallbacks.UpdateSlotPanels)
        callbacks.UpdateSlotPanels = [&] {
            // The panels read the slot from the session, so the slot the key routine has just
            // chosen is stored there before they update.
            FSession->SetActiveSlot(slot);
            AKeyCallbacks.UpdateSlotPanels();
        };
    const bool handled = HandleEditorKeyAction(AFocus, &FSession->Image(), callbacks, cursor, modified,
                                               FStrokeUndoPushed, AMaskToolValue, slot, AEditingMask, AAction,
                                               AMaxColorSlot);
    // The flag is only raised, so a callback that marked the document as modified is not overruled
    // by the older local value. The cursor needs no writing back, as the callbacks move the
    // controller's own.
    if (modified) FSession->SetModified(true);
    FSession->SetActiveSlot(slot);
    return handled;
}

// Sends a key one of three ways: to the workspace handlers outside the graphics workspace, to the
// PMG drawing handler for a delete at the cursor, or to HandleKeyAction. The flags in the result
// tell the caller which of the graphics routes was taken.
TGraphicsKeyRouteResult TGraphicsWorkspaceHost::DispatchKeyAction(
    TEditorWorkspaceState AWorkspace, TCanvasFocus AFocus, const TGraphicsPmgDrawHandler& APmgDrawAtCursor,
    const TEditorKeyCallbacks& AKeyCallbacks, const TMainCanvasWorkspaceInputHandlers& AWorkspaceHandlers,
    std::uint8_t& AMaskToolValue, bool AEditingMask, bool AToolAboveMove, bool APmgCanvasEditActive,
    const TEditorKeyAction& AAction, std::int32_t AMaxColorSlot)
{
    TGraphicsKeyRouteResult result;
    if (AWorkspace != TEditorWorkspaceState::ewsGraphics) {
        result.Handled = TMainCanvasController::DispatchWorkspaceKeyAction(AWorkspace, AAction, AWorkspaceHandlers);
        return result;
    }
    if (AToolAboveMove && APmgCanvasEditActive && AAction.Command == TEditorKeyCommand::ekcDeleteAtCursor &&
        IsFocusOnCanvas(AFocus) && APmgDrawAtCursor) {
        // Deleting is done by drawing the value 0 at the cursor. The key counts as handled
        // whatever the drawing does, and the generic action is not run as well, so picture pixels
        // are not deleted by the same key.
        APmgDrawAtCursor(0, AAction);
        result.Handled = true;
        result.DeletedAtCursor = true;
        return result;
    }
    // Set before the outcome is known: it says that the generic route was tried, even if the key
    // turns out not to be handled.
    result.ExecutedGenericAction = true;
    result.Handled = HandleKeyAction(AFocus, AMaxColorSlot, AKeyCallbacks, AMaskToolValue, AEditingMask, AAction);
    return result;
}

} // namespace orvik
