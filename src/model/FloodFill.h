#pragma once
// A 4-connected flood fill over a picture, limited to a selection region. Spans are filled row by
// row from an explicit stack, so a fill of a whole large picture needs neither recursion nor more
// memory than a byte per pixel plus at most one stack entry per pixel.
#include "model/Geometry.h"
#include "model/SelectionRegion.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace orvik {

// The pixels a fill joined, one byte per pixel of Bounds (1 joined), and how many.
struct TFloodFillArea {
    TRect Bounds;
    std::vector<std::uint8_t> Joined;
    std::int64_t Count = 0;

    bool IsEmpty() const noexcept { return Count == 0; }
    bool Contains(std::int32_t X, std::int32_t Y) const noexcept
    {
        if (X < Bounds.Left || X >= Bounds.Right || Y < Bounds.Top || Y >= Bounds.Bottom) return false;
        return Joined[static_cast<std::size_t>(X - Bounds.Left) +
                      static_cast<std::size_t>(Y - Bounds.Top) * static_cast<std::size_t>(Bounds.Width())] == 1;
    }
    // Every joined pixel in row order.
    template <typename TVisit>
    void ForEach(TVisit&& AVisit) const
    {
        if (Count == 0) return;
        std::size_t i = 0;
        for (std::int32_t y = Bounds.Top; y < Bounds.Bottom; ++y)
            for (std::int32_t x = Bounds.Left; x < Bounds.Right; ++x, ++i)
                if (Joined[i] == 1) AVisit(x, y);
    }
    // Every joined pixel in the order a breadth-first fill from ASeed queues it, looking at the
    // right, left, lower and upper neighbour in turn. Needed where the order shows: when a later
    // pixel of a character cell overrides what an earlier one asked of that cell.
    template <typename TVisit>
    void ForEachInQueueOrder(TPoint ASeed, TVisit&& AVisit) const
    {
        if (Count == 0 || !Contains(ASeed.X, ASeed.Y)) return;
        const std::int32_t bw = Bounds.Width();
        const std::int32_t bh = Bounds.Height();
        std::vector<std::uint8_t> queued(Joined.size(), 0);
        // Indexes into Bounds; every joined pixel is queued once, so Count entries suffice.
        std::vector<std::uint32_t> queue;
        queue.reserve(static_cast<std::size_t>(Count));
        auto push = [&](std::int32_t x, std::int32_t y) {
            const std::size_t i = static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * static_cast<std::size_t>(bw);
            if (Joined[i] != 1 || queued[i] != 0) return;
            queued[i] = 1;
            queue.push_back(static_cast<std::uint32_t>(i));
        };
        push(ASeed.X - Bounds.Left, ASeed.Y - Bounds.Top);
        for (std::size_t head = 0; head < queue.size(); ++head) {
            const auto x = static_cast<std::int32_t>(queue[head] % static_cast<std::uint32_t>(bw));
            const auto y = static_cast<std::int32_t>(queue[head] / static_cast<std::uint32_t>(bw));
            AVisit(Bounds.Left + x, Bounds.Top + y);
            if (x + 1 < bw) push(x + 1, y);
            if (x > 0) push(x - 1, y);
            if (y + 1 < bh) push(x, y + 1);
            if (y > 0) push(x, y - 1);
        }
    }
};

// Joins the seed and every pixel reachable from it through right, left, lower and upper
// neighbours that lies in the AWidth x AHeight picture, is selected in ARegion and satisfies
// AMatches(x, y). Nothing is joined when the seed itself fails. AMatches is asked about the
// picture as it is: the caller changes pixels only after the fill.
template <typename TMatch>
TFloodFillArea ScanlineFloodFill(std::int32_t AWidth, std::int32_t AHeight, const TSelectionRegion& ARegion,
                                 TPoint ASeed, TMatch&& AMatches)
{
    TFloodFillArea area;
    const TRect& rb = ARegion.Bounds();
    const TRect b{std::max(0, rb.Left), std::max(0, rb.Top), std::min(AWidth, rb.Right), std::min(AHeight, rb.Bottom)};
    if (ARegion.IsEmpty() || b.IsEmpty()) return area;
    if (ASeed.X < b.Left || ASeed.X >= b.Right || ASeed.Y < b.Top || ASeed.Y >= b.Bottom) return area;
    if (!ARegion.Contains(ASeed.X, ASeed.Y) || !AMatches(ASeed.X, ASeed.Y)) return area;

    area.Bounds = b;
    const std::size_t bw = static_cast<std::size_t>(b.Width());
    area.Joined.assign(bw * static_cast<std::size_t>(b.Height()), 0);
    // 0 not seen, 1 joined, 2 waiting on the stack: a pixel is pushed at most once.
    std::uint8_t* const state = area.Joined.data();
    // rowOf(y)[x - b.Left] is pixel (x, y).
    auto rowOf = [&](std::int32_t y) { return state + static_cast<std::size_t>(y - b.Top) * bw; };
    // Inside the clipped bounds a rectangle region selects everything.
    const bool everySelected = !ARegion.IsMask();
    auto selected = [&](std::int32_t x, std::int32_t y) { return everySelected || ARegion.Contains(x, y); };

    std::vector<TPoint> stack;
    stack.push_back(ASeed);
    rowOf(ASeed.Y)[ASeed.X - b.Left] = 2;
    while (!stack.empty()) {
        const TPoint p = stack.back();
        stack.pop_back();
        std::uint8_t* const row = rowOf(p.Y);
        if (row[p.X - b.Left] == 1) continue;
        std::int32_t left = p.X;
        while (left > b.Left && row[left - 1 - b.Left] != 1 && selected(left - 1, p.Y) && AMatches(left - 1, p.Y))
            --left;
        std::int32_t right = p.X;
        while (right + 1 < b.Right && row[right + 1 - b.Left] != 1 && selected(right + 1, p.Y) &&
               AMatches(right + 1, p.Y))
            ++right;
        std::fill(row + (left - b.Left), row + (right + 1 - b.Left), std::uint8_t{1});
        area.Count += right - left + 1;
        for (const std::int32_t y : {p.Y + 1, p.Y - 1}) {
            if (y < b.Top || y >= b.Bottom) continue;
            std::uint8_t* const next = rowOf(y);
            bool inRun = false;
            for (std::int32_t x = left; x <= right; ++x) {
                std::uint8_t& s = next[x - b.Left];
                if (s == 1) {
                    inRun = false;
                } else if (s == 2) {
                    inRun = true;
                } else if (selected(x, y) && AMatches(x, y)) {
                    if (!inRun) {
                        s = 2;
                        stack.push_back({x, y});
                    }
                    inRun = true;
                } else {
                    inRun = false;
                }
            }
        }
    }
    return area;
}

// ScanlineFloodFill of the pixels whose byte in AData (pixel (x, y) at x + y * AStride, for the
// AWidth x AHeight picture) equals the seed's: the same area, found faster.
TFloodFillArea ScanlineFloodFillEqual(std::int32_t AWidth, std::int32_t AHeight, const TSelectionRegion& ARegion,
                                      TPoint ASeed, const std::uint8_t* AData, std::ptrdiff_t AStride);

} // namespace orvik
