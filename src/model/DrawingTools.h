#pragma once
// The editor's drawing tools and the integer rasterisers that turn a gesture into image points.
// Rasterisers know nothing of images: every point goes to a callback, possibly outside the image
// and possibly more than once.
#include "model/Geometry.h"

#include <cstdint>
#include <functional>

namespace orvik {

class TBrushDefinition;

// Order fixed: stored in settings as the ordinal.
enum class TDrawTool : std::uint8_t {
    dtSelect, dtMove, dtPoint, dtLine, dtRectangle, dtEllipse, dtFill, dtBrush, dtSpray,
    dtCharacterCell, dtScalpel, dtText
};
inline constexpr int DrawToolCount = 12;

using TPlotProc = std::function<void(std::int32_t x, std::int32_t y)>;
// Cell: 0..15 a palette slot or 254 the active colour (255 is never passed).
using TBrushPlotProc = std::function<void(std::int32_t x, std::int32_t y, std::uint8_t cell)>;
// Returns a uniform integer in 0..range - 1 (range >= 1).
using TRandomIntSource = std::function<std::int32_t(std::int32_t range)>;

// Both end points included, in order from (x0, y0).
void RasterizeLine(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, const TPlotProc& plot);
// Outline corners are plotted twice.
void RasterizeRectangle(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, const TPlotProc& plot,
                        bool filled);
void RasterizeEllipse(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, const TPlotProc& plot,
                      bool filled);
// The line, rectangle or ellipse of a shape tool from start to end; any other tool plots nothing.
void RasterizeShapeTool(TDrawTool tool, TPoint start, TPoint end, const TPlotProc& plot, bool filled);
// A null definition plots (x, y) with the active colour alone.
void StampBrush(std::int32_t x, std::int32_t y, TBrushDefinition* definition, const TBrushPlotProc& plot,
                TPoint strokeOrigin);
// A row run [left, right) of covered points.
using TSpanProc = std::function<void(std::int32_t y, std::int32_t left, std::int32_t right)>;
// Every point that the shapes of the stamps along the line from (x0, y0) to (x1, y1) cover (a
// stamp at each point the line plots, the first left out unless includeFirst), as row runs; a
// point may come in more than one run, in no fixed order. Patterns are the caller's. A null
// definition covers the line's own points.
void BrushLineCoverage(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
                       TBrushDefinition* definition, bool includeFirst, const TSpanProc& span);
// One burst of points in a disc; the random source defaults to the program's generator.
void SprayPoints(std::int32_t x, std::int32_t y, std::int32_t radius, const TPlotProc& plot, std::int32_t density,
                 const TRandomIntSource& random = {});
// Number of points one spray burst plots.
std::int32_t SprayPointCount(std::int32_t radius, std::int32_t density);

// The program's uniform generator, seeded once from the clock on first use.
std::int32_t DefaultRandomInt(std::int32_t range);

std::int64_t RoundHalfAwayFromZero(double value);
double EllipseHalfChord(double t, double radius);

} // namespace orvik
