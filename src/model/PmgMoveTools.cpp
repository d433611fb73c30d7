/*
 * Grows a 4-connected shape outward from one set pixel of a player or missile, and finds the
 * colour entry that governs a PMG register at a given line. The shape search is a breadth-first
 * flood that tracks the extremes it reaches, then cuts its visited flags down to that box. The
 * register lookup walks the program in sorted order, and its mutable overload reuses the const
 * one.
 */
#include "model/PmgMoveTools.h"

#include <deque>

namespace orvik {

bool FindPmgConnectedRegion(const TPmgDocument* document, TPmgObjectKind kind, int index, TPmgConnectedRegion& region,
                            int startRow, int startX)
{
    // Reset before the checks, so a false return leaves an empty region and not the caller's old
    // shape.
    region = TPmgConnectedRegion{};
    if (document == nullptr) return false;
    const int w = kind == TPmgObjectKind::pokMissile ? 2 : 8;
    const int h = document->ActiveLineCount();
    if (startX < 0 || startX >= w || startRow < 0 || startRow >= h) return false;
    if (!PmgObjectPixelSet(document, kind, index, startRow, startX)) return false;

    std::vector<std::uint8_t> visited(static_cast<std::size_t>(w * h), 0);
    std::deque<std::pair<int, int>> queue; // (x, row)
    visited[static_cast<std::size_t>(startRow * w + startX)] = 1;
    queue.emplace_back(startX, startRow);
    int left = startX, right = startX, top = startRow, bottom = startRow;
    static const int dx[] = {-1, 1, 0, 0};
    static const int dy[] = {0, 0, -1, 1};
    while (!queue.empty()) {
        const auto [x, y] = queue.front();
        queue.pop_front();
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        for (int k = 0; k < 4; ++k) {
            const int nx = x + dx[k], ny = y + dy[k];
            if (nx < 0 || nx >= w || ny < 0 || ny >= h) continue;
            auto& seen = visited[static_cast<std::size_t>(ny * w + nx)];
            if (seen || !PmgObjectPixelSet(document, kind, index, ny, nx)) continue;
            // Marked when queued, not when taken out, so a pixel reached from two neighbours is
            // queued once.
            seen = 1;
            queue.emplace_back(nx, ny);
        }
    }

    // The extremes are inclusive and the bounds exclusive: pixels x 0 and 1 of row 5 give {0, 5,
    // 2, 6}.
    region.Bounds = {left, top, right + 1, bottom + 1};
    const int rw = region.Width();
    region.Bits.assign(static_cast<std::size_t>(rw * region.Height()), 0);
    // Set pixels of another shape inside the box were never visited, so they stay 0.
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            if (visited[static_cast<std::size_t>(y * w + x)])
                region.Bits[static_cast<std::size_t>((x - left) + (y - top) * rw)] = 1;
    return true;
}

const TDliColorEntry* FindDliEntryForPmgRegister(const TDliColorProgram* program, TDliPmgRegister reg, int line)
{
    if (program == nullptr) return nullptr;
    // The caches' order decides which of several entries on one line is in force, so the search
    // walks the same order and keeps the last match.
    const TDliColorEntry* found = nullptr;
    for (int i : DliSortedEntryIndices(*program)) {
        const TDliColorEntry& e = program->GetEntry(i);
        if (e.Line > line) break;
        if (e.Enabled && e.PmgRegisterMask.Contains(reg)) found = &e;
    }
    return found;
}

TDliColorEntry* FindDliEntryForPmgRegister(TDliColorProgram* program, TDliPmgRegister reg, int line)
{
    // The cast gives back the mutability the caller's own pointer already had.
    return const_cast<TDliColorEntry*>(
        FindDliEntryForPmgRegister(static_cast<const TDliColorProgram*>(program), reg, line));
}

} // namespace orvik
