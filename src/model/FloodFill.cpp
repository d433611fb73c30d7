#include "model/FloodFill.h"

#include <bit>
#include <cstring>

namespace orvik::flood_fill_cpp {
namespace {

constexpr std::uint64_t LowBits = 0x7F7F7F7F7F7F7F7FULL;
constexpr std::uint64_t HighBits = 0x8080808080808080ULL;
constexpr std::uint64_t EachByte = 0x0101010101010101ULL;

// 0x80 in each byte of the word that is 0, nothing elsewhere.
std::uint64_t ZeroBytes(std::uint64_t v) { return ~(((v & LowBits) + LowBits) | v | LowBits); }

std::uint64_t Load(const std::uint8_t* p)
{
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// One row of the fill: which pixels may still join (not joined yet, of the seed's value and
// selected), found eight at a time. Columns are relative to the bounds' left edge.
class TRowScan {
public:
    TRowScan(const std::uint8_t* AState, const std::uint8_t* AData, const std::uint8_t* ACover, std::uint8_t AValue)
        : FState(AState), FData(AData), FCover(ACover), FValue(AValue), FValueWord(AValue * EachByte)
    {
    }
    bool Joins(std::int32_t x) const
    {
        return FState[x] != 1 && FData[x] == FValue && (FCover == nullptr || FCover[x] != 0);
    }
    // The first column in [x, end) that joins (AWanted) or does not; end when none.
    std::int32_t Next(std::int32_t x, std::int32_t end, bool AWanted) const
    {
        if constexpr (std::endian::native == std::endian::little) {
            for (; x + 8 <= end; x += 8) {
                const std::uint64_t hits = AWanted ? Joining(x) : ~Joining(x) & HighBits;
                if (hits != 0) return x + std::countr_zero(hits) / 8;
            }
        }
        while (x < end && Joins(x) != AWanted) ++x;
        return x;
    }
    // The last column in [begin, x) that does not join; begin - 1 when all do.
    std::int32_t PreviousStop(std::int32_t x, std::int32_t begin) const
    {
        if constexpr (std::endian::native == std::endian::little) {
            for (; x - 8 >= begin; x -= 8) {
                const std::uint64_t stops = ~Joining(x - 8) & HighBits;
                if (stops != 0) return x - 8 + (63 - std::countl_zero(stops)) / 8;
            }
        }
        while (x > begin && Joins(x - 1)) --x;
        return x - 1;
    }

private:
    // 0x80 in the byte of each joining pixel of the eight from x.
    std::uint64_t Joining(std::int32_t x) const
    {
        std::uint64_t hits = ZeroBytes(Load(FData + x) ^ FValueWord) & ~ZeroBytes(Load(FState + x) ^ EachByte);
        if (FCover != nullptr) hits &= ~ZeroBytes(Load(FCover + x));
        return hits;
    }

    const std::uint8_t* FState;
    const std::uint8_t* FData;
    const std::uint8_t* FCover;
    std::uint8_t FValue;
    std::uint64_t FValueWord;
};

} // namespace
} // namespace orvik::flood_fill_cpp

namespace orvik {

TFloodFillArea ScanlineFloodFillEqual(std::int32_t AWidth, std::int32_t AHeight, const TSelectionRegion& ARegion,
                                      TPoint ASeed, const std::uint8_t* AData, std::ptrdiff_t AStride)
{
    using flood_fill_cpp::TRowScan;
    TFloodFillArea area;
    const TRect& rb = ARegion.Bounds();
    const TRect b{std::max(0, rb.Left), std::max(0, rb.Top), std::min(AWidth, rb.Right), std::min(AHeight, rb.Bottom)};
    if (ARegion.IsEmpty() || b.IsEmpty() || AData == nullptr) return area;
    if (ASeed.X < b.Left || ASeed.X >= b.Right || ASeed.Y < b.Top || ASeed.Y >= b.Bottom) return area;
    if (!ARegion.Contains(ASeed.X, ASeed.Y)) return area;

    const std::uint8_t value = AData[ASeed.X + ASeed.Y * AStride];
    area.Bounds = b;
    const std::int32_t bw = b.Width();
    area.Joined.assign(static_cast<std::size_t>(bw) * static_cast<std::size_t>(b.Height()), 0);
    // State per pixel of the bounds: 0 not seen, 1 joined, 2 waiting on the stack.
    std::uint8_t* const state = area.Joined.data();
    const std::uint8_t* const coverage = ARegion.IsMask() ? ARegion.CoverageBits().data() : nullptr;
    const std::ptrdiff_t coverageStride = std::ptrdiff_t(rb.Right) - rb.Left;
    auto stateRow = [&](std::int32_t y) {
        return state + static_cast<std::size_t>(y - b.Top) * static_cast<std::size_t>(bw);
    };
    auto scanOf = [&](std::int32_t y) {
        return TRowScan(stateRow(y), AData + y * AStride + b.Left,
                        coverage == nullptr ? nullptr : coverage + (y - rb.Top) * coverageStride + (b.Left - rb.Left),
                        value);
    };

    struct TSeed {
        std::int32_t X, Y;
    };
    std::vector<TSeed> stack;
    stack.push_back({ASeed.X - b.Left, ASeed.Y});
    stateRow(ASeed.Y)[ASeed.X - b.Left] = 2;
    while (!stack.empty()) {
        const TSeed p = stack.back();
        stack.pop_back();
        std::uint8_t* const row = stateRow(p.Y);
        if (row[p.X] == 1) continue;
        const TRowScan scan = scanOf(p.Y);
        const std::int32_t left = scan.PreviousStop(p.X, 0) + 1;
        const std::int32_t right = scan.Next(p.X + 1, bw, false);
        std::fill(row + left, row + right, std::uint8_t{1});
        area.Count += right - left;
        for (const std::int32_t y : {p.Y + 1, p.Y - 1}) {
            if (y < b.Top || y >= b.Bottom) continue;
            std::uint8_t* const next = stateRow(y);
            const TRowScan nextScan = scanOf(y);
            // One seed per run of pixels that may join, unless one already waits at its start.
            for (std::int32_t x = nextScan.Next(left, right, true); x < right; x = nextScan.Next(x, right, true)) {
                if (next[x] == 0) {
                    next[x] = 2;
                    stack.push_back({x, y});
                }
                x = nextScan.Next(x + 1, right, false);
            }
        }
    }
    return area;
}

} // namespace orvik
