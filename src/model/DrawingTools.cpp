/*
 * Converts gestures into integer points: lines, rectangles, ellipses, brush stamps and spray
 * bursts. RasterizeShapeTool picks the shape routine, while the brush and spray functions are
 * called directly. The line walk also serves BrushLineCoverage, which collects its points and
 * places the brush shape on them. Coordinates arrive as 32-bit values, and differences or edges
 * that could pass that range are worked out in 64 bits. Apart from the random generator and the
 * buffers of BrushLineCoverage, nothing is remembered between calls.
 */
#include "model/DrawingTools.h"

#include "model/BrushDefinition.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

namespace orvik {

std::int64_t RoundHalfAwayFromZero(double value)
{
    // Add or subtract one half, then truncate: the exact rule the ellipse outlines are defined with.
    return value >= 0 ? Trunc(value + 0.5) : Trunc(value - 0.5);
}

double EllipseHalfChord(double t, double radius) { return radius * std::sqrt(std::max(0.0, 1.0 - t * t)); }

// Walks the line with one integer error term that serves all directions. From (0, 0) to (3, 1),
// err starts at 3 - 1 = 2 and the points are (0, 0), (1, 0), (2, 1), (3, 1).
void RasterizeLine(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, const TPlotProc& plot)
{
    if (!plot) return;
    // Widened before subtracting, since two 32-bit coordinates can lie further apart than 32 bits
    // hold.
    const std::int64_t dx = std::abs(static_cast<std::int64_t>(x1) - x0);
    const std::int64_t dy = -std::abs(static_cast<std::int64_t>(y1) - y0);
    const std::int32_t sx = x0 < x1 ? 1 : -1;
    const std::int32_t sy = y0 < y1 ? 1 : -1;
    std::int64_t err = dx + dy;
    std::int32_t x = x0;
    std::int32_t y = y0;
    for (;;) {
        plot(x, y);
        // Tested after plotting, so a line whose ends coincide still gives its one point.
        if (x == x1 && y == y1) return;
        // Taken once before either update: both tests must see the same error. When both pass, the
        // step is diagonal.
        const std::int64_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void RasterizeRectangle(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, const TPlotProc& plot,
                        bool filled)
{
    if (!plot) return;
    const std::int32_t left = std::min(x0, x1);
    const std::int32_t right = std::max(x0, x1);
    const std::int32_t top = std::min(y0, y1);
    const std::int32_t bottom = std::max(y0, y1);
    // 64-bit loop counters: a right or bottom edge at INT32_MAX must still end the loop.
    if (filled) {
        for (std::int64_t y = top; y <= bottom; ++y)
            for (std::int64_t x = left; x <= right; ++x) plot(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
        return;
    }
    // In a rectangle one row high, top equals bottom and this pass plots each point twice, so a
    // callback that toggles pixels would undo itself.
    for (std::int64_t x = left; x <= right; ++x) {
        plot(static_cast<std::int32_t>(x), top);
        plot(static_cast<std::int32_t>(x), bottom);
    }
    for (std::int64_t y = top; y <= bottom; ++y) {
        plot(left, static_cast<std::int32_t>(y));
        plot(right, static_cast<std::int32_t>(y));
    }
}

void RasterizeEllipse(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, const TPlotProc& plot,
                      bool filled)
{
    if (!plot) return;
    const std::int32_t left = std::min(x0, x1);
    const std::int32_t right = std::max(x0, x1);
    const std::int32_t top = std::min(y0, y1);
    const std::int32_t bottom = std::max(y0, y1);
    const std::int64_t w = static_cast<std::int64_t>(right) - left + 1;
    const std::int64_t h = static_cast<std::int64_t>(bottom) - top + 1;

    if (w <= 1 && h <= 1) {
        plot(left, top);
        return;
    }
    // A single row or column has a zero radius, and the divisions by ry and rx below would be 0 /
    // 0. These boxes are therefore drawn as straight runs first.
    if (h == 1) {
        for (std::int64_t x = left; x <= right; ++x) plot(static_cast<std::int32_t>(x), top);
        return;
    }
    if (w == 1) {
        for (std::int64_t y = top; y <= bottom; ++y) plot(left, static_cast<std::int32_t>(y));
        return;
    }

    // Centre and radii may end in one half: columns 0 to 3 give cx 1.5 and rx 1.5, so the curve
    // reaches both edges of the box.
    const double cx = (static_cast<double>(left) + right) / 2;
    const double rx = (static_cast<double>(right) - left) / 2;
    const double cy = (static_cast<double>(top) + bottom) / 2;
    const double ry = (static_cast<double>(bottom) - top) / 2;
    // Clamping happens in 64 bits before narrowing, so rounding cannot push a point outside the
    // box.
    auto clampTo = [](std::int64_t v, std::int32_t lo, std::int32_t hi) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, lo, hi));
    };

    for (std::int64_t y = top; y <= bottom; ++y) {
        const double o = EllipseHalfChord((static_cast<double>(y) - cy) / ry, rx);
        const std::int32_t xl = clampTo(RoundHalfAwayFromZero(cx - o), left, right);
        const std::int32_t xr = clampTo(RoundHalfAwayFromZero(cx + o), left, right);
        const auto row = static_cast<std::int32_t>(y);
        if (filled) {
            for (std::int64_t x = xl; x <= xr; ++x) plot(static_cast<std::int32_t>(x), row);
        } else {
            plot(xl, row);
            plot(xr, row);
        }
    }
    if (filled) return;
    // The column pass closes the gaps the row pass leaves on the flat top and bottom.
    for (std::int64_t x = left; x <= right; ++x) {
        // In a 5 by 5 box the row pass plots only x = 2 in the top row. Column 1 has t = -0.5 and
        // o = 1.73, so yt rounds 0.27 to 0 and (1, 0) is added.
        const double o = EllipseHalfChord((static_cast<double>(x) - cx) / rx, ry);
        const std::int32_t yt = clampTo(RoundHalfAwayFromZero(cy - o), top, bottom);
        const std::int32_t yb = clampTo(RoundHalfAwayFromZero(cy + o), top, bottom);
        const auto column = static_cast<std::int32_t>(x);
        plot(column, yt);
        plot(column, yb);
    }
}

void RasterizeShapeTool(TDrawTool tool, TPoint start, TPoint end, const TPlotProc& plot, bool filled)
{
    switch (tool) {
    case TDrawTool::dtLine: RasterizeLine(start.X, start.Y, end.X, end.Y, plot); break;
    case TDrawTool::dtRectangle: RasterizeRectangle(start.X, start.Y, end.X, end.Y, plot, filled); break;
    case TDrawTool::dtEllipse: RasterizeEllipse(start.X, start.Y, end.X, end.Y, plot, filled); break;
    default: break;
    }
}

// The cell is looked up at the target point together with the stroke origin, not at the offset
// within the shape. Cells that are off are dropped here, so the callback is not called for them.
void StampBrush(std::int32_t x, std::int32_t y, TBrushDefinition* definition, const TBrushPlotProc& plot,
                TPoint strokeOrigin)
{
    if (!plot) return;
    if (definition == nullptr) {
        plot(x, y, BrushCellOn);
        return;
    }
    for (const TPoint& offset : definition->ShapeOffsets()) {
        const std::int32_t px = x + offset.X;
        const std::int32_t py = y + offset.Y;
        const std::uint8_t cell = definition->PatternCell(px, py, strokeOrigin);
        if (cell != BrushCellOff) plot(px, py, cell);
    }
}

// Reduces the shape to row runs, lists the line's points, then handles the points in stretches,
// either as plain runs or through a byte map that merges overlaps. The span callback must not call
// this function again on the same thread, because runs, points and map are shared between calls.
void BrushLineCoverage(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
                       TBrushDefinition* definition, bool includeFirst, const TSpanProc& span)
{
    if (!span) return;
    // The shape as row runs [Left, Right) relative to the stamped point.
    struct TRun {
        std::int64_t Dy, Left, Right;
    };
    // Kept from call to call: a stroke asks for many short lines.
    thread_local std::vector<TRun> runs;
    thread_local std::vector<TPoint> points;
    thread_local std::vector<std::uint8_t> map;
    // The buffers still hold the last call's content, so they are emptied here; map is reset by
    // its assign further down.
    runs.clear();
    points.clear();
    if (definition == nullptr) {
        runs.push_back({0, 0, 1});
    } else {
        for (const TPoint& offset : definition->ShapeOffsets()) {
            // Neighbouring offsets extend the last run: x offsets 0, 1, 2 in one row become [0,
            // 3). Offsets in another order still give full coverage, just with more runs.
            if (!runs.empty() && runs.back().Dy == offset.Y && runs.back().Right == offset.X) ++runs.back().Right;
            else runs.push_back({offset.Y, offset.X, std::int64_t(offset.X) + 1});
        }
    }
    // A shape without offsets covers nothing, and runs[0] below needs at least one run.
    if (runs.empty()) return;
    std::int64_t minDx = runs[0].Left, maxDx = runs[0].Right, minDy = runs[0].Dy, maxDy = runs[0].Dy + 1;
    std::int64_t shapePixels = 0;
    for (const TRun& run : runs) {
        shapePixels += run.Right - run.Left;
        minDx = std::min(minDx, run.Left);
        maxDx = std::max(maxDx, run.Right);
        minDy = std::min(minDy, run.Dy);
        maxDy = std::max(maxDy, run.Dy + 1);
    }
    RasterizeLine(x0, y0, x1, y1, [](std::int32_t x, std::int32_t y) { points.push_back({x, y}); });
    // With the first point left out, a line of one point has no stamps and the loop does not run.
    const std::size_t first = includeFirst ? 0 : 1;

    // Stamps are marked in a byte map over their bounds, a stretch of the line at a time so that
    // the map stays small; overlapping stamps then cost no more than the points they cover.
    constexpr std::int64_t MaxMapBytes = std::int64_t(1) << 18;
    std::size_t start = first;
    while (start < points.size()) {
        std::int64_t left = points[start].X + minDx, right = points[start].X + maxDx;
        std::int64_t top = points[start].Y + minDy, bottom = points[start].Y + maxDy;
        // The stretch holds its first stamp without a size test, so a shape larger than the map
        // limit still makes progress.
        std::size_t end = start + 1;
        for (; end < points.size(); ++end) {
            const std::int64_t l = std::min(left, points[end].X + minDx), r = std::max(right, points[end].X + maxDx);
            const std::int64_t t = std::min(top, points[end].Y + minDy), b = std::max(bottom, points[end].Y + maxDy);
            if ((r - l) * (b - t) > MaxMapBytes) break;
            left = l;
            right = r;
            top = t;
            bottom = b;
        }
        const std::int64_t width = right - left;
        // Compares the pixels of the separate stamps with the area of their box. A 3 by 3 square
        // over 10 points in a row has 90 against 12 * 3 = 36 and uses the map; a one-pixel brush
        // on a 10-point diagonal has 10 against 100 and does not.
        if (static_cast<std::int64_t>(end - start) * shapePixels <= width * (bottom - top)) {
            // Stamps that hardly overlap (a thin brush) go straight out.
            for (std::size_t i = start; i < end; ++i)
                for (const TRun& run : runs)
                    span(static_cast<std::int32_t>(points[i].Y + run.Dy),
                         static_cast<std::int32_t>(points[i].X + run.Left),
                         static_cast<std::int32_t>(points[i].X + run.Right));
            start = end;
            continue;
        }
        // Assign also zeroes the buffer, so marks from the previous stretch cannot show up in this
        // one.
        map.assign(static_cast<std::size_t>(width * (bottom - top)), 0);
        for (std::size_t i = start; i < end; ++i)
            for (const TRun& run : runs) {
                std::uint8_t* row = map.data() + (points[i].Y + run.Dy - top) * width;
                std::fill(row + (points[i].X + run.Left - left), row + (points[i].X + run.Right - left),
                          std::uint8_t{1});
            }
        for (std::int64_t y = top; y < bottom; ++y) {
            const std::uint8_t* row = map.data() + (y - top) * width;
            const std::uint8_t* rowEnd = row + width;
            // Jumps from the next 1 to the next 0. With left 10, the row 0 1 1 0 1 gives the runs
            // [11, 13) and [14, 15).
            for (const std::uint8_t* p = std::find(row, rowEnd, 1); p != rowEnd;) {
                const std::uint8_t* q = std::find(p, rowEnd, 0);
                span(static_cast<std::int32_t>(y), static_cast<std::int32_t>(left + (p - row)),
                     static_cast<std::int32_t>(left + (q - row)));
                p = std::find(q, rowEnd, 1);
            }
        }
        start = end;
    }
}

// Density is the percentage of the disc's area, held to 1..100. Radius 10 at density 20 gives
// 62.83, so 63 points; radius 1 at density 1 rounds to 0 and is raised to 1.
std::int32_t SprayPointCount(std::int32_t radius, std::int32_t density)
{
    const double r = radius > 0 ? radius : 1;
    const double d = std::clamp(density, 1, 100);
    const std::int64_t count = RoundHalfEven(d * std::numbers::pi * r * r / 100);
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(count, 1, std::numeric_limits<std::int32_t>::max()));
}

std::int32_t DefaultRandomInt(std::int32_t range)
{
    static std::mt19937 generator(
        static_cast<std::mt19937::result_type>(std::chrono::system_clock::now().time_since_epoch().count()));
    // The distribution needs a lower bound no greater than its upper one, so ranges of 1 or less
    // are answered without a draw.
    if (range <= 1) return 0;
    return std::uniform_int_distribution<std::int32_t>(0, range - 1)(generator);
}

// Draws from the square around the centre and rejects what falls outside the disc, so the points
// spread evenly instead of crowding the middle. With radius 3, draws of 0..6 become -3..3; (2, 2)
// is kept as 8 <= 9 and (3, 1) rejected as 10 > 9.
void SprayPoints(std::int32_t x, std::int32_t y, std::int32_t radius, const TPlotProc& plot, std::int32_t density,
                 const TRandomIntSource& random)
{
    if (!plot) return;
    const std::int64_t r = radius > 0 ? radius : 1;
    const std::int32_t span = static_cast<std::int32_t>(std::min<std::int64_t>(2 * r + 1, std::numeric_limits<std::int32_t>::max()));
    const std::int32_t count = SprayPointCount(radius, density);
    auto draw = [&random, span]() -> std::int64_t { return random ? random(span) : DefaultRandomInt(span); };
    for (std::int32_t plotted = 0; plotted < count;) {
        // The x draw comes before the y draw, so a repeatable source gives the same burst each
        // time.
        const std::int64_t dx = draw() - r;
        const std::int64_t dy = draw() - r;
        // A rejected pair does not count towards the total. A supplied source must therefore
        // sooner or later yield pairs inside the disc, or the loop does not end.
        if (dx * dx + dy * dy > r * r) continue;
        plot(static_cast<std::int32_t>(x + dx), static_cast<std::int32_t>(y + dy));
        ++plotted;
    }
}

} // namespace orvik
