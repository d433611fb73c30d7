/*
 * Turns drawn points into a contour, a contour into a mask region, and merges regions. Points are
 * appended either pixel by pixel, with straight runs collapsed, or as bare vertices. The polygon
 * fill plots the closed edges into a TScalpelRasterWriter, floods the outside from a surrounding
 * frame and selects what the flood did not reach. Colour selection works on a whole indexed
 * picture instead, and CombineSelectionRegions joins a new shape with an earlier selection.
 */
#include "model/ScalpelSelection.h"

#include "model/DrawingTools.h"
#include "platform/AppText.h"
#include "platform/Errors.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <limits>

namespace orvik {

namespace {

// Room for the largest picture with its one-pixel frame.
constexpr std::int64_t MaxWorkPixels = std::int64_t(1) << 29;
// Keeps the frame around the contour inside the coordinate range.
constexpr std::int32_t MaxCoordinate = std::int32_t(1) << 30;

// An inverted or empty rectangle counts as 0. Each side is widened before the subtraction, which
// could overflow 32 bits.
std::int64_t Area(const TRect& r)
{
    if (r.Left >= r.Right || r.Top >= r.Bottom) return 0;
    return (std::int64_t(r.Right) - r.Left) * (std::int64_t(r.Bottom) - r.Top);
}

// Rectangles that do not overlap give inverted or zero-width sides, which Area reports as 0.
TRect Intersect(const TRect& a, const TRect& b)
{
    return TRect{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
                 std::min(a.Bottom, b.Bottom)};
}

int Sign(std::int64_t v) { return (v > 0) - (v < 0); }

// Drops a repeat of the last point and lets a step in the same direction extend the last run.
void CollapsingAppend(TScalpelContour& AContour, const TPoint& APoint)
{
    if (!AContour.empty() && AContour.back() == APoint) return;
    const std::size_t n = AContour.size();
    if (n >= 2) {
        const TPoint& last = AContour[n - 1];
        const TPoint& before = AContour[n - 2];
        // With (0,0), (3,0) in the contour, (4,0) replaces (3,0) while (4,1) is appended.
        // Comparing signs is enough for single-pixel steps; for points farther apart equal signs
        // do not mean equal slope, as a step of (10,3) followed by (1,1) would be merged too.
        if (Sign(std::int64_t(APoint.X) - last.X) == Sign(std::int64_t(last.X) - before.X) &&
            Sign(std::int64_t(APoint.Y) - last.Y) == Sign(std::int64_t(last.Y) - before.Y)) {
            AContour.back() = APoint;
            return;
        }
    }
    AContour.push_back(APoint);
}

// A mask region over ABounds of the pixels the test accepts.
template <typename Test>
TSelectionRegion MaskOf(const TRect& ABounds, Test ATest)
{
    const std::int64_t w = std::int64_t(ABounds.Right) - ABounds.Left;
    // One byte per pixel, row by row from the top left corner of ABounds; an empty ABounds gives
    // no bytes and no calls of the test.
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(Area(ABounds)), 0);
    for (std::int32_t y = ABounds.Top; y < ABounds.Bottom; ++y)
        for (std::int32_t x = ABounds.Left; x < ABounds.Right; ++x)
            if (ATest(x, y)) bits[static_cast<std::size_t>((y - ABounds.Top) * w + (x - ABounds.Left))] = 1;
    return TSelectionRegion::Mask(ABounds, bits);
}

} // namespace

TScalpelRasterWriter::TScalpelRasterWriter(const TRect& ABounds) : FBounds(ABounds)
{
    const std::int64_t area = Area(ABounds);
    // Refused before the allocation, so a huge contour ends in a message and not in a request for
    // that much memory. Exactly 2^29 pixels still pass.
    if (area > MaxWorkPixels) throw EArgumentException(AppMessageText("Obszar konturu zaznaczenia jest za duzy."));
    FBits.assign(static_cast<std::size_t>(area), 0);
}

void TScalpelRasterWriter::SelectPixel(std::int32_t X, std::int32_t Y)
{
    if (X < FBounds.Left || X >= FBounds.Right || Y < FBounds.Top || Y >= FBounds.Bottom) return;
    // The offset is computed in 64 bits from the bounds' own corner, which may be negative: with
    // bounds {-1, -1, 4, 4} the pixel (0, 1) lands at 2 * 5 + 1 = 11.
    FBits[static_cast<std::size_t>((std::int64_t(Y) - FBounds.Top) * (std::int64_t(FBounds.Right) - FBounds.Left) +
                                   (X - FBounds.Left))] = 1;
}

bool TScalpelRasterWriter::IsSelected(std::int32_t X, std::int32_t Y) const
{
    if (X < FBounds.Left || X >= FBounds.Right || Y < FBounds.Top || Y >= FBounds.Bottom) return false;
    return FBits[static_cast<std::size_t>((std::int64_t(Y) - FBounds.Top) *
                                              (std::int64_t(FBounds.Right) - FBounds.Left) +
                                          (X - FBounds.Left))] != 0;
}

void AddScalpelPointInterpolated(TScalpelContour& AContour, const TPoint& APoint)
{
    if (AContour.empty()) {
        AContour.push_back(APoint);
        return;
    }
    // A copy, because the appends below may reallocate the vector or overwrite its last point.
    const TPoint start = AContour.back();
    bool first = true;
    RasterizeLine(start.X, start.Y, APoint.X, APoint.Y, [&](std::int32_t x, std::int32_t y) {
        if (first) {
            first = false; // the start is the contour's last point already
            return;
        }
        CollapsingAppend(AContour, TPoint{x, y});
    });
}

void AppendScalpelVertex(TScalpelContour& AContour, const TPoint& APoint)
{
    // Just a direct repeat is dropped; a contour that returns to an earlier vertex keeps both.
    if (AContour.empty() || !(AContour.back() == APoint)) AContour.push_back(APoint);
}

bool DeleteScalpelVertex(TScalpelContour& AContour, std::int32_t AIndex)
{
    if (AIndex < 0 || static_cast<std::size_t>(AIndex) >= AContour.size()) return false;
    // Later vertices move down by one index, so indices held by a caller shift as well.
    AContour.erase(AContour.begin() + AIndex);
    return true;
}

TRect ScalpelPathBounds(std::span<const TPoint> AContour)
{
    if (AContour.empty()) return TRect{};
    // Starts as an inclusive box around the first point; the far edges move out by one at the end,
    // so the single point (5, 7) gives {5, 7, 6, 8}.
    TRect r{AContour[0].X, AContour[0].Y, AContour[0].X, AContour[0].Y};
    for (const TPoint& p : AContour) {
        r.Left = std::min(r.Left, p.X);
        r.Top = std::min(r.Top, p.Y);
        r.Right = std::max(r.Right, p.X);
        r.Bottom = std::max(r.Bottom, p.Y);
    }
    // Saturated, so a point at the very end of the range cannot wrap the edge around.
    if (r.Right < std::numeric_limits<std::int32_t>::max()) ++r.Right;
    if (r.Bottom < std::numeric_limits<std::int32_t>::max()) ++r.Bottom;
    return r;
}

void RasterizeScalpelPolygon(std::span<const TPoint> AContour, const TRect& AImageRect, TSelectionRegion& ARegion)
{
    // Cleared first, so the region is also empty after an early return or a refused contour.
    ARegion.Clear();
    if (AContour.size() <= 2 || AImageRect.Width() <= 0 || AImageRect.Height() <= 0) return;
    for (const TPoint& p : AContour)
        if (std::abs(p.X) > MaxCoordinate || std::abs(p.Y) > MaxCoordinate)
            throw EArgumentException(AppMessageText("Obszar konturu zaznaczenia jest za duzy."));
    const TRect bounds = ScalpelPathBounds(AContour);
    // Only the result is cut to the picture. The edges and the flood use the whole contour, since
    // a loop that runs off the picture must stay closed to hold the flood out.
    const TRect result = Intersect(bounds, AImageRect);
    if (Area(result) == 0) return;

    // Every edge pixel lies within the contour's bounds, so the frame one pixel around them is all
    // outside and connects to everything outside farther away: flooding from that frame gives the
    // same answer as flooding a work area that also spans the picture.
    const TRect work{bounds.Left - 1, bounds.Top - 1, bounds.Right + 1, bounds.Bottom + 1};
    TScalpelRasterWriter edges(work);
    const std::size_t n = AContour.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Pairs each point with its predecessor; for i = 0 and n = 3 this is index 2, which draws
        // the closing edge.
        const TPoint& from = AContour[(i + n - 1) % n];
        const TPoint& to = AContour[i];
        RasterizeLine(from.X, from.Y, to.X, to.Y, [&](std::int32_t x, std::int32_t y) { edges.SelectPixel(x, y); });
    }

    const std::int64_t w = work.Width(), h = work.Height();
    std::vector<std::uint8_t> outside(static_cast<std::size_t>(w * h), 0);
    std::deque<std::int64_t> queue;
    // Takes coordinates relative to work and ignores those outside it, edge pixels and pixels
    // already marked. The flood moves in four directions, so an edge whose pixels touch at corners
    // still holds it back.
    auto take = [&](std::int64_t lx, std::int64_t ly) {
        if (lx < 0 || ly < 0 || lx >= w || ly >= h) return;
        const std::size_t i = static_cast<std::size_t>(ly * w + lx);
        if (outside[i] != 0 || edges.IsSelected(static_cast<std::int32_t>(work.Left + lx),
                                                 static_cast<std::int32_t>(work.Top + ly)))
            return;
        outside[i] = 1;
        queue.push_back(ly * w + lx);
    };
    // These four loops seed the whole frame; the columns skip the corners the rows have taken.
    for (std::int64_t x = 0; x < w; ++x) take(x, 0);
    for (std::int64_t x = 0; x < w; ++x) take(x, h - 1);
    for (std::int64_t y = 1; y < h - 1; ++y) take(0, y);
    for (std::int64_t y = 1; y < h - 1; ++y) take(w - 1, y);
    while (!queue.empty()) {
        const std::int64_t i = queue.front();
        queue.pop_front();
        const std::int64_t x = i % w, y = i / w;
        take(x - 1, y);
        take(x + 1, y);
        take(x, y - 1);
        take(x, y + 1);
    }

    // The result lies within the contour's bounds and so within work, which keeps the index into
    // outside in range.
    ARegion = MaskOf(result, [&](std::int32_t x, std::int32_t y) {
        return edges.IsSelected(x, y) ||
               outside[static_cast<std::size_t>((std::int64_t(y) - work.Top) * w + (x - work.Left))] == 0;
    });
}

void SelectByColorIndex(std::span<const std::uint8_t> APixels, std::int32_t AWidth, std::int32_t AHeight,
                        const TPoint& APoint, bool AContiguous, TSelectionRegion& ARegion)
{
    // A picture size that does not match the pixel count, or a point outside the picture, leaves
    // the region empty.
    ARegion.Clear();
    if (AWidth < 1 || AHeight < 1 || static_cast<std::int64_t>(APixels.size()) != std::int64_t(AWidth) * AHeight)
        return;
    if (APoint.X < 0 || APoint.Y < 0 || APoint.X >= AWidth || APoint.Y >= AHeight) return;
    const std::size_t w = static_cast<std::size_t>(AWidth);
    const std::uint8_t target = APixels[static_cast<std::size_t>(APoint.Y) * w + static_cast<std::size_t>(APoint.X)];
    std::vector<std::uint8_t> bits(APixels.size(), 0);
    if (!AContiguous) {
        for (std::size_t i = 0; i < APixels.size(); ++i) bits[i] = APixels[i] == target ? 1 : 0;
    } else {
        std::deque<std::size_t> queue;
        auto take = [&](std::size_t i) {
            // The result bits double as the visited marks, so no pixel is queued twice.
            if (bits[i] != 0 || APixels[i] != target) return;
            bits[i] = 1;
            queue.push_back(i);
        };
        take(static_cast<std::size_t>(APoint.Y) * w + static_cast<std::size_t>(APoint.X));
        while (!queue.empty()) {
            const std::size_t i = queue.front();
            queue.pop_front();
            const std::size_t x = i % w;
            // The column tests stop the flood from wrapping between rows: with a width of 8, index
            // 8 starts row 1 and index 7 ends row 0.
            if (x > 0) take(i - 1);
            if (x + 1 < w) take(i + 1);
            if (i >= w) take(i - w);
            if (i + w < APixels.size()) take(i + w);
        }
    }
    // The mask spans the whole picture even when the area found is small.
    ARegion.SetMask(TRect{0, 0, AWidth, AHeight}, bits);
}

void CombineSelectionRegions(const TSelectionRegion& APrevious, const TSelectionRegion& AShape,
                             TScalpelSelectionOperation AOperation, TSelectionRegion& AResult)
{
    using enum TScalpelSelectionOperation;
    // Built in a local, since the mask tests below still read the inputs while AResult may be one
    // of them.
    TSelectionRegion combined;
    // An empty shape keeps the previous selection under every operation, ssoReplace included.
    if (AShape.IsEmpty()) {
        combined = APrevious.Clone();
    } else if (AOperation == ssoReplace) {
        combined = AShape.Clone();
    } else if (APrevious.IsEmpty()) {
        // Subtracting from an empty selection leaves it empty.
        if (AOperation == ssoAdd) combined = AShape.Clone();
    } else if (AOperation == ssoAdd) {
        const TRect& a = APrevious.Bounds();
        const TRect& b = AShape.Bounds();
        // The smallest box around both inputs; pixels in the gap between them belong to neither
        // and stay 0.
        const TRect bounds{std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
                           std::max(a.Bottom, b.Bottom)};
        combined = MaskOf(bounds, [&](std::int32_t x, std::int32_t y) {
            return APrevious.Contains(x, y) || AShape.Contains(x, y);
        });
    } else {
        // Subtracting can only remove pixels, so the previous bounds are large enough.
        combined = MaskOf(APrevious.Bounds(), [&](std::int32_t x, std::int32_t y) {
            return APrevious.Contains(x, y) && !AShape.Contains(x, y);
        });
    }
    AResult = std::move(combined);
}

} // namespace orvik
