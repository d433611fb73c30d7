/*
 * Checks how the editor canvas turns pixel values, colour registers, character cells, masks and
 * overscan into canvas colours. Most tests build a small picture, describe palette, mode and
 * registers through Screen(), paint with RenderImageClip onto a TTestCanvas and read canvas pixels
 * back as colours or as colour codes. The per-pixel routine and the cell attribute lookup are also
 * called directly, and one test compares the clip renderer with a reference rule in each mode and
 * mask view. The border painter is tested apart from the picture. Tests share no state, only the
 * register values and the helpers below.
 */
#include "canvas/CanvasTestSupport.h"
#include "canvas/EditorRenderer.h"
#include "canvas/PixelColorReference.h"
#include "model/CharacterGraphics.h"
#include "model/MaskLayer.h"
#include "model/PixelImage.h"

#include <gtest/gtest.h>

namespace orvik::editor_renderer_tests {
namespace {

using enum TAtariGraphicsMode;
using enum TAtariColorRegister;
using test::TTestCanvas;

// The high digits run from 1 to 9 without a repeat, so a code read back from the canvas tells
// which register it came from, even when a mode replaces the luminance digit.
TAtariColorRegisters DistinctRegisters()
{
    TAtariColorRegisters r;
    r[acrCOLPM0] = 0x12;
    r[acrCOLPM1] = 0x24;
    r[acrCOLPM2] = 0x36;
    r[acrCOLPM3] = 0x48;
    r[acrCOLPF0] = 0x5A;
    r[acrCOLPF1] = 0x6C;
    r[acrCOLPF2] = 0x74;
    r[acrCOLPF3] = 0x86;
    r[acrCOLBK] = 0x92;
    return r;
}

// The context stores addresses, so palette, document and program must outlive it; a temporary
// palette would be gone before the renderer reads it. A null document stands for a picture without
// character cells, a null program for registers that stay the same on all lines.
TScreenRenderContext Screen(const TAtariPalette& palette, TAtariGraphicsMode mode,
                            const TCharacterDocument* document = nullptr, const TDliColorProgram* program = nullptr)
{
    TScreenRenderContext screen;
    screen.Palette = &palette;
    screen.GraphicsMode = mode;
    screen.ColorRegisters = DistinctRegisters();
    screen.DliProgram = program;
    screen.CharacterDocument = document;
    return screen;
}

// A document of one set whose screen cells carry the given screen codes, row by row.
void FillCharacterDocument(TCharacterDocument& document, TAtariGraphicsMode mode, int width, int height,
                           const std::vector<std::uint8_t>& cells)
{
    document.SetGraphicsMode(mode);
    // Without a set the cell attributes read as 0, whatever the screen codes say, and the inverse
    // cases would test nothing.
    document.AddCharacterSet();
    document.Screen().Resize(width, height);
    // The index runs along a row first: with width 3, code 4 lands in cell (1, 1). The list must
    // not hold more than width * height codes.
    for (int i = 0; i < static_cast<int>(cells.size()); ++i) document.Screen().SetCell(i % width, i / width, cells[static_cast<std::size_t>(i)]);
}

TEST(EditorRenderer, EveryModeColoursItsPixelValuesAndInverseCells)
{
    struct Case { TAtariGraphicsMode Mode; std::uint8_t Value; bool Inverse; std::uint8_t Code; };
    // Expected codes follow from DistinctRegisters. The hires modes join the hue of COLPF2 (0x74)
    // with the luminance of COLPF1 (0x6C) into 0x7C. An inverse cell swaps the two colours in
    // agmHiresChar, turns value 3 into COLPF3 in agmFiveColorChar and changes nothing in
    // agmMonoHires. Sixteen shades put the value into the low digit of COLBK, 0x92 | 0x05 = 0x97;
    // sixteen colours put it into the high digit, 0x92 | 0x50 = 0xD2, but value 0 drops the
    // luminance and gives 0x90.
    const Case cases[] = {
        {agmFourColorWide, 0, false, 0x92}, {agmFourColorWide, 1, false, 0x5A}, {agmFourColorWide, 2, false, 0x6C},
        {agmFourColorWide, 3, false, 0x74}, {agmFourColorWide, 3, true, 0x74},  {agmFourColorCompat, 2, false, 0x6C},
        {agmFiveColorChar, 0, false, 0x92}, {agmFiveColorChar, 2, true, 0x6C},  {agmFiveColorChar, 3, false, 0x74},
        {agmFiveColorChar, 3, true, 0x86},  {agmFiveColorChar, 4, false, 0x86}, {agmMonoHires, 0, false, 0x74},
        {agmMonoHires, 1, false, 0x7C},     {agmMonoHires, 1, true, 0x7C},      {agmHiresChar, 0, false, 0x74},
        {agmHiresChar, 1, false, 0x7C},     {agmHiresChar, 0, true, 0x7C},      {agmHiresChar, 1, true, 0x74},
        {agmGtiaNineColor, 0, false, 0x12}, {agmGtiaNineColor, 3, false, 0x48}, {agmGtiaNineColor, 4, false, 0x5A},
        {agmGtiaNineColor, 7, false, 0x86}, {agmGtiaNineColor, 8, false, 0x92}, {agmGtiaSixteenShades, 5, false, 0x97},
        {agmGtiaSixteenColors, 5, false, 0xD2}, {agmGtiaSixteenColors, 0, false, 0x90},
    };
    const TAtariPalette palette;
    for (const Case& c : cases) {
        TPixelImage image(1, 1);
        // The table holds values up to 8, so the limit is raised before the pixel is set.
        image.SetMaxPixelValue(15);
        image.SetPixel(0, 0, c.Value);
        TCharacterDocument document;
        // Bit 7 of the screen code is the inverse attribute: 0x81 is character 1 inverted, 0x01
        // the same character plain.
        FillCharacterDocument(document, c.Mode, 1, 1, {static_cast<std::uint8_t>(c.Inverse ? 0x81 : 0x01)});
        TTestCanvas t(1, 1);
        RenderImageClip(t.Canvas, &image, Screen(palette, c.Mode, &document), {}, 1, 1);
        EXPECT_EQ(t.CodeAt(0, 0), c.Code) << int(c.Mode) << " value " << int(c.Value) << " inverse " << c.Inverse;
        // The per-pixel routine must agree with the painted clip, so both paths are held to one
        // table.
        EXPECT_EQ(ScreenPixelColor(image, palette, c.Mode, {}, &document, DistinctRegisters(), 0, 0), test::Grey(c.Code));
    }
}

TEST(EditorRenderer, DliEntriesChangeTheRegistersFromTheirLineOn)
{
    TPixelImage image(2, 4);
    image.Clear(1);
    // The entries are added with the later line first, so the result must not depend on the order
    // of adding.
    TDliColorProgram program;
    TDliColorEntry& change = program.Add();
    change.Line = 2;
    change.RegisterMask.Include(acrCOLPF0);
    change.RegisterValues[acrCOLPF0] = 0x44;
    TDliColorEntry& disabled = program.Add();
    disabled.Line = 1;
    disabled.Enabled = false;
    disabled.RegisterMask.Include(acrCOLPF0);
    disabled.RegisterValues[acrCOLPF0] = 0xEE;
    const TAtariPalette palette;
    TTestCanvas t(2, 4);
    RenderImageClip(t.Canvas, &image, Screen(palette, agmFourColorWide, nullptr, &program), {}, 1, 1);
    EXPECT_EQ(t.CodeAt(1, 0), 0x5A);
    EXPECT_EQ(t.CodeAt(1, 1), 0x5A);
    // The change holds on its own line and carries on to the lines below it.
    EXPECT_EQ(t.CodeAt(1, 2), 0x44);
    EXPECT_EQ(t.CodeAt(1, 3), 0x44);
}

// The four mask views on the path every picture takes, the overlay's opacity clamped to 0..100;
// no mask reads as an all-clear one.
TEST(EditorRenderer, MaskViewsShowImageMaskCheckerAndBlend)
{
    TPixelImage image(4, 4);
    image.Clear(1); // COLPF0 = 0x5A
    TMaskLayer mask(4, 4);
    // One set bit in the far corner; the other fifteen pixels are clear, which gives both mask
    // states in one picture.
    mask.SetBit(3, 3, true);
    const TAtariPalette palette;
    const TColor overlay = RGBToColor(200, 0, 100);
    const TColor pixel = test::Grey(0x5A);
    // The checkerboard of 2x2 squares, light at the top left.
    const TColor light = RGBToColor(0xE8, 0xE8, 0xE8), dark = RGBToColor(0xB8, 0xB8, 0xB8);
    using enum TMaskViewMode;
    struct Case {
        TMaskViewMode View;
        const TMaskLayer* Mask;
        int Opacity;
        TPoint At;
        TColor Color;
    };
    // At opacity 50 the overlay (200, 0, 100) and the pixel's grey 0x5A = 90 meet halfway: (145,
    // 45, 95). Opacity 150 acts as 100 and shows the pure overlay, -5 acts as 0 and shows the pure
    // pixel. In the cutout view a set bit keeps the picture and a clear bit shows the
    // checkerboard, where (1, 1) still lies in the first light square and (2, 0) starts a dark
    // one.
    const Case cases[] = {
        {vmImage, &mask, 50, {3, 3}, pixel},
        {vmMaskOnly, &mask, 50, {3, 3}, RendererWhite},
        {vmMaskOnly, &mask, 50, {0, 0}, RendererBlack},
        {vmCutoutPreview, &mask, 50, {3, 3}, pixel},
        {vmCutoutPreview, &mask, 50, {0, 0}, light},
        {vmCutoutPreview, &mask, 50, {1, 1}, light},
        {vmCutoutPreview, &mask, 50, {2, 0}, dark},
        {vmCutoutPreview, &mask, 50, {0, 2}, dark},
        {vmCutoutPreview, &mask, 50, {2, 2}, light},
        {vmImageMask, &mask, 50, {0, 0}, pixel},
        {vmImageMask, &mask, 50, {3, 3}, RGBToColor(145, 45, 95)},
        {vmImageMask, &mask, 150, {3, 3}, overlay},
        {vmImageMask, &mask, -5, {3, 3}, pixel},
        {vmMaskOnly, nullptr, 50, {3, 3}, RendererBlack},
        {vmCutoutPreview, nullptr, 50, {2, 0}, dark},
        {vmImageMask, nullptr, 150, {3, 3}, pixel},
    };
    for (const Case& c : cases) {
        TTestCanvas t(4, 4);
        RenderImageClip(t.Canvas, &image, Screen(palette, agmFourColorWide), {c.Mask, c.View, overlay, c.Opacity}, 1, 1);
        EXPECT_EQ(t.At(c.At.X, c.At.Y), c.Color)
            << "view " << int(c.View) << (c.Mask ? "" : " without mask") << " opacity " << c.Opacity << " at "
            << c.At.X << "," << c.At.Y;
    }
}

TEST(EditorRenderer, CellAttributeComesFromTheCoveringCellOrIsZero)
{
    TCharacterDocument document;
    // Five-colour cells are 4 x 8 pixels, so x 0..3 belongs to code 0x00 and x 4..7 to 0x85, whose
    // bit 7 gives the attribute 1.
    FillCharacterDocument(document, agmFiveColorChar, 2, 1, {0x00, 0x85});
    EXPECT_EQ(CellAttributeAt(&document, 3, 7), 0);
    EXPECT_EQ(CellAttributeAt(&document, 4, 0), 1);
    EXPECT_EQ(CellAttributeAt(&document, 7, 7), 1);
    EXPECT_EQ(CellAttributeAt(&document, 8, 0), 0);  // right of the screen
    EXPECT_EQ(CellAttributeAt(&document, 4, 8), 0);  // below it
    EXPECT_EQ(CellAttributeAt(&document, -1, 0), 0);
    EXPECT_EQ(CellAttributeAt(nullptr, 4, 0), 0);
    // The codes stay in place and only the cell width doubles: x = 7 now falls into the first cell
    // and the second one starts at 8.
    document.SetGraphicsMode(agmHiresChar);           // 8-pixel cells
    EXPECT_EQ(CellAttributeAt(&document, 7, 0), 0);
    EXPECT_EQ(CellAttributeAt(&document, 8, 0), 1);
    TCharacterDocument noSets;
    noSets.Screen().Resize(2, 1);
    // Bit 7 is set here, yet the document has no character set, so the attribute must still read
    // as 0.
    noSets.Screen().SetCell(0, 0, 0x80);
    EXPECT_EQ(CellAttributeAt(&noSets, 0, 0), 0);
}

// The clip renderer's colour tables must give every pixel what the per-pixel routines give, in every
// mode and view, over two rows of cells with different attributes, also for a clip that starts
// inside a cell and a line.
TEST(EditorRenderer, ClipRenderingAgreesWithThePixelRuleEverywhere)
{
    const TAtariPalette palette = test::ColourfulPalette();
    TDliColorProgram program;
    TDliColorEntry& entry = program.Add();
    entry.Line = 5;
    entry.RegisterMask = {acrCOLPF1, acrCOLPF3, acrCOLBK};
    entry.RegisterValues[acrCOLPF1] = 0xC8;
    entry.RegisterValues[acrCOLPF3] = 0x3E;
    entry.RegisterValues[acrCOLBK] = 0x0F;
    const TColor overlay = RGBToColor(10, 200, 30);
    // Odd sizes on purpose: three cells of 4 pixels end at x = 12 and two cell rows end at y = 16,
    // which leaves a column and three lines that no cell covers in the modes with 4-pixel cells.
    constexpr int W = 13, H = 19;
    const TRect clips[] = {{0, 0, W, H}, {5, 3, W, H}};
    for (int m = 0; m < AtariGraphicsModeCount; ++m) {
        const auto mode = static_cast<TAtariGraphicsMode>(m);
        TPixelImage image(W, H);
        image.SetMaxPixelValue(15);
        TMaskLayer mask(W, H);
        // Restored snapshots keep their bytes as they are, so values above 15 reach the renderer.
        std::vector<std::uint8_t> pixels(W * H);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                // The values run through 0..22, past the limit of 15, and differ between
                // neighbouring pixels, so that a table read with the wrong index shows up.
                pixels[static_cast<std::size_t>(x + y * W)] = static_cast<std::uint8_t>((x * 7 + y * 3) % 23);
                mask.SetBit(x, y, (x + 2 * y) % 3 == 0);
            }
        image.RestorePixelSnapshot(pixels);
        TCharacterDocument document;
        // Bit 7 alternates along each row and the second row starts with the opposite state, so
        // every cell borders on cells with the other attribute.
        FillCharacterDocument(document, mode, 3, 2, {0x80, 0x01, 0x82, 0x03, 0x84, 0x05});
        TDliLineRegisterCache cache;
        // The reference rule reads the registers from this cache, while the renderer gets only the
        // program and has to reach the same registers on its own.
        BuildDliLineRegisterCache(DistinctRegisters(), &program, H, cache);
        for (int v = 0; v < 4; ++v)
            for (const TRect& clip : clips) {
                const auto view = static_cast<TMaskViewMode>(v);
                TTestCanvas t(W, H);
                // Each clip gets a fresh canvas, because intersecting narrows the clip that is
                // already there.
                t.Canvas.IntersectClipRect(clip);
                const TScreenRenderContext screen = Screen(palette, mode, &document, &program);
                const TMaskView maskView{&mask, view, overlay, 40};
                RenderImageClip(t.Canvas, &image, screen, maskView, 1, 1);
                // Only the clipped part is compared, as the rest was not painted. ASSERT ends the
                // test at the first difference, where EXPECT could report thousands.
                for (int y = clip.Top; y < H; ++y)
                    for (int x = clip.Left; x < W; ++x)
                        ASSERT_EQ(t.At(x, y), test::ReferencePixelColor(image, screen, maskView, cache, x, y))
                            << "mode " << m << " view " << v << " clip from " << clip.Left << " at " << x << "," << y;
            }
    }
}

TEST(EditorRenderer, OnlyTheClipRectangleIsRendered)
{
    TPixelImage image(4, 3);
    image.SetPixel(2, 1, 3);
    const TAtariPalette palette;
    const TColor untouched = RGBToColor(1, 2, 3);
    // One canvas pixel inside image pixel (2, 1) at zoom 8.
    TTestCanvas t(32, 24, untouched);
    // 17 / 8 = 2 and 9 / 8 = 1, so this one canvas pixel belongs to image pixel (2, 1), whose
    // value 3 shows COLPF2.
    t.Canvas.IntersectClipRect({17, 9, 18, 10});
    RenderImageClip(t.Canvas, &image, Screen(palette, agmFourColorWide), {}, 8, 8);
    EXPECT_EQ(t.Count(untouched), 32 * 24 - 1);
    EXPECT_EQ(t.CodeAt(17, 9), 0x74);

    // A clip across pixel borders renders the parts of the pixels it touches, and nothing outside
    // the image.
    TTestCanvas edge(40, 30, untouched);
    edge.Canvas.IntersectClipRect({28, 4, 40, 12});
    RenderImageClip(edge.Canvas, &image, Screen(palette, agmFourColorWide), {}, 8, 8);
    EXPECT_EQ(edge.Count(untouched), 40 * 30 - 4 * 8);
    EXPECT_EQ(edge.CodeAt(28, 4), 0x92);
    EXPECT_EQ(edge.CodeAt(31, 11), 0x92);
    EXPECT_EQ(edge.At(32, 4), untouched);
}

TEST(EditorRenderer, MaskedPixelsGetAWhiteCrossFromPixelHeightTen)
{
    TPixelImage image(2, 1);
    TMaskLayer mask(2, 1);
    mask.SetBit(1, 0, true);
    const TAtariPalette palette;
    // The two zoom levels sit on either side of the threshold. The overlay opacity is 0, so white
    // can come from the cross alone.
    for (const std::int32_t zoom : {9, 10}) {
        TTestCanvas t(2 * zoom, zoom);
        RenderImageClip(t.Canvas, &image, Screen(palette, agmMonoHires),
                        {&mask, TMaskViewMode::vmImageMask, RGBToColor(0, 0, 255), 0}, zoom, zoom);
        const int whites = t.Count(RendererWhite);
        if (zoom == 9) {
            EXPECT_EQ(whites, 0);
            continue;
        }
        // Two diagonals inside the masked cell, none in the clear one.
        EXPECT_EQ(whites, 12);
        // Both diagonals span 2..7 within the cell, six canvas pixels each; with an even span they
        // share no centre pixel, which makes 12.
        EXPECT_EQ(t.At(zoom + 2, 2), RendererWhite);
        EXPECT_EQ(t.At(zoom + 7, 2), RendererWhite);
        EXPECT_NE(t.At(2, 2), RendererWhite);
    }
}

TEST(EditorRenderer, BorderStripsFollowTheBackgroundOfTheLineTheyFace)
{
    TDliColorProgram program;
    TDliColorEntry& entry = program.Add();
    entry.Line = 10;
    entry.RegisterMask.Include(acrCOLBK);
    entry.RegisterValues[acrCOLBK] = 0x26;
    TAtariScreenGeometry geometry;
    geometry.OverscanLeft = 1;
    geometry.OverscanRight = 1;
    geometry.OverscanTop = 3;
    geometry.OverscanBottom = 2;
    const TAtariPalette palette;
    // Image 4 x 20 at 2 x 2: bordered 6 x 25 lines, 12 x 50 canvas pixels, with 2 more columns of
    // canvas outside the bordered area.
    TTestCanvas t(14, 50);
    TScreenRenderContext screen = Screen(palette, agmFourColorWide, nullptr, &program);
    screen.Geometry = geometry;
    PaintOverscanBorder(t.Canvas, screen, 4, 20, 2, 2);
    for (int line = 0; line < 25; ++line) {
        const int expected = line < 3 + 10 ? 0x92 : 0x26;
        EXPECT_EQ(t.CodeAt(0, 2 * line), expected) << line;
        EXPECT_EQ(t.CodeAt(11, 2 * line + 1), expected) << line;
    }
    // Canvas outside the bordered area gets the base background, even at y = 49, where the strip
    // beside it already shows 0x26.
    EXPECT_EQ(t.CodeAt(12, 49), 0x92);
    EXPECT_EQ(t.CodeAt(13, 0), 0x92);
}

} // namespace
} // namespace orvik::editor_renderer_tests
