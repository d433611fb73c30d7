/*
 * Runs the font rasterizer on the Qt backend with a real installed font. Exact glyph pixels depend
 * on the machine, so the tests compare results with one another: raster sizes with measured
 * extents, one letter with two, a clipped drawing with a crop of the whole. MaskedCount supplies
 * the amount of ink for these comparisons, and lower limits on it keep two blank rasters from
 * passing as equal.
 */
#include "texttool/ui/QtTextFontBackend.h"

#include "texttool/WindowsFontRasterizer.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace orvik::qt_text_font_backend_tests {
namespace {

// Counts the covered pixels from fromRow up to but not including toRow; callers keep both within
// the raster's height.
std::int32_t MaskedCount(const TTextRaster& raster, std::int32_t fromRow, std::int32_t toRow)
{
    std::int32_t count = 0;
    for (std::int32_t y = fromRow; y < toRow; ++y)
        for (std::int32_t x = 0; x < raster.FWidth; ++x) count += raster.MaskAt(x, y) ? 1 : 0;
    return count;
}

// Raster text in DejaVu Sans 16, unsqueezed.
TTextPlacementOptions DejaVuSansOptions()
{
    TTextPlacementOptions o;
    o.GlyphSourceKind = TTextGlyphSourceKind::tgskWindowsFont;
    o.PlacementMode = TTextPlacementMode::tpmRaster;
    o.WindowsFontName = "DejaVu Sans";
    o.WindowsFontSize = 16;
    o.PreserveFontAspect = false;
    return o;
}

TEST(QtTextFontBackend, RendersAnInstalledFont)
{
    TQtTextFontBackend backend;
    const auto faces = backend.InstalledFontFaces();
    // Stops the test here if the font is missing, because the measurements below rely on it.
    ASSERT_NE(std::find(faces.begin(), faces.end(), "DejaVu Sans"), faces.end());
    EXPECT_EQ(ResolveWindowsFontFace(backend, " DejaVu Sans "), "DejaVu Sans");
    const bool arial = std::find(faces.begin(), faces.end(), "Arial") != faces.end();
    // Arial may not be installed, so the expected fallback is worked out from the faces the
    // backend lists.
    EXPECT_EQ(ResolveWindowsFontFace(backend, "Consolas"), arial ? "Arial" : faces.front());

    TTextPlacementOptions o = DejaVuSansOptions();
    o.ForegroundColorIndex = 2;
    // Describes the font the rasterizer is expected to use for these options, so that extents
    // measured here can be compared with raster sizes.
    const TTextFontSpec font{"DejaVu Sans", 16, {}, TTextFontQuality::tfqNonAntialiased, 0};
    const TTextSize line = backend.TextExtent(font, u"M");
    ASSERT_GT(line.Height, 10);
    // A picture too large to allocate draws nothing rather than failing.
    EXPECT_EQ(backend.DrawTextBlock(font, u"H", {}, {1 << 30, 1 << 30}).Width, 0);

    TTextRaster raster;
    std::string face;
    RasterizeWindowsFontText(backend, u"H\nH", {5, 7}, o, raster, {1, 1}, face, 3);
    EXPECT_EQ(face, "DejaVu Sans");
    ASSERT_FALSE(raster.IsEmpty());
    EXPECT_EQ(raster.FBounds.Left, 5);
    EXPECT_EQ(raster.FBounds.Top, 7);
    EXPECT_EQ(raster.FHeight, 2 * line.Height);
    EXPECT_EQ(raster.FWidth, backend.TextExtent(font, u"H").Width);
    EXPECT_GT(MaskedCount(raster, 0, line.Height), 20);
    // The same letter stands on both lines, so the ink must match; a line cut short or drawn too
    // high or low would upset the balance.
    EXPECT_EQ(MaskedCount(raster, 0, line.Height), MaskedCount(raster, line.Height, 2 * line.Height));
    // The colour is checked only where the mask is set, as the other pixels belong to the
    // transparent background.
    for (std::size_t i = 0; i < raster.FMask.size(); ++i)
        if (raster.FMask[i] != 0) {
            EXPECT_EQ(raster.FPixels[i], 2);
        }

    // Letter spacing, tight or loose, never cuts a letter off, whatever the alignment.
    TTextRaster one;
    // The ink of a single unspaced letter is the measure for the spaced pairs below.
    RasterizeWindowsFontText(backend, u"H", {0, 0}, o, one, {1, 1}, face, 3);
    for (const std::int32_t spacing : {-2, 3})
        for (const auto alignment : {TTextHorizontalAlignment::thaLeft, TTextHorizontalAlignment::thaRight}) {
            TTextPlacementOptions spaced = o;
            spaced.SpacingX = spacing;
            spaced.HorizontalAlignment = alignment;
            TTextRaster two;
            RasterizeWindowsFontText(backend, u"HH", {40, 0}, spaced, two, {1, 1}, face, 3);
            EXPECT_EQ(MaskedCount(two, 0, two.FHeight), 2 * MaskedCount(one, 0, one.FHeight)) << spacing;
            // Two letters have one gap: if one letter were 12 wide, spacings of -2 and 3 would
            // give 22 and 27.
            EXPECT_EQ(two.FWidth, 2 * one.FWidth + spacing) << spacing;
        }

    // Wide pixels halve the width; antialiased coverage through a threshold still draws the letter.
    o.PreserveFontAspect = true;
    o.FontRasterMode = TTextFontRasterMode::tfrmThreshold;
    TTextRaster wide;
    RasterizeWindowsFontText(backend, u"H", {0, 0}, o, wide, {2, 1}, face, 3);
    // The half is rounded up, so a width of 13 becomes 7.
    EXPECT_EQ(wide.FWidth, (raster.FWidth + 1) / 2);
    EXPECT_GT(MaskedCount(wide, 0, wide.FHeight), 10);

    TTextEditingLayout layout;
    o.PreserveFontAspect = false;
    BuildWindowsFontEditingLayout(backend, u"Hi", {5, 7}, o, layout, {1, 1});
    ASSERT_EQ(layout.CaretCount(), 3);
    EXPECT_EQ(layout.FCaretBounds[0].Left, 5);
    EXPECT_LT(layout.FCaretBounds[1].Left, layout.FCaretBounds[2].Left);
    // The last caret stands after the whole text, at the anchor plus its measured width.
    EXPECT_EQ(layout.FCaretBounds[2].Left, 5 + backend.TextExtent(font, u"Hi").Width);

    o.Direction = TTextDirection::tdTopToBottom;
    TTextRaster down;
    RasterizeWindowsFontText(backend, u"HH", {0, 0}, o, down, {1, 1}, face, 3);
    // Downwards, each glyph takes the height of a full line, however little of it the letter
    // covers.
    EXPECT_EQ(down.FHeight, 2 * line.Height);
}

// Capitals with two marks over them reach above their line's rows: each line keeps its ink to its
// own rows, so that the lines a clip shows draw as they do in the whole text.
TEST(QtTextFontBackend, ALineKeepsItsInkToItsOwnRows)
{
    TQtTextFontBackend backend;
    const TTextPlacementOptions o = DejaVuSansOptions();
    std::u16string text;
    // Each line ends in a break, so the text has eight inked lines and an empty ninth, which is
    // why the height is divided by 9 below.
    for (int line = 0; line < 8; ++line) text += u"\u1EA4\u01FA\u1ED6\u1EAA gjq\n";
    TTextRaster whole;
    std::string face;
    RasterizeWindowsFontText(backend, text, {0, 0}, o, whole, {1, 1}, face, 3);
    ASSERT_FALSE(whole.IsEmpty());
    const std::int32_t lineHeight = whole.FHeight / 9;
    for (const TRect clip : {TRect{0, 3 * lineHeight, whole.FWidth, 5 * lineHeight},
                             TRect{0, 2 * lineHeight + 3, whole.FWidth, 6 * lineHeight - 3}}) {
        TTextRaster part;
        RasterizeWindowsFontText(backend, text, {0, 0}, o, part, {1, 1}, face, 3, clip);
        TTextRaster expected;
        CropTextRaster(whole, clip, expected);
        // Makes sure there is ink to compare, since two empty rasters would be equal too.
        EXPECT_GT(MaskedCount(part, 0, part.FHeight), 100);
        EXPECT_TRUE(part == expected) << clip.Top << ".." << clip.Bottom;
    }
}

} // namespace
} // namespace orvik::qt_text_font_backend_tests
