/*
 * Checks how a bordered Atari screen picture is rendered, both into an image of its own and
 * through a canvas. A shared scene holds a 4 x 2 image, a palette and a player document, and an
 * input that points at them. The tests adjust that input, render it and probe single output
 * pixels. The last test ties the two ways together: what the canvas shows under a clip has to
 * equal the same pixels of the stand-alone image.
 */
#include "canvas/CanvasTestSupport.h"
#include "canvas/EditorRenderer.h"
#include "model/PixelImage.h"

#include <gtest/gtest.h>

namespace orvik::screen_picture_tests {
namespace {

using enum TAtariColorRegister;
using test::TTestCanvas;

// Input points at the scene's own Image, Palette and Pmg, so the scene has to stay alive while it
// is rendered, and a copy of it would still point at the original.
struct TPictureScene {
    TPixelImage Image{4, 2};
    TAtariPalette Palette;
    TPmgDocument Pmg;
    TScreenPictureInput Input;

    TPictureScene()
    {
        Image.SetPixel(0, 0, 1);
        Input.OutputWidth = 16;
        Input.OutputHeight = 4;
        Input.Image = &Image;
        Input.Palette = &Palette;
        Input.GraphicsMode = TAtariGraphicsMode::agmFourColorWide;
        Input.ColorRegisters[acrCOLPF0] = 0x5A;
        Input.ColorRegisters[acrCOLBK] = 0x92;
        Input.AspectX = 2; // the mode's aspect: every image pixel 2 x 1
        // The border counts in image pixels, before the aspect is applied: 1 + 4 + 1 columns times
        // 2 give 12 output columns, and 1 + 2 rows give 3. Output columns 12..15 and row 3 are
        // left outside the picture.
        Input.Geometry.OverscanLeft = 1;
        Input.Geometry.OverscanRight = 1;
        Input.Geometry.OverscanTop = 1;
        Input.PmgDocument = &Pmg;
    }
};

TEST(ScreenPicture, BorderedPictureIsScaledOntoTheOutputWithPlayers)
{
    TPictureScene scene;
    TRgbImage plain = RenderScreenPictureImage(scene.Input);
    ASSERT_EQ(plain.Width, 16);
    ASSERT_EQ(plain.Height, 4);
    EXPECT_EQ(plain.ColorAt(0, 0), test::Grey(0x92));  // border
    EXPECT_EQ(plain.ColorAt(2, 1), test::Grey(0x5A));  // image pixel (0, 0)
    EXPECT_EQ(plain.ColorAt(3, 1), test::Grey(0x5A));
    EXPECT_EQ(plain.ColorAt(4, 1), test::Grey(0x92));  // image pixel (1, 0)
    EXPECT_EQ(plain.ColorAt(11, 2), test::Grey(0x92)); // right border
    EXPECT_EQ(plain.ColorAt(12, 0), RGBToColor(0x10, 0x10, 0x10));
    EXPECT_EQ(plain.ColorAt(0, 3), RGBToColor(0x10, 0x10, 0x10));

    // Player 0 in its own colour, at HPOS 48 on the first image line of double-line row 16.
    scene.Pmg.SetEnabled(true);
    scene.Pmg.PlayerVisible()[0] = true;
    scene.Pmg.PlayerColors()[0] = 0x3A;
    scene.Pmg.PlayerHPos()[0] = 48;
    scene.Pmg.SetPriority(0x01);
    // 0x80 sets one bit, which covers one image pixel, output columns 2..3. The double-line row
    // spans both image lines, so the colour shows in output rows 1 and 2 but not in border row 0.
    scene.Pmg.SetPlayerByte(0, 16, 0x80);
    TRgbImage players = RenderScreenPictureImage(scene.Input);
    EXPECT_EQ(players.ColorAt(2, 1), test::Grey(0x3A));
    EXPECT_EQ(players.ColorAt(3, 2), test::Grey(0x3A));
    EXPECT_EQ(players.ColorAt(4, 1), test::Grey(0x92));
    EXPECT_EQ(players.ColorAt(2, 0), test::Grey(0x92));
}

TEST(ScreenPicture, TileGridAndViewFrameAndRefusals)
{
    TPictureScene scene;
    scene.Input.TileGridVisible = true;
    scene.Input.TileWidth = 2;
    scene.Input.TileHeight = 8;
    scene.Input.TileGridColor = RendererAqua;
    scene.Input.ViewRect = {4, 0, 6, 3};
    scene.Input.ViewRectColor = RendererLime;
    TTestCanvas t(16, 4);
    PaintScreenPicture(t.Canvas, scene.Input);
    EXPECT_EQ(t.At(2, 2), RendererAqua); // tile columns at image x 0 and 2: output 2 and 6
    EXPECT_EQ(t.At(6, 2), RendererAqua);
    EXPECT_NE(t.At(4, 2), RendererAqua);
    EXPECT_EQ(t.At(8, 1), RendererLime);  // frame around bordered columns 4..5 (output 8..11)
    EXPECT_EQ(t.At(11, 1), RendererLime);

    TPictureScene none;
    none.Input.Image = nullptr;
    EXPECT_EQ(RenderScreenPictureImage(none.Input).Width, 0);
    TPictureScene huge;
    // The output stays 16 x 4; it is the bordered picture, over 65535 pixels each way, that is
    // refused, with the same empty image as for a null Image.
    huge.Input.Geometry.OverscanLeft = 65535;
    huge.Input.Geometry.OverscanTop = 65535;
    EXPECT_EQ(RenderScreenPictureImage(huge.Input).Width, 0);
}

TEST(ScreenPicture, PaintingUnderAClipGivesThePixelsOfTheWholePicture)
{
    TPictureScene scene;
    scene.Input.Scale = 2;
    scene.Input.OutputWidth = 30;
    scene.Input.OutputHeight = 10;
    scene.Input.TileGridVisible = true;
    scene.Input.TileWidth = 2;
    scene.Input.TileHeight = 1;
    scene.Input.TileGridColor = RGBToColor(1, 2, 3);
    scene.Input.ViewRect = {1, 1, 4, 3};
    scene.Input.ViewRectColor = RGBToColor(250, 250, 0);
    scene.Pmg.SetEnabled(true);
    scene.Pmg.PlayerVisible()[0] = true;
    scene.Pmg.PlayerColors()[0] = 0x3A;
    scene.Pmg.PlayerHPos()[0] = 48;
    scene.Pmg.SetPlayerByte(0, 16, 0x80);
    const TRgbImage whole = RenderScreenPictureImage(scene.Input);
    ASSERT_EQ(whole.Width, 30);
    // Differs from the 0x10 grey around the picture, so paint outside the clip or a gap inside it
    // fails the comparison.
    const TColor untouched = RGBToColor(7, 7, 7);
    // The full output, an inner part with odd left and top edges, and the lower right corner:
    // grid, frame and scaling must not shift with the clip's origin.
    for (const TRect clip : {TRect{0, 0, 30, 10}, TRect{3, 1, 13, 6}, TRect{20, 5, 30, 10}}) {
        TTestCanvas canvas(30, 10, untouched);
        canvas.Canvas.IntersectClipRect(clip);
        PaintScreenPicture(canvas.Canvas, scene.Input);
        for (std::int32_t y = 0; y < 10; ++y)
            for (std::int32_t x = 0; x < 30; ++x) {
                const bool inside = x >= clip.Left && x < clip.Right && y >= clip.Top && y < clip.Bottom;
                ASSERT_EQ(canvas.At(x, y), inside ? whole.ColorAt(x, y) : untouched) << x << "," << y;
            }
    }
}

} // namespace
} // namespace orvik::screen_picture_tests
