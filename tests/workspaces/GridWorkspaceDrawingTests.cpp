/*
 * Paints parts of the map and tile workspaces into small in-memory pictures and reads single
 * pixels back to check where each part lands. The palette gives cell pixels a colour unlike those
 * of the window, header, cursor and guides, so one probe tells what was drawn there. Each case
 * gets a fresh picture, a presentation that points to the fixture's shared data, and one call of a
 * paint function. The expected positions follow from the 28-pixel header band and the cell size.
 */
#include "workspaces/MapWorkspacePresenter.h"
#include "workspaces/TileWorkspacePresenter.h"

#include "canvas/Canvas.h"
#include "characters/CharacterSelectionRange.h"
#include "model/CanvasGuides.h"
#include "model/CellGridPreview.h"
#include "model/CharacterGraphics.h"
#include "model/CharacterGridClipboard.h"
#include "model/PixelImage.h"
#include "support/CharacterCells.h"
#include "support/Palettes.h"
#include "workspaces/MapWorkspaceController.h"

#include <gtest/gtest.h>

namespace orvik::grid_workspace_drawing_tests {
namespace {

using test::Cell;
using enum TAtariGraphicsMode;

constexpr TColor White = RGBToColor(255, 255, 255);
constexpr TColor Face = RGBToColor(240, 240, 240);
constexpr TColor Red = RGBToColor(255, 0, 0);
constexpr TColor Blue = RGBToColor(0, 0, 255);
constexpr TColor Lime = RGBToColor(0, 255, 0);

// Every colour code shows as (code, 1, 2): a cell pixel is told apart from the window colours.
bool IsCellPixel(TColor AColor) { return ColorGreen(AColor) == 1 && ColorBlue(AColor) == 2; }

// A hi-res document whose character 0 is all set pixels.
void AddSolidSet(TCharacterDocument& ADocument)
{
    ADocument.SetGraphicsMode(agmHiresChar);
    ADocument.AddCharacterSet().AddTile(test::Glyph(0xFF));
}

// The fill 0xFF123456 marks pixels that no paint call has reached. Canvas is built on Surface and
// Surface on Image, so the members must stay declared in this order. An empty clip, the default,
// gives a canvas without a clip of its own.
struct TPicture {
    TRgbImage Image;
    TRgbCanvasSurface Surface;
    TCanvas Canvas;
    TPicture(int AWidth, int AHeight, TRect AClip = {})
        : Image(AWidth, AHeight, 0xFF123456u), Surface(Image),
          Canvas(AClip.IsEmpty() ? TCanvas(Surface) : TCanvas(Surface, AClip))
    {
    }
    // Reads the image and not the canvas, so pixels outside the clip can be checked too. The
    // coordinates must lie inside the image; in a picture 40 wide, (5, 30) is pixel 30 * 40 + 5 =
    // 1205.
    TColor At(int X, int Y) const { return RgbPixelToColor(Image.Pixels[static_cast<std::size_t>(Y) * Image.Width + X]); }
};

class GridDrawing : public testing::Test {
protected:
    GridDrawing() : Palette(test::PaletteOf([](int code) { return RGBToColor(std::uint8_t(code), 1, 2); }))
    {
        AddSolidSet(Document);
    }

    // The result holds pointers to the canvas, the map and the fixture's members, so these must
    // outlive the paint call. Fields not set here, such as CursorRect or Guides, are left for the
    // test that needs them. Pixel size 2 gives cells of 16 x 16.
    TMapWorkspacePresentation MapPresentation(TCanvas& ACanvas, const TCharacterMap& AMap, int APixelSize)
    {
        TMapWorkspacePresentation p;
        p.Canvas = &ACanvas;
        p.Map = &AMap;
        p.Controller = &Controller;
        p.PreviewBuffer = &Buffer;
        p.Palette = &Palette;
        p.CharacterDocument = &Document;
        p.GraphicsMode = agmHiresChar;
        p.PixelWidth = p.PixelHeight = APixelSize;
        p.CellWidth = 8 * APixelSize;
        p.CellHeight = 8 * APixelSize;
        p.CursorColor = Red;
        p.SelectionColor = Blue;
        p.GuideColor = Blue;
        return p;
    }

    TAtariPalette Palette;
    TCharacterDocument Document;
    TCharacterPreviewBuffer Buffer;
    TMapWorkspaceController Controller;
};

TEST_F(GridDrawing, MapCellsLieUnderTheHeaderBandAndOnlyInsideTheClip)
{
    const TCharacterMap map(1, "M", TCharacterMapKind::cmkMap, 3, 2, Cell(0, 0));
    struct TCase {
        TRect Clip;
        int X, Y;
        const char* Expected; // "face", "cell", "window" or "untouched"
    };
    // At pixel size 1 the 3 x 2 cells cover x 0 to 23 and y 28 to 43, so (23, 43) is their last
    // pixel, while (24, 30) and (5, 44) lie just beside and below them. The header band runs on
    // past the map, hence the face colour at x = 39. A clip that ends at 12 lets x = 11 be painted
    // and leaves x = 12 alone.
    const TCase cases[] = {
        {{}, 5, 5, "face"},        {{}, 39, 27, "face"},       {{}, 0, 28, "cell"},
        {{}, 23, 43, "cell"},      {{}, 24, 30, "window"},     {{}, 5, 44, "window"},
        {{0, 0, 12, 60}, 11, 30, "cell"}, {{0, 0, 12, 60}, 12, 30, "untouched"},
        {{0, 30, 40, 60}, 5, 5, "untouched"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.X << "," << c.Y << " clip right " << c.Clip.Right);
        TPicture picture(40, 60, c.Clip);
        PaintMapWorkspace(MapPresentation(picture.Canvas, map, 1));
        const TColor colour = picture.At(c.X, c.Y);
        // A std::string, so that == compares the text and not the pointers.
        const std::string expected = c.Expected;
        if (expected == "face") EXPECT_EQ(colour, Face);
        else if (expected == "window") EXPECT_EQ(colour, White);
        else if (expected == "cell") EXPECT_TRUE(IsCellPixel(colour));
        else EXPECT_EQ(colour, RgbPixelToColor(0xFF123456u));
    }
}

TEST_F(GridDrawing, TilePixelGridNeedsPixelsLargerThanTwo)
{
    const TMapTileDefinition tile(1, "T", 1, 1, Cell(0, 0));
    TTileWorkspaceController controller;
    struct TCase {
        int PixelWidth, PixelHeight;
        bool GridDrawn;
    };
    // Width 1 with height 3 still draws the grid, so one small side alone does not hide it. The
    // probe is the first column boundary, in the last canvas row of the first pixel row: (3, 30)
    // for 3 x 3 and (1, 30) for 1 x 3.
    const TCase cases[] = {{1, 1, false}, {2, 2, false}, {3, 3, true}, {1, 3, true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.PixelWidth << "x" << c.PixelHeight);
        TPicture picture(40, 60);
        TTileWorkspacePresentation p =
            BuildTilePresentation(&picture.Canvas, {0, 0, 40, 60}, &tile, c.PixelWidth, c.PixelHeight, GridHeaderHeight,
                                  agmHiresChar, &Palette, &Document, &Buffer, &controller);
        p.PixelGridVisible = true;
        p.PixelGridColor = Red;
        PaintTileWorkspace(p);
        EXPECT_EQ(picture.At(1, 5), Face);
        // The first row of pixels: a grid line crosses it at every pixel boundary.
        EXPECT_EQ(picture.At(c.PixelWidth, 28 + c.PixelHeight - 1) == Red, c.GridDrawn);
    }
}

TEST_F(GridDrawing, StampRangeFramesEachOccupiedCellElseTheCursorRectangle)
{
    const TCharacterMap map(1, "M", TCharacterMapKind::cmkMap, 4, 4, Cell(0, 0));
    Controller.SetCursor({1, 1}, true);
    // Characters 0, 1 and 16 of a 16-column preview: an L of three cells in a 2 x 2 box.
    const auto range = TCharacterSelectionRange::Build(0, {0, 1, 16}, 16, 0,
                                                       TCharacterRangeLayoutMode::crlmPreservePositions, false, 0);
    ASSERT_EQ(range->OccupiedCount(), 3);
    // Left edges (x) at mid-height (y) of cells (1,1), (2,1), (1,2), (2,2), and the right edge of
    // the whole 2 x 2 rectangle in its lower half.
    const TPoint probes[] = {{17, 52}, {33, 52}, {17, 68}, {33, 68}, {46, 68}};
    struct TCase {
        const TCharacterSelectionRange* Range;
        bool Framed[5];
    };
    // The cursor rectangle is the same in both cases. With the range, the empty corner cell (2, 2)
    // leaves the last two probes without a frame. Without it one frame runs round all four cells,
    // so the inner edges at x = 33 stay clear and x = 46, just inside the right side at 48, is
    // red.
    const TCase cases[] = {{range.get(), {true, true, true, false, false}},
                           {nullptr, {true, false, true, false, true}}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Range != nullptr ? "range of three" : "one rectangle");
        TPicture picture(80, 100);
        TMapWorkspacePresentation p = MapPresentation(picture.Canvas, map, 2);
        p.CursorRect = {1, 1, 3, 3};
        p.StampRange = c.Range;
        PaintMapCursor(p);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(picture.At(probes[i].X, probes[i].Y) == Red, c.Framed[i]) << "probe " << i;
    }
}

TEST_F(GridDrawing, PastePreviewShowsGlyphsOnlyFromTheSameMode)
{
    const TCharacterMap grid(1, "M", TCharacterMapKind::cmkMap, 6, 4, Cell(0, 0));
    TCharacterGridClipboardBlock block;
    block.Width = block.Height = 2;
    block.Cells.assign(4, Cell(0, 0));
    AddSolidSet(block.SourceCharacterDocument);
    // Only the mode recorded in the block changes between the rounds; its document stays hi-res.
    // From column 1, row 1 with 8-pixel cells the block covers x 8 to 23 and y 36 to 51, with (16,
    // 44) in its middle.
    for (const TAtariGraphicsMode source : {agmHiresChar, agmFiveColorChar}) {
        SCOPED_TRACE(int(source));
        block.SourceGraphicsMode = source;
        TPicture picture(60, 80);
        // The preview is painted alone here, over a white ground, so a pixel that is still white
        // is one it did not touch.
        picture.Canvas.Brush.Color = White;
        picture.Canvas.FillRect({0, 0, 60, 80});
        TPastePreviewPresentation p;
        p.Canvas = &picture.Canvas;
        p.Grid = &grid;
        p.Block = &block;
        p.PreviewBuffer = &Buffer;
        p.Palette = &Palette;
        p.GraphicsMode = agmHiresChar;
        p.PreviewColumn = 1;
        p.PreviewRow = 1;
        p.CellWidth = p.CellHeight = 8;
        PaintMapPastePreview(p);
        EXPECT_EQ(picture.At(9, 44), Lime);                                  // the frame's left edge
        EXPECT_EQ(IsCellPixel(picture.At(16, 44)), source == agmHiresChar); // inside the block
        EXPECT_EQ(picture.At(30, 52), White);                                // right of the block
    }
}

TEST_F(GridDrawing, GuidesShowInTheScreenLayoutAtTheirPreviewedPosition)
{
    const TCharacterMap map(1, "M", TCharacterMapKind::cmkAtariScreen, 2, 2, Cell(0, 0));
    const TPixelImage image(16, 16);
    TCanvasGuideCollection guides;
    // At pixel size 2 this guide shows at x = 2 * 2 = 4 and the horizontal one on y = 28 + 1 * 2 =
    // 30. The previewed position 4 takes the first to x = 8; the id says which guide is previewed.
    const std::uint32_t dragged = guides.Add(TCanvasGuideOrientation::cgoVertical, 2).Id();
    guides.Add(TCanvasGuideOrientation::cgoHorizontal, 1);
    // One blue pixel anywhere in the column is enough, so the check does not need the line to be
    // unbroken.
    const auto columnHasGuide = [](const TPicture& APicture, int X) {
        for (int y = 34; y < 28 + 32; ++y) // below the horizontal guide's line
            if (APicture.At(X, y) == Blue) return true;
        return false;
    };
    struct TCase {
        bool ScreenLayout, PreviewActive;
        bool At4, At8, Row;
    };
    // The preview's id and position are filled in for every case, so PreviewActive alone decides
    // whether they apply. The map's kind is cmkAtariScreen throughout as well: without
    // ScreenLayout no guide is drawn.
    const TCase cases[] = {{true, false, true, false, true}, {true, true, false, true, true},
                           {false, false, false, false, false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ScreenLayout << c.PreviewActive);
        TPicture picture(40, 70);
        picture.Canvas.Brush.Color = White;
        picture.Canvas.FillRect({0, 0, 40, 70});
        TMapWorkspacePresentation p = MapPresentation(picture.Canvas, map, 2);
        p.ScreenLayout = c.ScreenLayout;
        p.Image = &image;
        p.Guides = &guides;
        p.GuidePreviewActive = c.PreviewActive;
        p.GuidePreviewId = dragged;
        p.GuidePreviewPosition = 4;
        PaintMapGuides(p);
        EXPECT_EQ(columnHasGuide(picture, 4), c.At4);
        EXPECT_EQ(columnHasGuide(picture, 8), c.At8);
        bool row = false;
        for (int x = 0; x < 32; ++x) row = row || picture.At(x, 30) == Blue;
        EXPECT_EQ(row, c.Row);
    }
}

} // namespace
} // namespace orvik::grid_workspace_drawing_tests
