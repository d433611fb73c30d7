#pragma once
// Resizing a grid of cells stored row after row: the kept cells stay together at the anchored
// edge or in the middle, cells beyond the new size are dropped and new ones get the fill value.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvik {

// Along each axis: keep the start (left or top), the centre, or the end (right or bottom).
enum class TGridResizeAnchor : std::uint8_t { graStart, graCenter, graEnd };

template <typename TCell>
std::vector<TCell> ResizedGridCells(const std::vector<TCell>& cells, int oldWidth, int oldHeight, int newWidth,
                                    int newHeight, TGridResizeAnchor anchor, const TCell& fill)
{
    std::vector<TCell> result(static_cast<std::size_t>(newWidth) * static_cast<std::size_t>(newHeight), fill);
    // Source and destination offsets along one axis from the old size o and the new size n.
    auto offsets = [anchor](int o, int n, int& src, int& dst) {
        src = 0;
        dst = 0;
        if (anchor == TGridResizeAnchor::graStart) return;
        const int d = o > n ? o - n : n - o;
        const int shift = anchor == TGridResizeAnchor::graCenter ? d / 2 : d;
        (o > n ? src : dst) = shift;
    };
    int srcX, dstX, srcY, dstY;
    offsets(oldWidth, newWidth, srcX, dstX);
    offsets(oldHeight, newHeight, srcY, dstY);
    const int columns = std::min(oldWidth, newWidth);
    const int rows = std::min(oldHeight, newHeight);
    auto at = [](int x, int y, int width) {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
    };
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            result[at(dstX + c, dstY + r, newWidth)] = cells[at(srcX + c, srcY + r, oldWidth)];
    return result;
}

} // namespace orvik
