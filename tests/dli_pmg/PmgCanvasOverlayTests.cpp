#include "dli_pmg/PmgCanvasOverlay.h"

#include "canvas/Canvas.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvik::pmg_canvas_overlay_tests {
namespace {

using enum TDliPmgRegister;

constexpr TColor Yellow = RGBToColor(255, 255, 0);
constexpr TColor Aqua = RGBToColor(0, 255, 255);

TAtariScreenGeometry Geometry(TPmgScreenWidthMode AMode, int ALeft = 0, int ATop = 0)
{
    TAtariScreenGeometry g;
    g.WidthMode = AMode;
    g.OverscanLeft = static_cast<std::uint16_t>(ALeft);
    g.OverscanTop = static_cast<std::uint16_t>(ATop);
    return g;
}

TEST(PmgCanvasOverlay, PathPointPositions)
{
    TDliAutomationTrack track(TDliAutomationTarget::ForPmg(dprHPOSP0));
    track.AddPoint(10, 64);
    track.AddPoint(20, 80);
    struct Case {
        int Index;
        TAtariScreenGeometry Geometry;
        int Zoom, Aspect;
        TPoint Expected;
    };
    const Case cases[] = {
        {0, Geometry(TPmgScreenWidthMode::pswNarrow), 3, 2, {0, 31}},
        // 16 colour clocks right of the narrow playfield's edge at aspect 2: 32 sub-pixels, 16 image pixels.
        {1, Geometry(TPmgScreenWidthMode::pswNarrow), 3, 2, {48, 61}},
        // Overscan moves both axes; aspect 1 puts each sub-pixel on its own image pixel.
        {0, Geometry(TPmgScreenWidthMode::pswNormal, 4, 8), 2, 1, {2 * (2 * 16 + 4), 2 * 18 + 1}},
        {2, Geometry(TPmgScreenWidthMode::pswNarrow), 3, 2, PathPointNowhere},
        {-1, Geometry(TPmgScreenWidthMode::pswNarrow), 3, 2, PathPointNowhere},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PathPointCanvasPosition(&track, c.Index, c.Geometry, c.Zoom, c.Zoom, c.Aspect), c.Expected)
            << c.Index;
    EXPECT_EQ(PathPointCanvasPosition(nullptr, 0, {}, 1, 1, 1), PathPointNowhere);
}

TEST(PmgCanvasOverlay, FindPathPointTakesTheFirstWithinReach)
{
    TDliAutomationTrack track(TDliAutomationTarget::ForPmg(dprHPOSP0));
    track.AddPoint(10, 64);
    track.AddPoint(12, 64); // 6 canvas pixels below the first at zoom 3
    const TAtariScreenGeometry g = Geometry(TPmgScreenWidthMode::pswNarrow);
    struct Case { int X, Y, Reach, Expected; };
    const Case cases[] = {
        {0, 34, 9, 0},   // both in reach: the lower index
        {0, 41, 9, 1},   // only the second
        {9, 31, 9, 0},   // the reach is inclusive
        {10, 31, 9, -1}, // one past it
        {0, 31, -5, 0},  // a negative reach is 0
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindPathPointAt(&track, c.X, c.Y, c.Reach, 3, 3, 2, g), c.Expected) << c.X << "," << c.Y;
    EXPECT_EQ(FindPathPointAt(nullptr, 0, 31, 9, 3, 3, 2, g), -1);
}

TEST(PmgCanvasOverlay, PathValueAtCanvasPoint)
{
    const TAtariScreenGeometry narrow = Geometry(TPmgScreenWidthMode::pswNarrow);
    struct Case { int X, Y; TAtariScreenGeometry G; int Value, Line; };
    const Case cases[] = {
        {0, 31, narrow, 64, 10},
        {48, 61, narrow, 80, 20},
        {-5000, -50, narrow, 0, 0},     // far left, above the image
        {50000, 5000, narrow, 255, 99}, // far right, below the image
        // Overscan: the left margin is not playfield, the top margin is not image.
        {2 * 36, 2 * 18, Geometry(TPmgScreenWidthMode::pswNormal, 4, 8), 64, 10},
        // Halves round to even: x 5 at zoom 2 is sub-pixel 2.5 -> 2, one colour clock past the edge.
        {5, 0, Geometry(TPmgScreenWidthMode::pswWide), 33, 0},
    };
    for (const Case& c : cases) {
        int value = -1, line = -1;
        const int zoom = c.G.OverscanLeft != 0 || c.G.WidthMode == TPmgScreenWidthMode::pswWide ? 2 : 3;
        const int aspect = c.G.OverscanLeft != 0 || c.G.WidthMode == TPmgScreenWidthMode::pswWide ? 1 : 2;
        EXPECT_TRUE(PathValueAtCanvasPoint(c.X, c.Y, c.G, value, line, 100, zoom, zoom, aspect));
        EXPECT_EQ(value, c.Value) << c.X;
        EXPECT_EQ(line, c.Line) << c.Y;
    }
    int value = -1, line = -1;
    EXPECT_FALSE(PathValueAtCanvasPoint(10, 10, narrow, value, line, 0, 3, 3, 2));
    EXPECT_EQ(value, 0);
    EXPECT_EQ(line, 0);
    EXPECT_FALSE(PathValueAtCanvasPoint(10, 10, narrow, value, line, 100, 0, 3, 2));
}

TEST(PmgCanvasOverlay, HposSegmentRects)
{
    const TAtariScreenGeometry narrow = Geometry(TPmgScreenWidthMode::pswNarrow);
    // HPOS 64 at aspect 2, zoom 3: left 0; 16 sub-pixels wide end at (2 + 3 * 16 - 1) / 2 = 24.
    EXPECT_EQ(HposSegmentCanvasRect(64, 2, 5, 3, 3, 2, narrow, 16), (TRect{0, 6, 24, 15}));
    // No width: still one pixel wide; a negative width counts as none.
    EXPECT_EQ(HposSegmentCanvasRect(70, 0, 1, 1, 1, 4, narrow, 0), (TRect{3, 0, 4, 1}));
    EXPECT_EQ(HposSegmentCanvasRect(70, 0, 1, 1, 1, 4, narrow, -8), (TRect{3, 0, 4, 1}));
}

TEST(PmgCanvasOverlay, MoveOverlayRectsFollowTheSetBits)
{
    std::vector<std::vector<int>> calls;
    const TPmgNativeRectMapper mapper = [&calls](int ABitLeft, int ABitRight, int ATop, int ABottom) {
        calls.push_back({ABitLeft, ABitRight, ATop, ABottom});
        // Bit 7 maps to nothing, to show that empty rectangles are dropped.
        if (ABitLeft == 7) return TRect{};
        return TRect{ABitLeft * 2, ATop, ABitRight * 2, ABottom};
    };
    // 3 x 2 block at bit 5, line 10; the last byte is missing and counts as clear.
    const std::vector<std::uint8_t> bits = {1, 0, 1, 0, 3};
    const TCanvasRectArray rects = BuildPmgMoveOverlayRects(bits, 3, 2, mapper, 5, 10, 4, 2);
    EXPECT_EQ(calls, (std::vector<std::vector<int>>{{5, 6, 10, 11}, {7, 8, 10, 11}, {6, 7, 11, 12}}));
    EXPECT_EQ(rects, (TCanvasRectArray{{20, 40, 24, 44}, {24, 44, 28, 48}}));
    EXPECT_TRUE(BuildPmgMoveOverlayRects(bits, 3, 2, {}, 5, 10, 4, 2).empty());
    EXPECT_TRUE(BuildPmgMoveOverlayRects(bits, 0, 2, mapper, 5, 10, 4, 2).empty());
}

int CountColor(const TRgbImage& AImage, TColor AColor)
{
    int count = 0;
    for (int y = 0; y < AImage.Height; ++y)
        for (int x = 0; x < AImage.Width; ++x) count += AImage.ColorAt(x, y) == AColor;
    return count;
}

TEST(PmgCanvasOverlay, MoveOverlayWithoutBitsDrawsOnlyTheFrame)
{
    TRgbImage image(40, 40, 0xFF000000u);
    TRgbCanvasSurface surface(image);
    TCanvas canvas(surface);
    const TColor red = RGBToColor(255, 0, 0);
    TPmgMoveOverlayPresentation p;
    p.Canvas = &canvas;
    p.SelectionRect = {2, 2, 8, 8};
    p.PixelWidth = 4;
    p.PixelHeight = 4;
    p.Color = red;
    PaintPmgMoveOverlay(p);
    // The frame's pixels only: nothing inside it.
    EXPECT_GT(CountColor(image, red), 0);
    for (int y = 12; y < 28; ++y)
        for (int x = 12; x < 28; ++x) ASSERT_NE(image.ColorAt(x, y), red) << x << "," << y;

    p.BitRects = {{12, 12, 20, 20}};
    PaintPmgMoveOverlay(p);
    EXPECT_EQ(image.ColorAt(12, 12), red); // outline
    int inside = 0;
    for (int y = 13; y < 19; ++y)
        for (int x = 13; x < 19; ++x) inside += image.ColorAt(x, y) == red;
    EXPECT_GT(inside, 0);  // hatched
    EXPECT_LT(inside, 36); // not filled
    EXPECT_EQ(canvas.Pen, TCanvasPen{});
}

TEST(PmgCanvasOverlay, PathEditorDrawsHposCurvesAndTheSelectedTracksPoints)
{
    TDliAutomation path(TDliAutomationKind::dakPmgPath, "path");
    path.SetStartLine(0);
    path.SetEndLine(20);
    TDliAutomationTrack& leader = path.AddTrack(TDliAutomationTarget::ForPmg(dprHPOSP0));
    leader.AddPoint(0, 64);
    leader.AddPoint(20, 84);
    TDliAutomationTrack& follower = path.AddTrack(TDliAutomationTarget::ForPmg(dprHPOSP1));
    follower.AddPoint(0, 94);
    follower.AddPoint(20, 94);
    // Not an HPOS: never drawn (as one it would run down x 36).
    TDliAutomationTrack& size = path.AddTrack(TDliAutomationTarget::ForPmg(dprSIZEP0));
    size.AddPoint(0, 100);

    TRgbImage image(120, 80, 0xFF000000u);
    TRgbCanvasSurface surface(image);
    TCanvas canvas(surface);
    TDliPathOverlayPresentation p;
    p.Canvas = &canvas;
    p.Automation = &path;
    p.SelectedTrack = &leader;
    p.SelectedPointIndex = 1;
    p.Geometry = Geometry(TPmgScreenWidthMode::pswNarrow);
    p.AspectX = 2;
    p.PixelWidth = 1;
    p.PixelHeight = 3;
    PaintDliPathEditor(p);

    // Leader at line 10: HPOS 74 -> 20 sub-pixels -> x 10, y 31, yellow and solid.
    EXPECT_EQ(image.ColorAt(10, 31), Yellow);
    // Follower: a dotted aqua line at x 30, so some of its rows are aqua and some are not.
    int aquaRows = 0;
    for (int y = 10; y < 55; ++y) aquaRows += image.ColorAt(30, y) == Aqua;
    EXPECT_GT(aquaRows, 3);
    EXPECT_LT(aquaRows, 45);
    // The selected point (line 20, HPOS 84 -> x 20, y 61) is an aqua square, the other yellow.
    EXPECT_EQ(image.ColorAt(20, 61), Aqua);
    EXPECT_EQ(image.ColorAt(20 + 4, 61 - 4), Aqua);
    EXPECT_EQ(image.ColorAt(0 + 3, 1 + 3), Yellow);
    EXPECT_EQ(image.ColorAt(36, 31), RGBToColor(0, 0, 0));
    EXPECT_EQ(canvas.Pen, TCanvasPen{});
    EXPECT_EQ(canvas.Brush, TCanvasBrush{});

    // Without a selected track nothing is drawn.
    TRgbImage empty(120, 80, 0xFF000000u);
    TRgbCanvasSurface emptySurface(empty);
    TCanvas emptyCanvas(emptySurface);
    p.Canvas = &emptyCanvas;
    p.SelectedTrack = nullptr;
    PaintDliPathEditor(p);
    EXPECT_EQ(CountColor(empty, RGBToColor(0, 0, 0)), 120 * 80);
}

} // namespace
} // namespace orvik::pmg_canvas_overlay_tests
