/*
 * Tests the picture shown for a world map file and the search for the files it names. Maps that
 * must load whole are saved by the model's writers; those with something missing or wrong are
 * written as raw JSON. A whole map shows the screens' own pixels, while a partial one shows 64 x
 * 64 cells, coloured by screen id or crossed out. Where the strict loader fails, its message is
 * fetched again and compared with the preview's warning. The later tests call the file lookup
 * directly, without a map.
 */
#include "filedialog/OrvProjectPreviews.h"
#include "filedialog/OrvRelatedFiles.h"

#include "filedialog/PreviewTestFiles.h"
#include "model/files/ScreenWorldFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvik::orv_world_map_preview_tests {
namespace {

namespace fs = std::filesystem;
using enum TOrvFileFormatId;
using enum TOrvFilePreviewState;
using test::ActBytes;
using test::ActColor;
using test::AddPlainScreen;
using test::MessageOf;
using test::PagePixel;
using test::TPreviewFolder;

const TColor MissingCell = RGBToColor(0x60, 0x18, 0x18);
const TColor Cross = RGBToColor(0xFF, 0x60, 0x60);

// The colour of a found screen in a partial picture, worked out from its id: id 1 gives (85, 115,
// 145). Each part stays within 48 to 175, so it fits a byte and cannot equal MissingCell, with its
// 0x18 parts, or Cross, with its 0xFF.
TColor LoadedCell(std::uint32_t AId)
{
    return RGBToColor(static_cast<std::uint8_t>(48 + AId * 37 % 128), static_cast<std::uint8_t>(48 + AId * 67 % 128),
                      static_cast<std::uint8_t>(48 + AId * 97 % 128));
}

// Nothing here checks that the size, the screens and the ids agree, which lets a test write a map
// the model's writer would have no reason to make. AScreens is a comma-separated run of Entry
// results.
std::string WorldJson(int AWidth, int AHeight, const std::string& AScreens, const std::string& AIds)
{
    return R"({"format":"OrvikWorldMap","version":1,"map_id":1,"name":"Swiat","description":"","width":)" +
           std::to_string(AWidth) + R"(,"height":)" + std::to_string(AHeight) + R"(,"screens":[)" + AScreens +
           R"(],"screen_ids":[)" + AIds + "]}";
}

std::string Entry(int AId, const std::string& AName, const std::string& AFile)
{
    return R"({"id":)" + std::to_string(AId) + R"(,"name":")" + AName + R"(","file":")" + AFile + R"("})";
}

// The name stored inside the file is given apart from the file name, so the two can differ as they
// do after a rename.
void SaveNamedScreen(const fs::path& AFile, const std::string& AName)
{
    TScreenWorldProject project;
    SaveScreenFile(AFile, &AddPlainScreen(project, AName, 8, 4, 0));
}

// The project is a throwaway: what counts is the message of the failed load, so the tests need not
// repeat the loader's wording.
std::string StrictError(const fs::path& AFile)
{
    TScreenWorldProject project;
    return MessageOf([&] { LoadWorldMapFile(AFile, &project); });
}

TEST(WorldMapPreview, EveryPlacedScreenIsDrawnInItsCell)
{
    TPreviewFolder folder;
    TScreenWorldProject project;
    const std::uint32_t a = AddPlainScreen(project, "A", 8, 4, 10).Id();
    const std::uint32_t b = AddPlainScreen(project, "B", 8, 4, 20).Id();
    TWorldMap& map = project.AddMap("Swiat", 3, 1);
    project.PlaceScreen(&map, 0, 0, a);
    project.PlaceScreen(&map, 1, 0, b);
    project.PlaceScreen(&map, 2, 0, a);
    SaveWorldMapFile(folder / "w.orvworld", &map, &project);
    // The palette lies beside the map under the same base name. With it every colour code has a
    // colour of its own, so a pixel tells which screen was drawn there.
    test::WriteFile(folder / "w.act", ActBytes());

    const auto model = folder.Load(folder / "w.orvworld", offOrvWorld);
    ASSERT_EQ(model->State(), ofpsReady) << model->Warning();
    // Screen A is placed twice but counted once, hence 2 screens in 3 cells.
    EXPECT_EQ(model->Metadata(), (std::vector<std::string>{"Nazwa: Swiat", "Wymiary: 3 x 1 ekranow", "Ekrany: 2"}));
    ASSERT_EQ(model->ImageWidth(), 24);
    ASSERT_EQ(model->ImageHeight(), 4);
    const TOrvFilePreviewPage& page = *model->GetPage(0);
    // Each cell is 8 pixels wide, so x = 0, 8 and 16 are the left edges of the three cells.
    EXPECT_EQ(PagePixel(page, 0, 0), ActColor(10));
    EXPECT_EQ(PagePixel(page, 8, 0), ActColor(20));
    EXPECT_EQ(PagePixel(page, 16, 3), ActColor(10));
    EXPECT_EQ(model->Warning(), "");
}

// The map lies in a subfolder; a valid screen one folder up must never be opened through "../".
TEST(WorldMapPreview, MissingScreensAndNamesOutsideTheFolderAreCrossedOut)
{
    TPreviewFolder folder;
    fs::create_directories(folder / "sub");
    SaveNamedScreen(folder / "sub/a.orvscreen", "A");
    SaveNamedScreen(folder / "x.orvscreen", "X");
    // Three different outcomes in one map: a file that is there, one that is not, and one that
    // exists but lies outside the map's folder.
    const fs::path world = folder.Folder.Write(
        "sub/w.orvworld", WorldJson(3, 1, Entry(1, "A", "a.orvscreen") + "," + Entry(2, "B", "b.orvscreen") + "," +
                                             Entry(3, "X", "../x.orvscreen"),
                                    "1,2,3"));

    const auto model = folder.Load(world, offOrvWorld);
    ASSERT_EQ(model->State(), ofpsReady) << model->Warning();
    EXPECT_EQ(model->Metadata(), (std::vector<std::string>{"Nazwa: Swiat", "Wymiary: 3 x 1 ekranow", "Ekrany: 3"}));
    // The partial picture gives each cell 64 x 64 pixels whatever the size of its screen, here 8 x
    // 4.
    ASSERT_EQ(model->ImageWidth(), 192);
    ASSERT_EQ(model->ImageHeight(), 64);
    const TOrvFilePreviewPage& page = *model->GetPage(0);
    EXPECT_EQ(PagePixel(page, 32, 20), LoadedCell(1));
    // x = 74 and x = 138 lie 10 pixels inside the second and third cells, clear of the cross; x =
    // 96 is the middle of the second cell, where the strokes meet.
    EXPECT_EQ(PagePixel(page, 74, 32), MissingCell);
    EXPECT_EQ(PagePixel(page, 96, 32), Cross);
    EXPECT_EQ(PagePixel(page, 138, 32), MissingCell) << "../x.orvscreen was opened";
    EXPECT_EQ(PagePixel(page, 0, 0), RGBToColor(0x60, 0x60, 0x60));
    EXPECT_EQ(model->Warning(),
              "Niepelny podglad; nie mozna odczytac wszystkich plikow powiazanych: " + StrictError(world));
}

TEST(WorldMapPreview, AScreenMovedWithinTheFolderIsFoundByItsName)
{
    TPreviewFolder folder;
    SaveNamedScreen(folder / "a_old.orvscreen", "A");
    // A second valid screen of another name, which must not be taken for the missing one.
    SaveNamedScreen(folder / "c.orvscreen", "C");
    const fs::path world = folder.Folder.Write("w.orvworld", WorldJson(1, 1, Entry(7, "A", "a.orvscreen"), "7"));

    const auto model = folder.Load(world, offOrvWorld);
    ASSERT_EQ(model->State(), ofpsReady) << model->Warning();
    EXPECT_EQ(PagePixel(*model->GetPage(0), 32, 20), LoadedCell(7));
    // Once the moved file is found the warning names it and carries no loader error, unlike the
    // warning for files that stay missing.
    EXPECT_EQ(model->Warning(), "Odnaleziono przeniesione pliki powiazane w biezacym katalogu: a_old.orvscreen");
}

TEST(WorldMapPreview, UnsoundJsonShowsTheStrictReadersError)
{
    TPreviewFolder folder;
    // One file is sound JSON with 25 million cells and no ids, the other is no JSON at all;
    // neither may end in a partial picture.
    const fs::path huge = folder.Folder.Write("huge.orvworld", WorldJson(5000, 5000, "", ""));
    const fs::path text = folder.Folder.Write("text.orvworld", "not json");
    for (const fs::path& file : {huge, text}) {
        const auto model = folder.Load(file, offOrvWorld);
        EXPECT_EQ(model->State(), ofpsError) << file;
        EXPECT_EQ(model->Warning(), StrictError(file)) << file;
    }
}

TEST(RelatedFiles, OnlyBareNamesResolveBesideTheManifest)
{
    const fs::path manifest = fs::path("/data/sets/w.orvworld");
    // Neither the manifest nor the folder exists on disk: a bare name resolves without the file
    // being there. An empty path is the answer for a refused name.
    EXPECT_EQ(ResolveRelatedFile(manifest, "a.orvscreen"), fs::path("/data/sets/a.orvscreen"));
    for (const char* name : {"", "..", "../a.orvscreen", "sub/a.orvscreen", "sub\\a.orvscreen", "/etc/a.orvscreen"})
        EXPECT_EQ(ResolveRelatedFile(manifest, name), fs::path()) << name;

    // A bare name that is a link counts only when it leads to a file of the same folder.
    test::TTestFolder outside, folder;
    outside.Write("far.orvscreen", "x");
    folder.Write("near.orvscreen", "x");
    fs::create_symlink("near.orvscreen", folder / "alias.orvscreen");
    fs::create_symlink(outside / "far.orvscreen", folder / "far.orvscreen");
    // The link's own path comes back, not that of near.orvscreen behind it.
    EXPECT_EQ(ResolveRelatedFile(folder / "w.orvworld", "alias.orvscreen"), folder / "alias.orvscreen");
    EXPECT_EQ(ResolveRelatedFile(folder / "w.orvworld", "far.orvscreen"), fs::path());
    // Nor is such a link taken for a file that moved.
    outside.Write("font_far.fnt", std::string(1024, 'x'));
    // Name, pattern and size all fit the missing font, so the place the link leads to is the one
    // ground for passing it over.
    fs::create_symlink(outside / "font_far.fnt", folder / "font_far.fnt");
    fs::path found;
    EXPECT_FALSE(FindMovedRelatedFile(folder / "font.fnt", folder.Path(), "*.fnt", 1024, found)) << found;
}

// Files are pairs of name and size in bytes. An empty Found means that the search must give
// nothing.
struct TMovedCase {
    const char* Name;
    std::vector<std::pair<std::string, int>> Files;
    std::string Found;
};

class MovedRelatedFile : public testing::TestWithParam<TMovedCase> {};

// The missing file is "font.fnt" of 1024 bytes.
TEST_P(MovedRelatedFile, ASingleCandidateOfTheRightSizeIsFound)
{
    const TMovedCase& c = GetParam();
    test::TTestFolder folder;
    for (const auto& [name, size] : c.Files)
        folder.Write(name, std::string(static_cast<std::size_t>(size), 'x'));
    fs::path found;
    const bool result = FindMovedRelatedFile(folder / "font.fnt", folder.Path(), "*.fnt", 1024, found);
    EXPECT_EQ(result, !c.Found.empty());
    // The path is compared only after a success; a failed search promises nothing about it here.
    if (result) {
        EXPECT_EQ(found.filename().string(), c.Found);
    }
}

// font_new.fnt alone would be the answer. The one-byte files bring the folder to one more than the
// limit, so files of the wrong size count towards it too.
std::vector<std::pair<std::string, int>> Crowd()
{
    std::vector<std::pair<std::string, int>> files{{"font_new.fnt", 1024}};
    for (int i = 0; i < MovedRelatedFileMaxCandidates; ++i)
        files.emplace_back("f" + std::to_string(i) + ".fnt", 1);
    return files;
}

// Being named alike ignores letter case, as FONT_b.FNT shows, and outranks other files of the
// right size. In the third case font_x.fnt falls out by its size and font.scr by the pattern,
// which leaves other.fnt. Two equally good candidates are no answer. The Name of a case becomes
// part of the test's name, so it must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, MovedRelatedFile,
    testing::Values(TMovedCase{"TwoNamedAlikeGiveNothing", {{"font_a.fnt", 1024}, {"FONT_b.FNT", 1024}}, ""},
                    TMovedCase{"TheNamedAlikeWinsOverAnother", {{"font_a.fnt", 1024}, {"other.fnt", 1024}}, "font_a.fnt"},
                    TMovedCase{"OnlyOneOfTheRightSize", {{"other.fnt", 1024}, {"font_x.fnt", 10}, {"font.scr", 1024}},
                               "other.fnt"},
                    TMovedCase{"TwoOthersGiveNothing", {{"one.fnt", 1024}, {"two.fnt", 1024}}, ""},
                    TMovedCase{"ACrowdedFolderIsGivenUp", Crowd(), ""}),
    [](const testing::TestParamInfo<TMovedCase>& AInfo) { return AInfo.param.Name; });

} // namespace
} // namespace orvik::orv_world_map_preview_tests
