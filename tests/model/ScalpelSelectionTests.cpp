/*
 * Checks how a contour becomes a selection and how selections are combined. Points reach a contour
 * either by freehand dragging, which fills the gaps and merges straight runs, or as single polygon
 * vertices; the rasterizer then turns the closed contour into a region cut to the picture.
 * Selecting by colour index is a second way to get a region. Expected regions are drawn as text,
 * with '1' for a selected pixel, and output regions often start non-empty to show that old content
 * is replaced.
 */
#include "model/ScalpelSelection.h"

#include "model/ThrowsMessage.h"
#include "platform/Errors.h"

#include <string>
#include <vector>

namespace orvik {
namespace {

using enum TScalpelSelectionOperation;
using Rows = std::vector<std::string>;
using Points = std::vector<TPoint>;

// The selected pixels of a w x h area as rows of '1' and '.'.
Rows Picture(const TSelectionRegion& region, int w, int h)
{
    Rows rows;
    for (int y = 0; y < h; ++y) {
        std::string row;
        for (int x = 0; x < w; ++x) row += region.Contains(x, y) ? '1' : '.';
        rows.push_back(row);
    }
    return rows;
}

TSelectionRegion FromPicture(const Rows& rows)
{
    // The inverse of Picture: bits are gathered row by row and the width comes from the first
    // string, so there must be at least one row and the rows must be equally long.
    std::vector<std::uint8_t> bits;
    for (const auto& row : rows)
        for (char c : row) bits.push_back(c == '1' ? 1 : 0);
    return TSelectionRegion::Mask(TRect{0, 0, static_cast<int>(rows[0].size()), static_cast<int>(rows.size())}, bits);
}

TEST(ScalpelContour, FreehandKeepsTheEndsOfStraightRuns)
{
    struct Case {
        const char* Name;
        Points Dragged;
        Points Contour;
    };
    // Points between two drag positions are filled in, then a point that merely continues the last
    // step is replaced by the new one. The shallow slope keeps its six pixels because the step
    // alternates between (1, 0) and (1, 1). Turning back keeps (3, 0), since the reversed
    // direction starts a new run.
    const Case cases[] = {
        {"turn", {{0, 0}, {5, 0}, {5, 3}}, {{0, 0}, {5, 0}, {5, 3}}},
        {"diagonal", {{0, 0}, {3, 3}}, {{0, 0}, {3, 3}}},
        {"shallow slope", {{0, 0}, {5, 2}}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
        {"repeats dropped", {{2, 2}, {2, 2}, {2, 4}, {2, 4}}, {{2, 2}, {2, 4}}},
        {"turning back", {{0, 0}, {3, 0}, {1, 0}}, {{0, 0}, {3, 0}, {1, 0}}},
        {"continued run", {{0, 0}, {2, 0}, {6, 0}}, {{0, 0}, {6, 0}}},
    };
    for (const auto& c : cases) {
        TScalpelContour contour;
        for (const auto& p : c.Dragged) AddScalpelPointInterpolated(contour, p);
        EXPECT_EQ(contour, c.Contour) << c.Name;
    }
}

TEST(ScalpelContour, PolygonVerticesAndBounds)
{
    TScalpelContour contour;
    // A vertex is dropped when it equals the one just before it. The later return to (3, 1) stays,
    // because (7, 1) lies between.
    for (const TPoint p : Points{{3, 1}, {3, 1}, {7, 1}, {3, 1}, {5, -2}}) AppendScalpelVertex(contour, p);
    EXPECT_EQ(contour, (Points{{3, 1}, {7, 1}, {3, 1}, {5, -2}}));
    EXPECT_EQ(ScalpelPathBounds(contour), (TRect{3, -2, 8, 2}));
    EXPECT_EQ(ScalpelPathBounds({}), TRect{});

    for (const int index : {-1, 4}) EXPECT_FALSE(DeleteScalpelVertex(contour, index)) << index;
    EXPECT_EQ(contour.size(), 4u);
    // Deleting does not merge neighbours: without (7, 1) the two equal vertices stand side by side
    // and both remain.
    EXPECT_TRUE(DeleteScalpelVertex(contour, 1));
    EXPECT_EQ(contour, (Points{{3, 1}, {3, 1}, {5, -2}}));

    // The writer takes picture coordinates, not offsets into its bounds. The right edge is
    // exclusive, so these bounds hold x 2 and 3 of row 2.
    TScalpelRasterWriter writer(TRect{2, 2, 4, 3});
    writer.SelectPixel(3, 2);
    writer.SelectPixel(4, 2); // outside: ignored
    EXPECT_TRUE(writer.IsSelected(3, 2));
    EXPECT_FALSE(writer.IsSelected(2, 2));
    EXPECT_FALSE(writer.IsSelected(4, 2));
}

TEST(ScalpelContour, PolygonToRegion)
{
    struct Case {
        const char* Name;
        Points Contour;
        Rows Selected; // over a 6 x 5 picture
    };
    const Case cases[] = {
        {"two points", {{0, 0}, {4, 4}}, {"......", "......", "......", "......", "......"}},
        {"triangle with its edges", {{0, 0}, {4, 0}, {0, 4}}, {"11111.", "1111..", "111...", "11....", "1....."}},
        // The two closed lobes are selected; the open wedges between the diagonals are not.
        {"self-crossing", {{0, 0}, {4, 4}, {4, 0}, {0, 4}}, {"1...1.", "11.11.", "11111.", "11.11.", "1...1."}},
        {"cut to the picture", {{-2, -3}, {3, -3}, {3, 2}, {-2, 2}}, {"1111..", "1111..", "1111..", "......", "......"}},
        {"wholly outside", {{7, 0}, {9, 0}, {9, 3}}, {"......", "......", "......", "......", "......"}},
        {"enclosing the picture", {{-1, -1}, {8, -1}, {8, 9}, {-1, 9}}, {"111111", "111111", "111111", "111111", "111111"}},
        {"loop closed by a diagonal", {{1, 1}, {4, 1}, {4, 3}, {2, 3}, {2, 2}}, {"......", ".1111.", "..111.", "..111.", "......"}},
    };
    for (const auto& c : cases) {
        // The one selected pixel must disappear in the cases that yield nothing, such as the
        // two-point contour, so the rasterizer has to clear the region even when there is no area.
        TSelectionRegion region = TSelectionRegion::Rectangle(TRect{0, 0, 1, 1});
        RasterizeScalpelPolygon(c.Contour, TRect{0, 0, 6, 5}, region);
        EXPECT_EQ(Picture(region, 6, 5), c.Selected) << c.Name;
    }
    TSelectionRegion triangle;
    RasterizeScalpelPolygon(Points{{0, 0}, {4, 0}, {0, 4}}, TRect{0, 0, 6, 5}, triangle);
    EXPECT_EQ(triangle.SelectedCount(), 15);
    EXPECT_TRUE(ThrowsMessage<EArgumentException>(
        [] {
            TSelectionRegion r;
            RasterizeScalpelPolygon(Points{{0, 0}, {2000000000, 0}, {0, 5}}, TRect{0, 0, 6, 5}, r);
        },
        "Obszar konturu zaznaczenia jest za duzy."));
    // The size check looks at the contour's own bounds, not at the 6 x 5 picture it is cut to.
    // Here 536870913 columns by 6 rows make 3221225478 pixels, too many for a signed 32-bit
    // product, so the count needs a wider type.
    EXPECT_TRUE(ThrowsMessage<EArgumentException>(
        [] {
            TSelectionRegion r;
            RasterizeScalpelPolygon(Points{{0, 0}, {1 << 29, 0}, {0, 5}}, TRect{0, 0, 6, 5}, r);
        },
        "Obszar konturu zaznaczenia jest za duzy."));
}

TEST(ScalpelSelection, SelectByColorIndex)
{
    // Index 2 at (1, 0), (1, 1), (2, 1) and, only diagonally touching, (3, 2).
    const std::vector<std::uint8_t> pixels{0, 2, 0, 0, 0, 2, 2, 0, 1, 0, 0, 2};
    struct Case {
        const char* Name;
        TPoint Point;
        bool Contiguous;
        Rows Selected;
    };
    // A connected area spreads sideways and up or down but not diagonally, which leaves out (3,
    // 2). The background area from (0, 0) ends after two pixels, between index 2 on its right and
    // index 1 below.
    const Case cases[] = {
        {"connected area", {2, 1}, true, {".1..", ".11.", "...."}},
        {"every pixel of the index", {2, 1}, false, {".1..", ".11.", "...1"}},
        {"background, connected", {0, 0}, true, {"1...", "1...", "...."}},
        {"background, everywhere", {0, 0}, false, {"1.11", "1..1", ".11."}},
        {"outside", {4, 0}, true, {"....", "....", "...."}},
    };
    for (const auto& c : cases) {
        TSelectionRegion region;
        SelectByColorIndex(pixels, 4, 3, c.Point, c.Contiguous, region);
        EXPECT_EQ(Picture(region, 4, 3), c.Selected) << c.Name;
    }
    TSelectionRegion region = TSelectionRegion::Rectangle(TRect{0, 0, 2, 2});
    // A width of 5 needs 15 pixels but 12 are given, so the region is emptied. The rectangle is
    // set again before the zero-width call so that this clearing shows as well.
    SelectByColorIndex(pixels, 5, 3, TPoint{0, 0}, true, region);
    EXPECT_TRUE(region.IsEmpty());
    region.SetRectangle(TRect{0, 0, 2, 2});
    SelectByColorIndex(pixels, 0, 3, TPoint{0, 0}, false, region);
    EXPECT_TRUE(region.IsEmpty());
}

TEST(ScalpelSelection, CombineWithThePreviousSelection)
{
    const TSelectionRegion previous = FromPicture({"11...", "11...", "....."});
    const TSelectionRegion shape = FromPicture({".....", ".111.", ".111."});
    const TSelectionRegion none;
    struct Case {
        const char* Name;
        const TSelectionRegion* Previous;
        const TSelectionRegion* Shape;
        TScalpelSelectionOperation Operation;
        Rows Expected;
    };
    // An empty shape leaves the previous selection in place even for replace, so a contour without
    // area does not discard it.
    const Case cases[] = {
        {"replace", &previous, &shape, ssoReplace, {".....", ".111.", ".111."}},
        {"add", &previous, &shape, ssoAdd, {"11...", "1111.", ".111."}},
        {"subtract", &previous, &shape, ssoSubtract, {"11...", "1....", "....."}},
        {"add an empty shape", &previous, &none, ssoAdd, {"11...", "11...", "....."}},
        {"replace with an empty shape", &previous, &none, ssoReplace, {"11...", "11...", "....."}},
        {"add to nothing", &none, &shape, ssoAdd, {".....", ".111.", ".111."}},
        {"subtract from nothing", &none, &shape, ssoSubtract, {".....", ".....", "....."}},
    };
    for (const auto& c : cases) {
        TSelectionRegion result = TSelectionRegion::Rectangle(TRect{4, 0, 5, 1});
        CombineSelectionRegions(*c.Previous, *c.Shape, c.Operation, result);
        EXPECT_EQ(Picture(result, 5, 3), c.Expected) << c.Name;
    }
    TSelectionRegion inPlace = previous;
    // Source and result are the same object here, so the combination must not overwrite the
    // previous selection while still reading it.
    CombineSelectionRegions(inPlace, shape, ssoSubtract, inPlace);
    EXPECT_EQ(Picture(inPlace, 5, 3), (Rows{"11...", "1....", "....."}));
}

} // namespace
} // namespace orvik
