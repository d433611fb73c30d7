/*
 * Draws on small in-memory images and mostly compares the result as rows of text, where X marks
 * the ink colour. The cases fix the drawing rules that callers rely on: line ends and the right
 * and bottom edges of rectangles are exclusive, clip and origin affect what is drawn, and images
 * are enlarged by whole factors. The last two tests cover TCanvasStateGuard, which puts pen,
 * brush, font, origin and clip back when its scope ends, also when an exception ends it.
 */
#include "canvas/Canvas.h"
#include "canvas/CanvasTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace orvik::canvas_tests {
namespace {

using test::TTestCanvas;
constexpr TColor Ink = RGBToColor(255, 0, 0);

TEST(Canvas, PixelOrderOfScanLines)
{
    // Image pixels keep red in the highest colour byte under an alpha of FF, so colours are
    // converted both ways.
    EXPECT_EQ(ColorToRgbPixel(RGBToColor(0x12, 0x34, 0x56)), 0xFF123456u);
    EXPECT_EQ(RgbPixelToColor(0xFF123456u), RGBToColor(0x12, 0x34, 0x56));
}

TEST(Canvas, LinesLeaveOutTheEndPointAndFollowPenWidthAndStyle)
{
    struct Case {
        const char* Name;
        TPoint From, To;
        std::int32_t Width;
        TPenStyle Style;
        std::vector<std::string> Expected;
    };
    // Backwards from 6 to 1 paints 6 down to 2, since the end is the pixel left out. Width 2 adds
    // the pixels above and to the left, so the path from 1 to 4 on row 2 covers columns 0 to 4 of
    // rows 1 and 2. A dash is 4 pixels on and 2 off.
    const Case cases[] = {
        {"solid", {1, 1}, {6, 1}, 1, TPenStyle::psSolid, {"........", ".XXXXX..", "........", "........"}},
        {"backwards", {6, 1}, {1, 1}, 1, TPenStyle::psSolid, {"........", "..XXXXX.", "........", "........"}},
        {"vertical", {2, 0}, {2, 3}, 1, TPenStyle::psSolid, {"..X.....", "..X.....", "..X.....", "........"}},
        {"width 2 around the path", {1, 2}, {5, 2}, 2, TPenStyle::psSolid, {"........", "XXXXX...", "XXXXX...", "........"}},
        {"dotted", {0, 0}, {8, 0}, 1, TPenStyle::psDot, {"X.X.X.X.", "........", "........", "........"}},
        {"dashed", {0, 0}, {8, 0}, 1, TPenStyle::psDash, {"XXXX..XX", "........", "........", "........"}},
        {"dash-dot", {0, 0}, {8, 0}, 1, TPenStyle::psDashDot, {"XXXX..X.", "........", "........", "........"}},
        {"diagonal", {0, 0}, {4, 4}, 1, TPenStyle::psSolid, {"X.......", ".X......", "..X.....", "...X...."}},
        {"clear pen", {0, 0}, {8, 0}, 1, TPenStyle::psClear, {"........", "........", "........", "........"}},
    };
    for (const Case& c : cases) {
        TTestCanvas t(8, 4);
        t.Canvas.Pen = {Ink, c.Width, c.Style};
        t.Canvas.Line(c.From.X, c.From.Y, c.To.X, c.To.Y);
        EXPECT_EQ(t.Rows(Ink), c.Expected) << c.Name;
    }
}

TEST(Canvas, DashPatternRunsOnAroundARectangle)
{
    TTestCanvas t(6, 4);
    t.Canvas.Pen = {Ink, 1, TPenStyle::psDot};
    t.Canvas.Brush.Style = TBrushStyle::bsClear;
    // The outline runs clockwise from (0, 0). Step 5 is the blank corner, so step 6 at (5, 1) is
    // drawn; starting the pattern again at the corner would draw the corner instead.
    t.Canvas.Rectangle({0, 0, 6, 4});
    // 14 border pixels, every other one drawn, the corner at (5, 0) continuing the phase.
    EXPECT_EQ(t.Rows(Ink), (std::vector<std::string>{"X.X.X.", ".....X", "X.....", ".X.X.X"}));
}

TEST(Canvas, RectangleFillsWithTheBrushAndOutlinesWithThePen)
{
    constexpr TColor Fill = RGBToColor(0, 0, 255);
    TTestCanvas t(5, 4);
    t.Canvas.Pen = {Ink, 1, TPenStyle::psSolid};
    t.Canvas.Brush = {Fill, TBrushStyle::bsSolid};
    // Covers columns 0 to 3 and rows 0 to 2, which leaves two pixels inside the outline for the
    // brush.
    t.Canvas.Rectangle({0, 0, 4, 3});
    EXPECT_EQ(t.Rows(Ink), (std::vector<std::string>{"XXXX.", "X..X.", "XXXX.", "....."}));
    EXPECT_EQ(t.Rows(Fill), (std::vector<std::string>{".....", ".XX..", ".....", "....."}));

    TTestCanvas empty(5, 4);
    empty.Canvas.Pen.Color = Ink;
    empty.Canvas.Rectangle({2, 2, 2, 4});
    EXPECT_EQ(empty.Count(Ink), 0);
}

TEST(Canvas, OriginAndClipTranslateAndCutEveryPrimitive)
{
    TTestCanvas t(6, 4);
    t.Canvas.IntersectClipRect({1, 1, 5, 3});
    t.Canvas.MoveOrigin(2, 1);
    // The clip was set before the move, so it stays put on the surface and its reported
    // coordinates shift the opposite way: 1 - 2 = -1 and 5 - 2 = 3.
    EXPECT_EQ(t.Canvas.ClipRect(), (TRect{-1, 0, 3, 2}));
    t.Canvas.Brush.Color = Ink;
    t.Canvas.FillRect({-5, -5, 10, 10});
    EXPECT_EQ(t.Rows(Ink), (std::vector<std::string>{"......", ".XXXX.", ".XXXX.", "......"}));

    // A clip given at construction is the area being repainted.
    TTestCanvas part(6, 4);
    TCanvas clipped(part.Surface, TRect{4, 0, 20, 2});
    clipped.Pen.Color = Ink;
    clipped.Line(0, 1, 6, 1);
    EXPECT_EQ(part.Rows(Ink), (std::vector<std::string>{"......", "....XX", "......", "......"}));
}

TEST(Canvas, DrawPixelsEnlargesByWholePixelsInsideTheClip)
{
    TRgbImage source(2, 2);
    source.Pixels = {ColorToRgbPixel(test::Grey(1)), ColorToRgbPixel(test::Grey(2)), ColorToRgbPixel(test::Grey(3)),
                     ColorToRgbPixel(test::Grey(4))};
    TTestCanvas t(8, 5, test::Grey(9));
    t.Canvas.IntersectClipRect({0, 0, 6, 5});
    // Enlarged 3 by 2 at (1, 1), the source would cover columns 1 to 6. The clip ends at 6, which
    // is exclusive, and cuts the last one.
    t.Canvas.DrawPixels(source, 1, 1, 3, 2);
    const char* expected[] = {"99999999", "91112299", "91112299", "93334499", "93334499"};
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(t.CodeAt(x, y), expected[y][x] - '0') << x << "," << y;
}

TEST(Canvas, StateGuardRestoresPenBrushOriginAndClipWhenAnErrorPasses)
{
    TTestCanvas t(4, 4);
    t.Canvas.Pen = {Ink, 3, TPenStyle::psDash};
    const TCanvasState before = t.Canvas.SaveState();
    try {
        // Its destructor runs while the stack unwinds, before the handler below is entered.
        TCanvasStateGuard guard(t.Canvas);
        t.Canvas.Pen = {0, 1, TPenStyle::psSolid};
        t.Canvas.Brush.Style = TBrushStyle::bsClear;
        t.Canvas.MoveOrigin(5, 5);
        t.Canvas.IntersectClipRect({0, 0, 1, 1});
        throw std::runtime_error("paint failed");
    } catch (const std::runtime_error&) {
    }
    const TCanvasState after = t.Canvas.SaveState();
    EXPECT_EQ(after.Pen, before.Pen);
    EXPECT_EQ(after.Brush, before.Brush);
    EXPECT_EQ(after.Origin, before.Origin);
    EXPECT_EQ(after.Clip, before.Clip);
}

TEST(Canvas, TextGoesOutInTheCanvasFontWhichTheStateGuardRestores)
{
    TRgbImage image(4, 4);
    test::TTextRecordingSurface surface(image);
    TCanvas canvas(surface);
    {
        // The inner scope ends the guard's life before B is written, so B goes out in the default
        // font.
        TCanvasStateGuard guard(canvas);
        canvas.Font = {"Label", 7, true};
        canvas.TextOut(1, 2, "A");
    }
    canvas.TextOut(1, 2, "B");
    ASSERT_EQ(surface.Texts.size(), 2u);
    EXPECT_EQ(surface.Texts[0].Font, (TCanvasFont{"Label", 7, true}));
    EXPECT_EQ(surface.Texts[1].Font, TCanvasFont{});
    EXPECT_EQ(canvas.Font, TCanvasFont{});
}

} // namespace
} // namespace orvik::canvas_tests
