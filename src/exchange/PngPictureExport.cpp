/*
 * Turns an Atari image and its screen context (palette, colour registers, DLI program, cell
 * attributes) into true-colour pixels, then saves them as PNG or paints them on a caller's
 * surface. There are two framings: the playfield alone, and the full screen, where border, image
 * and PMG overlay are laid down in that order. The bitmap functions size and allocate a picture,
 * colour the whole image and enlarge it onto that picture; the save functions encode the result
 * and write it out. The paint functions share the colouring but work in bands of lines, so they
 * hold no full copy of the image.
 */
#include "exchange/PngPictureExport.h"

#include "exchange/PngEncoder.h"

#include "canvas/Canvas.h"
#include "canvas/DocumentPreviews.h"
#include "canvas/EditorRenderer.h"
#include "model/AtariPalette.h"
#include "model/CharacterGraphics.h"
#include "model/PixelImage.h"
#include "platform/AppText.h"
#include "platform/AtomicFile.h"
#include "platform/Errors.h"
#include "platform/Format.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace orvik::png_picture_export_cpp {
namespace {

// Has to run before the image or palette is dereferenced. The size and paint functions call it
// first; the bitmap functions get it through the size function they start with.
void CheckInputs(const TPixelImage* image, const TAtariPalette* palette)
{
    if (image == nullptr) throw Exception(AppMessageText("Brak obrazu do eksportu PNG."));
    if (palette == nullptr) throw Exception(AppMessageText("Brak palety do eksportu PNG."));
}

// Horizontal and vertical size of one image pixel in the picture.
struct TPixelScale {
    std::int32_t X = 1;
    std::int32_t Y = 1;
};

// The vertical factor is held to at least 1, so a mode whose PixelAspectY is 0 still gives each
// image line a picture line.
TPixelScale PictureScale(TAtariGraphicsMode mode, bool proportional)
{
    return {PreviewPixelAspectX(mode, proportional), std::max(1, GetAtariGraphicsModeInfo(mode).PixelAspectY)};
}

// The colours of image lines, one picture pixel per image pixel; the palette is present.
class TImageLineColours {
public:
    // Keeps references only, so image and screen must outlive this object. The registers of all
    // lines are prepared once here, which lets Render start at any line.
    TImageLineColours(const TPixelImage& image, const TScreenRenderContext& screen) : FImage(image), FScreen(screen)
    {
        BuildDliLineRegisterCache(screen.ColorRegisters, screen.DliProgram, image.Height(), FLines);
    }

    // Lines [first, first + band.Height) into band, which is as wide as the image.
    void Render(std::int32_t first, TRgbImage& band)
    {
        for (std::int32_t j = 0; j < band.Height; ++j) {
            const std::int32_t y = first + j;
            const TAtariColorRegisters registers = DliLineRegistersAt(FScreen.ColorRegisters, FLines, y);
            // A pixel's colour depends on its value, its line's registers and its cell's attribute
            // only: one table per run of lines with the same registers, for both attributes.
            if (FTableRegisters != registers) {
                for (int attribute = 0; attribute < 2; ++attribute)
                    for (int value = 0; value < 256; ++value)
                        FColours[std::size_t(attribute)][std::size_t(value)] =
                            ColorToRgbPixel(FScreen.Palette->Color(CellPixelAtariColor(
                                FScreen.GraphicsMode, registers, std::uint8_t(value), attribute != 0)));
                FTableRegisters = registers;
            }
            LoadAttributes(y);
            TRgbPixel* row = band.Row(j);
            const std::uint8_t* pixels = FImage.PixelData().data() + std::size_t(y) * std::size_t(FImage.Width());
            for (std::int32_t x = 0; x < FImage.Width(); ++x) row[x] = FColours[FAttributes[std::size_t(x)]][pixels[x]];
        }
    }

private:
    // The attribute of every pixel of line y; a cell's attribute holds for the whole cell, so it
    // is read once per cell and only when the line enters another row of cells.
    void LoadAttributes(std::int32_t y)
    {
        const TCharacterDocument* document = FScreen.CharacterDocument;
        const std::int32_t cellWidth = document != nullptr ? CharacterCellWidth(document->GraphicsMode()) : 1;
        const std::int32_t cellHeight = document != nullptr ? CharacterCellHeight(document->GraphicsMode()) : 1;
        if (FAttributes.size() == std::size_t(FImage.Width()) && FAttributeRow == y / cellHeight) return;
        FAttributes.assign(std::size_t(FImage.Width()), 0);
        FAttributeRow = y / cellHeight;
        for (std::int32_t left = 0; left < FImage.Width(); left += cellWidth) {
            // Any non-zero attribute becomes 1 because the value indexes the two tables of
            // FColours.
            const std::uint8_t attribute = CellAttributeAt(document, left, y) != 0 ? 1 : 0;
            // The last cell is cut at the right edge: at width 42 with cells 4 wide, the one
            // starting at 40 fills only 2 entries.
            std::fill_n(FAttributes.begin() + left, std::min(cellWidth, FImage.Width() - left), attribute);
        }
    }

    const TPixelImage& FImage;
    const TScreenRenderContext& FScreen;
    TDliLineRegisterCache FLines;
    // Indexed by attribute (0 or 1), then by pixel value; valid only for the registers in
    // FTableRegisters.
    std::array<std::array<TRgbPixel, 256>, 2> FColours{};
    // Empty until the first line is rendered; an empty optional differs from any registers, so
    // that line always builds the table.
    std::optional<TAtariColorRegisters> FTableRegisters;
    std::vector<std::uint8_t> FAttributes;
    // No line has cell row -1, so the first call always loads.
    std::int32_t FAttributeRow = -1;
};

// The whole image rendered as a single band, still unscaled; callers enlarge it when they draw it.
TRgbImage RenderImagePixels(const TPixelImage& image, const TScreenRenderContext& screen)
{
    TRgbImage pixels(image.Width(), image.Height());
    TImageLineColours(image, screen).Render(0, pixels);
    return pixels;
}

// The image's colours enlarged onto the canvas at (left, top), a band of lines at a time.
void DrawImageInBands(TCanvas& canvas, const TPixelImage& image, const TScreenRenderContext& screen,
                      std::int32_t left, std::int32_t top, std::int32_t scaleX, std::int32_t scaleY)
{
    constexpr std::int32_t BandLines = 16;
    TImageLineColours colours(image, screen);
    TRgbImage band;
    for (std::int32_t first = 0; first < image.Height(); first += BandLines) {
        const std::int32_t lines = std::min(BandLines, image.Height() - first);
        // Render overwrites the whole band, so it is reused until the line count changes: 40 lines
        // go as 16, 16 and 8, with two allocations.
        if (band.Height != lines) band = TRgbImage(image.Width(), lines);
        colours.Render(first, band);
        // The offset counts picture lines: with scaleY 2 the second band lands at top + 32.
        canvas.DrawPixels(band, left, top + first * scaleY, scaleX, scaleY);
    }
}

void CheckPictureSize(std::int64_t width, std::int64_t height)
{
    // The product is taken in 64 bits: 40000 by 60000 is 2.4 billion, which a signed 32-bit
    // integer cannot hold. A picture of exactly the limit passes.
    if (width * height > MaxImagePixelCount)
        throw Exception(AppMessageTextFmt("Obraz PNG jest za duzy: %dx%d.", {width, height}));
}

// 8 bits per channel; with alpha the pixel's top byte is the alpha.
std::vector<std::uint8_t> EncodePng(const TRgbImage& picture, bool withAlpha)
{
    // The encoder requires a picture that is not empty, so this is refused here with its own
    // message.
    if (picture.Width <= 0 || picture.Height <= 0)
        throw Exception(AppMessageText("Pusty obraz nie moze byc zapisany jako PNG."));
    return EncodeTrueColourPng(picture, withAlpha);
}

} // namespace
} // namespace orvik::png_picture_export_cpp

namespace orvik {

TRgbImage RenderPlayfieldBitmap(const TPixelImage* AImage, const TScreenRenderContext& AScreen)
{
    namespace impl = png_picture_export_cpp;
    // Comes first because it rejects a missing image or palette and an oversized picture before
    // the image is dereferenced and memory is allocated.
    const TPictureSize size = PlayfieldPictureSize(AImage, AScreen);
    const impl::TPixelScale scale = impl::PictureScale(AScreen.GraphicsMode, AScreen.ProportionalPixels);
    const TRgbImage pixels = impl::RenderImagePixels(*AImage, AScreen);
    TRgbImage picture(size.Width, size.Height);
    TRgbCanvasSurface surface(picture);
    TCanvas(surface).DrawPixels(pixels, 0, 0, scale.X, scale.Y);
    return picture;
}

TRgbImage RenderFullScreenBitmap(const TPixelImage* AImage, const TScreenRenderContext& AScreen)
{
    namespace impl = png_picture_export_cpp;
    const TPictureSize size = FullScreenPictureSize(AImage, AScreen);
    const impl::TPixelScale scale = impl::PictureScale(AScreen.GraphicsMode, AScreen.ProportionalPixels);
    const std::int32_t imageWidth = AImage->Width(), imageHeight = AImage->Height();

    TRgbImage picture(size.Width, size.Height);
    TRgbCanvasSurface surface(picture);
    TCanvas canvas(surface);
    // The border goes first and is given no area to leave out; the image then covers its own part
    // of it.
    PaintOverscanBorder(canvas, AScreen, imageWidth, imageHeight, scale.X, scale.Y);
    const TRgbImage pixels = impl::RenderImagePixels(*AImage, AScreen);
    const TPoint origin = GeometryScreenOrigin(AScreen.Geometry);
    // The origin is in image pixels, so it is scaled like the image: origin (16, 8) at scale 2 by
    // 1 becomes (32, 8).
    canvas.DrawPixels(pixels, origin.X * scale.X, origin.Y * scale.Y, scale.X, scale.Y);
    PaintPmgOverlay(canvas, AImage, AScreen, scale.X, scale.Y, false, false);
    return picture;
}

TPictureSize PlayfieldPictureSize(const TPixelImage* AImage, const TScreenRenderContext& AScreen)
{
    namespace impl = png_picture_export_cpp;
    impl::CheckInputs(AImage, AScreen.Palette);
    const impl::TPixelScale scale = impl::PictureScale(AScreen.GraphicsMode, AScreen.ProportionalPixels);
    // Widened before multiplying, so the size check sees the true size; the result is narrowed
    // only after it passes.
    const std::int64_t width = std::int64_t(AImage->Width()) * scale.X,
                       height = std::int64_t(AImage->Height()) * scale.Y;
    impl::CheckPictureSize(width, height);
    return {static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)};
}

TPictureSize FullScreenPictureSize(const TPixelImage* AImage, const TScreenRenderContext& AScreen)
{
    namespace impl = png_picture_export_cpp;
    impl::CheckInputs(AImage, AScreen.Palette);
    const impl::TPixelScale scale = impl::PictureScale(AScreen.GraphicsMode, AScreen.ProportionalPixels);
    // The total includes what the screen geometry adds around the image, and the border is scaled
    // by the same factors as the image.
    const std::int64_t width = std::int64_t(GeometryTotalWidth(AImage->Width(), AScreen.Geometry)) * scale.X;
    const std::int64_t height = std::int64_t(GeometryTotalHeight(AImage->Height(), AScreen.Geometry)) * scale.Y;
    impl::CheckPictureSize(width, height);
    return {static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)};
}

// Allocates only a band, never the picture, so the picture size limit is not applied here.
void PaintPlayfieldPicture(ICanvasSurface& ASurface, const TPixelImage* AImage, const TScreenRenderContext& AScreen)
{
    namespace impl = png_picture_export_cpp;
    impl::CheckInputs(AImage, AScreen.Palette);
    const impl::TPixelScale scale = impl::PictureScale(AScreen.GraphicsMode, AScreen.ProportionalPixels);
    TCanvas canvas(ASurface);
    impl::DrawImageInBands(canvas, *AImage, AScreen, 0, 0, scale.X, scale.Y);
}

void PaintFullScreenPicture(ICanvasSurface& ASurface, const TPixelImage* AImage, const TScreenRenderContext& AScreen)
{
    namespace impl = png_picture_export_cpp;
    impl::CheckInputs(AImage, AScreen.Palette);
    const impl::TPixelScale scale = impl::PictureScale(AScreen.GraphicsMode, AScreen.ProportionalPixels);
    const std::int32_t imageWidth = AImage->Width(), imageHeight = AImage->Height();
    const TPoint origin = GeometryScreenOrigin(AScreen.Geometry);
    // Used for both the area the border omits and the place the image is drawn, so the two
    // coincide.
    const std::int32_t left = origin.X * scale.X, top = origin.Y * scale.Y;
    TCanvas canvas(ASurface);
    // The picture goes over the playfield next, so the border leaves it out.
    const TRect playfield{left, top, left + imageWidth * scale.X, top + imageHeight * scale.Y};
    PaintOverscanBorder(canvas, AScreen, imageWidth, imageHeight, scale.X, scale.Y, playfield);
    impl::DrawImageInBands(canvas, *AImage, AScreen, left, top, scale.X, scale.Y);
    PaintPmgOverlay(canvas, AImage, AScreen, scale.X, scale.Y, false, false);
}

// The top byte of each pixel is left out of the file.
std::vector<std::uint8_t> EncodePngPicture(const TRgbImage& APicture)
{
    return png_picture_export_cpp::EncodePng(APicture, false);
}

std::vector<std::uint8_t> EncodePngPictureWithAlpha(const TRgbImage& APicture)
{
    return png_picture_export_cpp::EncodePng(APicture, true);
}

void SavePlayfieldPng(const std::filesystem::path& AFileName, const TPixelImage* AImage,
                      const TScreenRenderContext& AScreen)
{
    // Rendering and encoding finish in memory before the write begins, so a failure in either
    // leaves the target file untouched.
    WriteFileAtomic(AFileName, EncodePngPicture(RenderPlayfieldBitmap(AImage, AScreen)));
}

void SaveFullScreenPng(const std::filesystem::path& AFileName, const TPixelImage* AImage,
                       const TScreenRenderContext& AScreen)
{
    WriteFileAtomic(AFileName, EncodePngPicture(RenderFullScreenBitmap(AImage, AScreen)));
}

} // namespace orvik
