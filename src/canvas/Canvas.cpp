/*
 * Turns logical drawing calls into solid rectangles, pictures and text on an ICanvasSurface.
 * Fills, pixels and lines add the origin in 64 bits and meet in FillDevice, which cuts them to the
 * clip before the surface sees them; pictures and text bypass it and pass the clip on for the
 * surface to apply. Rectangle and Polyline draw through StyledLine, which carries one dash phase
 * from segment to segment. The clip is held in device pixels, so moving the origin leaves the
 * clipped area where it is.
 */
#include "canvas/Canvas.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace orvik::canvas_cpp {
namespace {

// On and off lengths of the dash patterns at pen width 1; wider pens stretch them.
struct TDashPattern {
    // On and off lengths alternate, starting with on; entries past Count are padding.
    std::array<std::int32_t, 4> Lengths{};
    int Count = 0;
};

// psSolid and psClear take the default, whose single length is what Solid() recognises.
TDashPattern PatternOf(TPenStyle AStyle)
{
    switch (AStyle) {
    case TPenStyle::psDot: return {{1, 1, 0, 0}, 2};
    case TPenStyle::psDash: return {{4, 2, 0, 0}, 2};
    case TPenStyle::psDashDot: return {{4, 2, 1, 2}, 4};
    default: return {{1, 0, 0, 0}, 1};
    }
}

// Tells whether a position along a line falls on a dash. With psDash at width 3 the lengths are 12
// and 6 and the period 18: position 13 passes the 12, leaves 1 within the 6, and index 1 is odd,
// so it is off.
class TDashWalker {
public:
    // AWidth must be at least 1: zero would give a period of 0, by which On divides. StyledLine
    // passes a width already raised to 1.
    TDashWalker(TPenStyle AStyle, std::int32_t AWidth) : FPattern(PatternOf(AStyle)), FScale(AWidth)
    {
        for (int i = 0; i < FPattern.Count; ++i) FPeriod += std::int64_t(FPattern.Lengths[static_cast<std::size_t>(i)]) * FScale;
    }
    bool Solid() const { return FPattern.Count == 1; }
    bool On(std::int64_t APosition) const
    {
        if (Solid()) return true;
        std::int64_t m = APosition % FPeriod;
        for (int i = 0; i < FPattern.Count; ++i) {
            const std::int64_t len = std::int64_t(FPattern.Lengths[static_cast<std::size_t>(i)]) * FScale;
            if (m < len) return i % 2 == 0;
            m -= len;
        }
        // The remainder is below the sum of the lengths, so the loop has returned before this
        // point.
        return false;
    }

private:
    TDashPattern FPattern;
    std::int64_t FScale;
    std::int64_t FPeriod = 0;
};

} // namespace
} // namespace orvik::canvas_cpp

namespace orvik {

TCanvas::TCanvas(ICanvasSurface& ASurface)
    : FSurface(ASurface), FClip{0, 0, ASurface.Width(), ASurface.Height()}
{
}

TCanvas::TCanvas(ICanvasSurface& ASurface, const TRect& ADeviceClip) : TCanvas(ASurface)
{
    // Intersecting with the whole-surface clip keeps an oversized repaint area from reaching past
    // the surface.
    FClip = FClip.Intersected({ADeviceClip.Left, ADeviceClip.Top, ADeviceClip.Right, ADeviceClip.Bottom});
}

void TCanvas::MoveOrigin(std::int32_t ADeltaX, std::int32_t ADeltaY)
{
    FOrigin.X += ADeltaX;
    FOrigin.Y += ADeltaY;
}

TRect TCanvas::ClipRect() const
{
    if (FClip.IsEmpty()) return {};
    return {FClip.Left - FOrigin.X, FClip.Top - FOrigin.Y, FClip.Right - FOrigin.X, FClip.Bottom - FOrigin.Y};
}

void TCanvas::IntersectClipRect(const TRect& ARect)
{
    // The clip can only shrink here; getting a larger one back takes RestoreState with an earlier
    // state.
    FClip = FClip.Intersected(
        {ARect.Left + FOrigin.X, ARect.Top + FOrigin.Y, ARect.Right + FOrigin.X, ARect.Bottom + FOrigin.Y});
}

// The values are matched by position, so their order must follow the fields of TCanvasState.
TCanvasState TCanvas::SaveState() const { return {Pen, Brush, FontColor, Font, FOrigin, FClip}; }

void TCanvas::RestoreState(const TCanvasState& AState)
{
    Pen = AState.Pen;
    Brush = AState.Brush;
    FontColor = AState.FontColor;
    Font = AState.Font;
    FOrigin = AState.Origin;
    FClip = AState.Clip;
}

void TCanvas::FillDevice(std::int64_t ALeft, std::int64_t ATop, std::int64_t ARight, std::int64_t ABottom, TColor AColor)
{
    const std::int64_t left = std::max<std::int64_t>(ALeft, FClip.Left);
    const std::int64_t top = std::max<std::int64_t>(ATop, FClip.Top);
    const std::int64_t right = std::min<std::int64_t>(ARight, FClip.Right);
    const std::int64_t bottom = std::min<std::int64_t>(ABottom, FClip.Bottom);
    // Edges are half-open, so equal ones cover nothing. Past this test all four values lie between
    // the clip's own edges, which makes the narrowing to 32 bits lossless.
    if (left >= right || top >= bottom) return;
    const TDeviceRect r{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                        static_cast<std::int32_t>(right), static_cast<std::int32_t>(bottom)};
    FSurface.FillRect(r, AColor);
}

void TCanvas::FillRect(const TRect& ARect)
{
    FillDevice(std::int64_t(ARect.Left) + FOrigin.X, std::int64_t(ARect.Top) + FOrigin.Y,
               std::int64_t(ARect.Right) + FOrigin.X, std::int64_t(ARect.Bottom) + FOrigin.Y, Brush.Color);
}

void TCanvas::SetPixel(std::int32_t AX, std::int32_t AY, TColor AColor)
{
    const std::int64_t x = std::int64_t(AX) + FOrigin.X;
    const std::int64_t y = std::int64_t(AY) + FOrigin.Y;
    FillDevice(x, y, x + 1, y + 1, AColor);
}

void TCanvas::Rectangle(const TRect& ARect)
{
    if (ARect.IsEmpty()) return;
    if (Brush.Style != TBrushStyle::bsClear) FillRect(ARect);
    if (Pen.Style == TPenStyle::psClear) return;
    // Right and Bottom are exclusive, hence the - 1. Each segment omits its end point and the next
    // one draws it, so corners are not doubled: a 4 x 3 rectangle takes 3 + 2 + 3 + 2 = 10 points,
    // exactly its border.
    const TPoint path[5] = {{ARect.Left, ARect.Top},
                            {ARect.Right - 1, ARect.Top},
                            {ARect.Right - 1, ARect.Bottom - 1},
                            {ARect.Left, ARect.Bottom - 1},
                            {ARect.Left, ARect.Top}};
    Polyline(path);
}

void TCanvas::Line(std::int32_t AX0, std::int32_t AY0, std::int32_t AX1, std::int32_t AY1)
{
    std::int64_t phase = 0;
    StyledLine(AX0, AY0, AX1, AY1, phase);
}

void TCanvas::Polyline(std::span<const TPoint> APoints)
{
    // One phase for the whole path lets dashes bend round corners instead of restarting; fewer
    // than two points draw nothing.
    std::int64_t phase = 0;
    for (std::size_t i = 1; i < APoints.size(); ++i)
        StyledLine(APoints[i - 1].X, APoints[i - 1].Y, APoints[i].X, APoints[i].Y, phase);
}

void TCanvas::StyledLine(std::int32_t AX0, std::int32_t AY0, std::int32_t AX1, std::int32_t AY1, std::int64_t& APhase)
{
    // A clear pen or a segment without length leaves APhase untouched.
    if (Pen.Style == TPenStyle::psClear || (AX0 == AX1 && AY0 == AY1)) return;
    const std::int64_t w = std::max(1, Pen.Width);
    // Rounds down, so even widths reach one pixel further back than forward: width 2 covers [p -
    // 1, p + 1), width 3 covers [p - 1, p + 2).
    const std::int64_t half = w / 2;
    const canvas_cpp::TDashWalker dash(Pen.Style, static_cast<std::int32_t>(w));
    const std::int64_t x0 = std::int64_t(AX0) + FOrigin.X, y0 = std::int64_t(AY0) + FOrigin.Y;
    const std::int64_t x1 = std::int64_t(AX1) + FOrigin.X, y1 = std::int64_t(AY1) + FOrigin.Y;
    const std::int64_t dx = x1 - x0, dy = y1 - y0;
    const std::int64_t n = std::max(std::llabs(dx), std::llabs(dy));
    const TColor colour = Pen.Color;

    if (dx == 0 || dy == 0) {
        // Axis-aligned: only the points whose pen square meets the clip are walked, in runs.
        const bool horizontal = dy == 0;
        const std::int64_t dir = (horizontal ? dx : dy) > 0 ? 1 : -1;
        const std::int64_t start = horizontal ? x0 : y0;
        const std::int64_t across = horizontal ? y0 : x0;
        const std::int64_t lo = horizontal ? FClip.Left : FClip.Top;
        const std::int64_t hi = horizontal ? FClip.Right : FClip.Bottom;
        // Point p is visible when [p - half, p - half + w) meets [lo, hi).
        const std::int64_t pMin = lo + half - w + 1, pMax = hi + half - 1;
        // k counts steps from the start, so a backward line swaps the bounds. With a clip of
        // 0..100 and width 3, pMin is -1 and pMax 100; a line running down from 110 is first
        // visible at k = 110 - 100 = 10.
        std::int64_t kFrom = dir > 0 ? pMin - start : start - pMax;
        std::int64_t kTo = dir > 0 ? pMax - start : start - pMin;
        kFrom = std::max<std::int64_t>(kFrom, 0);
        // Stopping at n - 1 leaves the end point out.
        kTo = std::min<std::int64_t>(kTo, n - 1);
        auto emit = [&](std::int64_t kA, std::int64_t kB) {
            const std::int64_t pA = start + dir * kA, pB = start + dir * kB;
            // The pen squares of neighbouring points overlap or touch, so one rectangle from the
            // lowest square to the highest covers the run.
            const std::int64_t a = std::min(pA, pB) - half, b = std::max(pA, pB) - half + w;
            if (horizontal) FillDevice(a, across - half, b, across - half + w, colour);
            else FillDevice(across - half, a, across - half + w, b, colour);
        };
        if (kFrom <= kTo && dash.Solid()) {
            emit(kFrom, kTo);
        } else if (kFrom <= kTo) {
            // -1 means no run is open; k itself is never negative.
            std::int64_t runStart = -1;
            for (std::int64_t k = kFrom; k <= kTo; ++k) {
                // Counted from the segment's true start, not from kFrom, so clipping does not
                // shift the dashes.
                const bool on = dash.On(APhase + k);
                if (on && runStart < 0) runStart = k;
                if (!on && runStart >= 0) {
                    emit(runStart, k - 1);
                    runStart = -1;
                }
            }
            // A dash may still be open where the visible part ends.
            if (runStart >= 0) emit(runStart, kTo);
        }
        // The full length counts even when nothing was visible, or later segments would start at
        // the wrong place in the pattern.
        APhase += n;
        return;
    }

    // Bresenham along the major axis.
    const std::int64_t sx = dx > 0 ? 1 : -1, sy = dy > 0 ? 1 : -1;
    const std::int64_t adx = std::llabs(dx), ady = std::llabs(dy);
    std::int64_t x = x0, y = y0;
    std::int64_t err = adx - ady;
    for (std::int64_t k = 0; k < n; ++k) {
        if (dash.On(APhase + k)) FillDevice(x - half, y - half, x - half + w, y - half + w, colour);
        // Both tests use the same e2, so one step can move in x and y together. For dx 5 and dy 2
        // the points are (0,0), (1,0), (2,1), (3,1), (4,2), with (5,2) left out.
        const std::int64_t e2 = 2 * err;
        if (e2 > -ady) {
            err -= ady;
            x += sx;
        }
        if (e2 < adx) {
            err += adx;
            y += sy;
        }
    }
    APhase += n;
}

void TCanvas::DrawPixels(const TRgbImage& ASource, std::int32_t AX, std::int32_t AY, std::int32_t AScaleX,
                         std::int32_t AScaleY)
{
    if (FClip.IsEmpty() || ASource.Width <= 0 || ASource.Height <= 0 || AScaleX < 1 || AScaleY < 1) return;
    FSurface.DrawPixels(ASource, AX + FOrigin.X, AY + FOrigin.Y, AScaleX, AScaleY, FClip);
}

void TCanvas::TextOut(std::int32_t AX, std::int32_t AY, std::string_view AText)
{
    if (FClip.IsEmpty() || AText.empty()) return;
    // Font is a public field whose changes go unnoticed, so it is set again before drawing, and
    // likewise before measuring.
    FSurface.SetFont(Font);
    FSurface.TextOut(AX + FOrigin.X, AY + FOrigin.Y, AText, FontColor, Brush.Style == TBrushStyle::bsClear, Brush.Color,
                     FClip);
}

void TCanvas::TextExtent(std::string_view AText, std::int32_t& AWidth, std::int32_t& AHeight) const
{
    FSurface.SetFont(Font);
    FSurface.TextExtent(AText, AWidth, AHeight);
}

void TRgbCanvasSurface::FillRect(const TDeviceRect& ARect, TColor AColor)
{
    // No clipping is done here: FillDevice has already kept the rectangle inside the clip, which
    // starts within the image.
    FillRgbRect(FImage.Pixels.data(), FImage.Width, ARect, ColorToRgbPixel(AColor));
}

void TRgbCanvasSurface::DrawPixels(const TRgbImage& ASource, std::int32_t ALeft, std::int32_t ATop,
                                   std::int32_t AScaleX, std::int32_t AScaleY, const TDeviceRect& AClip)
{
    BlitScaledRgb(FImage.Pixels.data(), FImage.Width, ASource, ALeft, ATop, AScaleX, AScaleY, AClip);
}

} // namespace orvik
