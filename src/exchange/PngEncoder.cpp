#include "exchange/PngEncoder.h"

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

enum TFilter : std::uint8_t { fNone, fSub, fUp, fAverage, fPaeth };

[[noreturn]] void EncodeFailure(const char* AReason)
{
    throw EWriteError(AppMessageTextFmt("Nie mozna zakodowac obrazu PNG: %s", {AReason}));
}

std::vector<std::uint8_t> EncodeWithLibpng(const TRgbImage& APicture, bool AWithAlpha)
{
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
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, samples.data(), 0, nullptr)) EncodeFailure(image.message);
    std::vector<std::uint8_t> file(size);
    if (!png_image_write_to_memory(&image, file.data(), &size, 0, samples.data(), 0, nullptr))
        EncodeFailure(image.message);
    file.resize(size);
    png_image_free(&image);
    return file;
}

// What libpng adds up to compare the filters: each byte as a signed number, made positive.
inline std::uint8_t Weight(std::uint8_t AByte) { return std::min(AByte, static_cast<std::uint8_t>(0u - AByte)); }

std::uint64_t WeightOf(const std::uint8_t* ABytes, std::size_t ALength)
{
    std::uint64_t sum = 0;
    std::size_t i = 0;
#ifdef __SSE2__
    // Sixteen weights at a time: min(v, -v) per byte, added up by the sum-of-differences
    // instruction against zero.
    const __m128i zero = _mm_setzero_si128();
    __m128i sums = zero;
    for (; i + 16 <= ALength; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ABytes + i));
        const __m128i weights = _mm_min_epu8(bytes, _mm_sub_epi8(zero, bytes));
        sums = _mm_add_epi64(sums, _mm_sad_epu8(weights, zero));
    }
    alignas(16) std::uint64_t lanes[2];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), sums);
    sum = lanes[0] + lanes[1];
#endif
    for (; i < ALength; ++i) sum += Weight(ABytes[i]);
    return sum;
}

// Each filter writes the row's filtered bytes. ARow and APrevious hold the raw bytes of this row
// and the one above (zeros above the first); a pixel left of the row's start counts as zeros.
// BPP is the bytes of a pixel.
template <std::size_t BPP>
void FilterSub(const std::uint8_t* ARow, std::uint8_t* AOut, std::size_t ALength)
{
    for (std::size_t i = 0; i < BPP; ++i) AOut[i] = ARow[i];
    for (std::size_t i = BPP; i < ALength; ++i) AOut[i] = static_cast<std::uint8_t>(ARow[i] - ARow[i - BPP]);
}

void FilterUp(const std::uint8_t* ARow, const std::uint8_t* APrevious, std::uint8_t* AOut, std::size_t ALength)
{
    for (std::size_t i = 0; i < ALength; ++i) AOut[i] = static_cast<std::uint8_t>(ARow[i] - APrevious[i]);
}

template <std::size_t BPP>
void FilterAverage(const std::uint8_t* ARow, const std::uint8_t* APrevious, std::uint8_t* AOut, std::size_t ALength)
{
    for (std::size_t i = 0; i < BPP; ++i) AOut[i] = static_cast<std::uint8_t>(ARow[i] - APrevious[i] / 2);
    for (std::size_t i = BPP; i < ALength; ++i)
        AOut[i] = static_cast<std::uint8_t>(ARow[i] - (APrevious[i] + ARow[i - BPP]) / 2);
}

template <std::size_t BPP>
void FilterPaeth(const std::uint8_t* ARow, const std::uint8_t* APrevious, std::uint8_t* AOut, std::size_t ALength)
{
    // With nothing to the left the predictor is the byte above.
    for (std::size_t i = 0; i < BPP; ++i) AOut[i] = static_cast<std::uint8_t>(ARow[i] - APrevious[i]);
    // Sixteen bits hold every difference, so the compiler works on many bytes at once.
    for (std::size_t i = BPP; i < ALength; ++i) {
        const std::int16_t a = ARow[i - BPP], b = APrevious[i], c = APrevious[i - BPP];
        const std::int16_t p = static_cast<std::int16_t>(b - c), q = static_cast<std::int16_t>(a - c);
        const std::int16_t pa = p < 0 ? static_cast<std::int16_t>(-p) : p;
        const std::int16_t pb = q < 0 ? static_cast<std::int16_t>(-q) : q;
        const std::int16_t r = static_cast<std::int16_t>(p + q);
        const std::int16_t pc = r < 0 ? static_cast<std::int16_t>(-r) : r;
        const std::int16_t predictor = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
        AOut[i] = static_cast<std::uint8_t>(ARow[i] - predictor);
    }
}

// A row of pixels as the file's bytes: red, green, blue and with alpha the pixel's top byte.
template <bool ALPHA>
void RowBytes(const TRgbPixel* APixels, std::int32_t AWidth, std::uint8_t* AOut)
{
    for (std::int32_t x = 0; x < AWidth; ++x) {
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
        : FPicture(APicture), FAlpha(AWithAlpha), FRowBytes(static_cast<std::size_t>(APicture.Width) * (AWithAlpha ? 4 : 3))
    {
        // Each row is held as the file holds it: its filter type, then its bytes. The raw row is
        // its own candidate for None.
        FRow.assign(FRowBytes + 1, fNone);
        FAbove.assign(FRowBytes + 1, fNone);
        for (std::size_t f = fSub; f < FCandidates.size(); ++f)
            FCandidates[f].assign(FRowBytes + 1, static_cast<std::uint8_t>(f));
    }

    std::size_t FileRowBytes() const { return FRowBytes + 1; }

    // Row AY as the file holds it (filter type first), valid until the next call. Rows taken one
    // after another reuse the row above; any other row reads it again.
    const std::uint8_t* FilteredRow(std::int32_t AY)
    {
        if (AY == 0)
            std::fill(FAbove.begin() + 1, FAbove.end(), std::uint8_t(0));
        else if (AY != FLastRow + 1)
            LoadRow(AY - 1, FAbove);
        else
            FRow.swap(FAbove);
        LoadRow(AY, FRow);
        FLastRow = AY;
        const TFilter filter = ChooseFilter();
        return filter == fNone ? FRow.data() : FCandidates[filter].data();
    }

private:
    void LoadRow(std::int32_t AY, std::vector<std::uint8_t>& ATarget) const
    {
        if (FAlpha)
            RowBytes<true>(FPicture.Row(AY), FPicture.Width, ATarget.data() + 1);
        else
            RowBytes<false>(FPicture.Row(AY), FPicture.Width, ATarget.data() + 1);
    }

    // libpng's choice: the smallest weight, the earlier filter of equals; a picture of one row
    // tries only None and Sub.
    TFilter ChooseFilter()
    {
        const std::uint8_t* row = FRow.data() + 1;
        const std::uint8_t* above = FAbove.data() + 1;
        if (FAlpha)
            FilterSub<4>(row, Out(fSub), FRowBytes);
        else
            FilterSub<3>(row, Out(fSub), FRowBytes);
        const bool oneRow = FPicture.Height == 1;
        if (!oneRow) {
            FilterUp(row, above, Out(fUp), FRowBytes);
            if (FAlpha) {
                FilterAverage<4>(row, above, Out(fAverage), FRowBytes);
                FilterPaeth<4>(row, above, Out(fPaeth), FRowBytes);
            } else {
                FilterAverage<3>(row, above, Out(fAverage), FRowBytes);
                FilterPaeth<3>(row, above, Out(fPaeth), FRowBytes);
            }
        }
        TFilter best = fNone;
        std::uint64_t least = WeightOf(row, FRowBytes);
        for (int f = fSub; f <= (oneRow ? fSub : fPaeth); ++f)
            if (const std::uint64_t weight = WeightOf(Out(static_cast<TFilter>(f)), FRowBytes); weight < least) {
                least = weight;
                best = static_cast<TFilter>(f);
            }
        return best;
    }

    std::uint8_t* Out(TFilter AFilter) { return FCandidates[AFilter].data() + 1; }

    const TRgbImage& FPicture;
    const bool FAlpha;
    const std::size_t FRowBytes;
    std::vector<std::uint8_t> FRow;
    std::vector<std::uint8_t> FAbove;
    std::array<std::vector<std::uint8_t>, 5> FCandidates;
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

std::vector<std::uint8_t> EncodeTrueColourPng(const TRgbImage& APicture, bool AWithAlpha)
{
    namespace impl = png_encoder_cpp;
    const std::uint64_t rowBytes = static_cast<std::uint64_t>(APicture.Width) * (AWithAlpha ? 4 : 3);
    if ((rowBytes + 1) * static_cast<std::uint64_t>(APicture.Height) <= impl::SmallImageDataSize)
        return impl::EncodeWithLibpng(APicture, AWithAlpha);
    return impl::TPngWriter(APicture, AWithAlpha).Write();
}

} // namespace orvik
