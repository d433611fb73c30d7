/*
 * Pins down the binary formats of tile set files and character map files byte by byte. Expected
 * files are put together by hand and compared with what the writers build, then given to the
 * readers, so a mistake shared by writer and reader still shows. Ids are not stored, and loading
 * assigns new ones in the target project. Damaged input must fail with its own message and add
 * nothing to the project, and the writers refuse content that the readers would reject.
 */
#include "model/files/TileSetFile.h"

#include "model/files/ByteBuilder.h"
#include "platform/TestFolder.h"
#include "support/CharacterCells.h"

#include <gtest/gtest.h>

#include <string>

namespace orvik {
namespace {

using test::AsBytes;
using test::AsString;
using test::Cell;
using test::MessageOf;
using test::TBytes;
using test::TTestFolder;

// Set "AB" with tile "t" of 2x1 cells (1, 65, inverse) and (0, 3, transparent).
TBytes TileSetBytes()
{
    // Signature, version, length-prefixed set name, tile count; then for the tile its
    // length-prefixed name, width, height and cells. A cell takes five bytes: set index in two,
    // then character, attribute and flags. The total is 37 bytes.
    return TBytes()
        .Text("ORVTSET1").U16(1)
        .U32(2).Text("AB")
        .U16(1)
        .U32(1).Text("t")
        .U16(2).U16(1)
        .U16(1).U8(65).U8(1).U8(0)
        .U16(0).U8(3).U8(0).U8(1);
}

// Map "M", kind cmkMap, 1x1 cell (2, 7).
TBytes MapBytes() { return TBytes().Text("ORVMAP01").U16(1).U32(1).Text("M").U8(1).U16(1).U16(1).U16(2).U8(7).U8(0).U8(0); }

TEST(TileSetFile, WritesTheDocumentedBytesAndLoadsThemBackUnderNewIds)
{
    TTileProject source;
    // Ids 9 and 5 differ from what a new project would assign, and the expected bytes contain
    // neither.
    TTileSet& set = source.AddTileSetWithId(9, "AB");
    TMapTileDefinition& tile = set.AddTileWithId(5, "t", 2, 1, {});
    tile.SetCell(0, 0, Cell(1, 65, true));
    tile.SetCell(1, 0, Cell(0, 3, false, 1));
    EXPECT_EQ(AsString(BuildTileSetFile(&set)), TileSetBytes().Str());

    TTileProject target;
    // Occupies id 1 and index 0, so the loaded set must come second with id 2. Tile ids count
    // within their set, so its tile starts at 1 again.
    target.AddTileSet("existing");
    TTileSet& loaded = ReadTileSetFile(AsBytes(TileSetBytes().Str()), &target);
    ASSERT_EQ(target.TileSetCount(), 2);
    EXPECT_EQ(&loaded, &target.GetTileSet(1));
    EXPECT_EQ(loaded.Id(), 2u);
    EXPECT_EQ(loaded.Name(), "AB");
    ASSERT_EQ(loaded.Count(), 1);
    EXPECT_EQ(loaded.GetTile(0).Id(), 1u);
    EXPECT_EQ(loaded.GetTile(0).Name(), "t");
    EXPECT_EQ(loaded.GetTile(0).GetCell(0, 0), Cell(1, 65, true));
    EXPECT_EQ(loaded.GetTile(0).GetCell(1, 0), Cell(0, 3, false, 1));
}

TEST(TileSetFile, EmptySetIsHeaderNameAndZeroCount)
{
    TTileProject source;
    const TTileSet& set = source.AddTileSet("");
    // Eight bytes of signature, two of version, four for the name length 0 and two for the count
    // 0, 16 in total. An empty name is valid, and so is a set without tiles.
    const std::string expected = TBytes().Text("ORVTSET1").U16(1).U32(0).U16(0).Str();
    ASSERT_EQ(AsString(BuildTileSetFile(&set)), expected);
    TTileProject target;
    EXPECT_EQ(ReadTileSetFile(AsBytes(expected), &target).Count(), 0);
}

// A map file has a kind byte between the name and the size, and holds one grid of cells instead of
// a list of tiles.
TEST(TileSetFile, MapKeepsNameKindAndCellsButNotItsId)
{
    TTileProject source;
    TCharacterMap& map = source.AddMapWithId(7, "M", TCharacterMapKind::cmkMap, 1, 1);
    map.SetCell(0, 0, Cell(2, 7, false));
    EXPECT_EQ(AsString(BuildCharacterMapFile(&map)), MapBytes().Str());

    TTileProject target;
    // Differs from the file in name and kind and takes id 1, so the loaded map's id 2 and its kind
    // cannot come from this one.
    target.AddMap("first", TCharacterMapKind::cmkAtariScreen, 1, 1);
    const TCharacterMap& loaded = ReadCharacterMapFile(AsBytes(MapBytes().Str()), &target);
    EXPECT_EQ(loaded.Id(), 2u);
    EXPECT_EQ(loaded.Name(), "M");
    EXPECT_EQ(loaded.Kind(), TCharacterMapKind::cmkMap);
    EXPECT_EQ(loaded.GetCell(0, 0), Cell(2, 7, false));
}

// One damaged file and the error it must give. The bytes are a std::string because the numbers
// contain zero bytes, which would end a C string early.
struct TBadFile {
    const char* Name;
    std::string Bytes;
    bool IsMap;
    std::string Message;
};

TEST(TileSetFile, BadFilesFailWithTheirMessageAndLeaveTheProjectAlone)
{
    const std::string set = TileSetBytes().Str();
    // These prefixes each extend the previous one, so a case can stop exactly where a certain
    // field should begin: after the version, after the name, or before the width of a first tile
    // with an empty name.
    const std::string header = TBytes().Text("ORVTSET1").U16(1).Str();
    const std::string named = header + TBytes().U32(1).Text("s").Str();
    const std::string grid = named + TBytes().U16(1).U32(0).Str();
    // Completes the prefix to a 1 by 1 tile with one cell, so that a bad value in that cell is the
    // sole reason to fail.
    auto withCell = [&](std::uint16_t set, std::uint8_t c, std::uint8_t attribute, std::uint8_t flags) {
        return grid + TBytes().U16(1).U16(1).U16(set).U8(c).U8(attribute).U8(flags).Str();
    };
    // Lengths and counts are judged before the data they announce: 1048577 is reported as a bad
    // length although no name follows, and 1024 x 1025 = 1049600 cells are refused before the
    // first cell is read. Character 128 is too high because inverse is kept in the attribute,
    // leaving 0 to 127.
    const TBadFile cases[] = {
        {"short magic", "ORVTSET", false, "Plik jest zbyt krotki."},
        {"wrong magic", TBytes().Text("ORVMAP01").U16(1).Str(), false, "Plik ma nieprawidlowy format."},
        {"no version", "ORVTSET1\x01", false, "Brakuje wersji formatu."},
        {"version 2", TBytes().Text("ORVTSET1").U16(2).Str(), false, "Nieobslugiwana wersja formatu: 2."},
        {"no name", header, false, "Brakuje dlugosci nazwy."},
        {"long name", header + TBytes().U32(1048577).Str(), false, "Nazwa w pliku ma nieprawidlowa dlugosc: 1048577."},
        {"cut name", header + TBytes().U32(3).Text("ab").Str(), false, "Plik konczy sie w trakcie nazwy."},
        {"no count", named, false, "Brakuje liczby tilesow."},
        {"too many tiles", named + TBytes().U16(4097).Str(), false, "Plik zawiera zbyt wiele tilesow: 4097."},
        {"no width", grid, false, "Brakuje szerokosci dokumentu."},
        {"no height", grid + TBytes().U16(1).Str(), false, "Brakuje wysokosci dokumentu."},
        {"zero width", grid + TBytes().U16(0).U16(5).Str(), false, "Nieprawidlowy rozmiar dokumentu: 0x5."},
        {"too many cells", grid + TBytes().U16(1024).U16(1025).Str(), false,
         "Nieprawidlowy rozmiar dokumentu: 1024x1025."},
        {"no cell", grid + TBytes().U16(1).U16(1).Str(), false, "Brakuje indeksu charsetu komorki."},
        {"no character", grid + TBytes().U16(1).U16(1).U16(0).Str(), false, "Brakuje indeksu znaku komorki."},
        {"no attribute", grid + TBytes().U16(1).U16(1).U16(0).U8(0).Str(), false, "Brakuje atrybutu komorki."},
        {"no flags", grid + TBytes().U16(1).U16(1).U16(0).U8(0).U8(0).Str(), false, "Brakuje flag komorki."},
        {"attribute 2", withCell(0, 1, 2, 0), false, "Nieprawidlowy atrybut komorki: 2."},
        {"character 128", withCell(0, 128, 0, 0), false, "Niepoprawny indeks znaku w tilesie lub mapie: 128."},
        {"flags 2", withCell(0, 1, 0, 2), false, "Nieobslugiwane flagi komorki tilesa lub mapy: 2."},
        {"trailing byte", set + "x", false, "Plik zawiera nadmiarowe dane."},
        {"map kind 2", TBytes().Text("ORVMAP01").U16(1).U32(0).U8(2).Str(), true,
         "Nieprawidlowy rodzaj ekranu lub mapy: 2."},
        {"map no kind", TBytes().Text("ORVMAP01").U16(1).U32(0).Str(), true, "Brakuje rodzaju ekranu lub mapy."},
        {"map trailing", MapBytes().Str() + "x", true, "Plik zawiera nadmiarowe dane."},
    };
    for (const TBadFile& c : cases) {
        SCOPED_TRACE(c.Name);
        // The reader may have parsed nearly the whole file before it fails, as with the trailing
        // byte, yet the project must still hold just these two items.
        TTileProject target;
        target.AddTileSet("kept");
        target.AddMap("kept", TCharacterMapKind::cmkMap, 2, 2);
        const std::string message = MessageOf<ETileGraphicsError>([&] {
            if (c.IsMap) ReadCharacterMapFile(AsBytes(c.Bytes), &target);
            else ReadTileSetFile(AsBytes(c.Bytes), &target);
        });
        EXPECT_EQ(message, c.Message);
        EXPECT_EQ(target.TileSetCount(), 1);
        EXPECT_EQ(target.MapCount(), 1);
    }
}

// The checks on cells and tile count are made on writing too, so a set that could not be loaded
// again is reported while it is still in memory.
TEST(TileSetFile, WriterRefusesWhatItCouldNotReadBack)
{
    TTileProject project;
    TTileSet& set = project.AddTileSet("s");
    TMapTileDefinition& tile = set.AddTile("t", 1, 1, {});
    const struct {
        TCharacterCellRef Cell;
        std::string Message;
    } cases[] = {
        {Cell(0, 128, false), "Niepoprawny indeks znaku w tilesie lub mapie: 128."},
        {Cell(0, 1, false, 4), "Nieobslugiwane flagi komorki tilesa lub mapy: 4."},
    };
    for (const auto& c : cases) {
        // SetCell stores the value as it is; the refusal comes when the file is built.
        tile.SetCell(0, 0, c.Cell);
        EXPECT_EQ(MessageOf<ETileGraphicsError>([&] { BuildTileSetFile(&set); }), c.Message);
    }
    // One tile exists already, so 4096 more make 4097. The first tile still holds the bad flags
    // from the loop above, so this message also shows that the count is checked before the cells.
    for (int i = 0; i < 4096; ++i) set.AddTile("x", 1, 1, {});
    EXPECT_EQ(MessageOf<ETileGraphicsError>([&] { BuildTileSetFile(&set); }), "Tileset zawiera zbyt wiele tilesow: 4097.");
    EXPECT_EQ(MessageOf<ETileGraphicsError>([] { BuildTileSetFile(nullptr); }), "Brak tilesetu do zapisania.");
    EXPECT_EQ(MessageOf<ETileGraphicsError>([] { BuildCharacterMapFile(nullptr); }), "Brak ekranu lub mapy do zapisania.");
}

TEST(TileSetFile, FilesRoundTripAndAFailedSaveKeepsTheOldFile)
{
    TTestFolder folder;
    TTileProject project;
    TTileSet& set = project.AddTileSet("s");
    // Unequal width and height, with a changed cell in the far corner, would reveal swapped
    // coordinates or a wrong cell order. The map below does the same at 4 by 3, with 127 as the
    // highest character.
    set.AddTile("t", 3, 2, Cell(1, 2, true)).SetCell(2, 1, Cell(0, 5, false, 1));
    TCharacterMap& map = project.AddMap("m", TCharacterMapKind::cmkAtariScreen, 4, 3);
    map.SetCell(3, 2, Cell(3, 127, true));

    SaveTileSetFile(folder / "a.orvtileset", &set);
    SaveCharacterMapFile(folder / "a.orvmap", &map);
    TTileProject target;
    const TTileSet& loadedSet = LoadTileSetFile(folder / "a.orvtileset", &target);
    const TCharacterMap& loadedMap = LoadCharacterMapFile(folder / "a.orvmap", &target);
    EXPECT_EQ(loadedSet.GetTile(0).GetCell(0, 0), Cell(1, 2, true));
    EXPECT_EQ(loadedSet.GetTile(0).GetCell(2, 1), Cell(0, 5, false, 1));
    EXPECT_EQ(loadedMap.Kind(), TCharacterMapKind::cmkAtariScreen);
    EXPECT_EQ(loadedMap.GetCell(3, 2), Cell(3, 127, true));

    const std::string before = test::ReadFile(folder / "a.orvtileset");
    // Character 200 is out of range, so building the bytes fails and the file on disk must keep
    // its old content.
    set.GetTile(0).SetCell(0, 0, Cell(0, 200, false));
    EXPECT_THROW(SaveTileSetFile(folder / "a.orvtileset", &set), ETileGraphicsError);
    EXPECT_EQ(test::ReadFile(folder / "a.orvtileset"), before);

    EXPECT_EQ(MessageOf<ETileGraphicsError>([&] { LoadTileSetFile(folder / "a.orvtileset", nullptr); }),
              "Brak projektu docelowego dla tilesetu.");
    EXPECT_EQ(MessageOf<ETileGraphicsError>([&] { LoadCharacterMapFile(folder / "a.orvmap", nullptr); }),
              "Brak projektu docelowego dla mapy.");
    // A missing file is reported by the error for opening files, so callers have to expect it
    // beside ETileGraphicsError.
    EXPECT_THROW(LoadTileSetFile(folder / "missing.orvtileset", &target), EFOpenError);
}

} // namespace
} // namespace orvik
