/*
 * Decodes PNG, JPEG, GIF and BMP data into one common form: four bytes per pixel in the order red,
 * green, blue, alpha, top row first. LoadPcPicture reads a file, picks the format from its leading
 * bytes rather than its name, and passes both to DecodePcPicture, which calls the decoder for that
 * format. The decoders check the size before they allocate pixels, return an empty picture when
 * there is no area to show, and throw EReadError on damaged data. PNG, JPEG and GIF go through
 * their libraries, with guard objects that release the library state on return or throw. BMP is
 * parsed here by hand.
 */
#include "exchange/PcPicture.h"

#include "platform/AppText.h"
#include "platform/BinaryIO.h"
#include "platform/AsciiCase.h"
#include "platform/Errors.h"
#include "platform/Format.h"

#include <algorithm>
#include <array>
#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

namespace orvik {
namespace {

// Being noreturn, it lets a decoder test a condition, call this, and carry on as if the condition
// held.
[[noreturn]] void RaiseBroken(const char* format)
{
    throw EReadError(AppMessageTextFmt("Uszkodzony plik %s.", {format}));
}

[[noreturn]] void RaiseUnsupported(const std::string& format)
{
    throw EReadError(AppMessageTextFmt("Nieobslugiwany rodzaj pliku %s.", {format}));
}

void CheckPictureSize(std::int64_t width, std::int64_t height)
{
    // Only the upper limits are tested, so zero or negative sizes pass and the decoders handle
    // them separately. The sides come first: the product is formed only once both are within the
    // limit, which keeps it from overflowing.
    if (width > PcPictureMaxSide || height > PcPictureMaxSide || width * height > PcPictureMaxPixels)
        throw EReadError(AppMessageTextFmt("Obraz jest za duzy: %dx%d.", {width, height}));
}

TPcPicture NewPicture(std::int64_t width, std::int64_t height)
{
    CheckPictureSize(width, height);
    TPcPicture picture;
    picture.Width = static_cast<std::int32_t>(width);
    picture.Height = static_cast<std::int32_t>(height);
    // Needs positive sizes, so the decoders return early for empty pictures. Zero bytes mean
    // transparent black until a decoder writes the pixel.
    picture.Pixels.assign(static_cast<std::size_t>(width * height) * 4, 0);
    return picture;
}

void PutPixel(TPcPicture& picture, std::int64_t x, std::int64_t y, std::uint8_t r, std::uint8_t g, std::uint8_t b,
              std::uint8_t a = 255)
{
    // There is no bounds check, so callers must keep x and y inside the picture. The offset is
    // computed in 64 bits because y is.
    std::uint8_t* p = picture.Pixels.data() + static_cast<std::size_t>(y * picture.Width + x) * 4;
    p[0] = r;
    p[1] = g;
    p[2] = b;
    p[3] = a;
}

// ---- PNG --------------------------------------------------------------------------------------

TPcPicture DecodePng(std::span<const std::uint8_t> data)
{
    png_image image{};
    // libpng requires the version to be set before the read begins and refuses the image
    // otherwise.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) RaiseBroken("PNG");
    // Covers the ways out between the two libpng calls: the early return for an empty image and a
    // throw from NewPicture.
    struct TImageGuard {
        png_image* Image;
        ~TImageGuard() { png_image_free(Image); }
    } guard{&image};

    if (image.width == 0 || image.height == 0) return {};
    TPcPicture picture = NewPicture(image.width, image.height);
    // Asking for RGBA makes libpng convert grey, palette and 16-bit files itself, so one path
    // serves them all. The row stride of 0 in the call below means tightly packed rows, which is
    // how Pixels is laid out.
    image.format = PNG_FORMAT_RGBA;
    if (!png_image_finish_read(&image, nullptr, picture.Pixels.data(), 0, nullptr)) RaiseBroken("PNG");
    return picture;
}

// ---- JPEG -------------------------------------------------------------------------------------

struct TJpegError {
    // Must stay the first member: JpegErrorExit gets a pointer to the manager and casts it back to
    // the whole struct to find Jump.
    jpeg_error_mgr Manager;
    std::jmp_buf Jump;
};

// libjpeg calls this on a fatal error and doesn't expect it to return; its default handler ends
// the process. During the two stages below, the jump lands in the setjmp of the running stage,
// which then returns false.
void JpegErrorExit(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<TJpegError*>(info->err)->Jump, 1);
}

// Replaces the default handler, which prints to stderr.
void JpegOutputMessage(j_common_ptr) {}

// The two stages below run library code that may jump back to their setjmp; they hold no object
// with a destructor, and everything they fill lives in the caller's frame.
bool JpegReadHeader(jpeg_decompress_struct* info, TJpegError* error)
{
    // setjmp gives 0 when first called and 1 after a jump from JpegErrorExit. Each stage arms its
    // own, since jumping into a function that has already returned is undefined.
    if (setjmp(error->Jump)) return false;
    jpeg_read_header(info, TRUE);
    return true;
}

bool JpegReadPixels(jpeg_decompress_struct* info, TJpegError* error, std::uint8_t* row, std::uint8_t* out)
{
    if (setjmp(error->Jump)) return false;
    jpeg_start_decompress(info);
    // The output fields hold valid values only after jpeg_start_decompress.
    const JDIMENSION width = info->output_width;
    const bool cmyk = info->out_color_space == JCS_CMYK;
    // Adobe writes CMYK inverted: 0 is full ink.
    const bool inverted = info->saw_Adobe_marker;
    while (info->output_scanline < info->output_height) {
        // Taken before the read, because jpeg_read_scanlines advances output_scanline.
        std::uint8_t* target = out + static_cast<std::size_t>(info->output_scanline) * width * 4;
        JSAMPROW rows[1] = {row};
        // Any other count means no row was delivered; giving up here keeps the loop from repeating
        // without progress.
        if (jpeg_read_scanlines(info, rows, 1) != 1) return false;
        for (JDIMENSION x = 0; x < width; ++x, target += 4) {
            if (cmyk) {
                unsigned c = row[x * 4], m = row[x * 4 + 1], y = row[x * 4 + 2], k = row[x * 4 + 3];
                // Brings both conventions to the inverted one, where 255 is no ink, so that the
                // products below act as amounts of light.
                if (!inverted) {
                    c = 255 - c;
                    m = 255 - m;
                    y = 255 - y;
                    k = 255 - k;
                }
                // Colour and black are multiplied and scaled back to 0..255, with 127 added for
                // rounding: c = 128 and k = 128 give (16384 + 127) / 255 = 64. With no ink at all,
                // 255 and 255 give 255.
                target[0] = static_cast<std::uint8_t>((c * k + 127) / 255);
                target[1] = static_cast<std::uint8_t>((m * k + 127) / 255);
                target[2] = static_cast<std::uint8_t>((y * k + 127) / 255);
            } else {
                target[0] = row[x * 3];
                target[1] = row[x * 3 + 1];
                target[2] = row[x * 3 + 2];
            }
            target[3] = 255;
        }
    }
    jpeg_finish_decompress(info);
    return true;
}

TPcPicture DecodeJpeg(std::span<const std::uint8_t> data)
{
    // jpeg_mem_src raises a fatal error on an empty buffer, and at that point no stage has armed
    // the setjmp that JpegErrorExit needs.
    if (data.empty()) RaiseBroken("JPEG");
    jpeg_decompress_struct info{};
    TJpegError error{};
    // The error manager has to be in place before jpeg_create_decompress, which may already report
    // errors. jpeg_std_error fills in the whole table, so the two replacements come after it.
    info.err = jpeg_std_error(&error.Manager);
    error.Manager.error_exit = JpegErrorExit;
    error.Manager.output_message = JpegOutputMessage;
    jpeg_create_decompress(&info);
    // Lives in this frame, outside the stages, so a longjmp never skips its destructor and the
    // throw after a failed stage still frees the decompressor.
    struct TInfoGuard {
        jpeg_decompress_struct* Info;
        ~TInfoGuard() { jpeg_destroy_decompress(Info); }
    } guard{&info};
    jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));

    if (!JpegReadHeader(&info, &error)) RaiseBroken("JPEG");
    if (info.image_width == 0 || info.image_height == 0) return {};
    // The header alone gives the size, so an oversized picture is refused before decompression
    // starts.
    CheckPictureSize(info.image_width, info.image_height);
    // libjpeg can turn YCCK into CMYK but not CMYK into RGB. Four-channel files are therefore
    // requested as CMYK and JpegReadPixels does the last step; the others are requested as RGB.
    // The choice must be made before jpeg_start_decompress.
    switch (info.jpeg_color_space) {
    case JCS_CMYK:
    case JCS_YCCK:
        info.out_color_space = JCS_CMYK;
        break;
    default:
        info.out_color_space = JCS_RGB;
        break;
    }
    TPcPicture picture = NewPicture(info.image_width, info.image_height);
    // Four bytes per pixel are enough for a CMYK row and more than an RGB row needs.
    std::vector<std::uint8_t> row(static_cast<std::size_t>(info.image_width) * 4);
    if (!JpegReadPixels(&info, &error, row.data(), picture.Pixels.data())) RaiseBroken("JPEG");
    return picture;
}

// ---- GIF --------------------------------------------------------------------------------------

struct TGifSource {
    std::span<const std::uint8_t> Data;
    // Never exceeds Data.size(), because ReadGifBytes advances it by no more than what remains;
    // the subtraction there relies on this.
    std::size_t Position = 0;
};

int ReadGifBytes(GifFileType* gif, GifByteType* buffer, int length)
{
    auto* source = static_cast<TGifSource*>(gif->UserData);
    // A negative length is raised to 0 first, as the cast would otherwise make it huge. At the end
    // of the data the count falls short of the request, which is how giflib learns that the input
    // is over.
    const std::size_t count =
        std::min<std::size_t>(static_cast<std::size_t>(std::max(length, 0)), source->Data.size() - source->Position);
    if (count > 0) std::memcpy(buffer, source->Data.data() + source->Position, count);
    source->Position += count;
    return static_cast<int>(count);
}

// Only the first image counts. Records are read one by one rather than slurped, so that a frame's
// size is checked before its pixels are allocated.
TPcPicture DecodeGif(std::span<const std::uint8_t> data)
{
    TGifSource source{data};
    int errorCode = 0;
    // giflib keeps the pointer to source and reads through it on later calls. As source is
    // declared before the guard, it outlives the handle.
    GifFileType* gif = DGifOpen(&source, ReadGifBytes, &errorCode);
    if (gif == nullptr) RaiseBroken("GIF");
    struct TGifGuard {
        GifFileType* Gif;
        ~TGifGuard()
        {
            int ignored = 0;
            DGifCloseFile(Gif, &ignored);
        }
    } guard{gif};

    // Pixel indices run from 0 to 255, so -1 matches none and leaves the frame opaque.
    int transparentIndex = -1;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) RaiseBroken("GIF");
        // The file ended before any image appeared, which counts as an empty picture, not a broken
        // one.
        if (type == TERMINATE_RECORD_TYPE) return {};
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) RaiseBroken("GIF");
            // block[0] is the block's length, bit 0 of block[1] says whether a transparent colour
            // is set, and block[4] is its index. The last such block before the image decides, so
            // one without the bit cancels an earlier index.
            if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4)
                transparentIndex = (block[1] & 1) != 0 ? block[4] : -1;
            // The remaining sub-blocks must be read until giflib returns null, or the next record
            // type would be taken from the middle of this extension.
            while (block != nullptr)
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) RaiseBroken("GIF");
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) RaiseBroken("GIF");
        if (DGifGetImageDesc(gif) == GIF_ERROR) RaiseBroken("GIF");
        break;
    }

    const GifImageDesc& frame = gif->Image;
    const std::int64_t frameLeft = frame.Left, frameTop = frame.Top;
    const std::int64_t frameWidth = frame.Width, frameHeight = frame.Height;
    // Covers the frame alone; the full canvas, which may be larger, is checked in NewPicture.
    CheckPictureSize(frameWidth, frameHeight);
    // The canvas grows to hold a frame that sticks out of the logical screen: with a screen width
    // of 100, a frame at 20 that is 90 wide gives 110. That keeps the PutPixel calls below inside
    // the picture.
    const std::int64_t width = std::max<std::int64_t>(gif->SWidth, frameLeft + frameWidth);
    const std::int64_t height = std::max<std::int64_t>(gif->SHeight, frameTop + frameHeight);
    if (width <= 0 || height <= 0 || frameWidth <= 0 || frameHeight <= 0) return {};
    // A frame's own colour map takes precedence over the one for the whole file; with neither, the
    // indices have no meaning.
    const ColorMapObject* map = frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap;
    if (map == nullptr) RaiseBroken("GIF");
    TPcPicture picture = NewPicture(width, height);

    // Outside the frame the screen's background shows, transparent when drawn over something.
    const GifColorType background =
        gif->SColorMap != nullptr && gif->SBackGroundColor < gif->SColorMap->ColorCount
            ? gif->SColorMap->Colors[gif->SBackGroundColor]
            : GifColorType{0, 0, 0};
    for (std::int64_t y = 0; y < height; ++y)
        for (std::int64_t x = 0; x < width; ++x) PutPixel(picture, x, y, background.Red, background.Green, background.Blue, 0);

    std::vector<GifPixelType> line(static_cast<std::size_t>(frameWidth));
    // Writes the line just read to the given frame row, shifted by the frame's position. A
    // transparent pixel keeps its map colour and gets alpha 0.
    auto storeLine = [&](std::int64_t row) {
        for (std::int64_t x = 0; x < frameWidth; ++x) {
            const int index = line[static_cast<std::size_t>(x)];
            // An index past the map is black rather than a read past it.
            const GifColorType colour = index < map->ColorCount ? map->Colors[index] : GifColorType{0, 0, 0};
            PutPixel(picture, frameLeft + x, frameTop + row, colour.Red, colour.Green, colour.Blue,
                     index == transparentIndex ? 0 : 255);
        }
    };
    // Interlaced rows are stored in four passes. For 10 rows the order is 0, 8, then 4, then 2, 6,
    // then 1, 3, 5, 7, 9. Lines are still read one after another; only their destination changes,
    // and a pass that starts beyond the frame is skipped.
    if (frame.Interlace) {
        static constexpr std::array<int, 4> start = {0, 4, 2, 1};
        static constexpr std::array<int, 4> step = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (std::int64_t row = start[pass]; row < frameHeight; row += step[pass]) {
                if (DGifGetLine(gif, line.data(), static_cast<int>(frameWidth)) == GIF_ERROR) RaiseBroken("GIF");
                storeLine(row);
            }
    } else {
        for (std::int64_t row = 0; row < frameHeight; ++row) {
            if (DGifGetLine(gif, line.data(), static_cast<int>(frameWidth)) == GIF_ERROR) RaiseBroken("GIF");
            storeLine(row);
        }
    }
    return picture;
}

// ---- BMP --------------------------------------------------------------------------------------

class TBmpBytes {
public:
    explicit TBmpBytes(std::span<const std::uint8_t> data) : FData(data) {}
    std::size_t Size() const { return FData.size(); }
    bool Has(std::uint64_t offset, std::uint64_t count) const
    {
        // Compares with what is left after offset rather than adding the two, since the sum of
        // large values taken from a file could wrap around.
        return offset <= FData.size() && count <= FData.size() - offset;
    }
    // The checked read behind U16 and U32, so these also throw when the data ends too early.
    std::uint8_t U8(std::uint64_t offset) const
    {
        if (!Has(offset, 1)) RaiseBroken("BMP");
        return FData[static_cast<std::size_t>(offset)];
    }
    // Joins the bytes with the low one first, whatever the machine's own order: 0x36, 0x04 reads
    // as 0x0436, which is 1078.
    std::uint16_t U16(std::uint64_t offset) const
    {
        return static_cast<std::uint16_t>(U8(offset) | (U8(offset + 1) << 8));
    }
    std::uint32_t U32(std::uint64_t offset) const
    {
        return static_cast<std::uint32_t>(U16(offset)) | (static_cast<std::uint32_t>(U16(offset + 2)) << 16);
    }

private:
    // A view only; the file's bytes must outlive this object.
    std::span<const std::uint8_t> FData;
};

// Turns a bit mask into a shift and a maximum, so that Extract can handle channels of different
// widths. The mask 0x03E0 gives Shift 5 and Max 31.
struct TBmpChannel {
    std::uint32_t Mask = 0;
    int Shift = 0;
    std::uint32_t Max = 0;

    explicit TBmpChannel(std::uint32_t mask = 0) : Mask(mask)
    {
        // A zero mask is left out because its 32 trailing zeros would make the shift undefined.
        // Max then stays 0 and Extract returns 0 instead of dividing by it.
        if (mask != 0) {
            Shift = std::countr_zero(mask);
            Max = mask >> Shift;
        }
    }
    std::uint8_t Extract(std::uint32_t pixel) const
    {
        if (Max == 0) return 0;
        const std::uint64_t value = (pixel & Mask) >> Shift;
        // Scales to 0..255 with rounding: 16 in a 5-bit channel gives (16 * 255 + 15) / 31 = 132.
        // The 64-bit value leaves room for wide masks multiplied by 255.
        return static_cast<std::uint8_t>((value * 255 + Max / 2) / Max);
    }
};

constexpr std::uint32_t BiRgb = 0, BiRle8 = 1, BiRle4 = 2, BiBitfields = 3, BiAlphaBitfields = 6;

// Run-length data into colour indices, rows in file order (bottom row first). Tolerant like the
// common readers: data that ends early leaves the rest at index 0, runs past a row are clipped.
void DecodeBmpRle(const TBmpBytes& bytes, std::uint64_t offset, bool fourBit, std::int64_t width, std::int64_t height,
                  std::vector<std::uint8_t>& indices)
{
    std::int64_t x = 0, y = 0;
    auto put = [&](std::uint8_t value) {
        // A pixel beyond the row is dropped but still counted in x. Rows don't wrap by themselves;
        // only the end-of-row code starts a new one.
        if (x < width && y < height) indices[static_cast<std::size_t>(y * width + x)] = value;
        ++x;
    };
    std::uint64_t p = offset;
    while (bytes.Has(p, 2) && y < height) {
        const std::uint8_t count = bytes.U8(p), value = bytes.U8(p + 1);
        p += 2;
        if (count > 0) {
            // In 4-bit data the value holds two colours that alternate, high half first: a count
            // of 5 with 0x12 gives 1, 2, 1, 2, 1.
            for (int i = 0; i < count; ++i)
                put(fourBit ? static_cast<std::uint8_t>(i % 2 == 0 ? value >> 4 : value & 15) : value);
            continue;
        }
        // A count of 0 marks an escape: 0 ends the row, 1 ends the picture, 2 moves the position,
        // and larger values announce that many literal pixels.
        if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            return;
        } else if (value == 2) {
            if (!bytes.Has(p, 2)) return;
            // The next two bytes move right and on by rows; the pixels skipped keep index 0. If y
            // passes the last row, the loop ends.
            x += bytes.U8(p);
            y += bytes.U8(p + 1);
            p += 2;
        } else {
            // Two 4-bit pixels share a byte, rounded up: 5 pixels take 3 bytes.
            const std::uint64_t length = fourBit ? (value + 1u) / 2u : value;
            for (int i = 0; i < value; ++i) {
                const std::uint64_t at = p + (fourBit ? static_cast<std::uint64_t>(i / 2) : static_cast<std::uint64_t>(i));
                // Tested first because U8 would throw, while data cut off here should keep the
                // pixels decoded so far.
                if (!bytes.Has(at, 1)) return;
                const std::uint8_t b = bytes.U8(at);
                put(fourBit ? static_cast<std::uint8_t>(i % 2 == 0 ? b >> 4 : b & 15) : b);
            }
            // Literal runs are padded to an even number of bytes, so those 3 bytes take up 4.
            // Without the padding the next code would be read one byte early.
            p += length + (length & 1);
        }
    }
}

TPcPicture DecodeBmp(std::span<const std::uint8_t> data)
{
    const TBmpBytes bytes(data);
    // 18 bytes cover the 14-byte file header and the size field of the header that follows it.
    if (!bytes.Has(0, 18) || data[0] != 'B' || data[1] != 'M') RaiseBroken("BMP");
    const std::uint64_t pixelOffset = bytes.U32(10);
    const std::uint32_t headerSize = bytes.U32(14);
    // The 12-byte header has 16-bit dimensions, no compression field and colour table entries of 3
    // bytes instead of 4.
    const bool core = headerSize == 12;
    if (!core && headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 64 && headerSize != 108 &&
        headerSize != 124)
        RaiseUnsupported("BMP");
    // From here on the header fields read below are known to lie within the data, up to offset 50
    // for the longer headers.
    if (!bytes.Has(14, headerSize)) RaiseBroken("BMP");

    std::int64_t width, height;
    std::uint32_t bitCount, compression = BiRgb, colorsUsed = 0;
    if (core) {
        width = bytes.U16(18);
        height = bytes.U16(20);
        bitCount = bytes.U16(24);
    } else {
        width = static_cast<std::int32_t>(bytes.U32(18));
        // Read as signed, since a negative height marks rows stored from the top down.
        height = static_cast<std::int32_t>(bytes.U32(22));
        bitCount = bytes.U16(28);
        compression = bytes.U32(30);
        colorsUsed = bytes.U32(46);
    }
    const bool topDown = height < 0;
    // The negation is done in 64 bits, so even the lowest 32-bit height has a positive
    // counterpart.
    height = topDown ? -height : height;

    const bool indexed = bitCount == 1 || bitCount == 4 || bitCount == 8;
    // Run-length data is accepted only with rows from the bottom up. Channel masks are refused for
    // the 64-byte header, where compression code 3 has a different meaning.
    const bool supported =
        (compression == BiRgb && (indexed || bitCount == 16 || bitCount == 24 || bitCount == 32)) ||
        (compression == BiRle8 && bitCount == 8 && !topDown) || (compression == BiRle4 && bitCount == 4 && !topDown) ||
        ((compression == BiBitfields || compression == BiAlphaBitfields) && headerSize != 64 &&
         (bitCount == 16 || bitCount == 32));
    if (!supported) RaiseUnsupported("BMP");
    if (width <= 0 || height <= 0) return {};
    CheckPictureSize(width, height);

    // Channel masks: in the header from version 2 on, else right after a 40-byte header.
    std::uint64_t afterHeader = 14 + static_cast<std::uint64_t>(headerSize);
    TBmpChannel red, green, blue;
    if (compression == BiBitfields || compression == BiAlphaBitfields) {
        // Offset 54 is the 14-byte file header plus 40 bytes. The masks are 32-bit values in the
        // order red, green, blue, and U32 throws if the file ends before them.
        const std::uint64_t at = headerSize == 40 ? afterHeader : 54;
        red = TBmpChannel(bytes.U32(at));
        green = TBmpChannel(bytes.U32(at + 4));
        blue = TBmpChannel(bytes.U32(at + 8));
        if (headerSize == 40) afterHeader += compression == BiAlphaBitfields ? 16 : 12;
    } else if (bitCount == 16) {
        // Without masks a 16-bit pixel has 5 bits per channel, and its top bit is ignored.
        red = TBmpChannel(0x7C00);
        green = TBmpChannel(0x03E0);
        blue = TBmpChannel(0x001F);
    } else {
        // Meant for plain 32-bit pixels, whose fourth byte is ignored. Indexed and 24-bit pixels
        // don't go through the masks.
        red = TBmpChannel(0xFF0000);
        green = TBmpChannel(0x00FF00);
        blue = TBmpChannel(0x0000FF);
    }

    // Colour table, as much of it as the file holds; indices past it show black.
    std::array<std::array<std::uint8_t, 3>, 256> table{};
    if (indexed) {
        const std::uint32_t entrySize = core ? 3 : 4;
        std::uint64_t entries = std::uint64_t(1) << bitCount;
        if (colorsUsed != 0) entries = std::min<std::uint64_t>(entries, colorsUsed);
        // The table can't run into the pixel data or past the end of the file. With pixels at 1078
        // and a 40-byte header there is room for (1078 - 54) / 4 = 256 entries. The comparison
        // comes before the subtraction because unsigned values would wrap.
        const std::uint64_t tableEnd = std::min<std::uint64_t>(pixelOffset, data.size());
        if (tableEnd > afterHeader) entries = std::min(entries, (tableEnd - afterHeader) / entrySize);
        else entries = 0;
        for (std::uint64_t i = 0; i < entries; ++i) {
            const std::uint64_t at = afterHeader + i * entrySize;
            // Entries are stored as blue, green, red and turned round here; the fourth byte, where
            // present, is not used.
            table[i] = {bytes.U8(at + 2), bytes.U8(at + 1), bytes.U8(at)};
        }
    }

    TPcPicture picture = NewPicture(width, height);
    // Bottom-up files store the last row first: with a height of 10, file row 0 becomes picture
    // row 9.
    auto pictureRow = [&](std::int64_t fileRow) { return topDown ? fileRow : height - 1 - fileRow; };

    if (compression == BiRle8 || compression == BiRle4) {
        std::vector<std::uint8_t> indices(static_cast<std::size_t>(width * height), 0);
        DecodeBmpRle(bytes, pixelOffset, compression == BiRle4, width, height, indices);
        for (std::int64_t row = 0; row < height; ++row)
            for (std::int64_t x = 0; x < width; ++x) {
                // The table has 256 entries and the index is a byte, so no range check is needed.
                const auto& c = table[indices[static_cast<std::size_t>(row * width + x)]];
                PutPixel(picture, x, pictureRow(row), c[0], c[1], c[2]);
            }
        return picture;
    }

    const std::uint64_t rowBits = static_cast<std::uint64_t>(width) * bitCount;
    // Rows are padded to a multiple of 4 bytes. Five pixels at 24 bits are 120 bits, or 15 bytes,
    // and take 16.
    const std::uint64_t stride = (rowBits + 31) / 32 * 4;
    // The last row's padding may be missing.
    const std::uint64_t needed = stride * static_cast<std::uint64_t>(height - 1) + (rowBits + 7) / 8;
    // This single check covers the direct pointer reads in the loop below, which bypass TBmpBytes.
    if (!bytes.Has(pixelOffset, needed)) RaiseBroken("BMP");
    for (std::int64_t row = 0; row < height; ++row) {
        const std::uint8_t* p = data.data() + pixelOffset + stride * static_cast<std::uint64_t>(row);
        const std::int64_t y = pictureRow(row);
        for (std::int64_t x = 0; x < width; ++x) {
            if (indexed) {
                const std::uint64_t bit = static_cast<std::uint64_t>(x) * bitCount;
                // The leftmost pixel sits in the highest bits of its byte. At 4 bits, x = 3 starts
                // at bit 12, so it is in byte 1 with a shift of 0, the low half.
                const unsigned shift = 8 - bitCount - static_cast<unsigned>(bit % 8);
                const auto& c = table[(p[bit / 8] >> shift) & ((1u << bitCount) - 1)];
                PutPixel(picture, x, y, c[0], c[1], c[2]);
            } else if (bitCount == 24) {
                const std::uint8_t* q = p + x * 3;
                PutPixel(picture, x, y, q[2], q[1], q[0]);
            } else {
                const std::uint8_t* q = p + x * (bitCount / 8);
                // The bytes are joined low one first before the masks are applied. PutPixel's
                // default alpha is kept, so these pixels are opaque whatever the file holds
                // besides the three colours.
                const std::uint32_t value = bitCount == 16 ? static_cast<std::uint32_t>(q[0] | (q[1] << 8))
                                                           : static_cast<std::uint32_t>(q[0]) | (q[1] << 8) |
                                                                 (q[2] << 16) | (static_cast<std::uint32_t>(q[3]) << 24);
                PutPixel(picture, x, y, red.Extract(value), green.Extract(value), blue.Extract(value));
            }
        }
    }
    return picture;
}

std::string LowerExtension(const std::filesystem::path& fileName)
{
    return LowerAsciiText(fileName.extension().string());
}

} // namespace

// Goes by the extension alone, in any letter case, without opening the file. On false, format
// keeps its old value.
bool PcPictureFormatForFile(const std::filesystem::path& fileName, TPcPictureFormat& format)
{
    using enum TPcPictureFormat;
    const std::string extension = LowerExtension(fileName);
    if (extension == ".png") format = ppfPng;
    else if (extension == ".bmp" || extension == ".dib") format = ppfBmp;
    else if (extension == ".gif") format = ppfGif;
    else if (extension == ".jpg" || extension == ".jpeg" || extension == ".jpe" || extension == ".jfif") format = ppfJpeg;
    else return false;
    return true;
}

bool PcPictureFormatOfData(std::span<const std::uint8_t> data, TPcPictureFormat& format)
{
    using enum TPcPictureFormat;
    // Eight bytes are the length of the longest signature, the PNG one. Shorter data gives a
    // shorter view, which fails to match instead of being read past its end.
    const std::string_view head(reinterpret_cast<const char*>(data.data()), std::min<std::size_t>(data.size(), 8));
    if (head.starts_with("\x89PNG\r\n\x1A\n")) format = ppfPng;
    else if (head.starts_with("GIF87a") || head.starts_with("GIF89a")) format = ppfGif;
    else if (head.starts_with("\xFF\xD8\xFF")) format = ppfJpeg;
    else if (head.starts_with("BM")) format = ppfBmp;
    else return false;
    return true;
}

TPcPicture DecodePcPicture(std::span<const std::uint8_t> data, TPcPictureFormat format)
{
    TPcPicture picture;
    switch (format) {
    case TPcPictureFormat::ppfPng: picture = DecodePng(data); break;
    case TPcPictureFormat::ppfBmp: picture = DecodeBmp(data); break;
    case TPcPictureFormat::ppfGif: picture = DecodeGif(data); break;
    case TPcPictureFormat::ppfJpeg: picture = DecodeJpeg(data); break;
    default: RaiseUnsupported(AppMessageText("obrazu"));
    }
    // Set after decoding because the decoder's result replaces the whole picture. An empty picture
    // carries its format too.
    picture.Format = format;
    return picture;
}

TPcPicture LoadPcPicture(const std::filesystem::path& fileName)
{
    const std::vector<std::uint8_t> data = ReadFileBytes(fileName, PcPictureMaxFileSize);
    // Left unset here; it is read only after PcPictureFormatOfData has returned true and filled it
    // in.
    TPcPictureFormat format;
    if (!PcPictureFormatOfData(data, format))
        throw EReadError(AppMessageTextFmt("Plik \"%s\" nie jest obrazem PNG, JPEG, GIF ani BMP.", {fileName.string()}));
    return DecodePcPicture(data, format);
}

} // namespace orvik
