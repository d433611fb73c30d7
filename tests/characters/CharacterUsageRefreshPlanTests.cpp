/*
 * Checks which tile previews and map cells have to be repainted after characters change. One small
 * project with known uses serves all cases: a list of changed characters goes in, and the plan
 * names tiles by set and index and map cells by map id and position. If the project or the list of
 * changes is missing, the plan asks for a full repaint and its lists stay empty.
 */
#include "characters/CharacterWorkspaceController.h"
#include "model/TileGraphics.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvik::character_usage_refresh_plan_tests {
namespace {

// Fills cells that no case asks about, so a tile made from it must never turn up in a plan.
const TCharacterCellRef Unused = TCharacterCellRef::Create(9, 9, false);

// Tile set 0 holds an unused tile and then a 2 x 1 tile whose both cells show (0, 1); tile set 1
// holds a tile showing (0, 2). Map 7 shows (0, 1) at (1, 0) and (0, 3) at (2, 2); map 8 shows (0, 1)
// at (0, 1). Other map cells show the background (0, 0), which no case changes.
struct Project {
    TTileProject Tiles;
    Project()
    {
        TTileSet& first = Tiles.AddTileSet("a");
        first.AddTile("unused", 1, 1, Unused);
        TMapTileDefinition& twice = first.AddTile("twice", 2, 1, Unused);
        twice.SetCell(0, 0, TCharacterCellRef::Create(0, 1, false));
        // The second cell differs only in its inverse flag. It matches the same character, and the
        // tile must still be listed once.
        twice.SetCell(1, 0, TCharacterCellRef::Create(0, 1, true));
        Tiles.AddTileSet("b").AddTile("two", 1, 1, TCharacterCellRef::Create(0, 2, false));
        TCharacterMap& seven = Tiles.AddMapWithId(7, "m7", TCharacterMapKind::cmkMap, 3, 3);
        seven.SetCell(1, 0, TCharacterCellRef::Create(0, 1, false));
        seven.SetCell(2, 2, TCharacterCellRef::Create(0, 3, false));
        TCharacterMap& eight = Tiles.AddMapWithId(8, "m8", TCharacterMapKind::cmkMap, 2, 2);
        eight.SetCell(0, 1, TCharacterCellRef::Create(0, 1, false));
    }
};

// The plan follows the order of the changes, so (0, 3) puts map 7's cell (2, 2) ahead of (1, 0).
// Out-of-range numbers have to be skipped before any narrowing: 65536 cut to 16 bits would be set
// 0 and would wrongly list the uses of (0, 1).
TEST(CharacterUsageRefreshPlan, ListsEachUsageOnceInOrder)
{
    const Project p;
    struct Case {
        const char* Name;
        TCharacterChangeRefs Changes;
        TTilePreviewInvalidations Tiles;
        TMapCellInvalidations Cells;
    };
    const Case cases[] = {
        {"the same character twice lists its tile once", {{0, 1}, {0, 1}}, {{0, 1}}, {{7, {1, 0}}, {8, {0, 1}}}},
        {"order of first appearance", {{0, 3}, {0, 2}, {0, 1}}, {{1, 0}, {0, 1}}, {{7, {2, 2}}, {7, {1, 0}}, {8, {0, 1}}}},
        {"an unused character lists nothing", {{0, 100}}, {}, {}},
        {"indices out of range are skipped", {{-1, 1}, {65536, 1}, {0, 256}, {0, -1}}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TCharacterUsageRefreshPlan plan = BuildCharacterUsageRefreshPlan(&p.Tiles, c.Changes);
        EXPECT_FALSE(plan.RefreshEntireTilePreview);
        EXPECT_EQ(plan.Tiles, c.Tiles);
        EXPECT_EQ(plan.MapCells, c.Cells);
    }
}

TEST(CharacterUsageRefreshPlan, UnknownChangesRepaintEverything)
{
    const Project p;
    // The cast gives both pointers in the braces one type, without which the loop's list would not
    // compile. The null project comes with a real change and the real project with no changes, so
    // each cause is tested alone.
    for (const TTileProject* project : {static_cast<const TTileProject*>(nullptr), &p.Tiles}) {
        const TCharacterChangeRefs changes = project ? TCharacterChangeRefs{} : TCharacterChangeRefs{{0, 1}};
        const TCharacterUsageRefreshPlan plan = BuildCharacterUsageRefreshPlan(project, changes);
        // This flag separates "unknown" from "nothing to do", since the lists are empty in both.
        EXPECT_TRUE(plan.RefreshEntireTilePreview);
        EXPECT_TRUE(plan.Tiles.empty() && plan.MapCells.empty());
    }
}

} // namespace
} // namespace orvik::character_usage_refresh_plan_tests
