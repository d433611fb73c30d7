/*
 * Converts between images with one value per pixel and packed bytes, with the leftmost pixel in
 * the highest bits. The mode decides the packing, and the packing decides how many pixels share a
 * byte. Two-bit images are left to TPixelImage's own methods, while one-bit and four-bit images
 * are handled here as one continuous run of pixels. PackPixelByte instead packs a single byte from
 * within one row.
 */
#include "model/AtariPixelPacking.h"

#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/Format.h"

#include <algorithm>

namespace orvik {

using enum TAtariPixelPacking;

namespace {

const TPixelImage& RequireImage(const TPixelImage* image)
{
    if (!image) throw Exception(AppMessageText("Brak obrazu do pakowania."));
    return *image;
}

} // namespace

TAtariPixelPacking PixelPackingForMode(TAtariGraphicsMode mode)
{
    // The table says appCharacter for both character modes, so their real depths have to be chosen
    // before it is consulted.
    if (mode == TAtariGraphicsMode::agmHiresChar) return app1bpp;
    if (mode == TAtariGraphicsMode::agmFiveColorChar) return app2bpp;
    const TAtariPixelPacking packing = GetAtariGraphicsModeInfo(mode).Packing;
    return packing == appCharacter ? app2bpp : packing;
}

int PixelsPerPackedByte(TAtariPixelPacking packing)
{
    switch (packing) {
    case app1bpp: return 8;
    case app4bpp: return 2;
    default: return 4;
    }
}

std::int32_t PackedImageSize(std::int32_t width, std::int32_t height, TAtariGraphicsMode mode)
{
    // 64-bit so that a product of two large sizes cannot wrap; nothing to pack for no pixels.
    const std::int64_t n = std::max<std::int64_t>(0, std::int64_t(width) * height);
    const std::int64_t perByte = PixelsPerPackedByte(PixelPackingForMode(mode));
    // Rounds up so that a partly filled last byte counts: 10 pixels at 8 per byte give (10 + 7) /
    // 8 = 2.
    return static_cast<std::int32_t>((n + perByte - 1) / perByte);
}

std::uint8_t PackPixelByte(const TPixelImage* image, std::int32_t x, std::int32_t y, TAtariPixelPacking packing)
{
    const TPixelImage& img = RequireImage(image);
    const int perByte = PixelsPerPackedByte(packing);
    // The whole block must fit in the row, or it would take pixels from the next one. The sum is
    // 64-bit so that a large x cannot overflow.
    if (x < 0 || y < 0 || y >= img.Height() || std::int64_t(x) + perByte > img.Width())
        throw Exception(AppMessageTextFmt("Blok pikseli poza obrazem: %d,%d.", {x, y}));
    const std::uint8_t* p = img.PixelData().data() + (x + y * img.Width());
    const int bits = 8 / perByte;
    const unsigned valueMask = (1u << bits) - 1;
    unsigned out = 0;
    // Each step moves the earlier pixels up, so the first ends highest: two-bit values 1, 2, 3, 0
    // give 0x6C. The mask stops a larger value from spilling into its neighbours.
    for (int i = 0; i < perByte; ++i) out = (out << bits) | (p[i] & valueMask);
    return static_cast<std::uint8_t>(out);
}

std::vector<std::uint8_t> PackImagePixels(const TPixelImage* image, TAtariGraphicsMode mode)
{
    const TPixelImage& img = RequireImage(image);
    const TAtariPixelPacking packing = PixelPackingForMode(mode);
    if (packing == app2bpp) return img.PackPixels();

    // Starts at zero because the loops only OR bits in; unused low bits of the last byte stay 0.
    std::vector<std::uint8_t> out(static_cast<std::size_t>(PackedImageSize(img.Width(), img.Height(), mode)), 0);
    const auto pixels = img.PixelData();
    const std::size_t n = pixels.size();
    if (packing == app1bpp) {
        // Rows are not padded, so a byte can span two of them when the width is no multiple of 8.
        // Pixel 10 goes to byte 1, bit 5.
        for (std::size_t i = 0; i < n; ++i)
            out[i / 8] |= static_cast<std::uint8_t>((pixels[i] & 1) << (7 - i % 8));
    } else {
        // An even index takes the high nibble: values 3 and 10 give 0x3A.
        for (std::size_t i = 0; i < n; ++i)
            out[i / 2] |= static_cast<std::uint8_t>((pixels[i] & 0x0F) << (i % 2 == 0 ? 4 : 0));
    }
    return out;
}

void UnpackImagePixels(TPixelImage* image, TAtariGraphicsMode mode, std::span<const std::uint8_t> data)
{
    if (!image) throw Exception(AppMessageText("Brak obrazu do rozpakowania."));
    const TAtariPixelPacking packing = PixelPackingForMode(mode);
    if (packing == app2bpp) {
        image->UnpackPixels(data);
        return;
    }
    // Pixels that short data does not reach stay 0.
    image->Clear(0);
    const std::size_t count = static_cast<std::size_t>(image->PixelCount());
    if (packing == app1bpp) {
        // The smaller count rules, so surplus data is ignored and short data is not read past its
        // end.
        const std::size_t n = std::min(count, data.size() * 8);
        for (std::size_t i = 0; i < n; ++i)
            image->SetPixelByIndex(static_cast<std::int32_t>(i),
                                   static_cast<std::uint8_t>((data[i / 8] >> (7 - i % 8)) & 1));
    } else {
        const std::size_t n = std::min(count, data.size() * 2);
        for (std::size_t i = 0; i < n; ++i)
            image->SetPixelByIndex(static_cast<std::int32_t>(i),
                                   static_cast<std::uint8_t>((data[i / 2] >> (i % 2 == 0 ? 4 : 0)) & 0x0F));
    }
}

} // namespace orvik
