/*
 * Tests character cells, the grids of them that tiles and maps share, and the project that owns
 * tile sets and maps. The grid tests cover size limits, anchored resizing and the revision, which
 * moves only when content does. The project tests follow ids through adding, copying and
 * duplicating, then stamp tiles, search for character usages, remap cells after the character sets
 * change, and validate the result. Failures are compared by exact message text, and after many of
 * them the test checks that the object kept its earlier state.
 */
#include "model/TileGraphics.h"

#include "model/CharacterGraphics.h"
#include "model/ThrowsMessage.h"
#include "support/CharacterCells.h"

#include <functional>

namespace orvik {
namespace {

using test::Cell;
using test::Glyph;
using test::NumberCells;
using enum TTileResizeAnchor;
using enum TCharacterMapKind;

TEST(CharacterCellRef, ScreenByteAndTransparency)
{
    // The screen byte is the low seven bits of the character, with the top bit taken from the
    // inverse flag alone: 0x85 without inverse gives 0x05, and 0x05 with inverse gives 0x85.
    EXPECT_EQ(Cell(3, 0x85).ScreenByte(), 0x05);
    EXPECT_EQ(Cell(3, 0x05, true).ScreenByte(), 0x85);
    // Transparency is bit 0 of the flags, so 3 counts as transparent and 2 does not.
    EXPECT_TRUE(Cell(0, 0, false, 3).IsTransparent());
    EXPECT_FALSE(Cell(0, 0, false, 2).IsTransparent());
    EXPECT_TRUE(TCharacterCellRef::Background().Equals(Cell(0, 0)));
    EXPECT_FALSE(Cell(0, 0, false, 1).Equals(Cell(0, 0)));
}

TEST(CharacterCellGrid, SizeLimits)
{
    const std::string positive = "Rozmiar tilesa lub mapy musi byc dodatni.";
    const std::string limit = "Rozmiar tilesa lub mapy przekracza limit 1048576 komorek.";
    struct Case { int W, H; std::string Message; };
    // The limit applies to the product and to each side. 1024x1024 is exactly 1048576 cells and
    // passes, 1024x1025 is 1049600 and fails. 1048576x1 and 70000x1 fail although their cell
    // counts are within the limit, while a side of 65535 is accepted.
    const Case cases[] = {
        {1024, 1024, ""}, {1048576, 1, limit}, {65535, 16, ""}, {1024, 1025, limit},
        {0, 5, positive}, {5, -1, positive}, {70000, 1, limit},
    };
    for (const auto& c : cases) {
        // Each case gets a new 2x2 map, so a refused resize can be checked against a known size,
        // revision and cell.
        TCharacterMap map(1, "m", cmkMap, 2, 2, Cell(1, 1));
        if (c.Message.empty()) {
            EXPECT_NO_THROW(TCharacterMap(1, "m", cmkMap, c.W, c.H, Cell(0, 0))) << c.W << "x" << c.H;
            map.Resize(c.W, c.H, traTopLeft, Cell(0, 0));
            EXPECT_EQ(map.CellCount(), c.W * c.H);
        } else {
            EXPECT_TRUE(ThrowsMessage<ETileGraphicsError>([&] { TCharacterMap(1, "m", cmkMap, c.W, c.H, Cell(0, 0)); },
                                                          c.Message));
            EXPECT_TRUE(ThrowsMessage<ETileGraphicsError>([&] { map.Resize(c.W, c.H, traCenter, Cell(0, 0)); },
                                                          c.Message));
            // The size has to be checked before the grid is touched: width, revision and contents
            // are still those of the new map.
            EXPECT_EQ(map.WidthChars(), 2);
            EXPECT_EQ(map.Revision(), 1u);
            EXPECT_EQ(map.GetCell(1, 1), Cell(1, 1));
        }
    }
}

TEST(CharacterCellGrid, ResizeKeepsCellsByAnchor)
{
    // Centre shifts are half the size difference, rounded toward zero: 4 to 7 gives (4 - 7) / 2 =
    // -1, not -2. Bottom right uses the whole difference, so 4x4 to 6x2 shifts by -2 and 2. The
    // axes are independent, and one may grow while the other shrinks, as in 5x1 to 2x3.
    struct Case { int OldW, OldH, NewW, NewH; TTileResizeAnchor Anchor; int ShiftX, ShiftY; };
    // New cell (x, y) shows old cell (x + ShiftX, y + ShiftY) where that exists, else the fill.
    const Case cases[] = {
        {4, 4, 2, 2, traCenter, 1, 1},   {4, 4, 7, 7, traCenter, -1, -1}, {4, 4, 3, 3, traBottomRight, 1, 1},
        {4, 4, 6, 2, traBottomRight, -2, 2}, {3, 2, 5, 5, traTopLeft, 0, 0}, {5, 1, 2, 3, traCenter, 1, -1},
    };
    // The fill lies outside the coordinates of the old grids, so it can't be mistaken for a kept
    // cell.
    const TCharacterCellRef fill = Cell(99, 99);
    for (const auto& c : cases) {
        TMapTileDefinition tile(1, "t", c.OldW, c.OldH, Cell(0, 0));
        // The expectation below relies on old cell (x, y) holding Cell(x, y), which lets each kept
        // cell tell where it came from.
        NumberCells(tile);
        // The revision is compared with this value rather than a fixed number, since numbering the
        // cells has edited the tile already.
        const auto revision = tile.Revision();
        tile.Resize(c.NewW, c.NewH, c.Anchor, fill);
        ASSERT_EQ(tile.WidthChars(), c.NewW);
        ASSERT_EQ(tile.HeightChars(), c.NewH);
        EXPECT_NE(tile.Revision(), revision);
        for (int y = 0; y < c.NewH; ++y) {
            for (int x = 0; x < c.NewW; ++x) {
                const int ox = x + c.ShiftX;
                const int oy = y + c.ShiftY;
                // Both ends are tested because a negative shift maps the first new columns or rows
                // to negative old coordinates, which have to show the fill.
                const bool kept = ox >= 0 && oy >= 0 && ox < c.OldW && oy < c.OldH;
                EXPECT_EQ(tile.GetCell(x, y), kept ? Cell(ox, oy) : fill)
                    << c.OldW << "x" << c.OldH << " -> " << c.NewW << "x" << c.NewH << " at " << x << "," << y;
            }
        }
    }
}

TEST(CharacterCellGrid, RevisionCountsEffectiveChangesOnly)
{
    TMapTileDefinition tile(1, "t", 4, 3, Cell(0, 0));
    EXPECT_EQ(tile.Revision(), 1u);
    // None of these three calls changes content: the same value is written, the size stays the
    // same, and the clear uses the value that is already there. The revision has to stay at 1
    // through all of them.
    tile.SetCell(1, 1, Cell(0, 0));
    tile.Resize(4, 3, traCenter, Cell(5, 5));
    tile.Clear(Cell(0, 0));
    EXPECT_EQ(tile.Revision(), 1u);
    EXPECT_EQ(tile.GetCell(3, 2), Cell(0, 0)); // a same-size resize does not fill
    tile.SetCell(1, 1, Cell(0, 1, true));
    EXPECT_EQ(tile.Revision(), 2u);
    tile.Clear(Cell(2, 2)); // many cells, one step
    EXPECT_EQ(tile.Revision(), 3u);

    // The pairs are the first column past the width, the first row past the height, and a negative
    // column. The lambdas below name x and y in their capture lists because a structured binding
    // is not an ordinary variable, and some compilers refuse to capture it implicitly.
    for (auto [x, y] : {std::pair{4, 0}, std::pair{0, 3}, std::pair{-1, 0}}) {
        const std::string message = "Komorka poza zakresem: " + std::to_string(x) + "," + std::to_string(y) +
                                    " dla rozmiaru 4x3.";
        EXPECT_TRUE(ThrowsMessage<ETileGraphicsError>([&, &x = x, &y = y] { tile.GetCell(x, y); }, message));
        EXPECT_TRUE(
            ThrowsMessage<ETileGraphicsError>([&, &x = x, &y = y] { tile.SetCell(x, y, Cell(1, 1)); }, message));
    }
    // The refused writes did not count as changes.
    EXPECT_EQ(tile.Revision(), 3u);
}

// The three id counters (tiles in a set, tile sets and maps in a project) follow one rule.
struct IdContainer {
    const char* Name;
    // The callables hide which container is behind them, so that one sequence of calls can run on
    // all three. Both adding functions return the id that the new element really carries.
    std::function<std::uint32_t()> Add;
    std::function<std::uint32_t(std::uint32_t)> AddWithId;
    std::function<int()> Count;
    const char* Duplicate; // with %d for the id
    const char* Zero;
    const char* Exhausted;
};

TEST(TileProjectIds, CountersStayAboveExplicitIdsAndNeverHandOutZero)
{
    // The lambdas below hold references to these two objects, so both have to outlive the table.
    TTileProject project;
    TTileSet set(1, "s");
    const IdContainer containers[] = {
        {"tile", [&] { return set.AddTile("t", 1, 1, Cell(0, 0)).Id(); },
         [&](std::uint32_t id) { return set.AddTileWithId(id, "t", 1, 1, Cell(0, 0)).Id(); },
         [&] { return set.Count(); }, "Powtorzony identyfikator tilesa: %u.", "Id tilesa nie moze byc zerowe.",
         "Brak wolnych identyfikatorow dla: tile."},
        {"tileset", [&] { return project.AddTileSet("s").Id(); },
         [&](std::uint32_t id) { return project.AddTileSetWithId(id, "s").Id(); },
         [&] { return project.TileSetCount(); }, "Powtorzony identyfikator tilesetu: %u.",
         "Id tilesetu nie moze byc zerowe.", "Brak wolnych identyfikatorow dla: tileset."},
        {"map", [&] { return project.AddMap("m", cmkMap, 1, 1).Id(); },
         [&](std::uint32_t id) { return project.AddMapWithId(id, "m", cmkMap, 1, 1).Id(); },
         [&] { return project.MapCount(); }, "Powtorzony identyfikator mapy: %u.", "Id mapy nie moze byc zerowe.",
         "Brak wolnych identyfikatorow dla: mapa."},
    };
    // The pattern must contain %u: without it find returns npos, and replace throws
    // std::out_of_range.
    auto message = [](const char* pattern, std::uint32_t id) {
        std::string text = pattern;
        return text.replace(text.find("%u"), 2, std::to_string(id));
    };
    for (const auto& c : containers) {
        SCOPED_TRACE(c.Name);
        // Counters start at 1, since 0 is not a valid id.
        EXPECT_EQ(c.Add(), 1u);
        EXPECT_EQ(c.Add(), 2u);
        EXPECT_EQ(c.AddWithId(7), 7u); // next was 3
        EXPECT_EQ(c.Add(), 8u);
        EXPECT_EQ(c.AddWithId(5), 5u); // below the counter: it stays
        EXPECT_EQ(c.Add(), 9u);
        // The ids so far are 1, 2, 7, 8, 5 and 9. An explicit id above the counter moves it to one
        // past that id; a lower one fills a gap and leaves the counter alone.
        EXPECT_EQ(c.Count(), 6);

        EXPECT_TRUE(ThrowsMessage<ETileGraphicsError>([&] { c.AddWithId(7); }, message(c.Duplicate, 7)));
        EXPECT_TRUE(ThrowsMessage<ETileGraphicsError>([&] { c.AddWithId(0); }, c.Zero));
        // A duplicate id and a zero id are refused before anything is added.
        EXPECT_EQ(c.Count(), 6);

        // This is the largest 32-bit id. One past it would wrap to 0, so the counter counts as
        // used up and later automatic adds must fail.
        EXPECT_EQ(c.AddWithId(0xFFFFFFFFu), 0xFFFFFFFFu);
        EXPECT_TRUE(ThrowsMessage<ETileGraphicsError>([&] { c.Add(); }, c.Exhausted));
        // A used-up counter is not reopened below ids in use.
        EXPECT_EQ(c.AddWithId(20), 20u);
        EXPECT_TRUE(ThrowsMessage<ETileGraphicsError>([&] { c.Add(); }, c.Exhausted));
        // Only the two explicit ids, the largest one and 20, were added to the earlier six; the
        // failed automatic adds left nothing behind.
        EXPECT_EQ(c.Count(), 8);
    }
    // The zero rule also holds for a set constructed outside a project.
    EXPECT_TRUE(ThrowsMessage<ETileGraphicsError>([] { TTileSet(0, "s"); }, "Id tilesetu nie moze byc zerowe."));
}

TEST(TileProject, IndexAndMissingArgumentErrors)
{
    TTileProject project;
    auto& set = project.AddTileSet("s");
    // With exactly one set, one tile and one map, index 1 is the first invalid index for each of
    // them.
    auto& tile = set.AddTile("t", 2, 2, Cell(0, 0));
    auto& map = project.AddMap("m", cmkMap, 2, 2);
    std::vector<TCharacterUsage> usages;
    TCharacterDocument doc;
    struct Case { const char* Message; std::function<void()> Call; };
    // MoveTile appears twice because its source and target indexes are both checked: (0, 1) fails
    // on the target and (3, 0) on the source. The calls with a missing argument otherwise pass
    // valid objects, so the message can only concern the null one.
    const Case cases[] = {
        {"Indeks tilesa poza zakresem: 1.", [&] { set.GetTile(1); }},
        {"Indeks tilesa poza zakresem: -1.", [&] { set.DeleteTile(-1); }},
        {"Indeks tilesa poza zakresem: 1.", [&] { set.MoveTile(0, 1); }},
        {"Indeks tilesa poza zakresem: 3.", [&] { set.MoveTile(3, 0); }},
        {"Indeks tilesetu poza zakresem: 1.", [&] { project.GetTileSet(1); }},
        {"Indeks tilesetu poza zakresem: -1.", [&] { project.DeleteTileSet(-1); }},
        {"Indeks mapy poza zakresem: 1.", [&] { project.GetMap(1); }},
        {"Indeks mapy poza zakresem: 1.", [&] { project.DeleteMap(1); }},
        {"Brak zrodlowego projektu tilesow.", [&] { project.Assign(nullptr); }},
        {"Brak zrodlowego tilesetu.", [&] { set.Assign(nullptr); }},
        {"Brak zrodlowego tilesa.", [&] { tile.Assign(nullptr); }},
        {"Brak zrodlowej mapy.", [&] { map.Assign(nullptr); }},
        {"Brak tilesa do zduplikowania.", [&] { set.DuplicateTile(nullptr, "x"); }},
        {"Brak tilesetu do zduplikowania.", [&] { project.DuplicateTileSet(nullptr, "x"); }},
        {"Brak mapy do zduplikowania.", [&] { project.DuplicateMap(nullptr, "x"); }},
        {"Brak tilesa albo mapy do stemplowania.", [&] { project.StampTile(&tile, nullptr, 0, 0, true); }},
        {"Brak listy wynikowej uzyc znaku.", [&] { project.FindCharacterUsages(0, 0, nullptr); }},
        {"Brak listy wynikowej uzyc charsetu.", [&] { project.FindCharacterSetUsages(0, nullptr); }},
        {"Brak listy wynikowej walidacji.", [&] { project.Validate(&doc, nullptr); }},
        {"Brak dokumentu charsetu do uzgodnienia odwolan.",
         [&] { project.ReconcileCharacterReferences(&doc, nullptr); }},
    };
    for (const auto& c : cases) EXPECT_TRUE(ThrowsMessage<ETileGraphicsError>(c.Call, c.Message));
    // None of the refused deletes, moves, assignments or duplications changed the number of
    // elements.
    EXPECT_EQ(project.TileSetCount(), 1);
    EXPECT_EQ(project.MapCount(), 1);
    EXPECT_EQ(set.Count(), 1);
}

TEST(TileProject, CopiesKeepIdsDuplicatesTakeNewOnes)
{
    TTileProject source;
    // This has to come before the map is added: the map's untouched cells take the background, and
    // the check for a deep copy below expects Cell(0, 3) there.
    source.SetBackgroundCell(Cell(0, 3));
    auto& set = source.AddTileSetWithId(4, "set");
    set.AddTileWithId(9, "nine", 2, 1, Cell(1, 1));
    set.AddTileWithId(2, "two", 1, 1, Cell(1, 2));
    // The highest id in this set is 9, so this tile gets 10, although it is only the third.
    set.AddTile("ten", 1, 1, Cell(0, 0));
    auto& map = source.AddMapWithId(3, "map", cmkAtariScreen, 2, 2);
    map.SetCell(1, 1, Cell(0, 7, true));

    TTileProject copy;
    // The old map must disappear: Assign replaces the contents instead of merging them.
    copy.AddMap("old", cmkMap, 1, 1);
    copy.Assign(&source);
    ASSERT_EQ(copy.TileSetCount(), 1);
    ASSERT_EQ(copy.MapCount(), 1);
    const auto& setCopy = copy.GetTileSet(0);
    EXPECT_EQ(setCopy.Id(), 4u);
    EXPECT_EQ(setCopy.GetTile(0).Id(), 9u);
    EXPECT_EQ(setCopy.GetTile(1).Name(), "two");
    EXPECT_EQ(copy.GetMap(0).Id(), 3u);
    EXPECT_EQ(copy.GetMap(0).Kind(), cmkAtariScreen);
    EXPECT_EQ(copy.GetMap(0).GetCell(1, 1), Cell(0, 7, true));
    // The revision is copied as it stands, although filling the copy could have counted as a
    // change.
    EXPECT_EQ(copy.GetMap(0).Revision(), map.Revision());
    EXPECT_EQ(copy.BackgroundCell(), Cell(0, 3));
    EXPECT_EQ(copy.AddTileSet("n").Id(), 5u); // counters travel with the copy
    EXPECT_EQ(copy.AddMap("n", cmkMap, 1, 1).Id(), 4u);
    EXPECT_EQ(copy.GetTileSet(0).Count(), 3);
    // Id 10 shows that the copied set kept the automatic id and not just the explicit ones.
    EXPECT_EQ(copy.GetTileSet(0).FindTileById(10)->Name(), "ten");
    map.SetCell(0, 0, Cell(0, 1));
    EXPECT_EQ(copy.GetMap(0).GetCell(0, 0), Cell(0, 3)); // deep

    // A duplicate is a new element. The set takes the next project id, 5, and its tiles are
    // numbered afresh from 1 in their old order, so ids 9, 2 and 10 do not carry over. Cells that
    // refer to nothing but character sets stay valid under this.
    auto& dupSet = source.DuplicateTileSet(&set, "dup");
    EXPECT_EQ(dupSet.Id(), 5u);
    ASSERT_EQ(dupSet.Count(), 3);
    EXPECT_EQ(dupSet.GetTile(0).Id(), 1u);
    EXPECT_EQ(dupSet.GetTile(1).Id(), 2u);
    EXPECT_EQ(dupSet.GetTile(0).Name(), "nine");
    EXPECT_EQ(dupSet.GetTile(0).GetCell(1, 0), Cell(1, 1));
    auto& dupMap = source.DuplicateMap(&map, "copy");
    EXPECT_EQ(dupMap.Id(), 4u);
    EXPECT_EQ(dupMap.Name(), "copy");
    EXPECT_EQ(dupMap.Kind(), cmkAtariScreen);
    EXPECT_EQ(dupMap.GetCell(1, 1), Cell(0, 7, true));
    // Within the same set the duplicate continues the set's own counter, which 10 had moved to 11.
    // It is appended at index 3, where the move below picks it up.
    auto& dupTile = set.DuplicateTile(&set.GetTile(0), "again");
    EXPECT_EQ(dupTile.Id(), 11u);
    EXPECT_EQ(dupTile.GetCell(1, 0), Cell(1, 1));

    // The order becomes 11, 9, 2, 10: the moved tile is taken out and the others shift down by
    // one. Index 1 is therefore tile 9, which is deleted next.
    set.MoveTile(3, 0);
    EXPECT_EQ(set.GetTile(0).Id(), 11u);
    EXPECT_EQ(set.GetTile(1).Id(), 9u);
    set.DeleteTile(1);
    EXPECT_EQ(set.FindTileById(9), nullptr);
    EXPECT_TRUE(source.DeleteMapById(3));
    EXPECT_EQ(source.FindMapById(3), nullptr);
    source.DeleteTileSet(0);
    EXPECT_EQ(source.FindTileSetById(4), nullptr);
    // The address is compared as well, so deleting the set at index 0 must not move the remaining
    // set in memory; the reference taken earlier still has to be good.
    EXPECT_EQ(source.FindTileSetById(5), &dupSet);
}

TEST(TileProject, StampTile)
{
    TTileProject project;
    auto& map = project.AddMap("m", cmkMap, 4, 3);
    // This known cell will lie under the tile's transparent corner. Writing it takes the map's
    // revision from 1 to 2.
    map.SetCell(2, 1, Cell(0, 9));
    TMapTileDefinition tile(1, "t", 2, 2, Cell(0, 0));
    tile.SetCell(0, 0, Cell(0, 1, false, 1)); // transparent
    tile.SetCell(1, 0, Cell(0, 2));
    tile.SetCell(0, 1, Cell(0, 3));
    tile.SetCell(1, 1, Cell(0, 4, true));

    // For a 2x2 tile on a 4x3 map these origins go past the left edge, the right edge (3 + 2 = 5)
    // and the bottom edge (2 + 2 = 4).
    for (auto [x, y] : {std::pair{-1, 0}, std::pair{3, 1}, std::pair{0, 2}}) {
        EXPECT_TRUE(ThrowsMessage<ETileGraphicsError>(
            [&, &x = x, &y = y] { project.StampTile(&tile, &map, x, y, false); },
            "Tile nie miesci sie w obszarze mapy."));
    }
    // The fit is checked before the first write, so refused stamps leave no partial tile.
    EXPECT_EQ(map.Revision(), 2u);

    // With clipping, tile column 0 falls at x = -1 and is dropped. Column 1 lands on map column 0,
    // which puts Cell(0, 2) and the inverse Cell(0, 4) there, one above the other.
    project.StampTile(&tile, &map, -1, 0, true);
    EXPECT_EQ(map.GetCell(0, 0), Cell(0, 2));
    EXPECT_EQ(map.GetCell(0, 1), Cell(0, 4, true));
    EXPECT_EQ(map.GetCell(1, 0), Cell(0, 0));

    // This origin is the last one that fits without clipping: 2 + 2 = 4 and 1 + 2 = 3 are exactly
    // the map's size.
    project.StampTile(&tile, &map, 2, 1, false);
    EXPECT_EQ(map.GetCell(2, 1), Cell(0, 9)); // under the transparent cell
    EXPECT_EQ(map.GetCell(3, 1), Cell(0, 2));
    EXPECT_EQ(map.GetCell(2, 2), Cell(0, 3));
    EXPECT_EQ(map.GetCell(3, 2), Cell(0, 4, true));

    // A stamp that writes equal cells, or whose tile lies fully outside, must not raise the
    // revision, so repeating one is no change.
    const auto revision = map.Revision();
    project.StampTile(&tile, &map, 2, 1, false); // nothing new
    project.StampTile(&tile, &map, 5, -7, true); // wholly outside
    EXPECT_EQ(map.Revision(), revision);
}

TEST(TileProject, CharacterUsages)
{
    TTileProject project;
    // The set, tile and map ids are all different, so a usage that reported the wrong one would be
    // noticed.
    auto& set = project.AddTileSetWithId(6, "s");
    auto& tile = set.AddTileWithId(8, "t", 2, 2, Cell(0, 0));
    tile.SetCell(1, 0, Cell(2, 5));
    tile.SetCell(0, 1, Cell(2, 5, false, 1)); // transparent: not a usage in a tile
    auto& map = project.AddMapWithId(4, "m", cmkMap, 3, 1);
    map.SetCell(0, 0, Cell(2, 5, true, 1)); // counts in a map
    map.SetCell(2, 0, Cell(3, 5));

    // The three entries present beforehand must be gone after the search, because the result list
    // is replaced and not extended.
    std::vector<TCharacterUsage> usages(3);
    project.FindCharacterUsages(2, 5, &usages);
    ASSERT_EQ(usages.size(), 2u);
    EXPECT_EQ(usages[0].Kind, TCharacterUsageKind::cukTile);
    EXPECT_EQ(usages[0].TileSetId, 6u);
    EXPECT_EQ(usages[0].TileId, 8u);
    // Id 0 marks the fields that don't apply: a tile usage names no map, and a map usage names no
    // set or tile. No real element can have it.
    EXPECT_EQ(usages[0].MapId, 0u);
    EXPECT_EQ(usages[0].X, 1);
    EXPECT_EQ(usages[0].Y, 0);
    EXPECT_EQ(usages[1].Kind, TCharacterUsageKind::cukMap);
    EXPECT_EQ(usages[1].MapId, 4u);
    EXPECT_EQ(usages[1].TileSetId, 0u);
    EXPECT_EQ(usages[1].X, 0);

    project.FindCharacterSetUsages(0, &usages);
    EXPECT_EQ(usages.size(), 3u); // two opaque tile cells and the map's middle cell
    project.FindCharacterSetUsages(3, &usages);
    // Only the map's last cell uses set 3, and the search again drops the results of the previous
    // call.
    ASSERT_EQ(usages.size(), 1u);
    EXPECT_EQ(usages[0].X, 2);

    EXPECT_TRUE(project.UsesCharacterSet(3));
    EXPECT_FALSE(project.UsesCharacterSet(1));
}

// The character index is the position in the glyph list, so in {A, B, E} character 2 is E. A
// preserved set can still be searched for a glyph, but reconciling adds nothing to it.
TCharacterSet& AddSet(TCharacterDocument& doc, std::initializer_list<std::uint8_t> glyphs, bool preserved)
{
    auto& set = doc.AddCharacterSet();
    for (auto g : glyphs) set.AddTile(Glyph(g));
    set.SetPreserveOnOptimization(preserved);
    return set;
}

TEST(TileProject, ReconcileFollowsTheGlyphs)
{
    // Each letter is a distinct value from which Glyph makes a character, so the contents of a set
    // can be read directly from its list.
    const std::uint8_t A = 0xA, B = 0xB, C = 0xC, D = 0xD, E = 0xE, X = 0x1;
    TCharacterDocument oldDoc;
    AddSet(oldDoc, {A, B, E}, false);
    AddSet(oldDoc, {C}, true);
    TCharacterDocument newDoc;
    AddSet(newDoc, {D, B}, false);
    AddSet(newDoc, {X, E}, true);

    TTileProject project;
    project.SetBackgroundCell(Cell(0, 1));
    // This transparent cell refers to A, which the new document lacks. Tiles are handled before
    // maps, so A is appended here, as character 2 of the new set 0.
    auto& tile = project.AddTileSet("s").AddTile("t", 1, 1, Cell(0, 0, false, 1));
    auto& map = project.AddMap("m", cmkMap, 6, 1);
    // The old glyphs behind these cells are A, E and C, then two references that can't be
    // resolved, then B. References that can't be resolved are left alone rather than pointed at
    // some other character.
    const TCharacterCellRef before[] = {Cell(0, 0, true), Cell(0, 2), Cell(1, 0), Cell(7, 3), Cell(0, 5), Cell(0, 1)};
    const TCharacterCellRef after[] = {
        Cell(0, 2, true), // lost glyph, appended to the first open set by the tile before
        Cell(1, 1),       // found in another set
        Cell(1, 0),       // preserved on both sides: kept even though the glyph differs
        Cell(7, 3),       // no such old set
        Cell(0, 5),       // beyond the old set's used characters
        Cell(0, 1),       // same place, same glyph
    };
    for (int x = 0; x < 6; ++x) map.SetCell(x, 0, before[x]);

    project.ReconcileCharacterReferences(&oldDoc, &newDoc);
    EXPECT_EQ(project.BackgroundCell(), Cell(0, 1));
    EXPECT_EQ(tile.GetCell(0, 0), Cell(0, 2, false, 1)); // flags kept
    for (int x = 0; x < 6; ++x) EXPECT_EQ(map.GetCell(x, 0), after[x]) << x;
    // A is referred to by the tile and by a map cell, but it was appended once: D, B, A.
    EXPECT_EQ(newDoc.GetCharacterSet(0).Count(), 3);
    EXPECT_EQ(newDoc.GetCharacterSet(0).TileAt(2), Glyph(A));
    // No set was added, since set 0 was open and had room.
    EXPECT_EQ(newDoc.CharacterSetCount(), 2);

    // With no open set a new one is appended.
    TCharacterDocument lockedDoc;
    // The only set is preserved, so the missing A can't go into it. It starts a new set 1 as
    // character 0, while B is found in the locked set and used from there.
    AddSet(lockedDoc, {B}, true);
    TTileProject second;
    auto& m2 = second.AddMap("m", cmkMap, 2, 1);
    m2.SetCell(0, 0, Cell(0, 0));
    m2.SetCell(1, 0, Cell(0, 1));
    second.ReconcileCharacterReferences(&oldDoc, &lockedDoc);
    ASSERT_EQ(lockedDoc.CharacterSetCount(), 2);
    EXPECT_EQ(m2.GetCell(0, 0), Cell(1, 0));
    EXPECT_EQ(lockedDoc.GetCharacterSet(1).TileAt(0), Glyph(A));
    EXPECT_EQ(m2.GetCell(1, 0), Cell(0, 0));
}

// Codes in list order let one comparison check which issues were found and in what sequence.
std::vector<std::string> Codes(const std::vector<TTileValidationIssue>& issues)
{
    std::vector<std::string> codes;
    for (const auto& i : issues) codes.push_back(i.Code);
    return codes;
}

TEST(TileProjectValidate, CellChecks)
{
    TCharacterDocument doc;
    doc.SetGraphicsMode(TAtariGraphicsMode::agmHiresChar);
    // Set 0 is the only set and holds characters 0 and 1, so set 1 and character 2 are the first
    // missing ones.
    AddSet(doc, {1, 2}, false);
    // InTile chooses where the cell is placed, because flags are judged differently in tiles and
    // maps. An empty Code means that the cell must pass.
    struct Case { TCharacterCellRef Cell; bool InTile; const char* Code; };
    // The order of the checks shows in the codes. Flags 3 report the unsupported bit, although a
    // transparent cell would be fine in a tile. With flags 1 a tile cell passes even with set 5
    // and character 200, since transparent cells are not looked up; a map refuses the same flag.
    // Character 128 is out of range before the set's size matters.
    const Case cases[] = {
        {Cell(0, 1, false, 3), true, "cell.unsupported_flags"},
        {Cell(0, 1, false, 2), false, "cell.unsupported_flags"},
        {Cell(0, 1, false, 1), false, "cell.transparent_not_allowed"},
        {Cell(5, 200, false, 1), true, ""},
        {Cell(0, 128), true, "cell.character_out_of_range"},
        {Cell(1, 0), false, "cell.missing_charset"},
        {Cell(0, 2), true, "cell.missing_character"},
        {Cell(0, 1, true), false, ""},
    };
    for (const auto& c : cases) {
        TTileProject project;
        // Tiles and maps are both cell grids, so one pointer serves both branches. The project
        // made in this pass owns the grid.
        TCharacterCellGrid* grid;
        if (c.InTile)
            grid = &project.AddTileSetWithId(3, "s").AddTileWithId(4, "t", 2, 1, Cell(0, 0));
        else
            grid = &project.AddMapWithId(5, "m", cmkMap, 2, 1);
        // Only (1, 0) is changed; the cell at (0, 0) stays valid, so exactly one issue can be
        // expected.
        grid->SetCell(1, 0, c.Cell);
        // The two blank issues must be removed by Validate, also when it finds nothing to report.
        std::vector<TTileValidationIssue> issues(2);
        const bool ok = project.Validate(&doc, &issues);
        SCOPED_TRACE(c.Code);
        if (*c.Code == 0) {
            EXPECT_TRUE(ok);
            EXPECT_TRUE(issues.empty());
            continue;
        }
        EXPECT_FALSE(ok);
        ASSERT_EQ(issues.size(), 1u);
        EXPECT_EQ(issues[0].Code, c.Code);
        EXPECT_EQ(issues[0].Severity, TTileValidationSeverity::tvsError);
        EXPECT_EQ(issues[0].X, 1);
        EXPECT_EQ(issues[0].Y, 0);
        // As with usages, 0 stands for a container that the issue does not concern.
        EXPECT_EQ(issues[0].TileSetId, c.InTile ? 3u : 0u);
        EXPECT_EQ(issues[0].TileId, c.InTile ? 4u : 0u);
        EXPECT_EQ(issues[0].MapId, c.InTile ? 0u : 5u);
    }
}

TEST(TileProjectValidate, DocumentIdsAndScreenRows)
{
    TCharacterDocument doc;
    // Both sets hold a character 0, so each cell used below is valid by itself and only the mixing
    // of sets in a row is left to report.
    AddSet(doc, {1}, false);
    AddSet(doc, {1}, false);
    TTileProject project;
    // The sets used by row 0 are 0, 1, 1, 0 and by row 1 they are 1, 0, 0, 1. Each row gives one
    // issue, at the first cell whose set differs from that of the row's first cell, which is x = 1
    // in both.
    auto& screen = project.AddMapWithId(5, "screen", cmkAtariScreen, 4, 2);
    screen.SetCell(1, 0, Cell(1, 0));
    screen.SetCell(2, 0, Cell(1, 0));
    screen.SetCell(3, 0, Cell(0, 0));
    screen.SetCell(0, 1, Cell(1, 0));
    screen.SetCell(3, 1, Cell(1, 0)); // row 1 mixes sets at x = 1 already
    // This map mixes sets in its row too, but its kind is not an Atari screen, so no conflict is
    // expected.
    auto& freeMap = project.AddMapWithId(6, "map", cmkMap, 2, 1);
    freeMap.SetCell(1, 0, Cell(1, 0));

    std::vector<TTileValidationIssue> issues;
    EXPECT_FALSE(project.Validate(&doc, &issues));
    ASSERT_EQ(issues.size(), 2u);
    EXPECT_EQ(issues[0].Code, "map.row_charset_conflict");
    EXPECT_EQ(issues[0].MessageText, "Wiersz ekranu Atari korzysta z kilku charsetow i wymaga rozwiazania CHBASE.");
    EXPECT_EQ(issues[0].X, 1);
    EXPECT_EQ(issues[0].Y, 0);
    EXPECT_EQ(issues[1].X, 1);
    EXPECT_EQ(issues[1].Y, 1);

    // Ids repeated by copying, a bitmap-mode document, and no document at all.
    auto& set = project.AddTileSetWithId(1, "a");
    set.AddTile("t1", 1, 1, Cell(0, 0));
    // Assign copies the id along with the content. This is how repeated ids come about here,
    // because adding with an id in use is refused.
    set.AddTile("t2", 1, 1, Cell(0, 0)).Assign(&set.GetTile(0));
    project.AddTileSetWithId(2, "b").Assign(&set);
    // The copy also takes the screen's kind, size and id 5, so it brings a duplicate id and two
    // row conflicts of its own.
    freeMap.Assign(&screen);
    doc.SetGraphicsMode(TAtariGraphicsMode::agmFourColorWide);
    project.Validate(&doc, &issues);
    // The document comes first, then the sets with their tiles, then the maps. Set a gives one
    // repeated tile; set b repeats the set's id and contains the same repeated tile; the second
    // map reports its id before its rows.
    EXPECT_EQ(Codes(issues), (std::vector<std::string>{
                                 "document.character_mode_required", "tile.duplicate_id", "tileset.duplicate_id",
                                 "tile.duplicate_id", "map.row_charset_conflict", "map.row_charset_conflict",
                                 "map.duplicate_id", "map.row_charset_conflict", "map.row_charset_conflict"}));
    // An issue that concerns no single cell has -1 as its position.
    EXPECT_EQ(issues[0].X, -1);
    EXPECT_EQ(issues[2].TileSetId, 1u);

    // Without a document every cell lacks its set: four 1x1 tiles in two sets, and two maps of 4x2
    // cells.
    project.Validate(nullptr, &issues);
    EXPECT_EQ(issues.front().Code, "document.character_mode_required");
    EXPECT_EQ(std::count_if(issues.begin(), issues.end(),
                            [](const auto& i) { return i.Code == std::string("cell.missing_charset"); }),
              4 + 8 + 8);
}

} // namespace
} // namespace orvik
