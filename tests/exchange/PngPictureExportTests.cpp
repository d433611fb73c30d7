/*
 * Renders small Atari pictures to RGB and checks sizes and single pixels, then compares them with
 * other paths for the same data: the screen renderer, the canvas painter and a PNG file read back.
 * Each test fills a render context from a palette, a mode and registers, and some add border
 * geometry, a DLI program or player data before rendering. These structures hold plain pointers,
 * so palette, image, program and PMG document must outlive the calls. The default palette makes a
 * pixel's red part equal to its colour code, which lets expectations be written as register
 * values.
 */
#include "exchange/PngPictureExport.h"

#include "canvas/EditorRenderer.h"
#include "canvas/MainCanvasPresenter.h"
#include "exchange/ExchangeTestSupport.h"
#include "exchange/PcPicture.h"
#include "model/AtariPalette.h"
#include "model/PixelImage.h"

#include <gtest/gtest.h>

namespace orvik::png_picture_export_tests {
namespace {

using test::MessageOf;
using enum TAtariColorRegister;
using enum TAtariGraphicsMode;

// The default palette is the grey ramp: code c shows as (c, c, c).
std::uint8_t Code(const TRgbImage& picture, int x, int y) { return ColorRed(picture.ColorAt(x, y)); }

// Keeps the palette's address, not a copy, so a caller's palette has to live as long as the
// context. A null palette is accepted here and is reported later by the save call. Geometry, DLI
// program and PMG fields keep their defaults until a test sets them.
TScreenRenderContext Screen(const TAtariPalette* palette, TAtariGraphicsMode mode, bool proportional = false,
                            const TAtariColorRegisters& registers = DefaultColorRegisters())
{
    TScreenRenderContext screen;
    screen.Palette = palette;
    screen.GraphicsMode = mode;
    screen.ColorRegisters = registers;
    screen.ProportionalPixels = proportional;
    return screen;
}

// The image is blank because only the picture's size is under test. A picture that is stretched
// sideways must still keep one picture row per image line.
TEST(PngPictureExport, PlayfieldPixelsAreAsWideAsTheModeShowsThem)
{
    const TAtariPalette palette;
    struct Case {
        TAtariGraphicsMode Mode;
        int Width;
        bool Proportional;
        int PictureWidth;
    };
    // Wide four-colour pixels take two columns (160 * 2 = 320) and GTIA pixels four (80 * 4 =
    // 320), while hires pixels take one. With proportional pixels the doubling goes away and 160
    // stays 160.
    for (const Case& c : std::vector<Case>{{agmFourColorWide, 160, false, 320},
                                           {agmFourColorWide, 160, true, 160},
                                           {agmGtiaSixteenShades, 80, false, 320},
                                           {agmMonoHires, 320, false, 320}}) {
        const TPixelImage image(c.Width, 192);
        const TRgbImage picture = RenderPlayfieldBitmap(&image, Screen(&palette, c.Mode, c.Proportional));
        EXPECT_EQ(picture.Width, c.PictureWidth) << static_cast<int>(c.Mode) << " " << c.Proportional;
        EXPECT_EQ(picture.Height, 192);
    }
}

// Lines above the entry must show the base registers, and the entry's own line and those below it
// must show the new values.
TEST(PngPictureExport, EachLineTakesTheColoursItsDliProgramGivesIt)
{
    const TAtariPalette palette;
    TPixelImage image(4, 6);
    // The same pixel is set on one line above the change and one below it. Value 1 shows COLPF0,
    // so any difference between the two lines comes from the register and not from the image.
    image.SetPixel(1, 0, 1);
    image.SetPixel(1, 4, 1);
    TDliColorProgram program;
    // Add gives a reference into the program, so the assignments below fill in the stored entry
    // itself.
    TDliColorEntry& entry = program.Add();
    entry.Line = 3;
    entry.RegisterMask = {acrCOLBK, acrCOLPF0};
    entry.RegisterValues[acrCOLBK] = 0x42;
    entry.RegisterValues[acrCOLPF0] = 0x64;
    TAtariColorRegisters base = DefaultColorRegisters();

    TScreenRenderContext screen = Screen(&palette, agmFourColorWide, false, base);
    screen.DliProgram = &program;
    const TRgbImage picture = RenderPlayfieldBitmap(&image, screen);
    // Four image pixels give eight columns, so image pixel 1 covers columns 2 and 3. The assertion
    // stops the test before pixels are read from a picture of the wrong size.
    ASSERT_EQ(picture.Width, 8);
    EXPECT_EQ(Code(picture, 0, 2), 0x00) << "background above the change";
    EXPECT_EQ(Code(picture, 2, 0), 0x28) << "COLPF0 above the change";
    EXPECT_EQ(Code(picture, 3, 0), 0x28) << "a pixel is two columns wide";
    EXPECT_EQ(Code(picture, 0, 3), 0x42);
    EXPECT_EQ(Code(picture, 2, 4), 0x64);
}

// Border, line colour changes and players are all switched on together, so the two renderers have
// to agree on how they combine as well as on each one alone.
TEST(PngPictureExport, FullScreenIsWhatTheScreenRendererShows)
{
    const TAtariPalette palette;
    TPixelImage image(160, 40);
    // Blocks eight pixels wide step through the four pixel values and shift by one on each line,
    // so a picture displaced by a line or a block would not match.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 160; ++x) image.SetPixel(x, y, static_cast<std::uint8_t>((x / 8 + y) % 4));
    TDliColorProgram program;
    TDliColorEntry& entry = program.Add();
    entry.Line = 20;
    entry.RegisterMask = {acrCOLBK};
    entry.RegisterValues[acrCOLBK] = 0x36;
    TPmgDocument pmg;
    pmg.SetEnabled(true);
    pmg.SetPlayerVisible({true, true, false, false});
    pmg.SetPlayerHPos({60, 100, 0, 0});
    pmg.SetPlayerColors({0xF8, 0xB6, 0, 0});
    for (int row = 18; row < 30; ++row) {
        pmg.SetPlayerByte(0, row, 0xF0);
        pmg.SetPlayerByte(1, row, 0x3C);
    }
    TAtariScreenGeometry geometry;
    geometry.OverscanLeft = 6;
    geometry.OverscanTop = 3;
    geometry.OverscanRight = 2;
    geometry.OverscanBottom = 5;
    // The player colours are merged into the registers before the export renderer gets them. The
    // screen renderer further down is given the default registers and the PMG document and has to
    // reach the same colours.
    const TAtariColorRegisters colors = PmgPictureColorRegisters(DefaultColorRegisters(), pmg);

    TScreenRenderContext screen = Screen(&palette, agmFourColorWide, false, colors);
    screen.DliProgram = &program;
    screen.Geometry = geometry;
    screen.PmgDocument = &pmg;
    screen.PmgRegisters = PmgPictureRegisters(pmg);
    const TRgbImage picture = RenderFullScreenBitmap(&image, screen);
    // Overscan is counted in image pixels and widened with them: (160 + 6 + 2) * 2 = 336 columns.
    // Vertically it adds 3 + 5 lines to 40.
    ASSERT_EQ(picture.Width, (160 + 8) * 2);
    ASSERT_EQ(picture.Height, 40 + 8);
    EXPECT_EQ(Code(picture, 0, 0), 0x00) << "border above the change";
    EXPECT_EQ(Code(picture, 0, 3 + 25), 0x36) << "border beside a changed line";

    TScreenPictureInput input;
    input.OutputWidth = picture.Width;
    input.OutputHeight = picture.Height;
    input.Image = &image;
    input.Palette = &palette;
    input.GraphicsMode = agmFourColorWide;
    input.ColorRegisters = DefaultColorRegisters();
    input.AspectX = 2;
    input.Geometry = geometry;
    input.DliProgram = &program;
    input.PmgDocument = &pmg;
    const TRgbImage shown = RenderScreenPictureImage(input);
    // Sizes are compared first so that a mismatch is reported as two numbers. The contents go
    // through EXPECT_TRUE, which keeps a failure from printing pixel values.
    ASSERT_EQ(shown.Pixels.size(), picture.Pixels.size());
    EXPECT_TRUE(shown.Pixels == picture.Pixels);
    std::size_t playerPixels = 0;
    // 0xF8 is player 0's colour. Without this count, two pictures that both left out the players
    // would still be equal and the test would pass.
    for (const TRgbPixel p : picture.Pixels) playerPixels += ColorRed(RgbPixelToColor(p)) == 0xF8;
    EXPECT_GT(playerPixels, 0u) << "the players are drawn";
}

// Three drawing paths run on the same image, registers and players in each GTIA mode, and the
// exported picture is the reference for the other two.
TEST(PngPictureExport, GtiaPictureWithPlayersIsTheSameOnCanvasInFileAndThumbnail)
{
    const TAtariPalette palette;
    // COLPM0..3 hold the players' colours, as the editor keeps them while players are shown.
    TAtariColorRegisters registers;
    // The first four values repeat the player colours set on the PMG document below. Changing one
    // list without the other would give the paths different player colours.
    const std::uint8_t values[9] = {0x14, 0x22, 0x48, 0x86, 0x3A, 0x5C, 0xA6, 0xC8, 0x92};
    for (std::size_t i = 0; i < 9; ++i) registers[i] = values[i];
    TAtariScreenGeometry geometry;
    geometry.OverscanLeft = 2;
    geometry.OverscanTop = 2;
    geometry.OverscanRight = 1;
    geometry.OverscanBottom = 2;
    // PMG row n is bordered line n; players and missiles cross picture, border and each other.
    TPmgDocument pmg;
    pmg.SetEnabled(true);
    pmg.SetResolution(TPmgResolution::pmrSingleLine);
    // Equal to OverscanTop, so PMG row 2 lies on the first image line and rows 0 and 1 on the top
    // border.
    pmg.SetDisplayLineOffset(2);
    pmg.SetCanvasEditEnabled(false);
    pmg.SetPriority(0x21);
    pmg.SetPlayerVisible({true, true, true, false});
    pmg.SetMissileVisible({true, false, false, true});
    pmg.SetPlayerColors({0x14, 0x22, 0x48, 0x86});
    pmg.SetPlayerHPos({52, 54, 48, 0});
    pmg.SetMissileHPos({60, 0, 0, 46});
    // Twelve rows cover 8 image lines and 4 border lines. Players 0, 1 and 2 all have bits in rows
    // 4 and 5. Missile byte 0x43 sets the pairs of missiles 3 and 0, and 0x40 leaves only missile
    // 3 in the remaining rows.
    for (int row = 0; row < 12; ++row) {
        if (row >= 2 && row < 6) pmg.SetPlayerByte(2, row, 0xFF);
        if (row >= 2) pmg.SetPlayerByte(0, row, 0xF0);
        if (row >= 4 && row < 10) pmg.SetPlayerByte(1, row, 0x3C);
        pmg.SetMissileLineByte(row, row >= 2 && row < 10 ? 0x43 : 0x40);
    }

    struct Case {
        TAtariGraphicsMode Mode;
        int BorderCode; // the top-left border pixel, no object over it
        int PlayerCode; // image pixel (1, 0), value 1, under player 2
    };
    // The background register 0x92 is the border in the shades mode, keeps only its hue (0x90) in
    // the sixteen-colour mode, and gives way to register 0 (0x14) in the nine-colour mode. There,
    // pixel value 1 shows register 1 (0x22) instead of player 2's 0x48.
    const Case cases[] = {
        {agmGtiaSixteenShades, 0x92, 0x48},
        {agmGtiaNineColor, 0x14, 0x22},
        {agmGtiaSixteenColors, 0x90, 0x48},
    };
    for (const Case& c : cases) {
        TPixelImage image(16, 8);
        // Pixel values run up to 15 here, so the limit is raised before the image is filled.
        image.SetMaxPixelValue(15);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x) image.SetPixel(x, y, static_cast<std::uint8_t>((x + y) % 16));

        TScreenRenderContext screen = Screen(&palette, c.Mode, false, registers);
        screen.Geometry = geometry;
        screen.PmgDocument = &pmg;
        screen.PmgRegisters = PmgPictureRegisters(pmg);
        const TRgbImage picture = RenderFullScreenBitmap(&image, screen);
        ASSERT_EQ(picture.Width, (16 + 3) * 4);
        ASSERT_EQ(picture.Height, 8 + 4);
        EXPECT_EQ(Code(picture, 0, 0), c.BorderCode) << static_cast<int>(c.Mode);
        EXPECT_EQ(Code(picture, (2 + 1) * 4 + 3, 2), c.PlayerCode) << static_cast<int>(c.Mode);

        // The surface draws into this picture, which has the exported size so that the pixel
        // vectors can be compared directly.
        TRgbImage canvasPicture(picture.Width, picture.Height);
        TRgbCanvasSurface surface(canvasPicture);
        TCanvas canvas(surface);
        TMainCanvasPresentation p;
        p.Canvas = &canvas;
        p.Image = &image;
        p.Palette = &palette;
        p.GraphicsMode = c.Mode;
        p.ColorRegisters = registers;
        p.PmgColorRegisters = registers;
        p.ScreenGeometry = geometry;
        p.PixelWidth = 4;
        p.PixelHeight = 1;
        // Matches the left and top overscan, which places image pixel (0, 0) inside the border as
        // in the exported picture.
        p.PlayfieldOffset = {2, 2};
        p.ViewImageVisible = true;
        p.ShowPmgOverlay = true;
        p.PmgDocument = &pmg;
        p.PmgRegisters = PmgPictureRegisters(pmg);
        // Both calls paint on the same canvas, the image layers first and the players over them.
        PaintCanvasImageLayers(p);
        PaintCanvasPmgOverlay(p);
        EXPECT_TRUE(canvasPicture.Pixels == picture.Pixels) << "canvas " << static_cast<int>(c.Mode);

        // No PMG registers are passed here: this path has only the document to take them from, yet
        // must give the same pixels.
        TScreenPictureInput input;
        input.OutputWidth = picture.Width;
        input.OutputHeight = picture.Height;
        input.Image = &image;
        input.Palette = &palette;
        input.GraphicsMode = c.Mode;
        input.ColorRegisters = registers;
        input.AspectX = 4;
        input.Geometry = geometry;
        input.PmgDocument = &pmg;
        EXPECT_TRUE(RenderScreenPictureImage(input).Pixels == picture.Pixels) << "thumbnail " << static_cast<int>(c.Mode);
    }
}

// One file name serves the whole test: saved twice, decoded after each save, then used for two
// failing saves.
TEST(PngPictureExport, FilesHoldTheRenderedPicture)
{
    const TAtariPalette palette;
    TPixelImage image(8, 3);
    image.SetPixel(2, 1, 2);
    test::TTestFolder folder;
    const auto file = folder / "picture.png";
    SavePlayfieldPng(file, &image, Screen(&palette, agmFourColorWide));
    const TRgbImage expected = RenderPlayfieldBitmap(&image, Screen(&palette, agmFourColorWide));
    // Reads the file afresh on each call, so it also sees the second save. The decoder gives four
    // bytes a pixel and the fourth is dropped, since the rendered picture has no alpha.
    auto decoded = [&] {
        const TPcPicture read = DecodePcPicture(test::ReadFileBytes(file), TPcPictureFormat::ppfPng);
        TRgbImage rgb(read.Width, read.Height);
        for (std::size_t i = 0; i < rgb.Pixels.size(); ++i)
            rgb.Pixels[i] =
                ColorToRgbPixel(RGBToColor(read.Pixels[i * 4], read.Pixels[i * 4 + 1], read.Pixels[i * 4 + 2]));
        return rgb;
    };
    EXPECT_TRUE(decoded().Pixels == expected.Pixels);
    EXPECT_EQ(decoded().Width, 16);
    const auto header = test::ReadFileBytes(file);
    // A PNG starts with an 8-byte signature, then 8 bytes of chunk length and type, then width and
    // height of 4 bytes each. Bit depth is therefore byte 24 and colour type byte 25.
    ASSERT_GT(header.size(), 25u);
    EXPECT_EQ(header[24], 8) << "8 bits per sample";
    EXPECT_EQ(header[25], 2) << "true colour without alpha";

    // Proportional pixels and no overscan: 8 columns instead of the 16 of the first save, which
    // also shows that the file was replaced.
    SaveFullScreenPng(file, &image, Screen(&palette, agmFourColorWide, true));
    EXPECT_EQ(decoded().Width, 8);

    // Nothing to render: an error, and the file stays as it was.
    const auto before = test::ReadFileBytes(file);
    EXPECT_EQ(MessageOf([&] { SavePlayfieldPng(file, nullptr, Screen(&palette, agmFourColorWide, false, {})); }),
              "Brak obrazu do eksportu PNG.");
    EXPECT_EQ(MessageOf([&] { SaveFullScreenPng(file, &image, Screen(nullptr, agmFourColorWide, false, {})); }),
              "Brak palety do eksportu PNG.");
    EXPECT_EQ(test::ReadFileBytes(file), before);
}

} // namespace
} // namespace orvik::png_picture_export_tests
