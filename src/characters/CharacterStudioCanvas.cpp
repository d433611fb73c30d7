/*
 * Turns pointer positions and clip rectangles into canvas pixels and back, and applies drawing
 * tools to the edit document. Screen positions start after a fixed margin that does not grow with
 * the zoom, so each conversion takes it off before scaling or adds it afterwards. The brush and
 * the shapes write through PlotCharacterPixel, while the flood fill makes the same mapped test
 * itself before it queues a pixel. No state is kept here: the wheel remainder and the cursor
 * position belong to the caller.
 */
#include "characters/CharacterStudioCanvas.h"

#include "model/AtariGraphicsModes.h"
#include "model/DrawingTools.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <vector>

namespace orvik {

// The height follows the zoom and the width adds the mode's aspect: zoom 24 with aspect 2 gives
// pixels 48 wide and 24 high. Both sizes are at least 1, which the divisions in PixelAt and
// PixelRange depend on.
TCharacterStudioGeometry TCharacterStudioGeometry::Of(const TCharacterEditDocument& ADocument, int AZoom,
                                                      bool AProportionalPixels)
{
    TCharacterStudioGeometry g;
    g.PixelHeight = std::max(AZoom, 1);
    const int aspect = GetAtariGraphicsModeInfo(ADocument.GraphicsMode()).PixelAspectX;
    g.PixelWidth = AProportionalPixels ? g.PixelHeight : g.PixelHeight * std::max(aspect, 1);
    g.CanvasWidth = ADocument.CanvasWidth();
    g.CanvasHeight = ADocument.CanvasHeight();
    return g;
}

TRect TCharacterStudioGeometry::PixelRect(int AX, int AY) const { return ScreenRect({AX, AY, AX + 1, AY + 1}); }

// Edges are scaled, not sizes, so neighbouring pixels share an edge without a gap. At 24 wide,
// pixel 0 covers 12 to 36 and pixel 1 starts at 36.
TRect TCharacterStudioGeometry::ScreenRect(const TRect& APixels) const
{
    const int m = CharacterStudioCanvasMargin;
    return {m + APixels.Left * PixelWidth, m + APixels.Top * PixelHeight, m + APixels.Right * PixelWidth,
            m + APixels.Bottom * PixelHeight};
}

bool TCharacterStudioGeometry::PixelAt(int AX, int AY, TPoint& APixel) const
{
    const int m = CharacterStudioCanvasMargin;
    // Must come before the division, which rounds toward zero: at width 24 a point at 0 would give
    // -12 / 24 = 0 and pass as the first column.
    if (AX < m || AY < m) return false;
    APixel = {(AX - m) / PixelWidth, (AY - m) / PixelHeight};
    return APixel.X < CanvasWidth && APixel.Y < CanvasHeight;
}

// The near edges round down and the far edges round up, so a pixel touched in part is included. At
// width 24 an edge at 37 gives 1 as Left and 2 as Right, while a Right of exactly 36 gives 1.
// Edges inside the margin are first moved to its end.
TRect TCharacterStudioGeometry::PixelRange(const TRect& AClip) const
{
    const int m = CharacterStudioCanvasMargin;
    const auto from = [m](int AEdge, int ASize, int ACount) {
        return std::clamp((std::max(AEdge, m) - m) / ASize, 0, ACount);
    };
    const auto to = [m](int AEdge, int ASize, int ACount) {
        return std::clamp((std::max(AEdge, m) + ASize - m - 1) / ASize, 0, ACount);
    };
    return {from(AClip.Left, PixelWidth, CanvasWidth), from(AClip.Top, PixelHeight, CanvasHeight),
            to(AClip.Right, PixelWidth, CanvasWidth), to(AClip.Bottom, PixelHeight, CanvasHeight)};
}

void PlotCharacterPixel(TCharacterEditDocument& ADocument, int AX, int AY, int AValue)
{
    if (ADocument.IsPixelMapped(AX, AY)) ADocument.SetPixel(AX, AY, AValue);
}

// Paints a square of 3 by 3 pixels around the point. At the canvas edge it passes on positions
// such as -1 and relies on the mapped test to drop them.
void PlotCharacterBrush(TCharacterEditDocument& ADocument, int AX, int AY, int AValue)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) PlotCharacterPixel(ADocument, AX + dx, AY + dy, AValue);
}

void FloodFillCharacterCanvas(TCharacterEditDocument& ADocument, const TPoint& APixel, int AValue)
{
    if (!ADocument.IsPixelMapped(APixel.X, APixel.Y)) return;
    const int target = ADocument.PixelAt(APixel.X, APixel.Y);
    if (target == AValue) return;
    const int width = ADocument.CanvasWidth(), height = ADocument.CanvasHeight();
    std::vector<bool> visited(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), false);
    std::vector<TPoint> queue;
    // Pixels are marked when queued, not when painted, so each enters at most once and this
    // reserve is enough for the whole fill.
    queue.reserve(visited.size());
    const auto enqueue = [&](int AX, int AY) {
        if (AX < 0 || AY < 0 || AX >= width || AY >= height) return;
        const std::size_t k = static_cast<std::size_t>(AY) * static_cast<std::size_t>(width) + static_cast<std::size_t>(AX);
        if (visited[k] || !ADocument.IsPixelMapped(AX, AY) || ADocument.PixelAt(AX, AY) != target) return;
        visited[k] = true;
        queue.push_back({AX, AY});
    };
    enqueue(APixel.X, APixel.Y);
    // The queue grows while it is walked, so the loop reads its size again on each pass. The
    // neighbours are compared with the value read before the first write.
    for (std::size_t head = 0; head < queue.size(); ++head) {
        const TPoint p = queue[head];
        ADocument.SetPixel(p.X, p.Y, AValue);
        enqueue(p.X - 1, p.Y);
        enqueue(p.X + 1, p.Y);
        enqueue(p.X, p.Y - 1);
        enqueue(p.X, p.Y + 1);
    }
}

void DrawCharacterShape(TCharacterEditDocument& ADocument, TCharacterStudioTool ATool, const TPoint& AStart,
                        const TPoint& AEnd, bool AFilled, int AValue)
{
    const TPlotProc plot = [&](std::int32_t AX, std::int32_t AY) { PlotCharacterPixel(ADocument, AX, AY, AValue); };
    switch (ATool) {
    case TCharacterStudioTool::cstLine: RasterizeLine(AStart.X, AStart.Y, AEnd.X, AEnd.Y, plot); break;
    case TCharacterStudioTool::cstRectangle: RasterizeRectangle(AStart.X, AStart.Y, AEnd.X, AEnd.Y, plot, AFilled); break;
    case TCharacterStudioTool::cstEllipse: RasterizeEllipse(AStart.X, AStart.Y, AEnd.X, AEnd.Y, plot, AFilled); break;
    default: break;
    }
}

bool FirstMappedCharacterPixel(const TCharacterEditDocument& ADocument, TPoint& APixel)
{
    for (int y = 0; y < ADocument.CanvasHeight(); ++y)
        for (int x = 0; x < ADocument.CanvasWidth(); ++x)
            if (ADocument.IsPixelMapped(x, y)) {
                APixel = {x, y};
                return true;
            }
    return false;
}

// Clamping makes the step stand still at the edge, and that ends the loop; a step of (0, 0) ends
// it at once. If pixels 8 to 15 of a 16-wide row are unmapped, moving right from 7 runs to 15 and
// then returns 7. A diagonal step that meets one edge goes on along it.
TPoint NextKeyboardCursorPixel(const TCharacterEditDocument& ADocument, const TPoint& AFrom, int ADx, int ADy)
{
    TPoint at = AFrom;
    for (;;) {
        const TPoint next{std::clamp(at.X + ADx, 0, std::max(ADocument.CanvasWidth() - 1, 0)),
                          std::clamp(at.Y + ADy, 0, std::max(ADocument.CanvasHeight() - 1, 0))};
        if (next == at) break;
        at = next;
        if (ADocument.IsPixelMapped(at.X, at.Y)) break;
    }
    return ADocument.IsPixelMapped(at.X, at.Y) ? at : AFrom;
}

int TakeWheelZoomSteps(int& ARemainder, int ADelta)
{
    // A reversed direction drops what was gathered the other way.
    if ((ARemainder > 0 && ADelta < 0) || (ARemainder < 0 && ADelta > 0)) ARemainder = 0;
    ARemainder += ADelta;
    // Division rounds toward zero, so the remainder keeps the direction of the wheel. A remainder
    // of 100 plus 50 gives one step and leaves 30; -250 from zero gives -2 steps and leaves -10.
    const int steps = ARemainder / CharacterStudioWheelUnit;
    ARemainder -= steps * CharacterStudioWheelUnit;
    return steps;
}

// Only the part after the margin is scaled. Canvas position 252 going from pixel size 16 to 24
// moves to 12 + 240 * 24 / 16 = 372; seen at viewport position 100, that asks for scroll position
// 272.
int ZoomAnchoredScrollPosition(int ACanvasPos, int AOldPixel, int ANewPixel, int AViewportPos, int ARange)
{
    const int m = CharacterStudioCanvasMargin;
    const double anchored =
        m + static_cast<double>(ANewPixel) * (ACanvasPos - m) / static_cast<double>(std::max(AOldPixel, 1)) - AViewportPos;
    return static_cast<int>(std::clamp<std::int64_t>(RoundHalfEven(anchored), 0, std::max(ARange, 0)));
}

} // namespace orvik
