/*
 * Writes projects, screens, tilesets and maps to a temporary folder, loads them back through the
 * preview code and checks pages, metadata, pixels and warnings. Colours serve as labels: a screen,
 * tile or cell gets a colour of its own, so one pixel tells what was drawn where. Projects and
 * screens are drawn in real colours, while tileset and map files, which hold no charset or
 * palette, are drawn with SchematicCellColor. Oversized files are simulated by passing a size to
 * Load.
 */
#include "filedialog/OrvProjectPreviews.h"

#include "filedialog/PreviewTestFiles.h"
#include "model/CharacterGraphics.h"
#include "model/TileGraphics.h"
#include "model/files/ScreenWorldFiles.h"
#include "model/files/TileSetFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvik::orv_project_previews_tests {
namespace {

using enum TOrvFileFormatId;
using enum TOrvFilePreviewState;
using test::ActBytes;
using test::ActColor;
using test::AddPlainScreen;
using test::PagePixel;
using test::TPreviewFolder;

// A run of Count screens of equal size; a project case lists one or more such runs.
struct TScreenSpec {
    int Count = 0;
    int Width = 8;
    int Height = 4;
};

struct TProjectCase {
    const char* Name;
    std::vector<TScreenSpec> Screens;
    // Counts through all runs together and is ignored when the project has no screens.
    int ActiveIndex;
    // Titles of the pages in order, and whether each has a picture.
    std::vector<std::string> Titles;
    // Runs parallel to Titles, so both need one entry for each expected page.
    std::vector<bool> Pictures;
    std::string Warning;
};

// Both ends are included: Names(0, 4) gives S0 to S4.
std::vector<std::string> Names(int AFirst, int ALast)
{
    std::vector<std::string> names;
    for (int i = AFirst; i <= ALast; ++i)
        names.push_back("S" + std::to_string(i));
    return names;
}

std::vector<std::string> Concat(std::vector<std::string> A, const std::vector<std::string>& B)
{
    A.insert(A.end(), B.begin(), B.end());
    return A;
}

// The same text is expected whether the page count or the pixel budget ends the list, even when
// only five pages were made.
const char* const PagesLimited = "Preview pages were limited to 16.";

class ProjectPreview : public testing::TestWithParam<TProjectCase> {};

// Screens are named S0, S1, ...; screen i shows COLBK 2 * i, so a page tells which screen it drew.
TEST_P(ProjectPreview, PagesFollowTheActiveScreenThenProjectOrderWithinTheLimits)
{
    const TProjectCase& c = GetParam();
    TPreviewFolder folder;
    TScreenWorldProject screens;
    for (const TScreenSpec& spec : c.Screens)
        for (int i = 0; i < spec.Count; ++i) {
            // Taken before the screen is added and counted on across the runs, so one screen
            // followed by a run of two gives S0, S1 and S2. The colour goes up in steps of two
            // because the Atari colour registers ignore the lowest bit.
            const int index = screens.ScreenCount();
            AddPlainScreen(screens, "S" + std::to_string(index), spec.Width, spec.Height,
                           static_cast<std::uint8_t>(2 * index));
        }
    // The project file names its active screen by id, not by position. Without screens there is no
    // id to ask for and 0 stands in.
    const std::uint32_t activeId = screens.ScreenCount() > 0 ? screens.GetScreen(c.ActiveIndex).Id() : 0;
    test::WriteProject(folder / "p.orv", screens, activeId);
    // ActColor gives the expected colours of this palette, so the file has to be in place before
    // the project is loaded.
    test::WriteFile(folder / "p.act", ActBytes());

    const auto model = folder.Load(folder / "p.orv", offProject);
    ASSERT_EQ(model->State(), ofpsReady) << model->Warning();
    // Must stop the test on a mismatch, since the loop indexes Titles and Pictures by page.
    ASSERT_EQ(model->PageCount(), static_cast<int>(c.Titles.size()));
    for (int i = 0; i < model->PageCount(); ++i) {
        const TOrvFilePreviewPage& page = *model->GetPage(i);
        EXPECT_EQ(page.Title(), c.Titles[static_cast<std::size_t>(i)]) << i;
        EXPECT_EQ(page.ImageWidth() > 0, c.Pictures[static_cast<std::size_t>(i)]) << i;
        // Only titles such as S12 carry a screen number, here 12 and so colour 24. "Screen 1"
        // belongs to a project without screens, and std::stoi would throw on the rest of that
        // title.
        if (page.ImageWidth() > 0 && page.Title() != "Screen 1") {
            EXPECT_EQ(PagePixel(page, 0, 0), ActColor(2 * std::stoi(page.Title().substr(1)))) << page.Title();
        }
    }
    EXPECT_EQ(model->Warning(), c.Warning);
}

// With S5 active the first case gives S5, then S0 to S4 and S6 to S15, which is 1 + 5 + 10 = 16
// pages. In the last case the active screen is 1100 pixels wide and loses its picture but not its
// first place, and the screens after it are still drawn. The lambda puts Name into the test name,
// so names must be unique and use only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProjectPreview,
    testing::Values(
        TProjectCase{"FortySmallScreens", {{40}}, 5, Concat({"S5"}, Concat(Names(0, 4), Names(6, 15))),
                     std::vector<bool>(16, true), PagesLimited},
        // 1024 x 768 each: the fifth page fits the pixel budget, the sixth would not.
        TProjectCase{"FullSizeScreensUseUpThePixelBudget", {{6, 1024, 768}}, 0, Names(0, 4),
                     std::vector<bool>(5, true), PagesLimited},
        TProjectCase{"NoScreensShowTheTopLevelPicture", {}, 0, {"Screen 1"}, {true}, ""},
        TProjectCase{"AnActiveScreenTooLargeKeepsItsTitledPageWithoutPicture",
                     {{1, 1100, 10}, {2}}, 0, {"S0", "S1", "S2"}, {false, true, true},
                     "Obraz jest za duzy dla miniatury; pokazano tylko metadane."}),
    [](const testing::TestParamInfo<TProjectCase>& AInfo) { return AInfo.param.Name; });

// Size and mode are those of the active screen A, 16 x 8 and not the 8 x 4 of B, while the screen
// and world map counts cover the whole project.
TEST(ProjectPreviewFile, MetadataDescribesTheWholeProject)
{
    TPreviewFolder folder;
    TScreenWorldProject screens;
    TScreenDocument& first = AddPlainScreen(screens, "A", 16, 8, 0);
    first.SetGraphicsMode(TAtariGraphicsMode::agmFiveColorChar);
    first.CharacterDocument().AddCharacterSet();
    AddPlainScreen(screens, "B", 8, 4, 0);
    screens.AddMap("Swiat", 2, 1);
    test::WriteProject(folder / "p.orv", screens, screens.GetScreen(0).Id());

    const auto model = folder.Load(folder / "p.orv", offProject);
    ASSERT_EQ(model->State(), ofpsReady) << model->Warning();
    EXPECT_EQ(model->Metadata(),
              (std::vector<std::string>{"Wersja projektu: 21", "Wymiary: 16 x 8", "Tryb: " + PreviewGraphicsModeName(screens.GetScreen(0).GraphicsMode()),
                                        "Ekrany: 2", "Charsety: 1", "Tilesety / mapy znakowe: 0 / 0", "Mapy swiata: 1",
                                        "Wpisy DLI: 0", "Automatyzacje: 0"}));
}

TEST(ProjectPreviewFile, TooLargeOrDamagedFilesFail)
{
    TPreviewFolder folder;
    test::WriteFile(folder / "big.orv", "ORV2");
    // The file holds four bytes; only the size passed in is over the limit. The size warning
    // appears instead of the one about a short file, so the size is checked before the content.
    const auto big = folder.Load(folder / "big.orv", offProject, ProjectPreviewMaxFileBytes + 1);
    EXPECT_EQ(big->State(), ofpsError);
    EXPECT_EQ(big->Warning(), "Projekt jest za duzy do bezpiecznego podgladu.");

    const auto damaged = folder.Load(folder / "big.orv", offProject);
    EXPECT_EQ(damaged->State(), ofpsError);
    EXPECT_EQ(damaged->Warning(), "Plik projektu jest za krotki.");
    // A file too short to hold a version gives 0, not an exception.
    EXPECT_EQ(ReadProjectFileVersion(folder / "big.orv"), 0);
}

TEST(ScreenPreviewFile, ShowsTheScreenOrOnlyItsMetadataWhenTooLarge)
{
    TPreviewFolder folder;
    TScreenWorldProject screens;
    TScreenDocument& small = AddPlainScreen(screens, "Maly", 20, 10, 4, false);
    // Four different values in the order left, top, right, bottom, so the metadata line below
    // would show a swap. They must be set before the screen is saved.
    small.SetScreenGeometry({TPmgScreenWidthMode::pswNormal, 2, 1, 3, 4});
    SaveScreenFile(folder / "maly.orvscreen", &small);
    SaveScreenFile(folder / "duzy.orvscreen", &AddPlainScreen(screens, "Duzy", 1100, 10, 4));

    const auto model = folder.Load(folder / "maly.orvscreen", offOrvScreen);
    ASSERT_EQ(model->State(), ofpsReady) << model->Warning();
    EXPECT_EQ(model->Metadata(), (std::vector<std::string>{"Nazwa: Maly", "Wymiary: 20 x 10",
                                                           "Tryb: " + PreviewGraphicsModeName(small.GraphicsMode()),
                                                           "Overscan lewy / gora / prawy / dol: 2 / 1 / 3 / 4",
                                                           "Charsety: 0", "Wpisy DLI: 0"}));
    EXPECT_EQ(model->ImageWidth(), small.OutputSize().WidthPixels);
    EXPECT_EQ(model->ImageHeight(), small.OutputSize().HeightPixels);
    EXPECT_EQ(model->Warning(), "");

    const auto large = folder.Load(folder / "duzy.orvscreen", offOrvScreen);
    // A picture that is too large still leaves a ready preview with metadata and a warning. A file
    // that is too large, checked further down, is an error.
    EXPECT_EQ(large->State(), ofpsReady);
    EXPECT_EQ(large->ImageWidth(), 0);
    EXPECT_EQ(large->Warning(), "Obraz jest za duzy dla miniatury; pokazano tylko metadane.");

    // The same file that loaded well above, so the size alone causes the refusal.
    const auto tooLarge = folder.Load(folder / "maly.orvscreen", offOrvScreen, AssetPreviewMaxFileBytes + 1);
    EXPECT_EQ(tooLarge->State(), ofpsError);
    EXPECT_EQ(tooLarge->Warning(), "Plik zasobu ORV jest za duzy do bezpiecznego podgladu.");
}

// Both cells with indices 0 have a = 0. Without the attribute that gives (48, 72, 24), with it
// (48, 48, 96), where red and green are b = a + 48 and blue is a + 96. The transparent cell gets a
// flat grey of 24 instead.
TEST(SchematicCells, ColourTellsCharacterSetAndAttributeApart)
{
    TCharacterCellRef transparent;
    transparent.Flags = CharacterCellFlagTransparent;
    const struct {
        TCharacterCellRef Cell;
        TColor Color;
    } cases[] = {
        {TCharacterCellRef::Create(0, 0, false), RGBToColor(0x30, 0x48, 0x18)},
        {TCharacterCellRef::Create(0, 0, true), RGBToColor(0x30, 0x30, 0x60)},
        {transparent, RGBToColor(0x18, 0x18, 0x18)},
        // a = (5 * 37 + 1 * 19) mod 176 = 28; with the attribute and b = 76 the blue is a + 96.
        {TCharacterCellRef::Create(1, 5, true), RGBToColor(76, 76, 124)},
        // a = 14 * 37 mod 176 = 166, b = 214: above 207 the attribute's blue is 255.
        {TCharacterCellRef::Create(0, 14, true), RGBToColor(214, 214, 255)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SchematicCellColor(c.Cell), c.Color) << int(c.Cell.CharacterSetIndex) << "/" << int(c.Cell.CharacterIndex);
}

TEST(TileSetPreviewFile, TilesAreLaidOutOnTheSmallestSquareGrid)
{
    TPreviewFolder folder;
    TTileProject tiles;
    TTileSet& set = tiles.AddTileSet("Klocki");
    // Only the last tile is three characters wide, so the grid is right only if every tile was
    // measured. The character index equals the tile number, which gives each tile a colour of its
    // own.
    for (int i = 0; i < 5; ++i)
        set.AddTile("T" + std::to_string(i), i == 4 ? 3 : 2, 2, TCharacterCellRef::Create(0, static_cast<std::uint8_t>(i), false));
    SaveTileSetFile(folder / "k.orvtileset", &set);
    SaveTileSetFile(folder / "pusty.orvtileset", &tiles.AddTileSet("Pusty"));

    const auto model = folder.Load(folder / "k.orvtileset", offOrvTileSet);
    ASSERT_EQ(model->State(), ofpsReady) << model->Warning();
    EXPECT_EQ(model->Metadata(), (std::vector<std::string>{"Nazwa: Klocki", "Tilesy: 5", "Najwiekszy tiles: 3 x 2 znakow"}));
    // Three columns of 3 * 8 + 8 and two rows of 2 * 8 + 8 pixels.
    ASSERT_EQ(model->ImageWidth(), 96);
    ASSERT_EQ(model->ImageHeight(), 48);
    const TOrvFilePreviewPage& page = *model->GetPage(0);
    // Tile 4 goes to column 1, row 1, so its pixel is at (32 + 8, 24 + 8) = (40, 32). The offset
    // of 8 lands inside the tile, clear of the gap around it.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(PagePixel(page, i % 3 * 32 + 8, i / 3 * 24 + 8),
                  SchematicCellColor(TCharacterCellRef::Create(0, static_cast<std::uint8_t>(i), false)))
            << i;
    // Five tiles need a 3 x 3 square, of which only two rows are used; the place at column 2, row
    // 1 shows the background.
    EXPECT_EQ(PagePixel(page, 2 * 32 + 8, 24 + 8), RGBToColor(0x20, 0x20, 0x20)) << "the sixth place stays empty";
    EXPECT_EQ(model->Warning(), "Podglad schematyczny: plik tilesetu nie zawiera definicji charsetu ani palety.");

    EXPECT_EQ(folder.Load(folder / "pusty.orvtileset", offTileSet)->Warning(), "Tileset nie zawiera tilesow.");
}

TEST(MapPreviewFile, EveryCellIsDrawnSchematically)
{
    TPreviewFolder folder;
    TTileProject tiles;
    TCharacterMap& map = tiles.AddMap("Plansza", TCharacterMapKind::cmkMap, 4, 2);
    // The last cell of the map, with a = 9 * 37 mod 176 = 157 and so the colour (205, 205, 253).
    map.SetCell(3, 1, TCharacterCellRef::Create(0, 9, true));
    SaveCharacterMapFile(folder / "m.orvmap", &map);
    // Nothing follows these eight characters, so there is no map to read.
    test::WriteFile(folder / "zly.orvmap", "ORVMAP01");

    const auto model = folder.Load(folder / "m.orvmap", offOrvMap);
    ASSERT_EQ(model->State(), ofpsReady) << model->Warning();
    EXPECT_EQ(model->Metadata(),
              (std::vector<std::string>{"Nazwa: Plansza", "Wymiary: 4 x 2 znakow", "Rodzaj: mapa znakowa"}));
    // Cells are 8 x 8 pixels with no gaps, unlike the tileset grid: 4 * 8 by 2 * 8.
    ASSERT_EQ(model->ImageWidth(), 32);
    ASSERT_EQ(model->ImageHeight(), 16);
    // The very last pixel of the picture, in the corner of cell (3, 1), which covers 24 to 31
    // across and 8 to 15 down.
    EXPECT_EQ(PagePixel(*model->GetPage(0), 31, 15), SchematicCellColor(TCharacterCellRef::Create(0, 9, true)));
    EXPECT_EQ(PagePixel(*model->GetPage(0), 0, 0), SchematicCellColor(map.GetCell(0, 0)));
    EXPECT_EQ(model->Warning(), "Podglad schematyczny: plik mapy nie zawiera definicji charsetu ani palety.");

    const auto damaged = folder.Load(folder / "zly.orvmap", offTileMap);
    EXPECT_EQ(damaged->State(), ofpsError);
    EXPECT_NE(damaged->Warning(), "");
}

} // namespace
} // namespace orvik::orv_project_previews_tests
