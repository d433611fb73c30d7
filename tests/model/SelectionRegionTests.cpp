/*
 * Checks selection regions built as rectangles or masks, then read back through kind, bounds,
 * count and coverage. CoverageOf looks at the stored mask bits, while CoveredOverBounds asks pixel
 * by pixel, so storage and lookup are tested separately. Bounds are half-open: the left and top
 * edges belong to the region, the right and bottom ones do not. Input that selects nothing has to
 * end in one empty form with default bounds, which ExpectEmpty checks in full.
 */
#include "model/SelectionRegion.h"

#include "platform/Errors.h"

#include <gtest/gtest.h>

namespace orvik {
namespace {

using enum TSelectionRegionKind;
using Bytes = std::vector<std::uint8_t>;

// A rectangle gives an empty vector here, because it is described by its bounds alone and holds no
// bits.
Bytes CoverageOf(const TSelectionRegion& r) { return Bytes(r.CoverageBits().begin(), r.CoverageBits().end()); }

// Whether each pixel of the bounds is selected, row by row, whatever the kind of region.
Bytes CoveredOverBounds(const TSelectionRegion& r)
{
    Bytes covered;
    for (std::int32_t y = 0; y < r.Bounds().Height(); ++y)
        for (std::int32_t x = 0; x < r.Bounds().Width(); ++x) covered.push_back(r.CoverageAtLocal(x, y) ? 1 : 0);
    return covered;
}

void ExpectEmpty(const TSelectionRegion& r)
{
    EXPECT_TRUE(r.IsEmpty());
    EXPECT_EQ(r.Bounds(), TRect{});
    EXPECT_EQ(r.SelectedCount(), 0);
    EXPECT_TRUE(r.CoverageBits().empty());
}

TEST(SelectionRegion, Rectangles)
{
    // A zero width and a right edge left of the left one both give the empty region; reversed
    // edges are not swapped.
    ExpectEmpty(TSelectionRegion::Rectangle({5, 5, 5, 9}));
    ExpectEmpty(TSelectionRegion::Rectangle({6, 5, 2, 3}));

    const auto r = TSelectionRegion::Rectangle({2, 3, 6, 5});
    EXPECT_EQ(r.Kind(), srkRectangle);
    EXPECT_EQ(r.SelectedCount(), 8);
    struct Probe { std::int32_t X, Y; bool Inside; };
    // For {2, 3, 6, 5} the last pixel inside is (5, 4); x = 6 and y = 5 are the first ones
    // outside.
    const Probe probes[] = {{5, 4, true}, {2, 3, true}, {6, 4, false}, {5, 5, false}, {1, 3, false}, {2, 2, false}};
    for (const auto& p : probes) EXPECT_EQ(r.Contains(p.X, p.Y), p.Inside) << p.X << "," << p.Y;
    EXPECT_EQ(CoveredOverBounds(r), Bytes(8, 1));
}

TEST(SelectionRegion, MasksAreTrimmedToTheirSelectedPixels)
{
    struct Case { const char* Name; TRect Bounds; Bytes Data; TSelectionRegionKind Kind; TRect Trimmed; Bytes Coverage; };
    // In the diagonal case local pixels (1, 1) and (2, 2) become (11, 11) and (12, 12), so the
    // bounds shrink to {11, 11, 13, 13}. Other non-zero bytes, such as 7, are stored as 1, which
    // keeps the count below valid.
    const Case cases[] = {
        {"diagonal", {10, 10, 14, 13}, {0, 0, 0, 0, /**/ 0, 1, 0, 0, /**/ 0, 0, 1, 0}, srkMask, {11, 11, 13, 13}, {1, 0, 0, 1}},
        {"any non-zero byte", {0, 0, 3, 1}, {0, 7, 0}, srkMask, {1, 0, 2, 1}, {1}},
        {"full mask stays a mask", {-2, -1, 0, 1}, {1, 1, 1, 1}, srkMask, {-2, -1, 0, 1}, {1, 1, 1, 1}},
        {"corners", {0, 0, 3, 3}, {1, 0, 0, 0, 0, 0, 0, 0, 1}, srkMask, {0, 0, 3, 3}, {1, 0, 0, 0, 0, 0, 0, 0, 1}},
        {"nothing selected", {0, 0, 2, 2}, {0, 0, 0, 0}, srkEmpty, {}, {}},
        {"empty bounds, data not examined", {4, 4, 4, 8}, {1, 1, 1}, srkEmpty, {}, {}},
    };
    for (const auto& c : cases) {
        const auto r = TSelectionRegion::Mask(c.Bounds, c.Data);
        EXPECT_EQ(r.Kind(), c.Kind) << c.Name;
        EXPECT_EQ(r.Bounds(), c.Trimmed) << c.Name;
        EXPECT_EQ(CoverageOf(r), c.Coverage) << c.Name;
        EXPECT_EQ(r.SelectedCount(), static_cast<std::int32_t>(std::count(c.Coverage.begin(), c.Coverage.end(), 1)))
            << c.Name;
    }

    const auto r = TSelectionRegion::Mask({10, 10, 14, 13}, cases[0].Data);
    EXPECT_TRUE(r.Contains(11, 11));
    EXPECT_FALSE(r.Contains(12, 11));
    EXPECT_TRUE(r.Contains(12, 12));
    EXPECT_FALSE(r.Contains(13, 12));
}

TEST(SelectionRegion, MaskOfTheWrongSizeIsRefusedAfterClearing)
{
    // Starting from a filled region shows that the refused mask also removes the old selection:
    // 2x2 needs four bytes and gets three.
    auto r = TSelectionRegion::Rectangle({0, 0, 4, 4});
    try {
        r.SetMask({0, 0, 2, 2}, Bytes{1, 1, 1});
        ADD_FAILURE() << "no error";
    } catch (const EArgumentException& e) {
        EXPECT_EQ(e.Message(), "Rozmiar maski zaznaczenia nie odpowiada jej granicom.");
    }
    ExpectEmpty(r);
}

TEST(SelectionRegion, Intersections)
{
    // Mask over (10,10)-(13,13) selecting the diagonal.
    const auto mask = TSelectionRegion::Mask({10, 10, 13, 13}, Bytes{1, 0, 0, 0, 1, 0, 0, 0, 1});
    const auto rect = TSelectionRegion::Rectangle({0, 0, 4, 4});
    struct Case { const char* Name; TSelectionRegion Source; TRect Clip; TSelectionRegionKind Kind; TRect Bounds; Bytes Coverage; };
    // Clipping the mask at x = 11 first leaves rows 10 to 12; row 10 then holds no selected pixel,
    // so the top moves to 11.
    const Case cases[] = {
        {"rectangle overlap", rect, {2, -5, 9, 3}, srkRectangle, {2, 0, 4, 3}, {}},
        {"rectangle apart", rect, {4, 0, 8, 4}, srkEmpty, {}, {}},
        {"mask trimmed again", mask, {11, 0, 20, 20}, srkMask, {11, 11, 13, 13}, {1, 0, 0, 1}},
        {"mask, unselected pixels only", mask, {11, 10, 13, 11}, srkEmpty, {}, {}},
        {"empty region", TSelectionRegion::Empty(), {0, 0, 9, 9}, srkEmpty, {}, {}},
    };
    for (const auto& c : cases) {
        const auto r = c.Source.Intersected(c.Clip);
        EXPECT_EQ(r.Kind(), c.Kind) << c.Name;
        EXPECT_EQ(r.Bounds(), c.Bounds) << c.Name;
        EXPECT_EQ(CoverageOf(r), c.Coverage) << c.Name;
    }
}

TEST(SelectionRegion, CoverageOfEveryKind)
{
    const auto mask = TSelectionRegion::Mask({0, 0, 2, 2}, Bytes{1, 0, 1, 1});
    const TSelectionRegion regions[] = {TSelectionRegion::Empty(), TSelectionRegion::Rectangle({0, 0, 3, 2}), mask};
    for (const auto& r : regions) {
        EXPECT_FALSE(r.CoverageAtLocal(-1, 0));
        EXPECT_FALSE(r.CoverageAtLocal(0, -1));
        // The empty region has width 0, so this asks for local (0, 0), which must be unselected
        // too.
        EXPECT_FALSE(r.CoverageAtLocal(r.Bounds().Width(), 0));
    }
    EXPECT_EQ(CoveredOverBounds(regions[0]), Bytes{});
    EXPECT_EQ(CoveredOverBounds(regions[1]), Bytes(6, 1));
    EXPECT_EQ(CoveredOverBounds(regions[2]), (Bytes{1, 0, 1, 1}));
    EXPECT_FALSE(mask.CoverageAtLocal(1, 0));
    EXPECT_TRUE(mask.CoverageAtLocal(1, 1));

    const auto clone = mask.Clone();
    EXPECT_EQ(CoverageOf(clone), CoverageOf(mask));
    EXPECT_EQ(clone.SelectedCount(), 3);
    // The clone has to own its bits; equal contents at the same address would mean shared storage.
    EXPECT_NE(clone.CoverageBits().data(), mask.CoverageBits().data());
}

} // namespace
} // namespace orvik
