#include "characters/CharacterPreviewGrid.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvik::character_preview_grid_tests {
namespace {

using enum TAtariGraphicsMode;
using enum TCharacterPreviewPasteMode;

TCharacterSelectionBits Bits(std::initializer_list<int> AIndices)
{
    TCharacterSelectionBits bits{};
    for (const int i : AIndices) bits[static_cast<std::size_t>(i)] = true;
    return bits;
}

TEST(CharacterPreviewGrid, GeometrySizesAndHitTest)
{
    // Five-colour characters are 4 wide pixels: doubled unless pixels are proportional.
    const TCharacterPreviewGridGeometry wide(agmFiveColorChar, false, 4, false);
    EXPECT_EQ(16, wide.Columns());
    EXPECT_EQ((32 + 8) * 16 + 16, wide.Width());
    EXPECT_EQ((32 + 8 + 14) * 8 + 16, wide.Height());
    const TCharacterPreviewGridGeometry proportional(agmFiveColorChar, true, 4, false);
    EXPECT_EQ(784, proportional.Width());
    EXPECT_EQ(232, proportional.Height());
    const TCharacterPreviewGridGeometry compact(agmHiresChar, false, 1, true);
    EXPECT_EQ(8 * 16 + 8, compact.Width());
    EXPECT_EQ(8 * 8 + 8, compact.Height());

    struct Case {
        int X, Y, Expected;
    };
    // Stride 40 x 54 from the margin 8; the image of character 0 spans x 8..39 and y 22..53.
    for (const Case& c : {Case{7, 30, -1}, Case{8, 8, 0}, Case{39, 53, 0}, Case{40, 30, -1}, Case{48, 30, 1},
                          Case{8, 62, 16}, Case{8, 54 * 8 + 8, -1}, Case{8 + 40 * 16, 30, -1},
                          Case{8 + 40 * 15, 8 + 54 * 7, 127}})
        EXPECT_EQ(c.Expected, wide.HitTest(c.X, c.Y)) << c.X << "," << c.Y;
}

TEST(CharacterPreviewGrid, SelectionGestures)
{
    TCharacterPreviewSelection s;
    // A drag from 3 to 34 over 16 columns spans columns 2..3 and rows 0..2.
    s.Rectangle(3, 34, false, {}, 16);
    EXPECT_EQ((TCharacterIndexArray{2, 3, 18, 19, 34, 35}), s.Indices());
    EXPECT_EQ(34, s.Current);

    // Toggling flips the rectangle against the selection at the press.
    s.Rectangle(2, 19, true, Bits({2, 3, 50}), 16);
    EXPECT_EQ((TCharacterIndexArray{18, 19, 50}), s.Indices());

    s.Single(7);
    s.Range(5, 20, false);
    EXPECT_EQ(16, s.SelectedCount());
    EXPECT_EQ(20, s.Current);
    s.Single(100);
    s.Range(5, 7, true);
    EXPECT_EQ((TCharacterIndexArray{5, 6, 7, 100}), s.Indices());

    // A current character that is not selected falls back to the lowest selected one.
    s.Current = 60;
    s.Normalise(true);
    EXPECT_EQ(5, s.Current);
    s.Normalise(false);
    EXPECT_EQ(0, s.SelectedCount());
    EXPECT_EQ(-1, s.Current);
    s.Single(200);
    EXPECT_EQ(-1, s.Current);
}

TEST(CharacterPreviewGrid, ClipboardKeepsPlacesAndPastesInBothModes)
{
    TCharacterSet set;
    for (int k = 0; k < 20; ++k) {
        TCharacterTile tile;
        tile.Data.fill(static_cast<std::uint8_t>(k + 1));
        set.SetTile(k, tile);
    }
    TCharacterPreviewClipboard clipboard;
    EXPECT_FALSE(clipboard.Copy(set, {}, 16, 0));
    EXPECT_FALSE(clipboard.Valid());
    ASSERT_TRUE(clipboard.Copy(set, {0, 1, 17}, 16, 0));
    EXPECT_EQ(2, clipboard.Width);
    EXPECT_EQ(2, clipboard.Height);
    EXPECT_EQ(3, clipboard.Count);
    EXPECT_FALSE(clipboard.Cells[2].Occupied); // the place of character 16
    EXPECT_EQ(18, clipboard.Cells[3].Tile.Data[0]);

    struct Case {
        int Position;
        TCharacterPreviewPasteMode Mode;
        std::vector<int> Slots;
        std::vector<int> Bytes;
    };
    const Case cases[] = {
        {15, cppmOriginalBlock, {15}, {1}},                // cells past column 15 are dropped
        {4, cppmOriginalBlock, {4, 5, 21}, {1, 2, 18}},    // the hole stays a hole
        {126, cppmSequential, {126, 127}, {1, 2}},         // slots past 127 are dropped
        {120, cppmOriginalBlock, {120, 121}, {1, 2}},      // the row below the grid is dropped
        {-5, cppmSequential, {0, 1, 2}, {1, 2, 18}},
    };
    for (const Case& c : cases) {
        std::vector<int> slots, bytes;
        for (const auto& target : CharacterPreviewPasteTargets(clipboard, c.Position, c.Mode, 16)) {
            slots.push_back(target.Slot);
            bytes.push_back(target.Tile.Data[7]);
        }
        EXPECT_EQ(c.Slots, slots) << c.Position;
        EXPECT_EQ(c.Bytes, bytes) << c.Position;
    }
}

} // namespace
} // namespace orvik::character_preview_grid_tests
