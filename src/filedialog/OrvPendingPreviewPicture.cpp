/*
 * Paints a screen picture into a tightly packed blue, green, red buffer and hands that buffer to a
 * pending preview without copying it. Each Assign function pairs a size function with the matching
 * paint function, and AssignPicture runs them on a temporary surface. Both drawing methods write
 * one row pixel by pixel and then copy its bytes to the rows below that look the same.
 */
#include "filedialog/OrvPendingPreviewPicture.h"

#include "exchange/PngPictureExport.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace orvik::orv_pending_preview_picture_cpp {
namespace {

std::size_t ByteCount(std::int32_t width, std::int32_t height)
{
    // Negative sizes must stop here, as the cast would make them huge. Widening before multiplying
    // matters too: 40000 x 40000 x 3 does not fit 32 bits.
    if (width <= 0 || height <= 0) return 0;
    return std::size_t(width) * std::size_t(height) * 3;
}

// The rows after first up to last repeat it, between the byte offsets left and right.
void RepeatRow(std::uint8_t* first, std::size_t rowBytes, std::int32_t rows, std::size_t left, std::size_t right)
{
    for (std::int32_t r = 1; r < rows; ++r) std::memcpy(first + r * rowBytes + left, first + left, right - left);
}

void AssignPicture(TPictureSize size, const std::function<void(ICanvasSurface&)>& paint,
                   TOrvPendingFilePreview& preview)
{
    TPreviewPixelsSurface surface(size.Width, size.Height);
    paint(surface);
    // The preview is touched only after painting, so an exception from paint leaves its old
    // picture in place. The sizes must be read before TakePixels, which sets them to zero.
    preview.ImageWidth = surface.Width();
    preview.ImageHeight = surface.Height();
    preview.ImagePixels = surface.TakePixels();
}

} // namespace
} // namespace orvik::orv_pending_preview_picture_cpp

namespace orvik {

namespace oppp_cpp = orv_pending_preview_picture_cpp;

TPreviewPixelsSurface::TPreviewPixelsSurface(std::int32_t AWidth, std::int32_t AHeight)
    : FWidth(std::max(0, AWidth)), FHeight(std::max(0, AHeight)), FPixels(oppp_cpp::ByteCount(AWidth, AHeight), 0)
{
}

// The rectangle must be non-empty and lie inside the surface, as nothing is clipped here. On a
// surface 5 pixels wide, columns 2 to 3 are bytes 6 to 11 of each 15-byte row; the top row is
// filled and those 6 bytes are copied down.
void TPreviewPixelsSurface::FillRect(const TDeviceRect& ARect, TColor AColor)
{
    const std::uint8_t bgr[3] = {ColorBlue(AColor), ColorGreen(AColor), ColorRed(AColor)};
    std::uint8_t* first = Row(ARect.Top);
    for (std::int32_t x = ARect.Left; x < ARect.Right; ++x) std::memcpy(first + std::size_t(x) * 3, bgr, 3);
    oppp_cpp::RepeatRow(first, std::size_t(FWidth) * 3, ARect.Bottom - ARect.Top, std::size_t(ARect.Left) * 3,
                        std::size_t(ARect.Right) * 3);
}

void TPreviewPixelsSurface::DrawPixels(const TRgbImage& ASource, std::int32_t ALeft, std::int32_t ATop,
                                       std::int32_t AScaleX, std::int32_t AScaleY, const TDeviceRect& AClip)
{
    const std::size_t rowBytes = std::size_t(FWidth) * 3;
    // Each source row is written once and copied to the target rows that repeat it.
    ForEachScaledRow(ASource, ALeft, ATop, AScaleX, AScaleY, AClip,
                     [&](std::int32_t y, std::int32_t j, std::int32_t x0, std::int32_t x1, std::int32_t repeatEnd) {
        const TRgbPixel* src = ASource.Row(j);
        std::uint8_t* first = Row(y);
        std::uint8_t* d = first + std::size_t(x0) * 3;
        // Finds the source pixel under x0, which may be partly cut off. With ALeft -3, AScaleX 4,
        // x0 0 and x1 7, i starts at 0 and the runs end at 1, 5 and 7. The 64-bit sums keep
        // positions near the 32-bit limits from overflowing.
        auto i = static_cast<std::int32_t>((std::int64_t(x0) - ALeft) / AScaleX);
        std::int64_t x = x0;
        std::int64_t end = std::min<std::int64_t>(x1, ALeft + std::int64_t(i + 1) * AScaleX);
        while (x < x1) {
            const TRgbPixel pixel = src[i];
            // A pixel holds blue in its lowest byte, then green, then red; the top byte is
            // dropped.
            const auto b = static_cast<std::uint8_t>(pixel), g = static_cast<std::uint8_t>(pixel >> 8),
                       r = static_cast<std::uint8_t>(pixel >> 16);
            for (; x < end; ++x, d += 3) {
                d[0] = b;
                d[1] = g;
                d[2] = r;
            }
            ++i;
            end = std::min<std::int64_t>(x1, end + AScaleX);
        }
        oppp_cpp::RepeatRow(first, rowBytes, repeatEnd - y, std::size_t(x0) * 3, std::size_t(x1) * 3);
    });
}

TPreviewPixels TPreviewPixelsSurface::TakePixels()
{
    // Row offsets depend on FWidth, so the size must not outlive the buffer it describes.
    FWidth = FHeight = 0;
    return std::move(FPixels);
}

void AssignPlayfieldPreviewImage(const TPixelImage* AImage, const TScreenRenderContext& AScreen,
                                 TOrvPendingFilePreview& APreview)
{
    // Size and painting take the same image and screen, so that the surface matches what is
    // painted. The lambda may capture by reference because it runs only during this call.
    oppp_cpp::AssignPicture(
        PlayfieldPictureSize(AImage, AScreen),
        [&](ICanvasSurface& surface) { PaintPlayfieldPicture(surface, AImage, AScreen); }, APreview);
}

void AssignFullScreenPreviewImage(const TPixelImage* AImage, const TScreenRenderContext& AScreen,
                                  TOrvPendingFilePreview& APreview)
{
    oppp_cpp::AssignPicture(
        FullScreenPictureSize(AImage, AScreen),
        [&](ICanvasSurface& surface) { PaintFullScreenPicture(surface, AImage, AScreen); }, APreview);
}

} // namespace orvik
