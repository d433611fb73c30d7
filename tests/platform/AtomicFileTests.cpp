/*
 * Saves files in real temporary folders and checks that a save either replaces its target
 * completely or leaves the old content, with no stray files beside it. A single save writes a
 * temporary and renames it over the target; a group stages its temporaries first and renames them
 * on Commit, undoing the earlier renames when a later one fails. The tests reach the moments in
 * between by overriding the rename: to record names, to fail from a chosen call on, or to stop a
 * forked writer. That override stays set until it is cleared, so a test that sets it in its own
 * process clears it before the captured locals go away.
 */
#include "platform/AtomicFile.h"

#include "platform/Errors.h"
#include "TestFolder.h"
#include "filedialog/UnprivilegedCheck.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include <map>
#include <string>
#include <vector>

namespace orvik {
namespace {

namespace fs = std::filesystem;

// Counts direct entries only, but dot files too, so a temporary left behind raises the number.
std::size_t EntryCount(const fs::path& folder)
{
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(AtomicFile, ReplacesTheTargetAndKeepsItsPermissions)
{
    test::TTestFolder folder;
    const fs::path target = folder / "orvik.ini";
    WriteFileAtomic(target, std::string_view("first"));
    EXPECT_EQ(test::ReadFile(target), "first");

    // The mode is 0640, which a newly created file does not normally get. It survives the next
    // save only if the mode of the old file is carried over to the one that replaces it.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
                    fs::perm_options::replace);
    WriteFileAtomic(target, std::string_view("second, longer"));
    EXPECT_EQ(test::ReadFile(target), "second, longer");
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    // Empty content is a valid save: the file stays and has length 0.
    WriteFileAtomic(target, std::string_view(""));
    EXPECT_EQ(fs::file_size(target), 0u);
    EXPECT_EQ(EntryCount(folder.Path()), 1u); // no temporary left behind
}

// Valid UTF-8: the names made beside a target are shown by file dialogs and named in messages.
bool IsUtf8(std::string_view AText)
{
    for (std::size_t i = 0; i < AText.size();) {
        const auto lead = static_cast<unsigned char>(AText[i]);
        // The high bits of the lead byte give the length: 0xC5 >> 5 is 0x6, so 2 bytes; 0xE2 >> 4
        // is 0xE, so 3; 0xF0 >> 3 is 0x1E, so 4. A continuation byte in the lead position, such as
        // 0xBC, matches none and gives 0.
        const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        // A name cut inside its last letter ends here: a lone 0xC5 needs 2 bytes and has 1.
        // Checking this first also keeps the loop below within the text.
        if (length == 0 || i + length > AText.size()) return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(AText[i + k]) & 0xC0) != 0x80) return false;
        i += length;
    }
    return true;
}

// The count is in parts, not bytes: 125 times a 2-byte letter is 250 bytes.
std::string Repeated(std::string_view APart, std::size_t ACount)
{
    std::string text;
    for (std::size_t i = 0; i < ACount; ++i) text += APart;
    return text;
}

TEST(AtomicFile, EveryNameTheFileSystemTakesIsWrittenReplacedAndCommitted)
{
    // Lengths in bytes, up to the file system's limit of 255.
    const std::string cases[] = {
        "a.orv",
        Repeated("a", 200) + ".orv",
        Repeated("a", 226) + ".orv",
        Repeated("a", 236) + ".orv",
        Repeated("a", 251) + ".orv",
        Repeated("a", 254),
        Repeated("\xc5\xbc", 125) + ".orv",         // 2-byte letters, 254 bytes
        Repeated("\xe2\x82\xac", 85),                // 3-byte signs, 255 bytes
        Repeated("\xf0\x9f\x98\x80", 63) + "abc",    // 4-byte signs, 255 bytes
    };
    for (const std::string& name : cases) {
        SCOPED_TRACE(std::to_string(name.size()) + " bytes");
        test::TTestFolder folder;
        const fs::path target = folder / name;
        std::vector<std::string> renamed;
        // The rename is still carried out, so the saves work as usual; the override only notes the
        // temporary's name, which is gone from the folder once the rename is done.
        SetFileRenameOverride([&renamed](const char* from, const char* to) {
            renamed.push_back(fs::path(from).filename().string());
            return ::rename(from, to);
        });
        EXPECT_NO_THROW(WriteFileAtomic(target, std::string_view("first")));
        EXPECT_NO_THROW(WriteFileAtomic(target, std::string_view("second")));
        EXPECT_EQ(test::ReadFile(target), "second");
        {
            TAtomicFileGroup group;
            EXPECT_NO_THROW(group.Stage(target, std::string_view("third")));
            EXPECT_NO_THROW(group.Commit());
        }
        SetFileRenameOverride({});
        // The whole folder is compared, so a leftover under some other name would show up as well
        // as wrong content.
        EXPECT_EQ(test::FolderContents(folder.Path()), (std::map<std::string, std::string>{{name, "third"}}));
        for (const std::string& temporary : renamed) EXPECT_TRUE(IsUtf8(temporary)) << temporary;
    }
}

TEST(AtomicFile, AFailedSaveLeavesTheOldFileAndNoTemporary)
{
    test::TTestFolder folder;
    // A folder in the target's place cannot be replaced by a file: the rename fails.
    const fs::path blocked = folder / "blocked";
    test::WriteFile(blocked / "inside.txt", "old");

    EXPECT_THROW(WriteFileAtomic(blocked, std::string_view("new")), EWriteError);
    EXPECT_EQ(test::ReadFile(blocked / "inside.txt"), "old");
    EXPECT_EQ(EntryCount(folder.Path()), 1u);

    // Here the temporary itself cannot be created, because its folder does not exist. That is why
    // the type is EFCreateError, while the failed rename above gives EWriteError.
    EXPECT_THROW(WriteFileAtomic(folder / "no-such-folder" / "x.ini", std::string_view("new")), EFCreateError);
    EXPECT_EQ(EntryCount(folder.Path()), 1u);
}

TEST(AtomicFileGroup, FilesChangeOnlyOnCommitAndAFailedStageChangesNone)
{
    test::TTestFolder folder;
    test::WriteFile(folder / "a.map", "old a");
    test::WriteFile(folder / "b.map", "old b");
    {
        TAtomicFileGroup group;
        group.Stage(folder / "a.map", std::string_view("new a"));
        group.Stage(folder / "b.map", std::string_view("new b"));
        // Staging writes only the temporary; the target is untouched until Commit.
        EXPECT_EQ(test::ReadFile(folder / "a.map"), "old a");
        group.Commit();
    }
    EXPECT_EQ(test::ReadFile(folder / "a.map"), "new a");
    EXPECT_EQ(test::ReadFile(folder / "b.map"), "new b");
    EXPECT_EQ(EntryCount(folder.Path()), 2u);

    // The second file cannot be written: the first keeps its old content and no temporary stays.
    {
        TAtomicFileGroup group;
        group.Stage(folder / "a.map", std::string_view("newer a"));
        // The group is destroyed without a commit, and that is what has to remove the temporary
        // already staged for "a.map".
        EXPECT_THROW(group.Stage(folder / "no-such-folder" / "b.map", std::string_view("x")), EFCreateError);
    }
    EXPECT_EQ(test::ReadFile(folder / "a.map"), "new a");
    EXPECT_EQ(EntryCount(folder.Path()), 2u);

    // A rename that fails ends the commit there; what it did not reach stays old.
    test::WriteFile(folder / "blocked" / "inside.txt", "old");
    {
        TAtomicFileGroup group;
        // Staging over a folder succeeds, since only the rename can find out that it cannot be
        // replaced. "blocked" is staged first, so the commit stops before it gets to "b.map".
        group.Stage(folder / "blocked", std::string_view("x"));
        group.Stage(folder / "b.map", std::string_view("newer b"));
        EXPECT_THROW(group.Commit(), EWriteError);
    }
    EXPECT_EQ(test::ReadFile(folder / "b.map"), "new b");
    EXPECT_EQ(EntryCount(folder.Path()), 3u);
}

TEST(AtomicFileGroup, ACommitFailingPartWayPutsBackEveryFileItReplaced)
{
    // "blocked" becomes a non-empty folder after staging, so only the commit can fail on it.
    struct Case {
        const char* Name;
        std::vector<std::string> Staged;
    };
    const Case cases[] = {
        {"last", {"a.map", "new.map", "b.map", "blocked"}},
        {"between", {"a.map", "blocked", "b.map", "new.map"}},
        {"a target staged twice", {"a.map", "new.map", "a.map", "new.map", "blocked"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        test::TTestFolder folder;
        test::WriteFile(folder / "a.map", "old a");
        test::WriteFile(folder / "b.map", "old b");
        fs::permissions(folder / "a.map", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
                        fs::perm_options::replace);
        {
            TAtomicFileGroup group;
            for (std::size_t i = 0; i < c.Staged.size(); ++i)
                group.Stage(folder / c.Staged[i], "new " + std::to_string(i));
            // Until now "blocked" did not exist and was staged as a new file. From here on it is a
            // folder with something in it, so renaming a file over it fails.
            test::WriteFile(folder / "blocked" / "inside.txt", "kept");
            EXPECT_THROW(group.Commit(), EWriteError);
            EXPECT_EQ(group.FailedTarget(), folder / "blocked");
        }
        EXPECT_EQ(test::FolderContents(folder.Path()),
                  (std::map<std::string, std::string>{{"a.map", "old a"},
                                                      {"b.map", "old b"},
                                                      {"blocked", "<folder>"},
                                                      {"blocked/inside.txt", "kept"}}));
        // Putting the old file back must restore its mode as well as its bytes.
        EXPECT_EQ(fs::status(folder / "a.map").permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    }
}

TEST(AtomicFileGroup, ACommitThatCannotBeRolledBackSaysSoAndNamesTheOldCopies)
{
    // Renames fail from the second on: the second target is not replaced, and putting the first
    // one's old copy back is a rename too.
    struct Case {
        const char* Name;
        std::vector<std::string> Staged;
        std::map<std::string, std::string> Left; // visible files afterwards
        bool PartNew;
    };
    const Case cases[] = {
        {"an existing file replaced first", {"a.map", "b.map"}, {{"a.map", "new 0"}, {"b.map", "old b"}}, true},
        {"a new file failing second", {"a.map", "new.map"}, {{"a.map", "new 0"}, {"b.map", "old b"}}, true},
        // A new file is taken back by removing it, which needs no rename.
        {"a new file first", {"new.map", "b.map"}, {{"a.map", "old a"}, {"b.map", "old b"}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        test::TTestFolder folder;
        test::WriteFile(folder / "a.map", "old a");
        test::WriteFile(folder / "b.map", "old b");
        int renames = 0;
        // Only the first call reaches the real rename. A failed rename is reported by -1 together
        // with errno, so the override sets both.
        SetFileRenameOverride([&renames](const char* from, const char* to) {
            if (++renames == 1) return ::rename(from, to);
            errno = EIO;
            return -1;
        });
        std::string message;
        {
            TAtomicFileGroup group;
            for (std::size_t i = 0; i < c.Staged.size(); ++i)
                group.Stage(folder / c.Staged[i], "new " + std::to_string(i));
            message = test::MessageOf<EWriteError>([&group] { group.Commit(); });
            // The failed target is the one whose replacement failed, not the one that could not be
            // put back afterwards.
            EXPECT_EQ(group.FailedTarget(), folder / c.Staged[1]);
        }
        SetFileRenameOverride({});

        // The listing is taken after the group is destroyed, so an old copy found here has
        // outlived the cleanup. Names that begin with a dot are the files made beside the targets.
        std::map<std::string, std::string> visible, hidden;
        for (const auto& [name, bytes] : test::FolderContents(folder.Path()))
            (name.front() == '.' ? hidden : visible)[name] = bytes;
        EXPECT_EQ(visible, c.Left);
        // Position 0 means that the message begins with the file that could not be written; the
        // state of the set comes after it.
        EXPECT_EQ(message.find("Nie mozna zapisac pliku \"" + (folder / c.Staged[1]).string() + "\""), 0u) << message;
        EXPECT_EQ(message.find("zestaw plikow pozostal czesciowo nowy") != std::string::npos, c.PartNew) << message;
        // Every old copy left behind is in the message, and nothing else stays hidden.
        EXPECT_EQ(hidden.size(), c.PartNew ? 1u : 0u);
        for (const auto& [name, bytes] : hidden) {
            EXPECT_TRUE(name.starts_with(".a.map.") && name.ends_with(".tmp.old")) << name;
            EXPECT_EQ(bytes, "old a");
            EXPECT_NE(message.find("\"" + (folder / name).string() + "\""), std::string::npos) << message;
        }
    }
}

// Every entry below the folder by its own relative path: a link as "-> " and what it holds, a
// folder as "<folder>", a file with its bytes.
std::map<std::string, std::string> Listing(const fs::path& AFolder)
{
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(AFolder)) {
        // The path is compared as text. fs::relative would resolve links first and list a link
        // under the name of the file it leads to.
        const std::string name = entry.path().lexically_relative(AFolder).generic_string();
        // The link test has to come first: is_directory follows links, and reading a dangling link
        // as a file would find nothing to open.
        entries[name] = entry.is_symlink()     ? "-> " + fs::read_symlink(entry.path()).string()
                        : entry.is_directory() ? "<folder>"
                                               : test::ReadFile(entry.path());
    }
    return entries;
}

// Each case saves through a link named "the/link" (folders relative to the test folder) that leads
// to "Points at"; a case with a second link puts "middle/hop" between them.
TEST(AtomicFile, ASaveThroughALinkWritesTheFileItNamesAndTheLinkStays)
{
    struct Case {
        const char* Name;
        std::string Link;
        std::string Content;   // what the link holds, as written
        std::string Target;    // the file it ends at
        bool TargetExists;
        std::string Hop;       // a link between them, or empty
        std::string HopContent;
    };
    const Case cases[] = {
        {"relative, same folder", "work/a.orv", "real.orv", "work/real.orv", true, "", ""},
        {"relative, other folder", "work/a.orv", "../shared/deep/a.orv", "shared/deep/a.orv", true, "", ""},
        {"absolute, other folder", "work/a.orv", "<abs>shared/a.orv", "shared/a.orv", true, "", ""},
        {"two levels, the second relative to its own folder", "work/a.orv", "../middle/hop", "shared/b.orv", true,
         "middle/hop", "../shared/b.orv"},
        {"dangling, same folder", "work/a.orv", "new.orv", "work/new.orv", false, "", ""},
        {"dangling, other folder", "work/a.orv", "../shared/new.orv", "shared/new.orv", false, "", ""},
    };
    for (const bool asSet : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + (asSet ? ", file set" : ", single file"));
            test::TTestFolder folder;
            // The test folder's path is known only at run time, so "<abs>" marks content to be
            // completed here; substr(5) drops the marker.
            const auto absolute = [&folder](const std::string& AText) {
                return AText.starts_with("<abs>") ? (folder.Path() / AText.substr(5)).string() : AText;
            };
            fs::create_directories(folder / "work");
            fs::create_directories(folder / "shared" / "deep");
            const fs::path target = folder / c.Target;
            if (c.TargetExists) {
                test::WriteFile(target, "old");
                fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
                                fs::perm_options::replace);
            }
            if (!c.Hop.empty()) {
                fs::create_directories((folder / c.Hop).parent_path());
                fs::create_symlink(c.HopContent, folder / c.Hop);
            }
            const fs::path link = folder / c.Link;
            fs::create_symlink(absolute(c.Content), link);
            const auto before = Listing(folder.Path());

            if (asSet) {
                TAtomicFileGroup group;
                group.Stage(link, std::string_view("new"));
                // The second file of the set belongs beside the link, in "work", even when the
                // first one is written to another folder.
                group.Stage(folder / "work" / "b.map", std::string_view("beside"));
                group.Commit();
            } else {
                WriteFileAtomic(link, std::string_view("new"));
            }

            EXPECT_EQ(test::ReadFile(link), "new");
            if (c.TargetExists) {
                EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
                          fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
            }
            // The links are as they were, nothing else changed and nothing was left behind.
            auto expected = before;
            expected[c.Target] = "new";
            if (asSet) expected["work/b.map"] = "beside";
            EXPECT_EQ(Listing(folder.Path()), expected);
        }
    }
}

TEST(AtomicFile, ALinkThatLeadsRoundInACircleIsRefusedAndNothingIsWritten)
{
    test::TTestFolder folder;
    fs::create_symlink("b.orv", folder / "a.orv");
    fs::create_symlink("a.orv", folder / "b.orv");
    // Each link leads to the other, so there is no file at the end to write. The message names the
    // path that was passed in, and both links must still be there.
    const std::string message = test::MessageOf<EFCreateError>([&] { WriteFileAtomic(folder / "a.orv", std::string_view("x")); });
    EXPECT_EQ(message.find("Nie mozna utworzyc pliku \"" + (folder / "a.orv").string() + "\""), 0u) << message;
    EXPECT_EQ(EntryCount(folder.Path()), 2u);
    EXPECT_TRUE(fs::is_symlink(folder / "a.orv"));
}

// Saved through a link into a folder that refuses new files: the message names that folder, which
// is not the one the person chose, and nothing is written anywhere.
TEST(AtomicFile, ALinkIntoAFolderThatRefusesNewFilesNamesThatFolder)
{
    test::TTestFolder folder;
    const fs::path chosen = folder / "chosen";
    const fs::path locked = folder / "locked";
    fs::create_directories(chosen);
    const fs::path target = folder.Write("locked/real.orv", "old");
    fs::create_symlink(target, chosen / "a.orv");
    // The folder of the link and the file itself are writable for everyone, so the refusal can
    // come only from "locked". A save that fell back to the link's own folder would succeed and be
    // caught by the entry count.
    fs::permissions(chosen, fs::perms::all);
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
    // Read and execute stay on, so the folder can still be entered and listed by the checks inside
    // the callback.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    std::string message;
    // Root may create files whatever the folder's mode says, so the refusal can only be seen
    // without those rights.
    const test::TUnprivilegedResult result = test::RunUnprivileged(folder.Path(), [&] {
        try {
            WriteFileAtomic(chosen / "a.orv", std::string_view("new"));
        } catch (const EFCreateError& e) {
            message = e.Message();
        }
        // The refusal and both names the person needs, with nothing left behind.
        return message.starts_with("Nie mozna utworzyc pliku \"" + target.string() + "\" w katalogu \"" +
                                   locked.string() + "\": ") &&
               EntryCount(chosen) == 1 && EntryCount(locked) == 1 && test::ReadFile(target) == "old";
    });
    // Given back before the skip and the check below, since GTEST_SKIP leaves the test at once and
    // a folder without write permission cannot be emptied.
    fs::permissions(locked, fs::perms::owner_all);
    if (result.Outcome == test::TUnprivilegedOutcome::Unavailable) GTEST_SKIP() << result.Reason;
    EXPECT_EQ(result.Outcome, test::TUnprivilegedOutcome::Passed) << message;
}

// A writer in a process of its own that stops right before its temporary would replace the file:
// it ends there (a save killed halfway), or waits until it is killed.
class TInterruptedWriter {
public:
    TInterruptedWriter(const fs::path& ATarget, bool AStaysAlive)
    {
        int ready[2];
        EXPECT_EQ(::pipe(ready), 0);
        FPid = ::fork();
        if (FPid == 0) {
            ::close(ready[0]);
            // Set after the fork, so only the child's copy of the override changes. It is called
            // when the temporary has been written, just before it would take the target's place.
            SetFileRenameOverride([&ready, AStaysAlive](const char*, const char*) -> int {
                // _exit ends the child without running destructors, so nothing cleans up the
                // temporary, as with a killed process.
                if (!AStaysAlive) ::_exit(0);
                (void)!::write(ready[1], "r", 1);
                for (;;) ::pause();
            });
            try {
                WriteFileAtomic(ATarget, std::string_view("never finished"));
            } catch (...) {
            }
            ::_exit(1);
        }
        ::close(ready[1]);
        // The byte arrives only when the temporary is in place, so the test does not run ahead of
        // the writer. If the child ends early instead, read returns 0 rather than hanging, because
        // the parent has closed its own write end.
        if (AStaysAlive) {
            char byte = 0;
            EXPECT_EQ(::read(ready[0], &byte, 1), 1);
        } else {
            ::waitpid(FPid, nullptr, 0);
            // The child has already been waited for. Forgetting its number keeps End from
            // signalling an unrelated process that was given the same one.
            FPid = -1;
        }
        ::close(ready[0]);
    }
    ~TInterruptedWriter() { End(); }
    // Two copies would hold the same process and both try to end it.
    TInterruptedWriter(const TInterruptedWriter&) = delete;
    TInterruptedWriter& operator=(const TInterruptedWriter&) = delete;

    void End()
    {
        // The check also covers a failed fork: kill with -1 would signal every process this user
        // may signal, and with 0 the whole process group. It makes a second call harmless too.
        if (FPid <= 0) return;
        ::kill(FPid, SIGKILL);
        ::waitpid(FPid, nullptr, 0);
        FPid = -1;
    }

private:
    pid_t FPid = -1;
};

std::vector<std::string> HiddenNames(const fs::path& AFolder)
{
    std::vector<std::string> names;
    // Listing gives paths relative to the folder, so ".x" in a subfolder "shared" is listed as
    // "shared/.x" and not counted. A subfolder has to be asked about by itself.
    for (const auto& [name, bytes] : Listing(AFolder))
        if (name.front() == '.') names.push_back(name);
    return names;
}

TEST(AtomicFile, ASaveRemovesTheTemporariesOfItsFileLeftByWritersThatEnded)
{
    struct Case {
        const char* Name;
        std::string LeftFor; // the file whose save was interrupted
        bool WriterAlive;
        bool Removed;        // by the next save of "a.orv"
    };
    const Case cases[] = {
        {"same file, writer ended", "a.orv", false, true},
        {"same file, writer still writing", "a.orv", true, false},
        {"another file, writer ended", "b.orv", false, false},
        {"a name that begins alike, writer ended", "a.orv.bak", false, false},
        {"a name as long as the file system takes, writer ended", std::string(251, 'a') + ".orv", false, false},
    };
    for (const bool asSet : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + (asSet ? ", file set" : ", single file"));
            test::TTestFolder folder;
            test::WriteFile(folder / "a.orv", "old");
            test::WriteFile(folder / c.LeftFor, "old");
            // Declared in the loop body, so a writer that is still waiting is ended with its case
            // even when the ASSERT below leaves the test.
            TInterruptedWriter writer(folder / c.LeftFor, c.WriterAlive);
            const std::vector<std::string> left = HiddenNames(folder.Path());
            ASSERT_EQ(left.size(), 1u);
            EXPECT_EQ(test::ReadFile(folder / left[0]), "never finished");

            if (asSet) {
                TAtomicFileGroup group;
                group.Stage(folder / "a.orv", std::string_view("new"));
                group.Commit();
            } else {
                WriteFileAtomic(folder / "a.orv", std::string_view("new"));
            }
            EXPECT_EQ(test::ReadFile(folder / "a.orv"), "new");
            // Only the leftover of the same file whose writer has ended may go. A living writer
            // still needs its temporary for the rename.
            EXPECT_EQ(HiddenNames(folder.Path()), c.Removed ? std::vector<std::string>{} : left);
            EXPECT_EQ(test::ReadFile(folder / c.LeftFor), c.LeftFor == "a.orv" ? "new" : "old");

            // Once its writer has ended, the next save of that file removes it.
            writer.End();
            WriteFileAtomic(folder / c.LeftFor, std::string_view("newer"));
            EXPECT_EQ(HiddenNames(folder.Path()), std::vector<std::string>{});
        }
    }
}

TEST(AtomicFile, ASaveThroughALinkRemovesTheLeftoversBesideTheFileItNames)
{
    test::TTestFolder folder;
    test::WriteFile(folder / "shared" / "a.orv", "old");
    fs::create_directories(folder / "work");
    fs::create_symlink("../shared/a.orv", folder / "work" / "a.orv");
    { TInterruptedWriter writer(folder / "work" / "a.orv", false); }
    // The temporary lies beside the real file and not beside the link, so a later save through the
    // link has to look for leftovers in "shared".
    ASSERT_EQ(HiddenNames(folder / "shared").size(), 1u);
    EXPECT_TRUE(HiddenNames(folder / "work").empty());
    WriteFileAtomic(folder / "work" / "a.orv", std::string_view("new"));
    EXPECT_TRUE(HiddenNames(folder / "shared").empty());
    EXPECT_EQ(test::ReadFile(folder / "shared" / "a.orv"), "new");
}

} // namespace
} // namespace orvik
