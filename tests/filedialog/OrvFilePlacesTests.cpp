/*
 * Exercises the dialog's stored side against real folders and a real ini file in a temporary
 * folder. Groups are added and removed through TOrvPlaceGroups, which keeps its data in the ini
 * handed to it, and BuildOrvPlaceTree then joins those groups with standard, recent and volume
 * sources into captioned nodes. Other tests write per-context view state and window bounds and
 * read them back. Several tests also write ini keys directly, to set up values the edit calls
 * would refuse or would need many steps to reach.
 */
#include "filedialog/OrvFilePlaces.h"

#include "platform/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace orvik::orv_file_places_tests {
namespace {

namespace fs = std::filesystem;
using enum TOrvPlaceNodeKind;
using TResult = TOrvPlaceGroups::TResult;

// gtest builds a new fixture for each test, so the ini starts out absent and no groups or recent
// folders leak from one test to the next.
class OrvFilePlaces : public ::testing::Test {
protected:
    OrvFilePlaces()
    {
        // Only these five names exist on disk. Tests that need a folder which is not there, such
        // as "gone" or "no-medium", rely on their absence from this list. FFolder is already
        // constructed here, since members are initialised before the constructor body runs.
        for (const char* name : {"a", "b", "c", "desk", "docs"}) fs::create_directories(FFolder / name);
    }
    std::string Dir(const char* AName) const { return (FFolder / AName).string(); }
    std::filesystem::path Ini() const { return FFolder / "orvik.ini"; }

    test::TTestFolder FFolder;
};

std::vector<std::string> Captions(const TOrvPlaceNode& AGroup)
{
    std::vector<std::string> captions;
    for (const TOrvPlaceNode& child : AGroup.Children) captions.push_back(child.Caption);
    return captions;
}

TEST_F(OrvFilePlaces, TheTreeHoldsStandardPlacesGroupsRecentFoldersAndReadyVolumes)
{
    TOrvDialogIni ini(Ini());
    TOrvPlaceGroups groups(ini);
    ASSERT_EQ(groups.NewGroup("Work", Dir("desk")), TResult::orAdded);
    ASSERT_EQ(groups.AddFolder(0, Dir("gone")), TResult::orAdded); // stored, not shown
    ASSERT_EQ(groups.NewGroup("Second", Dir("b")), TResult::orAdded);
    // The blank name goes straight into the ini because NewGroup ignores one. Since groups was
    // built earlier, this also needs it to see the ini's current values rather than a copy taken
    // at construction.
    ini.WriteString("OrvFileDialogPlaces", "group_1_name", "  "); // blank: hidden, still counted

    TOrvPlaceSources sources;
    sources.InitialDirectory = Dir("desk") + "/"; // the desktop itself: shown once only
    sources.DesktopFolder = Dir("desk");
    sources.DocumentsFolder = Dir("docs");
    sources.RecentFolders = {Dir("a"), Dir("c")};
    // Runs parallel to RecentFolders: "c" is second in the list but carries key 3, and its node
    // must report 3 as ItemIndex, not its position 1.
    sources.RecentKeys = {0, 3};
    // The second volume points at a folder that was never created, so it counts as not ready and
    // gets no node under "Dyski".
    sources.Volumes = {{"/", "/"}, {"card", Dir("no-medium")}};

    const std::vector<TOrvPlaceNode> tree = BuildOrvPlaceTree(sources, groups);
    // Four top nodes: the standard places, "Work", the recent folders and the drives. "Second" is
    // stored but has a blank name, so it adds none.
    ASSERT_EQ(tree.size(), 4u);
    EXPECT_EQ(tree[0].Caption, "Podstawowe");
    EXPECT_EQ(Captions(tree[0]), (std::vector<std::string>{"Katalog poczatkowy", "Dokumenty"}));
    // The path comes back without the trailing slash it was given, which is also what lets it
    // match DesktopFolder and drop the separate desktop entry.
    EXPECT_EQ(tree[0].Children[0].Info.Path, Dir("desk"));
    EXPECT_TRUE(tree[0].Expanded);

    EXPECT_EQ(tree[1].Caption, "Work");
    EXPECT_EQ(tree[1].Info.Kind, opnkCustomGroup);
    EXPECT_FALSE(tree[1].Expanded);
    // Two paths are stored in "Work", but "gone" does not exist, so a single child is left.
    ASSERT_EQ(tree[1].Children.size(), 1u); // a custom place equal to a standard one does appear
    EXPECT_EQ(tree[1].Children[0].Caption, "desk");
    EXPECT_EQ(tree[1].Children[0].Info.GroupIndex, 0);
    EXPECT_EQ(tree[1].Children[0].Info.ItemIndex, 0);

    EXPECT_EQ(tree[2].Caption, "Ostatnio otwarte");
    EXPECT_EQ(Captions(tree[2]), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(tree[2].Children[1].Info.ItemIndex, 3);

    EXPECT_EQ(tree[3].Caption, "Dyski");
    EXPECT_EQ(Captions(tree[3]), (std::vector<std::string>{"/"}));
    EXPECT_EQ(tree[3].Children[0].Info.Kind, opnkDrive);
}

TEST_F(OrvFilePlaces, GroupEditsKeepLimitsAndRenumberWhatFollows)
{
    {
        // The inner scope ends the first ini's life after UpdateFile has written it, so the second
        // half works on what reached the disk and not on values still in memory.
        TOrvDialogIni ini(Ini());
        TOrvPlaceGroups groups(ini);
        EXPECT_EQ(groups.NewGroup("One", Dir("a")), TResult::orAdded);
        // Names are compared after trimming and without regard to letter case, so " one " collides
        // with "One", even though its folder is a different one.
        EXPECT_EQ(groups.NewGroup(" one ", Dir("b")), TResult::orDuplicate);
        EXPECT_EQ(groups.NewGroup("   ", Dir("b")), TResult::orIgnored);
        EXPECT_EQ(groups.NewGroup("Two", Dir("b")), TResult::orAdded);
        EXPECT_EQ(groups.AddFolder(1, Dir("c")), TResult::orAdded);
        EXPECT_EQ(groups.NewGroup("Three", Dir("c")), TResult::orAdded);
        // The same folder in another spelling is no second entry.
        EXPECT_EQ(groups.AddFolder(0, Dir("a") + "/"), TResult::orDuplicate);
        EXPECT_EQ(groups.AddFolder(0, Dir("b") + "/../a"), TResult::orDuplicate);
        ini.UpdateFile();
    }
    TOrvDialogIni ini(Ini()); // as stored
    TOrvPlaceGroups groups(ini);
    ASSERT_EQ(groups.GroupCount(), 3);
    // Removing the middle group moves "Three" from index 2 to 1 together with its path. The old
    // group_2 keys must disappear as well, or a later group at index 2 could pick up stale values.
    EXPECT_EQ(groups.RemoveGroup(1), TResult::orRemoved);
    EXPECT_EQ(groups.GroupCount(), 2);
    EXPECT_EQ(groups.GroupName(1), "Three");
    EXPECT_EQ(groups.PathCount(1), 1);
    EXPECT_EQ(groups.Path(1, 0), Dir("c"));
    EXPECT_FALSE(ini.ValueExists("OrvFileDialogPlaces", "group_2_name"));
    EXPECT_FALSE(ini.ValueExists("OrvFileDialogPlaces", "group_2_path_0"));

    EXPECT_EQ(groups.RemoveFolder(0, 0), TResult::orRemoved); // its only folder: an empty group stays
    EXPECT_EQ(groups.PathCount(0), 0);
    EXPECT_EQ(groups.GroupName(0), "One");
    EXPECT_EQ(groups.RemoveFolder(0, 0), TResult::orIgnored);
    EXPECT_EQ(groups.RemoveGroup(5), TResult::orIgnored);

    // "One" and "Three" remain, so counting from 2 fills the list exactly to its limit. Sharing
    // folder "a" is no obstacle, because duplicates are judged by name between groups and by path
    // within one.
    for (int i = 2; i < OrvPlaceGroupLimit; ++i) ASSERT_EQ(groups.NewGroup("g" + std::to_string(i), Dir("a")), TResult::orAdded);
    EXPECT_EQ(groups.NewGroup("one too many", Dir("a")), TResult::orLimit);
    // The count alone is raised, with no paths behind it: AddFolder must refuse on the stored
    // count.
    ini.WriteInteger("OrvFileDialogPlaces", "group_0_path_count", OrvPlacePathLimit);
    EXPECT_EQ(groups.AddFolder(0, Dir("b")), TResult::orLimit);
    // A stored count above the limit is read as the limit, which bounds loops that run over the
    // groups.
    ini.WriteInteger("OrvFileDialogPlaces", "group_count", 99);
    EXPECT_EQ(groups.GroupCount(), OrvPlaceGroupLimit);
}

TEST_F(OrvFilePlaces, EachContextKeepsItsOwnStateAndTheWindowBoundsAreShared)
{
    {
        TOrvDialogIni ini(Ini());
        WriteOrvFileDialogContext(ini, "editor.open", {1, false, 128, Dir("a"), {}});
        WriteOrvFileDialogContext(ini, "palette.open", {0, true, 64, Dir("b"), {}});
        ini.WriteInteger("OrvFileDialog", "width", 1000);
        ini.UpdateFile();
    }
    TOrvDialogIni ini(Ini());
    // The key is trimmed before it selects a section, so the padded name finds what "editor.open"
    // stored. The last argument is the view to use when none is stored; 0 here shows that the
    // stored 1 wins.
    const TOrvFileDialogContextState editor = ReadOrvFileDialogContext(ini, " editor.open ", 0);
    EXPECT_EQ(editor.View, 1);
    EXPECT_FALSE(editor.PreviewVisible);
    EXPECT_EQ(editor.ThumbnailSize, 128);
    EXPECT_EQ(editor.LastDirectory, Dir("a"));
    const TOrvFileDialogContextState palette = ReadOrvFileDialogContext(ini, "palette.open", 1);
    EXPECT_EQ(palette.View, 0);
    EXPECT_EQ(palette.LastDirectory, Dir("b"));
    EXPECT_EQ(palette.RecentDirectories, std::vector<std::string>{Dir("b")});
    const TOrvFileDialogContextState fresh = ReadOrvFileDialogContext(ini, "", 1);
    EXPECT_EQ(fresh.View, 1); // no key: the current view
    EXPECT_TRUE(fresh.PreviewVisible);
    EXPECT_EQ(fresh.ThumbnailSize, 96);
    EXPECT_EQ(OrvFileDialogContextSection("  "), "OrvFileDialog.default");

    // Out-of-range values in the ini do not reach the caller: view 7 reads as 1, although the
    // passed view is 0, and thumbnail size 100 reads as 96.
    ini.WriteInteger("OrvFileDialog.editor.open", "view", 7);
    ini.WriteInteger("OrvFileDialog.editor.open", "thumbnail_size", 100);
    EXPECT_EQ(ReadOrvFileDialogContext(ini, "editor.open", 0).View, 1);
    EXPECT_EQ(ReadOrvFileDialogContext(ini, "editor.open", 0).ThumbnailSize, 96);

    const TOrvDialogRect desktop{0, 0, 1920, 1080};
    TOrvFileDialogBounds bounds = ReadOrvFileDialogBounds(ini, 900, 560, desktop);
    EXPECT_EQ(bounds.Width, 1000);
    EXPECT_EQ(bounds.Height, 560);
    EXPECT_FALSE(bounds.Left.has_value()); // centred on the owner
    ini.WriteInteger("OrvFileDialog", "left", 3000);
    ini.WriteInteger("OrvFileDialog", "top", -50);
    ini.WriteInteger("OrvFileDialog", "height", 100);
    bounds = ReadOrvFileDialogBounds(ini, 900, 560, desktop);
    EXPECT_EQ(bounds.Height, 420);
    // The desktop is 1920 wide and the stored width is 1000, so the largest left edge that keeps
    // the window inside is 920. The top of -50 becomes 0, and the height of 100 is raised to 420.
    EXPECT_EQ(bounds.Left, 920); // pulled back inside a removed monitor's desktop
    EXPECT_EQ(bounds.Top, 0);
}

TEST_F(OrvFilePlaces, TheShownFolderBecomesRecentNumberZeroAndTheOldestDropsOut)
{
    TOrvDialogIni ini(Ini());
    // After "f5" the list is f5, f4, f3, f2, f1. "F2" is a different folder from "f2", so it
    // enters at the front and pushes out f1, and "f6" then pushes out f2. Five entries remain.
    for (const char* name : {"f1", "f2", "f3", "f4", "f5", "F2", "f6"})
        WriteOrvFileDialogContext(ini, "editor.open", {0, true, 96, name, {}});
    EXPECT_EQ(ReadOrvFileDialogContext(ini, "editor.open", 0).RecentDirectories,
              (std::vector<std::string>{"f6", "F2", "f5", "f4", "f3"}));
}

// Here "a" and "A" are two folders: the recent list, the groups and the tree keep both.
TEST_F(OrvFilePlaces, FoldersThatDifferOnlyByLetterCaseAreTwoPlaces)
{
    fs::create_directories(FFolder / "A");
    TOrvDialogIni ini(Ini());
    // The third write repeats "a", which moves to the front instead of appearing twice, leaving
    // "a" before "A".
    for (const char* name : {"a", "A", "a"}) WriteOrvFileDialogContext(ini, "editor.open", {0, true, 96, Dir(name), {}});
    EXPECT_EQ(ReadOrvFileDialogContext(ini, "editor.open", 0).RecentDirectories, (std::vector<std::string>{Dir("a"), Dir("A")}));

    TOrvPlaceGroups groups(ini);
    ASSERT_EQ(groups.NewGroup("Work", Dir("a")), TResult::orAdded);
    EXPECT_EQ(groups.AddFolder(0, Dir("A")), TResult::orAdded);
    EXPECT_EQ(groups.AddFolder(0, Dir("A") + "/"), TResult::orDuplicate);

    TOrvPlaceSources sources;
    sources.InitialDirectory = Dir("b");
    sources.RecentFolders = {Dir("a"), Dir("A")};
    sources.RecentKeys = {0, 1};
    const std::vector<TOrvPlaceNode> tree = BuildOrvPlaceTree(sources, groups);
    ASSERT_GE(tree.size(), 3u);
    EXPECT_EQ(Captions(tree[1]), (std::vector<std::string>{"a", "A"}));
    EXPECT_EQ(tree[2].Caption, "Ostatnio otwarte");
    EXPECT_EQ(Captions(tree[2]), (std::vector<std::string>{"a", "A"}));
}

} // namespace
} // namespace orvik::orv_file_places_tests
