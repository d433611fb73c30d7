#include "canvas/CanvasTestSupport.h"
#include "canvas/EditorRenderer.h"
#include "canvas/MainCursorPresenter.h"

#include <gtest/gtest.h>

namespace orvik::main_cursor_presenter_tests {
namespace {

using test::TTestCanvas;

constexpr TColor Untouched = RGBToColor(1, 2, 3);
constexpr TColor Cyan = RGBToColor(0, 200, 200);
constexpr TColor Red = RGBToColor(255, 0, 0);

TEST(MainCursorPresenter, PointToCellTruncatesAndNeedsPositiveSizes)
{
    struct Case { TPoint Point; std::int32_t Width, Height; TPoint Cell; };
    const Case cases[] = {
        {{17, 9}, 4, 8, {4, 1}}, {{3, 7}, 4, 8, {0, 0}}, {{-5, -9}, 4, 8, {-1, -1}},
        {{17, 9}, 0, 8, {0, 0}}, {{17, 9}, 4, -1, {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PointToCell(c.Point, c.Width, c.Height), c.Cell) << c.Point.X << "," << c.Point.Y;
}

// A 3 x 3 square brush of solid pattern over a 5 x 5 picture at 4 x 4 canvas pixels per pixel.
struct TBrushScene {
    TBrushDefinition Definition;
    TTestCanvas Canvas{20, 20, Untouched};
    TBrushCursorPresentation P;

    explicit TBrushScene(TPoint cursor, std::int32_t zoom = 4)
    {
        Definition.SetShapeKind(TBrushShapeKind::bskSquare);
        Definition.SetSize(3);
        P = BuildBrushCursorPresentation(&Canvas.Canvas, cursor, true, &Definition, ResetBrushPreviewPalette(Red),
                                         Cyan, 5, 5, zoom, zoom, {0, 0});
    }
};

TEST(MainCursorPresenter, BrushOutlineSurroundsTheShapeInColourOverBlack)
{
    TBrushScene s({2, 2});
    PaintBrushCursor(s.P);
    // The shape covers pixels 1..3: canvas [4, 16). Its outline lies on x = 4 and x = 16.
    EXPECT_EQ(s.Canvas.At(4, 10), Cyan);
    EXPECT_EQ(s.Canvas.At(16, 10), Cyan);
    EXPECT_EQ(s.Canvas.At(10, 4), Cyan);
    EXPECT_EQ(s.Canvas.At(10, 16), Cyan);
    EXPECT_EQ(s.Canvas.At(3, 10), RendererBlack) << "black edge beside the colour";
    EXPECT_EQ(s.Canvas.At(2, 10), Untouched);
    EXPECT_EQ(s.Canvas.At(6, 10), Red) << "solid pattern cell, inset, in the active colour";
    EXPECT_EQ(s.Canvas.At(8, 10), Untouched) << "no edge between covered pixels";
    EXPECT_EQ(s.Canvas.Canvas.Pen, TCanvasPen{});
}

TEST(MainCursorPresenter, BrushOutlineFollowsTheImageBorderAtTheCorner)
{
    // Centred on (0, 0) the square is cut to pixels 0..1: the outline runs along x = 0 and y = 0
    // although the shape goes on past them.
    TBrushScene s({0, 0});
    PaintBrushCursor(s.P);
    EXPECT_EQ(s.Canvas.At(0, 5), Cyan);
    EXPECT_EQ(s.Canvas.At(5, 0), Cyan);
    EXPECT_EQ(s.Canvas.At(8, 5), Cyan);
    EXPECT_EQ(s.Canvas.At(5, 8), Cyan);
    EXPECT_EQ(s.Canvas.At(12, 5), Untouched);
}

TEST(MainCursorPresenter, BrushPatternCellsTakeTheirLinesPalette)
{
    // At zoom 8 a cell is an outline inset by one pixel; palettes by line cover line 1 only, and
    // a palette without the active slot marks the cell red.
    TBrushDefinition definition;
    definition.SetShapeKind(TBrushShapeKind::bskSquare);
    definition.SetSize(3);
    const TColor fallback = RGBToColor(10, 20, 30), line1 = RGBToColor(40, 50, 60);
    TTestCanvas t(24, 24, Untouched);
    TBrushCursorPresentation p = BuildBrushCursorPresentation(&t.Canvas, {1, 1}, true, &definition,
                                                              ResetBrushPreviewPalette(fallback), Cyan, 3, 3, 8, 8,
                                                              {0, 0});
    TBrushPreviewPalette unavailable = ResetBrushPreviewPalette(line1);
    unavailable.Available.fill(false);
    p.PreviewPaletteFirstLine = 1;
    p.PreviewPalettesByLine = {ResetBrushPreviewPalette(line1), unavailable};
    PaintBrushCursor(p);
    EXPECT_EQ(t.At(1 + 8, 3), fallback) << "line 0";
    EXPECT_EQ(t.At(1 + 8, 3 + 8), line1) << "line 1";
    EXPECT_EQ(t.At(1 + 8, 3 + 16), Red) << "line 2";
    EXPECT_EQ(t.At(4 + 8, 4 + 8), Untouched) << "inside the inset outline";

    // Below 4 pixels a cell shows as a line along its top edge.
    TTestCanvas small(6, 6, Untouched);
    p.Canvas = &small.Canvas;
    p.PixelWidth = p.PixelHeight = 2;
    p.PreviewPalettesByLine.clear();
    PaintBrushCursor(p);
    EXPECT_EQ(small.At(2, 2), fallback) << "top edge of pixel (1, 1)";
    EXPECT_EQ(small.At(2, 3), Untouched) << "below it";
}

TEST(MainCursorPresenter, BrushCursorNeedsAValidCursorDefinitionAndSizes)
{
    for (int broken = 0; broken < 4; ++broken) {
        TBrushScene s({2, 2});
        if (broken == 0) s.P.CursorValid = false;
        if (broken == 1) s.P.Definition = nullptr;
        if (broken == 2) s.P.PixelWidth = 0;
        if (broken == 3) s.P.Canvas = nullptr;
        PaintBrushCursor(s.P);
        EXPECT_EQ(s.Canvas.Count(Untouched), 400) << broken;
    }
}

TEST(MainCursorPresenter, SelectionFrameIsBlackWithADottedColourInsideIt)
{
    TTestCanvas t(8, 8, Untouched);
    PaintSelectionFrameRect(t.Canvas, {1, 1, 7, 7}, Cyan);
    EXPECT_EQ(t.Rows(RendererBlack)[1], ".XXXXXX.");
    EXPECT_EQ(t.Rows(RendererBlack)[3], ".X....X.");
    EXPECT_EQ(t.Rows(Cyan)[2], "..X.X...");
    EXPECT_EQ(t.At(4, 4), Untouched);

    // No room inside: only the black frame.
    TTestCanvas thin(4, 4, Untouched);
    PaintSelectionFrameRect(thin.Canvas, {0, 0, 2, 4}, Cyan);
    EXPECT_EQ(thin.Count(Cyan), 0);
    EXPECT_EQ(thin.Count(RendererBlack), 8);
}

// Cells of 4 x 8 image pixels at zoom 2: a cell covers 8 x 16 canvas pixels.
struct TCellScene {
    TTestCanvas Canvas{40, 40, Untouched};
    TCharacterSelectionCursorPresentation Cursor(const TRect& cells, const TCharacterCursorRange* range,
                                                 std::int32_t imageWidth = 12, std::int32_t imageHeight = 16)
    {
        return BuildCharacterSelectionCursor(&Canvas.Canvas, cells, range, Cyan, 2, 2, 4, 8, imageWidth, imageHeight);
    }
};

TEST(MainCursorPresenter, CharacterCursorFramesTheCellRectangleCutToTheImage)
{
    // Cells (1, 0)-(2, 1) of a 12 x 16 picture: canvas x 8..24+1, y 0..32+1.
    TCellScene s;
    PaintCharacterSelectionCursor(s.Cursor({1, 0, 3, 2}, nullptr));
    EXPECT_EQ(s.Canvas.At(8, 10), RendererBlack);
    EXPECT_EQ(s.Canvas.At(24, 10), RendererBlack);
    EXPECT_EQ(s.Canvas.At(16, 32), RendererBlack);
    EXPECT_EQ(s.Canvas.At(25, 10), Untouched);

    // Reaching past the picture's right edge (12 pixels = canvas 24) and its top.
    TCellScene cut;
    PaintCharacterSelectionCursor(cut.Cursor({2, -1, 5, 1}, nullptr));
    EXPECT_EQ(cut.Canvas.At(16, 0), RendererBlack);
    EXPECT_EQ(cut.Canvas.At(24, 8), RendererBlack);
    EXPECT_EQ(cut.Canvas.At(20, 16), RendererBlack);
    EXPECT_EQ(cut.Canvas.At(30, 8), Untouched);

    // A range of one occupied cell is framed as the rectangle; no sizes, no frame.
    TCharacterCursorRange single{2, 1, {false, true}};
    TCellScene one;
    PaintCharacterSelectionCursor(one.Cursor({0, 0, 2, 1}, &single));
    EXPECT_EQ(one.Canvas.At(0, 8), RendererBlack);
    TCellScene none;
    TCharacterSelectionCursorPresentation p = none.Cursor({0, 0, 2, 1}, nullptr);
    p.CellWidth = 0;
    PaintCharacterSelectionCursor(p);
    EXPECT_EQ(none.Canvas.Count(Untouched), 1600);
}

TEST(MainCursorPresenter, CharacterCursorFramesEachOccupiedCellOfARange)
{
    // An L of three cells from (1, 0): (1, 0), (1, 1), (2, 1); (2, 0) is empty.
    const TCharacterCursorRange range{2, 2, {true, false, true, true}};
    TCellScene s;
    PaintCharacterSelectionCursor(s.Cursor({1, 0, 3, 2}, &range, 40, 40));
    EXPECT_EQ(s.Canvas.At(8, 4), RendererBlack) << "cell (1, 0) left";
    EXPECT_EQ(s.Canvas.At(16, 4), RendererBlack) << "cell (1, 0) right";
    EXPECT_EQ(s.Canvas.At(20, 0), Untouched) << "cell (2, 0) is empty";
    EXPECT_EQ(s.Canvas.At(20, 16), RendererBlack) << "cell (2, 1) top";
    EXPECT_EQ(s.Canvas.At(24, 20), RendererBlack) << "cell (2, 1) right";
}

TEST(MainCursorPresenter, CursorRangeCopiesAnyRangeShape)
{
    struct TFakeRange {
        int Width() const { return 3; }
        int Height() const { return 2; }
        bool HasCell(int x, int y) const { return (x + y) % 2 == 0; }
    };
    const TCharacterCursorRange range = CharacterCursorRangeOf(TFakeRange{});
    EXPECT_EQ(range.Width, 3);
    EXPECT_EQ(range.Height, 2);
    EXPECT_EQ(range.OccupiedCount(), 3);
    EXPECT_TRUE(range.HasCell(2, 0));
    EXPECT_FALSE(range.HasCell(1, 0));
    EXPECT_FALSE(range.HasCell(3, 0));
    EXPECT_FALSE(range.HasCell(0, -1));
}

} // namespace
} // namespace orvik::main_cursor_presenter_tests
