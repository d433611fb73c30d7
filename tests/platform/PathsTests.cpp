/*
 * Checks where the program keeps and finds its files: beside itself or in the config folder, in a
 * resource search up the parent folders, and in a private cache folder. Each test builds its own
 * tree in a fresh temporary folder and steers the path functions by a program path override or by
 * environment variables set for a scope. No real program file is needed, as the override only
 * names a path.
 */
#include "platform/Paths.h"

#include "TestFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace orvik {
namespace {

namespace fs = std::filesystem;
using test::TScopedEnv;
using test::TTestFolder;
using test::WriteFile;

class PathsTest : public ::testing::Test {
protected:
    // Runs before the Folder member is destroyed, so the override does not outlast the folder it
    // points into, nor reach the next test.
    void TearDown() override { SetProgramFilePathOverride(std::nullopt); }
    TTestFolder Folder;
};

TEST_F(PathsTest, BesideProgramUsesAWritableProgramFolderElseTheConfigFolder)
{
    const fs::path config = Folder / "config";
    const fs::path home = Folder / "home";
    // Decides only the "unset" and "relative" cases, where XDG_CONFIG_HOME gives no absolute path
    // and the result falls back to .config below HOME.
    TScopedEnv homeEnv("HOME", home.c_str());

    struct Case {
        const char* Name;
        fs::path ProgramFolder;
        bool MakeReadOnly;
        const char* XdgConfig; // nullptr: unset
        fs::path Expected;
    };
    const Case cases[] = {
        {"writable", Folder / "portable", false, config.c_str(), Folder / "portable"},
        {"read-only", Folder / "readonly", true, config.c_str(), config / "Orvik"},
        {"missing", Folder / "missing", false, config.c_str(), config / "Orvik"},
        {"unset", Folder / "missing", false, nullptr, home / ".config" / "Orvik"},
        {"relative", Folder / "missing", false, "relative/config", home / ".config" / "Orvik"},
    };
    for (const auto& c : cases) {
        // The folder named "missing" must stay absent in its three cases, since its absence is
        // what sends the result to the config folder.
        if (c.ProgramFolder.filename() != "missing") fs::create_directories(c.ProgramFolder);
        if (c.MakeReadOnly) {
            // Read and search without write: the folder can be entered, but nothing can be created
            // in it.
            fs::permissions(c.ProgramFolder, fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
            // The superuser may write anywhere, so the folder really is writable then.
            if (::access(c.ProgramFolder.c_str(), W_OK) == 0) continue;
        }
        TScopedEnv xdg("XDG_CONFIG_HOME", c.XdgConfig);
        // The file name counts too: its "orvik" becomes the front of the name in
        // BesideProgramFile, so ".text-overrides.json" gives "orvik.text-overrides.json".
        SetProgramFilePathOverride(c.ProgramFolder / "orvik");
        EXPECT_EQ(BesideProgramFolder(), c.Expected) << c.Name;
        EXPECT_EQ(BesideProgramFile(".text-overrides.json"), c.Expected / "orvik.text-overrides.json") << c.Name;
    }
}

TEST_F(PathsTest, ResourcesAreSearchedInTheProgramFolderAndFiveParentsNeverTheCurrentFolder)
{
    // root/p5/p4/p3/p2/p1/bin/orvik: p5 is the fifth parent of bin, root the sixth.
    const fs::path root = Folder / "root";
    fs::path bin = root / "p5" / "p4" / "p3" / "p2" / "p1" / "bin";
    fs::create_directories(bin);
    SetProgramFilePathOverride(bin / "orvik");

    // The same name lies in bin and in its parent p1; the nearer one, in bin, has to win.
    WriteFile(bin / "both.txt", "bin");
    WriteFile(root / "p5" / "p4" / "p3" / "p2" / "p1" / "both.txt", "p1");
    WriteFile(root / "p5" / "fifth.txt", "5");
    WriteFile(root / "sixth.txt", "6");
    fs::create_directories(root / "p5" / "p4" / "palettes");
    const fs::path cwd = Folder / "cwd";
    WriteFile(cwd / "cwd-only.txt", "c");

    const fs::path oldCwd = fs::current_path();
    // Moves into the folder that holds cwd-only.txt, so a search that tried the current folder
    // would find it. The old folder is restored at the end, before the tree is removed.
    fs::current_path(cwd);
    struct Case { const char* Name; std::optional<fs::path> Expected; };
    const Case cases[] = {
        {"both.txt", bin / "both.txt"},
        {"fifth.txt", root / "p5" / "fifth.txt"},
        {"palettes", root / "p5" / "p4" / "palettes"},
        {"sixth.txt", std::nullopt},
        {"cwd-only.txt", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(FindResourcePath(c.Name), c.Expected) << c.Name;

    // A plain file of the name stops the search for any path, not the one for a folder.
    WriteFile(bin / "palettes", "not a folder");
    EXPECT_EQ(FindResourcePath("palettes"), bin / "palettes");
    EXPECT_EQ(FindResourceFolder("palettes"), root / "p5" / "p4" / "palettes");
    // both.txt exists in bin and p1, but as a plain file each time, so a search for a folder
    // passes both and ends with nothing.
    EXPECT_EQ(FindResourceFolder("both.txt"), std::nullopt);
    fs::current_path(oldCwd);
}

TEST_F(PathsTest, CacheFolderIsPrivateAndRefusedWhenPlantedOrForeign)
{
    const fs::path cache = Folder / "cache";
    TScopedEnv xdg("XDG_CACHE_HOME", cache.c_str());
    // Reads the mode with lstat, which describes a link itself and not its target. The mask drops
    // the file type and keeps the permission, set-id and sticky bits, so a private folder gives
    // 0700.
    auto mode = [](const fs::path& p) {
        struct stat info {};
        ::lstat(p.c_str(), &info);
        return info.st_mode & 07777;
    };

    // Created private, and made private again when opened up.
    EXPECT_EQ(UserCacheFolder(), cache / "Orvik");
    EXPECT_EQ(mode(cache / "Orvik"), 0700u);
    fs::permissions(cache / "Orvik", fs::perms::all, fs::perm_options::replace);
    EXPECT_EQ(UserCacheFolder(), cache / "Orvik");
    EXPECT_EQ(mode(cache / "Orvik"), 0700u);
    fs::remove_all(cache / "Orvik");

    // A link to a folder elsewhere is neither used nor changed.
    const fs::path elsewhere = Folder / "elsewhere";
    fs::create_directories(elsewhere);
    // Opened to 0777 first, so that a call which followed the link and made the target private
    // would show up as a changed mode.
    fs::permissions(elsewhere, fs::perms::all, fs::perm_options::replace);
    fs::create_directory_symlink(elsewhere, cache / "Orvik");
    EXPECT_THROW(UserCacheFolder(), EInOutError);
    EXPECT_EQ(mode(elsewhere), 0777u);
    // Removes the link and not the folder behind it, which frees the name for the plain file tried
    // next.
    fs::remove(cache / "Orvik");

    WriteFile(cache / "Orvik", "a file");
    EXPECT_THROW(UserCacheFolder(), EInOutError);
    fs::remove(cache / "Orvik");

    // Only the superuser can hand the folder to someone else.
    fs::create_directories(cache / "Orvik");
    if (::chown((cache / "Orvik").c_str(), 65534, 65534) != 0) GTEST_SKIP() << "not run as the superuser";
    EXPECT_THROW(UserCacheFolder(), EInOutError);
}

} // namespace
} // namespace orvik
