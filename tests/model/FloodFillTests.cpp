/*
 * Checks the scanline flood fill against pictures drawn as text and against a plain breadth-first
 * fill. FillRows turns fixture rows into a same-character test for ScanlineFloodFill, and
 * RowsOfArea turns the resulting area back into rows, so a mismatch prints as a picture. The noisy
 * test compares both the joined bytes and the order in which ForEachInQueueOrder visits them. That
 * order follows from looking right, left, down, up, so ReferenceFill and the last test must keep
 * the same neighbour order.
 */
#include "model/FloodFill.h"

#include "model/PictureRows.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>

namespace orvik::flood_fill_tests {
namespace {

using test::TPictureRows;

// The joined pixels as rows: '#' joined, '.' not.
TPictureRows RowsOfArea(const TFloodFillArea& AArea, std::int32_t AWidth, std::int32_t AHeight)
{
    // AWidth and AHeight must cover the whole area: the rows are indexed with the area's own
    // coordinates and without a bounds check.
    TPictureRows rows(static_cast<std::size_t>(AHeight), std::string(static_cast<std::size_t>(AWidth), '.'));
    AArea.ForEach([&](std::int32_t x, std::int32_t y) { rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = '#'; });
    return rows;
}

// Fills the pixels that hold the same character as the one under the seed, within the region.
TFloodFillArea FillRows(const TPictureRows& ARows, const TSelectionRegion& ARegion, TPoint ASeed)
{
    const auto w = static_cast<std::int32_t>(ARows[0].size());
    const auto h = static_cast<std::int32_t>(ARows.size());
    // A seed outside the picture has no character to read, so '?', which the fixtures do not use,
    // stands in. The seed still reaches the fill unchanged, which lets a case such as (9, 0) on
    // nine columns test the fill's own handling.
    const char seed = ASeed.X >= 0 && ASeed.X < w && ASeed.Y >= 0 && ASeed.Y < h
                          ? ARows[static_cast<std::size_t>(ASeed.Y)][static_cast<std::size_t>(ASeed.X)]
                          : '?';
    return ScanlineFloodFill(w, h, ARegion, ASeed, [&](std::int32_t x, std::int32_t y) {
        return ARows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == seed;
    });
}

TEST(FloodFill, JoinsFourConnectedPixelsInsideTheRegion)
{
    // A walled corridor that turns down, left, up, right and down again from (4, 4); the lone x
    // at (8, 0) and the right column touch the outer ring only diagonally.
    const TPictureRows spiral = {
        "........x",
        ".xxxxxxx.",
        ".x.....x.",
        ".x.xxx.x.",
        ".x.x.x.x.",
        ".x.x.x.x.",
        ".x...x.x.",
        ".xxxxxxx.",
    };
    // The right and bottom edges are exclusive, so this covers exactly the 9 x 8 picture. In the
    // same way {-3, -3, 4, 3} below leaves columns 0 to 3 and rows 0 to 2.
    const TSelectionRegion all = TSelectionRegion::Rectangle({0, 0, 9, 8});
    const TPictureRows nothing(8, ".........");
    struct TCase {
        const char* Name;
        TSelectionRegion Region;
        TPoint Seed;
        TPictureRows Expected;
    };
    // In the mask case the only 0 is at (0, 4). The ring reaches its lower left part through that
    // pixel alone, so rows 5 to 7 drop out although the region allows them.
    const std::vector<TCase> cases = {
        {"corridor", all, {4, 4},
         {".........", ".........", "..#####..", "..#...#..", "..#.#.#..", "..#.#.#..", "..###.#..", "........."}},
        {"outer ring", all, {0, 0},
         {"########.", "#........", "#........", "#........", "#........", "#........", "#........", "#........"}},
        {"lone pixel", all, {8, 0},
         {"........#", ".........", ".........", ".........", ".........", ".........", ".........", "........."}},
        {"a mask region cuts the ring",
         test::RegionFromRows({"111111111", "111111111", "111111111", "111111111", "011111111", "111111111",
                               "111111111", "111111111"}),
         {0, 0},
         {"########.", "#........", "#........", "#........", ".........", ".........", ".........", "........."}},
        {"the region's bounds clip it", TSelectionRegion::Rectangle({-3, -3, 4, 3}), {0, 0},
         {"####.....", "#........", "#........", ".........", ".........", ".........", ".........", "........."}},
        {"a seed outside the region joins nothing", TSelectionRegion::Rectangle({2, 2, 9, 8}), {0, 0}, nothing},
        {"a seed outside the picture joins nothing", TSelectionRegion::Rectangle({0, 0, 20, 20}), {9, 0}, nothing},
        {"an empty region joins nothing", TSelectionRegion::Empty(), {0, 0}, nothing},
    };
    for (const auto& c : cases) {
        const TFloodFillArea area = FillRows(spiral, c.Region, c.Seed);
        EXPECT_EQ(RowsOfArea(area, 9, 8), c.Expected) << c.Name;
        // Count is checked against the expected picture rather than against ForEach, so an area
        // whose count and pixels disagree fails.
        std::int64_t count = 0;
        for (const auto& row : c.Expected) count += std::count(row.begin(), row.end(), '#');
        EXPECT_EQ(area.Count, count) << c.Name;
    }
}

// A plain breadth-first fill to compare the scanline fill with on noisy pictures; AOrder gets
// the pixels in the order they were queued.
std::vector<std::uint8_t> ReferenceFill(const std::vector<std::uint8_t>& APixels, std::int32_t w, std::int32_t h,
                                        TPoint ASeed, std::vector<TPoint>& AOrder)
{
    // One byte per pixel, row after row, 1 for joined: the layout of the area's Joined when the
    // region is the whole picture, so the two vectors compare directly.
    std::vector<std::uint8_t> joined(APixels.size(), 0);
    const std::uint8_t seed = APixels[static_cast<std::size_t>(ASeed.X + ASeed.Y * w)];
    std::deque<TPoint> queue{ASeed};
    // Pixels are marked when queued, not when taken out. Otherwise a pixel with two joined
    // neighbours could be queued twice and appear twice in AOrder.
    joined[static_cast<std::size_t>(ASeed.X + ASeed.Y * w)] = 1;
    AOrder.clear();
    while (!queue.empty()) {
        const TPoint p = queue.front();
        queue.pop_front();
        AOrder.push_back(p);
        // Reordering these neighbours leaves the joined set alone but changes AOrder.
        for (const TPoint n : {TPoint{p.X + 1, p.Y}, TPoint{p.X - 1, p.Y}, TPoint{p.X, p.Y + 1}, TPoint{p.X, p.Y - 1}}) {
            // The edges are tested before the index is formed: x = -1 would otherwise name the
            // last pixel of the row above.
            if (n.X < 0 || n.Y < 0 || n.X >= w || n.Y >= h) continue;
            const auto i = static_cast<std::size_t>(n.X + n.Y * w);
            if (joined[i] != 0 || APixels[i] != seed) continue;
            joined[i] = 1;
            queue.push_back(n);
        }
    }
    return joined;
}

TEST(FloodFill, AgreesWithABreadthFirstFillOnNoisyPictures)
{
    // A fixed seed gives the same pictures on each run, so a reported round can be repeated. An
    // extra draw anywhere in the loop changes everything drawn after it.
    std::mt19937 random(7);
    for (int round = 0; round < 40; ++round) {
        const std::int32_t w = 5 + static_cast<std::int32_t>(random() % 40);
        const std::int32_t h = 5 + static_cast<std::int32_t>(random() % 40);
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w * h));
        for (auto& p : pixels) p = random() % 100 < 40 ? 1 : 0; // near the percolation threshold: long mazes
        // Braces evaluate their parts from left to right, so X is drawn before Y.
        const TPoint seed{static_cast<std::int32_t>(random() % w), static_cast<std::int32_t>(random() % h)};
        const TFloodFillArea area =
            ScanlineFloodFill(w, h, TSelectionRegion::Rectangle({0, 0, w, h}), seed, [&](std::int32_t x, std::int32_t y) {
                return pixels[static_cast<std::size_t>(x + y * w)] == pixels[static_cast<std::size_t>(seed.X + seed.Y * w)];
            });
        std::vector<TPoint> order;
        EXPECT_EQ(area.Joined, ReferenceFill(pixels, w, h, seed, order)) << "round " << round;
        std::vector<TPoint> queued;
        area.ForEachInQueueOrder(seed, [&](std::int32_t x, std::int32_t y) { queued.push_back({x, y}); });
        EXPECT_EQ(queued, order) << "round " << round;
    }
}

TEST(FloodFill, QueueOrderLooksRightLeftDownUp)
{
    // Seed (1, 1) of a 3 x 3 block whose region leaves out the top left corner, bounds from (0, 0).
    const TSelectionRegion region = test::RegionFromRows({"011", "111", "111"});
    // The predicate accepts every pixel, so the region alone shapes the area.
    const TFloodFillArea area = ScanlineFloodFill(3, 3, region, {1, 1}, [](std::int32_t, std::int32_t) { return true; });
    std::vector<TPoint> queued;
    area.ForEachInQueueOrder({1, 1}, [&](std::int32_t x, std::int32_t y) { queued.push_back({x, y}); });
    // (1, 1) queues its four neighbours, then (2, 1) adds (2, 2) and (2, 0), and (0, 1) adds (0,
    // 2) but not (0, 0), which the region leaves out.
    EXPECT_EQ(queued, (std::vector<TPoint>{{1, 1}, {2, 1}, {0, 1}, {1, 2}, {1, 0}, {2, 2}, {2, 0}, {0, 2}}));
    // A seed the fill did not join visits nothing.
    queued.clear();
    area.ForEachInQueueOrder({0, 0}, [&](std::int32_t x, std::int32_t y) { queued.push_back({x, y}); });
    EXPECT_TRUE(queued.empty());
}

} // namespace
} // namespace orvik::flood_fill_tests
