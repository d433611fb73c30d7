/*
 * Maps HPOS values and image lines to canvas pixels and back, and paints the path, block move and
 * drag overlays from values its callers supply. PathPointCanvasPosition serves both the hit test
 * and the drawn key points, so a handle and its clickable area share one centre. For a block move,
 * BuildPmgMoveOverlayRects first turns set bits into canvas rectangles, which PaintPmgMoveOverlay
 * later hatches and frames. Painting that changes pen or brush here runs under a
 * TCanvasStateGuard.
 */
#include "dli_pmg/PmgCanvasOverlay.h"

#include "canvas/Canvas.h"
#include "canvas/ToolPreviews.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cstdlib>

namespace orvik {

namespace pmg_canvas_overlay_cpp {

constexpr TColor Yellow = RGBToColor(255, 255, 0);
constexpr TColor Aqua = RGBToColor(0, 255, 255);
// Spacing of the hatch lines over a moved block.
constexpr int HatchStep = 6;

// Relies on the HPOS registers standing first in TDliPmgRegister; a value inserted before
// dprHPOSM3 would be taken for a horizontal position.
bool IsHposTrack(const TDliAutomationTrack& ATrack)
{
    return ATrack.Target().Kind == TDliAutomationTargetKind::datPmgRegister &&
           static_cast<int>(ATrack.Target().PmgRegister) <= static_cast<int>(TDliPmgRegister::dprHPOSM3);
}

int CanvasXOfHpos(int AHpos, const TAtariScreenGeometry& AGeometry, int APixelWidth, int AAspectX)
{
    // Divides by AAspectX, so callers pass at least 1. Multiplying first keeps fractions of a
    // pixel: width 3, aspect 2 and sub-pixel 5 give x 7.
    return static_cast<int>(std::int64_t(APixelWidth) * PmgHposToHiresX(AHpos, AGeometry, AAspectX) / AAspectX);
}

int CanvasYOfLine(int ALine, const TAtariScreenGeometry& AGeometry, int APixelHeight)
{
    return APixelHeight * (ALine + AGeometry.OverscanTop) + APixelHeight / 2;
}

// A diagonal cross hatch in the brush colour with the picture showing between its lines, fixed to
// the canvas so that neighbouring rectangles join up.
void HatchRect(TCanvas& ACanvas, const TRect& ARect)
{
    // Clipping first keeps the pixel loop to the visible part, which matters for large zoomed
    // rectangles.
    TRect area = ARect;
    const TRect clip = ACanvas.ClipRect();
    area.Left = std::max(area.Left, clip.Left);
    area.Top = std::max(area.Top, clip.Top);
    area.Right = std::min(area.Right, clip.Right);
    area.Bottom = std::min(area.Bottom, clip.Bottom);
    for (int y = area.Top; y < area.Bottom; ++y)
        for (int x = area.Left; x < area.Right; ++x)
            if (PositiveModulo(x + y, HatchStep) == 0 || PositiveModulo(x - y, HatchStep) == 0)
                ACanvas.SetPixel(x, y, ACanvas.Brush.Color);
}

} // namespace pmg_canvas_overlay_cpp

using namespace pmg_canvas_overlay_cpp;

TPoint PathPointCanvasPosition(const TDliAutomationTrack* ATrack, int AIndex, const TAtariScreenGeometry& AGeometry,
                               int APixelHeight, int APixelWidth, int AAspectX)
{
    if (ATrack == nullptr || AIndex < 0 || AIndex >= ATrack->Count()) return PathPointNowhere;
    const int aspect = std::max(AAspectX, 1);
    const TDliAutomationKeyPoint& point = ATrack->GetPoint(AIndex);
    return {CanvasXOfHpos(point.Value, AGeometry, APixelWidth, aspect),
            CanvasYOfLine(point.Line, AGeometry, APixelHeight)};
}

int FindPathPointAt(const TDliAutomationTrack* ATrack, int X, int Y, int AReach, int APixelHeight, int APixelWidth,
                    int AAspectX, const TAtariScreenGeometry& AGeometry)
{
    if (ATrack == nullptr) return -1;
    const int reach = std::max(AReach, 0);
    for (int i = 0; i < ATrack->Count(); ++i) {
        const TPoint p = PathPointCanvasPosition(ATrack, i, AGeometry, APixelHeight, APixelWidth, AAspectX);
        // The larger axis distance makes the hit area a square: with reach 5, a point at (100, 40)
        // is hit from (105, 45) but not from (106, 40). Where points overlap, the lowest index
        // wins.
        if (std::max(std::abs(p.X - X), std::abs(p.Y - Y)) <= reach) return i;
    }
    return -1;
}

bool PathValueAtCanvasPoint(int X, int Y, const TAtariScreenGeometry& AGeometry, int& AValue, int& ALine,
                            int AImageHeight, int APixelHeight, int APixelWidth, int AAspectX)
{
    AValue = 0;
    ALine = 0;
    if (APixelWidth <= 0 || APixelHeight <= 0 || AImageHeight <= 0) return false;
    const int aspect = std::max(AAspectX, 1);
    ALine = std::clamp(Y / APixelHeight - int(AGeometry.OverscanTop), 0, AImageHeight - 1);
    const std::int64_t sub = RoundHalfEven(double(X) * aspect / APixelWidth);
    // One HPOS step is two sub-pixels, counted from the left edge of the playfield. At aspect 2,
    // pixel width 4 and no left overscan, x 41 gives 20.5, rounded to the even 20, so the value
    // lies 10 above PlayfieldLeftHpos.
    const std::int64_t value =
        RoundHalfEven(double(sub - std::int64_t(aspect) * AGeometry.OverscanLeft) / 2) +
        PlayfieldLeftHpos(AGeometry.WidthMode);
    AValue = static_cast<int>(std::clamp<std::int64_t>(value, 0, 255));
    return true;
}

TRect HposSegmentCanvasRect(int AHPos, int ATopRow, int ABottomRow, int APixelHeight, int APixelWidth, int AAspectX,
                            const TAtariScreenGeometry& AGeometry, int ASubWidth)
{
    const int aspect = std::max(AAspectX, 1);
    const std::int64_t sub = PmgHposToHiresX(AHPos, AGeometry, aspect);
    const std::int64_t width = std::max(ASubWidth, 0);
    TRect r;
    r.Left = static_cast<int>(APixelWidth * sub / aspect);
    r.Top = ATopRow * APixelHeight;
    // Right rounds up where left rounds down: aspect 2, pixel width 3 and sub-pixels 5..9 give x
    // 7..14.
    r.Right = static_cast<int>((aspect + APixelWidth * (sub + width) - 1) / aspect);
    r.Bottom = ABottomRow * APixelHeight;
    if (r.Left >= r.Right) r.Right = r.Left + 1;
    return r;
}

TCanvasRectArray BuildPmgMoveOverlayRects(std::span<const std::uint8_t> ABits, int AWidth, int AHeight,
                                          const TPmgNativeRectMapper& AMapper, int ABitLeft, int ALineTop,
                                          int APixelHeight, int APixelWidth)
{
    TCanvasRectArray rects;
    if (AWidth <= 0 || AHeight <= 0 || APixelWidth <= 0 || APixelHeight <= 0 || !AMapper) return rects;
    for (int i = 0; i < AHeight; ++i)
        for (int j = 0; j < AWidth; ++j) {
            const std::size_t index = std::size_t(j) + std::size_t(i) * std::size_t(AWidth);
            if (index >= ABits.size() || ABits[index] == 0) continue;
            // Asks the mapper bit by bit, so lines can lie at different positions; a bit mapped to
            // an empty rectangle is dropped below.
            TRect r = AMapper(ABitLeft + j, ABitLeft + j + 1, ALineTop + i, ALineTop + i + 1);
            r = {r.Left * APixelWidth, r.Top * APixelHeight, r.Right * APixelWidth, r.Bottom * APixelHeight};
            if (!r.IsEmpty()) rects.push_back(r);
        }
    return rects;
}

void PaintPmgMoveOverlay(const TPmgMoveOverlayPresentation& APresentation)
{
    const TPmgMoveOverlayPresentation& p = APresentation;
    if (p.Canvas == nullptr) return;
    TCanvas& canvas = *p.Canvas;
    {
        const TCanvasStateGuard guard(canvas);
        // HatchRect takes its colour from the brush, so the colour is set although the clear style
        // leaves the rectangles unfilled.
        canvas.Brush = {p.Color, TBrushStyle::bsClear};
        canvas.Pen = {p.Color, 1, TPenStyle::psSolid};
        for (const TRect& r : p.BitRects) {
            HatchRect(canvas, r);
            canvas.Rectangle(r);
        }
    }
    PaintDashedPixelRect(canvas, p.SelectionRect, p.PixelWidth, p.PixelHeight, p.Color);
}

void PaintHposDragOutline(TCanvas* ACanvas, const TRect& ARect, TColor AColor)
{
    if (ACanvas == nullptr) return;
    const TCanvasStateGuard guard(*ACanvas);
    ACanvas->Brush.Style = TBrushStyle::bsClear;
    ACanvas->Pen = {AColor, 2, TPenStyle::psDash};
    ACanvas->Rectangle(ARect);
}

void PaintDliPathEditor(const TDliPathOverlayPresentation& APresentation)
{
    const TDliPathOverlayPresentation& p = APresentation;
    if (p.Canvas == nullptr || p.Automation == nullptr || p.SelectedTrack == nullptr) return;
    TCanvas& canvas = *p.Canvas;
    const TCanvasStateGuard guard(canvas);
    const int aspect = std::max(p.AspectX, 1);
    const TDliAutomation& automation = *p.Automation;
    canvas.Brush.Style = TBrushStyle::bsClear;
    std::vector<TPoint> curve;
    for (int t = 0; t < automation.TrackCount(); ++t) {
        const TDliAutomationTrack& track = automation.GetTrack(t);
        if (!IsHposTrack(track)) continue;
        // Compares addresses: SelectedTrack must point into this same automation, as an equal copy
        // would be drawn as unselected.
        canvas.Pen = &track == p.SelectedTrack ? TCanvasPen{Yellow, 2, TPenStyle::psSolid}
                                               : TCanvasPen{Aqua, 1, TPenStyle::psDot};
        curve.clear();
        for (int line = automation.StartLine(); line <= automation.EndLine(); ++line) {
            std::uint8_t value = 0;
            // A line without a value adds no point, so the polyline runs straight across the gap.
            if (!track.Evaluate(automation.EvaluationLine(line), automation.Interpolation(), value)) continue;
            curve.push_back({CanvasXOfHpos(value, p.Geometry, p.PixelWidth, aspect),
                             CanvasYOfLine(line, p.Geometry, p.PixelHeight)});
        }
        if (curve.size() > 1) canvas.Polyline(curve);
    }
    canvas.Pen.Style = TPenStyle::psSolid;
    canvas.Pen.Width = 2;
    for (int i = 0; i < p.SelectedTrack->Count(); ++i) {
        const TPoint c =
            PathPointCanvasPosition(p.SelectedTrack, i, p.Geometry, p.PixelHeight, p.PixelWidth, aspect);
        canvas.Brush = {i == p.SelectedPointIndex ? Aqua : Yellow, TBrushStyle::bsSolid};
        // With exclusive right and bottom edges this is 11 pixels square around the centre: x 100
        // spans 95..105. Drawn after the curves, the handles stay on top.
        canvas.Rectangle({c.X - 5, c.Y - 5, c.X + 6, c.Y + 6});
        canvas.Brush.Style = TBrushStyle::bsClear;
    }
}

} // namespace orvik
