/*
 * Pins down the arithmetic that places a thumbnail picture in its window, sizes a floating window
 * around it, and turns points on the screen back into image pixels or grid cells. Most of it is
 * plain functions checked against worked numbers. The last test paints a character grid on a
 * canvas and counts colours to see which parts of the painting obey the clip rectangle.
 */
#include "canvas/ThumbnailGeometry.h"

#include "canvas/CanvasTestSupport.h"
#include "model/AtariGraphicsModes.h"
#include "model/CellGridPreview.h"
#include "model/CharacterGraphics.h"

#include <gtest/gtest.h>

namespace orvik::thumbnail_geometry_tests {
namespace {

TEST(ThumbnailGeometry, PixelIndexTableAndItsLimits)
{
    struct Case { int Index; std::int32_t Size; int Clamped; };
    // Outside 0..5 the two functions differ: the clamp goes to the nearest index, 9 to 5 and -1 to
    // 0, while the size lookup falls back to 2.
    const Case cases[] = {{0, 1, 0}, {1, 2, 1}, {2, 3, 2}, {3, 4, 3}, {4, 6, 4}, {5, 8, 5}, {9, 2, 5}, {-1, 2, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(ThumbnailPixelSizeForIndex(c.Index), c.Size) << c.Index;
        EXPECT_EQ(ClampThumbnailPixelIndex(c.Index), c.Clamped) << c.Index;
    }
    // The argument is an index, not a size: index 4 stands for size 6.
    EXPECT_EQ(ThumbnailPixelSizeText(4), "6x");
}

TEST(ThumbnailGeometry, DockedPicturesShrinkToFitAndFloatingOnesKeepTheirSize)
{
    struct Case {
        const char* Name;
        TThumbnailLayoutInput Input;
        TThumbnailLayout Layout;
    };
    // A side is pixels x aspect x size + 1: floating at size 2, 160 x 2 x 2 + 1 = 641. Docked
    // pictures are centred but start no closer than 8: at size 4 the third case is 161 wide, at
    // (200 - 161) / 2 = 19, while size 6 would need 241 of the 200 points. An empty client gives
    // nothing to fit to, so the size stays 4.
    const Case cases[] = {
        // Fits nowhere even at size 1: size 1 all the same, at the 8-point margins.
        {"docked, too big", {5, 160, 96, 2, 1, true, 200, 150}, {1, {8, 26, 8 + 321, 26 + 97}}},
        {"floating", {1, 160, 96, 2, 1, false, 200, 150}, {2, {8, 8, 8 + 641, 8 + 193}}},
        {"docked, fits at 4", {5, 40, 30, 1, 1, true, 200, 150}, {4, {19, 14, 19 + 161, 14 + 121}}},
        {"docked, empty client", {3, 10, 10, 1, 1, true, 0, 0}, {4, {8, 8, 8 + 41, 8 + 41}}},
    };
    for (const Case& c : cases) EXPECT_EQ(ComputeThumbnailLayout(c.Input), c.Layout) << c.Name;
}

TEST(ThumbnailGeometry, FloatingWindowFitsThePictureWithinTheWorkArea)
{
    // The window adds 18 to the picture's right and bottom edges: 649 + 18 = 667 and 201 + 18 =
    // 219. The next cases meet the upper limit of 800 x 700, then a small work area less 80 and
    // 40, then the minimum of 180 x 140.
    EXPECT_EQ(ThumbnailFitToImage({8, 8, 8 + 641, 8 + 193}, 1920, 1080), (TThumbnailClientSize{667, 219}));
    EXPECT_EQ(ThumbnailFitToImage({8, 8, 8 + 2000, 8 + 2000}, 1920, 1080), (TThumbnailClientSize{800, 700}));
    EXPECT_EQ(ThumbnailFitToImage({8, 8, 8 + 2000, 8 + 2000}, 300, 200), (TThumbnailClientSize{220, 160}));
    EXPECT_EQ(ThumbnailFitToImage({8, 8, 9, 9}, 1920, 1080), (TThumbnailClientSize{180, 140}));
}

TEST(ThumbnailGeometry, MouseToPixelAndRepaintDecision)
{
    TPoint pixel;
    // A pixel is 4 x 2 points here, so (33, 10) falls in pixel (8, 5). The picture ends at 160 x 4
    // = 640, and -1 has to be refused before a division could round it to pixel 0.
    EXPECT_TRUE(ThumbnailMouseToPixel(2, 160, 96, 2, 1, 33, 10, pixel));
    EXPECT_EQ(pixel, (TPoint{8, 5}));
    EXPECT_FALSE(ThumbnailMouseToPixel(2, 160, 96, 2, 1, 640, 10, pixel)) << "one column beyond";
    EXPECT_FALSE(ThumbnailMouseToPixel(2, 160, 96, 2, 1, -1, 10, pixel));

    const TRect view{1, 2, 30, 40};
    EXPECT_FALSE(ThumbnailNeedsRepaint(true, true, view, view));
    EXPECT_TRUE(ThumbnailNeedsRepaint(true, false, view, view)) << "after the picture size changed";
    EXPECT_TRUE(ThumbnailNeedsRepaint(true, true, {2, 2, 31, 40}, view));
    // A false first flag rules out the repaint, even though the second flag and the changed
    // rectangle both call for one.
    EXPECT_FALSE(ThumbnailNeedsRepaint(false, false, {2, 2, 31, 40}, view));
}

TEST(ThumbnailGeometry, VisibleCellsOfAGridRoundOutwardAndStayAtLeastOnePixelWide)
{
    // 2 x 2 points per pixel under a 28-point header.
    EXPECT_EQ(VisibleImageRectInCells(64, 32, 2, 2, 28, {3, 28 + 5}, {41, 28 + 20}), (TRect{1, 2, 21, 10}));
    EXPECT_EQ(VisibleImageRectInCells(64, 32, 2, 2, 28, {0, 0}, {1000, 1000}), (TRect{0, 0, 64, 32}));
    // Wholly beyond the grid, clamping leaves an empty rectangle at the far corner. A single point
    // inside, as in the next case, still widens to one cell.
    EXPECT_EQ(VisibleImageRectInCells(64, 32, 2, 2, 28, {500, 500}, {600, 600}), (TRect{64, 32, 64, 32}));
    EXPECT_EQ(VisibleImageRectInCells(64, 32, 2, 2, 28, {10, 40}, {10, 40}), (TRect{5, 6, 6, 7}));
}

TEST(ThumbnailGeometry, GridThumbnailBeyondTheGridPaintsOnlyBackgroundAndFrame)
{
    const TColor background = RGBToColor(16, 16, 16), frame = RGBToColor(255, 255, 0);
    const TAtariPalette palette = test::ColourfulPalette();
    TCharacterDocument document;
    TCharacterCellGrid grid(2, 1, TCharacterCellRef{});
    TCharacterPreviewBuffer buffer;
    test::TTestCanvas canvas(80, 40, RGBToColor(1, 2, 3));
    TCharacterGridThumbnailPresentation p;
    p.Canvas = &canvas.Canvas;
    p.ClipRect = {40, 0, 80, 40};
    p.Grid = &grid;
    p.Document = &document;
    p.Palette = &palette;
    p.GraphicsMode = TAtariGraphicsMode::agmFiveColorChar;
    p.Buffer = &buffer;
    p.PixelWidth = p.PixelHeight = 2;
    p.ViewRect = {0, 0, 4, 4};
    p.ViewColor = frame;
    p.BackgroundColor = background;
    // The grid is 8 x 8 pixels, 16 x 16 points: the clip from x 40 lies beyond it.
    PaintCharacterGridThumbnail(p);
    // The three colours account for the whole canvas, so no character pixel was drawn. The
    // background fills just the 40 x 40 clip, yet the frame at x 0..7 is painted although it lies
    // outside p.ClipRect.
    EXPECT_EQ(canvas.Count(background) + canvas.Count(frame) + canvas.Count(RGBToColor(1, 2, 3)), 80 * 40);
    EXPECT_EQ(canvas.Count(background), 40 * 40);
    EXPECT_EQ(canvas.At(0, 0), frame);
    EXPECT_EQ(canvas.At(7, 7), frame) << "the frame's far corner, 2 points wide";
    EXPECT_EQ(canvas.At(4, 4), RGBToColor(1, 2, 3)) << "inside the frame, outside the clip";
}

} // namespace
} // namespace orvik::thumbnail_geometry_tests
