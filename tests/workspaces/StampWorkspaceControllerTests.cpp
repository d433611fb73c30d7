/*
 * Checks how a stamp controller places characters, character ranges and tiles on maps and on a
 * character picture, and how it turns selections into new tiles. The controller holds the selected
 * set, character and tile together with the current range, so a test first refreshes the range or
 * sets the selection and then stamps, sprays or builds from it. Stamps on maps take cell
 * coordinates, while stamps on pictures take pixels that the graphics mode divides into cells.
 * Edits report a change through their return value, and the map and default-tile calls also run a
 * callback, which the tests count to prove that a call changing nothing leaves it alone.
 */
#include "workspaces/StampWorkspaceController.h"

#include "model/CharacterGraphics.h"
#include "model/SelectionRegion.h"
#include "support/CharacterCells.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvik::stamp_workspace_controller_tests {
namespace {

using test::Cell;
using enum TAtariGraphicsMode;

// A cell carrying this flag means "leave what lies underneath", so a tile filled with it changes
// nothing until real cells are set in it.
TCharacterCellRef Transparent()
{
    TCharacterCellRef cell;
    cell.Flags = CharacterCellFlagTransparent;
    return cell;
}

// Indices are laid out on a sheet 16 characters wide and keep their relative positions: 1 and 17
// sit in one column on adjacent rows, and gaps stay as holes. AActive names the character that
// acts as the anchor under the cursor.
std::unique_ptr<TCharacterSelectionRange> Range(int ASet, const std::vector<int>& AIndices, int AActive,
                                                bool AAttribute = false)
{
    return TCharacterSelectionRange::Build(ASet, AIndices, 16, AActive,
                                           TCharacterRangeLayoutMode::crlmPreservePositions, AAttribute, 0);
}

// A 10 x 4 character screen with two sets of 8 used characters.
void FillDocument(TCharacterDocument& ADocument)
{
    // This mode has cells of 4 x 8 pixels, so the 10 x 4 screen spans 40 x 32 pixels. The pixel
    // coordinates in the picture tests rely on that.
    ADocument.SetGraphicsMode(agmFiveColorChar);
    ADocument.AddCharacterSet().SetUsedCount(8);
    ADocument.AddCharacterSet().SetUsedCount(8);
    ADocument.Screen().Resize(10, 4);
}

TEST(StampWorkspaceController, SelectedCharacterIsClampedToTheDocument)
{
    TCharacterDocument document;
    FillDocument(document);
    // With 3 characters used, the highest valid index in set 1 is 2, which is where the request
    // for 90 ends up.
    document.GetCharacterSet(1).SetUsedCount(3);
    TStampWorkspaceController stamp;
    stamp.SetSelectedCharacterSetIndex(5);
    stamp.SetSelectedCharacterIndex(90);
    stamp.SetSelectedCharacterAttribute(true);
    // Reading the cell also writes the clamped values back: the two getters below return 1 and 2,
    // no longer 5 and 90. The order of these checks therefore matters.
    EXPECT_EQ(stamp.SelectedCharacterCell(&document), Cell(1, 2, true));
    EXPECT_EQ(stamp.SelectedCharacterSetIndex(), 1);
    EXPECT_EQ(stamp.SelectedCharacterIndex(), 2);

    // A set without used characters allows the whole set.
    document.GetCharacterSet(1).SetUsedCount(0);
    stamp.SetSelectedCharacterIndex(200);
    EXPECT_EQ(stamp.SelectedCharacterCell(&document), Cell(1, 127, true));
}

TEST(StampWorkspaceController, ConfigureBuildsASingleCharacterRange)
{
    TStampWorkspaceController stamp;
    stamp.SetSelectedCharacterIndex(21);
    stamp.SetSelectedCharacterAttribute(true);
    // A null range falls back to a 1 x 1 range made from the selected character and attribute, so
    // there is something to stamp before a range is picked.
    stamp.RefreshCharacterStampRange(nullptr, 0);
    const TCharacterSelectionRange* range = stamp.CharacterRange();
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(range->Width(), 1);
    EXPECT_EQ(range->Height(), 1);
    EXPECT_EQ(range->GetCell(0, 0).CharacterIndex, 21);
    EXPECT_TRUE(range->GetCell(0, 0).Attribute);

    // Characters 1, 2 and 17 span a 2 x 2 box with one hole. OccupiedCount leaves the hole out and
    // gives 3, not 4.
    stamp.RefreshCharacterStampRange(Range(1, {1, 2, 17}, 2), 16);
    EXPECT_EQ(stamp.CharacterRange()->OccupiedCount(), 3);

    // The negative set index is raised to 0, while tile index 4 is kept although no project is at
    // hand to check it against.
    stamp.ConfigureTile(-1, 4);
    EXPECT_EQ(stamp.SelectedTileSetIndex(), 0);
    EXPECT_EQ(stamp.SelectedTileIndex(), 4);
}

TEST(StampWorkspaceController, EnsureDefaultTile)
{
    TStampWorkspaceController stamp;
    int calls = 0;
    auto before = [&] { ++calls; };
    EXPECT_FALSE(stamp.EnsureDefaultTile(nullptr, "Tileset 1", "Tile 1", 2, 2, before));

    TTileProject project;
    project.SetBackgroundCell(Cell(0, 3));
    // The project has a set but no tile. The call must put the tile into this set instead of
    // adding a second one, and pull the selected set from 4 back to 0.
    project.AddTileSet("Pusty");
    stamp.SetSelectedTileSetIndex(4);
    // Width 0 is raised to 1, and the new tile is filled with the project's background cell.
    EXPECT_TRUE(stamp.EnsureDefaultTile(&project, "Tileset 1", "Tile 1", 0, 3, before));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(project.TileSetCount(), 1);
    EXPECT_EQ(stamp.SelectedTileSetIndex(), 0);
    const TMapTileDefinition& tile = project.GetTileSet(0).GetTile(0);
    EXPECT_EQ(tile.Name(), "Tile 1");
    EXPECT_EQ(tile.WidthChars(), 1);
    EXPECT_EQ(tile.HeightChars(), 3);
    EXPECT_EQ(tile.GetCell(0, 2), Cell(0, 3));

    // With no tile set at all, the set and its tile are both created, yet the callback still runs
    // once for the whole change.
    TTileProject empty;
    calls = 0;
    EXPECT_TRUE(stamp.EnsureDefaultTile(&empty, "Tileset 1", "Tile 1", 2, 2, before));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(empty.GetTileSet(0).Name(), "Tileset 1");
    stamp.SetSelectedTileIndex(9);
    // A tile already exists, so nothing is created and the callback stays silent, but the stale
    // selection 9 is still corrected to 0.
    EXPECT_FALSE(stamp.EnsureDefaultTile(&empty, "Tileset 1", "Tile 1", 2, 2, before));
    EXPECT_EQ(stamp.SelectedTileIndex(), 0);
    EXPECT_EQ(calls, 1);
}

TEST(StampWorkspaceController, CursorRectangle)
{
    TStampWorkspaceController stamp;
    TRect rect;
    // Without a range the cursor covers one cell. Right and bottom are exclusive, hence 5 to 6.
    stamp.StampCursorCellRect({5, 5}, false, nullptr, rect);
    EXPECT_EQ(rect, (TRect{5, 5, 6, 6}));

    // Characters 1 to 3 plus 17 form a 3 x 2 box whose anchor, 2, is in column 1. The box
    // therefore starts one cell left of the cursor, at 5 - 1 = 4, and ends at 4 + 3 = 7.
    stamp.RefreshCharacterStampRange(Range(0, {1, 2, 3, 17}, 2), 16);
    stamp.StampCursorCellRect({5, 5}, false, nullptr, rect);
    EXPECT_EQ(rect, (TRect{4, 5, 7, 7}));

    const TMapTileDefinition tile(1, "T", 4, 2, {});
    stamp.SelectStampSource(TStampSourceKind::sskTile);
    EXPECT_TRUE(stamp.StampSourceUsesTile(false, &tile));
    EXPECT_FALSE(stamp.StampSourceUsesTile(true, &tile));
    EXPECT_FALSE(stamp.StampSourceUsesTile(false, nullptr));
    // A tile has no anchor offset: its top left cell is at the cursor, so 4 x 2 cells reach from
    // (5,5) to (9,7).
    stamp.StampCursorCellRect({5, 5}, false, &tile, rect);
    EXPECT_EQ(rect, (TRect{5, 5, 9, 7}));
    // In the tile editor the characters are stamped.
    stamp.StampCursorCellRect({5, 5}, true, &tile, rect);
    EXPECT_EQ(rect, (TRect{4, 5, 7, 7}));
}

TEST(StampWorkspaceController, RangeStampIntoMapKeepsEachCellsSet)
{
    TCharacterMap map(1, "M", TCharacterMapKind::cmkMap, 4, 3, Cell(0, 0));
    TStampWorkspaceController stamp;
    // Characters 5, 6, 7 with the anchor on 6: at cell (0,0) only 6 and 7 land.
    stamp.RefreshCharacterStampRange(Range(1, {5, 6, 7}, 6, true), 16);
    int calls = 0;
    EXPECT_TRUE(stamp.ApplyCharacterRangeToMap(&map, {0, 0}, [&] { ++calls; }));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(map.GetCell(0, 0), Cell(1, 6, true));
    EXPECT_EQ(map.GetCell(1, 0), Cell(1, 7, true));
    EXPECT_EQ(map.GetCell(2, 0), Cell(0, 0));
    // The map already holds these cells, so the repeat reports no change and the callback count
    // stays at 1.
    EXPECT_FALSE(stamp.ApplyCharacterRangeToMap(&map, {0, 0}, [&] { ++calls; }));
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(stamp.ApplyCharacterRangeToMap(nullptr, {0, 0}, {}));
}

TEST(StampWorkspaceController, SprayDrawsItsSamplesFromTheRandomSource)
{
    // Samples is the disc area times the density: at radius 4 and 1 percent, 0.50 still yields one
    // sample, and density 0 also yields one. Density 250 acts as 100, since 3.14 times 2.5 would
    // otherwise give about 8 samples instead of 3.
    struct TCase {
        int Radius, Density, Samples;
    };
    // 16 pi is about 50.27; radius 0 acts as 1 (pi samples at full density).
    const TCase cases[] = {{4, 100, 50}, {4, 1, 1}, {0, 100, 3}, {1, 0, 1}, {1, 250, 3}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Radius << " " << c.Density);
        int draws = 0;
        // Always the middle value: every sample lands on the centre.
        TStampWorkspaceController stamp([&](std::int32_t range) {
            ++draws;
            return range / 2;
        });
        stamp.RefreshCharacterStampRange(Range(0, {3}, 3), 16);
        TCharacterMap map(1, "M", TCharacterMapKind::cmkMap, 5, 5, {});
        int calls = 0;
        EXPECT_TRUE(stamp.SprayCharacterRangeToMap(&map, {2, 2}, c.Radius, c.Density, [&] { ++calls; }));
        EXPECT_EQ(draws, 3 * c.Samples); // dx, dy, then the range cell
        // The callback runs once per spray, however many samples hit the map.
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(map.GetCell(2, 2), Cell(0, 3));
    }
}

TEST(StampWorkspaceController, SprayRedrawsOutsideTheDiscAndSkipsCellsOutsideTheMap)
{
    // Radius 1, density 100: three samples. (2,2) is outside the disc and drawn again.
    const std::vector<std::int32_t> script = {2, 2, /*dx,dy=+1,+1 rejected*/ 0, 1, /*(-1,0) off the map*/
                                              1, 0, 1, /*(0,-1) cell 1*/ 2, 1, 0 /*(+1,0) cell 0*/};
    std::size_t next = 0;
    // Past the end of the script the source returns 0 and next stays put.
    TStampWorkspaceController stamp([&](std::int32_t) { return next < script.size() ? script[next++] : 0; });
    stamp.RefreshCharacterStampRange(Range(0, {4, 5}, 4), 16);
    TCharacterMap map(1, "M", TCharacterMapKind::cmkMap, 3, 3, {});
    EXPECT_TRUE(stamp.SprayCharacterRangeToMap(&map, {0, 1}, 1, 100, {}));
    EXPECT_EQ(next, script.size());
    EXPECT_EQ(map.GetCell(0, 0), Cell(0, 5));
    EXPECT_EQ(map.GetCell(1, 1), Cell(0, 4));
    EXPECT_EQ(map.GetCell(0, 1), Cell(0, 0));

    // Column 3 is outside the 3 cell wide map, and a spray centred there is refused.
    EXPECT_FALSE(stamp.SprayCharacterRangeToMap(&map, {3, 0}, 1, 100, {}));
}

TEST(StampWorkspaceController, CharacterStampOnAPictureSetsTheRowsSet)
{
    TCharacterDocument document;
    FillDocument(document);
    document.Screen().SetCell(0, 1, 9);
    TStampWorkspaceController stamp;
    // Character 18 is directly below 2 on the 16 wide sheet, so the stamp is one column wide and
    // two rows high.
    stamp.RefreshCharacterStampRange(Range(1, {2, 18}, 2, true), 16);
    // Pixel (6, 9) is cell (1, 1) in a 4 x 8 cell mode.
    EXPECT_TRUE(stamp.ApplySelectedCharacterToCell(&document, agmFiveColorChar, {6, 9}));
    // A screen byte holds the character in its low seven bits and the attribute in the top bit: 2
    // becomes 0x82 and 18, or 0x12, becomes 0x92. The set is not in the byte but stored per screen
    // row.
    EXPECT_EQ(document.Screen().GetCell(1, 1), 0x82);
    EXPECT_EQ(document.Screen().GetCell(1, 2), 0x92);
    EXPECT_EQ(document.Screen().GetLineCharacterSet(1), 1);
    EXPECT_EQ(document.Screen().GetLineCharacterSet(2), 1);
    EXPECT_EQ(document.Screen().GetCell(0, 1), 9); // now shown from set 1
    EXPECT_FALSE(stamp.ApplySelectedCharacterToCell(&document, agmFiveColorChar, {6, 9}));

    EXPECT_FALSE(stamp.ApplySelectedCharacterToCell(&document, agmFiveColorChar, {-1, 9}));
    // Pixel 40 divided by 4 is column 10, one past the last column.
    EXPECT_FALSE(stamp.ApplySelectedCharacterToCell(&document, agmFiveColorChar, {40, 0}));
    EXPECT_FALSE(stamp.ApplySelectedCharacterToCell(&document, agmFourColorWide, {6, 9}));
    // Hires cells are 8 pixels wide.
    EXPECT_TRUE(stamp.ApplySelectedCharacterToCell(&document, agmHiresChar, {39, 0}));
    // 39 divided by 8 is 4, where a 4 pixel cell would have given column 9.
    EXPECT_EQ(document.Screen().GetCell(4, 0), 0x82);
}

TEST(StampWorkspaceController, TileStampOnAPictureTakesOneSetPerRow)
{
    TCharacterDocument document;
    FillDocument(document);
    document.Screen().SetCell(2, 0, 7);
    TMapTileDefinition tile(1, "T", 3, 3, Transparent());
    // Row 0 transparent, row 1: set 1 then a set-0 cell, row 2: an unknown set.
    tile.SetCell(1, 1, Cell(1, 4, true));
    tile.SetCell(2, 1, Cell(0, 5));
    tile.SetCell(0, 2, Cell(6, 1));
    TStampWorkspaceController stamp;
    // Pixel (4,0) is cell (1,0), so tile column 1 lands on screen column 2. In row 1 the first
    // cell fixes set 1 for the row, and the set 0 cell after it is skipped because one row cannot
    // show both. Set 6 does not exist here, so row 2 keeps its own set.
    EXPECT_TRUE(stamp.ApplySelectedTileToCharacterCells(&document, agmFiveColorChar, &tile, {4, 0}));
    EXPECT_EQ(document.Screen().GetCell(2, 0), 7);
    EXPECT_EQ(document.Screen().GetLineCharacterSet(0), 0);
    EXPECT_EQ(document.Screen().GetLineCharacterSet(1), 1);
    EXPECT_EQ(document.Screen().GetCell(2, 1), 0x84);
    EXPECT_EQ(document.Screen().GetCell(3, 1), 0);
    EXPECT_EQ(document.Screen().GetLineCharacterSet(2), 0);
    EXPECT_FALSE(stamp.ApplySelectedTileToCharacterCells(&document, agmFiveColorChar, &tile, {4, 0}));
    // An anchor above the screen still stamps the rows that land on it.
    EXPECT_TRUE(stamp.ApplySelectedTileToCharacterCells(&document, agmFiveColorChar, &tile, {0, -8}));
    EXPECT_EQ(document.Screen().GetCell(1, 0), 0x84);
}

TEST(StampWorkspaceController, TileFromAPartialMaskSelectionLeavesUncoveredCellsAlone)
{
    TCharacterDocument document;
    FillDocument(document);
    document.Screen().SetLineCharacterSet(1, 1);
    document.Screen().SetCell(2, 1, 0x83);
    document.Screen().SetCell(3, 1, 4);
    // One pixel of cell (2,1) is selected, none of cell (3,1).
    std::vector<std::uint8_t> bits(8 * 8, 0);
    bits[0] = 1;
    // The mask starts at pixel (8,8) and is 8 pixels wide, covering cells (2,1) and (3,1). One
    // selected pixel is enough to take a whole cell.
    const TSelectionRegion selection = TSelectionRegion::Mask({8, 8, 16, 16}, bits);
    TTileSet set(1, "S");
    TStampWorkspaceController stamp;
    TMapTileDefinition* tile = stamp.TilePreviewCreateFromSelection(&set, "Nowy", Cell(0, 1), {2, 1, 4, 2}, nullptr,
                                                                    &document, false, &selection);
    ASSERT_NE(tile, nullptr);
    // Byte 0x83 splits into character 3 with the attribute, and the set comes from the row, which
    // was switched to 1.
    EXPECT_EQ(tile->GetCell(0, 0), Cell(1, 3, true));
    // The uncovered cell becomes transparent and takes neither the screen's 4 nor the fill cell
    // (0,1), so stamping the tile below keeps the map's 6.
    EXPECT_TRUE(tile->GetCell(1, 0).IsTransparent());

    TTileProject project;
    TCharacterMap& map = project.AddMap("M", TCharacterMapKind::cmkMap, 2, 1);
    map.SetCell(1, 0, Cell(0, 6));
    project.StampTile(tile, &map, 0, 0, true);
    EXPECT_EQ(map.GetCell(0, 0), Cell(1, 3, true));
    EXPECT_EQ(map.GetCell(1, 0), Cell(0, 6));
}

TEST(StampWorkspaceController, TileFromARangeOrAGrid)
{
    TTileSet set(1, "S");
    TStampWorkspaceController stamp;
    // Building from the range needs one to be present, and none has been set yet.
    EXPECT_EQ(stamp.TilePreviewCreateFromSelection(&set, "R", {}, {}, nullptr, nullptr, true, nullptr), nullptr);
    // Characters 0 and 17 lie diagonally in a 2 x 2 box. Unlike a masked selection, the holes take
    // the fill cell (0,9).
    stamp.RefreshCharacterStampRange(Range(1, {0, 17}, 0), 16);
    TMapTileDefinition* fromRange =
        stamp.TilePreviewCreateFromSelection(&set, "R", Cell(0, 9), {}, nullptr, nullptr, true, nullptr);
    ASSERT_NE(fromRange, nullptr);
    EXPECT_EQ(fromRange->WidthChars(), 2);
    EXPECT_EQ(fromRange->GetCell(0, 0), Cell(1, 0));
    EXPECT_EQ(fromRange->GetCell(1, 0), Cell(0, 9));
    EXPECT_EQ(fromRange->GetCell(1, 1), Cell(1, 17));

    TCharacterMap grid(2, "G", TCharacterMapKind::cmkMap, 3, 3, Cell(0, 2));
    grid.SetCell(2, 2, Cell(1, 1));
    TMapTileDefinition* fromGrid =
        stamp.TilePreviewCreateFromSelection(&set, "G", Cell(0, 9), {1, 1, 4, 3}, &grid, nullptr, false, nullptr);
    ASSERT_NE(fromGrid, nullptr);
    EXPECT_EQ(fromGrid->Name(), "G");
    EXPECT_EQ(fromGrid->GetCell(1, 1), Cell(1, 1));
    EXPECT_EQ(fromGrid->GetCell(2, 0), Cell(0, 9));
    EXPECT_EQ(set.Count(), 2);

    // An empty rectangle, no source to read from and no target set each give null, and the count
    // of 2 at the end shows that no half-made tile stays in the set.
    EXPECT_EQ(stamp.TilePreviewCreateFromSelection(&set, "X", {}, {}, &grid, nullptr, false, nullptr), nullptr);
    EXPECT_EQ(stamp.TilePreviewCreateFromSelection(&set, "X", {}, {0, 0, 1, 1}, nullptr, nullptr, false, nullptr),
              nullptr);
    EXPECT_EQ(stamp.TilePreviewCreateFromSelection(nullptr, "X", {}, {0, 0, 1, 1}, &grid, nullptr, false, nullptr),
              nullptr);
    EXPECT_EQ(set.Count(), 2);
}

} // namespace
} // namespace orvik::stamp_workspace_controller_tests
