#include "filedialog/OrvFileBrowser.h"

#include "model/ThrowsMessage.h"
#include "filedialog/UnprivilegedCheck.h"
#include "platform/TestFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

namespace orvik::orv_file_browser_tests {
namespace {

namespace fs = std::filesystem;
using enum TOrvFileFormatId;
using enum TOrvFileSortColumn;

std::vector<std::string> Names(const TOrvFileBrowser& ABrowser)
{
    std::vector<std::string> names;
    for (int i = 0; i < ABrowser.Count(); ++i)
        names.push_back(ABrowser.GetEntry(i).Name);
    return names;
}

TOrvFileFilters FiltersOf(std::initializer_list<std::pair<TOrvFileFormatId, const char*>> AItems)
{
    TOrvFileFilters filters;
    for (const auto& [id, pattern] : AItems)
        AddOrvFileFilter(filters, id, "", pattern);
    return filters;
}

TEST(OrvFileBrowser, MaskTest)
{
    struct Case {
        const char* Name;
        const char* Pattern;
        bool Expected;
    };
    const Case cases[] = {
        {"A.PNG", "*.png;*.bmp", true},
        {"b.bmp", " *.png ; *.bmp ", true},
        {"c.png.txt", "*.png;*.bmp", false},
        {"README", "*.*", true},
        {"README", "*", true},
        {"x.worldmap.json", "*.worldmap.json", true},
        {"worldmap.json", "*.worldmap.json", false},
        {".png", "*.png", true},
        {"png", "*.png", false},
        {"Palette.ACT", "palette.act", true},
        {"a.png", "?.png", false},
        {"ab.png", "a*.png", false},
        {"a*.png", "a*.png", true},
        {"x.png", "", false},
        {"x.png", ";;", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesOrvFileMask(c.Name, c.Pattern), c.Expected) << c.Name << " / " << c.Pattern;
}

TEST(OrvFileBrowser, NormalisesFolders)
{
    std::error_code ec;
    const std::string current = fs::current_path(ec).string();
    EXPECT_EQ(NormalizeBrowserDirectory("/tmp/"), "/tmp");
    EXPECT_EQ(NormalizeBrowserDirectory("  /tmp/a/../b  "), "/tmp/b");
    EXPECT_EQ(NormalizeBrowserDirectory("/"), "/");
    EXPECT_EQ(NormalizeBrowserDirectory("//"), "/");
    EXPECT_EQ(NormalizeBrowserDirectory("."), current);
    EXPECT_EQ(NormalizeBrowserDirectory("sub/"), (fs::path(current) / "sub").string());
    EXPECT_EQ(NormalizeBrowserDirectory(" \t"), "");
}

TEST(OrvFileBrowser, ListsFoldersAlwaysAndFilesThroughTheFilter)
{
    test::TTestFolder folder;
    folder.Write("A.PNG", "1");
    folder.Write("b.bmp", "22");
    folder.Write("c.png.txt", "333");
    folder.Write("README", "4444");
    folder.Write(".hidden.png", "");
    fs::create_directories(folder / "sub.d");
    fs::create_directories(folder / "Zeta");

    TOrvFileBrowser browser(folder.Path().string());
    EXPECT_EQ(browser.CurrentDirectory(), folder.Path().string());
    EXPECT_EQ(browser.FilterIndex(), 0);
    EXPECT_EQ(browser.ActiveFilter().FormatId, offAllFiles);
    EXPECT_EQ(browser.ActiveFilter().Pattern, "*.*");
    EXPECT_EQ(Names(browser), (std::vector<std::string>{"sub.d", "Zeta", ".hidden.png", "A.PNG", "b.bmp",
                                                        "c.png.txt", "README"}));

    browser.SetFilters(FiltersOf({{offPcImage, "*.png;*.bmp"}, {offXex, "*.xex"}}), 1);
    EXPECT_EQ(Names(browser), (std::vector<std::string>{"sub.d", "Zeta", ".hidden.png", "A.PNG", "b.bmp"}));
    browser.SetFilters(FiltersOf({{offPcImage, "*.png;*.bmp"}, {offXex, "*.xex"}}), 2);
    EXPECT_EQ(Names(browser), (std::vector<std::string>{"sub.d", "Zeta"}));

    const TOrvFileEntry file = [&] {
        browser.SetFilters({}, 1);
        return browser.GetEntry(5);
    }();
    EXPECT_EQ(file.Name, "c.png.txt");
    EXPECT_EQ(file.FullPath, (folder / "c.png.txt").string());
    EXPECT_FALSE(file.IsDirectory);
    EXPECT_EQ(file.Size, 3);
    EXPECT_GT(file.Modified, 40000.0); // a date after 2009
    const TOrvFileEntry sub = browser.GetEntry(0);
    EXPECT_TRUE(sub.IsDirectory);
    EXPECT_NE(sub.Attributes & OrvFileAttributeDirectory, 0);
    EXPECT_NE(browser.GetEntry(2).Attributes & OrvFileAttributeHidden, 0);

    for (const int index : {-1, 7})
        EXPECT_TRUE(ThrowsMessage<EArgumentOutOfRangeException>(
            [&] { browser.GetEntry(index); }, "Niepoprawny indeks pliku: " + std::to_string(index) + "."));
}

TEST(OrvFileBrowser, FilterIndexIsClamped)
{
    test::TTestFolder folder;
    TOrvFileBrowser browser(folder.Path().string());
    const TOrvFileFilters three = FiltersOf({{offPng, "*.png"}, {offMask, "*.msk"}, {offXex, "*.xex"}});
    const std::pair<int, int> cases[] = {{7, 3}, {0, 1}, {-4, 1}, {2, 2}};
    for (const auto& [given, expected] : cases) {
        browser.SetFilters(three, given);
        EXPECT_EQ(browser.FilterIndex(), expected) << given;
        EXPECT_EQ(browser.ActiveFilter().FormatId, three[static_cast<std::size_t>(expected) - 1].FormatId);
    }
    browser.SetFilters({}, 5);
    EXPECT_EQ(browser.FilterIndex(), 0);
    EXPECT_EQ(browser.ActiveFilter().FormatId, offAllFiles);
    // An empty folder is listed without error.
    std::string error = "old";
    EXPECT_TRUE(browser.Refresh(error));
    EXPECT_EQ(error, "");
    EXPECT_EQ(browser.Count(), 0);
}

TEST(OrvFileBrowser, SortsFoldersFirstInBothDirections)
{
    test::TTestFolder folder;
    folder.Write("b.txt", "12345");
    folder.Write("A.bin", "12345");
    folder.Write("c.asm", "1");
    folder.Write("d", "1234567");
    fs::create_directories(folder / "Yard");
    fs::create_directories(folder / "attic");
    TOrvFileBrowser browser(folder.Path().string());

    struct Case {
        TOrvFileSortColumn Column;
        bool Ascending;
        std::vector<std::string> Expected;
    };
    const Case cases[] = {
        {ofscName, true, {"attic", "Yard", "A.bin", "b.txt", "c.asm", "d"}},
        {ofscName, false, {"Yard", "attic", "d", "c.asm", "b.txt", "A.bin"}},
        {ofscType, true, {"attic", "Yard", "d", "c.asm", "A.bin", "b.txt"}},
        {ofscSize, true, {"attic", "Yard", "c.asm", "A.bin", "b.txt", "d"}},
        // Equal sizes fall back to the names, reversed as well.
        {ofscSize, false, {"Yard", "attic", "d", "b.txt", "A.bin", "c.asm"}},
    };
    for (const Case& c : cases) {
        browser.SetSort(c.Column, c.Ascending);
        EXPECT_EQ(browser.SortColumn(), c.Column);
        EXPECT_EQ(browser.SortAscending(), c.Ascending);
        EXPECT_EQ(Names(browser), c.Expected) << static_cast<int>(c.Column) << " " << c.Ascending;
    }
    // Names that differ only by case come in a fixed order.
    folder.Write("b.TXT", "12345");
    std::string error;
    ASSERT_TRUE(browser.Refresh(error));
    browser.SetSort(ofscName, true);
    EXPECT_EQ(Names(browser), (std::vector<std::string>{"attic", "Yard", "A.bin", "b.TXT", "b.txt", "c.asm", "d"}));
    browser.SetSort(ofscName, false);
    EXPECT_EQ(Names(browser), (std::vector<std::string>{"Yard", "attic", "d", "c.asm", "b.txt", "b.TXT", "A.bin"}));
    fs::remove(folder / "b.TXT");

    // A fresh listing keeps the chosen order.
    browser.SetSort(ofscSize, false);
    folder.Write("e", "123456789");
    ASSERT_TRUE(browser.Refresh(error));
    EXPECT_EQ(Names(browser).at(2), "e");
}

TEST(OrvFileBrowser, HistoryOfVisitedFolders)
{
    test::TTestFolder folder;
    for (const char* name : {"A", "B", "C", "D"})
        fs::create_directories(folder / name);
    const auto path = [&](const char* name) { return (folder / name).string(); };
    std::string error;

    TOrvFileBrowser browser(path("A"));
    EXPECT_FALSE(browser.CanGoBack());
    EXPECT_FALSE(browser.CanGoForward());
    ASSERT_TRUE(browser.TryNavigate(path("B"), error));
    ASSERT_TRUE(browser.TryNavigate(path("C") + "/", error));
    ASSERT_TRUE(browser.TryGoBack(error));
    ASSERT_TRUE(browser.TryGoBack(error));
    EXPECT_EQ(browser.CurrentDirectory(), path("A"));
    EXPECT_FALSE(browser.TryGoBack(error));
    EXPECT_EQ(error, "");
    EXPECT_TRUE(browser.CanGoForward());

    ASSERT_TRUE(browser.TryNavigate(path("D"), error));
    EXPECT_FALSE(browser.CanGoForward());
    EXPECT_FALSE(browser.TryGoForward(error));
    // The folder already current adds nothing.
    ASSERT_TRUE(browser.TryNavigate(path("D") + "/", error));
    ASSERT_TRUE(browser.TryGoBack(error));
    EXPECT_EQ(browser.CurrentDirectory(), path("A"));
    EXPECT_FALSE(browser.CanGoBack());
    ASSERT_TRUE(browser.TryGoForward(error));
    EXPECT_EQ(browser.CurrentDirectory(), path("D"));

    // A folder that is gone, or a blank name: nothing changes, the reason is given.
    folder.Write("D/file.png", "x");
    ASSERT_TRUE(browser.Refresh(error));
    EXPECT_FALSE(browser.TryNavigate("  ", error));
    EXPECT_EQ(error, "Katalog nie istnieje: ");
    EXPECT_FALSE(browser.TryNavigate(path("missing"), error));
    EXPECT_EQ(error, "Katalog nie istnieje: " + path("missing"));
    // A file where a folder should be: named, with the system's reason.
    for (const char* notFolder : {"D/file.png", "D/file.png/inner"}) {
        EXPECT_FALSE(browser.TryNavigate(path(notFolder), error));
        EXPECT_EQ(error, "Nie mozna odczytac katalogu \"" + path(notFolder) + "\": " + SystemErrorText(ENOTDIR));
    }
    EXPECT_EQ(browser.CurrentDirectory(), path("D"));
    EXPECT_EQ(browser.Count(), 1);

    // Going back to a removed folder fails and keeps the place in the history.
    fs::remove_all(folder / "A");
    EXPECT_FALSE(browser.TryGoBack(error));
    EXPECT_EQ(error, "Katalog nie istnieje: " + path("A"));
    EXPECT_EQ(browser.CurrentDirectory(), path("D"));
    EXPECT_TRUE(browser.CanGoBack());

    // A refresh that fails keeps the old listing.
    fs::remove_all(folder / "D");
    EXPECT_FALSE(browser.Refresh(error));
    EXPECT_EQ(error, "Katalog nie istnieje: " + path("D"));
    EXPECT_EQ(browser.Count(), 1);
}

TEST(OrvFileBrowser, FoldersThatDifferOnlyByCaseAreTwoPlaces)
{
    test::TTestFolder folder;
    folder.Write("data/lower.png", "x");
    folder.Write("DATA/upper.png", "x");
    std::string error;
    TOrvFileBrowser browser((folder / "data").string());
    ASSERT_TRUE(browser.TryNavigate((folder / "DATA").string(), error));
    EXPECT_EQ(Names(browser), std::vector<std::string>{"upper.png"});
    ASSERT_TRUE(browser.CanGoBack());
    ASSERT_TRUE(browser.TryGoBack(error));
    EXPECT_EQ(Names(browser), std::vector<std::string>{"lower.png"});
}

TEST(OrvFileBrowser, GoingUpStopsAtTheRoot)
{
    test::TTestFolder folder;
    fs::create_directories(folder / "inner");
    std::string error;
    TOrvFileBrowser browser((folder / "inner").string());
    ASSERT_TRUE(browser.TryGoUp(error));
    EXPECT_EQ(browser.CurrentDirectory(), folder.Path().string());
    EXPECT_TRUE(browser.CanGoBack());

    TOrvFileBrowser top("/tmp");
    ASSERT_TRUE(top.TryGoUp(error));
    EXPECT_EQ(top.CurrentDirectory(), "/");
    error = "old";
    EXPECT_FALSE(top.TryGoUp(error));
    EXPECT_EQ(error, "");
    EXPECT_EQ(top.CurrentDirectory(), "/");
}

TEST(OrvFileBrowser, AMissingStartFolderFallsBackToTheCurrentOne)
{
    std::error_code ec;
    const std::string current = fs::current_path(ec).string();
    EXPECT_EQ(TOrvFileBrowser("/nonexistent-orvik-folder").CurrentDirectory(), current);
    EXPECT_EQ(TOrvFileBrowser("   ").CurrentDirectory(), current);
}

TEST(OrvFileBrowser, SymbolicLinksAreShownAsLinks)
{
    test::TTestFolder folder;
    folder.Write("outside/secret.png", "12345");
    folder.Write("list/plain.png", "1");
    fs::create_directory_symlink(folder / "outside", folder / "list" / "to-folder");
    fs::create_symlink(folder / "outside" / "secret.png", folder / "list" / "to-file.png");
    fs::create_symlink(folder / "nowhere.png", folder / "list" / "dangling.png");

    TOrvFileBrowser browser((folder / "list").string());
    ASSERT_EQ(Names(browser), (std::vector<std::string>{"to-folder", "dangling.png", "plain.png", "to-file.png"}));
    struct Expected {
        bool Directory;
        bool Link;
        std::int64_t Size;
    };
    const Expected expected[] = {{true, true, 0}, {false, true, 0}, {false, false, 1}, {false, true, 5}};
    for (int i = 0; i < browser.Count(); ++i) {
        const TOrvFileEntry entry = browser.GetEntry(i);
        SCOPED_TRACE(entry.Name);
        EXPECT_EQ(entry.IsDirectory, expected[i].Directory);
        EXPECT_EQ((entry.Attributes & OrvFileAttributeSymLink) != 0, expected[i].Link);
        EXPECT_EQ(entry.Size, expected[i].Size);
    }
    // Entering a linked folder keeps the link's own path.
    std::string error;
    ASSERT_TRUE(browser.TryNavigate(browser.GetEntry(0).FullPath, error));
    EXPECT_EQ(browser.CurrentDirectory(), (folder / "list" / "to-folder").string());
    ASSERT_TRUE(browser.TryGoUp(error));
    EXPECT_EQ(browser.CurrentDirectory(), (folder / "list").string());
}

TEST(OrvFileBrowser, AnUnreadableFolderIsNamedWithTheSystemReason)
{
    test::TTestFolder folder;
    const fs::perms open = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(folder.Path(), open);
    folder.Write("seen.png", "x");
    fs::create_directories(folder / "locked");
    fs::permissions(folder / "locked", fs::perms::none);
    const test::TUnprivilegedResult result = test::RunUnprivileged(folder.Path(), [&] {
        TOrvFileBrowser browser(folder.Path().string());
        std::string error;
        const bool entered = browser.TryNavigate((folder / "locked").string(), error);
        return !entered && error == "Nie mozna odczytac katalogu \"" + (folder / "locked").string() + "\": " + SystemErrorText(EACCES) &&
               browser.CurrentDirectory() == folder.Path().string() && browser.Count() == 2 &&
               !browser.CanGoBack();
    });
    fs::permissions(folder / "locked", fs::perms::owner_all);
    if (result.Outcome == test::TUnprivilegedOutcome::Unavailable)
        GTEST_SKIP() << result.Reason;
    EXPECT_EQ(result.Outcome, test::TUnprivilegedOutcome::Passed);
}

} // namespace
} // namespace orvik::orv_file_browser_tests
