#pragma once
// The one drawing surface the renderer paints on: solid rectangles, whole-pixel enlargement of an
// RGB picture and text, in device pixels. Pens, dash patterns, origins and clipping are TCanvas's
// (canvas/Canvas.h); a surface only fills what it is told. Header-only, so that the platform's
// adapter (platform/qt/QtCanvasSurface.h) implements it without linking the canvas library.
#include "platform/Color.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace orvik {

// A 32-bit screen pixel as RGB scan lines hold it: 0xFFRRGGBB.
using TRgbPixel = std::uint32_t;

constexpr TRgbPixel ColorToRgbPixel(TColor c)
{
    return 0xFF000000u | (TRgbPixel(ColorRed(c)) << 16) | (TRgbPixel(ColorGreen(c)) << 8) | ColorBlue(c);
}
constexpr TColor RgbPixelToColor(TRgbPixel p)
{
    return RGBToColor(static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                      static_cast<std::uint8_t>(p));
}

// A picture of RGB pixels, row by row, pixel (x, y) at x + y * Width.
struct TRgbImage {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::vector<TRgbPixel> Pixels;

    TRgbImage() = default;
    TRgbImage(std::int32_t AWidth, std::int32_t AHeight, TRgbPixel AFill = 0xFF000000u)
        : Width(std::max(0, AWidth)), Height(std::max(0, AHeight)),
          Pixels(static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height), AFill)
    {
    }
    TRgbPixel* Row(std::int32_t y) { return Pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(Width); }
    const TRgbPixel* Row(std::int32_t y) const
    {
        return Pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(Width);
    }
    // A seam for tests, which read what was painted as colours.
    TColor ColorAt(std::int32_t x, std::int32_t y) const { return RgbPixelToColor(Row(y)[x]); }
};

// A device rectangle, half-open.
struct TDeviceRect {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;
    bool IsEmpty() const { return Left >= Right || Top >= Bottom; }
    TDeviceRect Intersected(const TDeviceRect& o) const
    {
        return {std::max(Left, o.Left), std::max(Top, o.Top), std::min(Right, o.Right), std::min(Bottom, o.Bottom)};
    }
    bool operator==(const TDeviceRect&) const = default;
};

// A font asked for by name and size in points; an empty name or a size of 0 keeps the surface's.
struct TCanvasFont {
    std::string Name;
    std::int32_t Size = 0;
    bool Bold = false;
    bool operator==(const TCanvasFont&) const = default;
};

class ICanvasSurface {
public:
    virtual ~ICanvasSurface() = default;

    virtual std::int32_t Width() const = 0;
    virtual std::int32_t Height() const = 0;
    // The rectangle lies inside the surface and is not empty.
    virtual void FillRect(const TDeviceRect& ARect, TColor AColor) = 0;
    // Source pixel (i, j) covers [ALeft + i*AScaleX, ALeft + (i+1)*AScaleX) x [ATop + j*AScaleY, ...);
    // only the part inside AClip (which lies inside the surface) is written. Scales are >= 1.
    virtual void DrawPixels(const TRgbImage& ASource, std::int32_t ALeft, std::int32_t ATop, std::int32_t AScaleX,
                            std::int32_t AScaleY, const TDeviceRect& AClip) = 0;
    // Text with its top left corner at (AX, AY), on a box of ABackground unless ATransparent.
    virtual void TextOut(std::int32_t AX, std::int32_t AY, std::string_view AText, TColor AColor, bool ATransparent,
                         TColor ABackground, const TDeviceRect& AClip) = 0;
    virtual void TextExtent(std::string_view AText, std::int32_t& AWidth, std::int32_t& AHeight) const = 0;
    // Text drawn and measured after this uses the font; a surface without fonts ignores it.
    virtual void SetFont(const TCanvasFont& AFont) { (void)AFont; }
};

// The two raster operations every memory surface shares; ABits points at row 0, AStride counts
// pixels per row.
inline void FillRgbRect(TRgbPixel* ABits, std::ptrdiff_t AStride, const TDeviceRect& ARect, TRgbPixel APixel)
{
    const std::size_t n = static_cast<std::size_t>(ARect.Right - ARect.Left);
    for (std::int32_t y = ARect.Top; y < ARect.Bottom; ++y)
        std::fill_n(ABits + y * AStride + ARect.Left, n, APixel);
}

namespace canvas_surface_detail {

// AScaleX copies of each of ACount source pixels; a scale known when compiling lets the compiler
// write whole vectors.
template <std::int32_t AScale>
inline TRgbPixel* RepeatPixels(TRgbPixel* ADest, const TRgbPixel* ASource, std::int64_t ACount)
{
    for (std::int64_t i = 0; i < ACount; ++i, ADest += AScale)
        for (std::int32_t k = 0; k < AScale; ++k) ADest[k] = ASource[i];
    return ADest;
}

inline TRgbPixel* RepeatPixels(TRgbPixel* ADest, const TRgbPixel* ASource, std::int64_t ACount, std::int32_t AScale)
{
    switch (AScale) {
    case 2: return RepeatPixels<2>(ADest, ASource, ACount);
    case 3: return RepeatPixels<3>(ADest, ASource, ACount);
    case 4: return RepeatPixels<4>(ADest, ASource, ACount);
    case 6: return RepeatPixels<6>(ADest, ASource, ACount);
    case 8: return RepeatPixels<8>(ADest, ASource, ACount);
    case 16: return RepeatPixels<16>(ADest, ASource, ACount);
    default:
        for (std::int64_t i = 0; i < ACount; ++i, ADest += AScale) std::fill_n(ADest, AScale, ASource[i]);
        return ADest;
    }
}

} // namespace canvas_surface_detail

// Walks a whole-pixel enlargement of ASource placed at (ALeft, ATop), clipped to AClip: calls
// AWriteRow(y, j, x0, x1, repeatEnd) once per source row j that shows, which writes target row y
// between columns x0 and x1; rows y + 1 to repeatEnd - 1 repeat it.
template <typename TWriteRow>
inline void ForEachScaledRow(const TRgbImage& ASource, std::int32_t ALeft, std::int32_t ATop, std::int32_t AScaleX,
                             std::int32_t AScaleY, const TDeviceRect& AClip, TWriteRow&& AWriteRow)
{
    if (ASource.Width <= 0 || ASource.Height <= 0 || AScaleX < 1 || AScaleY < 1) return;
    const std::int64_t right = ALeft + std::int64_t(ASource.Width) * AScaleX;
    const std::int64_t bottom = ATop + std::int64_t(ASource.Height) * AScaleY;
    const std::int32_t x0 = std::max(AClip.Left, ALeft);
    const std::int32_t y0 = std::max(AClip.Top, ATop);
    const std::int32_t x1 = static_cast<std::int32_t>(std::min<std::int64_t>(AClip.Right, right));
    const std::int32_t y1 = static_cast<std::int32_t>(std::min<std::int64_t>(AClip.Bottom, bottom));
    if (x0 >= x1 || y0 >= y1) return;
    std::int32_t y = y0;
    while (y < y1) {
        const std::int32_t j = static_cast<std::int32_t>((std::int64_t(y) - ATop) / AScaleY);
        const auto repeatEnd = static_cast<std::int32_t>(std::min<std::int64_t>(y1, ATop + std::int64_t(j + 1) * AScaleY));
        AWriteRow(y, j, x0, x1, repeatEnd);
        y = repeatEnd;
    }
}

// Whole-pixel enlargement: each clipped target row is built once and copied to the rows that
// repeat it, so the cost is one write per target pixel.
inline void BlitScaledRgb(TRgbPixel* ABits, std::ptrdiff_t AStride, const TRgbImage& ASource, std::int32_t ALeft,
                          std::int32_t ATop, std::int32_t AScaleX, std::int32_t AScaleY, const TDeviceRect& AClip)
{
    ForEachScaledRow(ASource, ALeft, ATop, AScaleX, AScaleY, AClip,
                     [&](std::int32_t y, std::int32_t j, std::int32_t x0, std::int32_t x1, std::int32_t repeatEnd) {
        const std::size_t rowBytes = static_cast<std::size_t>(x1 - x0) * sizeof(TRgbPixel);
        const TRgbPixel* src = ASource.Row(j);
        TRgbPixel* first = ABits + y * AStride;
        // A partly clipped first source pixel, whole ones, then a partly clipped last one.
        TRgbPixel* d = first + x0;
        std::int64_t remaining = x1 - x0;
        auto i = static_cast<std::int32_t>((std::int64_t(x0) - ALeft) / AScaleX);
        const auto offset = static_cast<std::int32_t>((std::int64_t(x0) - ALeft) % AScaleX);
        const std::int64_t head = std::min<std::int64_t>(AScaleX - offset, remaining);
        std::fill_n(d, head, src[i]);
        d += head;
        remaining -= head;
        ++i;
        if (AScaleX == 1) {
            std::memcpy(d, src + i, static_cast<std::size_t>(remaining) * sizeof(TRgbPixel));
            remaining = 0;
        }
        const std::int64_t whole = remaining / AScaleX;
        d = canvas_surface_detail::RepeatPixels(d, src + i, whole, AScaleX);
        i += static_cast<std::int32_t>(whole);
        remaining -= whole * AScaleX;
        if (remaining > 0) std::fill_n(d, remaining, src[i]);
        for (std::int32_t r = y + 1; r < repeatEnd; ++r) std::memcpy(ABits + r * AStride + x0, first + x0, rowBytes);
    });
}

} // namespace orvik
