// The handles of placed text and the points of its path on the canvas.
#include "texttool/TextToolFeatureCoordinator.h"

#include "model/EditorSession.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace orvik {

namespace text_tool_feature_handles_cpp {

// Turns mouse presses, moves and releases on placed text into changes of its path points, anchor
// and scale, and picks the cursor for the same spots. A press stores a snapshot of where the drag
// began, each move works out its result afresh from that snapshot, and the release ends the drag.
// In raster placement with a path mode set, the press goes to the path points; otherwise it goes
// to the centre, sides and corners of the preview frame. Frame handles are tested in screen
// coordinates, while drags work in image pixels, got by dividing by a pixel size held to at least
// 1.
TPoint ScreenToPixel(int AX, int AY, int APixelWidth, int APixelHeight)
{
    return {AX / std::max(APixelWidth, 1), AY / std::max(APixelHeight, 1)};
}

bool LeftEdge(TTextTransformDragKind AKind)
{
    return AKind == TTextTransformDragKind::ttdkResizeLeft || AKind == TTextTransformDragKind::ttdkResizeTopLeft ||
           AKind == TTextTransformDragKind::ttdkResizeBottomLeft;
}

bool RightEdge(TTextTransformDragKind AKind)
{
    return AKind == TTextTransformDragKind::ttdkResizeRight || AKind == TTextTransformDragKind::ttdkResizeTopRight ||
           AKind == TTextTransformDragKind::ttdkResizeBottomRight;
}

bool TopEdge(TTextTransformDragKind AKind)
{
    return AKind == TTextTransformDragKind::ttdkResizeTop || AKind == TTextTransformDragKind::ttdkResizeTopLeft ||
           AKind == TTextTransformDragKind::ttdkResizeTopRight;
}

bool BottomEdge(TTextTransformDragKind AKind)
{
    return AKind == TTextTransformDragKind::ttdkResizeBottom || AKind == TTextTransformDragKind::ttdkResizeBottomLeft ||
           AKind == TTextTransformDragKind::ttdkResizeBottomRight;
}

std::int32_t ScaledPermille(double AFactor, std::int32_t APermille)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(RoundHalfEven(AFactor * APermille), 100, 4000));
}

} // namespace text_tool_feature_handles_cpp

using namespace text_tool_feature_handles_cpp;

// The order of the tests decides overlaps: centre first, then corners, then sides. For a frame of
// 0,0 to 100,40 and a tolerance of 5, the point 97,38 is near both right and bottom and gives the
// bottom right corner, while 97,20 gives the right side. On a frame smaller than the tolerance the
// centre wins, so such text can still be moved.
TTextTransformDragKind HitTestTextTransformHandle(const TRect& ARect, TPoint APoint, int ATolerance)
{
    const TPoint centre = TextRectCenter(ARect);
    if (std::abs(APoint.X - centre.X) <= ATolerance && std::abs(APoint.Y - centre.Y) <= ATolerance)
        return TTextTransformDragKind::ttdkMove;
    const bool nearL = std::abs(APoint.X - ARect.Left) <= ATolerance;
    const bool nearR = std::abs(APoint.X - ARect.Right) <= ATolerance;
    const bool nearT = std::abs(APoint.Y - ARect.Top) <= ATolerance;
    const bool nearB = std::abs(APoint.Y - ARect.Bottom) <= ATolerance;
    if (nearL && nearT) return TTextTransformDragKind::ttdkResizeTopLeft;
    if (nearR && nearT) return TTextTransformDragKind::ttdkResizeTopRight;
    if (nearL && nearB) return TTextTransformDragKind::ttdkResizeBottomLeft;
    if (nearR && nearB) return TTextTransformDragKind::ttdkResizeBottomRight;
    // Being near the line of a side is not enough, because that line runs on past the frame. These
    // ranges limit a hit to the side itself plus the tolerance at both ends.
    const bool inRows = APoint.Y >= ARect.Top - ATolerance && APoint.Y <= ARect.Bottom + ATolerance;
    const bool inColumns = APoint.X >= ARect.Left - ATolerance && APoint.X <= ARect.Right + ATolerance;
    if (nearL && inRows) return TTextTransformDragKind::ttdkResizeLeft;
    if (nearT && inColumns) return TTextTransformDragKind::ttdkResizeTop;
    if (nearR && inRows) return TTextTransformDragKind::ttdkResizeRight;
    if (nearB && inColumns) return TTextTransformDragKind::ttdkResizeBottom;
    return TTextTransformDragKind::ttdkNone;
}

int TTextToolFeatureCoordinator::PathPointAtPixel(TPoint APixel, int APixelWidth, int APixelHeight) const
{
    // The tolerance is in screen units and is turned into image pixels for each axis. At high zoom
    // the division gives 0, and the extra 1 in the comparison below still lets a press one pixel
    // off catch the point.
    const int tx = TextHandleTolerance / std::max(APixelWidth, 1);
    const int ty = TextHandleTolerance / std::max(APixelHeight, 1);
    // Searching from the end makes the point with the highest index win where several lie close
    // together. An empty list falls through to -1.
    for (int i = static_cast<int>(FPathPoints.size()) - 1; i >= 0; --i) {
        const TPoint& p = FPathPoints[static_cast<std::size_t>(i)];
        if (std::abs(p.X - APixel.X) <= tx + 1 && std::abs(p.Y - APixel.Y) <= ty + 1) return i;
    }
    return -1;
}

bool TTextToolFeatureCoordinator::HandleTransformMouseDown(TEditorMouseButton AButton, TShiftState AShift, int AX,
                                                           int AY, int APixelWidth, int APixelHeight)
{
    // Focus is asked for before any test, so it also happens for presses that return false.
    FocusTextInput();
    const TTextPlacementOptions options = FSession.Options();
    const bool raster = options.PlacementMode == TTextPlacementMode::tpmRaster;
    if (raster) EnsurePathPoints();

    if (raster && options.PathMode != TTextPathMode::tpthNone) {
        const TPoint pixel = ScreenToPixel(AX, AY, APixelWidth, APixelHeight);
        int index = PathPointAtPixel(pixel, APixelWidth, APixelHeight);
        std::int32_t offset = 0;
        // A press on the text itself, away from the path points, is turned down here, so it
        // neither appends a point nor starts a drag.
        if (index < 0 && FEditingLayout.HitTest(pixel, offset, 8)) return false;
        const bool polyline = options.PathMode == TTextPathMode::tpthPolyline;
        if (AButton == TEditorMouseButton::embRight) {
            // Removing a point needs a polyline with more than two points, so two are left at the
            // least.
            if (index < 0 || !polyline || FPathPoints.size() <= 2) return false;
            FPathPoints.erase(FPathPoints.begin() + index);
            ++FPathRevision;
            RebuildPreview();
            return true;
        }
        if (AButton != TEditorMouseButton::embLeft) return false;
        if (index < 0 && polyline) {
            // A double click away from the points is consumed without appending another one.
            if (AShift.Contains(TShiftStateItem::ssDouble)) return true;
            FPathPoints.push_back(pixel);
            ++FPathRevision;
            RebuildPreview();
            // The new point becomes the drag target at once, so one press can both place it and
            // move it.
            index = static_cast<int>(FPathPoints.size()) - 1;
        }
        if (index >= 0) {
            FPathDragActive = true;
            FPathDragIndex = index;
            FPathDragStart = pixel;
            // DragPathPoint measures from this copy, so the points being changed are not also the
            // base of the next move.
            FPathDragPoints = FPathPoints;
        }
        // For a path other than a polyline, a left press that misses the points is consumed too,
        // but starts no drag.
        return true;
    }

    if (FPreviewBounds.IsEmpty() || AButton != TEditorMouseButton::embLeft) return false;
    TTextTransformDragKind kind =
        HitTestTextTransformHandle(PreviewScreenBounds(APixelWidth, APixelHeight), {AX, AY}, TextHandleTolerance);
    // Outside raster placement the text can be moved but not resized.
    if (!raster && kind != TTextTransformDragKind::ttdkMove) kind = TTextTransformDragKind::ttdkNone;
    FTransformDragKind = kind;
    if (kind == TTextTransformDragKind::ttdkNone) return false;
    // A move uses the start pixel and the anchor; a resize uses the bounds and the options. They
    // stay fixed until the next press on a handle.
    FTransformDragStart = ScreenToPixel(AX, AY, APixelWidth, APixelHeight);
    FTransformDragAnchor = FSession.Anchor();
    FTransformDragBounds = FPreviewBounds;
    FTransformDragOptions = options;
    return true;
}

bool TTextToolFeatureCoordinator::HandleTransformMouseMove(TShiftState AShift, int AX, int AY, int APixelWidth,
                                                           int APixelHeight)
{
    if (!FPathDragActive && FTransformDragKind == TTextTransformDragKind::ttdkNone) return false;
    const TPoint pixel = ScreenToPixel(AX, AY, APixelWidth, APixelHeight);
    if (FPathDragActive) {
        DragPathPoint(pixel);
    } else if (FTransformDragKind == TTextTransformDragKind::ttdkMove) {
        // The whole distance since the press is added to the first anchor: pressed at 10 and now
        // at 14, an anchor of 30 becomes 34.
        const TPoint anchor{FTransformDragAnchor.X + pixel.X - FTransformDragStart.X,
                            FTransformDragAnchor.Y + pixel.Y - FTransformDragStart.Y};
        // SetAnchorAtPixel snaps to the character cell and, if the anchor changed, rebuilds the
        // preview and updates the status itself, so the shared steps below are skipped.
        if (FSession.Options().PlacementMode != TTextPlacementMode::tpmRaster) {
            SetAnchorAtPixel(anchor);
            return true;
        }
        FSession.SetAnchor(anchor);
        SetKeyboardCursor(anchor);
    } else {
        // Both axes keep the same factor unless Ctrl is held.
        ApplyResizeDrag(pixel, !AShift.Contains(TShiftStateItem::ssCtrl));
    }
    RebuildPreview();
    if (FUi.UpdateStatus) FUi.UpdateStatus();
    return true;
}

bool TTextToolFeatureCoordinator::HandleTransformMouseUp(TEditorMouseButton AButton)
{
    // Releasing another button leaves a running drag alone.
    if (AButton != TEditorMouseButton::embLeft ||
        (!FPathDragActive && FTransformDragKind == TTextTransformDragKind::ttdkNone))
        return false;
    FPathDragActive = false;
    FPathDragIndex = -1;
    FPathDragPoints.clear();
    FTransformDragKind = TTextTransformDragKind::ttdkNone;
    if (FWindow) FWindow->RefreshTransformFromSession();
    return true;
}

void TTextToolFeatureCoordinator::DragPathPoint(TPoint APixel)
{
    // The index must fit both the live points and the copy from the press, as both are read with
    // it.
    if (!FPathDragActive || FPathDragIndex < 0 || FPathDragIndex >= static_cast<int>(FPathPoints.size()) ||
        FPathDragIndex >= static_cast<int>(FPathDragPoints.size()))
        return;
    const auto index = static_cast<std::size_t>(FPathDragIndex);
    const TPoint start = FPathDragPoints[index];
    TPoint p{start.X + APixel.X - FPathDragStart.X, start.Y + APixel.Y - FPathDragStart.Y};
    // In an ellipse, point 0 is the centre, point 1 sets the horizontal radius and point 2 the
    // vertical one.
    const bool ellipse = FPathMode == TTextPathMode::tpthEllipse && FPathPoints.size() > 2;
    // A radius handle stays on its axis through the centre.
    if (ellipse && index == 1) p.Y = FPathPoints[0].Y;
    if (ellipse && index == 2) p.X = FPathPoints[0].X;
    // Mouse moves within the same image pixel end here, so the revision goes up when a point
    // really changes place.
    if (p == FPathPoints[index]) return;
    if (ellipse && index == 0) {
        const TPoint delta{p.X - start.X, p.Y - start.Y};
        // Moving the centre shifts the other points by the same distance, which keeps the radii.
        for (std::size_t k = 0; k < FPathPoints.size() && k < FPathDragPoints.size(); ++k)
            FPathPoints[k] = {FPathDragPoints[k].X + delta.X, FPathDragPoints[k].Y + delta.Y};
    } else {
        FPathPoints[index] = p;
    }
    ++FPathRevision;
}

// The pointer gives a wanted size, its ratio to the starting size gives the scale factors, and the
// text measured at the new scale is then placed so that the side opposite the handle stays put.
void TTextToolFeatureCoordinator::ApplyResizeDrag(TPoint APixel, bool AUniform)
{
    const TRect b = FTransformDragBounds;
    const TTextTransformDragKind kind = FTransformDragKind;
    const bool horizontal = LeftEdge(kind) || RightEdge(kind);
    const bool vertical = TopEdge(kind) || BottomEdge(kind);
    int w = b.Width();
    int h = b.Height();
    // A pointer dragged past the opposite side gives a size of 1, never zero or less. With left 10
    // and right 50, pulling the left side to 20 gives a width of 30 and a factor of 0.75.
    if (LeftEdge(kind)) w = std::max(b.Right - APixel.X, 1);
    if (RightEdge(kind)) w = std::max(APixel.X - b.Left, 1);
    if (TopEdge(kind)) h = std::max(b.Bottom - APixel.Y, 1);
    if (BottomEdge(kind)) h = std::max(APixel.Y - b.Top, 1);
    const double fx = double(w) / std::max(b.Width(), 1);
    const double fy = double(h) / std::max(b.Height(), 1);

    TTextPlacementOptions options = FTransformDragOptions;
    const std::int32_t sx = options.ScaleXPermille;
    const std::int32_t sy = options.ScaleYPermille;
    if (AUniform) {
        // A corner follows the axis that changed more: fx 1.1 and fy 0.7 give 0.7 for both scales.
        // A side uses the factor of its own axis.
        double f = fy;
        if (horizontal && vertical)
            f = std::abs(fy - 1) > std::abs(fx - 1) ? fy : fx;
        else if (horizontal)
            f = fx;
        options.ScaleXPermille = ScaledPermille(f, sx);
        options.ScaleYPermille = ScaledPermille(f, sy);
    } else {
        // After a quarter turn the text's own width runs down the frame, so the vertical factor
        // belongs to ScaleX and the horizontal one to ScaleY.
        const bool swapped =
            options.Rotation == TTextRotation::trClockwise90 || options.Rotation == TTextRotation::trClockwise270;
        const double factorX = swapped ? (vertical ? fy : 1.0) : (horizontal ? fx : 1.0);
        const double factorY = swapped ? (horizontal ? fx : 1.0) : (vertical ? fy : 1.0);
        options.ScaleXPermille = ScaledPermille(factorX, sx);
        options.ScaleYPermille = ScaledPermille(factorY, sy);
    }

    // Measured again because rounding and the scale limits can make the text differ from the size
    // the pointer asked for.
    const TTextSize size = TransformedTextSize(FBaseBounds.Width(), FBaseBounds.Height(), options);
    // Pulling the left side pins the right one: right 50 and a new width of 30 give left 20. An
    // axis that is not pulled stays centred, so a height going from 40 to 20 moves the top down by
    // 10.
    const int left = LeftEdge(kind) ? b.Right - size.Width : RightEdge(kind) ? b.Left : b.Left + (b.Width() - size.Width) / 2;
    const int top = TopEdge(kind) ? b.Bottom - size.Height
                    : BottomEdge(kind) ? b.Top
                                       : b.Top + (b.Height() - size.Height) / 2;
    const TPoint anchor = TextAnchorFromOrigin({left, top}, size.Width, size.Height, options);
    FSession.SetOptions(options);
    FSession.SetAnchor(anchor);
    SetKeyboardCursor(anchor);
}

// The cursor is set on every path; false means the pointer is on neither a handle nor the text,
// and the cursor is then the cross.
bool TTextToolFeatureCoordinator::TransformCursorAtMouse(int AX, int AY, TTextToolCursor& ACursor, int APixelWidth,
                                                         int APixelHeight) const
{
    const TPoint pixel = ScreenToPixel(AX, AY, APixelWidth, APixelHeight);
    auto overText = [&] {
        std::int32_t offset = 0;
        if (FEditingLayout.ContainsPoint(pixel) || FEditingLayout.HitTest(pixel, offset, 2)) {
            ACursor = TTextToolCursor::ttcIBeam;
            return true;
        }
        ACursor = TTextToolCursor::ttcCross;
        return false;
    };
    const TTextPlacementOptions options = FSession.Options();
    if (options.PathMode != TTextPathMode::tpthNone) {
        if (PathPointAtPixel(pixel, APixelWidth, APixelHeight) >= 0) {
            ACursor = TTextToolCursor::ttcSizeAll;
            return true;
        }
        return overText();
    }
    // During a drag the kind from the press is kept, so the cursor holds its shape even when the
    // pointer leaves the handle.
    TTextTransformDragKind kind = FTransformDragKind;
    if (kind == TTextTransformDragKind::ttdkNone && !FPreviewBounds.IsEmpty())
        kind = HitTestTextTransformHandle(PreviewScreenBounds(APixelWidth, APixelHeight), {AX, AY},
                                          TextHandleTolerance);
    if (options.PlacementMode != TTextPlacementMode::tpmRaster && kind != TTextTransformDragKind::ttdkMove)
        kind = TTextTransformDragKind::ttdkNone;
    switch (kind) {
    case TTextTransformDragKind::ttdkMove:
        ACursor = TTextToolCursor::ttcSizeAll;
        return true;
    case TTextTransformDragKind::ttdkResizeLeft:
    case TTextTransformDragKind::ttdkResizeRight:
        ACursor = TTextToolCursor::ttcSizeWE;
        return true;
    case TTextTransformDragKind::ttdkResizeTop:
    case TTextTransformDragKind::ttdkResizeBottom:
        ACursor = TTextToolCursor::ttcSizeNS;
        return true;
    case TTextTransformDragKind::ttdkResizeTopLeft:
    case TTextTransformDragKind::ttdkResizeBottomRight:
        ACursor = TTextToolCursor::ttcSizeNWSE;
        return true;
    case TTextTransformDragKind::ttdkResizeTopRight:
    case TTextTransformDragKind::ttdkResizeBottomLeft:
        ACursor = TTextToolCursor::ttcSizeNESW;
        return true;
    case TTextTransformDragKind::ttdkNone:
        break;
    }
    return overText();
}

} // namespace orvik
