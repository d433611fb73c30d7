/*
 * Exercises saving and loading of screen files and world map files in temporary folders, comparing
 * results with exact ids, bytes and messages. A project is built in memory, saved, and loaded into
 * a project that may already hold screens, so ids have to be handed out afresh. A world map is a
 * JSON text plus screen files in the same folder, linked by the ids and file names in the text.
 * The failure tests check that a refused save leaves the earlier files as they were, and that a
 * refused load adds no screen or map to the target project.
 */
#include "model/files/ScreenWorldFiles.h"

#include "model/CanvasGuides.h"
#include "model/CharacterGraphics.h"
#include "model/DliAutomation.h"
#include "model/MaskLayer.h"
#include "model/PixelImage.h"
#include "model/ScreenWorldModel.h"
#include "model/TileGraphics.h"
#include "model/files/ByteBuilder.h"
#include "model/files/ProjectFile.h"
#include "platform/TestFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace orvik {
namespace {

using test::MessageOf;
using test::ReadFile;
using test::TTestFolder;
using test::WriteFile;

// A character-mode screen with a layout, an automation, a guide and a shared set.
TScreenDocument& RichScreen(TScreenWorldProject& project, const std::string& name)
{
    TScreenDocument& screen = project.AddScreen(name, 16, 8);
    screen.SetGraphicsMode(TAtariGraphicsMode::agmHiresChar);
    screen.Image().SetPixel(3, 2, 1);
    TCharacterDocument& characters = screen.CharacterDocument();
    characters.Screen().Resize(2, 1);
    // With eight bytes to a character, byte 8 is the top row of character 1, the character the
    // next line puts on the screen.
    characters.AddCharacterSet().SetByte(8, 0x3C);
    // 0x81 is character 1 with bit 7 set for inverse. After capture the layout cell reads as set
    // 0, character 1, inverse, which is what the round trip looks for.
    characters.Screen().SetCell(1, 0, 0x81);
    screen.CaptureCharacterLayout(&characters);
    screen.DliAutomations().Add(TDliAutomationKind::dakColorGradient, "g")
        .AddTrack(TDliAutomationTarget::ForColor(TAtariColorRegister::acrCOLBK))
        .AddPoint(1, 0x22);
    screen.Guides().Add(TCanvasGuideOrientation::cgoHorizontal, 4);
    // Sharing comes last, when set 0 exists, and gives it a non-zero group id. Without that, the
    // check that loading clears the group would pass for the wrong reason.
    project.CreateSharedCharacterSet(screen.Id(), 0);
    return screen;
}

TEST(ScreenFile, SavedScreenComesBackAsANewScreenWithEverythingButItsIdAndGroups)
{
    TTestFolder folder;
    TScreenWorldProject project;
    // Takes id 1, so the saved screen has id 2 and the loaded one must get 3. A loader that reused
    // the id from the file would be caught.
    project.AddScreen("first", 8, 8);
    TScreenDocument& screen = RichScreen(project, "Ekran");
    SaveScreenFile(folder / "a.orvscreen", &screen);

    TScreenDocument& loaded = LoadScreenFile(folder / "a.orvscreen", &project);
    EXPECT_EQ(project.ScreenCount(), 3);
    EXPECT_EQ(loaded.Id(), 3u);
    EXPECT_EQ(loaded.Name(), "Ekran");
    // The reference to the source screen is used after the load has added another screen, so the
    // project must keep references to its screens valid while it grows.
    EXPECT_EQ(loaded.Image().SnapshotPixels(), screen.Image().SnapshotPixels());
    ASSERT_NE(loaded.CharacterLayout(), nullptr);
    EXPECT_EQ(loaded.CharacterLayout()->GetCell(1, 0), (TCharacterCellRef{0, 1, true, 0}));
    EXPECT_EQ(loaded.DliAutomations().Count(), 1);
    EXPECT_EQ(loaded.Guides().Count(), 1);
    // A shared group belongs to the project that made it, so the copy starts with 0, meaning no
    // group, while the screen it was saved from stays in its group.
    EXPECT_EQ(loaded.CharacterDocument().GetCharacterSet(0).SharedGroupId(), 0u);
    EXPECT_NE(screen.CharacterDocument().GetCharacterSet(0).SharedGroupId(), 0u);

    // A null screen or null project is reported by an exception with its own text, not by a crash
    // or a silent return.
    EXPECT_EQ(MessageOf([&] { SaveScreenFile(folder / "b.orvscreen", nullptr); }), "Brak ekranu do zapisania.");
    EXPECT_EQ(MessageOf([&] { LoadScreenFile(folder / "a.orvscreen", nullptr); }), "Brak projektu docelowego dla ekranu.");
}

// LoadScreenFile also takes a project file that holds a picture but no screens. There is no screen
// name to read then, so the file name without its extension serves as the name.
TEST(ScreenFile, ProjectWithoutScreensLoadsAsAScreenNamedAfterTheFile)
{
    TTestFolder folder;
    TPixelImage image(4, 2);
    image.SetPixel(1, 1, 2);
    TMaskLayer mask(4, 2);
    TProjectFileSource source;
    // The source holds pointers, so the image and the mask must stay alive until BuildProjectFile
    // has returned.
    source.Image = &image;
    source.Mask = &mask;
    TProjectFileSettings settings = TProjectFileSettings::Defaults();
    std::vector<std::uint8_t> bytes = BuildProjectFile(source, settings);
    // As version 14 wrote it: the same bytes without the screens flag.
    bytes[4] = 14;
    // The screens flag is the last byte when the project has no screens, so dropping one byte is
    // enough to get the older layout.
    bytes.pop_back();
    WriteFile(folder / "stary.orv", test::AsString(bytes));

    TScreenWorldProject project;
    TScreenDocument& loaded = LoadScreenFile(folder / "stary.orv", &project);
    EXPECT_EQ(loaded.Name(), "stary");
    EXPECT_EQ(loaded.Image().Width(), 4);
    EXPECT_EQ(loaded.Image().GetPixel(1, 1), 2);

    // Four bytes end before a usable header. The reason is expected inside a sentence that gives
    // the full path, and the count below stays at 1 because the failed load adds nothing.
    WriteFile(folder / "zly.orv", "ORV2");
    EXPECT_EQ(MessageOf([&] { LoadScreenFile(folder / "zly.orv", &project); }),
              "Plik projektu \"" + (folder / "zly.orv").string() + "\" jest uszkodzony lub niekompletny. "
              "Plik projektu jest za krotki.");
    EXPECT_EQ(project.ScreenCount(), 1);
}

TEST(WorldMapFile, NamesAreSanitised)
{
    // A run of unusable characters, spaces and underscores becomes one underscore: "a_ b" gives
    // "a_b", and the four UTF-8 bytes of the last case give "_". Spaces at the ends are dropped,
    // and an empty name falls back to "screen".
    const struct {
        std::string Name;
        std::string Expected;
    } cases[] = {
        {"Ekran 1", "Ekran_1"}, {"a_ b", "a_b"}, {"!!!", "_"}, {"", "screen"}, {"  x-y  ", "x-y"}, {"\xC5\xBC\xC3\xB3", "_"},
    };
    for (const auto& c : cases) EXPECT_EQ(SanitizeScreenFileName(c.Name), c.Expected) << c.Name;
    // The folder and extension of the map path are left out: stem "world", then the id, then the
    // sanitised name. The id keeps two screens with the same name from sharing a file.
    EXPECT_EQ(WorldMapScreenFileName("/tmp/world.json", 3, "Ekran 1"), "world_screen_3_Ekran_1.orvscreen");
}

TEST(WorldMapFile, SavesScreenFilesBesideTheJsonAndLoadsThemUnderNewIds)
{
    TTestFolder folder;
    TScreenWorldProject project;
    // Two screens that are not on the map push the third to id 3. They must appear neither in the
    // screen list nor in the folder's file names.
    project.AddScreen("x", 8, 8);
    project.AddScreen("y", 8, 8);
    TScreenDocument& screen = project.AddScreen("Ekran 1", 16, 8);
    ASSERT_EQ(screen.Id(), 3u);
    TWorldMap& map = project.AddMap("Swiat", 2, 2);
    map.SetDescription("opis");
    // Fills the cells row by row: i = 0 to 3 gives (0,0), (1,0), (0,1), (1,1).
    for (int i = 0; i < 4; ++i) project.PlaceScreen(&map, i % 2, i / 2, 3);
    SaveWorldMapFile(folder / "world.json", &map, &project);

    EXPECT_TRUE(std::filesystem::exists(folder / "world_screen_3_Ekran_1.orvscreen"));
    // The whole text is compared, so the byte order mark, the indentation, the key order and the
    // missing final newline are part of the format. Four cells use screen 3, yet it is listed
    // once.
    EXPECT_EQ(ReadFile(folder / "world.json"),
              "\xEF\xBB\xBF{\n"
              "  \"format\": \"OrvikWorldMap\",\n"
              "  \"version\": 1,\n"
              "  \"map_id\": 1,\n"
              "  \"name\": \"Swiat\",\n"
              "  \"description\": \"opis\",\n"
              "  \"width\": 2,\n"
              "  \"height\": 2,\n"
              "  \"screens\": [\n"
              "    {\n"
              "      \"id\": 3,\n"
              "      \"name\": \"Ekran 1\",\n"
              "      \"file\": \"world_screen_3_Ekran_1.orvscreen\"\n"
              "    }\n"
              "  ],\n"
              "  \"screen_ids\": [\n"
              "    3,\n"
              "    3,\n"
              "    3,\n"
              "    3\n"
              "  ]\n"
              "}");

    TScreenWorldProject target;
    target.AddScreen("own", 8, 8);
    // The same map is loaded twice into one project. "own" has id 1, so the rounds create screens
    // 2 and 3; the second round must not reuse the screen from the first. That leaves two maps and
    // 1 + 2 = 3 screens.
    for (int round = 0; round < 2; ++round) {
        const TWorldMap& loaded = LoadWorldMapFile(folder / "world.json", &target);
        EXPECT_EQ(loaded.Name(), "Swiat");
        EXPECT_EQ(loaded.Description(), "opis");
        const std::uint32_t newId = static_cast<std::uint32_t>(2 + round);
        EXPECT_EQ(target.FindScreenById(newId)->Name(), "Ekran 1");
        for (int i = 0; i < 4; ++i) EXPECT_EQ(loaded.GetScreenId(i % 2, i / 2), newId);
    }
    EXPECT_EQ(target.MapCount(), 2);
    EXPECT_EQ(target.ScreenCount(), 3);

    TWorldMap& broken = project.AddMap("zly", 1, 1);
    // Puts an id into the cell that no screen has. The save must notice it before writing, so
    // b.json may not exist afterwards.
    broken.SetScreenId(0, 0, 77);
    EXPECT_EQ(MessageOf([&] { SaveWorldMapFile(folder / "b.json", &broken, &project); }),
              "Mapa wskazuje nieistniejacy ekran #77.");
    EXPECT_FALSE(std::filesystem::exists(folder / "b.json"));
    EXPECT_EQ(MessageOf([&] { SaveWorldMapFile(folder / "b.json", nullptr, &project); }),
              "Brak mapy albo projektu do zapisania.");
}

// Saving a map replaces several files, so a failure midway has to be undone for those already
// replaced.
TEST(WorldMapFile, AFailedSaveKeepsTheOldFilesAndLeavesNoTemporaries)
{
    TTestFolder folder;
    TScreenWorldProject project;
    project.AddScreen("a", 8, 8);
    project.AddScreen("b", 8, 8);
    TWorldMap& map = project.AddMap("Swiat", 2, 1);
    project.PlaceScreen(&map, 0, 0, 1);
    project.PlaceScreen(&map, 1, 0, 2);
    SaveWorldMapFile(folder / "w.orvworld", &map, &project);
    const std::string json = ReadFile(folder / "w.orvworld");
    const std::string first = ReadFile(folder / "w_screen_1_a.orvscreen");

    // The second screen file cannot be replaced: the first is put back and the map text is never reached.
    std::filesystem::remove(folder / "w_screen_2_b.orvscreen");
    // A directory under the target name makes replacing that file fail, while the file of screen 1
    // can still be written.
    std::filesystem::create_directory(folder / "w_screen_2_b.orvscreen");
    map.SetDescription("nowy");
    // Index 0 is the screen with id 1. Changing its pixel and the description makes new content
    // differ from old; otherwise the comparisons below could not tell a restored file from an
    // overwritten one.
    project.GetScreen(0).Image().SetPixel(0, 0, 3);
    EXPECT_THROW(SaveWorldMapFile(folder / "w.orvworld", &map, &project), EWriteError);
    EXPECT_EQ(ReadFile(folder / "w.orvworld"), json);
    EXPECT_EQ(ReadFile(folder / "w_screen_1_a.orvscreen"), first);
    // The three entries are the map text, the file of screen 1 and the directory made above. A
    // fourth would be a leftover temporary or backup file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 3);
}

TEST(WorldMapFile, BadFilesFailAndLeaveTheProjectAlone)
{
    TTestFolder folder;
    TScreenWorldProject source;
    source.AddScreen("small", 8, 8);
    source.AddScreen("big", 16, 8);
    SaveScreenFile(folder / "s.orvscreen", &source.GetScreen(0));
    SaveScreenFile(folder / "b.orvscreen", &source.GetScreen(1));
    // Builds a map text that is valid unless an argument spoils it. The default size is 2 by 1, so
    // two cell ids are expected, and id 0 stands for an empty cell.
    auto json = [](const std::string& screens, const std::string& cells, const std::string& extra = "",
                   const std::string& size = "\"width\": 2, \"height\": 1") {
        return "{\"format\": \"OrvikWorldMap\", \"version\": 1, \"name\": \"m\", \"description\": \"\", " + size +
               ", \"screens\": [" + screens + "], \"screen_ids\": [" + cells + "]" + extra + "}";
    };
    // Screen 5 is 8 by 8 and screen 6 is 16 by 8. Either may be on a map alone, but not both
    // together.
    const std::string small = R"({"id": 5, "file": "s.orvscreen"})";
    const std::string big = R"({"id": 6, "file": "b.orvscreen"})";
    // The cases follow the text from the outside in: JSON, format and version, size, cell count,
    // screen entries, then the links between cells and screens. In "cells", three ids meet 2 x 1 =
    // 2 cells; in "unknown cell", id 8 has no entry.
    const struct {
        const char* Name;
        std::string Text;
        std::string Message;
    } cases[] = {
        {"not json", "[1, 2", "Plik mapy nie zawiera obiektu JSON."},
        {"array", "[1, 2]", "Plik mapy nie zawiera obiektu JSON."},
        {"number beyond a double", R"({"format": "OrvikWorldMap", "version": 1e999})", "Plik mapy nie zawiera obiektu JSON."},
        {"nested number beyond a double", json(small, "5, -1e400"), "Plik mapy nie zawiera obiektu JSON."},
        {"format", R"({"format": "Other"})", "Nieznany format pliku mapy swiata."},
        {"no version", R"({"format": "OrvikWorldMap"})", "Brak pola \"version\" w pliku mapy."},
        {"newer", R"({"format": "OrvikWorldMap", "version": 2})", "Plik mapy pochodzi z nowszej wersji programu."},
        {"width text", json(small, "5, 0", "", "\"width\": \"two\", \"height\": 1"), "Pole \"width\" nie jest liczba."},
        {"size", json(small, "5", "", "\"width\": 0, \"height\": 1"), "Niepoprawny rozmiar mapy swiata."},
        {"cells", json(small, "5, 0, 0"), "Tablica ScreenId ma niepoprawny rozmiar."},
        {"entry", json("3", "0, 0"), "Niepoprawny wpis ekranu w pliku mapy."},
        {"zero id", json(R"({"id": 0, "file": "s.orvscreen"})", "0, 0"), "Powtorzony lub zerowy identyfikator ekranu."},
        {"same id", json(small + "," + small, "0, 0"), "Powtorzony lub zerowy identyfikator ekranu."},
        {"folder", json(R"({"id": 5, "file": "../s.orvscreen"})", "0, 0"),
         "Plik mapy wskazuje niedozwolona nazwe pliku: \"../s.orvscreen\"."},
        {"unknown cell", json(small, "5, 8"), "Komorka mapy wskazuje brakujacy ekran #8."},
        {"sizes differ", json(small + "," + big, "5, 6"), "Ekrany na jednej mapie musza miec identyczny rozmiar wynikowy."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteFile(folder / "m.orvworld", c.Text);
        // A fresh project with one screen for each case shows leftovers directly: the counts must
        // stay at 1 screen and 0 maps, even where the screen files named in the text are readable.
        TScreenWorldProject target;
        target.AddScreen("own", 8, 8);
        EXPECT_EQ(MessageOf([&] { LoadWorldMapFile(folder / "m.orvworld", &target); }), c.Message);
        EXPECT_EQ(target.ScreenCount(), 1);
        EXPECT_EQ(target.MapCount(), 0);
    }
    WriteFile(folder / "m.orvworld", json(small, "5, \"x\""));
    TScreenWorldProject target;
    // A cell holding text that is not a number fails in the conversion, so the exception type is
    // checked here instead of a message of the map loader.
    EXPECT_THROW(LoadWorldMapFile(folder / "m.orvworld", &target), EConvertError);
    EXPECT_EQ(MessageOf([&] { LoadWorldMapFile(folder / "m.orvworld", nullptr); }), "Brak projektu docelowego dla mapy.");
    // Text that does convert is accepted, so "5" means screen 5. The new screen gets id 1, which
    // shows that the failed load into this same target did not use up an id.
    WriteFile(folder / "m.orvworld", json(small, "5, \"5\""));
    EXPECT_EQ(LoadWorldMapFile(folder / "m.orvworld", &target).GetScreenId(1, 0), 1u);
    // Ids are unsigned 32-bit: one above the signed range, as a saving project may have, still reads.
    WriteFile(folder / "m.orvworld", json(R"({"id": 4000000000, "file": "s.orvscreen"})", "0, 4000000000"));
    // The id in the file just links cells to entries; the screen itself gets the next free id, 2.
    EXPECT_EQ(LoadWorldMapFile(folder / "m.orvworld", &target).GetScreenId(1, 0), 2u);
}

// A plain file name can still lead elsewhere through a symbolic link, so the loader has to judge
// where the link ends.
TEST(WorldMapFile, ScreenEntriesThatLinkOutOfTheMapsFolderAreRefusedLikeNamesWithAPath)
{
    namespace fs = std::filesystem;
    TTestFolder outside;
    TTestFolder folder;
    TScreenWorldProject source;
    source.AddScreen("s", 8, 8);
    SaveScreenFile(outside / "far.orvscreen", &source.GetScreen(0));
    SaveScreenFile(folder / "near.orvscreen", &source.GetScreen(0));
    fs::create_directory(folder / "sub");
    SaveScreenFile(folder / "sub" / "inner.orvscreen", &source.GetScreen(0));
    fs::create_symlink("near.orvscreen", folder / "alias.orvscreen");
    fs::create_symlink(outside / "far.orvscreen", folder / "far.orvscreen");
    // Relative link targets are resolved from the folder holding the link. This one climbs to the
    // parent and down into the other test folder, which works because the two folders are
    // siblings.
    fs::create_symlink("../" + outside.Path().filename().string() + "/far.orvscreen", folder / "up.orvscreen");
    fs::create_symlink("far.orvscreen", folder / "chain.orvscreen");
    // The target lies below the map's folder, not directly in it, and is refused like the ones
    // outside.
    fs::create_symlink("sub/inner.orvscreen", folder / "deep.orvscreen");
    // The target is never created. The link is refused as a forbidden name and not reported as a
    // file that cannot be opened.
    fs::create_symlink(outside / "gone.orvscreen", folder / "dangling.orvscreen");
    const struct {
        const char* Name;
        bool Accepted;
    } cases[] = {
        {"alias.orvscreen", true},  {"far.orvscreen", false},  {"up.orvscreen", false},
        {"chain.orvscreen", false}, {"deep.orvscreen", false}, {"dangling.orvscreen", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteFile(folder / "m.orvworld",
                  std::string("{\"format\": \"OrvikWorldMap\", \"version\": 1, \"name\": \"m\", \"description\": \"\", "
                              "\"width\": 1, \"height\": 1, \"screens\": [{\"id\": 5, \"file\": \"") +
                      c.Name + "\"}], \"screen_ids\": [5]}");
        TScreenWorldProject target;
        const std::string message = MessageOf([&] { LoadWorldMapFile(folder / "m.orvworld", &target); });
        // MessageOf gives "<no error>" when nothing is thrown, so one comparison covers accepted
        // and refused links. The refusal quotes the name from the map text, not the link's target.
        EXPECT_EQ(message, c.Accepted ? "<no error>" : "Plik mapy wskazuje niedozwolona nazwe pliku: \"" + std::string(c.Name) + "\".");
        EXPECT_EQ(target.ScreenCount(), c.Accepted ? 1 : 0);
    }
}

} // namespace
} // namespace orvik
