#pragma once
// The editor's selection: nothing, a rectangle, or a set of pixels inside its tightest bounds.
// Coordinates are image pixels; rectangles are half-open. Copies are cheap: the coverage of a
// mask is never changed after it is built, so copies may share it.
#include "model/Geometry.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace orvik {

enum class TSelectionRegionKind : std::uint8_t { srkEmpty, srkRectangle, srkMask };

class TSelectionRegion {
public:
    static TSelectionRegion Empty() { return {}; }
    static TSelectionRegion Rectangle(const TRect& ABounds);
    static TSelectionRegion Mask(const TRect& ABounds, std::span<const std::uint8_t> ACoverageBits);

    void Clear();
    // An empty or inverted rectangle leaves the region empty.
    void SetRectangle(const TRect& ABounds);
    // Trims the mask to its selected pixels (any non-zero byte). Data whose length is not
    // width x height of ABounds raises EArgumentException after the region has been cleared.
    void SetMask(const TRect& ABounds, std::span<const std::uint8_t> ACoverageBits);

    TSelectionRegion Clone() const;
    TSelectionRegion Intersected(const TRect& ABounds) const;

    bool Contains(std::int32_t X, std::int32_t Y) const noexcept
    {
        if (X < FBounds.Left || X >= FBounds.Right || Y < FBounds.Top || Y >= FBounds.Bottom) return false;
        if (FKind == TSelectionRegionKind::srkRectangle) return true;
        return FKind == TSelectionRegionKind::srkMask && CoverageAtLocal(X - FBounds.Left, Y - FBounds.Top);
    }
    // The same test with coordinates relative to the top left corner of the bounds.
    bool CoverageAtLocal(std::int32_t X, std::int32_t Y) const noexcept
    {
        const std::int64_t w = std::int64_t(FBounds.Right) - FBounds.Left;
        const std::int64_t h = std::int64_t(FBounds.Bottom) - FBounds.Top;
        if (X < 0 || Y < 0 || X >= w || Y >= h) return false;
        if (FKind == TSelectionRegionKind::srkRectangle) return true;
        if (FKind != TSelectionRegionKind::srkMask || !FCoverageBits) return false;
        const std::int64_t i = X + Y * w;
        return i < static_cast<std::int64_t>(FCoverageBits->size()) && (*FCoverageBits)[static_cast<std::size_t>(i)] != 0;
    }

    bool IsEmpty() const noexcept { return FKind == TSelectionRegionKind::srkEmpty; }
    bool IsMask() const noexcept { return FKind == TSelectionRegionKind::srkMask; }
    TSelectionRegionKind Kind() const noexcept { return FKind; }
    const TRect& Bounds() const noexcept { return FBounds; }
    std::int32_t SelectedCount() const noexcept { return FSelectedCount; }
    // The mask's own coverage, one byte per pixel of the bounds; empty for the other kinds.
    std::span<const std::uint8_t> CoverageBits() const noexcept
    {
        return FCoverageBits ? std::span<const std::uint8_t>(*FCoverageBits) : std::span<const std::uint8_t>();
    }

private:
    TSelectionRegionKind FKind = TSelectionRegionKind::srkEmpty;
    TRect FBounds;
    std::shared_ptr<const std::vector<std::uint8_t>> FCoverageBits;
    std::int32_t FSelectedCount = 0;
};

} // namespace orvik
