/*
 * Checks the handles around placed text: which one a press hits, what dragging it does to anchor,
 * scale or path points, and which cursor announces it. Most tests place text through the fixture,
 * then send a press, moves and sometimes a release to the coordinator and read back its state. The
 * transform handlers take screen pixels with a horizontal and a vertical zoom, while anchors,
 * bounds and path points are image pixels, so expected values come from dividing by the zoom. A
 * false result from a press means that no handle took it.
 */
#include "TextToolFeatureFixture.h"

#include <gtest/gtest.h>

namespace orvik::text_tool_feature_handles_tests {
namespace {

using namespace text_tool_feature_test;
using enum TTextTransformDragKind;
using enum TEditorMouseButton;

const TShiftState NoKeys{};
const TShiftState Ctrl{TShiftStateItem::ssCtrl};

// Ten letters of 4 x 8 pixels: raster text 40 x 8 with its top-left at the anchor.
struct RasterText : Fixture {
    explicit RasterText(TPoint AAnchor = {20, 16}) { Place(AAnchor, u"AAAAAAAAAA"); }

    // Returns a copy, so a rectangle taken before a drag still holds the old bounds afterwards.
    TRect Bounds() { return C().Preview().FBounds; }
    void SetPath(TTextPathMode AMode)
    {
        SetOptions([AMode](TTextPlacementOptions& o) { o.PathMode = AMode; });
        // Reports the option change to the coordinator, after which the tests expect the path
        // points of the new mode.
        C().WindowPreviewChanged();
    }
};

// A handle reaches 7 pixels along each axis and no longer 8. The reach is a square, not a circle:
// (13, 9) lies 7 left of and 7 above the centre, almost 10 away in a straight line, and still
// moves. Outer handles also reach outside the rectangle, as (47, -7) does for the top right
// corner.
TEST(TextToolFeatureHandles, HitTestFindsTheCentreCornersAndEdges)
{
    const TRect r{0, 0, 40, 32}; // centre (20, 16)
    const struct {
        TPoint Point;
        TTextTransformDragKind Kind;
    } cases[] = {
        {{27, 16}, ttdkMove},     {{13, 9}, ttdkMove},        {{28, 16}, ttdkNone},
        {{0, 0}, ttdkResizeTopLeft}, {{47, -7}, ttdkResizeTopRight}, {{-7, 39}, ttdkResizeBottomLeft},
        {{40, 32}, ttdkResizeBottomRight}, {{-7, 16}, ttdkResizeLeft}, {{40, 16}, ttdkResizeRight},
        {{10, 0}, ttdkResizeTop}, {{10, 39}, ttdkResizeBottom}, {{10, 40}, ttdkNone}, {{-8, 16}, ttdkNone},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HitTestTextTransformHandle(r, c.Point, TextHandleTolerance), c.Kind)
            << c.Point.X << "," << c.Point.Y;
}

TEST(TextToolFeatureHandles, OnlyTheCentreMovesAndAPressBesideItPlacesTheCaret)
{
    RasterText f; // at zoom 1 x 4 the preview covers (20, 64)-(60, 96), centre (40, 80)
    // The press is 7 pixels right of the centre, the last one that still counts. Moving by (3, 4)
    // on the screen is (3, 1) in the image at zoom 1 x 4, so the anchor goes from (20, 16) to (23,
    // 17) and does not jump to the pointer.
    EXPECT_TRUE(f.C().HandleTransformMouseDown(embLeft, NoKeys, 47, 80, 1, 4));
    EXPECT_EQ(f.C().TransformDragKind(), ttdkMove);
    EXPECT_TRUE(f.C().HandleTransformMouseMove(NoKeys, 50, 84, 1, 4));
    EXPECT_EQ(f.C().PlacementSession().Anchor(), (TPoint{23, 17}));
    EXPECT_TRUE(f.C().HandleTransformMouseUp(embLeft));
    EXPECT_EQ(f.Window->TransformRefreshes, 1);

    // 8 pixels from the centre (now at 43, 84): the text is edited instead.
    EXPECT_FALSE(f.C().HandleTransformMouseDown(embLeft, NoKeys, 51, 84, 1, 4));
    // This handler takes image pixels: screen y 84 / 4 = 21. The text now starts at x 23, and (51
    // - 23) / 4 = 7 letters lie before the caret.
    EXPECT_TRUE(f.C().HandleEditingMouseDown(embLeft, NoKeys, {51, 21}));
    EXPECT_EQ(f.C().PlacementSession().CaretOffset(), 7);
}

// The factor is the dragged size over the size at the press. The plain text is 40 x 8, so a right
// edge at 60 gives 60 / 40 = 1500 permille. Without Ctrl a side edge scales both axes: the height
// grows from 8 to 12, and the top rises by 2 to keep the middle in place.
TEST(TextToolFeatureHandles, ResizingScalesFromTheOppositeEdge)
{
    // At zoom 2 x 4; the drag ends at the image pixel (B.Left + DX, B.Top + DY).
    const struct {
        const char* Name;
        TTextRotation Rotation;
        std::int32_t StartScaleY;
        bool Corner; // bottom-right, else the right edge
        int DX, DY;
        bool HoldCtrl;
        // For the corner case the start height is 10, so the factors are 48 / 40 = 1.2 and 7 / 10
        // = 0.7. The second is further from 1 and applies to both scales: 1000 becomes 700 and
        // 1250 becomes 875. Rotated text is 8 wide, so 12 / 8 = 1.5 goes to its Y scale. A width
        // of -30 stops at 100.
        std::int32_t ScaleX, ScaleY;
        int TopShift; // a side edge keeps the text centred on the other axis
    } cases[] = {
        {"right edge with Ctrl", TTextRotation::trNone, 1000, false, 60, 4, true, 1500, 1000, 0},
        {"right edge", TTextRotation::trNone, 1000, false, 60, 4, false, 1500, 1500, -2},
        {"corner, the factor further from 1 wins", TTextRotation::trNone, 1250, true, 48, 7, false, 700, 875, 0},
        {"below the minimum", TTextRotation::trNone, 1000, false, -30, 4, true, 100, 1000, 0},
        {"rotated text swaps the axes", TTextRotation::trClockwise90, 1000, false, 12, 20, true, 1000, 1500, 0},
    };
    for (const auto& c : cases) {
        // Each case gets its own fixture, because a drag leaves its scale in the options.
        RasterText f;
        f.SetOptions([&](TTextPlacementOptions& o) {
            o.Rotation = c.Rotation;
            o.ScaleYPermille = c.StartScaleY;
        });
        // Without this the bounds read next would not yet reflect the rotation and start scale,
        // and the press would be aimed at the wrong place.
        f.C().RebuildPreview();
        const TRect b = f.Bounds();
        // Vertical zoom 4 makes text 8 pixels high 32 on the screen, so the middle of the edge is
        // 16 from either corner and out of their reach.
        const int pressY = c.Corner ? b.Bottom * 4 : (b.Top + b.Bottom) / 2 * 4;
        ASSERT_TRUE(f.C().HandleTransformMouseDown(embLeft, NoKeys, b.Right * 2, pressY, 2, 4)) << c.Name;
        EXPECT_EQ(f.C().TransformDragKind(), c.Corner ? ttdkResizeBottomRight : ttdkResizeRight) << c.Name;
        const TShiftState shift = c.HoldCtrl ? Ctrl : NoKeys;
        EXPECT_TRUE(f.C().HandleTransformMouseMove(shift, (b.Left + c.DX) * 2, (b.Top + c.DY) * 4, 2, 4)) << c.Name;
        EXPECT_EQ(f.C().PlacementSession().Options().ScaleXPermille, c.ScaleX) << c.Name;
        EXPECT_EQ(f.C().PlacementSession().Options().ScaleYPermille, c.ScaleY) << c.Name;
        EXPECT_EQ(f.Bounds().Left, b.Left) << c.Name;
        EXPECT_EQ(f.Bounds().Top, b.Top + c.TopShift) << c.Name;
    }
}

TEST(TextToolFeatureHandles, CellTextOnlyMovesAndSnapsToCells)
{
    Fixture f;
    // Set before Place, so that the text is laid out as character cells from the start.
    f.RasterAllowed = false;
    f.Place({0, 8}, u"AB"); // (0, 8)-(8, 16); at zoom 4 on screen (0, 32)-(32, 64)
    EXPECT_FALSE(f.C().HandleTransformMouseDown(embLeft, NoKeys, 0, 32, 4, 4)) << "no corner handle";
    ASSERT_TRUE(f.C().HandleTransformMouseDown(embLeft, NoKeys, 16, 48, 4, 4));
    // Five right and three down would put the anchor at (5, 11), which snaps to the 4 x 8 cell at
    // (4, 8).
    f.C().HandleTransformMouseMove(NoKeys, 16 + 4 * 5, 48 + 4 * 3, 4, 4);
    EXPECT_EQ(f.C().PlacementSession().Anchor(), (TPoint{4, 8}));
    // The distance still counts from the press, not from the snapped position: (0 + 6, 8 + 9) =
    // (6, 17) snaps down to (4, 16).
    f.C().HandleTransformMouseMove(NoKeys, 16 + 4 * 6, 48 + 4 * 9, 4, 4);
    EXPECT_EQ(f.C().PlacementSession().Anchor(), (TPoint{4, 16}));
}

TEST(TextToolFeatureHandles, APolylineGainsAndLosesPointsButKeepsTwo)
{
    RasterText f({20, 40});
    f.SetPath(TTextPathMode::tpthPolyline);
    // The first path starts at the anchor, spans the text width of 40 and has its middle point 8
    // pixels higher.
    ASSERT_EQ(f.C().PathPoints(), (std::vector<TPoint>{{20, 40}, {40, 32}, {60, 40}}));

    // The press is reported as handled although it adds no point, and the same press without
    // ssDouble then appends one.
    EXPECT_TRUE(f.C().HandleTransformMouseDown(embLeft, TShiftState{TShiftStateItem::ssDouble}, 120, 4, 1, 1));
    EXPECT_EQ(f.C().PathPoints().size(), 3u) << "a double click adds nothing";
    EXPECT_TRUE(f.C().HandleTransformMouseDown(embLeft, NoKeys, 120, 4, 1, 1));
    EXPECT_EQ(f.C().PathPoints().back(), (TPoint{120, 4}));
    f.C().HandleTransformMouseMove(NoKeys, 124, 10, 1, 1);
    EXPECT_EQ(f.C().PathPoints().back(), (TPoint{124, 10})) << "the new point is dragged at once";
    f.C().HandleTransformMouseUp(embLeft);

    EXPECT_TRUE(f.C().HandleTransformMouseDown(embRight, NoKeys, 124, 10, 1, 1));
    // A right press needs only to be near a point: (41, 33) removes (40, 32). With two points
    // left, the next right press is refused and changes nothing.
    EXPECT_TRUE(f.C().HandleTransformMouseDown(embRight, NoKeys, 41, 33, 1, 1));
    EXPECT_EQ(f.C().PathPoints(), (std::vector<TPoint>{{20, 40}, {60, 40}}));
    EXPECT_FALSE(f.C().HandleTransformMouseDown(embRight, NoKeys, 60, 40, 1, 1));
    EXPECT_EQ(f.C().PathPoints().size(), 2u);
}

TEST(TextToolFeatureHandles, EllipseHandlesKeepTheirAxesAndTheCentreMovesAll)
{
    RasterText f({20, 40});
    f.SetPath(TTextPathMode::tpthEllipse);
    // The points are the centre, the end of the horizontal radius (20) and the end of the vertical
    // radius (8).
    ASSERT_EQ(f.C().PathPoints(), (std::vector<TPoint>{{40, 48}, {60, 48}, {40, 56}}));

    ASSERT_TRUE(f.C().HandleTransformMouseDown(embLeft, NoKeys, 60, 48, 1, 1));
    // The pointer also goes 4 down, but this handle follows only x: the radius becomes 30 and y
    // stays 48.
    f.C().HandleTransformMouseMove(NoKeys, 70, 52, 1, 1);
    f.C().HandleTransformMouseUp(embLeft);
    EXPECT_EQ(f.C().PathPoints(), (std::vector<TPoint>{{40, 48}, {70, 48}, {40, 56}}));

    // Pressed one pixel above the centre. The points shift by the pointer's travel of (5, 5), so
    // the centre lands on (45, 53) and not under the pointer at (45, 52).
    ASSERT_TRUE(f.C().HandleTransformMouseDown(embLeft, NoKeys, 40, 47, 1, 1));
    f.C().HandleTransformMouseMove(NoKeys, 45, 52, 1, 1);
    EXPECT_EQ(f.C().PathPoints(), (std::vector<TPoint>{{45, 53}, {75, 53}, {45, 61}}));
}

TEST(TextToolFeatureHandles, MovingTheAnchorMovesTheLinePath)
{
    Fixture f;
    f.Place({20, 40}, u"A");
    f.SetOptions([](TTextPlacementOptions& o) { o.PathMode = TTextPathMode::tpthLine; });
    f.C().WindowPreviewChanged();
    // The line is 32 long although the single letter is only 4 wide. Moving the anchor by (5, -10)
    // then shifts both ends and keeps that length.
    ASSERT_EQ(f.C().PathPoints(), (std::vector<TPoint>{{20, 40}, {52, 40}}));
    f.C().SetAnchorAtPixel({25, 30});
    EXPECT_EQ(f.C().PathPoints(), (std::vector<TPoint>{{25, 30}, {57, 30}}));
}

TEST(TextToolFeatureHandles, TheCursorNamesWhatAPressWouldDo)
{
    RasterText f; // (20, 16)-(60, 24) at zoom 1 x 4: (20, 64)-(60, 96)
    // At (30, 80) the pointer is 10 from both the centre and the left edge, so no handle takes it,
    // but it is inside the text and gets the I-beam. Outside, the call returns false.
    const struct {
        int X, Y;
        bool Over;
        TTextToolCursor Cursor;
    } cases[] = {
        {40, 80, true, TTextToolCursor::ttcSizeAll},  {60, 80, true, TTextToolCursor::ttcSizeWE},
        {40, 64, true, TTextToolCursor::ttcSizeNS},   {20, 96, true, TTextToolCursor::ttcSizeNESW},
        {30, 80, true, TTextToolCursor::ttcIBeam},    {200, 200, false, TTextToolCursor::ttcCross},
    };
    for (const auto& c : cases) {
        // Starts afresh in each case, so that a cursor from the case before cannot carry over.
        TTextToolCursor cursor = TTextToolCursor::ttcCross;
        EXPECT_EQ(f.C().TransformCursorAtMouse(c.X, c.Y, cursor, 1, 4), c.Over) << c.X << "," << c.Y;
        EXPECT_EQ(cursor, c.Cursor) << c.X << "," << c.Y;
    }
}

} // namespace
} // namespace orvik::text_tool_feature_handles_tests
