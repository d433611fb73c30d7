/*
 * Exports small tile sets and character maps into temporary folders and compares the data bytes
 * and the JSON sidecar with what the chosen cell encoding should give. Helpers build documents
 * with a given number of character sets and maps whose characters reveal their position. Some
 * tests compare whole files, while others decode the data again with the help of the sidecar or
 * the character file importer. The refusal cases compare the exact exception text, and for tile
 * sets they also check what is left on disk.
 */
#include "exchange/TileMapExport.h"

#include "exchange/ExchangeTestSupport.h"
#include "model/CharacterGraphics.h"
#include "model/TileGraphics.h"
#include "model/files/CharacterFileSet.h"
#include "platform/Json.h"
#include "support/CharacterCells.h"

#include <gtest/gtest.h>

#include <functional>

namespace orvik::tile_map_export_tests {
namespace {

using test::Cell;
using test::MemberNames;
using test::MessageOf;
using test::ReadFile;
using test::ReadFileBytes;
using enum TCharacterCellExportFormat;
using Bytes = std::vector<std::uint8_t>;

// Sets whose first AUsed characters are in use.
void AddSets(TCharacterDocument& document, int ACount, int AUsed = 128)
{
    // Characters from AUsed upwards do not count as existing, so a small AUsed lets a test name a
    // character that its set lacks.
    for (int i = 0; i < ACount; ++i) document.AddCharacterSet().SetUsedCount(AUsed);
}

// Cell (x, y) of a map holds character x + 16 y of set 0.
TCharacterMap NumberedMap(TCharacterMapKind kind, int width, int height)
{
    // Stepping by 16 puts the row in the high hex digit of the screen byte and the column in the
    // low one: 0x12 is column 2, row 1. This holds for widths up to 16 and heights up to 8, after
    // which the character number passes 127.
    TCharacterMap map(9, "Poziom", kind, width, height, Cell(0, 0));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) map.SetCell(x, y, Cell(0, x + 16 * y));
    return map;
}

TJson ReadSidecar(const std::filesystem::path& dataFile)
{
    // The sidecar is named by adding .json to the full data file name, so las.tileset gets
    // las.tileset.json and keeps its own extension.
    const std::string text = ReadFile(dataFile.string() + ".json");
    EXPECT_TRUE(text.starts_with("\xEF\xBB\xBF")) << "the sidecar starts with a byte-order mark";
    return ParseJson(text);
}

TEST(TileMapExport, FormatsHaveTheirKeysAndCellSizes)
{
    struct Case {
        TCharacterCellExportFormat Format;
        const char* Key;
        int Size;
    };
    for (const Case& c : {Case{cefScreenByte, "screen-byte", 1}, Case{cefCharsetAndScreenByte, "charset-word+screen-byte", 3},
                          Case{cefFlatIndex16, "flat-index-16le", 2}}) {
        EXPECT_EQ(CellExportFormatKey(c.Format), c.Key);
        EXPECT_EQ(CellExportFormatByteCount(c.Format), c.Size);
    }
    // 7 matches none of the three formats. The key falls back to a printable word, but the byte
    // count throws, since a made-up cell size would spoil the data layout.
    const auto unknown = static_cast<TCharacterCellExportFormat>(7);
    EXPECT_EQ(CellExportFormatKey(unknown), "unknown");
    EXPECT_EQ(MessageOf<ETileGraphicsError>([&] { CellExportFormatByteCount(unknown); }),
              "Nieznany format eksportu komorki.");
}

TEST(TileMapExport, OneCellInEveryEncoding)
{
    test::TTestFolder folder;
    TCharacterDocument document;
    AddSets(document, 3);
    // The third argument of Cell sets bit 7 of the screen byte, so character 5 becomes 0x85. The
    // charset word holds set 2 low byte first. The flat index is 2 * 128 + 5 = 0x0105, and the
    // attribute moves to bit 15: 0x8105, stored as 05 81.
    TCharacterMap map(1, "m", TCharacterMapKind::cmkMap, 1, 1, Cell(2, 5, true));
    struct Case {
        TCharacterCellExportFormat Format;
        Bytes Expected;
    };
    for (const Case& c : {Case{cefScreenByte, {0x85}}, Case{cefCharsetAndScreenByte, {0x02, 0x00, 0x85}},
                          Case{cefFlatIndex16, {0x05, 0x81}}}) {
        const std::filesystem::path file = folder / "cell.tilemap";
        // An empty area means the whole map. The same file is written for each format, so a
        // shorter result must also replace a longer one completely.
        ExportTileMapData(file, &map, &document, {c.Format, false, {}});
        EXPECT_EQ(ReadFileBytes(file), c.Expected) << CellExportFormatKey(c.Format);
    }
}

TEST(TileMapExport, TileSetDataAndSidecarAreByteExact)
{
    test::TTestFolder folder;
    TCharacterDocument document;
    AddSets(document, 2);
    TTileSet tiles(4, "Las");
    TMapTileDefinition& grass = tiles.AddTile("trawa", 2, 2, Cell(0, 1));
    grass.SetCell(1, 0, Cell(1, 2, true));
    TMapTileDefinition& tree = tiles.AddTile("drzewo", 2, 2, Cell(0, 3));
    tree.SetCell(0, 1, Cell(0, 0x7F));
    // Two tiles of four cells at three bytes each.
    EXPECT_EQ(TileSetExportDataSize(&tiles, cefCharsetAndScreenByte), 24);
    // A missing tile set has size 0 here, while the export itself refuses it with an exception.
    EXPECT_EQ(TileSetExportDataSize(nullptr, cefCharsetAndScreenByte), 0);

    const std::filesystem::path file = folder / "las.tileset";
    ExportTileSetData(file, &tiles, &document, cefCharsetAndScreenByte);
    // Each cell is the charset word, low byte first, and then the screen byte. The second cell of
    // trawa is set 1, character 2 with the attribute: 1, 0, 0x82.
    EXPECT_EQ(ReadFileBytes(file), (Bytes{0, 0, 0x01, 1, 0, 0x82, 0, 0, 0x01, 0, 0, 0x01,   // trawa, row by row
                                          0, 0, 0x03, 0, 0, 0x03, 0, 0, 0x7F, 0, 0, 0x03})); // drzewo
    // Compared as one string, so the key order, the indentation and the lack of a final line break
    // are fixed too. Offsets and lengths count bytes, not cells: the second tile starts at 4 * 3 =
    // 12. There is no charset_index, because the set stands beside each screen byte.
    EXPECT_EQ(ReadFile(folder / "las.tileset.json"), "\xEF\xBB\xBF{\n"
                                                     "  \"format\": \"OrvikTileSet\",\n"
                                                     "  \"version\": 1,\n"
                                                     "  \"data_file\": \"las.tileset\",\n"
                                                     "  \"encoding\": \"charset-word+screen-byte\",\n"
                                                     "  \"cell_size\": 3,\n"
                                                     "  \"tileset_id\": 4,\n"
                                                     "  \"tileset_name\": \"Las\",\n"
                                                     "  \"tile_count\": 2,\n"
                                                     "  \"tile_order\": \"stable-list\",\n"
                                                     "  \"screen_attribute_bit\": 7,\n"
                                                     "  \"tiles\": [\n"
                                                     "    {\n"
                                                     "      \"id\": 1,\n"
                                                     "      \"name\": \"trawa\",\n"
                                                     "      \"width\": 2,\n"
                                                     "      \"height\": 2,\n"
                                                     "      \"offset\": 0,\n"
                                                     "      \"length\": 12\n"
                                                     "    },\n"
                                                     "    {\n"
                                                     "      \"id\": 2,\n"
                                                     "      \"name\": \"drzewo\",\n"
                                                     "      \"width\": 2,\n"
                                                     "      \"height\": 2,\n"
                                                     "      \"offset\": 12,\n"
                                                     "      \"length\": 12\n"
                                                     "    }\n"
                                                     "  ],\n"
                                                     "  \"data_length\": 24\n"
                                                     "}");
}

TEST(TileMapExport, TileSetReadsBackThroughItsSidecar)
{
    test::TTestFolder folder;
    TCharacterDocument document;
    AddSets(document, 3);
    TTileSet tiles(1, "Zamek");
    // AddTile fills the tile with the given cell, and SetCell then changes the last one. The three
    // screen bytes are 0x89, 0x89 and 0x0A.
    tiles.AddTile("mur", 3, 1, Cell(2, 9, true)).SetCell(2, 0, Cell(2, 10));
    tiles.AddTile("brama", 1, 2, Cell(2, 127));
    int shared = -1;
    ASSERT_TRUE(TileSetSharedCharset(&tiles, &document, shared));
    EXPECT_EQ(shared, 2);

    const std::filesystem::path file = folder / "zamek.tileset";
    ExportTileSetData(file, &tiles, &document, cefScreenByte);
    const TJson sidecar = ReadSidecar(file);
    // The screen bytes carry no set number, so a reader can restore the cells only with this
    // value.
    EXPECT_EQ(sidecar["charset_index"], 2);
    // In a tile set sidecar charset_index comes before the tile list and data_length closes the
    // object. The map sidecar has them the other way round, with charset_index last.
    EXPECT_EQ(MemberNames(sidecar).back(), "data_length");
    const Bytes data = ReadFileBytes(file);
    // These size checks must stop the test on failure, because the loop below indexes the data and
    // the tile list without checks of its own.
    ASSERT_EQ(sidecar["data_length"], data.size());
    ASSERT_EQ(sidecar["tiles"].size(), 2u);
    for (int i = 0; i < tiles.Count(); ++i) {
        const TJson& entry = sidecar["tiles"][static_cast<std::size_t>(i)];
        const TMapTileDefinition& tile = tiles.GetTile(i);
        ASSERT_EQ(entry["width"], tile.WidthChars());
        ASSERT_EQ(entry["height"], tile.HeightChars());
        // Reading starts at the recorded offset instead of running on from the previous tile, so a
        // wrong offset shows up as wrong cells. The second tile starts at byte 3, after the three
        // cells of the first.
        std::size_t at = entry["offset"];
        for (int y = 0; y < tile.HeightChars(); ++y)
            for (int x = 0; x < tile.WidthChars(); ++x) {
                const std::uint8_t byte = data[at++];
                // The low seven bits are the character and bit 7 is the attribute: 0x89 gives
                // character 9 with the attribute set.
                EXPECT_EQ(Cell(sidecar["charset_index"], byte & 0x7F, (byte & 0x80) != 0), tile.GetCell(x, y))
                    << "tile " << i << " cell " << x << "," << y;
            }
        // The bytes used up by the tile's cells must equal the recorded length, so a reader can
        // skip a tile without knowing its shape.
        EXPECT_EQ(at - std::size_t(entry["offset"]), std::size_t(entry["length"]));
    }
}

TEST(TileMapExport, SharedCharsetOfATileSet)
{
    TCharacterDocument document;
    AddSets(document, 2);
    TTileSet empty(1, "pusty");
    TTileSet mixed(2, "mieszany");
    mixed.AddTile("a", 1, 1, Cell(0, 1));
    mixed.AddTile("b", 1, 1, Cell(1, 1));
    int index = -1;
    // A set without tiles has no conflict, so it counts as shared and the -1 is replaced by index
    // 0.
    EXPECT_TRUE(TileSetSharedCharset(&empty, &document, index));
    EXPECT_EQ(index, 0);
    EXPECT_FALSE(TileSetSharedCharset(&mixed, &document, index));
    // A missing document is an error and not a "no": false is kept for sets that really differ.
    EXPECT_EQ(MessageOf<ETileGraphicsError>([&] { TileSetSharedCharset(&mixed, nullptr, index); }),
              "Brak tilesetu albo charsetu do eksportu.");

    // Two sets cannot go out as screen bytes, but they can with the set beside each byte.
    test::TTestFolder folder;
    EXPECT_EQ(MessageOf<ETileGraphicsError>(
                  [&] { ExportTileSetData(folder / "m.tileset", &mixed, &document, cefScreenByte); }),
              "Eksport jednego bajtu na komorke wymaga jednego charsetu dla calego tilesetu.");
    // The refusal has to come before the file is created, or a failed export would leave a partial
    // file behind.
    EXPECT_FALSE(std::filesystem::exists(folder / "m.tileset"));
    ExportTileSetData(folder / "m.tileset", &mixed, &document, cefCharsetAndScreenByte);
    EXPECT_EQ(ReadFileBytes(folder / "m.tileset"), (Bytes{0, 0, 1, 1, 0, 1}));
}

TEST(TileMapExport, BadTileSetsAreRefusedAndTheOldFilesKept)
{
    test::TTestFolder folder;
    TCharacterDocument document;
    AddSets(document, 2, 10);
    // The first cell is valid and the tested one comes second, so the check has to look beyond the
    // start of the tile.
    auto withCell = [](TCharacterCellRef cell) {
        auto tiles = std::make_shared<TTileSet>(1, "t");
        tiles->AddTile("a", 2, 1, Cell(0, 0)).SetCell(1, 0, cell);
        return tiles;
    };
    TCharacterCellRef flagged = Cell(0, 1);
    flagged.Flags = CharacterCellFlagTransparent;
    // With 10 characters in use the numbers run from 0 to 9, so this is the last valid cell of the
    // last set. The noSet and noCharacter cells below are each one step past those limits.
    const auto good = withCell(Cell(1, 9));
    struct Case {
        // Plain pointers do not keep the tile sets alive. The named shared pointers around the
        // loop do, so a tile set built inside the case list itself would be gone too early.
        const TTileSet* Tiles;
        const TCharacterDocument* Document;
        TCharacterCellExportFormat Format;
        std::string Message;
    };
    const auto transparent = withCell(flagged);
    const auto noSet = withCell(Cell(2, 0));
    const auto noCharacter = withCell(Cell(1, 10));
    for (const Case& c : std::vector<Case>{
             {nullptr, &document, cefCharsetAndScreenByte, "Brak tilesetu albo charsetu do eksportu."},
             {good.get(), nullptr, cefCharsetAndScreenByte, "Brak tilesetu albo charsetu do eksportu."},
             {good.get(), &document, cefFlatIndex16, "Eksport tilesetu obsluguje bajt ekranu albo pare charset+bajt."},
             {transparent.get(), &document, cefCharsetAndScreenByte, "Komorka zawiera nieobslugiwane flagi: $01."},
             {noSet.get(), &document, cefCharsetAndScreenByte, "Komorka wskazuje nieistniejacy charset 2."},
             {noCharacter.get(), &document, cefCharsetAndScreenByte,
              "Komorka wskazuje nieistniejacy znak 10 w charsecie 1."},
         }) {
        // Both files are written afresh for each case, so a case that damaged them cannot affect
        // the next one. A refused export must leave the old data and the old sidecar as a matching
        // pair.
        const std::filesystem::path file = folder.Write("old.tileset", "old");
        folder.Write("old.tileset.json", "old json");
        EXPECT_EQ(MessageOf<ETileGraphicsError>([&] { ExportTileSetData(file, c.Tiles, c.Document, c.Format); }),
                  c.Message);
        EXPECT_EQ(ReadFile(file), "old");
        EXPECT_EQ(ReadFile(folder / "old.tileset.json"), "old json");
    }
}

TEST(TileMapExport, MapOrderAreaAndSidecar)
{
    test::TTestFolder folder;
    TCharacterDocument document;
    AddSets(document, 1);
    const TCharacterMap map = NumberedMap(TCharacterMapKind::cmkMap, 4, 2);
    const std::filesystem::path file = folder / "poziom.tilemap";

    ExportTileMapData(file, &map, &document, {cefScreenByte, true, {}});
    // The second option turns on column order: both cells of column 0 come first (0x00, 0x10),
    // then those of column 1.
    EXPECT_EQ(ReadFileBytes(file), (Bytes{0x00, 0x10, 0x01, 0x11, 0x02, 0x12, 0x03, 0x13}));
    TJson sidecar = ReadSidecar(file);
    EXPECT_EQ(sidecar["order"], "columns");
    EXPECT_EQ(sidecar["kind"], "map");
    EXPECT_EQ(MemberNames(sidecar),
              (std::vector<std::string>{"format", "version", "data_file", "encoding", "cell_size", "order",
                                        "screen_attribute_bit", "map_id", "map_name", "kind", "width", "height",
                                        "source_width", "source_height", "source_left", "source_top", "data_length",
                                        "charset_index"}));

    // A selection that reaches beyond the map is cut to it.
    ExportTileMapData(file, &map, &document, {cefCharsetAndScreenByte, false, {2, 1, 9, 9}});
    // Columns 2 and 3 of row 1 are left, which are characters 0x12 and 0x13.
    EXPECT_EQ(ReadFileBytes(file), (Bytes{0, 0, 0x12, 0, 0, 0x13}));
    sidecar = ReadSidecar(file);
    // Width and height describe the exported part, which a reader needs to walk the data. The
    // source fields keep the size of the full map and the place the part was cut from.
    EXPECT_EQ(sidecar["width"], 2);
    EXPECT_EQ(sidecar["height"], 1);
    EXPECT_EQ(sidecar["source_width"], 4);
    EXPECT_EQ(sidecar["source_height"], 2);
    EXPECT_EQ(sidecar["source_left"], 2);
    EXPECT_EQ(sidecar["source_top"], 1);
    EXPECT_EQ(sidecar["data_length"], 6);
    // The key is left out even though the map uses a single set, so its presence depends on the
    // encoding and not on the cells.
    EXPECT_FALSE(sidecar.contains("charset_index"));

    // The area begins at column 4 of a map whose last column is 3, so nothing is left after
    // cutting. That is an error, not a file of zero length.
    EXPECT_EQ(MessageOf<ETileGraphicsError>(
                  [&] { ExportTileMapData(file, &map, &document, {cefScreenByte, false, {4, 0, 6, 2}}); }),
              "Wybrany zakres mapy jest pusty.");
    EXPECT_EQ(MessageOf<ETileGraphicsError>([&] { ExportTileMapData(file, nullptr, &document, {}); }),
              "Brak mapy albo charsetu do eksportu.");
}

TEST(TileMapExport, FlatIndexSidecarIsByteExact)
{
    test::TTestFolder folder;
    TCharacterDocument document;
    AddSets(document, 2);
    // Both cells get the highest character of set 1 with the attribute: 128 + 127 = 0x00FF, and
    // bit 15 makes it 0x80FF, stored as FF 80.
    TCharacterMap map(3, "Ekran", TCharacterMapKind::cmkAtariScreen, 2, 1, Cell(1, 0x7F, true));
    const std::filesystem::path file = folder / "ekran.tilemap";
    ExportTileMapData(file, &map, &document, {cefFlatIndex16, false, {}});
    EXPECT_EQ(ReadFileBytes(file), (Bytes{0xFF, 0x80, 0xFF, 0x80}));
    // This encoding names its flag attribute_bit with the value 15, where the screen byte
    // encodings write screen_attribute_bit with 7. A reader must therefore look for the key that
    // belongs to the encoding.
    EXPECT_EQ(ReadFile(folder / "ekran.tilemap.json"), "\xEF\xBB\xBF{\n"
                                                       "  \"format\": \"OrvikTileMap\",\n"
                                                       "  \"version\": 1,\n"
                                                       "  \"data_file\": \"ekran.tilemap\",\n"
                                                       "  \"encoding\": \"flat-index-16le\",\n"
                                                       "  \"cell_size\": 2,\n"
                                                       "  \"order\": \"rows\",\n"
                                                       "  \"attribute_bit\": 15,\n"
                                                       "  \"map_id\": 3,\n"
                                                       "  \"map_name\": \"Ekran\",\n"
                                                       "  \"kind\": \"atari-screen\",\n"
                                                       "  \"width\": 2,\n"
                                                       "  \"height\": 1,\n"
                                                       "  \"source_width\": 2,\n"
                                                       "  \"source_height\": 1,\n"
                                                       "  \"source_left\": 0,\n"
                                                       "  \"source_top\": 0,\n"
                                                       "  \"data_length\": 4\n"
                                                       "}");
}

TEST(TileMapExport, MapCellsMustFitTheEncodingAndTheScreen)
{
    test::TTestFolder folder;
    TCharacterDocument document;
    // Set 256 has to exist here. Otherwise the flat index case would be refused for a missing set
    // and would not reach the limit of the encoding.
    AddSets(document, 300);
    // Row 3 switches character sets halfway.
    TCharacterMap screen = NumberedMap(TCharacterMapKind::cmkAtariScreen, 4, 5);
    screen.SetCell(2, 3, Cell(1, 2));
    TCharacterMap tileMap = NumberedMap(TCharacterMapKind::cmkMap, 4, 5);
    // The same change as in the screen above, so the different results come from the kind of map
    // alone.
    tileMap.SetCell(2, 3, Cell(1, 2));
    TCharacterMap manySets(5, "duzo", TCharacterMapKind::cmkMap, 2, 1, Cell(0, 1));
    manySets.SetCell(1, 0, Cell(256, 1));
    const std::string rowMessage = "Wiersz 3 ekranu korzysta z kilku charsetow i nie moze byc obsluzony jednym CHBASE.";
    struct Case {
        const TCharacterMap* Map;
        TCharacterCellExportFormat Format;
        std::string Message;
    };
    // The row rule holds for an Atari screen in each encoding, and for screen bytes its message
    // comes before the one about a single charset. A plain map may mix sets as long as the set is
    // stored with the cell. The flat index ends at set 255: 255 * 128 + 127 = 32767 fills bits 0
    // to 14, and set 256 would run into the attribute in bit 15.
    for (const Case& c : std::vector<Case>{
             {&screen, cefScreenByte, rowMessage},
             {&screen, cefCharsetAndScreenByte, rowMessage},
             {&screen, cefFlatIndex16, rowMessage},
             {&tileMap, cefScreenByte, "Eksport jednego bajtu na komorke wymaga jednego charsetu w calym zakresie."},
             {&tileMap, cefCharsetAndScreenByte, "<no error>"},
             {&manySets, cefCharsetAndScreenByte, "<no error>"},
             {&manySets, cefFlatIndex16,
              "Plaski indeks 16-bit obsluguje najwyzej 256 charsetow, znaleziono indeks 256."},
         }) {
        // The expected text "<no error>" stands for an export that throws nothing, so accepted and
        // refused cases share one loop.
        EXPECT_EQ(MessageOf<ETileGraphicsError>(
                      [&] { ExportTileMapData(folder / "x.tilemap", c.Map, &document, {c.Format, false, {}}); }),
                  c.Message)
            << c.Map->Name() << " " << CellExportFormatKey(c.Format);
    }
}

TEST(TileMapExport, AtariScreenMapGoesOutAsACharacterFileSet)
{
    test::TTestFolder folder;
    TCharacterDocument document;
    AddSets(document, 3);
    // A character takes 8 bytes, so this is the top line of character 5 in set 2. The value is
    // looked for again after loading, to show that the glyphs travel with the map.
    document.GetCharacterSet(2).SetByte(5 * 8, 0xAA);
    TCharacterMap map = NumberedMap(TCharacterMapKind::cmkAtariScreen, 3, 2);
    // Row 1 moves to set 2 as a whole, which is allowed because the set may change between rows
    // but not inside one. Only the middle cell has the attribute, giving the screen bytes 0x05,
    // 0x86 and 0x07.
    for (int x = 0; x < 3; ++x) map.SetCell(x, 1, Cell(2, 5 + x, x == 1));

    const std::filesystem::path file = folder / "ekran.chrmeta";
    ExportCharacterMapManifest(file, &map, &document);
    TCharacterDocument loaded;
    ImportCharacterModeFiles(file, &loaded);
    // The size must be right before the loops below read cells by position.
    ASSERT_EQ(loaded.Screen().Width(), 3);
    ASSERT_EQ(loaded.Screen().Height(), 2);
    for (int y = 0; y < 2; ++y) {
        // The loaded screen keeps one set per row, so the first cell can speak for its whole row.
        EXPECT_EQ(loaded.Screen().GetLineCharacterSet(y), map.GetCell(0, y).CharacterSetIndex);
        for (int x = 0; x < 3; ++x) EXPECT_EQ(loaded.Screen().GetCell(x, y), map.GetCell(x, y).ScreenByte());
    }
    // Set 1 is used by no cell but is still written. Dropping it would shift set 2 to another
    // number and break the row's reference.
    ASSERT_EQ(loaded.CharacterSetCount(), 3);
    EXPECT_EQ(loaded.GetCharacterSet(2).GetByte(5 * 8), 0xAA);
    // The map has to reach the files without being put into the document passed in, whose own
    // screen keeps its width of 1.
    EXPECT_EQ(document.Screen().Width(), 1) << "the caller's document is left alone";

    const TCharacterMap tileMap = NumberedMap(TCharacterMapKind::cmkMap, 3, 2);
    EXPECT_EQ(MessageOf<ETileGraphicsError>([&] { ExportCharacterMapManifest(file, &tileMap, &document); }),
              "Eksport znakowy .chrmeta wymaga dokumentu typu Ekran Atari.");
    // Changed only now, because the comparison above needs the map as it was exported. Row 0 then
    // mixes sets 0 and 1, and the manifest follows the same row rule as the tile map export.
    map.SetCell(2, 0, Cell(1, 0));
    EXPECT_EQ(MessageOf<ETileGraphicsError>([&] { ExportCharacterMapManifest(file, &map, &document); }),
              "Wiersz 0 ekranu korzysta z kilku charsetow i nie moze byc obsluzony jednym CHBASE.");
}

} // namespace
} // namespace orvik::tile_map_export_tests
