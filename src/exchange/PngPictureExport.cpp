#include "exchange/PngPictureExport.h"

#include "canvas/Canvas.h"
#include "canvas/DocumentPreviews.h"
#include "canvas/EditorRenderer.h"
#include "model/AtariPalette.h"
#include "model/PixelImage.h"
#include "platform/AppText.h"
#include "platform/AtomicFile.h"
#include "platform/Errors.h"
#include "platform/Format.h"

#include <png.h>

#include <array>
#include <optional>

namespace orvik::png_picture_export_cpp {
namespace {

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

TPixelScale PictureScale(TAtariGraphicsMode mode, bool proportional)
{
    return {PreviewPixelAspectX(mode, proportional), std::max(1, GetAtariGraphicsModeInfo(mode).PixelAspectY)};
}

// The colours of image lines, one picture pixel per image pixel; the palette is present.
class TImageLineColours {
public:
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
            TRgbPixel* row = band.Row(j);
            for (std::int32_t x = 0; x < FImage.Width(); ++x)
                row[x] = FColours[CellAttributeAt(FScreen.CharacterDocument, x, y) != 0 ? 1 : 0][FImage.GetPixel(x, y)];
        }
    }

private:
    const TPixelImage& FImage;
    const TScreenRenderContext& FScreen;
    TDliLineRegisterCache FLines;
    std::array<std::array<TRgbPixel, 256>, 2> FColours{};
    std::optional<TAtariColorRegisters> FTableRegisters;
};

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
        if (band.Height != lines) band = TRgbImage(image.Width(), lines);
        colours.Render(first, band);
        canvas.DrawPixels(band, left, top + first * scaleY, scaleX, scaleY);
    }
}

void CheckPictureSize(std::int64_t width, std::int64_t height)
{
    if (width * height > MaxImagePixelCount)
        throw Exception(AppMessageTextFmt("Obraz PNG jest za duzy: %dx%d.", {width, height}));
}

// 8 bits per channel; with alpha the pixel's top byte is the alpha.
std::vector<std::uint8_t> EncodePng(const TRgbImage& picture, bool withAlpha)
{
    if (picture.Width <= 0 || picture.Height <= 0)
        throw Exception(AppMessageText("Pusty obraz nie moze byc zapisany jako PNG."));
    std::vector<std::uint8_t> samples;
    samples.reserve(picture.Pixels.size() * (withAlpha ? 4 : 3));
    for (const TRgbPixel pixel : picture.Pixels) {
        samples.push_back(static_cast<std::uint8_t>(pixel >> 16));
        samples.push_back(static_cast<std::uint8_t>(pixel >> 8));
        samples.push_back(static_cast<std::uint8_t>(pixel));
        if (withAlpha) samples.push_back(static_cast<std::uint8_t>(pixel >> 24));
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.Width);
    image.height = static_cast<png_uint_32>(picture.Height);
    image.format = withAlpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    // The first call measures, the second writes.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, samples.data(), 0, nullptr))
        throw EWriteError(AppMessageTextFmt("Nie mozna zakodowac obrazu PNG: %s", {image.message}));
    std::vector<std::uint8_t> file(size);
    if (!png_image_write_to_memory(&image, file.data(), &size, 0, samples.data(), 0, nullptr))
        throw EWriteError(AppMessageTextFmt("Nie mozna zakodowac obrazu PNG: %s", {image.message}));
    file.resize(size);
    png_image_free(&image);
    return file;
}

} // namespace
} // namespace orvik::png_picture_export_cpp

namespace orvik {

TRgbImage RenderPlayfieldBitmap(const TPixelImage* AImage, const TScreenRenderContext& AScreen)
{
    namespace impl = png_picture_export_cpp;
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
    PaintOverscanBorder(canvas, AScreen, imageWidth, imageHeight, scale.X, scale.Y);
    const TRgbImage pixels = impl::RenderImagePixels(*AImage, AScreen);
    const TPoint origin = GeometryScreenOrigin(AScreen.Geometry);
    canvas.DrawPixels(pixels, origin.X * scale.X, origin.Y * scale.Y, scale.X, scale.Y);
    PaintPmgOverlay(canvas, AImage, AScreen, scale.X, scale.Y, false, false);
    return picture;
}

TPictureSize PlayfieldPictureSize(const TPixelImage* AImage, const TScreenRenderContext& AScreen)
{
    namespace impl = png_picture_export_cpp;
    impl::CheckInputs(AImage, AScreen.Palette);
    const impl::TPixelScale scale = impl::PictureScale(AScreen.GraphicsMode, AScreen.ProportionalPixels);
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
    const std::int64_t width = std::int64_t(GeometryTotalWidth(AImage->Width(), AScreen.Geometry)) * scale.X;
    const std::int64_t height = std::int64_t(GeometryTotalHeight(AImage->Height(), AScreen.Geometry)) * scale.Y;
    impl::CheckPictureSize(width, height);
    return {static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)};
}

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
    const std::int32_t left = origin.X * scale.X, top = origin.Y * scale.Y;
    TCanvas canvas(ASurface);
    // The picture goes over the playfield next, so the border leaves it out.
    const TRect playfield{left, top, left + imageWidth * scale.X, top + imageHeight * scale.Y};
    PaintOverscanBorder(canvas, AScreen, imageWidth, imageHeight, scale.X, scale.Y, playfield);
    impl::DrawImageInBands(canvas, *AImage, AScreen, left, top, scale.X, scale.Y);
    PaintPmgOverlay(canvas, AImage, AScreen, scale.X, scale.Y, false, false);
}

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
    WriteFileAtomic(AFileName, EncodePngPicture(RenderPlayfieldBitmap(AImage, AScreen)));
}

void SaveFullScreenPng(const std::filesystem::path& AFileName, const TPixelImage* AImage,
                       const TScreenRenderContext& AScreen)
{
    WriteFileAtomic(AFileName, EncodePngPicture(RenderFullScreenBitmap(AImage, AScreen)));
}

} // namespace orvik
