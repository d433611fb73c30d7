/*
 * Builds small PNG, JPEG, GIF and BMP files in memory, so that a test knows the exact pixels
 * behind its input. TRgbaPicture supplies the pixels for PNG and JPEG, GIF starts from palette
 * indices and a colour list, and BMP takes rows the caller has already packed. libpng, libjpeg and
 * giflib produce the first three formats, while MakeBmp appends its header fields itself through
 * Put16 and Put32. The functions share no state; each encoder returns its own byte vector.
 */
#pragma once
// Small pictures encoded in the tests themselves (never sample files from elsewhere).
#include "platform/Color.h"

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

namespace orvik::test {

using Bytes = std::vector<std::uint8_t>;

// RGBA pixels row by row.
struct TRgbaPicture {
    int Width = 0;
    int Height = 0;
    Bytes Pixels;

    TRgbaPicture(int width, int height, TColor fill = 0, std::uint8_t alpha = 255)
        : Width(width), Height(height), Pixels(static_cast<std::size_t>(width * height) * 4)
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) Set(x, y, fill, alpha);
    }
    // Coordinates are not checked, so they must lie inside the picture. In a 3 x 2 picture, (1, 1)
    // is pixel 1 * 3 + 1 = 4 and starts at byte 16.
    void Set(int x, int y, TColor colour, std::uint8_t alpha = 255)
    {
        std::uint8_t* p = Pixels.data() + static_cast<std::size_t>(y * Width + x) * 4;
        p[0] = ColorRed(colour);
        p[1] = ColorGreen(colour);
        p[2] = ColorBlue(colour);
        p[3] = alpha;
    }
};

inline Bytes EncodePng(const TRgbaPicture& picture)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.Width);
    image.height = static_cast<png_uint_32>(picture.Height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With no buffer, libpng only reports the size needed, so the same call runs twice: once to
    // measure, once to write. A row stride of 0 means tightly packed rows, which is how Pixels is
    // laid out.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, picture.Pixels.data(), 0, nullptr))
        throw std::runtime_error("png size");
    Bytes out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, picture.Pixels.data(), 0, nullptr))
        throw std::runtime_error("png write");
    out.resize(size);
    return out;
}

// Alpha is dropped, and a grey picture takes its values from the red channel alone, so callers
// should pass equal red, green and blue there.
inline Bytes EncodeJpeg(const TRgbaPicture& picture, bool grey = false)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(picture.Width);
    info.image_height = static_cast<JDIMENSION>(picture.Height);
    info.input_components = grey ? 1 : 3;
    info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on the input colour space, so that must be set first.
    jpeg_set_defaults(&info);
    // The last argument keeps the quantisation tables within baseline JPEG limits.
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(static_cast<std::size_t>(picture.Width) * 3);
    while (info.next_scanline < info.image_height) {
        const std::uint8_t* p = picture.Pixels.data() + static_cast<std::size_t>(info.next_scanline) * picture.Width * 4;
        for (int x = 0; x < picture.Width; ++x)
            for (int c = 0; c < (grey ? 1 : 3); ++c) row[static_cast<std::size_t>(x * (grey ? 1 : 3) + c)] = p[x * 4 + c];
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    // Finishing flushes the last bytes and sets the final buffer and size, so the copy below has
    // to come after it. The buffer was allocated by jpeg_mem_dest and belongs to the caller, hence
    // the free.
    jpeg_finish_compress(&info);
    Bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

struct TGifOptions {
    int ScreenWidth = 0; // 0: the frame's size
    int ScreenHeight = 0;
    int Left = 0;
    int Top = 0;
    int TransparentIndex = -1;
    bool Interlace = false;
    bool WithImage = true;
};

// giflib's output callback: UserData is the vector given to EGifOpen. Returning any count other
// than length would tell giflib that the write failed.
inline int WriteGifBytes(GifFileType* gif, const GifByteType* data, int length)
{
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

// A frame of palette indices; the colour map is padded to a power of two.
inline Bytes EncodeGif(int width, int height, const std::vector<TColor>& colours, const Bytes& indices,
                       const TGifOptions& options = {})
{
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, WriteGifBytes, &error);
    // GIF colour maps hold a power of two entries, at least two: six colours give a map of eight,
    // the last two black.
    int count = 2;
    while (count < static_cast<int>(colours.size())) count *= 2;
    std::vector<GifColorType> entries(static_cast<std::size_t>(count), GifColorType{0, 0, 0});
    for (std::size_t i = 0; i < colours.size(); ++i)
        entries[i] = {ColorRed(colours[i]), ColorGreen(colours[i]), ColorBlue(colours[i])};
    ColorMapObject* map = GifMakeMapObject(count, entries.data());
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, options.ScreenWidth > 0 ? options.ScreenWidth : width,
                      options.ScreenHeight > 0 ? options.ScreenHeight : height, 8, 0, map);
    // The graphics control block applies to the image that follows it, so it is written before the
    // image descriptor. The 1 in its first byte switches the transparent index on.
    if (options.TransparentIndex >= 0) {
        const GifByteType control[4] = {1, 0, 0, static_cast<GifByteType>(options.TransparentIndex)};
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control);
    }
    if (options.WithImage) {
        EGifPutImageDesc(gif, options.Left, options.Top, width, height, options.Interlace, nullptr);
        auto putRow = [&](int row) {
            Bytes line(indices.begin() + row * width, indices.begin() + (row + 1) * width);
            EGifPutLine(gif, line.data(), width);
        };
        if (options.Interlace) {
            // giflib writes lines in the order it receives them, so the interlaced order is made
            // here. Ten rows go out as 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
            const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int row = start[pass]; row < height; row += step[pass]) putRow(row);
        } else {
            for (int row = 0; row < height; ++row) putRow(row);
        }
    }
    EGifCloseFile(gif, &error);
    // The screen descriptor keeps its own copy of the map, so this one is still ours to free.
    GifFreeMapObject(map);
    return out;
}

// Little-endian helpers for hand-made BMP files.
inline void Put16(Bytes& b, unsigned v)
{
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void Put32(Bytes& b, std::uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// A BMP with a 40-byte header; rows are given in file order, each already padded.
inline Bytes MakeBmp(std::int32_t width, std::int32_t height, unsigned bitCount, std::uint32_t compression,
                     const Bytes& table, const Bytes& pixelData, std::uint32_t colorsUsed = 0)
{
    Bytes b = {'B', 'M'};
    // Pixel data starts after the 14-byte file header, the 40-byte info header and the table. Six
    // palette entries of four bytes give 14 + 40 + 24 = 78.
    const std::uint32_t offset = 14 + 40 + static_cast<std::uint32_t>(table.size());
    Put32(b, offset + static_cast<std::uint32_t>(pixelData.size()));
    Put32(b, 0);
    Put32(b, offset);
    Put32(b, 40);
    Put32(b, static_cast<std::uint32_t>(width));
    // A negative height marks rows stored top-down; the cast keeps its two's complement bits.
    Put32(b, static_cast<std::uint32_t>(height));
    Put16(b, 1);
    Put16(b, bitCount);
    Put32(b, compression);
    Put32(b, static_cast<std::uint32_t>(pixelData.size()));
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, colorsUsed);
    Put32(b, 0);
    b.insert(b.end(), table.begin(), table.end());
    b.insert(b.end(), pixelData.begin(), pixelData.end());
    return b;
}

} // namespace orvik::test
