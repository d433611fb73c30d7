/*
 * Edits the picture's pixels and its mask, over a rectangle or over the selected cells of a
 * region, and moves content to and from clipboard blocks. The edits first test their area against
 * the layers they touch and raise before writing, while pasting clips to the picture instead.
 * Region versions read the selection through TLocalCoverage, whose coordinates start at the corner
 * of the region's bounds. Operations that move content read the old values into a block, a ring or
 * a pair of locals before overwriting them. Undo is not handled here: the functions write straight
 * into the layers they are given.
 */
#include "model/EditorCommands.h"

#include "platform/Rounding.h"

#include <algorithm>
#include <utility>

namespace orvik {

namespace {

// This limit also protects DilateSquare, which counts the rows of its window in bytes. A margin of
// 127 gives 255 rows and would still fit; 128 gives 257 and would wrap.
constexpr std::int32_t MaxAutoMaskMargin = 32;


// Row by row layout: (2, 3) at width 10 is cell 32. The parameters are 64-bit so that y * w does
// not overflow before the cast.
std::size_t Index(std::int64_t x, std::int64_t y, std::int64_t w) { return static_cast<std::size_t>(x + y * w); }

// The first position of the rectangle, in row order, outside a w x h area.
bool FirstOutside(const TRect& r, std::int32_t w, std::int32_t h, TPoint& p)
{
    // An empty rectangle touches no pixel, so it passes wherever it lies.
    if (r.IsEmpty()) return false;
    // If the first row is outside, or the left edge is negative, the very first position is
    // already the one to report.
    if (r.Top < 0 || r.Top >= h || r.Left < 0) {
        p = {r.Left, r.Top};
        return true;
    }
    if (r.Right > w) {
        // The first row is known to be inside by now, so the first bad position is in it. With
        // width 10, a rectangle from 5 to 12 reports x = 10, and one from 12 to 14 reports x = 12.
        p = {std::max(r.Left, w), r.Top};
        return true;
    }
    // The columns fit at this point, so the first bad position starts row h.
    if (r.Bottom > h) {
        p = {r.Left, h};
        return true;
    }
    return false;
}

// Every check runs before the first change, so a rectangle reaching outside changes nothing.
void CheckImageRect(const TPixelImage& AImage, const TRect& r)
{
    TPoint p;
    if (FirstOutside(r, AImage.Width(), AImage.Height(), p)) detail::RaisePixelOutsideImage(p.X, p.Y);
}

void CheckMaskRect(const TMaskLayer& AMask, const TRect& r)
{
    TPoint p;
    if (FirstOutside(r, AMask.Width(), AMask.Height(), p)) detail::RaiseMaskPixelOutside(p.X, p.Y);
}

// Selected cells of a region relative to its bounds, read without per-call dispatch.
struct TLocalCoverage {
    // Holds only a view of the region's coverage, so the region must outlive this object and stay
    // unchanged while it is used.
    explicit TLocalCoverage(const TSelectionRegion& ARegion)
        : Bounds(ARegion.Bounds()), W(ARegion.IsEmpty() ? 0 : std::int64_t(Bounds.Right) - Bounds.Left),
          H(ARegion.IsEmpty() ? 0 : std::int64_t(Bounds.Bottom) - Bounds.Top), Bits(ARegion.CoverageBits()),
          All(!ARegion.IsMask())
    {
    }
    // Takes positions relative to the bounds and does not test them: callers stay within 0..W - 1
    // and 0..H - 1. For a rectangle region it answers true without reading Bits.
    bool At(std::int64_t x, std::int64_t y) const { return All || Bits[Index(x, y, W)] != 0; }

    // Must stay declared before W and H: members are initialised in declaration order, and both
    // sizes are computed from Bounds.
    TRect Bounds;
    // 64 bits: a rectangle region is not limited to the picture until it has been checked.
    std::int64_t W;
    std::int64_t H;
    std::span<const std::uint8_t> Bits;
    bool All;
};

// The first selected pixel, in row order, outside a w x h area.
bool FirstSelectedOutside(const TLocalCoverage& c, std::int32_t w, std::int32_t h, TPoint& p)
{
    const TRect& b = c.Bounds;
    // When the bounds fit, no selected pixel can be outside, and the scan is saved.
    if (c.W <= 0 || (b.Left >= 0 && b.Top >= 0 && b.Right <= w && b.Bottom <= h)) return false;
    // Every pixel of a rectangle is selected; only a mask needs the scan, and it is no larger than its coverage.
    if (c.All) return FirstOutside(b, w, h, p);
    for (std::int32_t ly = 0; ly < c.H; ++ly) {
        const std::int32_t y = b.Top + ly;
        const bool rowOutside = y < 0 || y >= h;
        for (std::int32_t lx = 0; lx < c.W; ++lx) {
            const std::int32_t x = b.Left + lx;
            // Only selected cells count. A mask whose bounds reach column -1 passes as long as
            // nothing in that column is selected.
            if ((rowOutside || x < 0 || x >= w) && c.At(lx, ly)) {
                p = {x, y};
                return true;
            }
        }
    }
    return false;
}

void CheckImageRegion(const TPixelImage& AImage, const TLocalCoverage& c)
{
    TPoint p;
    if (FirstSelectedOutside(c, AImage.Width(), AImage.Height(), p)) detail::RaisePixelOutsideImage(p.X, p.Y);
}

void CheckMaskRegion(const TMaskLayer& AMask, const TLocalCoverage& c)
{
    TPoint p;
    if (FirstSelectedOutside(c, AMask.Width(), AMask.Height(), p)) detail::RaiseMaskPixelOutside(p.X, p.Y);
}

// Square dilation of a 0/1 field by a Chebyshev radius, clipped to the field: a running window
// count per row, then per column, so the cost does not grow with the radius.
std::vector<std::uint8_t> DilateSquare(const std::vector<std::uint8_t>& ASource, std::int32_t w, std::int32_t h,
                                       std::int32_t r)
{
    // Splits the square into two passes: the row pass spreads each 1 sideways, then the column
    // pass spreads that result up and down. Both w and h must match the size of ASource.
    const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    if (r == 0) return ASource;
    std::vector<std::uint8_t> rows(n);
    for (std::int32_t y = 0; y < h; ++y) {
        const std::uint8_t* src = ASource.data() + Index(0, y, w);
        std::uint8_t* dst = rows.data() + Index(0, y, w);
        std::int32_t count = 0;
        // Fills the window for x = 0, which is columns 0..r cut off at the end of the row.
        for (std::int32_t x = 0; x <= std::min(r, w - 1); ++x) count += src[x];
        for (std::int32_t x = 0; x < w; ++x) {
            dst[x] = count > 0 ? 1 : 0;
            // Moves the window on to x + 1: the column entering on the right is added, the one
            // leaving on the left removed. With r 1, the row 0 0 1 0 0 becomes 0 1 1 1 0.
            if (x + r + 1 < w) count += src[x + r + 1];
            if (x - r >= 0) count -= src[x - r];
        }
    }
    std::vector<std::uint8_t> result(n);
    // At most 2 * 32 + 1 rows are in the window, so a byte holds the count.
    std::vector<std::uint8_t> counts(static_cast<std::size_t>(w), 0);
    // Keeps one count per column and starts with rows 0..r, so the second pass can also run
    // through memory row by row.
    for (std::int32_t y = 0; y <= std::min(r, h - 1); ++y) {
        const std::uint8_t* src = rows.data() + Index(0, y, w);
        for (std::int32_t x = 0; x < w; ++x) counts[static_cast<std::size_t>(x)] += src[x];
    }
    for (std::int32_t y = 0; y < h; ++y) {
        std::uint8_t* dst = result.data() + Index(0, y, w);
        for (std::int32_t x = 0; x < w; ++x) dst[x] = counts[static_cast<std::size_t>(x)] > 0 ? 1 : 0;
        if (y + r + 1 < h) {
            const std::uint8_t* add = rows.data() + Index(0, y + r + 1, w);
            for (std::int32_t x = 0; x < w; ++x) counts[static_cast<std::size_t>(x)] += add[x];
        }
        // Row y - r belongs to the window of y but not to that of y + 1, so it is taken out only
        // after y has been written.
        if (y - r >= 0) {
            const std::uint8_t* sub = rows.data() + Index(0, y - r, w);
            for (std::int32_t x = 0; x < w; ++x) counts[static_cast<std::size_t>(x)] -= sub[x];
        }
    }
    return result;
}

// Out of range margins are adjusted, not refused: -5 becomes 0 and 100 becomes 32.
std::int32_t ClampMargin(std::int32_t AMargin) { return std::clamp(AMargin, 0, MaxAutoMaskMargin); }

// New ring member l takes the old member that ADelta places before it.
template <typename Get, typename Set>
void RollRing(std::span<const std::int32_t> APositions, std::int32_t ADelta, Get AGet, Set ASet)
{
    const std::int64_t n = static_cast<std::int64_t>(APositions.size());
    // A ring of one member would only receive its own value back.
    if (n < 2) return;
    std::vector<std::pair<std::uint8_t, bool>> old;
    old.reserve(APositions.size());
    // The whole ring is read before the first write; otherwise later members would pick up values
    // that were already moved.
    for (const std::int32_t p : APositions) old.push_back(AGet(p));
    for (std::int64_t l = 0; l < n; ++l) {
        // With four members A B C D and a delta of 1, member 0 takes index -1 modulo 4 = 3, and
        // the ring becomes D A B C. Deltas longer than the ring wrap around.
        const auto& v = old[static_cast<std::size_t>(PositiveModulo(l - ADelta, n))];
        ASet(APositions[static_cast<std::size_t>(l)], v.first, v.second);
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------

bool TClipboardBlock::Covers(std::int32_t X, std::int32_t Y) const noexcept
{
    if (X < 0 || Y < 0 || X >= Width || Y >= Height) return false;
    // No coverage array means that the whole rectangle is covered, so callers need not fill one in
    // for a plain block.
    if (CoverageBits.empty()) return true;
    const std::size_t i = Index(X, Y, Width);
    // A cell beyond the end of a short coverage array counts as not covered.
    return i < CoverageBits.size() && CoverageBits[i] != 0;
}

namespace {

bool IsConsistent(const TClipboardBlock& b)
{
    // Negative sizes are refused first, because the casts below would turn them into huge counts.
    if (b.Width < 0 || b.Height < 0) return false;
    const std::size_t n = static_cast<std::size_t>(b.Width) * static_cast<std::size_t>(b.Height);
    return b.Pixels.size() == n && b.MaskBits.size() == n && (b.CoverageBits.empty() || b.CoverageBits.size() == n);
}

// Moves each cell to the place AMap gives it. The map must take the old cells one to one onto the
// new size, since a target used twice would lose a cell and leave another at 0.
template <typename Map>
void Remap(TClipboardBlock& b, std::int32_t newWidth, std::int32_t newHeight, Map AMap)
{
    auto move = [&](std::vector<std::uint8_t>& data) {
        // An empty coverage array stays empty and so keeps its meaning of full coverage.
        if (data.empty()) return;
        std::vector<std::uint8_t> out(data.size());
        for (std::int32_t y = 0; y < b.Height; ++y)
            for (std::int32_t x = 0; x < b.Width; ++x) {
                const TPoint t = AMap(x, y);
                out[Index(t.X, t.Y, newWidth)] = data[Index(x, y, b.Width)];
            }
        data = std::move(out);
    };
    move(b.Pixels);
    move(b.MaskBits);
    move(b.CoverageBits);
    // The size changes last, because the moves above still read the old Width and Height.
    b.Width = newWidth;
    b.Height = newHeight;
}

} // namespace

// A block whose arrays do not match its size is left as it is, since the remapping indexes them
// without further tests.
void TClipboardBlock::Mirror(bool AHorizontal)
{
    if (!IsConsistent(*this)) return;
    const std::int32_t w = Width, h = Height;
    if (AHorizontal)
        Remap(*this, w, h, [w](std::int32_t x, std::int32_t y) { return TPoint{w - 1 - x, y}; });
    else
        Remap(*this, w, h, [h](std::int32_t x, std::int32_t y) { return TPoint{x, h - 1 - y}; });
}

// Width and height change places. In a block 3 wide and 2 high, a clockwise turn takes (0, 0) to
// (1, 0) and (2, 0) to (1, 2), inside the new size of 2 by 3.
void TClipboardBlock::Rotate90(bool AClockwise)
{
    if (!IsConsistent(*this)) return;
    const std::int32_t w = Width, h = Height;
    if (AClockwise)
        Remap(*this, h, w, [h](std::int32_t x, std::int32_t y) { return TPoint{h - 1 - y, x}; });
    else
        Remap(*this, h, w, [w](std::int32_t x, std::int32_t y) { return TPoint{y, w - 1 - x}; });
}

// ---------------------------------------------------------------------------------------------

std::unique_ptr<TClipboardBlock> CopyImageBlock(const TPixelImage& AImage, const TMaskLayer& AMask, const TRect& ARect)
{
    CheckImageRect(AImage, ARect);
    CheckMaskRect(AMask, ARect);
    auto block = std::make_unique<TClipboardBlock>();
    // An empty rectangle gives a block of size zero, not a null pointer.
    if (ARect.IsEmpty()) return block;
    const std::int32_t w = ARect.Width(), h = ARect.Height();
    const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    block->Width = w;
    block->Height = h;
    block->Pixels.resize(n);
    block->MaskBits.resize(n);
    block->CoverageBits.assign(n, 1);
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x) {
            block->Pixels[Index(x, y, w)] = AImage.GetPixel(ARect.Left + x, ARect.Top + y);
            block->MaskBits[Index(x, y, w)] = AMask.GetBit(ARect.Left + x, ARect.Top + y) ? 1 : 0;
        }
    return block;
}

// The block spans the bounds of the region, and cells that are not selected stay 0 in all three
// arrays. An empty region has W and H of 0 and gives an empty block.
std::unique_ptr<TClipboardBlock> CopySelectionBlock(const TPixelImage& AImage, const TMaskLayer& AMask,
                                                    const TSelectionRegion& ARegion)
{
    const TLocalCoverage c(ARegion);
    CheckImageRegion(AImage, c);
    CheckMaskRegion(AMask, c);
    auto block = std::make_unique<TClipboardBlock>();
    const std::size_t n = static_cast<std::size_t>(c.W) * static_cast<std::size_t>(c.H);
    block->Width = static_cast<std::int32_t>(c.W);
    block->Height = static_cast<std::int32_t>(c.H);
    block->Pixels.assign(n, 0);
    block->MaskBits.assign(n, 0);
    block->CoverageBits.assign(n, 0);
    for (std::int32_t y = 0; y < c.H; ++y)
        for (std::int32_t x = 0; x < c.W; ++x) {
            if (!c.At(x, y)) continue;
            const std::size_t i = Index(x, y, c.W);
            block->CoverageBits[i] = 1;
            block->Pixels[i] = AImage.GetPixel(c.Bounds.Left + x, c.Bounds.Top + y);
            block->MaskBits[i] = AMask.GetBit(c.Bounds.Left + x, c.Bounds.Top + y) ? 1 : 0;
        }
    return block;
}

// Clearing sets the pixel value to 0 and also takes the mask bit away, so the two layers stay in
// step.
void ClearImageRect(TPixelImage& AImage, TMaskLayer& AMask, const TRect& ARect)
{
    CheckImageRect(AImage, ARect);
    CheckMaskRect(AMask, ARect);
    for (std::int32_t y = ARect.Top; y < ARect.Bottom; ++y)
        for (std::int32_t x = ARect.Left; x < ARect.Right; ++x) {
            AImage.SetPixel(x, y, 0);
            AMask.SetBit(x, y, false);
        }
}

void ClearImageSelection(TPixelImage& AImage, TMaskLayer& AMask, const TSelectionRegion& ARegion)
{
    const TLocalCoverage c(ARegion);
    CheckImageRegion(AImage, c);
    CheckMaskRegion(AMask, c);
    for (std::int32_t y = 0; y < c.H; ++y)
        for (std::int32_t x = 0; x < c.W; ++x)
            if (c.At(x, y)) {
                AImage.SetPixel(c.Bounds.Left + x, c.Bounds.Top + y, 0);
                AMask.SetBit(c.Bounds.Left + x, c.Bounds.Top + y, false);
            }
}

// Unlike ClearImageRect this leaves the pixels alone, and the rectangle is tested against the
// mask's size only.
void ClearMaskRect(TMaskLayer& AMask, const TRect& ARect)
{
    CheckMaskRect(AMask, ARect);
    for (std::int32_t y = ARect.Top; y < ARect.Bottom; ++y)
        for (std::int32_t x = ARect.Left; x < ARect.Right; ++x) AMask.SetBit(x, y, false);
}

void ClearMaskSelection(TMaskLayer& AMask, const TSelectionRegion& ARegion)
{
    const TLocalCoverage c(ARegion);
    CheckMaskRegion(AMask, c);
    for (std::int32_t y = 0; y < c.H; ++y)
        for (std::int32_t x = 0; x < c.W; ++x)
            if (c.At(x, y)) AMask.SetBit(c.Bounds.Left + x, c.Bounds.Top + y, false);
}

void PasteImageBlock(TPixelImage& AImage, TMaskLayer& AMask, const TClipboardBlock* ABlock, std::int32_t ALeft,
                     std::int32_t ATop, std::int32_t ATransparentPixel)
{
    if (ABlock == nullptr || ABlock->Width <= 0 || ABlock->Height <= 0) return;
    const TClipboardBlock& b = *ABlock;
    // The part of the block that lands on the picture, in picture pixels.
    const std::int64_t left = std::max<std::int64_t>(ALeft, 0);
    const std::int64_t top = std::max<std::int64_t>(ATop, 0);
    // The sum is made in 64 bits, so a block placed near the 32-bit limit does not wrap. A block
    // 10 wide at ALeft -3 on a picture 100 wide gives left 0 and right 7.
    const std::int64_t right = std::min<std::int64_t>(std::int64_t(ALeft) + b.Width, AImage.Width());
    const std::int64_t bottom = std::min<std::int64_t>(std::int64_t(ATop) + b.Height, AImage.Height());
    if (left >= right || top >= bottom) return;
    // The clipping used the picture's size, so the mask is tested separately before anything is
    // written.
    CheckMaskRect(AMask, TRect{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                               static_cast<std::int32_t>(right), static_cast<std::int32_t>(bottom)});
    const bool maskOnly = b.Content == TClipboardBlockContent::cbcMaskOnly;
    for (std::int64_t ty = top; ty < bottom; ++ty) {
        // Back to block coordinates: with ALeft -3, picture column 0 reads block column 3.
        const auto y = static_cast<std::int32_t>(ty - ATop);
        for (std::int64_t tx = left; tx < right; ++tx) {
            const auto x = static_cast<std::int32_t>(tx - ALeft);
            if (!b.Covers(x, y)) continue;
            const std::size_t i = Index(x, y, b.Width);
            // A block whose arrays are short holds nothing for the missing cells.
            if (i >= b.MaskBits.size()) continue;
            const bool bit = b.MaskBits[i] != 0;
            // A mask-only block sets or clears mask bits and never reaches the pixel code, so the
            // transparent value has no effect on it.
            if (maskOnly) {
                AMask.SetBit(static_cast<std::int32_t>(tx), static_cast<std::int32_t>(ty), bit);
                continue;
            }
            if (i >= b.Pixels.size()) continue;
            const std::uint8_t pixel = b.Pixels[i];
            // A transparent cell leaves both the pixel and the mask bit beneath it untouched. A
            // negative value switches this off, and pixel 0 is then pasted like the others.
            if (ATransparentPixel >= 0 && pixel == ATransparentPixel) continue;
            AImage.SetPixel(static_cast<std::int32_t>(tx), static_cast<std::int32_t>(ty), pixel);
            AMask.SetBit(static_cast<std::int32_t>(tx), static_cast<std::int32_t>(ty), bit);
        }
    }
}

void MirrorImageRect(TPixelImage& AImage, TMaskLayer& AMask, const TRect& ARect, bool AHorizontal)
{
    CheckImageRect(AImage, ARect);
    CheckMaskRect(AMask, ARect);
    if (ARect.IsEmpty()) return;
    // Exchanges pixel and mask bit of two places together; the first place is saved before it is
    // overwritten.
    auto swap = [&](std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
        const std::uint8_t p = AImage.GetPixel(x0, y0);
        const bool m = AMask.GetBit(x0, y0);
        AImage.SetPixel(x0, y0, AImage.GetPixel(x1, y1));
        AMask.SetBit(x0, y0, AMask.GetBit(x1, y1));
        AImage.SetPixel(x1, y1, p);
        AMask.SetBit(x1, y1, m);
    };
    // Pairs are taken from the edges inwards and only up to half the size, as going on would swap
    // them back. At width 5, columns 0 and 4 and columns 1 and 3 change places, and column 2
    // stays.
    if (AHorizontal) {
        for (std::int32_t y = ARect.Top; y < ARect.Bottom; ++y)
            for (std::int32_t k = 0; k < ARect.Width() / 2; ++k) swap(ARect.Left + k, y, ARect.Right - 1 - k, y);
    } else {
        for (std::int32_t k = 0; k < ARect.Height() / 2; ++k)
            for (std::int32_t x = ARect.Left; x < ARect.Right; ++x) swap(x, ARect.Top + k, x, ARect.Bottom - 1 - k);
    }
}

void RollImageRect(TPixelImage& AImage, TMaskLayer& AMask, const TRect& ARect, std::int32_t ADeltaX,
                   std::int32_t ADeltaY)
{
    CheckImageRect(AImage, ARect);
    CheckMaskRect(AMask, ARect);
    if (ARect.IsEmpty()) return;
    const std::int32_t w = ARect.Width(), h = ARect.Height();
    // The reads below come from this copy, since wrapped sources may already have been overwritten
    // in the picture.
    const auto block = CopyImageBlock(AImage, AMask, ARect);
    for (std::int32_t y = 0; y < h; ++y) {
        // Looks up where each target cell comes from: at height 4 with a delta of 1, row 0 takes
        // row 3. Positive deltas therefore move the content down and to the right, and what leaves
        // one edge returns at the other.
        const auto sy = static_cast<std::int32_t>(PositiveModulo(std::int64_t(y) - ADeltaY, h));
        for (std::int32_t x = 0; x < w; ++x) {
            const auto sx = static_cast<std::int32_t>(PositiveModulo(std::int64_t(x) - ADeltaX, w));
            AImage.SetPixel(ARect.Left + x, ARect.Top + y, block->Pixels[Index(sx, sy, w)]);
            AMask.SetBit(ARect.Left + x, ARect.Top + y, block->MaskBits[Index(sx, sy, w)] != 0);
        }
    }
}

void RotateImageRect(TPixelImage& AImage, TMaskLayer& AMask, const TRect& ARect, bool AClockwise, bool AResizeImage,
                     TRect& AResultRect)
{
    // Set before the checks, so the caller has the source rectangle when there is nothing to turn
    // or a check raises.
    AResultRect = ARect;
    const std::int32_t w = ARect.Width(), h = ARect.Height();
    if (w <= 0 || h <= 0) return;
    CheckImageRect(AImage, ARect);
    CheckMaskRect(AMask, ARect);
    // Source (x, y) relative to the rectangle goes to (h - 1 - y, x) or (y, w - 1 - x) relative to the target.
    auto target = [&](std::int32_t x, std::int32_t y) {
        return AClockwise ? TPoint{h - 1 - y, x} : TPoint{y, w - 1 - x};
    };
    // The copy must be taken before the resize or the clearing below, both of which change the
    // source.
    const auto block = CopyImageBlock(AImage, AMask, ARect);

    if (AResizeImage) {
        // The block has exactly h by w cells, the size asked for here, so the writes below replace
        // the old content completely and nothing from outside ARect is kept.
        AImage.Resize(h, w, true);
        AMask.Resize(h, w, true);
        AResultRect = TRect{0, 0, AImage.Width(), AImage.Height()};
        for (std::int32_t y = 0; y < h; ++y)
            for (std::int32_t x = 0; x < w; ++x) {
                const TPoint t = target(x, y);
                AImage.SetPixel(t.X, t.Y, block->Pixels[Index(x, y, w)]);
                AMask.SetBit(t.X, t.Y, block->MaskBits[Index(x, y, w)] != 0);
            }
        return;
    }

    // The top left corner stays in place: a 3 by 2 rectangle at (4, 5) becomes 2 by 3 at (4, 5).
    const TRect result{ARect.Left, ARect.Top, static_cast<std::int32_t>(std::int64_t(ARect.Left) + h),
                       static_cast<std::int32_t>(std::int64_t(ARect.Top) + w)};
    // A turned block that does not fit raises at the first write outside, before anything changed.
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x) {
            const TPoint t = target(x, y);
            const std::int64_t tx = std::int64_t(ARect.Left) + t.X, ty = std::int64_t(ARect.Top) + t.Y;
            // Only the right and bottom limits need testing, as the source rectangle has passed
            // its check and the target offsets are not negative.
            if (tx >= AImage.Width() || ty >= AImage.Height())
                detail::RaisePixelOutsideImage(static_cast<std::int32_t>(tx), static_cast<std::int32_t>(ty));
        }
    // The mask has to accept the new rectangle too, and this must be known before the clearing
    // starts.
    CheckMaskRect(AMask, result);
    AResultRect = result;
    // Only the old rectangle needs clearing: every pixel of the new one is written below.
    // Pixels in neither rectangle are left alone.
    ClearImageRect(AImage, AMask, ARect);
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x) {
            const TPoint t = target(x, y);
            AImage.SetPixel(ARect.Left + t.X, ARect.Top + t.Y, block->Pixels[Index(x, y, w)]);
            AMask.SetBit(ARect.Left + t.X, ARect.Top + t.Y, block->MaskBits[Index(x, y, w)] != 0);
        }
}

// The selected pixels of a row form a ring, and values move from member to member across the gaps,
// which stay untouched. With columns 2, 3 and 7 selected and a delta of 1, the value at 2 goes to
// 3, 3 to 7 and 7 to 2.
void RollSelection(TPixelImage& AImage, TMaskLayer& AMask, const TSelectionRegion& ARegion, std::int32_t ADeltaX,
                   std::int32_t ADeltaY)
{
    if (ARegion.IsEmpty()) return;
    const TLocalCoverage c(ARegion);
    CheckImageRegion(AImage, c);
    CheckMaskRegion(AMask, c);
    const std::int32_t left = c.Bounds.Left, top = c.Bounds.Top;
    std::vector<std::int32_t> ring;
    if (ADeltaX != 0) {
        for (std::int32_t y = 0; y < c.H; ++y) {
            ring.clear();
            for (std::int32_t x = 0; x < c.W; ++x)
                if (c.At(x, y)) ring.push_back(left + x);
            const std::int32_t py = top + y;
            RollRing(
                ring, ADeltaX, [&](std::int32_t px) { return std::pair{AImage.GetPixel(px, py), AMask.GetBit(px, py)}; },
                [&](std::int32_t px, std::uint8_t p, bool m) {
                    AImage.SetPixel(px, py, p);
                    AMask.SetBit(px, py, m);
                });
        }
    }
    // The column pass works on the result of the row pass. In a selection of irregular shape the
    // order matters, because rows and columns form rings of different lengths.
    if (ADeltaY != 0) {
        for (std::int32_t x = 0; x < c.W; ++x) {
            ring.clear();
            for (std::int32_t y = 0; y < c.H; ++y)
                if (c.At(x, y)) ring.push_back(top + y);
            const std::int32_t px = left + x;
            RollRing(
                ring, ADeltaY, [&](std::int32_t py) { return std::pair{AImage.GetPixel(px, py), AMask.GetBit(px, py)}; },
                [&](std::int32_t py, std::uint8_t p, bool m) {
                    AImage.SetPixel(px, py, p);
                    AMask.SetBit(px, py, m);
                });
        }
    }
}

// Flips mask bits in place. Each bit depends on its own old value alone, so no copy is needed.
void InvertMaskRect(TMaskLayer& AMask, const TRect& ARect)
{
    CheckMaskRect(AMask, ARect);
    for (std::int32_t y = ARect.Top; y < ARect.Bottom; ++y)
        for (std::int32_t x = ARect.Left; x < ARect.Right; ++x) AMask.SetBit(x, y, !AMask.GetBit(x, y));
}

void InvertMaskSelection(TMaskLayer& AMask, const TSelectionRegion& ARegion)
{
    const TLocalCoverage c(ARegion);
    CheckMaskRegion(AMask, c);
    for (std::int32_t y = 0; y < c.H; ++y)
        for (std::int32_t x = 0; x < c.W; ++x) {
            // Cells inside the bounds but outside the selection keep their mask bit.
            if (!c.At(x, y)) continue;
            const std::int32_t px = c.Bounds.Left + x, py = c.Bounds.Top + y;
            AMask.SetBit(px, py, !AMask.GetBit(px, py));
        }
}

// Marks the nonzero pixels, widens the marks by the margin and writes the result over the mask.
// With margin 1, a lone pixel away from the edges yields a 3 by 3 square.
void AutoMaskRect(const TPixelImage& AImage, TMaskLayer& AMask, const TRect& ARect, std::int32_t AMargin)
{
    const std::int32_t margin = ClampMargin(AMargin);
    if (ARect.IsEmpty()) return;
    CheckImageRect(AImage, ARect);
    CheckMaskRect(AMask, ARect);
    const std::int32_t w = ARect.Width(), h = ARect.Height();
    const auto pixels = AImage.PixelData();
    // The field covers just the rectangle, so pixels outside it add no marks, and the widening
    // stops at its edges.
    std::vector<std::uint8_t> source(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (std::int32_t y = 0; y < h; ++y) {
        const std::uint8_t* row = pixels.data() + Index(ARect.Left, ARect.Top + y, AImage.Width());
        for (std::int32_t x = 0; x < w; ++x) source[Index(x, y, w)] = row[x] != 0 ? 1 : 0;
    }
    const auto marked = DilateSquare(source, w, h, margin);
    for (std::int32_t y = 0; y < h; ++y) {
        const std::int32_t base = ARect.Left + (ARect.Top + y) * AMask.Width();
        // Both values are written: a bit that was set before is cleared when no nonzero pixel lies
        // within the margin.
        for (std::int32_t x = 0; x < w; ++x) AMask.SetBitByIndex(base + x, marked[Index(x, y, w)] != 0);
    }
}

// Works like AutoMaskRect, except that only selected pixels start a mark and only selected cells
// are written.
void AutoMaskSelection(const TPixelImage& AImage, TMaskLayer& AMask, const TSelectionRegion& ARegion,
                       std::int32_t AMargin)
{
    const std::int32_t margin = ClampMargin(AMargin);
    if (ARegion.IsEmpty()) return;
    const TLocalCoverage c(ARegion);
    CheckImageRegion(AImage, c);
    CheckMaskRegion(AMask, c);
    std::vector<std::uint8_t> source(static_cast<std::size_t>(c.W) * static_cast<std::size_t>(c.H));
    for (std::int32_t y = 0; y < c.H; ++y)
        for (std::int32_t x = 0; x < c.W; ++x)
            source[Index(x, y, c.W)] =
                c.At(x, y) && AImage.GetPixel(c.Bounds.Left + x, c.Bounds.Top + y) != 0 ? 1 : 0;
    // The widening runs over the full bounds, so a mark can reach across an unselected gap to a
    // selected cell on the far side.
    const auto marked =
        DilateSquare(source, static_cast<std::int32_t>(c.W), static_cast<std::int32_t>(c.H), margin);
    for (std::int32_t y = 0; y < c.H; ++y)
        for (std::int32_t x = 0; x < c.W; ++x)
            if (c.At(x, y)) AMask.SetBit(c.Bounds.Left + x, c.Bounds.Top + y, marked[Index(x, y, c.W)] != 0);
}

// Uses the old pixel value as an index into the map, and values beyond its end stay as they are.
// The map 0, 2, 1 exchanges colours 1 and 2 and leaves 3 alone.
void RemapRectColors(TPixelImage& AImage, const TRect& ARect, std::span<const std::uint8_t> AMap)
{
    if (AMap.empty()) return;
    CheckImageRect(AImage, ARect);
    for (std::int32_t y = ARect.Top; y < ARect.Bottom; ++y)
        for (std::int32_t x = ARect.Left; x < ARect.Right; ++x) {
            const std::uint8_t v = AImage.GetPixel(x, y);
            // Each pixel is looked up once from its old value, so an exchange of two colours does
            // not run on into a second replacement.
            if (v < AMap.size()) AImage.SetPixel(x, y, AMap[v]);
        }
}

void RemapSelectionColors(TPixelImage& AImage, const TSelectionRegion& ARegion, std::span<const std::uint8_t> AMap)
{
    // An empty map returns before the region is tested, so in that case a region reaching outside
    // does not raise.
    if (AMap.empty()) return;
    const TLocalCoverage c(ARegion);
    CheckImageRegion(AImage, c);
    for (std::int32_t y = 0; y < c.H; ++y)
        for (std::int32_t x = 0; x < c.W; ++x) {
            if (!c.At(x, y)) continue;
            const std::int32_t px = c.Bounds.Left + x, py = c.Bounds.Top + y;
            const std::uint8_t v = AImage.GetPixel(px, py);
            if (v < AMap.size()) AImage.SetPixel(px, py, AMap[v]);
        }
}

} // namespace orvik
