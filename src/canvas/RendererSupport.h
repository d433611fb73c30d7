#pragma once
// Small helpers the renderer's files share: visible ranges from the clip, 64-bit rectangles
// clamped before they become canvas rectangles, and the palette as screen pixels.
#include "canvas/Canvas.h"
#include "model/AtariPalette.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace orvik::renderer_support {

// The cells [X0, X1) x [Y0, Y1) of a CountX x CountY grid of CellWidth x CellHeight canvas pixels
// (grid origin at the canvas origin) that the clip rectangle touches.
struct TCellRange {
    std::int32_t X0 = 0;
    std::int32_t Y0 = 0;
    std::int32_t X1 = 0;
    std::int32_t Y1 = 0;
    bool IsEmpty() const { return X0 >= X1 || Y0 >= Y1; }
};

inline TCellRange VisibleCells(const TCanvas& ACanvas, std::int64_t ACellWidth, std::int64_t ACellHeight,
                               std::int64_t ACountX, std::int64_t ACountY, std::int64_t AOffsetX = 0,
                               std::int64_t AOffsetY = 0)
{
    if (ACellWidth <= 0 || ACellHeight <= 0 || ACountX <= 0 || ACountY <= 0) return {};
    const TRect clip = ACanvas.ClipRect();
    const std::int64_t right = ACountX * ACellWidth, bottom = ACountY * ACellHeight;
    const std::int64_t l = std::clamp<std::int64_t>(clip.Left - AOffsetX, 0, right);
    const std::int64_t r = std::clamp<std::int64_t>(clip.Right - AOffsetX, 0, right);
    const std::int64_t t = std::clamp<std::int64_t>(clip.Top - AOffsetY, 0, bottom);
    const std::int64_t b = std::clamp<std::int64_t>(clip.Bottom - AOffsetY, 0, bottom);
    if (l >= r || t >= b) return {};
    TCellRange range;
    range.X0 = static_cast<std::int32_t>(l / ACellWidth);
    range.Y0 = static_cast<std::int32_t>(t / ACellHeight);
    range.X1 = static_cast<std::int32_t>(std::min<std::int64_t>(ACountX, (r + ACellWidth - 1) / ACellWidth));
    range.Y1 = static_cast<std::int32_t>(std::min<std::int64_t>(ACountY, (b + ACellHeight - 1) / ACellHeight));
    return range;
}

// A rectangle given in 64 bits, cut to the clip so that it fits a TRect.
inline TRect ClampedRect(const TCanvas& ACanvas, std::int64_t ALeft, std::int64_t ATop, std::int64_t ARight,
                         std::int64_t ABottom)
{
    const TRect clip = ACanvas.ClipRect();
    return {static_cast<std::int32_t>(std::clamp<std::int64_t>(ALeft, clip.Left - 1, clip.Right + 1)),
            static_cast<std::int32_t>(std::clamp<std::int64_t>(ATop, clip.Top - 1, clip.Bottom + 1)),
            static_cast<std::int32_t>(std::clamp<std::int64_t>(ARight, clip.Left - 1, clip.Right + 1)),
            static_cast<std::int32_t>(std::clamp<std::int64_t>(ABottom, clip.Top - 1, clip.Bottom + 1))};
}

inline void FillRect64(TCanvas& ACanvas, std::int64_t ALeft, std::int64_t ATop, std::int64_t ARight,
                       std::int64_t ABottom)
{
    const TRect r = ClampedRect(ACanvas, ALeft, ATop, ARight, ABottom);
    if (!r.IsEmpty()) ACanvas.FillRect(r);
}

// A canvas coordinate computed in 64 bits; far-off values are pulled in so products of huge
// sizes cannot wrap.
inline std::int32_t Coord(std::int64_t AValue)
{
    constexpr std::int64_t limit = std::int64_t(1) << 30;
    return static_cast<std::int32_t>(std::clamp(AValue, -limit, limit));
}

// A picture reused from call to call on this thread, so that repaints do not pay for fresh
// pages of memory each time. Its content is undefined.
inline TRgbImage& ScratchRgbImage(std::int32_t AWidth, std::int32_t AHeight)
{
    thread_local TRgbImage scratch;
    scratch.Width = AWidth;
    scratch.Height = AHeight;
    scratch.Pixels.resize(static_cast<std::size_t>(AWidth) * static_cast<std::size_t>(AHeight));
    return scratch;
}

using TPaletteRgb = std::array<TRgbPixel, 256>;

inline TPaletteRgb PaletteRgb(const TAtariPalette& APalette)
{
    TPaletteRgb table{};
    for (int i = 0; i < 256; ++i) table[static_cast<std::size_t>(i)] = ColorToRgbPixel(APalette.Color(static_cast<std::uint8_t>(i)));
    return table;
}

} // namespace orvik::renderer_support
