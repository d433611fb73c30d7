/*
 * Keeps the export options in step with a frame that is moved and resized on the canvas, counted
 * in bytes across and lines down. ExportFrameHitTest tells which part of the frame a point grabs,
 * BeginCanvasDrag stores the start cell and options, UpdateCanvasDrag derives new options from
 * them, and EndCanvasDrag drops the drag kind. Accepted options fire OnChanged, and those from the
 * canvas also fire OnCanvasChanged.
 */
#include "exchange/AtariExportPreviewSession.h"

#include <algorithm>
#include <cstdlib>

namespace orvik::atari_export_preview_session_cpp {
namespace {

bool Near(std::int32_t AValue, std::int32_t AEdge, std::int32_t ATolerance)
{
    // Widened to 64 bits so that the difference of two far apart coordinates cannot overflow. The
    // tolerance is inclusive: edge 10 with tolerance 3 takes 7 to 13.
    return std::abs(std::int64_t(AValue) - AEdge) <= ATolerance;
}

// Clamping to an upper bound below the lower one keeps the lower one.
std::int32_t ClampLow(std::int64_t AValue, std::int64_t ALow, std::int64_t AHigh)
{
    return static_cast<std::int32_t>(std::max(ALow, std::min(AValue, AHigh)));
}

} // namespace
} // namespace orvik::atari_export_preview_session_cpp

namespace orvik {

namespace aeps_cpp = atari_export_preview_session_cpp;

// In a frame narrower than the tolerance a point can be near two opposite edges, and the order of
// the tests decides. With Left 10, Right 12 and tolerance 3, X 11 counts as left.
TExportFrameDragKind ExportFrameHitTest(const TRect& ARect, TPoint APoint, std::int32_t ATolerance)
{
    using enum TExportFrameDragKind;
    using aeps_cpp::Near;
    const bool left = Near(APoint.X, ARect.Left, ATolerance);
    const bool right = Near(APoint.X, ARect.Right, ATolerance);
    const bool top = Near(APoint.Y, ARect.Top, ATolerance);
    const bool bottom = Near(APoint.Y, ARect.Bottom, ATolerance);
    // Near only measures the distance to an endless line through the edge; the bands limit it to
    // the length of the side plus the tolerance.
    const bool inVerticalBand =
        std::int64_t(ARect.Top) - ATolerance <= APoint.Y && APoint.Y <= std::int64_t(ARect.Bottom) + ATolerance;
    const bool inHorizontalBand =
        std::int64_t(ARect.Left) - ATolerance <= APoint.X && APoint.X <= std::int64_t(ARect.Right) + ATolerance;
    // Corners go first, because a point at a corner also passes the tests for both sides that meet
    // there.
    if (left && top) return efdkResizeTopLeft;
    if (right && top) return efdkResizeTopRight;
    if (left && bottom) return efdkResizeBottomLeft;
    if (right && bottom) return efdkResizeBottomRight;
    if (left && inVerticalBand) return efdkResizeLeft;
    if (top && inHorizontalBand) return efdkResizeTop;
    if (right && inVerticalBand) return efdkResizeRight;
    if (bottom && inHorizontalBand) return efdkResizeBottom;
    if (APoint.X >= ARect.Left && APoint.X < ARect.Right && APoint.Y >= ARect.Top && APoint.Y < ARect.Bottom)
        return efdkMove;
    return efdkNone;
}

TAtariExportPreviewSession::TAtariExportPreviewSession(const TAtariExportPayload& APayload,
                                                       const TAtariBinaryExportOptions& AOptions)
    : FOptions(AOptions), FPayload(APayload)
{
}

void TAtariExportPreviewSession::Fire(const std::function<void()>& AEvent) const
{
    if (AEvent) AEvent();
}

void TAtariExportPreviewSession::SetActive(bool AValue)
{
    if (FActive == AValue) return;
    FActive = AValue;
    // Switching off ends a running drag but keeps the options it has reached.
    if (!AValue) FDragKind = TExportFrameDragKind::efdkNone;
    Fire(OnChanged);
}

bool TAtariExportPreviewSession::BeginCanvasDrag(TExportFrameDragKind AKind, TPoint ACell)
{
    if (!FActive || AKind == TExportFrameDragKind::efdkNone) return false;
    FDragKind = AKind;
    FDragStart = ACell;
    // Each update starts from this snapshot instead of the last step, so a pull beyond a limit and
    // back returns the frame to its place without drift.
    FDragOptions = FOptions;
    return true;
}

bool TAtariExportPreviewSession::UpdateCanvasDrag(TPoint ACell)
{
    using enum TExportFrameDragKind;
    using aeps_cpp::ClampLow;
    if (!FActive || FDragKind == efdkNone) return false;
    const std::int64_t dx = std::int64_t(ACell.X) - FDragStart.X;
    const std::int64_t dy = std::int64_t(ACell.Y) - FDragStart.Y;
    const std::int64_t x0 = FDragOptions.SourceByteOffset;
    const std::int64_t y0 = FDragOptions.SourceLineOffset;
    const std::int64_t w0 = ExportSourceRowBytes(FDragOptions);
    const std::int64_t h0 = ExportSourceHeight(FPayload, FDragOptions);
    const std::int64_t rowBytes = FPayload.RowBytes;
    const std::int64_t height = FPayload.Height;
    TAtariBinaryExportOptions options = FDragOptions;
    if (FDragKind == efdkMove) {
        // The size stays and only the offset is limited: with 40 bytes per row and a frame of 10,
        // the offset ends at 30. A frame wider than the row gets offset 0.
        options.SourceByteOffset = ClampLow(x0 + dx, 0, std::max<std::int64_t>(rowBytes - w0, 0));
        options.SourceLineOffset = ClampLow(y0 + dy, 0, std::max<std::int64_t>(height - h0, 0));
    } else {
        const bool leftEdge = FDragKind == efdkResizeLeft || FDragKind == efdkResizeTopLeft ||
                              FDragKind == efdkResizeBottomLeft;
        const bool rightEdge = FDragKind == efdkResizeRight || FDragKind == efdkResizeTopRight ||
                               FDragKind == efdkResizeBottomRight;
        const bool topEdge = FDragKind == efdkResizeTop || FDragKind == efdkResizeTopLeft ||
                             FDragKind == efdkResizeTopRight;
        const bool bottomEdge = FDragKind == efdkResizeBottom || FDragKind == efdkResizeBottomLeft ||
                                FDragKind == efdkResizeBottomRight;
        if (leftEdge) {
            // The right edge stays put, so offset and width change together. From offset 4 and
            // width 10, a pull of 20 stops at offset 13 with width 1, and a pull of -6 stops at 0
            // with width 14.
            options.SourceByteOffset = ClampLow(x0 + dx, 0, x0 + w0 - 1);
            options.SourceRowBytes = static_cast<std::int32_t>(x0 + w0 - options.SourceByteOffset);
        } else if (rightEdge) {
            // Here the offset stays put: at offset 4 in a row of 40 bytes the width can grow to 36
            // and shrink to 1.
            options.SourceRowBytes =
                ClampLow(w0 + dx, 1, std::max<std::int64_t>(rowBytes - options.SourceByteOffset, 1));
        }
        // Tested apart from the horizontal edges, so a corner drag changes both directions in one
        // update.
        if (topEdge) {
            options.SourceLineOffset = ClampLow(y0 + dy, 0, y0 + h0 - 1);
            options.SourceHeight = static_cast<std::int32_t>(y0 + h0 - options.SourceLineOffset);
        } else if (bottomEdge) {
            options.SourceHeight = ClampLow(h0 + dy, 1, std::max<std::int64_t>(height - options.SourceLineOffset, 1));
        }
    }
    // Compared with the current options, not the snapshot, so that staying in a cell or pushing
    // against a limit fires no events.
    if (options.SourceByteOffset == FOptions.SourceByteOffset && options.SourceLineOffset == FOptions.SourceLineOffset &&
        options.SourceRowBytes == FOptions.SourceRowBytes && options.SourceHeight == FOptions.SourceHeight)
        return false;
    SetOptionsFromCanvas(options);
    return true;
}

// Answers whether a drag was running. The options are already up to date from the last update, so
// no event fires.
bool TAtariExportPreviewSession::EndCanvasDrag()
{
    const bool dragging = FDragKind != TExportFrameDragKind::efdkNone;
    FDragKind = TExportFrameDragKind::efdkNone;
    return dragging;
}

void TAtariExportPreviewSession::SetOptionsFromCanvas(const TAtariBinaryExportOptions& AOptions)
{
    // Stored before the events, so that handlers asking for the options get the new ones.
    FOptions = AOptions;
    Fire(OnChanged);
    Fire(OnCanvasChanged);
}

// OnCanvasChanged stays silent, so its handlers are not called for values that came from the
// dialog. OnChanged fires even when the options are equal.
void TAtariExportPreviewSession::SetOptionsFromDialog(const TAtariBinaryExportOptions& AOptions)
{
    FOptions = AOptions;
    Fire(OnChanged);
}

} // namespace orvik
