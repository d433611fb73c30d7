/*
 * Checks what exporting a world map leaves in a folder: a JSON manifest, a binary table of screen
 * ids, files for each screen in use and an optional flat picture. Apart from the test of file
 * names, the tests build small projects in memory with the helpers below, export them into a test
 * folder and read the results back. Sizes, ids and pixel formulas in the helpers reappear as
 * literal numbers and file names in the tests, so a change to a helper means new expected values.
 * Failing exports are matched by their exact Polish message, and the folder must then still be
 * empty. ExportWorldMap does the work in one call, while PlanWorldMapExport followed by
 * WriteWorldMapExport splits it, so that errors and later changes to the project can be tested
 * between the steps.
 */
#include "exchange/WorldMapExport.h"

#include "canvas/EditorRenderer.h"
#include "exchange/ExchangeTestSupport.h"
#include "exchange/PcPicture.h"
#include "exchange/RawExchangeFiles.h"
#include "model/AtariPalette.h"
#include "model/CharacterGraphics.h"
#include "model/DliColorProgram.h"
#include "model/MaskLayer.h"
#include "model/PixelImage.h"
#include "model/ScreenWorldModel.h"
#include "model/TileGraphics.h"
#include "model/files/CharacterFileSet.h"
#include "model/files/ScreenWorldFiles.h"
#include "platform/Json.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <sstream>
#include <tuple>

namespace orvik::world_map_export_tests {
namespace {

using test::MemberNames;
using test::MessageOf;
using test::ReadFile;
using test::ReadFileBytes;
using enum TAtariGraphicsMode;
using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

// 8 x 4 pixels of four colours: shown 16 x 4 in the wide mode.
TScreenDocument& AddBitmapScreen(TScreenWorldProject& project, std::uint32_t id, const std::string& name)
{
    // No graphics mode is set here, so the tests count on the mode a new screen starts with. It
    // shows each stored pixel two wide, which is why 8 stored pixels appear as 16 in the manifest
    // and in the PNG.
    TScreenDocument& screen = project.AddScreenWithId(id, name, 8, 4);
    // The id shifts the pattern: pixel (0, 0) is 1 for screen 1 and 2 for screen 2. Screens whose
    // ids differ modulo 4 therefore look different, and a picture put in the wrong cell of the map
    // is noticed.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) screen.Image().SetPixel(x, y, static_cast<std::uint8_t>((x + y + id) % 4));
    return screen;
}

// A five-colour screen of 2 x 2 cells with ASets character sets; its screen shows characters 5 and 6
// of set 0 on both rows.
TScreenDocument& AddCharacterScreen(TScreenWorldProject& project, std::uint32_t id, const std::string& name,
                                    int sets = 2)
{
    // The 8 x 16 image and the 2 x 2 cells set below belong together: a cell covers 4 x 8 pixels.
    // A test that resizes one has to resize the other to match.
    TScreenDocument& screen = project.AddScreenWithId(id, name, 8, 16);
    screen.SetGraphicsMode(agmFiveColorChar);
    TCharacterDocument& characters = screen.CharacterDocument();
    for (int i = 0; i < sets; ++i) {
        TCharacterSet& set = characters.AddCharacterSet();
        set.SetUsedCount(128);
        // Marks the first byte of each set with its screen and its index, so sets can be told
        // apart after a round trip: set 1 of screen 3 gets 0x10 * 3 + 1 = 0x31.
        set.SetByte(0, static_cast<std::uint8_t>(0x10 * id + i));
    }
    characters.Screen().Resize(2, 2);
    for (int y = 0; y < 2; ++y) {
        characters.Screen().SetCell(0, y, 5);
        characters.Screen().SetCell(1, y, 6);
    }
    return screen;
}

// A layout in which every cell starts as the given reference. Tests then change single cells, so
// whatever the export reports can be traced to those cells.
TCharacterMap Layout(int width, int height, TCharacterCellRef fill)
{
    return TCharacterMap(1, "uklad", TCharacterMapKind::cmkAtariScreen, width, height, fill);
}

// Fills the map row by row from a flat list: with width 3, entry 4 lands at column 1, row 1. The
// list may be shorter than the map, which leaves the remaining cells as they were created, but a
// longer one would address rows below the map. The map id is fixed at 3, so a project that needs
// several maps adds them itself.
TWorldMap& MapOf(TScreenWorldProject& project, int width, int height, const std::vector<std::uint32_t>& ids)
{
    TWorldMap& map = project.AddMapWithId(3, "Swiat", width, height);
    for (std::size_t i = 0; i < ids.size(); ++i)
        map.SetScreenId(static_cast<int>(i) % width, static_cast<int>(i) / width, ids[i]);
    return map;
}

// Options with every optional output off except those asked for, so a test sees just the files of
// the feature it switches on. The manifest, the id table and one PNG for each screen in use are
// written even so. The format matters when screenData is true: 1 asks for raw screen bytes, 0 for
// the cell format.
TWorldMapExportOptions Only(bool screenData = false, int characterFormat = 0)
{
    TWorldMapExportOptions options;
    options.SplitScreenFiles = false;
    options.ScreenData = screenData;
    options.CharacterDataFormat = characterFormat;
    options.CharacterSets = false;
    options.DliPrograms = false;
    options.PmgData = false;
    options.Metadata = false;
    options.FlatPng = false;
    return options;
}

// Lists one level only, and a subfolder counts as an entry too. An empty result for a folder that
// exists therefore also shows that no subfolder was made in it. A folder that does not exist gives
// an empty set instead of an exception.
std::set<std::string> FilesIn(const fs::path& folder)
{
    std::set<std::string> names;
    if (!fs::exists(folder)) return names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// Finds an entry by id instead of by position, so these checks do not depend on the order of the
// screens. An unknown id records a failure and returns an empty object, which lets the test run on
// to its other checks.
TJson ScreenEntry(const TJson& manifest, std::uint32_t id)
{
    for (const TJson& screen : manifest["screens"])
        if (screen["id"] == id) return screen;
    ADD_FAILURE() << "no screen " << id;
    return TJson::object();
}

// The base name drops the folder and the ending ".worldmap.json" in any letter case, or else just
// the last extension, so "a.b.json" keeps its inner dot.
TEST(WorldMapExport, NamesOfTheFiles)
{
    struct BaseCase {
        const char* Manifest;
        const char* Base;
    };
    for (const BaseCase& c : {BaseCase{"dir/level.worldmap.json", "level"}, BaseCase{"Level.WorldMap.JSON", "Level"},
                              BaseCase{"level.json", "level"}, BaseCase{"a.b.json", "a.b"}})
        EXPECT_EQ(WorldMapExportBaseName(c.Manifest), c.Base) << c.Manifest;

    // A run of characters unfit for a file name shrinks to a single underscore: the six characters
    // "../../" become one, so no path separator from a screen's name survives. A name of blanks
    // falls back to "screen" instead of a lone underscore. The length limit applies to the
    // screen's name alone, not to the base name and id in front of it.
    struct PrefixCase {
        std::string Name;
        std::string Prefix;
    };
    for (const PrefixCase& c : std::vector<PrefixCase>{
             {"Poziom 1: start!", "lvl_screen_7_Poziom_1_start_"},
             {"../../etc/passwd", "lvl_screen_7__etc_passwd"},
             {"C:\\Windows\\x", "lvl_screen_7_C_Windows_x"},
             {"   ", "lvl_screen_7_screen"},
             {std::string(100, 'a'), "lvl_screen_7_" + std::string(WorldMapExportNameMaxLength, 'a')},
         })
        EXPECT_EQ(WorldMapExportScreenPrefix("lvl", 7, c.Name), c.Prefix) << c.Name;
}

// Pins the manifest down to its bytes: the byte order mark, the order of the keys, the two-space
// indent, plain line feeds and no line feed at the end. A change in any of these fails here even
// if the JSON still means the same.
TEST(WorldMapExport, ManifestAndScreenFilesAreByteExact)
{
    test::TTestFolder folder;
    const TAtariPalette palette;
    TScreenWorldProject project;
    TScreenDocument& screen = AddBitmapScreen(project, 7, "Start");
    screen.SetDescription("Pierwszy");
    TPmgDocument& pmg = screen.PmgDocument();
    pmg.SetEnabled(true);
    pmg.SetPlayerColors({0x46, 0, 0, 0});
    // Row 20 of player 0. The byte is looked for again below in the exported memory image, at 512
    // + 20.
    pmg.SetPlayerByte(0, 20, 0x81);
    TDliColorEntry& entry = screen.DliProgram().Add();
    entry.Line = 2;
    entry.RegisterMask = {TAtariColorRegister::acrCOLBK};
    entry.RegisterValues[TAtariColorRegister::acrCOLBK] = 0x42;
    // The descriptions of map and screen are set because their keys appear in the manifest just
    // when there is something to say; the next test checks that they are absent otherwise.
    TWorldMap& map = MapOf(project, 1, 1, {7});
    map.SetDescription("Opis");

    ExportWorldMap(folder / "swiat.worldmap.json", &map, &project, DefaultWorldMapExportOptions(), &palette);
    EXPECT_EQ(ReadFile(folder / "swiat.worldmap.json"), "\xEF\xBB\xBF{\n"
                                                        "  \"format\": \"OrvikWorldMapExport\",\n"
                                                        "  \"version\": 2,\n"
                                                        "  \"screen_id_encoding\": \"uint32-le-row-major\",\n"
                                                        "  \"screen_id_file\": \"swiat.screenids\",\n"
                                                        "  \"map\": {\n"
                                                        "    \"id\": 3,\n"
                                                        "    \"name\": \"Swiat\",\n"
                                                        "    \"width_screens\": 1,\n"
                                                        "    \"height_screens\": 1,\n"
                                                        "    \"empty_screen_id\": 0,\n"
                                                        "    \"description\": \"Opis\"\n"
                                                        "  },\n"
                                                        "  \"screens\": [\n"
                                                        "    {\n"
                                                        "      \"id\": 7,\n"
                                                        "      \"name\": \"Start\",\n"
                                                        "      \"description\": \"Pierwszy\",\n"
                                                        "      \"graphics_mode\": \"four_color_wide\",\n"
                                                        "      \"width_pixels\": 16,\n"
                                                        "      \"height_pixels\": 4,\n"
                                                        "      \"png_file\": \"swiat_screen_7_Start.png\",\n"
                                                        "      \"asset_file\": \"swiat_screen_7_Start.orvscreen\",\n"
                                                        "      \"data_file\": \"swiat_screen_7_Start.gfx\",\n"
                                                        "      \"data_encoding\": \"four_color_wide-packed\",\n"
                                                        "      \"dli_file\": \"swiat_screen_7_Start.dli.asm\",\n"
                                                        "      \"pmg_file\": \"swiat_screen_7_Start.pmg\"\n"
                                                        "    }\n"
                                                        "  ],\n"
                                                        "  \"flat_png_file\": \"swiat.png\"\n"
                                                        "}");
    EXPECT_EQ(FilesIn(folder.Path()),
              (std::set<std::string>{"swiat.worldmap.json", "swiat.screenids", "swiat.png", "swiat_screen_7_Start.png",
                                     "swiat_screen_7_Start.orvscreen", "swiat_screen_7_Start.gfx",
                                     "swiat_screen_7_Start.dli.asm", "swiat_screen_7_Start.pmg"}));

    // Each file reads back where a reader exists.
    const std::string prefix = (folder / "swiat_screen_7_Start").string();
    // Starts as true so that the check below shows the reader has really cleared it, meaning that
    // the file holds nothing beyond the 8 x 4 pixels.
    bool longer = true;
    TPixelImage gfx(8, 4);
    UnpackRawImageData(&gfx, agmFourColorWide, ReadRawImageFile(prefix + ".gfx", 8, 4, agmFourColorWide, longer));
    EXPECT_FALSE(longer);
    // Four colours take 2 bits a pixel, so a row of 8 pixels is 2 bytes and 4 rows make 8. The
    // file holds the stored pixels, not the 16 shown ones.
    EXPECT_EQ(ReadFileBytes(prefix + ".gfx").size(), 8u);
    // The screen file is loaded into a second project, so the pixels compared below cannot come
    // from the one that was exported.
    TScreenWorldProject loaded;
    const TScreenDocument& asset = LoadScreenFile(prefix + ".orvscreen", &loaded);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(gfx.GetPixel(x, y), screen.Image().GetPixel(x, y));
            EXPECT_EQ(asset.Image().GetPixel(x, y), screen.Image().GetPixel(x, y));
        }
    // The size is asserted before the image is indexed, since a shorter file would make the next
    // access run past its end.
    const Bytes memory = ReadFileBytes(prefix + ".pmg");
    ASSERT_EQ(memory.size(), 1024u);
    EXPECT_EQ(memory[512 + 20], 0x81);
    // The player colours take the place of COLPM0..3 in the DLI start values.
    EXPECT_NE(ReadFile(prefix + ".dli.asm").find("    lda #$46\r\n    sta COLPM0\r\n"), std::string::npos);
    // The PNG has the shown size, 16 x 4, unlike the packed data, because it is a picture of the
    // screen as displayed.
    const TPcPicture png = LoadPcPicture(prefix + ".png");
    EXPECT_EQ(png.Width, 16);
    EXPECT_EQ(png.Height, 4);
}

// Screen 9 is added to the project first but screen 7 comes first on the map, so the manifest has
// to follow the map. Screen 8 is on no cell and gets neither an entry nor a file.
TEST(WorldMapExport, ScreenIdsRowByRowAndScreensInOrderOfFirstUse)
{
    test::TTestFolder folder;
    const TAtariPalette palette;
    TScreenWorldProject project;
    AddBitmapScreen(project, 9, "b");
    AddBitmapScreen(project, 7, "a");
    AddBitmapScreen(project, 8, "unused");
    // Two rows of three: 7 7 0 and 9 7 0. A zero is an empty cell. Screen 7 stands on three cells
    // and is still listed and written once.
    const TWorldMap& map = MapOf(project, 3, 2, {7, 7, 0, 9, 7, 0});

    ExportWorldMap(folder / "w.worldmap.json", &map, &project, Only(), &palette);
    // Six cells of four bytes each, lowest byte first. Empty cells are written as zeros and not
    // left out, so a reader can find a cell at (y * width + x) * 4.
    EXPECT_EQ(ReadFileBytes(folder / "w.screenids"),
              (Bytes{7, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0}));
    const TJson manifest = ParseJson(ReadFile(folder / "w.worldmap.json"));
    ASSERT_EQ(manifest["screens"].size(), 2u);
    EXPECT_EQ(manifest["screens"][0]["id"], 7);
    EXPECT_EQ(manifest["screens"][1]["id"], 9);
    // With every option off a screen still gets its picture.
    EXPECT_EQ(MemberNames(manifest["screens"][0]), (std::vector<std::string>{"id", "name", "png_file"}));
    EXPECT_EQ(MemberNames(manifest["map"]),
              (std::vector<std::string>{"id", "name", "width_screens", "height_screens", "empty_screen_id"}));
    EXPECT_FALSE(manifest.contains("flat_png_file"));
    EXPECT_EQ(FilesIn(folder.Path()), (std::set<std::string>{"w.worldmap.json", "w.screenids", "w_screen_7_a.png",
                                                             "w_screen_9_b.png"}));
}

// Covers the three ways a screen's sets are stored: a set in a group goes to a file named after
// the group, a set without one goes to a file of its own when another set of the screen is shared,
// and a screen with no shared set keeps all of them in one file. The key "charset_file" appears
// for that last kind and is absent where the sets are spread over several files.
TEST(WorldMapExport, CharacterSetsOfAGroupAreWrittenOnce)
{
    test::TTestFolder folder;
    const TAtariPalette palette;
    TScreenWorldProject project;
    // These references stay in use while further screens are added, so the tests rely on the
    // project not moving its screens when it grows.
    TCharacterDocument& first = AddCharacterScreen(project, 1, "A").CharacterDocument();
    TCharacterDocument& second = AddCharacterScreen(project, 2, "B").CharacterDocument();
    AddCharacterScreen(project, 3, "C");
    // The group is set before the assignment below because the assignment hands it on: screen 2 is
    // expected in group 5 without being given a group directly.
    first.GetCharacterSet(0).SetSharedGroupId(5);
    second.GetCharacterSet(0).Assign(&first.GetCharacterSet(0));
    // Group 6 has a single member, yet its set still goes to a shared file. Belonging to a group
    // decides the file, not the number of screens that use it.
    first.GetCharacterSet(1).SetSharedGroupId(6);
    const TWorldMap& map = MapOf(project, 3, 1, {1, 2, 3});
    TWorldMapExportOptions options = Only();
    options.CharacterSets = true;

    ExportWorldMap(folder / "w.worldmap.json", &map, &project, options, &palette);
    const TJson manifest = ParseJson(ReadFile(folder / "w.worldmap.json"));
    EXPECT_EQ(ScreenEntry(manifest, 1)["charset_files"], TJson::parse(R"([
        {"set_index": 0, "file": "w_charset_shared_5.fnt", "file_set_index": 0, "shared_group_id": 5},
        {"set_index": 1, "file": "w_charset_shared_6.fnt", "file_set_index": 0, "shared_group_id": 6}])"));
    EXPECT_EQ(ScreenEntry(manifest, 2)["charset_files"], TJson::parse(R"([
        {"set_index": 0, "file": "w_charset_shared_5.fnt", "file_set_index": 0, "shared_group_id": 5},
        {"set_index": 1, "file": "w_screen_2_B_charset_1.fnt", "file_set_index": 0}])"));
    EXPECT_FALSE(ScreenEntry(manifest, 2).contains("charset_file"));
    EXPECT_EQ(ScreenEntry(manifest, 3)["charset_files"], TJson::parse(R"([
        {"set_index": 0, "file": "w_screen_3_C.fnt", "file_set_index": 0},
        {"set_index": 1, "file": "w_screen_3_C.fnt", "file_set_index": 1}])"));
    EXPECT_EQ(ScreenEntry(manifest, 3)["charset_file"], "w_screen_3_C.fnt");

    EXPECT_EQ(ReadFileBytes(folder / "w_charset_shared_5.fnt"), first.GetCharacterSet(0).ToBytes());
    EXPECT_EQ(ReadFileBytes(folder / "w_screen_2_B_charset_1.fnt"), second.GetCharacterSet(1).ToBytes());
    TCharacterDocument loaded;
    // Reading set 1 back as 0x31 shows that the two sets lie in the file in the order of their
    // indexes, as "file_set_index" promises.
    LoadCharacterSetsFile(folder / "w_screen_3_C.fnt", 2, &loaded);
    EXPECT_EQ(loaded.GetCharacterSet(1).GetByte(0), 0x31);
}

// The characters of a screen can come from its layout or from its character document. The two hold
// different codes here, 1 to 4 against 5 and 6, so the bytes written show which source was used.
// In the cell format a layout gives three bytes a cell, a 16-bit set number with its low byte
// first and then the code: set 1, character 3 becomes 1, 0, 3.
TEST(WorldMapExport, CharacterScreenDataFromTheLayoutOrTheDocument)
{
    const TAtariPalette palette;
    struct Case {
        const char* Name;
        int Format;
        bool WithLayout;
        int LayoutSet; // the set of the layout's cell (1, 1)
        std::string Encoding;
        Bytes Data;
    };
    for (const Case& c : std::vector<Case>{
             {"raw from layout", 1, true, 1, "screen-byte-row-major", {0x01, 0x82, 0x03, 0x04}},
             {"cells from layout", 0, true, 1, "charset-word+screen-byte",
              {0, 0, 0x01, 0, 0, 0x82, 1, 0, 0x03, 1, 0, 0x04}},
             {"raw from document", 1, false, 0, "screen-byte-row-major", {5, 6, 5, 6}},
             {"cells from document", 0, false, 0, "screen-byte", {5, 6, 5, 6}},
             // A layout naming a set the document lacks has gone stale; the document's screen stands.
             {"raw past a stale layout", 1, true, 7, "screen-byte-row-major", {5, 6, 5, 6}},
             {"cells past a stale layout", 0, true, 7, "screen-byte", {5, 6, 5, 6}},
         }) {
        test::TTestFolder folder;
        TScreenWorldProject project;
        TScreenDocument& screen = AddCharacterScreen(project, 1, "E");
        // Gives row 1 of the document the same set as the valid layouts give it, so the check of
        // the row's set at the end holds for either source.
        screen.CharacterDocument().Screen().SetLineCharacterSet(1, 1);
        if (c.WithLayout) {
            // The layout lives just to the end of this block, before the export runs, so the test
            // relies on the screen keeping a layout of its own.
            TCharacterMap layout = Layout(2, 2, TCharacterCellRef::Create(0, 1, false));
            // The last argument ends up as the top bit of the screen byte: character 2 with true
            // is written as 0x82.
            layout.SetCell(1, 0, TCharacterCellRef::Create(0, 2, true));
            // Both cells of row 1 take the set of the case. A raw screen has one set to a row, so
            // changing only one of them would make the export fail.
            layout.SetCell(0, 1, TCharacterCellRef::Create(static_cast<std::uint16_t>(c.LayoutSet), 3, false));
            layout.SetCell(1, 1, TCharacterCellRef::Create(static_cast<std::uint16_t>(c.LayoutSet), 4, false));
            screen.SetCharacterLayout(&layout);
        }
        const TWorldMap& map = MapOf(project, 1, 1, {1});
        TWorldMapExportOptions options = Only(true, c.Format);
        options.CharacterSets = true;
        ExportWorldMap(folder / "w.worldmap.json", &map, &project, options, &palette);

        const TJson entry = ParseJson(ReadFile(folder / "w.worldmap.json"))["screens"][0];
        EXPECT_EQ(entry["data_encoding"], c.Encoding) << c.Name;
        EXPECT_EQ(ReadFileBytes(folder / entry["data_file"].get<std::string>()), c.Data) << c.Name;
        // Only the raw format writes a separate file with the set of each row, as its bytes have
        // no room for it. The cell format ends its checks here.
        if (c.Format != 1) {
            EXPECT_FALSE(entry.contains("charset_map_file")) << c.Name;
            continue;
        }
        // The raw screen reads back as a character screen with its row sets.
        TCharacterDocument loaded;
        LoadCharacterSetsFile(folder / "w_screen_1_E.fnt", 2, &loaded);
        loaded.Screen().Resize(2, 2);
        LoadCharacterScreenCodes(folder / "w_screen_1_E.scr", 2, 2, &loaded);
        LoadCharacterLineMap(folder / entry["charset_map_file"].get<std::string>(), &loaded);
        // Cell (1, 0) is the second byte in row order, hence Data[1]: 0x82 when the layout was
        // used, 6 when the document was.
        EXPECT_EQ(loaded.Screen().GetCell(1, 0), c.Data[1]) << c.Name;
        EXPECT_EQ(loaded.Screen().GetLineCharacterSet(1), 1) << c.Name;
    }
}

// A raw screen can name one set for each row, and that set must exist. The character sets
// themselves are not exported here, which shows that the check does not depend on them being
// written.
TEST(WorldMapExport, RawScreensThatTheAtariCannotShowAreRefused)
{
    const TAtariPalette palette;
    struct Case {
        std::function<void(TScreenDocument&)> Prepare;
        std::string Message;
    };
    // Wraps a change to a layout as a preparation of a screen. The layout starts with set 0 in
    // every cell, so the changed cell alone causes the error. The change is captured by value
    // because the returned function outlives the parameter.
    const auto withLayout = [](std::function<void(TCharacterMap&)> change) {
        return [change](TScreenDocument& screen) {
            TCharacterMap layout = Layout(3, 2, TCharacterCellRef::Create(0, 1, false));
            change(layout);
            screen.SetCharacterLayout(&layout);
        };
    };
    for (const Case& c : std::vector<Case>{
             {withLayout([](TCharacterMap& m) { m.SetCell(2, 1, TCharacterCellRef::Create(1, 0, false)); }),
              "Wiersz 1 ekranu #4 korzysta z kilku charsetow i nie moze byc zapisany jako surowy ekran Atari."},
             // The document's 2 x 2 screen cannot stand in for a 3 x 2 layout.
             {withLayout([](TCharacterMap& m) { m.SetCell(0, 1, TCharacterCellRef::Create(3, 0, false)); }),
              "Wiersz 1 ekranu #4 wskazuje nieistniejacy charset 3."},
             {withLayout([](TCharacterMap& m) { m.SetCell(1, 0, TCharacterCellRef::Create(3, 0, false)); }),
              "Komorka 1,0 wskazuje nieistniejacy charset 3."},
             {[](TScreenDocument& screen) { screen.CharacterDocument().Screen().SetLineCharacterSet(1, 2); },
              "Wiersz 1 ekranu #4 wskazuje nieistniejacy charset 2."},
         }) {
        test::TTestFolder folder;
        TScreenWorldProject project;
        TScreenDocument& screen = AddCharacterScreen(project, 4, "E");
        c.Prepare(screen);
        const TWorldMap& map = MapOf(project, 1, 1, {4});
        EXPECT_EQ(MessageOf<EScreenWorldError>([&] {
                      ExportWorldMap(folder / "w.worldmap.json", &map, &project, Only(true, 1), &palette);
                  }),
                  c.Message);
        EXPECT_TRUE(FilesIn(folder.Path()).empty()) << c.Message;
    }
}

// The map has screen 1 at the top left and screen 2 at the bottom right. With screens shown as 16
// x 4 that makes a picture of 32 x 8, with screen 2 starting at (16, 4).
TEST(WorldMapExport, FlatPictureLaysTheScreensOutWithEmptyCellsTransparent)
{
    test::TTestFolder folder;
    const TAtariPalette palette;
    TScreenWorldProject project;
    AddBitmapScreen(project, 1, "a");
    AddBitmapScreen(project, 2, "b");
    const TWorldMap& map = MapOf(project, 2, 2, {1, 0, 0, 2});
    TWorldMapExportOptions options = Only();
    options.FlatPng = true;

    ExportWorldMap(folder / "w.worldmap.json", &map, &project, options, &palette);
    EXPECT_EQ(ParseJson(ReadFile(folder / "w.worldmap.json"))["flat_png_file"], "w.png");
    const TPcPicture flat = LoadPcPicture(folder / "w.png");
    ASSERT_EQ(flat.Width, 32);
    ASSERT_EQ(flat.Height, 8);
    // Returns the four bytes of one pixel, the last being its alpha. Rows follow each other
    // without gaps: (16, 4) in a picture 32 wide starts at (4 * 32 + 16) * 4 = 576. The
    // coordinates are not checked, so the sizes have to be asserted first.
    const auto pixel = [&](const TPcPicture& picture, int x, int y) {
        const std::size_t at = (static_cast<std::size_t>(y) * picture.Width + x) * 4;
        return std::vector<std::uint8_t>(picture.Pixels.begin() + at, picture.Pixels.begin() + at + 4);
    };
    EXPECT_EQ(pixel(flat, 16, 0)[3], 0) << "empty cell";
    EXPECT_EQ(pixel(flat, 0, 4)[3], 0) << "empty cell";
    // Each screen's cell shows what its own picture shows.
    for (const auto& [id, left, top] : {std::tuple{1, 0, 0}, std::tuple{2, 16, 4}}) {
        const TPcPicture own = LoadPcPicture(folder / ("w_screen_" + std::to_string(id) + "_" + (id == 1 ? "a" : "b") + ".png"));
        ASSERT_EQ(own.Width, 16);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 16; ++x) ASSERT_EQ(pixel(flat, left + x, top + y), pixel(own, x, y)) << id << " " << x << "," << y;
    }
}

// The window stays live while the files are made: whatever writes the project or the palette once
// the export is planned (a capture of the active screen at a deactivation, with its shared character
// sets handed on) reaches none of the files, also while the jobs run.
TEST(WorldMapExport, TheFilesAreThoseOfTheProjectAsPlannedWhateverWritesItMeanwhile)
{
    TAtariPalette palette;
    TScreenWorldProject project;
    TScreenDocument& first = AddCharacterScreen(project, 1, "A");
    TScreenDocument& second = AddCharacterScreen(project, 2, "B");
    first.CharacterDocument().GetCharacterSet(0).SetSharedGroupId(5);
    second.CharacterDocument().GetCharacterSet(0).Assign(&first.CharacterDocument().GetCharacterSet(0));
    first.PmgDocument().SetEnabled(true);
    test::AddColor(first.DliProgram(), 3, TAtariColorRegister::acrCOLBK, 0x42);
    // Screens of the Atari's full size: their pictures take long enough that reports of the
    // progress come while the jobs run, where a thread checker sees writes meet the jobs' reads.
    for (TScreenDocument* screen : {&first, &second}) {
        screen->Image().Resize(160, 192, true);
        screen->Mask().Resize(160, 192, true);
        screen->CharacterDocument().Screen().Resize(40, 24);
    }
    const TWorldMap& map = MapOf(project, 2, 2, {1, 2, 2, 1});
    test::TTestFolder before, during;
    // The reference files are made before the first write, so they show the project in the same
    // state as the plan below takes it.
    ExportWorldMap(before / "w.worldmap.json", &map, &project, DefaultWorldMapExportOptions(), &palette);

    int writes = 0;
    // Every value written depends on the counter, so a file that picked up the live project at
    // some point would differ from the reference. The writes reach the image, a shared set with
    // its copy in the other screen, the DLI program, the player data and the palette.
    const auto write = [&] {
        ++writes;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 8; ++x) first.Image().SetPixel(x, y, static_cast<std::uint8_t>((x + writes) % 4));
        first.CharacterDocument().GetCharacterSet(0).SetByte(8, static_cast<std::uint8_t>(writes));
        project.PropagateSharedCharacterSets(&first, nullptr);
        first.DliProgram().Add().Line = static_cast<std::uint16_t>(writes % 16);
        first.PmgDocument().SetPlayerByte(0, 20, static_cast<std::uint8_t>(writes));
        std::istringstream act(std::string(TAtariPalette::ActDataSize, static_cast<char>(writes)));
        palette.LoadFromActStream(act, "inna");
    };
    // The plan has to come before the first write. A write made earlier would belong to the
    // planned state and rightly change the files.
    const TWorldMapExportPlan plan =
        PlanWorldMapExport(during / "w.worldmap.json", &map, &project, DefaultWorldMapExportOptions(), &palette);
    write();
    // The first report comes before any job starts, the later ones while they run and after.
    WriteWorldMapExport(plan, [&](std::int64_t, std::int64_t) { write(); });
    // Guards against a test that passes because nothing was changed: the last value must have
    // arrived in the second screen's copy of the shared set.
    ASSERT_EQ(second.CharacterDocument().GetCharacterSet(0).GetByte(8), static_cast<std::uint8_t>(writes))
        << "the writes reach the project";

    const std::set<std::string> names = FilesIn(before.Path());
    EXPECT_EQ(FilesIn(during.Path()), names);
    // Comparing the two folders would not notice a file missing from both, so the number of files
    // is fixed as well.
    EXPECT_EQ(names.size(), 15u);
    for (const std::string& name : names)
        EXPECT_TRUE(ReadFileBytes(during / name) == ReadFileBytes(before / name)) << name << " differs";
}

// Each fault must surface both in the full export and in the plan alone, with the same message.
// The cases share one project and differ in the map, the missing argument or the manifest's name.
TEST(WorldMapExport, FaultsLeaveTheFolderAsItWas)
{
    const TAtariPalette palette;
    TScreenWorldProject project;
    AddBitmapScreen(project, 1, "a");
    // In the default mode 10 stored pixels are shown as 20, against 16 for screen 1, so the two
    // cannot share the grid of a flat picture.
    project.AddScreenWithId(2, "wider", 10, 4);
    TWorldMap& single = project.AddMapWithId(4, "single", 1, 1);
    single.SetScreenId(0, 0, 1);
    TWorldMap& mixed = project.AddMapWithId(5, "mixed", 2, 1);
    mixed.SetScreenId(0, 0, 1);
    mixed.SetScreenId(1, 0, 2);
    TWorldMap& missing = project.AddMapWithId(6, "missing", 2, 1);
    missing.SetScreenId(0, 0, 1);
    // No screen 9 is ever added. The map accepts the id, and the export is what finds that it
    // leads nowhere.
    missing.SetScreenId(1, 0, 9);
    const TWorldMap& empty = project.AddMapWithId(7, "empty", 2, 2);
    struct Case {
        const char* Manifest;
        const TWorldMap* Map;
        const TScreenWorldProject* Project;
        const TAtariPalette* Palette;
        std::string Message;
    };
    for (const Case& c : std::vector<Case>{
             {"w.worldmap.json", nullptr, &project, &palette, "Brak danych potrzebnych do eksportu mapy."},
             {"w.worldmap.json", &empty, nullptr, &palette, "Brak danych potrzebnych do eksportu mapy."},
             {"w.worldmap.json", &empty, &project, nullptr, "Brak danych potrzebnych do eksportu mapy."},
             {"w.worldmap.json", &missing, &project, &palette, "Mapa wskazuje nieistniejacy ekran #9."},
             {"w.worldmap.json", &empty, &project, &palette, "Nie mozna utworzyc PNG pustej mapy swiata."},
             // Found when the flat picture is planned, after the screens' own files were.
             {"w.worldmap.json", &mixed, &project, &palette, "Ekran #2 ma inny rozmiar wyjsciowy niz mapa."},
             // The manifest would take the flat picture's place.
             {"w.png", &single, &project, &palette, "Plik \"w.png\" wystepuje w eksporcie dwa razy."},
         }) {
        test::TTestFolder folder;
        // The folder "out" does not exist yet. As the listing below counts subfolders too, it also
        // shows that a failed export does not even create its target folder.
        EXPECT_EQ(MessageOf<EScreenWorldError>([&] {
                      ExportWorldMap(folder / "out" / c.Manifest, c.Map, c.Project, DefaultWorldMapExportOptions(),
                                     c.Palette);
                  }),
                  c.Message);
        EXPECT_TRUE(FilesIn(folder.Path()).empty()) << c.Message;
        // Found by the plan, which makes none of the large files: before any question is asked.
        EXPECT_EQ(MessageOf<EScreenWorldError>([&] {
                      PlanWorldMapExport(folder / "out" / c.Manifest, c.Map, c.Project,
                                         DefaultWorldMapExportOptions(), c.Palette);
                  }),
                  c.Message);
    }

    // One large screen in a corner of a mostly empty map: the flat picture would need more pixels
    // than any picture of ours may have, which is found before anything of its size is reserved.
    {
        // The map is 9 * 2048 = 18432 pixels wide and 64 * 256 = 16384 high. At four bytes a pixel
        // that is over 1.2 GB, although a single cell is filled.
        TScreenWorldProject large;
        large.AddScreenWithId(1, "duzy", 2048, 256).SetGraphicsMode(agmMonoHires);
        TWorldMap& wide = large.AddMapWithId(2, "szeroka", 9, 64);
        wide.SetScreenId(0, 0, 1);
        TWorldMapExportOptions flatOnly = Only();
        flatOnly.FlatPng = true;
        test::TTestFolder folder;
        EXPECT_EQ(MessageOf<EScreenWorldError>(
                      [&] { ExportWorldMap(folder / "w.worldmap.json", &wide, &large, flatOnly, &palette); }),
                  "Obraz PNG jest za duzy: 18432x16384.");
        EXPECT_EQ(MessageOf<EScreenWorldError>(
                      [&] { PlanWorldMapExport(folder / "w.worldmap.json", &wide, &large, flatOnly, &palette); }),
                  "Obraz PNG jest za duzy: 18432x16384.");
        EXPECT_TRUE(FilesIn(folder.Path()).empty());
    }

    // Without the flat picture an empty map exports its ids and manifest, into a new folder.
    test::TTestFolder folder;
    TWorldMapExportOptions options = DefaultWorldMapExportOptions();
    options.FlatPng = false;
    ExportWorldMap(folder / "out" / "deeper" / "w.worldmap.json", &empty, &project, options, &palette);
    EXPECT_EQ(FilesIn(folder / "out" / "deeper"), (std::set<std::string>{"w.worldmap.json", "w.screenids"}));
    EXPECT_EQ(ReadFileBytes(folder / "out" / "deeper" / "w.screenids"), Bytes(16, 0));
    EXPECT_TRUE(ParseJson(ReadFile(folder / "out" / "deeper" / "w.worldmap.json"))["screens"].empty());
}

} // namespace
} // namespace orvik::world_map_export_tests
