/*
 * Builds pixel selections from a rectangle or a byte-per-pixel coverage buffer. SetRectangle and
 * SetMask first reset the region, then set kind, bounds and count together, so a region they
 * decline to fill is left empty. Masks are cut down to the box around their selected pixels.
 * Intersected sends its result back through these two setters, so the result follows the same
 * rules as a region built directly.
 */
#include "model/SelectionRegion.h"

#include "platform/AppText.h"
#include "platform/Errors.h"

#include <algorithm>
#include <limits>

namespace orvik {

using enum TSelectionRegionKind;

namespace {


} // namespace

TSelectionRegion TSelectionRegion::Rectangle(const TRect& ABounds)
{
    TSelectionRegion region;
    region.SetRectangle(ABounds);
    return region;
}

TSelectionRegion TSelectionRegion::Mask(const TRect& ABounds, std::span<const std::uint8_t> ACoverageBits)
{
    TSelectionRegion region;
    region.SetMask(ABounds, ACoverageBits);
    return region;
}

void TSelectionRegion::Clear()
{
    FKind = srkEmpty;
    FBounds = TRect{};
    FCoverageBits.reset();
    FSelectedCount = 0;
}

void TSelectionRegion::SetRectangle(const TRect& ABounds)
{
    Clear();
    if (ABounds.IsEmpty()) return;
    FKind = srkRectangle;
    FBounds = ABounds;
    // A rectangle far outside any picture could hold more pixels than the count can say.
    const std::int64_t count = (std::int64_t(ABounds.Right) - ABounds.Left) * (std::int64_t(ABounds.Bottom) - ABounds.Top);
    // The count saturates instead of wrapping: 50000 x 50000 is 2,500,000,000 and is stored as
    // 2,147,483,647.
    FSelectedCount = static_cast<std::int32_t>(std::min<std::int64_t>(count, std::numeric_limits<std::int32_t>::max()));
}

void TSelectionRegion::SetMask(const TRect& ABounds, std::span<const std::uint8_t> ACoverageBits)
{
    Clear();
    if (ABounds.IsEmpty()) return;
    const std::int64_t w = std::int64_t(ABounds.Right) - ABounds.Left;
    const std::int64_t h = std::int64_t(ABounds.Bottom) - ABounds.Top;
    // Must come before the loops, which read w * h bytes through raw pointers.
    if (static_cast<std::int64_t>(ACoverageBits.size()) != w * h)
        throw EArgumentException(AppMessageText("Rozmiar maski zaznaczenia nie odpowiada jej granicom."));

    // The minimums start past the last pixel and the maximums before the first, so the first
    // selected pixel sets all four.
    std::int64_t minX = w, minY = h, maxX = -1, maxY = -1, count = 0;
    for (std::int64_t y = 0; y < h; ++y) {
        const std::uint8_t* row = ACoverageBits.data() + y * w;
        for (std::int64_t x = 0; x < w; ++x) {
            if (row[x] == 0) continue;
            ++count;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = y;
        }
    }
    if (count == 0) return;

    const std::int64_t tw = maxX - minX + 1;
    const std::int64_t th = maxY - minY + 1;
    // With w = 6 and selected pixels (2,1) and (4,1), tw is 3, th is 1 and the stored bytes are 1,
    // 0, 1. If ABounds starts at 10,20, the bounds become 12,21 to 15,22.
    auto bits = std::make_shared<std::vector<std::uint8_t>>(static_cast<std::size_t>(tw * th), 0);
    for (std::int64_t y = 0; y < th; ++y) {
        const std::uint8_t* src = ACoverageBits.data() + (y + minY) * w + minX;
        std::uint8_t* dst = bits->data() + y * tw;
        for (std::int64_t x = 0; x < tw; ++x) dst[x] = src[x] != 0 ? 1 : 0;
    }
    // The fields change only after the new buffer is complete, so a failed allocation leaves the
    // cleared region.
    FKind = srkMask;
    FBounds = TRect{static_cast<std::int32_t>(ABounds.Left + minX), static_cast<std::int32_t>(ABounds.Top + minY),
                    static_cast<std::int32_t>(ABounds.Left + maxX + 1), static_cast<std::int32_t>(ABounds.Top + maxY + 1)};
    FCoverageBits = std::move(bits);
    FSelectedCount = static_cast<std::int32_t>(count);
}

TSelectionRegion TSelectionRegion::Clone() const
{
    TSelectionRegion copy = *this;
    // Plain copying shares the coverage buffer; this gives the copy one of its own.
    if (FCoverageBits) copy.FCoverageBits = std::make_shared<const std::vector<std::uint8_t>>(*FCoverageBits);
    return copy;
}

TSelectionRegion TSelectionRegion::Intersected(const TRect& ABounds) const
{
    TSelectionRegion result;
    if (IsEmpty()) return result;
    const TRect r{std::max(FBounds.Left, ABounds.Left), std::max(FBounds.Top, ABounds.Top),
                  std::min(FBounds.Right, ABounds.Right), std::min(FBounds.Bottom, ABounds.Bottom)};
    if (r.IsEmpty()) return result;
    if (FKind == srkRectangle) {
        result.SetRectangle(r);
        return result;
    }
    const std::int64_t w = std::int64_t(r.Right) - r.Left;
    const std::int64_t h = std::int64_t(r.Bottom) - r.Top;
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(w * h), 0);
    for (std::int32_t y = r.Top; y < r.Bottom; ++y)
        for (std::int32_t x = r.Left; x < r.Right; ++x)
            if (Contains(x, y)) bits[static_cast<std::size_t>((y - r.Top) * w + (x - r.Left))] = 1;
    // SetMask trims again, so the result can be smaller than the overlap, or empty if no selected
    // pixel lies in it.
    result.SetMask(r, bits);
    return result;
}

} // namespace orvik
