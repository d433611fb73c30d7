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

// One picture pixel per image pixel; the palette is present.
TRgbImage RenderImagePixels(const TPixelImage& image, const TScreenRenderContext& screen)
{
    const TAtariPalette& palette = *screen.Palette;
    const TAtariColorRegisters& base = screen.ColorRegisters;
    TDliLineRegisterCache lines;
    BuildDliLineRegisterCache(base, screen.DliProgram, image.Height(), lines);
    TRgbImage pixels(image.Width(), image.Height());
    // A pixel's colour depends on its value, its line's registers and its cell's attribute only:
    // one table per run of lines with the same registers, for both attributes.
    std::array<std::array<TRgbPixel, 256>, 2> colours{};
    std::optional<TAtariColorRegisters> tableRegisters;
    for (std::int32_t y = 0; y < image.Height(); ++y) {
        const TAtariColorRegisters registers = DliLineRegistersAt(base, lines, y);
        if (tableRegisters != registers) {
            for (int attribute = 0; attribute < 2; ++attribute)
                for (int value = 0; value < 256; ++value)
                    colours[std::size_t(attribute)][std::size_t(value)] = ColorToRgbPixel(palette.Color(
                        CellPixelAtariColor(screen.GraphicsMode, registers, std::uint8_t(value), attribute != 0)));
            tableRegisters = registers;
        }
        TRgbPixel* row = pixels.Row(y);
        for (std::int32_t x = 0; x < image.Width(); ++x)
            row[x] = colours[CellAttributeAt(screen.CharacterDocument, x, y) != 0 ? 1 : 0][image.GetPixel(x, y)];
    }
    return pixels;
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
    impl::CheckInputs(AImage, AScreen.Palette);
    const impl::TPixelScale scale = impl::PictureScale(AScreen.GraphicsMode, AScreen.ProportionalPixels);
    const std::int64_t width = std::int64_t(AImage->Width()) * scale.X,
                       height = std::int64_t(AImage->Height()) * scale.Y;
    impl::CheckPictureSize(width, height);
    const TRgbImage pixels = impl::RenderImagePixels(*AImage, AScreen);
    TRgbImage picture(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height));
    TRgbCanvasSurface surface(picture);
    TCanvas(surface).DrawPixels(pixels, 0, 0, scale.X, scale.Y);
    return picture;
}

TRgbImage RenderFullScreenBitmap(const TPixelImage* AImage, const TScreenRenderContext& AScreen)
{
    namespace impl = png_picture_export_cpp;
    impl::CheckInputs(AImage, AScreen.Palette);
    const impl::TPixelScale scale = impl::PictureScale(AScreen.GraphicsMode, AScreen.ProportionalPixels);
    const std::int32_t imageWidth = AImage->Width(), imageHeight = AImage->Height();
    const std::int64_t width = std::int64_t(GeometryTotalWidth(imageWidth, AScreen.Geometry)) * scale.X;
    const std::int64_t height = std::int64_t(GeometryTotalHeight(imageHeight, AScreen.Geometry)) * scale.Y;
    impl::CheckPictureSize(width, height);

    TRgbImage picture(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height));
    TRgbCanvasSurface surface(picture);
    TCanvas canvas(surface);
    PaintOverscanBorder(canvas, AScreen, imageWidth, imageHeight, scale.X, scale.Y);
    const TRgbImage pixels = impl::RenderImagePixels(*AImage, AScreen);
    const TPoint origin = GeometryScreenOrigin(AScreen.Geometry);
    canvas.DrawPixels(pixels, origin.X * scale.X, origin.Y * scale.Y, scale.X, scale.Y);
    PaintPmgOverlay(canvas, AImage, AScreen, scale.X, scale.Y, false, false);
    return picture;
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
