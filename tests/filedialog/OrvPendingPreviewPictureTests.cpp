// Pending previews paint their pictures straight into preview pixels: the result must be, byte for
// byte, the picture the PNG export renders, converted to the page format.
#include "filedialog/OrvPendingPreviewPicture.h"

#include "canvas/Canvas.h"
#include "exchange/PngPictureExport.h"
#include "filedialog/EditorPendingFilePreview.h"
#include "filedialog/OrvExportPendingPreviews.h"
#include "filedialog/OrvFilePreview.h"
#include "model/AtariPalette.h"
#include "model/EditorSession.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvik::orv_pending_preview_picture_tests {
namespace {

using enum TAtariColorRegister;
using enum TAtariGraphicsMode;
using enum TOrvFileFormatId;
using enum TOrvPendingPreviewVariantId;

// A picture whose every pixel differs from its neighbours in each channel.
TRgbImage Stripes(std::int32_t AWidth, std::int32_t AHeight)
{
    // At the 5 x 4 size used below the largest channel values are 4 * 40 + 1 = 161, 3 * 70 + 2 =
    // 212 and 7 * 30 + 3 = 213, so the casts to a byte don't wrap. An eighth column would: 7 * 40
    // + 1 = 281.
    TRgbImage picture(AWidth, AHeight);
    for (std::int32_t y = 0; y < AHeight; ++y)
        for (std::int32_t x = 0; x < AWidth; ++x)
            picture.Row(y)[x] = ColorToRgbPixel(RGBToColor(std::uint8_t(x * 40 + 1), std::uint8_t(y * 70 + 2),
                                                           std::uint8_t((x + y) * 30 + 3)));
    return picture;
}

// Runs the same canvas calls on both surfaces and takes the RGB one, converted by
// BitmapToPreviewPixels, as the reference. No pixel values are written down here, so the test
// holds for whatever TCanvas draws as long as both surfaces agree.
TEST(PendingPreviewPicture, SurfaceWritesWhatTheRgbSurfaceWrites)
{
    struct Case {
        const char* Name;
        std::int32_t Left, Top, ScaleX, ScaleY;
        TRect Clip;
    };
    const TRgbImage source = Stripes(5, 4);
    // Enlarged 3 x 2 at (1, 2), source columns start at 1, 4, 7, 10 and 13, so a clip from 2 to 12
    // cuts through the first and the fourth. At (-4, -3) with scale 4 x 3 exactly one source
    // column and one row lie outside. The last picture ends at (11, 9), before its clip begins at
    // (15, 12).
    const Case cases[] = {
        {"whole pixels", 2, 1, 1, 1, {0, 0, 23, 17}},
        {"enlarged", 1, 2, 3, 2, {0, 0, 23, 17}},
        {"clipped inside pixels", 1, 2, 3, 2, {2, 3, 12, 8}},
        {"partly outside", -4, -3, 4, 3, {0, 0, 23, 17}},
        {"clip missing it", 1, 1, 2, 2, {15, 12, 23, 17}},
    };
    for (const Case& c : cases) {
        // New for each case, so nothing drawn by one case can hide a difference in the next.
        TRgbImage expected(23, 17);
        TPreviewPixelsSurface surface(23, 17);
        TRgbCanvasSurface rgb(expected);
        for (ICanvasSurface* target : {static_cast<ICanvasSurface*>(&rgb), static_cast<ICanvasSurface*>(&surface)}) {
            TCanvas canvas(*target, c.Clip);
            canvas.Brush = {RGBToColor(0x12, 0x34, 0x56), TBrushStyle::bsSolid};
            // Lies under the top of the picture and must go first. In the last case the clip
            // misses it too, so there the untouched starting pixels of both surfaces are compared.
            canvas.FillRect({0, 0, 23, 5});
            canvas.DrawPixels(source, c.Left, c.Top, c.ScaleX, c.ScaleY);
        }
        EXPECT_EQ(surface.Width(), 23);
        EXPECT_EQ(surface.Height(), 17);
        // Compared inside EXPECT_TRUE so that a failure prints the case name and not the pixel
        // data.
        EXPECT_TRUE(surface.TakePixels() == BitmapToPreviewPixels(expected)) << c.Name;
    }
}

// A screen with everything a picture shows: a DLI change of the background and a playfield colour,
// an inverse cell, players over an overscan border.
struct TFullScreen {
    TFullScreen(TAtariGraphicsMode AMode, bool AProportional)
    {
        // Mode and pixel shape are set before the image is fetched and filled, so the loops below
        // use the size that holds for this mode.
        Session.SetGraphicsMode(AMode);
        Session.SetProportionalPixels(AProportional);
        TPixelImage& image = Session.Image();
        // At least two values, because a remainder by 1 would leave the picture in a single colour
        // and a remainder by 0 is undefined.
        const int values = std::max(2, GetAtariGraphicsModeInfo(AMode).LogicalColorCount);
        for (int y = 0; y < image.Height(); ++y)
            for (int x = 0; x < image.Width(); ++x) image.SetPixel(x, y, std::uint8_t((x / 3 + y * 7) % values));
        TDliColorEntry& entry = Session.DliProgram().Add();
        entry.Line = 9;
        entry.RegisterMask = {acrCOLBK, acrCOLPF1};
        entry.RegisterValues[acrCOLBK] = 0x36;
        entry.RegisterValues[acrCOLPF1] = 0x9A;
        TCharacterDocument& characters = Session.CharacterDocument();
        // Both guards make sure there is a character set and a cell (1, 1) to write, whatever the
        // chosen mode set up.
        if (characters.CharacterSetCount() == 0) characters.AddCharacterSet();
        if (characters.Screen().Width() < 2 || characters.Screen().Height() < 2) characters.Screen().Resize(4, 4);
        characters.Screen().SetCell(1, 1, 0x85);
        TPmgDocument& pmg = Session.PmgDocument();
        pmg.SetEnabled(true);
        pmg.SetPlayerVisible({true, true, false, false});
        pmg.SetPlayerHPos({50, 70, 0, 0});
        pmg.SetPlayerColors({0xF8, 0xB6, 0, 0});
        // Sixteen rows, with the left half of the byte set for player 0 and the middle four bits
        // for player 1, so the two shapes can be told apart.
        for (int row = 4; row < 20; ++row) {
            pmg.SetPlayerByte(0, row, 0xF0);
            pmg.SetPlayerByte(1, row, 0x3C);
        }
        TAtariScreenGeometry geometry;
        // Four different widths: a picture with two sides swapped would not match.
        geometry.OverscanLeft = 5;
        geometry.OverscanTop = 3;
        geometry.OverscanRight = 2;
        geometry.OverscanBottom = 4;
        Session.SetScreenGeometry(geometry);
    }

    // What the source was given and what the PNG export renders with it.
    TScreenRenderContext Context(bool AFullScreen) const
    {
        // Holds pointers into this object, so the context must not outlive the TFullScreen that
        // made it. Without AFullScreen the geometry and PMG fields keep their defaults and the
        // colour registers come straight from the session.
        TScreenRenderContext screen;
        screen.Palette = &Palette;
        screen.GraphicsMode = Session.GraphicsMode();
        screen.ColorRegisters = AFullScreen ? BaseRegisters() : Session.ColorRegisters();
        screen.DliProgram = &Session.DliProgram();
        screen.CharacterDocument = &Session.CharacterDocument();
        screen.ProportionalPixels = Session.ProportionalPixels();
        if (AFullScreen) {
            screen.Geometry = Session.ScreenGeometry();
            screen.PmgDocument = &Session.PmgDocument();
            screen.PmgRegisters = PmgPictureRegisters(Session.PmgDocument());
        }
        return screen;
    }

    // Shared by Context and by the preview source in the test below, so that both sides start from
    // the same registers.
    TAtariColorRegisters BaseRegisters() const
    {
        return PmgPictureColorRegisters(Session.ColorRegisters(), Session.PmgDocument());
    }

    TEditorSession Session{40, 24};
    TAtariPalette Palette;
};

// Builds each picture twice from one session, once through the preview source and once through the
// export's renderer, and compares size and pixels. FullScreen picks the renderer: the whole screen
// with border and players, or the playfield alone.
TEST(PendingPreviewPicture, PicturesAreThoseOfTheExport)
{
    struct Mode {
        TAtariGraphicsMode Mode;
        bool Proportional;
    };
    struct Picture {
        TOrvFileFormatId Format;
        TOrvPendingPreviewVariantId Variant;
        bool FullScreen;
    };
    const Mode modes[] = {{agmFourColorWide, false}, {agmFourColorWide, true},  {agmMonoHires, false},
                          {agmFiveColorChar, false}, {agmGtiaNineColor, false}, {agmGtiaSixteenColors, true}};
    const Picture pictures[] = {{offProject, oppvDefault, true},       {offPng, oppvPngFullScreen, true},
                                {offPng, oppvPngPlayfield, false},     {offPackedData, oppvDefault, false},
                                {offXex, oppvDefault, true}};
    for (const Mode& mode : modes) {
        const TFullScreen screen(mode.Mode, mode.Proportional);
        const TEditorSession& session = screen.Session;
        const TEditorPendingFilePreviewSource source(&session, &screen.Palette, screen.BaseRegisters(),
                                                     PmgPictureRegisters(session.PmgDocument()), -1, nullptr);
        // A copy for this mode, because one more picture may be appended that the other modes
        // don't have.
        std::vector<Picture> shown(std::begin(pictures), std::end(pictures));
        // Character formats show the playfield of a bitmap picture they cannot hold.
        const TAtariGraphicsModeInfo& info = GetAtariGraphicsModeInfo(mode.Mode);
        if (!info.CharacterMode && info.LogicalColorCount > 4) shown.push_back({offCharacterData, oppvDefault, false});
        for (const Picture& picture : shown) {
            const std::string name = std::to_string(int(mode.Mode)) + (mode.Proportional ? " proportional " : " ") +
                                     std::to_string(int(picture.Format)) + "/" + std::to_string(int(picture.Variant));
            TOrvPendingFilePreview preview;
            // Stops the test when the source refuses, as the comparisons below would then only
            // repeat that failure.
            ASSERT_TRUE(source.BuildPreview(picture.Format, picture.Variant, preview)) << name;
            const TRgbImage expected = picture.FullScreen
                                           ? RenderFullScreenBitmap(&session.Image(), screen.Context(true))
                                           : RenderPlayfieldBitmap(&session.Image(), screen.Context(false));
            EXPECT_EQ(preview.ImageWidth, expected.Width) << name;
            EXPECT_EQ(preview.ImageHeight, expected.Height) << name;
            EXPECT_TRUE(preview.ImagePixels == BitmapToPreviewPixels(expected)) << name;
        }
    }
}

} // namespace
} // namespace orvik::orv_pending_preview_picture_tests
