#pragma once
// True-colour PNG files, byte for byte what libpng's simplified writer (png_image_write_to_memory)
// makes of a picture: the signature, IHDR, sRGB, the rows in IDAT chunks of 8192 bytes and IEND.
// Each row takes the filter libpng takes (None, Sub, Up, Average or Paeth, the one whose bytes read
// as signed numbers sum smallest, the first of equals) and the rows are deflated as libpng deflates
// them (zlib level 6, filtered strategy, a 32 KiB window, memory level 8).
// libpng tries the five filters of a row one after the other, a byte at a time; here their weights
// are found in one pass (PngRowFilter.h), only the winner is written, and no copy of the picture
// is made. A picture whose rows hold at most 16 KiB all told is handed to libpng itself: for so
// little data libpng shrinks zlib's window.
#include "platform/CanvasSurface.h"

#include <cstdint>
#include <vector>

namespace orvik {

// RGB from each pixel's colour, or RGBA with the pixel's top byte as alpha. Raises EWriteError
// when libpng or zlib fails; the picture must not be empty.
std::vector<std::uint8_t> EncodeTrueColourPng(const TRgbImage& APicture, bool AWithAlpha);

// The same file made by libpng itself, whatever the picture's size.
std::vector<std::uint8_t> EncodeTrueColourPngWithLibpng(const TRgbImage& APicture, bool AWithAlpha);

} // namespace orvik
