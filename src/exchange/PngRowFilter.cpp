/*
 * Works out the five PNG filters for a row of bytes: how much each would weigh, which one weighs
 * least, and the filtered bytes of a given one. Choosing and applying are separate calls, and
 * choosing writes no filtered row. Both split a row the same way: SSE2 takes whole blocks of
 * sixteen from the start, and a plain loop carries on from the first byte left over. Since one row
 * can pass through both, the vector and the byte formulas must agree exactly. Nothing is kept
 * between calls.
 */
#include "exchange/PngRowFilter.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>

namespace orvik::png_row_filter_cpp {
namespace {

// A byte's filtered value from the raw byte, the one left of it (a), above it (b) and above left (c).
template <TPngFilter F>
inline std::uint8_t FilteredByte(std::uint8_t ARaw, std::uint8_t a, std::uint8_t b, std::uint8_t c)
{
    if constexpr (F == pfNone) return ARaw;
    if constexpr (F == pfSub) return static_cast<std::uint8_t>(ARaw - a);
    if constexpr (F == pfUp) return static_cast<std::uint8_t>(ARaw - b);
    // The sum is an int, so 200 and 100 average to 150 instead of wrapping first.
    if constexpr (F == pfAverage) return static_cast<std::uint8_t>(ARaw - (a + b) / 2);
    if constexpr (F == pfPaeth) {
        // The predictor is whichever of a, b and c lies nearest to a + b - c; the distances come
        // out as |b - c|, |a - c| and the size of their signed sum. With a = 10, b = 20 and c = 12
        // they are 8, 2 and 6, so b is taken. Ties go to a, then to b, an order the PNG format
        // fixes.
        const int p = b - c, q = a - c;
        const int pa = p < 0 ? -p : p, pb = q < 0 ? -q : q, pc = p + q < 0 ? -(p + q) : p + q;
        const std::uint8_t predictor = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
        return static_cast<std::uint8_t>(ARaw - predictor);
    }
}

// The distance from zero of the byte read as signed: 254 counts as 2, and 128 stays 128.
inline std::uint8_t Weight(std::uint8_t AByte) { return std::min(AByte, static_cast<std::uint8_t>(0u - AByte)); }

// Bytes [ABegin, ALength) one at a time.
void AddPlainWeights(const std::uint8_t* ARow, const std::uint8_t* AAbove, std::size_t ABegin, std::size_t ALength,
                     std::size_t BPP, TPngFilterWeights& AWeights)
{
    // Adds to the weights already there, so it can finish what the SSE2 pass began. For i below
    // BPP the left neighbours come from the lead bytes before both rows.
    for (std::size_t i = ABegin; i < ALength; ++i) {
        const std::uint8_t raw = ARow[i], a = ARow[i - BPP], b = AAbove[i], c = AAbove[i - BPP];
        AWeights[pfNone] += Weight(raw);
        AWeights[pfSub] += Weight(FilteredByte<pfSub>(raw, a, b, c));
        AWeights[pfUp] += Weight(FilteredByte<pfUp>(raw, a, b, c));
        AWeights[pfAverage] += Weight(FilteredByte<pfAverage>(raw, a, b, c));
        AWeights[pfPaeth] += Weight(FilteredByte<pfPaeth>(raw, a, b, c));
    }
}

template <TPngFilter F>
void ApplyPlain(const std::uint8_t* ARow, const std::uint8_t* AAbove, std::uint8_t* AOut, std::size_t ABegin,
                std::size_t ALength, std::size_t BPP)
{
    // AOut must not be the row itself: a raw byte is read again as the left neighbour BPP places
    // later.
    for (std::size_t i = ABegin; i < ALength; ++i)
        AOut[i] = FilteredByte<F>(ARow[i], ARow[i - BPP], AAbove[i], AAbove[i - BPP]);
}

#ifdef __SSE2__
// Sixteen bytes of the row with their neighbours; each filtered byte needs only these four.
struct TBlock {
    __m128i Raw, Left, Above, AboveLeft;
};

// Unaligned, because the left neighbours start BPP bytes before the block.
inline __m128i Load(const std::uint8_t* AAt) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(AAt)); }

inline TBlock LoadBlock(const std::uint8_t* ARow, const std::uint8_t* AAbove, std::size_t i, std::size_t BPP)
{
    // At i = 0 with BPP 4, Left holds the four lead bytes and then the first twelve of the row.
    return {Load(ARow + i), Load(ARow + i - BPP), Load(AAbove + i), Load(AAbove + i - BPP)};
}

// x <= y for unsigned bytes, as a mask.
inline __m128i LessOrEqual(__m128i x, __m128i y) { return _mm_cmpeq_epi8(_mm_min_epu8(x, y), x); }

// In each byte at least one of the two saturating subtractions is zero, so OR leaves the positive
// difference.
inline __m128i AbsoluteDifference(__m128i x, __m128i y) { return _mm_or_si128(_mm_subs_epu8(x, y), _mm_subs_epu8(y, x)); }

inline __m128i Select(__m128i AMask, __m128i AIfSet, __m128i AOtherwise)
{
    // Works bit by bit, so each byte of the mask must be all ones or all zeros.
    return _mm_or_si128(_mm_and_si128(AMask, AIfSet), _mm_andnot_si128(AMask, AOtherwise));
}

// Must give the same sixteen bytes as FilteredByte, because the leftover end of the same row goes
// through that one.
template <TPngFilter F>
inline __m128i FilteredBlock(const TBlock& B)
{
    if constexpr (F == pfNone) return B.Raw;
    if constexpr (F == pfSub) return _mm_sub_epi8(B.Raw, B.Left);
    if constexpr (F == pfUp) return _mm_sub_epi8(B.Raw, B.Above);
    if constexpr (F == pfAverage) {
        // The instruction rounds up; the lost low bit is taken back where a + b is odd.
        const __m128i odd = _mm_and_si128(_mm_xor_si128(B.Left, B.Above), _mm_set1_epi8(1));
        // With 3 and 4 the instruction gives 4, the odd bit takes 1 off, and the average is 3 as
        // in the byte version.
        return _mm_sub_epi8(B.Raw, _mm_sub_epi8(_mm_avg_epu8(B.Left, B.Above), odd));
    }
    if constexpr (F == pfPaeth) {
        // In bytes throughout: pa = |b - c| and pb = |a - c| fit, and pc = |(b - c) + (a - c)| is
        // pa + pb when both differences have one sign (saturated, it still loses to both), else |pa - pb|.
        const __m128i a = B.Left, b = B.Above, c = B.AboveLeft;
        const __m128i pa = AbsoluteDifference(b, c), pb = AbsoluteDifference(a, c);
        // A difference of zero may fall in either group, since pa + pb and |pa - pb| are then
        // equal.
        const __m128i signsDiffer = _mm_xor_si128(LessOrEqual(c, b), LessOrEqual(c, a));
        const __m128i pc = Select(signsDiffer, AbsoluteDifference(pa, pb), _mm_adds_epu8(pa, pb));
        const __m128i takeA = _mm_and_si128(LessOrEqual(pa, pb), LessOrEqual(pa, pc));
        const __m128i predictor = Select(takeA, a, Select(LessOrEqual(pb, pc), b, c));
        return _mm_sub_epi8(B.Raw, predictor);
    }
}

// Sixteen weights added up: min(v, -v) per byte, summed by the sum-of-differences instruction
// against zero into two 64-bit halves.
inline __m128i AddWeight(__m128i ASums, __m128i ABytes)
{
    const __m128i zero = _mm_setzero_si128();
    // A block adds at most 8 * 128 = 1024 to each half, so the 64-bit sums have ample room.
    return _mm_add_epi64(ASums, _mm_sad_epu8(_mm_min_epu8(ABytes, _mm_sub_epi8(zero, ABytes)), zero));
}

inline std::uint64_t Total(__m128i ASums)
{
    alignas(16) std::uint64_t halves[2];
    _mm_store_si128(reinterpret_cast<__m128i*>(halves), ASums);
    return halves[0] + halves[1];
}

// Returns how many bytes it covered.
std::size_t AddSse2Weights(const std::uint8_t* ARow, const std::uint8_t* AAbove, std::size_t ALength, std::size_t BPP,
                           TPngFilterWeights& AWeights)
{
    __m128i none = _mm_setzero_si128(), sub = none, up = none, average = none, paeth = none;
    std::size_t i = 0;
    // Only whole blocks are read: of 40 bytes it covers 32, of a row shorter than sixteen none.
    for (; i + 16 <= ALength; i += 16) {
        const TBlock block = LoadBlock(ARow, AAbove, i, BPP);
        none = AddWeight(none, FilteredBlock<pfNone>(block));
        sub = AddWeight(sub, FilteredBlock<pfSub>(block));
        up = AddWeight(up, FilteredBlock<pfUp>(block));
        average = AddWeight(average, FilteredBlock<pfAverage>(block));
        paeth = AddWeight(paeth, FilteredBlock<pfPaeth>(block));
    }
    // This replaces the weights instead of adding, so the pass has to run before AddPlainWeights.
    AWeights = {Total(none), Total(sub), Total(up), Total(average), Total(paeth)};
    return i;
}

template <TPngFilter F>
std::size_t ApplySse2(const std::uint8_t* ARow, const std::uint8_t* AAbove, std::uint8_t* AOut, std::size_t ALength,
                      std::size_t BPP)
{
    std::size_t i = 0;
    for (; i + 16 <= ALength; i += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(AOut + i), FilteredBlock<F>(LoadBlock(ARow, AAbove, i, BPP)));
    return i;
}
#endif

template <TPngFilter F>
void Apply(const std::uint8_t* ARow, const std::uint8_t* AAbove, std::uint8_t* AOut, std::size_t ALength,
           std::size_t BPP, TPngFilterPath APath)
{
    // Stays 0 on the plain path or without SSE2, and ApplyPlain then filters the whole row.
    std::size_t done = 0;
#ifdef __SSE2__
    if (APath == TPngFilterPath::Fast) done = ApplySse2<F>(ARow, AAbove, AOut, ALength, BPP);
#else
    (void)APath;
#endif
    ApplyPlain<F>(ARow, AAbove, AOut, done, ALength, BPP);
}

} // namespace
} // namespace orvik::png_row_filter_cpp

namespace orvik {

TPngFilterWeights PngFilterWeights(const std::uint8_t* ARow, const std::uint8_t* AAbove, std::size_t ALength,
                                   std::size_t ABytesPerPixel, TPngFilterPath APath)
{
    namespace impl = png_row_filter_cpp;
    TPngFilterWeights weights{};
    std::size_t done = 0;
#ifdef __SSE2__
    if (APath == TPngFilterPath::Fast) done = impl::AddSse2Weights(ARow, AAbove, ALength, ABytesPerPixel, weights);
#else
    (void)APath;
#endif
    impl::AddPlainWeights(ARow, AAbove, done, ALength, ABytesPerPixel, weights);
    return weights;
}

TPngFilter ChoosePngFilter(const std::uint8_t* ARow, const std::uint8_t* AAbove, std::size_t ALength,
                           std::size_t ABytesPerPixel, bool AOneRow, TPngFilterPath APath)
{
    const TPngFilterWeights weights = PngFilterWeights(ARow, AAbove, ALength, ABytesPerPixel, APath);
    TPngFilter best = pfNone;
    // The comparison is strict, so the earlier filter keeps a tie. For a picture of one row the
    // other weights are computed too but not looked at.
    for (int f = pfSub; f <= (AOneRow ? pfSub : pfPaeth); ++f)
        if (weights[f] < weights[best]) best = static_cast<TPngFilter>(f);
    return best;
}

void ApplyPngFilter(TPngFilter AFilter, const std::uint8_t* ARow, const std::uint8_t* AAbove, std::uint8_t* AOut,
                    std::size_t ALength, std::size_t ABytesPerPixel, TPngFilterPath APath)
{
    namespace impl = png_row_filter_cpp;
    // Turns the filter into a template argument once per row, so that the loops need not choose
    // again for each byte.
    switch (AFilter) {
    case pfNone: impl::Apply<pfNone>(ARow, AAbove, AOut, ALength, ABytesPerPixel, APath); break;
    case pfSub: impl::Apply<pfSub>(ARow, AAbove, AOut, ALength, ABytesPerPixel, APath); break;
    case pfUp: impl::Apply<pfUp>(ARow, AAbove, AOut, ALength, ABytesPerPixel, APath); break;
    case pfAverage: impl::Apply<pfAverage>(ARow, AAbove, AOut, ALength, ABytesPerPixel, APath); break;
    case pfPaeth: impl::Apply<pfPaeth>(ARow, AAbove, AOut, ALength, ABytesPerPixel, APath); break;
    }
}

} // namespace orvik
