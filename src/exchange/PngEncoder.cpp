#include "exchange/PngEncoder.h"

#include "exchange/PngRowFilter.h"

#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/ParallelJobs.h"

#include <png.h>
#include <zlib.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <exception>
#include <thread>

namespace orvik::png_encoder_cpp {
namespace {

// libpng's own output buffer, and so the size of every IDAT chunk but the last.
constexpr std::size_t IdatChunkSize = 8192;
// Up to this much filtered data libpng gives zlib a smaller window, and so other bytes.
constexpr std::uint64_t SmallImageDataSize = 16384;

[[noreturn]] void EncodeFailure(const char* AReason)
{
    throw EWriteError(AppMessageTextFmt("Nie mozna zakodowac obrazu PNG: %s", {AReason}));
}

// Room after a raw row for the last wide store of RowBytes.
constexpr std::size_t RowSlack = 4;

// A row of pixels as the file's bytes: red, green, blue and with alpha the pixel's top byte.
template <bool ALPHA>
void RowBytes(const TRgbPixel* APixels, std::int32_t AWidth, std::uint8_t* AOut)
{
    std::int32_t x = 0;
#ifdef __SSE2__
    if constexpr (!ALPHA) {
        // Four pixels at a time: red and blue trade places and alpha goes, then each pair of
        // pixels closes up to six bytes and the pairs to twelve. The sixteen-byte store spills four
        // bytes, which the next store or the slack takes.
        const __m128i byte0 = _mm_set1_epi32(0xFF), byte1 = _mm_set1_epi32(0xFF00), byte2 = _mm_set1_epi32(0xFF0000);
        const __m128i firstOfPair = _mm_set1_epi64x(0xFFFFFF), secondOfPair = _mm_set1_epi64x(0xFFFFFF000000);
        const __m128i firstPair = _mm_set_epi64x(0, -1);
        for (; x + 4 <= AWidth; x += 4, AOut += 12) {
            const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(APixels + x));
            const __m128i rgb = _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_srli_epi32(pixels, 16), byte0),
                                                          _mm_and_si128(pixels, byte1)),
                                             _mm_and_si128(_mm_slli_epi32(pixels, 16), byte2));
            const __m128i pairs = _mm_or_si128(_mm_and_si128(rgb, firstOfPair),
                                               _mm_and_si128(_mm_srli_epi64(rgb, 8), secondOfPair));
            const __m128i twelve = _mm_or_si128(_mm_and_si128(pairs, firstPair),
                                                _mm_srli_si128(_mm_andnot_si128(firstPair, pairs), 2));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(AOut), twelve);
        }
    }
#endif
    for (; x < AWidth; ++x) {
        const TRgbPixel pixel = APixels[x];
        AOut[0] = static_cast<std::uint8_t>(pixel >> 16);
        AOut[1] = static_cast<std::uint8_t>(pixel >> 8);
        AOut[2] = static_cast<std::uint8_t>(pixel);
        if constexpr (ALPHA) {
            AOut[3] = static_cast<std::uint8_t>(pixel >> 24);
            AOut += 4;
        } else {
            AOut += 3;
        }
    }
}

// Filters rows of a picture as libpng would; one per thread.
class TRowFilter {
public:
    TRowFilter(const TRgbImage& APicture, bool AWithAlpha)
        : FPicture(APicture), FAlpha(AWithAlpha), FPixelBytes(AWithAlpha ? 4 : 3),
          FRowBytes(static_cast<std::size_t>(APicture.Width) * FPixelBytes)
    {
        // Each raw row is held as the file holds it, its filter type (None) before its bytes, so
        // that it is its own output for None; zeros before that stand for the pixel left of the start.
        FRow.assign(RawStart + FRowBytes + RowSlack, pfNone);
        FAbove.assign(RawStart + FRowBytes + RowSlack, pfNone);
        FFiltered.assign(1 + FRowBytes, pfNone);
    }

    std::size_t FileRowBytes() const { return FRowBytes + 1; }

    // Row AY as the file holds it (filter type first), valid until the next call. Rows taken one
    // after another reuse the row above; any other row reads it again.
    const std::uint8_t* FilteredRow(std::int32_t AY)
    {
        if (AY == 0)
            std::fill_n(FAbove.begin() + RawStart, FRowBytes, std::uint8_t(0));
        else if (AY != FLastRow + 1)
            LoadRow(AY - 1, FAbove);
        else
            FRow.swap(FAbove);
        LoadRow(AY, FRow);
        FLastRow = AY;
        const std::uint8_t* row = FRow.data() + RawStart;
        const std::uint8_t* above = FAbove.data() + RawStart;
        const TPngFilter filter = ChoosePngFilter(row, above, FRowBytes, FPixelBytes, FPicture.Height == 1);
        if (filter == pfNone) return row - 1;
        // Only the winner is written.
        FFiltered[0] = filter;
        ApplyPngFilter(filter, row, above, FFiltered.data() + 1, FRowBytes, FPixelBytes);
        return FFiltered.data();
    }

private:
    // Where a raw row's bytes start in its buffer: the lead of zeros, then the filter type.
    static constexpr std::size_t RawStart = PngRowLead + 1;

    void LoadRow(std::int32_t AY, std::vector<std::uint8_t>& ATarget) const
    {
        if (FAlpha)
            RowBytes<true>(FPicture.Row(AY), FPicture.Width, ATarget.data() + RawStart);
        else
            RowBytes<false>(FPicture.Row(AY), FPicture.Width, ATarget.data() + RawStart);
    }

    const TRgbImage& FPicture;
    const bool FAlpha;
    const std::size_t FPixelBytes;
    const std::size_t FRowBytes;
    std::vector<std::uint8_t> FRow;
    std::vector<std::uint8_t> FAbove;
    std::vector<std::uint8_t> FFiltered;
    std::int32_t FLastRow = -2;
};

// Rows filtered by other threads a band at a time while this one deflates the bands before:
// each band needs only the picture, so the bands are independent; zlib takes them in order.
constexpr std::int32_t BandRows = 16;
// Below this much picture data the threads cost more than they save.
constexpr std::uint64_t ParallelFilterBytes = std::uint64_t(16) << 20;

// The rows one by one into zlib, the output into IDAT chunks of the file.
class TPngWriter {
public:
    TPngWriter(const TRgbImage& APicture, bool AWithAlpha) : FPicture(APicture), FAlpha(AWithAlpha)
    {
        if (deflateInit2(&FStream, 6, Z_DEFLATED, 15, 8, Z_FILTERED) != Z_OK) EncodeFailure("zlib");
        FOutput.resize(IdatChunkSize);
        FStream.next_out = FOutput.data();
        FStream.avail_out = static_cast<uInt>(FOutput.size());
    }
    ~TPngWriter() { deflateEnd(&FStream); }
    TPngWriter(const TPngWriter&) = delete;
    TPngWriter& operator=(const TPngWriter&) = delete;

    std::vector<std::uint8_t> Write()
    {
        static constexpr std::uint8_t Signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        FFile.assign(std::begin(Signature), std::end(Signature));
        std::array<std::uint8_t, 13> header{};
        PutBigEndian(header.data(), static_cast<std::uint32_t>(FPicture.Width));
        PutBigEndian(header.data() + 4, static_cast<std::uint32_t>(FPicture.Height));
        header[8] = 8;              // bits per sample
        header[9] = FAlpha ? 6 : 2; // true colour, with or without alpha
        Chunk("IHDR", header.data(), header.size());
        const std::uint8_t perceptual = 0;
        Chunk("sRGB", &perceptual, 1);
        const std::uint64_t pictureBytes = std::uint64_t(FPicture.Pixels.size()) * (FAlpha ? 4 : 3);
        const int threads = AvailableProcessorCount();
        if (threads > 1 && pictureBytes >= ParallelFilterBytes)
            DeflateBandsFilteredAside(threads);
        else
            DeflateRows();
        Deflate(nullptr, 0, Z_FINISH);
        if (FStream.avail_out < FOutput.size()) Chunk("IDAT", FOutput.data(), FOutput.size() - FStream.avail_out);
        Chunk("IEND", nullptr, 0);
        return std::move(FFile);
    }

private:
    void DeflateRows()
    {
        TRowFilter filter(FPicture, FAlpha);
        for (std::int32_t y = 0; y < FPicture.Height; ++y)
            Deflate(filter.FilteredRow(y), filter.FileRowBytes(), Z_NO_FLUSH);
    }

    // A batch of bands is filtered, a band per job, while the batch before is deflated.
    void DeflateBandsFilteredAside(int AThreads)
    {
        const std::size_t rowBytes = TRowFilter(FPicture, FAlpha).FileRowBytes();
        const std::int32_t batchRows = BandRows * AThreads * 2;
        std::vector<std::uint8_t> ready, next;
        const auto filterBatch = [this, rowBytes, batchRows](std::int32_t AFirst, std::vector<std::uint8_t>& ATarget) {
            const std::int32_t rows = std::min(batchRows, FPicture.Height - AFirst);
            ATarget.resize(static_cast<std::size_t>(rows) * rowBytes);
            std::vector<TParallelJob> jobs;
            for (std::int32_t band = 0; band < rows; band += BandRows)
                jobs.push_back({[this, &ATarget, AFirst, band, rows, rowBytes] {
                                    TRowFilter filter(FPicture, FAlpha);
                                    for (std::int32_t y = band; y < std::min(rows, band + BandRows); ++y)
                                        std::copy_n(filter.FilteredRow(AFirst + y), rowBytes,
                                                    ATarget.data() + static_cast<std::size_t>(y) * rowBytes);
                                },
                                BandRows});
            RunParallelJobs(std::move(jobs));
        };
        filterBatch(0, ready);
        for (std::int32_t first = 0; first < FPicture.Height; first += batchRows) {
            const std::int32_t following = first + batchRows;
            std::exception_ptr error;
            std::thread aside;
            if (following < FPicture.Height)
                aside = std::thread([&] {
                    try {
                        filterBatch(following, next);
                    } catch (...) {
                        error = std::current_exception();
                    }
                });
            try {
                for (std::size_t offset = 0; offset < ready.size(); offset += rowBytes)
                    Deflate(ready.data() + offset, rowBytes, Z_NO_FLUSH);
            } catch (...) {
                if (aside.joinable()) aside.join();
                throw;
            }
            if (aside.joinable()) aside.join();
            if (error) std::rethrow_exception(error);
            ready.swap(next);
        }
    }

    static void PutBigEndian(std::uint8_t* ATarget, std::uint32_t AValue)
    {
        for (int i = 0; i < 4; ++i) ATarget[i] = static_cast<std::uint8_t>(AValue >> (24 - 8 * i));
    }

    void Chunk(const char* AType, const std::uint8_t* AData, std::size_t ALength)
    {
        std::uint8_t length[4];
        PutBigEndian(length, static_cast<std::uint32_t>(ALength));
        FFile.insert(FFile.end(), length, length + 4);
        const std::size_t start = FFile.size();
        FFile.insert(FFile.end(), AType, AType + 4);
        if (ALength > 0) FFile.insert(FFile.end(), AData, AData + ALength);
        std::uint8_t crc[4];
        PutBigEndian(crc, static_cast<std::uint32_t>(crc32(0, FFile.data() + start, static_cast<uInt>(ALength + 4))));
        FFile.insert(FFile.end(), crc, crc + 4);
    }

    void Deflate(const std::uint8_t* AData, std::size_t ALength, int AFlush)
    {
        FStream.next_in = const_cast<Bytef*>(AData);
        FStream.avail_in = static_cast<uInt>(ALength);
        for (;;) {
            const int result = deflate(&FStream, AFlush);
            if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) EncodeFailure("zlib");
            if (FStream.avail_out == 0) {
                Chunk("IDAT", FOutput.data(), FOutput.size());
                FStream.next_out = FOutput.data();
                FStream.avail_out = static_cast<uInt>(FOutput.size());
                continue;
            }
            if (AFlush == Z_FINISH ? result == Z_STREAM_END : FStream.avail_in == 0) return;
        }
    }

    const TRgbImage& FPicture;
    const bool FAlpha;
    z_stream FStream{};
    std::vector<std::uint8_t> FOutput;
    std::vector<std::uint8_t> FFile;
};

} // namespace
} // namespace orvik::png_encoder_cpp

namespace orvik {

std::vector<std::uint8_t> EncodeTrueColourPngWithLibpng(const TRgbImage& APicture, bool AWithAlpha)
{
    namespace impl = png_encoder_cpp;
    std::vector<std::uint8_t> samples;
    samples.reserve(APicture.Pixels.size() * (AWithAlpha ? 4 : 3));
    for (const TRgbPixel pixel : APicture.Pixels) {
        samples.push_back(static_cast<std::uint8_t>(pixel >> 16));
        samples.push_back(static_cast<std::uint8_t>(pixel >> 8));
        samples.push_back(static_cast<std::uint8_t>(pixel));
        if (AWithAlpha) samples.push_back(static_cast<std::uint8_t>(pixel >> 24));
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(APicture.Width);
    image.height = static_cast<png_uint_32>(APicture.Height);
    image.format = AWithAlpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    // The first call measures, the second writes.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, samples.data(), 0, nullptr))
        impl::EncodeFailure(image.message);
    std::vector<std::uint8_t> file(size);
    if (!png_image_write_to_memory(&image, file.data(), &size, 0, samples.data(), 0, nullptr))
        impl::EncodeFailure(image.message);
    file.resize(size);
    png_image_free(&image);
    return file;
}

std::vector<std::uint8_t> EncodeTrueColourPng(const TRgbImage& APicture, bool AWithAlpha)
{
    namespace impl = png_encoder_cpp;
    const std::uint64_t rowBytes = static_cast<std::uint64_t>(APicture.Width) * (AWithAlpha ? 4 : 3);
    if ((rowBytes + 1) * static_cast<std::uint64_t>(APicture.Height) <= impl::SmallImageDataSize)
        return EncodeTrueColourPngWithLibpng(APicture, AWithAlpha);
    return impl::TPngWriter(APicture, AWithAlpha).Write();
}

} // namespace orvik
