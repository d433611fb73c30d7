#include "canvas/CanvasTestSupport.h"
#include "canvas/EditorRenderer.h"
#include "canvas/ToolPreviews.h"
#include "model/EditorCommands.h"
#include "model/SelectionRegion.h"

#include <gtest/gtest.h>

namespace orvik::tool_previews_tests {
namespace {

using enum TDrawTool;
using test::TTestCanvas;
constexpr TColor Ink = RGBToColor(200, 0, 0);

TEST(ToolPreviews, ShapesDrawOnlyTheirCellsInsideTheImage)
{
    // At zoom 2 cells are filled; the line runs past the image's right edge.
    TTestCanvas t(24, 8);
    PaintShapePreview(t.Canvas, {dtLine, {0, 0}, {10, 0}, false}, 4, 4, 2, 2);
    EXPECT_EQ(t.Rows(RendererYellow)[0], "XXXXXXXX................");
    EXPECT_EQ(t.Rows(RendererYellow)[1], "XXXXXXXX................");
    EXPECT_EQ(t.Count(RendererYellow), 16);

    // At zoom 8 a cell is an outline inset by one pixel: cell (1, 1) covers [8, 16).
    TTestCanvas big(32, 32);
    PaintShapePreview(big.Canvas, {dtSelect, {1, 1}, {1, 1}, false}, 4, 4, 8, 8);
    EXPECT_EQ(big.At(9, 12), RendererYellow);
    EXPECT_NE(big.At(12, 12), RendererYellow);
    EXPECT_NE(big.At(15, 12), RendererYellow);

    TTestCanvas fill(16, 16);
    PaintShapePreview(fill.Canvas, {dtFill, {0, 0}, {3, 3}, true}, 4, 4, 2, 2);
    PaintShapePreview(fill.Canvas, {dtBrush, {0, 0}, {3, 3}, true}, 4, 4, 2, 2);
    EXPECT_EQ(fill.Count(RendererYellow), 0);
}

TEST(ToolPreviews, PatternCellsOf255LeaveThePictureShowing)
{
    TBrushDefinition definition;
    definition.SetPatternKind(TBrushPatternKind::bpkChecker50);
    const TColor active = RGBToColor(10, 20, 30);
    const TBrushPreviewPalette palette = ResetBrushPreviewPalette(active);
    TTestCanvas t(8, 2, Ink);
    const TShapeDrag line{dtLine, {0, 0}, {3, 0}, false};
    const TPatternPreview pattern{&definition, TDrawingPatternSource::dpsPattern, TBrushPatternAnchor::bpaCanvas,
                                  palette, 0, {}};
    PaintPatternShapePreview(t.Canvas, line, 4, 1, 2, 2, pattern);
    const std::string row = t.Rows(active)[0];
    EXPECT_EQ(t.Count(active), 8);
    EXPECT_TRUE(row == "XX..XX.." || row == "..XX..XX") << row;

    // Colour source, no definition or a tool without pattern: nothing.
    TTestCanvas none(8, 2, Ink);
    TPatternPreview colourSource = pattern;
    colourSource.PatternSource = TDrawingPatternSource::dpsColor;
    TPatternPreview noDefinition = pattern;
    noDefinition.Definition = nullptr;
    PaintPatternShapePreview(none.Canvas, line, 4, 1, 2, 2, colourSource);
    PaintPatternShapePreview(none.Canvas, line, 4, 1, 2, 2, noDefinition);
    PaintPatternShapePreview(none.Canvas, {dtSelect, {0, 0}, {3, 0}, false}, 4, 1, 2, 2, pattern);
    EXPECT_EQ(none.Count(Ink), 16);
}

TEST(ToolPreviews, PatternPaletteOfTheLineDecidesTheColour)
{
    TBrushDefinition definition; // solid: every cell the active colour
    TBrushPreviewPalette first = ResetBrushPreviewPalette(RGBToColor(1, 1, 1));
    TBrushPreviewPalette second = ResetBrushPreviewPalette(RGBToColor(2, 2, 2));
    const TBrushPreviewPalette lines[] = {first, second};
    const TBrushPreviewPalette fallback = ResetBrushPreviewPalette(RGBToColor(3, 3, 3));
    TTestCanvas t(1, 4);
    PaintPatternShapePreview(t.Canvas, {dtLine, {0, 0}, {0, 3}, false}, 1, 4, 1, 1,
                             {&definition, TDrawingPatternSource::dpsPattern, TBrushPatternAnchor::bpaCanvas, fallback,
                              1, lines});
    EXPECT_EQ(t.At(0, 0), RGBToColor(3, 3, 3));
    EXPECT_EQ(t.At(0, 1), RGBToColor(1, 1, 1));
    EXPECT_EQ(t.At(0, 2), RGBToColor(2, 2, 2));
    EXPECT_EQ(t.At(0, 3), RGBToColor(3, 3, 3));
}

TEST(ToolPreviews, ScalpelContourClosesFromThreePoints)
{
    const TPoint two[] = {{0, 0}, {4, 0}};
    const TPoint three[] = {{0, 0}, {4, 0}, {0, 4}};
    TTestCanvas open(24, 24);
    PaintScalpelContour(open.Canvas, two, 4, 4, Ink, 0, -1);
    EXPECT_EQ(open.At(10, 2), Ink);
    EXPECT_NE(open.At(2, 10), Ink);
    TTestCanvas closed(24, 24);
    PaintScalpelContour(closed.Canvas, three, 4, 4, Ink, 0, -1);
    EXPECT_EQ(closed.At(2, 10), Ink);

    // Handles: the active one filled with the contrast colour and one pixel larger.
    // At 6 x 6 the centres are (3, 3) and (27, 3); half size 2.
    TTestCanvas nodes(40, 24);
    PaintScalpelContour(nodes.Canvas, two, 6, 6, Ink, 2, 1);
    EXPECT_EQ(nodes.At(3, 3), Ink);            // node 0 filled with the selection colour
    EXPECT_EQ(nodes.At(1, 3), RendererWhite);  // and outlined in the contrast of dark ink
    EXPECT_EQ(nodes.At(27, 3), RendererWhite); // the active node the other way round
    EXPECT_EQ(nodes.At(24, 3), Ink);
}

TEST(ToolPreviews, SelectionOutlineFollowsTheMaskBorder)
{
    // An L of three pixels: (0,0), (0,1), (1,1).
    const std::uint8_t coverage[] = {1, 0, 1, 1};
    const TSelectionRegion region = TSelectionRegion::Mask({0, 0, 2, 2}, coverage);
    TTestCanvas t(12, 12);
    t.Canvas.MoveOrigin(1, 1);
    PaintSelectionRegionOutline(t.Canvas, region, 4, 4, Ink);
    EXPECT_EQ(t.At(1, 3), Ink);   // left edge of (0,0)
    EXPECT_EQ(t.At(5, 2), Ink);   // right edge of (0,0)
    EXPECT_NE(t.At(3, 5), Ink);   // no edge between (0,0) and (0,1)
    EXPECT_NE(t.At(5, 7), Ink);   // none between (0,1) and (1,1)
    EXPECT_EQ(t.At(7, 5), Ink);   // top edge of (1,1)
    TTestCanvas empty(12, 12);
    PaintSelectionRegionOutline(empty.Canvas, TSelectionRegion::Empty(), 4, 4, Ink);
    EXPECT_EQ(empty.Count(Ink), 0);
}

TEST(ToolPreviews, BlockPreviewSkipsTransparentCellsAndCrossesMaskedOnes)
{
    TClipboardBlock block;
    block.Width = 3;
    block.Height = 1;
    block.Pixels = {1, 2, 1};
    block.MaskBits = {0, 1, 0};
    TAtariColorRegisters registers;
    registers[TAtariColorRegister::acrCOLPF0] = 0x40;
    registers[TAtariColorRegister::acrCOLPF1] = 0x50;
    const TAtariPalette palette;
    // Placed at (2, 0) in a 4-pixel-wide image at 8 x 8: the third cell lies outside.
    TScreenRenderContext screen;
    screen.Palette = &palette;
    screen.GraphicsMode = TAtariGraphicsMode::agmFourColorWide;
    screen.ColorRegisters = registers;
    TTestCanvas t(48, 10, Ink);
    PaintBlockPreview(t.Canvas, {&block, {2, 0}, 1}, screen, 4, 1, 8, 8, RendererLime);
    EXPECT_EQ(t.At(20, 4), Ink);                // value 1 is transparent
    EXPECT_EQ(t.At(31, 4), test::Grey(0x50));   // value 2
    EXPECT_EQ(t.At(26, 2), RendererWhite);      // masked cell's cross
    EXPECT_EQ(t.At(28, 4), RendererWhite);
    EXPECT_EQ(t.At(44, 4), Ink);                // outside the image
    EXPECT_EQ(t.At(16, 0), RendererLime);       // the frame

    block.Content = TClipboardBlockContent::cbcMaskOnly;
    TTestCanvas mask(48, 10, Ink);
    PaintBlockPreview(mask.Canvas, {&block, {2, 0}, 1}, screen, 4, 1, 8, 8, RendererAqua);
    EXPECT_EQ(mask.At(20, 4), RendererBlack);
}

} // namespace
} // namespace orvik::tool_previews_tests
