/*
 * Checks the rasterizers for lines, rectangles, ellipses, brush stamps and spray, which hand their
 * pixels to a callback. Recorder and Stamp collect those calls in a vector, so most expected lists
 * fix the order of the points and their repeats as well as their positions. Line coverage is
 * compared as a set instead, against stamps placed one by one along the same line. Spray takes its
 * random numbers from a source that a test can replace with a scripted queue.
 */
#include "model/BrushDefinition.h"
#include "model/DrawingTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <set>
#include <utility>
#include <vector>

namespace orvik {
namespace {

using TPoints = std::vector<std::pair<int, int>>;

// The callback keeps a reference to the caller's vector, which must outlive it. Calls append, so a
// vector that is used again has to be cleared first.
TPlotProc Recorder(TPoints& points)
{
    return [&points](std::int32_t x, std::int32_t y) { points.emplace_back(x, y); };
}

struct TCellPoint {
    int X, Y, Cell;
    bool operator==(const TCellPoint&) const = default;
};

std::vector<TCellPoint> Stamp(int x, int y, TBrushDefinition* definition, TPoint origin = {})
{
    std::vector<TCellPoint> points;
    StampBrush(x, y, definition,
               [&points](std::int32_t px, std::int32_t py, std::uint8_t cell) { points.push_back({px, py, cell}); },
               origin);
    return points;
}

TEST(DrawingTools, LinesPlotBresenhamStepsInOrder)
{
    struct TCase {
        int X0, Y0, X1, Y1;
        TPoints Expected;
    };
    // Both end points are plotted, starting from the first one given, so swapping the ends of
    // (0,0)-(5,2) gives the list in reverse. A line of no length still plots its single point.
    const std::vector<TCase> cases = {
        {0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
        {5, 2, 0, 0, {{5, 2}, {4, 2}, {3, 1}, {2, 1}, {1, 0}, {0, 0}}},
        {0, 0, 1, 3, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
        {0, 0, 2, -2, {{0, 0}, {1, -1}, {2, -2}}},
        // Ties: e2 = dx steps y, e2 = dy steps x.
        {0, 0, 2, 1, {{0, 0}, {1, 1}, {2, 1}}},
        {0, 0, 1, 2, {{0, 0}, {1, 1}, {1, 2}}},
        {-2, 4, -2, 1, {{-2, 4}, {-2, 3}, {-2, 2}, {-2, 1}}},
        {3, 3, 3, 3, {{3, 3}}},
    };
    for (const auto& c : cases) {
        TPoints points;
        RasterizeLine(c.X0, c.Y0, c.X1, c.Y1, Recorder(points));
        EXPECT_EQ(points, c.Expected) << c.X0 << "," << c.Y0 << "-" << c.X1 << "," << c.Y1;
    }
}

// An outline goes column by column, top then bottom, and after that row by row, left then right,
// so the corners come up in both passes. A filled rectangle goes row by row and plots each point
// once. Corners may be given in either order, as (2,2)-(0,0) starts at (0,0).
TEST(DrawingTools, RectanglesPlotRowsOrEdgesWithCornersTwice)
{
    struct TCase {
        int X0, Y0, X1, Y1;
        bool Filled;
        TPoints Expected;
    };
    // In the outline of height one, top and bottom are the same row, so the column pass plots its
    // three points twice, and the row pass then adds the two ends.
    const std::vector<TCase> cases = {
        {2, 2, 0, 0, false,
         {{0, 0}, {0, 2}, {1, 0}, {1, 2}, {2, 0}, {2, 2}, {0, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {2, 2}}},
        {0, 0, 2, 0, false, {{0, 0}, {0, 0}, {1, 0}, {1, 0}, {2, 0}, {2, 0}, {0, 0}, {2, 0}}},
        {2, 1, 0, 0, true, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}},
        {-1, -1, -1, -1, true, {{-1, -1}}},
    };
    for (const auto& c : cases) {
        TPoints points;
        RasterizeRectangle(c.X0, c.Y0, c.X1, c.Y1, Recorder(points), c.Filled);
        EXPECT_EQ(points, c.Expected) << c.X0 << "," << c.Y0 << "-" << c.X1 << "," << c.Y1 << " filled " << c.Filled;
    }
    // Outline (2,2)-(0,0): eight distinct points.
    TPoints outline;
    RasterizeRectangle(2, 2, 0, 0, Recorder(outline), false);
    const std::set<std::pair<int, int>> distinct(outline.begin(), outline.end());
    // Three columns and three rows give 6 + 6 = 12 plots; the four corners are counted twice,
    // which leaves 8.
    EXPECT_EQ(distinct.size(), 8u);
}

// An outline takes the left and right point of each row, then the top and bottom point of each
// column; the second pass closes gaps where the curve is flat. A box of zero width or height
// becomes a plain line with its points plotted once, outline or filled.
TEST(DrawingTools, EllipsesPlotRowPassThenColumnPass)
{
    struct TCase {
        int X0, Y0, X1, Y1;
        bool Filled;
        TPoints Expected;
    };
    // Row 1 of the box (0,0)-(4,4) has centre 2 and radius 2, so its half chord is 2 * sqrt(1 -
    // 0.25) = 1.73. The ends 0.27 and 3.73 round to 0 and 4, which is why the row spans the whole
    // box. The sum of centre and chord is rounded, not the chord alone: in (0,0)-(5,1), column 1
    // gives 0.5 - 0.4 = 0.1 and 0.5 + 0.4 = 0.9, hence rows 0 and 1.
    const std::vector<TCase> cases = {
        {4, 4, 4, 4, false, {{4, 4}}},
        {4, 4, 4, 4, true, {{4, 4}}},
        {4, 0, 0, 0, false, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}},
        {0, 0, 4, 0, true, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}},
        {1, 2, 1, 0, true, {{1, 0}, {1, 1}, {1, 2}}},
        // Rows 0 and 4 are a single pixel (o = 0), rows 1 to 3 span the box.
        {0, 0, 4, 4, true,
         {{2, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2},
          {0, 3}, {1, 3}, {2, 3}, {3, 3}, {4, 3}, {2, 4}}},
        {4, 4, 0, 0, false,
         {{2, 0}, {2, 0}, {0, 1}, {4, 1}, {0, 2}, {4, 2}, {0, 3}, {4, 3}, {2, 4}, {2, 4},
          {0, 2}, {0, 2}, {1, 0}, {1, 4}, {2, 0}, {2, 4}, {3, 0}, {3, 4}, {4, 2}, {4, 2}}},
        // Centre 2.5 rounds away from zero to 3; at -2.5 to -3.
        {0, 0, 5, 1, false,
         {{3, 0}, {3, 0}, {3, 1}, {3, 1},
          {0, 1}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}, {3, 0}, {3, 1}, {4, 0}, {4, 1}, {5, 1}, {5, 1}}},
        {-5, -1, 0, 0, true, {{-3, -1}, {-3, 0}}},
    };
    for (const auto& c : cases) {
        TPoints points;
        RasterizeEllipse(c.X0, c.Y0, c.X1, c.Y1, Recorder(points), c.Filled);
        EXPECT_EQ(points, c.Expected) << c.X0 << "," << c.Y0 << "-" << c.X1 << "," << c.Y1 << " filled " << c.Filled;
    }
}

TEST(DrawingTools, ShapeToolsPlotTheirOwnShapeAndOtherToolsNothing)
{
    const TPoint start{1, 1}, end{4, 3};
    for (const bool filled : {false, true}) {
        TPoints expected, points;
        RasterizeLine(1, 1, 4, 3, Recorder(expected));
        // The filled flag makes no difference to a line: the expected list is built without it and
        // must match in both rounds.
        RasterizeShapeTool(TDrawTool::dtLine, start, end, Recorder(points), filled);
        EXPECT_EQ(points, expected);
        expected.clear();
        points.clear();
        RasterizeRectangle(1, 1, 4, 3, Recorder(expected), filled);
        RasterizeShapeTool(TDrawTool::dtRectangle, start, end, Recorder(points), filled);
        EXPECT_EQ(points, expected) << filled;
        expected.clear();
        points.clear();
        RasterizeEllipse(1, 1, 4, 3, Recorder(expected), filled);
        RasterizeShapeTool(TDrawTool::dtEllipse, start, end, Recorder(points), filled);
        EXPECT_EQ(points, expected) << filled;
    }
    for (const TDrawTool tool : {TDrawTool::dtSelect, TDrawTool::dtPoint, TDrawTool::dtFill, TDrawTool::dtText}) {
        TPoints points;
        RasterizeShapeTool(tool, start, end, Recorder(points), true);
        EXPECT_TRUE(points.empty()) << static_cast<int>(tool);
    }
}

TEST(DrawingTools, RoundingOfTheEllipseHelpers)
{
    // The negative halves matter: adding 0.5 and taking the floor would turn -2.5 into -2, and
    // ellipses left of or above the origin would shift by a pixel.
    const std::vector<std::pair<double, std::int64_t>> cases = {
        {2.5, 3}, {-2.5, -3}, {0.5, 1}, {-0.5, -1}, {0.49, 0}, {-1.4, -1}, {3.0, 3}};
    for (const auto& [value, expected] : cases) EXPECT_EQ(RoundHalfAwayFromZero(value), expected) << value;
    // The first argument is the distance from the centre as a fraction of the radius, so 0 gives
    // the full radius.
    EXPECT_DOUBLE_EQ(EllipseHalfChord(0, 3), 3);
    EXPECT_DOUBLE_EQ(EllipseHalfChord(1.5, 3), 0); // outside the unit range
}

TEST(DrawingTools, StampPlotsShapeOffsetsThroughThePattern)
{
    // Without a brush definition a stamp is the single cell at the given point, with value 254.
    EXPECT_EQ(Stamp(7, -3, nullptr), (std::vector<TCellPoint>{{7, -3, 254}}));

    TBrushDefinition brush;
    brush.SetShapeKind(TBrushShapeKind::bskSquare);
    // A square of size 2 stamped at (0,0) covers columns 0 and 1 of rows 0 and 1. The checker
    // keeps the cells whose x + y is even.
    brush.SetSize(2);
    brush.SetPatternKind(TBrushPatternKind::bpkChecker50);
    // Cells that the pattern turns off are skipped.
    EXPECT_EQ(Stamp(0, 0, &brush), (std::vector<TCellPoint>{{0, 0, 254}, {1, 1, 254}}));
    brush.SetPatternAnchor(TBrushPatternAnchor::bpaStroke);
    // The stroke origin (1,0) moves the checker by one column, so the other two cells are plotted.
    EXPECT_EQ(Stamp(0, 0, &brush, {1, 0}), (std::vector<TCellPoint>{{1, 0, 254}, {0, 1, 254}}));

    // An indexed custom pattern passes slot colours on.
    TBrushBitmap pattern;
    pattern.SetDimensions(2, 1, false);
    pattern.SetAnchorX(0);
    pattern.SetCell(0, 0, 5);
    pattern.SetCell(1, 0, 254);
    brush.SetCustomPattern(&pattern);
    brush.SetPatternKind(TBrushPatternKind::bpkCustom);
    brush.SetPatternAnchor(TBrushPatternAnchor::bpaCanvas);
    brush.SetPatternMode(TBrushPatternMode::bpmIndexed);
    // Column 10 is even and takes pattern column 0, value 5; column 11 takes 254. The pattern is
    // one row high, so row 1 repeats row 0.
    EXPECT_EQ(Stamp(10, 0, &brush), (std::vector<TCellPoint>{{10, 0, 5}, {11, 0, 254}, {10, 1, 5}, {11, 1, 254}}));
}

TEST(DrawingTools, LineCoverageIsEveryPointTheStampsAlongTheLineCover)
{
    struct TCase {
        const char* Name;
        TBrushShapeKind Shape;
        std::int32_t Size;
        TPoint From, To;
        // False leaves out the stamp at the starting point, as for a segment that continues an
        // earlier one. A line of a single point then covers nothing.
        bool IncludeFirst;
    };
    const std::vector<TCase> cases = {
        {"one point", TBrushShapeKind::bskCircle, 5, {3, 3}, {3, 3}, true},
        {"one point, left out", TBrushShapeKind::bskCircle, 5, {3, 3}, {3, 3}, false},
        {"thin steep line", TBrushShapeKind::bskSquare, 1, {0, 0}, {3, 17}, true},
        {"continued segment", TBrushShapeKind::bskDiamond, 9, {-4, 10}, {20, 2}, false},
        {"horizontal brush line", TBrushShapeKind::bskHorizontalLine, 7, {10, 0}, {-12, 9}, true},
        {"vertical brush line", TBrushShapeKind::bskVerticalLine, 6, {0, 0}, {15, 1}, false},
        // Far longer than one map of covered points holds: the line goes a stretch at a time.
        {"long line of a large brush", TBrushShapeKind::bskCircle, 120, {0, 0}, {1500, 1100}, false},
        {"without a brush", TBrushShapeKind::bskCircle, 0, {2, 1}, {-7, 4}, true},
    };
    for (const auto& c : cases) {
        TBrushDefinition definition;
        definition.SetShapeKind(c.Shape);
        definition.SetSize(c.Size);
        // Size 0 stands for a null brush here, so that case compares lines of single cells.
        TBrushDefinition* brush = c.Size > 0 ? &definition : nullptr;
        // Both as maps of the points around the line.
        const std::int32_t margin = c.Size + 2;
        const std::int32_t left = std::min(c.From.X, c.To.X) - margin, top = std::min(c.From.Y, c.To.Y) - margin;
        const std::int32_t width = std::abs(c.To.X - c.From.X) + 2 * margin + 1;
        const std::int32_t height = std::abs(c.To.Y - c.From.Y) + 2 * margin + 1;
        auto mark = [&](std::vector<std::uint8_t>& map, std::int32_t x, std::int32_t y) {
            // A failed ASSERT leaves just this lambda, which is enough to keep the write below
            // inside the map.
            ASSERT_TRUE(x >= left && x < left + width && y >= top && y < top + height) << c.Name;
            map[static_cast<std::size_t>(x - left) + static_cast<std::size_t>(y - top) * width] = 1;
        };
        std::vector<std::uint8_t> expected(static_cast<std::size_t>(width) * height, 0), covered = expected;
        bool include = c.IncludeFirst;
        // The reference result stamps the brush at the points of RasterizeLine, skipping the first
        // one when asked. Marking a cell twice changes nothing, so overlapping stamps do not
        // matter.
        RasterizeLine(c.From.X, c.From.Y, c.To.X, c.To.Y, [&](std::int32_t x, std::int32_t y) {
            if (include)
                StampBrush(
                    x, y, brush, [&](std::int32_t px, std::int32_t py, std::uint8_t) { mark(expected, px, py); }, {});
            include = true;
        });
        BrushLineCoverage(c.From.X, c.From.Y, c.To.X, c.To.Y, brush, c.IncludeFirst,
                          [&](std::int32_t y, std::int32_t runLeft, std::int32_t runRight) {
                              // runRight is one past the last covered column.
                              for (std::int32_t x = runLeft; x < runRight; ++x) mark(covered, x, y);
                          });
        EXPECT_EQ(covered, expected) << c.Name;
    }
}

TEST(DrawingTools, SprayPointCountRoundsAndClamps)
{
    struct TCase {
        int Radius, Density, Expected;
    };
    // The count is pi * radius * radius * density / 100, rounded and at least 1. For radius 1 and
    // density 1 that is 0.03, which rounds to 0 and is raised to 1.
    const std::vector<TCase> cases = {
        {3, 25, 7},      // 7.07
        {2, 50, 6},      // 6.28
        {16, 100, 804},  // 804.25
        {0, 25, 1},      // radius 0 is 1: 0.79
        {-4, 100, 3},    // pi
        {5, 0, 1},       // density 0 is 1: 0.79
        {1, 250, 3},     // density 250 is 100
        {1, 1, 1},       // at least one point
    };
    for (const auto& c : cases)
        EXPECT_EQ(SprayPointCount(c.Radius, c.Density), c.Expected) << c.Radius << " " << c.Density;
}

TEST(DrawingTools, SprayDrawsXThenYAndRedrawsOutsideTheDisc)
{
    // Radius 1, density 100: three points; each draw is in 0..2 and shifted by -1.
    std::deque<std::int32_t> draws = {0, 0, 1, 1, 2, 1, 2, 2, 1, 0};
    std::vector<std::int32_t> ranges;
    TRandomIntSource source = [&](std::int32_t range) {
        ranges.push_back(range);
        // front() needs a queue that is not empty, so the list has to hold as many draws as
        // SprayPoints asks for.
        std::int32_t value = draws.front();
        draws.pop_front();
        return value;
    };
    TPoints points;
    SprayPoints(10, 20, 1, Recorder(points), 100, source);
    // (-1,-1) and (1,1) lie outside the disc and are drawn again without counting.
    EXPECT_EQ(points, (TPoints{{10, 20}, {11, 20}, {10, 19}}));
    EXPECT_TRUE(draws.empty());
    // Ten draws, each asking for 2 * 1 + 1 = 3 values.
    EXPECT_EQ(ranges, std::vector<std::int32_t>(10, 3));
}

TEST(DrawingTools, SprayWithTheProgramGeneratorStaysInTheDisc)
{
    TPoints points;
    // The points are random here, so only their number, 50 from 50.27, and their distance from the
    // centre can be checked.
    SprayPoints(0, 0, 4, Recorder(points), 100, {});
    ASSERT_EQ(points.size(), static_cast<std::size_t>(SprayPointCount(4, 100)));
    for (const auto& [x, y] : points) EXPECT_LE(x * x + y * y, 16) << x << "," << y;
}

// A missing callback is allowed: the routines must return without calling it or throwing.
TEST(DrawingTools, EmptyCallbacksPlotNothing)
{
    TBrushDefinition brush;
    EXPECT_NO_THROW(RasterizeLine(0, 0, 3, 3, {}));
    EXPECT_NO_THROW(RasterizeRectangle(0, 0, 3, 3, {}, true));
    EXPECT_NO_THROW(RasterizeEllipse(0, 0, 3, 3, {}, false));
    EXPECT_NO_THROW(StampBrush(0, 0, &brush, {}, {}));
    EXPECT_NO_THROW(SprayPoints(0, 0, 3, {}, 50));
}

} // namespace
} // namespace orvik
