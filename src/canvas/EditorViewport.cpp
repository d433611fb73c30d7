/*
 * Turns zoom, scroll, pan and keyboard requests into scroll positions, cell rectangles and cursor
 * moves for a scrolled canvas. The scrolling routines compute a wanted position and hand it to
 * ScrollTo, which clamps it to the view's range. Zooming about the mouse takes CaptureZoomAnchor
 * before the content is resized and ApplyZoomAnchor afterwards; a pan runs through BeginPanState,
 * UpdatePanState and EndPanState. No state is kept here: the anchor, the pan and the cursor live
 * in the caller's variables.
 */
#include "canvas/EditorViewport.h"

#include "canvas/Canvas.h"
#include "model/PixelImage.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>

namespace orvik::editor_viewport_cpp {
namespace {

constexpr std::array<std::int32_t, ZoomStepCount> ZoomFactors{1, 2, 4, 8, 12, 16, 24, 32};
// Index 5 is the factor 16, so an unknown factor and a real 16 give the same answer.
constexpr std::int32_t FallbackZoomIndex = 5;

// An upper bound below the lower one is raised to it, because std::clamp is undefined for a
// reversed range: clamping to 0..-1, the cells of an empty grid, gives 0. The 64-bit input lets
// callers add before clamping without overflow.
std::int32_t ClampTo(std::int64_t AValue, std::int64_t ALow, std::int64_t AHigh)
{
    if (AHigh < ALow) AHigh = ALow;
    return static_cast<std::int32_t>(std::clamp(AValue, ALow, AHigh));
}

std::int32_t ClampHorz(const ICanvasScrollView& AView, std::int64_t AValue)
{
    return ClampTo(AValue, 0, AView.HorzMaximum());
}

std::int32_t ClampVert(const ICanvasScrollView& AView, std::int64_t AValue)
{
    return ClampTo(AValue, 0, AView.VertMaximum());
}

// Sets both positions; false when neither would change.
bool ScrollTo(ICanvasScrollView& AView, std::int64_t AHorz, std::int64_t AVert)
{
    // Clamping comes before the comparison, so a request past the end of a view already at its end
    // counts as no change.
    const std::int32_t h = ClampHorz(AView, AHorz);
    const std::int32_t v = ClampVert(AView, AVert);
    if (h == AView.HorzPosition() && v == AView.VertPosition()) return false;
    AView.SetHorzPosition(h);
    AView.SetVertPosition(v);
    return true;
}

TPoint ContentToClient(const ICanvasScrollView& AView, TPoint APoint)
{
    return AView.ScreenToClient(AView.ContentToScreen(APoint));
}

TPoint ClientToContent(const ICanvasScrollView& AView, TPoint APoint)
{
    return AView.ScreenToContent(AView.ClientToScreen(APoint));
}

std::int32_t CeilDiv(std::int64_t A, std::int64_t B)
{
    return static_cast<std::int32_t>(-FloorDiv(-A, B));
}

} // namespace
} // namespace orvik::editor_viewport_cpp

namespace orvik {

namespace viewport_cpp = editor_viewport_cpp;

std::int32_t ZoomFactorOfIndex(std::int32_t AIndex, std::int32_t ADefault)
{
    if (AIndex < 0 || AIndex >= ZoomStepCount) return ADefault;
    return viewport_cpp::ZoomFactors[static_cast<std::size_t>(AIndex)];
}

std::int32_t ZoomIndexOfFactor(std::int32_t AFactor)
{
    const auto found = std::find(viewport_cpp::ZoomFactors.begin(), viewport_cpp::ZoomFactors.end(), AFactor);
    if (found == viewport_cpp::ZoomFactors.end()) return viewport_cpp::FallbackZoomIndex;
    return static_cast<std::int32_t>(found - viewport_cpp::ZoomFactors.begin());
}

std::int32_t StepZoomIndexByWheel(std::int32_t AIndex, std::int32_t ACount, std::int32_t AWheelDelta)
{
    if (ACount <= 0) return AIndex;
    // A delta of 240 moves two steps, and a small one such as 30 still moves one. Widening before
    // std::abs keeps the most negative 32-bit delta from overflowing.
    const std::int64_t step = std::max<std::int64_t>(1, std::abs(std::int64_t(AWheelDelta)) / 120);
    const std::int64_t index = AWheelDelta > 0 ? std::int64_t(AIndex) + step : std::int64_t(AIndex) - step;
    return viewport_cpp::ClampTo(index, 0, ACount - 1);
}

bool IsPointInScrollBox(const ICanvasScrollView* AView, TPoint AScreenPoint)
{
    if (!AView) return false;
    const TPoint p = AView->ScreenToClient(AScreenPoint);
    return p.X >= 0 && p.Y >= 0 && p.X < AView->ClientWidth() && p.Y < AView->ClientHeight();
}

bool CaptureZoomAnchor(const ICanvasScrollView* AView, TPoint AScreenMouse, std::int32_t APixelWidth,
                       std::int32_t APixelHeight, TZoomAnchor& AAnchor)
{
    if (!AView || APixelWidth <= 0 || APixelHeight <= 0) return false;
    if (!IsPointInScrollBox(AView, AScreenMouse)) return false;
    const TPoint content = AView->ScreenToContent(AScreenMouse);
    AAnchor.ClientPoint = AView->ScreenToClient(AScreenMouse);
    // Stored in fractional image pixels, which do not depend on the zoom: content X 100 at pixel
    // width 8 is 12.5.
    AAnchor.ImageX = double(content.X) / APixelWidth;
    AAnchor.ImageY = double(content.Y) / APixelHeight;
    return true;
}

// Expects the view to have its new content size and scroll range already, and takes the pixel
// sizes of the new zoom. ImageX 12.5 at a new width of 16 lies at content X 200; with the content
// starting at 0 and the mouse at client X 100, the wanted position is 100.
void ApplyZoomAnchor(ICanvasScrollView* AView, TPoint AScreenMouse, std::int32_t APixelWidth,
                     std::int32_t APixelHeight, const TZoomAnchor& AAnchor)
{
    if (!AView || APixelWidth <= 0 || APixelHeight <= 0) return;
    // The paint box's offset before scrolling: its client position plus the positions.
    const TRect content = AView->ContentRect();
    const double left = double(content.Left) + AView->HorzPosition();
    const double top = double(content.Top) + AView->VertPosition();
    viewport_cpp::ScrollTo(*AView, RoundHalfEven(left + APixelWidth * AAnchor.ImageX - AAnchor.ClientPoint.X),
             RoundHalfEven(top + APixelHeight * AAnchor.ImageY - AAnchor.ClientPoint.Y));
    // Clamping and the layout may shift the paint box; two passes settle it.
    const TPoint anchored{static_cast<std::int32_t>(RoundHalfEven(APixelWidth * AAnchor.ImageX)),
                          static_cast<std::int32_t>(RoundHalfEven(APixelHeight * AAnchor.ImageY))};
    for (int pass = 0; pass < 2; ++pass) {
        const TPoint mapped = AView->ContentToScreen(anchored);
        if (mapped == AScreenMouse) break;
        // The difference is the remaining error: a spot 3 to the right of the mouse raises the
        // position by 3, which moves the content 3 to the left.
        viewport_cpp::ScrollTo(*AView, std::int64_t(AView->HorzPosition()) + mapped.X - AScreenMouse.X,
                 std::int64_t(AView->VertPosition()) + mapped.Y - AScreenMouse.Y);
    }
}

void CenterViewOnCell(ICanvasScrollView* AView, std::int32_t ACellX, std::int32_t ACellY, std::int32_t ACellWidth,
                      std::int32_t ACellHeight, std::int32_t AColumns, std::int32_t ARows)
{
    if (!AView) return;
    const std::int32_t cellX = viewport_cpp::ClampTo(ACellX, 0, std::int64_t(AColumns) - 1);
    const std::int32_t cellY = viewport_cpp::ClampTo(ACellY, 0, std::int64_t(ARows) - 1);
    // Half a cell is added to aim at its middle: cell 3 at width 16 gives 56.
    const double gx = (cellX + 0.5) * ACellWidth;
    const double gy = (cellY + 0.5) * ACellHeight;
    const TRect content = AView->ContentRect();
    viewport_cpp::ScrollTo(*AView,
             RoundHalfEven(gx + content.Left + AView->HorzPosition() - AView->ClientWidth() / 2.0),
             RoundHalfEven(gy + content.Top + AView->VertPosition() - AView->ClientHeight() / 2.0));
    const TPoint centre{static_cast<std::int32_t>(RoundHalfEven(gx)), static_cast<std::int32_t>(RoundHalfEven(gy))};
    // Whole numbers, as the mapped point is whole too: a width of 101 aims at 50, while 50.5 could
    // not be matched exactly.
    const TPoint target{AView->ClientWidth() / 2, AView->ClientHeight() / 2};
    for (int pass = 0; pass < 2; ++pass) {
        const TPoint mapped = viewport_cpp::ContentToClient(*AView, centre);
        if (mapped == target) break;
        viewport_cpp::ScrollTo(*AView, std::int64_t(AView->HorzPosition()) + mapped.X - target.X,
                 std::int64_t(AView->VertPosition()) + mapped.Y - target.Y);
    }
}

// Moves by half the visible size per pass instead of jumping to the rectangle. With 200 visible,
// no padding and a rectangle at client X 350..366, the step is 100: the first pass leaves it at
// 250..266 and the second at 150..166, where it fits.
bool EnsureRectVisible(ICanvasScrollView* AView, const TRect& ARect, const TRect& APadding)
{
    if (!AView || ARect.IsEmpty()) return false;
    const TRect visible{std::max(0, APadding.Left), std::max(0, APadding.Top),
                        AView->ClientWidth() - std::max(0, APadding.Right),
                        AView->ClientHeight() - std::max(0, APadding.Bottom)};
    if (visible.IsEmpty()) return false;
    const std::int32_t stepX = std::max(1, visible.Width() / 2);
    const std::int32_t stepY = std::max(1, visible.Height() / 2);
    bool scrolled = false;
    for (int pass = 0; pass < 2; ++pass) {
        const TPoint topLeft = viewport_cpp::ContentToClient(*AView, {ARect.Left, ARect.Top});
        const TPoint bottomRight = viewport_cpp::ContentToClient(*AView, {ARect.Right, ARect.Bottom});
        // The left edge is tested first, so a rectangle with both ends outside scrolls towards its
        // start; the same holds for the top.
        const std::int32_t dx = topLeft.X < visible.Left ? -stepX : bottomRight.X > visible.Right ? stepX : 0;
        const std::int32_t dy = topLeft.Y < visible.Top ? -stepY : bottomRight.Y > visible.Bottom ? stepY : 0;
        if (dx == 0 && dy == 0) break;
        const std::int64_t horz = std::int64_t(AView->HorzPosition()) + dx;
        if (!viewport_cpp::ScrollTo(*AView, horz, std::int64_t(AView->VertPosition()) + dy)) break;
        scrolled = true;
    }
    return scrolled;
}

TRect VisibleCellRange(const ICanvasScrollView* AView, std::int32_t AColumns, std::int32_t ARows,
                       std::int32_t ACellWidth, std::int32_t ACellHeight)
{
    if (!AView || ACellWidth <= 0 || ACellHeight <= 0) return {0, 0, AColumns, ARows};
    const TPoint p0 = viewport_cpp::ClientToContent(*AView, {0, 0});
    const TPoint p1 = viewport_cpp::ClientToContent(*AView, {AView->ClientWidth(), AView->ClientHeight()});
    using viewport_cpp::ClampTo;
    // The range is half-open and includes partly visible cells: content X 20..117 with cells 16
    // wide gives 1 from rounding down and 8 from rounding up, so columns 1 to 7.
    TRect r{ClampTo(FloorDiv(p0.X, ACellWidth), 0, AColumns), ClampTo(FloorDiv(p0.Y, ACellHeight), 0, ARows),
            ClampTo(viewport_cpp::CeilDiv(p1.X, ACellWidth), 0, AColumns),
            ClampTo(viewport_cpp::CeilDiv(p1.Y, ACellHeight), 0, ARows)};
    // A view lying before the grid clamps to 0..0 and is widened to 0..1. One lying past the end
    // stays empty, because Left is then AColumns and Right may not exceed it.
    if (r.Left >= r.Right) r.Right = std::min(AColumns, r.Left + 1);
    if (r.Top >= r.Bottom) r.Bottom = std::min(ARows, r.Top + 1);
    return r;
}

void FillScrollBoxBackground(ICanvasScrollView* AView)
{
    if (AView) AView->FillBackground();
}

void InvalidatePixelCellRect(ICanvasScrollView* AView, TPoint ACell, std::int32_t AImageWidth,
                             std::int32_t AImageHeight, TPoint AOffset, std::int32_t APixelWidth,
                             std::int32_t APixelHeight)
{
    if (!AView) return;
    if (ACell.X < 0 || ACell.Y < 0 || ACell.X >= AImageWidth || ACell.Y >= AImageHeight) return;
    const std::int64_t x = std::int64_t(ACell.X) + AOffset.X;
    const std::int64_t y = std::int64_t(ACell.Y) + AOffset.Y;
    const TRect content = AView->ContentRect();
    constexpr std::int64_t Max = std::numeric_limits<std::int32_t>::max();
    using viewport_cpp::ClampTo;
    // The margin is 3 before the cell and 4 after it: cell 5 at width 8 covers 40..48 and repaints
    // 37..52. A rectangle wholly outside the content collapses to an empty one and is not
    // repainted.
    const TRect r{ClampTo(x * APixelWidth - 3, 0, content.Width()), ClampTo(y * APixelHeight - 3, 0, content.Height()),
                  ClampTo(std::min(Max, (x + 1) * APixelWidth + 4), 0, content.Width()),
                  ClampTo(std::min(Max, (y + 1) * APixelHeight + 4), 0, content.Height())};
    if (!r.IsEmpty()) AView->InvalidateContent(r);
}

void EnsureCursorInRect(TPoint& ACursor, bool& AValid, const TRect& AVisibleRect, std::int32_t AImageWidth,
                        std::int32_t AImageHeight)
{
    // The visible rectangle matters just for a cursor that is not valid yet; a valid one may stay
    // scrolled out of view and is merely kept inside the image.
    if (!AValid) {
        ACursor = {AVisibleRect.Left, AVisibleRect.Top};
        AValid = true;
    }
    ACursor.X = viewport_cpp::ClampTo(ACursor.X, 0, std::int64_t(AImageWidth) - 1);
    ACursor.Y = viewport_cpp::ClampTo(ACursor.Y, 0, std::int64_t(AImageHeight) - 1);
}

bool MoveCursorBy(TPoint& ACursor, bool& AValid, TPoint ADelta, std::int32_t AImageWidth, std::int32_t AImageHeight,
                  TPoint& AOldCursor, bool& AOldValid)
{
    // Saved before the move, for the caller and for the result. A cursor that was not valid still
    // moves from its stored position and reports true, even if clamping leaves it in place.
    AOldCursor = ACursor;
    AOldValid = AValid;
    ACursor.X = viewport_cpp::ClampTo(std::int64_t(ACursor.X) + ADelta.X, 0, std::int64_t(AImageWidth) - 1);
    ACursor.Y = viewport_cpp::ClampTo(std::int64_t(ACursor.Y) + ADelta.Y, 0, std::int64_t(AImageHeight) - 1);
    AValid = true;
    return !(AOldValid && AOldCursor == ACursor);
}

void PaintKeyboardCursorRect(TCanvas& ACanvas, TPoint ACursor, bool AValid, TColor AColor, std::int32_t APixelWidth,
                             std::int32_t APixelHeight)
{
    if (!AValid) return;
    TCanvasStateGuard guard(ACanvas);
    ACanvas.Pen = {AColor, 1, TPenStyle::psDot};
    ACanvas.Brush.Style = TBrushStyle::bsClear;
    ACanvas.Rectangle({ACursor.X * APixelWidth, ACursor.Y * APixelHeight, (ACursor.X + 1) * APixelWidth + 1,
                       (ACursor.Y + 1) * APixelHeight + 1});
}

bool IsFocusOnCanvas(TCanvasFocus AFocus)
{
    return AFocus != TCanvasFocus::cfOther;
}

// The result depends on the command and not on whether its callback is set: an undo with an empty
// EditCommand is still taken.
bool HandleEditorKeyAction(TCanvasFocus AFocus, TPixelImage* AImage, const TEditorKeyCallbacks& ACallbacks,
                           TPoint& AKeyboardCursor, bool& AModified, bool& AStrokeUndoPushed,
                           std::uint8_t& AMaskToolValue, std::int32_t& AActiveSlot, bool AEditingMask,
                           const TEditorKeyAction& AAction, std::int32_t AMaxColorSlot)
{
    if (!IsFocusOnCanvas(AFocus)) return false;
    const auto call = [](const auto& callback, auto... args) {
        if (callback) callback(args...);
    };
    switch (AAction.Command) {
    case TEditorKeyCommand::ekcNone:
        return false;
    case TEditorKeyCommand::ekcUndo:
    case TEditorKeyCommand::ekcCut:
    case TEditorKeyCommand::ekcCopy:
    case TEditorKeyCommand::ekcPaste:
        call(ACallbacks.EditCommand, AAction.Command);
        return true;
    case TEditorKeyCommand::ekcCancel:
        call(ACallbacks.CancelTransientState);
        return true;
    case TEditorKeyCommand::ekcSelectColor:
        // A slot the mode does not have passes the key on.
        if (AAction.ColorSlot < 0 || AAction.ColorSlot > AMaxColorSlot) return false;
        AActiveSlot = AAction.ColorSlot;
        call(ACallbacks.UpdateSlotPanels);
        return true;
    case TEditorKeyCommand::ekcSelectTool:
        call(ACallbacks.SelectTool, AAction.ToolIndex);
        return true;
    case TEditorKeyCommand::ekcMoveCursor:
        call(ACallbacks.MoveKeyboardCursor, AAction.MoveDelta.X, AAction.MoveDelta.Y, AAction.DrawWhileMoving);
        return true;
    case TEditorKeyCommand::ekcDrawAtCursor:
        call(ACallbacks.DrawAtKeyboardCursor);
        return true;
    case TEditorKeyCommand::ekcDeleteAtCursor: {
        // Has to come first: the callback may place the cursor, and AKeyboardCursor is a reference
        // that is read afterwards.
        call(ACallbacks.EnsureKeyboardCursor);
        if (AEditingMask) {
            // The mask tool with value 0 erases the mask there.
            AMaskToolValue = 0;
            // The callback receives just the point, so the mask value is set before it. Clearing
            // the undo flag afterwards closes this one-point stroke.
            call(ACallbacks.ApplyToolAtPixel, AKeyboardCursor);
            AStrokeUndoPushed = false;
            return true;
        }
        std::int32_t index = 0;
        // Without a pixel at the cursor no undo step is pushed, yet the key is taken. PushUndo
        // precedes the write so that the step can hold the old pixel.
        if (AImage && AImage->PixelIndexAt(AKeyboardCursor.X, AKeyboardCursor.Y, index)) {
            call(ACallbacks.PushUndo);
            AImage->SetPixelByIndex(index, 0);
            AModified = true;
            call(ACallbacks.InvalidateViews);
            call(ACallbacks.UpdateStatus);
        }
        return true;
    }
    }
    return false;
}

void BeginPanState(ICanvasScrollView* AView, std::int32_t AClientX, std::int32_t AClientY, TViewPanState& APan)
{
    if (!AView) return;
    APan.Active = true;
    // Kept in screen coordinates because the paint box moves as it scrolls: its own coordinates
    // would change under a mouse that stands still.
    APan.StartMouse = AView->ContentToScreen({AClientX, AClientY});
    APan.StartHorz = AView->HorzPosition();
    APan.StartVert = AView->VertPosition();
    AView->SetMouseCapture(true);
    AView->SetPanCursor(true);
}

void UpdatePanState(ICanvasScrollView* AView, std::int32_t AScreenX, std::int32_t AScreenY, TViewPanState& APan)
{
    if (!AView || !APan.Active) return;
    // Computed from the press and not from the previous move, so clamped steps do not add up. From
    // position 100 with the press at screen X 500, a mouse at 470 gives 130.
    viewport_cpp::ScrollTo(*AView, std::int64_t(APan.StartHorz) + APan.StartMouse.X - AScreenX,
             std::int64_t(APan.StartVert) + APan.StartMouse.Y - AScreenY);
}

void EndPanState(ICanvasScrollView* AView, TViewPanState& APan)
{
    // Cleared before the view is tested, so the pan ends even without a view.
    APan.Active = false;
    if (!AView) return;
    if (AView->HasMouseCapture()) AView->SetMouseCapture(false);
    AView->SetPanCursor(false);
}

} // namespace orvik
