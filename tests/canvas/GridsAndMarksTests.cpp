/*
 * Paints grids, line markers and cell frames onto small test canvases and checks single pixels,
 * whole rows or the number of pixels in one ink colour. Positions are canvas pixels: a place in
 * the image or on the screen times the size of a pixel or cell, plus an offset where one is given.
 * Cases that must draw nothing, such as cells that are too small, expect an ink count of zero.
 * Separate canvases keep the ink of one check out of the next, because painting adds to what is
 * already there.
 */
#include "canvas/CanvasTestSupport.h"
#include "canvas/EditorRenderer.h"
#include "model/CharacterGraphics.h"
#include "model/PixelImage.h"
#include "model/TileGraphics.h"

#include <gtest/gtest.h>

namespace orvik::grids_and_marks_tests {
namespace {

using enum TAtariGraphicsMode;
using test::TTestCanvas;
constexpr TColor Ink = RGBToColor(255, 0, 0);

TEST(GridsAndMarks, PixelGridNeedsEightCanvasPixelsInOneDirection)
{
    struct Case { std::int32_t PixelWidth, PixelHeight; bool Visible; bool Drawn; };
    const Case cases[] = {{8, 4, true, true}, {4, 8, true, true}, {7, 7, true, false}, {8, 8, false, false}};
    const TPixelImage image(2, 2);
    for (const Case& c : cases) {
        // The extra pixel holds the closing line: a 2 x 2 image at width 8 has vertical lines at
        // 0, 8 and 16.
        TTestCanvas t(2 * c.PixelWidth + 1, 2 * c.PixelHeight + 1);
        PaintPixelGrid(t.Canvas, &image, c.PixelWidth, c.PixelHeight, c.Visible, Ink);
        EXPECT_EQ(t.Count(Ink) > 0, c.Drawn) << c.PixelWidth << "x" << c.PixelHeight;
        if (!c.Drawn) continue;
        // Lines on every pixel boundary, the outer ones included.
        EXPECT_EQ(t.At(c.PixelWidth, 1), Ink);
        EXPECT_EQ(t.At(2 * c.PixelWidth, 1), Ink);
        EXPECT_EQ(t.At(1, c.PixelHeight), Ink);
        EXPECT_NE(t.At(1, 1), Ink);
    }
}

TEST(GridsAndMarks, CharacterAndTileGridsFollowCellsAndTiles)
{
    // Five-colour cells are 4 x 8 image pixels: at 2 x 1 that is 8 x 8 canvas pixels.
    TTestCanvas chars(16, 16);
    PaintCharacterGrid(chars.Canvas, 8, 16, 2, 1, agmFiveColorChar, true, Ink);
    EXPECT_EQ(chars.At(8, 0), Ink);
    EXPECT_NE(chars.At(8, 1), Ink); // dotted
    EXPECT_EQ(chars.At(8, 2), Ink);
    EXPECT_EQ(chars.At(2, 8), Ink);
    EXPECT_NE(chars.At(4, 4), Ink);
    TTestCanvas small(16, 16);
    // Unlike the pixel grid, this one is not drawn when the cells are 8 high but just 4 wide.
    PaintCharacterGrid(small.Canvas, 8, 16, 1, 1, agmFiveColorChar, true, Ink); // 4 canvas pixels wide
    EXPECT_EQ(small.Count(Ink), 0);

    TTestCanvas tiles(12, 12);
    // Tiles of 3 x 2 image pixels at 2 x 2 are 6 x 4 canvas pixels, hence the lines at columns 0
    // and 6 and at row 4.
    PaintTileGrid(tiles.Canvas, 6, 6, 2, 2, 1, {true, 3, 2, Ink});
    EXPECT_EQ(tiles.Rows(Ink)[1], "X.....X.....");
    EXPECT_EQ(tiles.Rows(Ink)[4], "XXXXXXXXXXXX");
    TTestCanvas noTiles(12, 12);
    PaintTileGrid(noTiles.Canvas, 6, 6, 2, 2, 1, {true, 0, 2, Ink});
    EXPECT_EQ(noTiles.Count(Ink), 0);
}

TEST(GridsAndMarks, DliMarkersOnlyForEnabledEntriesInsideTheImageNearTheClip)
{
    TDliColorProgram program;
    const std::pair<int, bool> entries[] = {{2, true}, {3, false}, {10, true}, {20, true}};
    for (const auto& [line, enabled] : entries) {
        TDliColorEntry& e = program.Add();
        e.Line = static_cast<std::uint16_t>(line);
        e.Enabled = enabled;
    }
    TTestCanvas t(8, 60);
    t.Canvas.IntersectClipRect({0, 0, 8, 40});
    PaintDliLineMarkers(t.Canvas, &program, 4, 12, 2, 4, Ink);
    EXPECT_EQ(t.At(0, 8), Ink);
    EXPECT_EQ(t.At(0, 12), RendererBlack);
    EXPECT_EQ(t.At(0, 40 - 1), RendererBlack);
    EXPECT_EQ(t.Count(Ink), 4); // line 2 only: line 10 lies below the clip, line 20 below the image
}

TEST(GridsAndMarks, OccurrencesAndInverseMarksFrameTheirCells)
{
    TCharacterDocument document;
    document.SetGraphicsMode(agmFiveColorChar);
    document.AddCharacterSet().SetUsedCount(10);
    document.AddCharacterSet().SetUsedCount(10);
    document.Screen().Resize(3, 2);
    document.Screen().SetLineCharacterSet(1, 1);
    document.Screen().SetCell(0, 0, 5);
    document.Screen().SetCell(2, 0, 0x85); // inverse 5
    document.Screen().SetCell(1, 1, 5);    // 5 of set 1
    // Cells are 8 x 8 canvas pixels at 2 x 1.
    TTestCanvas t(24, 16);
    PaintCharacterOccurrences(t.Canvas, &document, 0, 5, 2, 1, Ink);
    EXPECT_EQ(t.At(2, 2), Ink);
    EXPECT_EQ(t.At(18, 2), Ink);
    EXPECT_NE(t.At(10, 10), Ink);
    EXPECT_NE(t.At(1, 1), Ink);

    struct Case { const char* Name; int Set, Character; std::int32_t PixelWidth; };
    // The sets are numbered 0 and 1, and a used count of 10 ends at character 9, so 2 and 10 are
    // the first values out of range.
    const Case nothing[] = {{"set missing", 2, 5, 2}, {"character not used", 0, 10, 2}, {"cells too small", 0, 5, 0}};
    for (const Case& c : nothing) {
        TTestCanvas n(24, 16);
        PaintCharacterOccurrences(n.Canvas, &document, c.Set, c.Character, c.PixelWidth, 1, Ink);
        EXPECT_EQ(n.Count(Ink), 0) << c.Name;
    }

    // The cursor picks the set of its row: set 1 has character 5 only at (1, 1).
    TTestCanvas cursor(24, 16);
    // Image pixel (5, 9) is in cell (1, 1), as 5 / 4 = 1 and 9 / 8 = 1.
    PaintCursorCharacterOccurrences(cursor.Canvas, &document, {5, 9}, true, 2, 1, Ink);
    EXPECT_EQ(cursor.At(10, 10), Ink);
    EXPECT_NE(cursor.At(2, 2), Ink);
    TTestCanvas outside(24, 16);
    // Column 12 / 4 = 3 is past the last cell. The next call is on a cell that holds character 5,
    // but with the flag off. Neither may draw, so they can share a canvas.
    PaintCursorCharacterOccurrences(outside.Canvas, &document, {12, 0}, true, 2, 1, Ink);
    PaintCursorCharacterOccurrences(outside.Canvas, &document, {0, 0}, false, 2, 1, Ink);
    EXPECT_EQ(outside.Count(Ink), 0);

    // At 4 x 2 cell (2, 0) covers [32, 48) x [0, 16).
    TTestCanvas inverse(48, 32);
    PaintInverseCellMarks(inverse.Canvas, &document, 4, 2, Ink);
    EXPECT_EQ(inverse.At(33, 8), Ink);  // 2-pixel frame inset by 1
    EXPECT_EQ(inverse.At(46, 8), Ink);
    EXPECT_EQ(inverse.At(38, 6), Ink);  // the diagonal
    EXPECT_NE(inverse.At(40, 6), Ink);
    EXPECT_NE(inverse.At(1, 8), Ink);
}

TEST(GridsAndMarks, OccurrenceFramesOfACellGridAtAnOffset)
{
    TCharacterCellGrid grid(3, 1, TCharacterCellRef::Background());
    grid.SetCell(1, 0, TCharacterCellRef::Create(2, 7, false));
    grid.SetCell(2, 0, TCharacterCellRef::Create(2, 7, true)); // the attribute does not matter
    TTestCanvas t(40, 12);
    PaintCharacterOccurrenceFrames(t.Canvas, &grid, TCharacterCellRef::Create(2, 7, false), 8, 8, 10, 2, Ink);
    // Cell 1 starts at 10 + 8 = 18 and its frame 2 pixels further in, at x = 20; y is 2 + 2 = 4.
    EXPECT_EQ(t.At(20, 4), Ink);
    EXPECT_EQ(t.At(28, 4), Ink);
    EXPECT_NE(t.At(12, 4), Ink);
    TTestCanvas tiny(40, 12);
    PaintCharacterOccurrenceFrames(tiny.Canvas, &grid, TCharacterCellRef::Create(2, 7, false), 3, 8, 0, 0, Ink);
    EXPECT_EQ(tiny.Count(Ink), 0);
}

} // namespace
} // namespace orvik::grids_and_marks_tests
