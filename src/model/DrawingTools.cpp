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

namespace orvik {

std::int64_t RoundHalfAwayFromZero(double value)
{
    // Add or subtract one half, then truncate: the exact rule the ellipse outlines are defined with.
    return value >= 0 ? Trunc(value + 0.5) : Trunc(value - 0.5);
}

double EllipseHalfChord(double t, double radius) { return radius * std::sqrt(std::max(0.0, 1.0 - t * t)); }

void RasterizeLine(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, const TPlotProc& plot)
{
    if (!plot) return;
    const std::int64_t dx = std::abs(static_cast<std::int64_t>(x1) - x0);
    const std::int64_t dy = -std::abs(static_cast<std::int64_t>(y1) - y0);
    const std::int32_t sx = x0 < x1 ? 1 : -1;
    const std::int32_t sy = y0 < y1 ? 1 : -1;
    std::int64_t err = dx + dy;
    std::int32_t x = x0;
    std::int32_t y = y0;
    for (;;) {
        plot(x, y);
        if (x == x1 && y == y1) return;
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
    if (h == 1) {
        for (std::int64_t x = left; x <= right; ++x) plot(static_cast<std::int32_t>(x), top);
        return;
    }
    if (w == 1) {
        for (std::int64_t y = top; y <= bottom; ++y) plot(left, static_cast<std::int32_t>(y));
        return;
    }

    const double cx = (static_cast<double>(left) + right) / 2;
    const double rx = (static_cast<double>(right) - left) / 2;
    const double cy = (static_cast<double>(top) + bottom) / 2;
    const double ry = (static_cast<double>(bottom) - top) / 2;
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
    if (range <= 1) return 0;
    return std::uniform_int_distribution<std::int32_t>(0, range - 1)(generator);
}

void SprayPoints(std::int32_t x, std::int32_t y, std::int32_t radius, const TPlotProc& plot, std::int32_t density,
                 const TRandomIntSource& random)
{
    if (!plot) return;
    const std::int64_t r = radius > 0 ? radius : 1;
    const std::int32_t span = static_cast<std::int32_t>(std::min<std::int64_t>(2 * r + 1, std::numeric_limits<std::int32_t>::max()));
    const std::int32_t count = SprayPointCount(radius, density);
    auto draw = [&random, span]() -> std::int64_t { return random ? random(span) : DefaultRandomInt(span); };
    for (std::int32_t plotted = 0; plotted < count;) {
        const std::int64_t dx = draw() - r;
        const std::int64_t dy = draw() - r;
        if (dx * dx + dy * dy > r * r) continue;
        plot(static_cast<std::int32_t>(x + dx), static_cast<std::int32_t>(y + dy));
        ++plotted;
    }
}

} // namespace orvik
