#pragma once
// The 1, 2 and 4 bits-per-pixel byte layouts every file writer and exporter uses. All are linear
// over the whole image (pixel i = x + y * width goes to byte i / pixels-per-byte); rows are not
// padded, and the first pixel of a byte sits in its highest bits.
#include "model/AtariGraphicsModes.h"
#include "model/PixelImage.h"

#include <cstdint>
#include <span>
#include <vector>

namespace orvik {

// Never appCharacter: the hires character mode packs as 1 bpp, the five-colour one as 2 bpp.
TAtariPixelPacking PixelPackingForMode(TAtariGraphicsMode mode);
int PixelsPerPackedByte(TAtariPixelPacking packing);
std::int32_t PackedImageSize(std::int32_t width, std::int32_t height, TAtariGraphicsMode mode);
// Packs the pixels that start at (x, y) within one row into one byte.
std::uint8_t PackPixelByte(const TPixelImage* image, std::int32_t x, std::int32_t y, TAtariPixelPacking packing);
std::vector<std::uint8_t> PackImagePixels(const TPixelImage* image, TAtariGraphicsMode mode);
// Clears the image, then unpacks; 1 and 4 bpp values are clamped to the image's maximum,
// 2 bpp values are stored as they are.
void UnpackImagePixels(TPixelImage* image, TAtariGraphicsMode mode, std::span<const std::uint8_t> data);

} // namespace orvik
