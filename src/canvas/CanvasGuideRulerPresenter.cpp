/*
 * Draws the two guide rulers beside the canvas and the corner square between them. A ruler is
 * painted in layers: background, ticks of the clipped stretch, border line, then guide markers, so
 * a marker covers what lies under it. Tick and guide positions become ruler coordinates through
 * the axis metrics, and adding ContentOrigin turns those into client coordinates. The orientation
 * only swaps which client axis is used.
 */
#include "canvas/CanvasGuideRulerPresenter.h"

#include "canvas/Canvas.h"
#include "model/CanvasGuides.h"

#include <algorithm>
#include <climits>
#include <string>

namespace orvik {

namespace canvas_guide_ruler_presenter_cpp {

// A filled triangle pointing at the canvas, drawn as one line of pixels per row or column.
void PaintMarker(TCanvas& ACanvas, const TRect& AClient, bool AHorizontal, std::int32_t AM, std::int32_t ASize,
                 TColor AColor)
{
    ACanvas.Brush = {AColor, TBrushStyle::bsSolid};
    const std::int32_t half = ASize / 2;
    // For size 5, half is 2 and the integer division gives spreads 0, 0, 1, 1, 2, so the lines are
    // 1, 1, 3, 3 and 5 pixels wide.
    for (std::int32_t step = 0; step < ASize; ++step) {
        // step 0 is the tip at the canvas edge, ASize - 1 the base of width 2 * half + 1.
        const std::int32_t spread = ASize > 1 ? half * step / (ASize - 1) : 0;
        if (AHorizontal) {
            // Bottom is exclusive, so the tip sits on the last row, over the border line, and the
            // base grows away from the canvas.
            const std::int32_t y = AClient.Bottom - 1 - step;
            ACanvas.FillRect({AM - spread, y, AM + spread + 1, y + 1});
        } else {
            const std::int32_t x = AClient.Right - 1 - step;
            ACanvas.FillRect({x, AM - spread, x + 1, AM + spread + 1});
        }
    }
}

} // namespace canvas_guide_ruler_presenter_cpp

using namespace canvas_guide_ruler_presenter_cpp;

void PaintGuideRulerCorner(TCanvas* ACanvas, const TRect& ARect, TColor AFillColor, TColor ABorderColor)
{
    if (ACanvas == nullptr) return;
    TCanvasStateGuard guard(*ACanvas);
    ACanvas->Brush = {AFillColor, TBrushStyle::bsSolid};
    ACanvas->FillRect(ARect);
    ACanvas->Brush = {ABorderColor, TBrushStyle::bsSolid};
    ACanvas->FillRect({ARect.Right - 1, ARect.Top, ARect.Right, ARect.Bottom});
    ACanvas->FillRect({ARect.Left, ARect.Bottom - 1, ARect.Right, ARect.Bottom});
}

void PaintCanvasGuideRuler(const TCanvasGuideRulerPresentation& P)
{
    if (P.Canvas == nullptr) return;
    TCanvas& canvas = *P.Canvas;
    TCanvasStateGuard guard(canvas);
    const TRect& client = P.ClientRect;
    const bool horizontal = P.Orientation == TCanvasGuideRulerOrientation::cgroHorizontal;
    canvas.Brush = {P.BackgroundColor, TBrushStyle::bsSolid};
    canvas.FillRect(client);
    canvas.Font = {P.FontName, 7, false};
    canvas.FontColor = P.TextColor;
    canvas.Pen = {P.BorderColor, 1, TPenStyle::psSolid};

    // The floor of 24 also covers the default of 0. At 4 screen pixels per picture pixel, steps of
    // 5 give only 20, so the major step becomes 10.
    const TCanvasGuideRulerSteps steps = CanvasGuideRulerSteps(P.Axis.PixelScale, std::max(P.MinimumMajorPixels, 24));
    const std::int64_t leading = horizontal ? P.ClipRect.Left : P.ClipRect.Top;
    const std::int64_t trailing = horizontal ? P.ClipRect.Right : P.ClipRect.Bottom;
    // The clip is moved into ruler coordinates in 64 bits: a clip of 50 to 150 with origin 20 asks
    // for ticks from 30 up to 130. A clip that ends before the origin leaves an empty range.
    const auto from = static_cast<std::int32_t>(std::clamp<std::int64_t>(leading - P.ContentOrigin, 0, INT32_MAX));
    const auto to = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(std::min<std::int64_t>(P.Axis.CanvasExtent, trailing - P.ContentOrigin), INT32_MIN,
                                 INT32_MAX));
    for (const TCanvasGuideTick& tick : BuildCanvasGuideTicks(P.Axis, steps, from, to)) {
        const std::int32_t t = tick.Coordinate + P.ContentOrigin;
        const std::int32_t length = tick.Major ? 9 : 5;
        canvas.Brush.Style = TBrushStyle::bsClear;
        if (horizontal) {
            canvas.Line(t, client.Bottom - length, t, client.Bottom);
            if (tick.Major) canvas.TextOut(t + 2, client.Top + 1, std::to_string(tick.Position));
        } else {
            canvas.Line(client.Right - length, t, client.Right, t);
            if (tick.Major) canvas.TextOut(client.Left + 1, t + 1, std::to_string(tick.Position));
        }
    }
    if (horizontal)
        canvas.Line(client.Left, client.Bottom - 1, client.Right, client.Bottom - 1);
    else
        canvas.Line(client.Right - 1, client.Top, client.Right - 1, client.Bottom);

    if (P.Guides == nullptr || !P.Guides->Visible()) return;
    // A vertical guide has a fixed x, which is what the horizontal ruler measures, so each ruler
    // shows the guides of the opposite orientation.
    const TCanvasGuideOrientation shown =
        horizontal ? TCanvasGuideOrientation::cgoVertical : TCanvasGuideOrientation::cgoHorizontal;
    const std::int32_t size = std::max(P.MarkerSize, 5);
    for (int i = 0; i < P.Guides->Count(); ++i) {
        const TCanvasGuide& guide = P.Guides->Items(i);
        if (guide.Orientation() != shown) continue;
        const bool dragged = P.PreviewActive && guide.Id() == P.PreviewGuideId;
        const std::int32_t position = dragged ? P.PreviewPosition : guide.Position();
        // The conversion below clamps, so without this test a guide beyond the axis would appear
        // as a marker at its end.
        if (position < P.Axis.ModelMin || position > P.Axis.ModelMax) continue;
        const std::int64_t m = std::int64_t(CanvasGuideModelToScreen(position, P.Axis)) + P.ContentOrigin;
        const std::int64_t low = horizontal ? client.Left : client.Top;
        const std::int64_t high = horizontal ? client.Right : client.Bottom;
        // Checked while still 64 bits wide, so the narrowing casts below cannot change the value.
        if (m < low || m >= high) continue;
        const bool hot = dragged || guide.Id() == P.HoverGuideId;
        PaintMarker(canvas, client, horizontal, static_cast<std::int32_t>(m), size,
                    hot ? P.HotMarkerColor : P.MarkerColor);
        if (!dragged) continue;
        const std::string label = std::to_string(position);
        std::int32_t width = 0, height = 0;
        canvas.TextExtent(label, width, height);
        canvas.Brush = {P.BackgroundColor, TBrushStyle::bsSolid};
        if (horizontal) {
            // The label starts 6 pixels past the marker but stays inside: in a client of 0 to 200,
            // a 20 pixel label for a marker at 190 moves from 196 to 179. The inner max keeps the
            // upper bound from dropping below the lower one, which std::clamp requires.
            const std::int32_t x = std::clamp(static_cast<std::int32_t>(m) + 6, client.Left,
                                              std::max(client.Left, client.Right - width - 1));
            canvas.TextOut(x, client.Top + 1, label);
        } else {
            const std::int32_t y = std::clamp(static_cast<std::int32_t>(m) + 6, client.Top,
                                              std::max(client.Top, client.Bottom - height - 1));
            canvas.TextOut(client.Left + 1, y, label);
        }
    }
}

} // namespace orvik
