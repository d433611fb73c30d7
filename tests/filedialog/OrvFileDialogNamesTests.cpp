/*
 * Checks the rules for names typed into or shown by the file dialog: which ending a name gets,
 * whether it may be saved, which path it stands for, and what the user is told when it cannot be
 * used. Most tests walk a table of cases through one function. Those that depend on the file
 * system build real folders, links and pipes, and run the access checks without the superuser's
 * rights, to whom mode bits would mean little. The save tests also count folder entries
 * afterwards, since a check must leave nothing behind.
 */
#include "filedialog/OrvFileDialogNames.h"

#include "filedialog/UnprivilegedCheck.h"
#include "platform/Errors.h"
#include "platform/TestFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include <sys/stat.h>

namespace orvik::orv_file_dialog_names_tests {
namespace {

namespace fs = std::filesystem;
using enum TOrvFileFormatId;
using enum TOrvSaveNameError;

// Counts direct entries only, without going into subfolders. A link counts as one entry even if it
// leads nowhere, so the looping links below are included.
bool FolderHoldsOnly(const fs::path& AFolder, std::size_t ACount)
{
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(AFolder), fs::directory_iterator())) == ACount;
}

TEST(OrvFileDialogNames, AutomaticExtensionIsReplacedOnlyWhenTheDialogPutItThere)
{
    struct TCase {
        const char* Name;
        const char* Previous;
        const char* Next;
        // True when the present ending was put there by the dialog, which is the condition for
        // taking it away again.
        bool Automatic;
        const char* Expected;
    };
    // A replacement needs three things: the flag, a previous ending that the name really has, and
    // a next one that is not empty. The whole previous ending goes, so "map.worldmap.json" becomes
    // "map.orvworld" and not "map.worldmap.orvworld". A name without any ending gets the new one
    // even when the flag is false, but an empty name stays empty.
    const TCase cases[] = {
        {"picture.orv", ".orv", ".spr", true, "picture.spr"},
        {"picture.orv", ".orv", ".spr", false, "picture.orv"},   // typed by the user
        {"picture.png", ".png", "", true, "picture.png"},         // all files proposes nothing
        {"picture.png", "", ".png", true, "picture.png"},         // and back: nothing to replace
        {"picture", ".png", "spr", false, "picture.spr"},         // no extension yet; dot added
        {"PICTURE.PNG", "png", ".bmp", true, "PICTURE.bmp"},      // letter case ignored, dot added
        {"map.worldmap.json", ".worldmap.json", ".orvworld", true, "map.orvworld"},
        {"notes.txt", ".png", ".spr", true, "notes.txt"},         // another ending stays
        {"", ".png", ".spr", true, ""},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ReplaceAutomaticOrvExtension(c.Name, c.Previous, c.Next, c.Automatic), c.Expected)
            << c.Name << " " << c.Previous << " -> " << c.Next;

    // Adds an ending only where there is none, with the dot supplied if needed. A blank name is
    // handed back as it is, so it does not turn into a file called ".png".
    EXPECT_EQ(ApplyDefaultOrvExtension("pic", "png"), "pic.png");
    EXPECT_EQ(ApplyDefaultOrvExtension("pic.bin", ".png"), "pic.bin");
    EXPECT_EQ(ApplyDefaultOrvExtension("pic", ""), "pic");
    EXPECT_EQ(ApplyDefaultOrvExtension("  ", ".png"), "  ");
}

TEST(OrvFileDialogNames, SaveNamesAreRefusedWithTheFirstFailingCheck)
{
    test::TTestFolder folder;
    fs::create_directories(folder / "sub");
    folder.Write("locked.png", "x");
    // Leaves only the owner's read bit, for the read-only check further down; the folder around it
    // stays writable.
    fs::permissions(folder / "locked.png", fs::perms::owner_read);
    // Two links that lead to each other: the folder is there, it just never ends.
    fs::create_directory_symlink("ring-b", folder / "ring-a");
    // The first link points at a name that does not exist until this line; from here on each
    // resolves to the other.
    fs::create_directory_symlink("ring-a", folder / "ring-b");
    const std::string root = folder.Path().string() + "/";
    struct TCase {
        std::string Name;
        TOrvSaveNameError Expected;
    };
    // Several names break more than one rule, and the first check that fails is reported: "sub/"
    // is an existing folder but has no last part, so it counts as empty. Device names are refused
    // in any letter case and with any ending, yet "COM10" passes, as it has a digit too many. A
    // parent that is a file is reported like a missing one, while a parent that loops has an error
    // of its own.
    const TCase cases[] = {
        {"   ", osneEmptyName},
        {root + "..", osneEmptyName},
        {root + "sub/", osneEmptyName},
        {root + "name.", osneTrailingCharacter},
        {root + "name ", osneTrailingCharacter},
        {root + "a|b.png", osneInvalidCharacter},
        {root + "a\tb.png", osneInvalidCharacter},
        {root + "a:b.png", osneInvalidCharacter},
        {root + "CON", osneReservedName},
        {root + "con.txt", osneReservedName},
        {root + "Lpt9.anything", osneReservedName},
        {root + "COM10", osneNone},
        {root + "sub", osneIsDirectory},
        {root + "missing/new.png", osneDirectoryMissing},
        {root + "locked.png/new.png", osneDirectoryMissing},
        {root + "ring-a/new.png", osneFolderUnreachable},
        {root + "fresh.png", osneNone},
    };
    for (const TCase& c : cases) {
        // Starts with an error that no case expects, so a call that leaves the field alone is
        // noticed, above all for good names, where it must be set to osneNone.
        TOrvSaveNameProblem problem{osneInvalidPath, {}, 0};
        EXPECT_EQ(ValidateOrvSaveFileName(c.Name, problem), c.Expected == osneNone) << c.Name;
        EXPECT_EQ(problem.Error, c.Expected) << c.Name;
    }
    // The superuser may write anything, so the read-only bit is what refuses the file.
    TOrvSaveNameProblem problem;
    EXPECT_FALSE(ValidateOrvSaveFileName(root + "locked.png", problem));
    EXPECT_EQ(problem.Error, osneReadOnlyTarget);
    EXPECT_EQ(OrvSaveNameErrorText(problem), "Plik \"" + root + "locked.png\" jest tylko do odczytu.");
    // This name passed the check above, yet checking must not create the file.
    EXPECT_FALSE(fs::exists(folder / "fresh.png"));
    // The four are sub, locked.png, ring-a and ring-b.
    EXPECT_TRUE(FolderHoldsOnly(folder.Path(), 4)) << "a probe file was left behind";

    // The loop is told as a loop, of the folder the name is in.
    ASSERT_FALSE(ValidateOrvSaveFileName(root + "ring-a/new.png", problem));
    EXPECT_EQ(OrvSaveNameErrorText(problem),
              "Sciezka katalogu \"" + root + "ring-a\" zapetla sie przez dowiazania symboliczne.");
}

TEST(OrvFileDialogNames, AFolderThatRefusesWritingFailsWithCodeEightAndKeepsNoProbe)
{
    test::TTestFolder folder;
    fs::create_directories(folder / "closed");
    // Reading and entering are allowed to others and only writing is missing, so the refusal has
    // to come from the attempt to write.
    fs::permissions(folder / "closed", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                           fs::perms::others_exec);
    const std::string target = (folder / "closed" / "new.png").string();
    // The box names the file and why.
    const std::string text =
        "Nie mozna zapisac pliku \"" + target + "\" w wybranej lokalizacji: " + SystemErrorText(EACCES);
    const test::TUnprivilegedResult result = test::RunUnprivileged(folder.Path(), [&] {
        TOrvSaveNameProblem problem;
        // One bool has to carry the whole result: the name is refused, with the right error and
        // the full text, and the direct write check agrees. The error text is compared inside
        // because the problem object lives only in this function.
        return !ValidateOrvSaveFileName(target, problem) && problem.Error == osneWriteAccessDenied &&
               OrvSaveNameErrorText(problem) == text && !CanWriteOrvFile(target, (folder / "closed").string());
    });
    if (result.Outcome == test::TUnprivilegedOutcome::Unavailable) GTEST_SKIP() << result.Reason;
    EXPECT_EQ(result.Outcome, test::TUnprivilegedOutcome::Passed);
    // Counted from the normal account after the check has run; a single left-over file would make
    // it 1.
    EXPECT_TRUE(FolderHoldsOnly(folder / "closed", 0));
}

TEST(OrvFileDialogNames, ATypedRelativePathStandsAgainstTheFolderShown)
{
    struct TCase {
        const char* Text;
        const char* Expected;
    };
    // A relative path with a folder part is joined to the folder shown and tidied, so
    // "../other/pic.png" leaves /data/pics for /data/other. An absolute path ignores the folder
    // shown. Blank text gives an empty path, not the folder itself.
    const TCase cases[] = {
        {"pic.png", "/data/pics/pic.png"},
        {" pic.png", "/data/pics/ pic.png"}, // a bare name is taken untrimmed
        {"sub/pic.png", "/data/pics/sub/pic.png"},
        {"../other/pic.png", "/data/other/pic.png"},
        {"/abs/pic.png", "/abs/pic.png"},
        {"   ", ""},
    };
    for (const TCase& c : cases) EXPECT_EQ(OrvTypedPath(c.Text, "/data/pics"), c.Expected) << c.Text;
}

// A name made on another system (Latin-1 "café") cannot be typed back from its shown form, so the
// shown form leads to the entry's own bytes; the look-alike with a real U+FFFD stays reachable.
TEST(OrvFileDialogNames, ANameShownForAListedEntryLeadsToThatEntrysOwnBytes)
{
    // 0xE9 would open a three-byte UTF-8 sequence, but a dot follows, so the byte is invalid and
    // is shown as one U+FFFD, the bytes EF BF BD.
    const std::string latin = "caf\xE9.orv";
    const std::string lookAlike = "caf\xEF\xBF\xBD.orv";
    const std::string otherLatin = "caf\xE8.orv";
    EXPECT_EQ(OrvShownFileName(latin), lookAlike);
    // Two different names on disk share one shown form, so the text alone cannot tell which entry
    // is meant.
    EXPECT_EQ(OrvShownFileName(otherLatin), lookAlike);
    EXPECT_EQ(OrvShownFileName("\xC5\xBC\xC3\xB3\xC5\x82w.png"), "\xC5\xBC\xC3\xB3\xC5\x82w.png"); // UTF-8 stays
    EXPECT_EQ(OrvShownFileName("a\xC0\xAF.png"), "a\xEF\xBF\xBD\xEF\xBF\xBD.png");               // overlong "/"

    const auto entry = [](const std::string& AName) { return TOrvFileEntry{AName, "/d/" + AName}; };
    // The place in the list matters, as the cases select by index: 0 is the Latin-1 name, 1 the
    // look-alike, 2 the plain one.
    const TOrvFileEntries withLookAlike{entry(latin), entry(lookAlike), entry("plain.orv")};
    // Here otherLatin stands before latin, so "the first shown so" and "the selected one" give
    // different answers.
    const TOrvFileEntries latinOnly{entry("plain.orv"), entry(otherLatin), entry(latin)};
    struct TCase {
        const char* Why;
        const TOrvFileEntries* Entries;
        std::string Text;
        // Counts from 0; -1 means that no entry is selected.
        int Selected;
        std::string Expected;
    };
    // The order of choice is: the selected entry if its shown form equals the text, then an entry
    // with exactly that name, then the first entry shown that way, and last the text as a new
    // name. That is why index 0 beats the exact look-alike, while index 2, whose shown form
    // differs, has no say.
    const TCase cases[] = {
        {"the selected Latin-1 entry", &withLookAlike, lookAlike, 0, "/d/" + latin},
        {"the selected look-alike", &withLookAlike, lookAlike, 1, "/d/" + lookAlike},
        {"no selection: the exact name", &withLookAlike, lookAlike, -1, "/d/" + lookAlike},
        {"another entry selected", &withLookAlike, lookAlike, 2, "/d/" + lookAlike},
        {"only Latin-1 names: the first shown so", &latinOnly, lookAlike, -1, "/d/" + otherLatin},
        {"the selected one of two", &latinOnly, lookAlike, 2, "/d/" + latin},
        {"a plain name", &latinOnly, "plain.orv", 1, "/d/plain.orv"},
        {"a new name", &latinOnly, "new.orv", 2, "/d/new.orv"},
        {"a folder part is taken as typed", &latinOnly, "sub/" + lookAlike, 2, "/d/sub/" + lookAlike},
        {"blank", &latinOnly, "  ", 2, ""},
    };
    for (const TCase& c : cases) EXPECT_EQ(OrvChosenPath(c.Text, "/d", *c.Entries, c.Selected), c.Expected) << c.Why;
}

TEST(OrvFileDialogNames, OpeningAPathThatIsNoFileSaysWhy)
{
    test::TTestFolder folder;
    folder.Write("pic.png", "x");
    fs::create_directories(folder / "sub");
    // A pipe exists and has a good name but is not a regular file. Opening one for reading can
    // wait for a writer without end, so it has to be refused beforehand.
    ASSERT_EQ(::mkfifo((folder / "pipe.png").c_str(), 0600), 0);
    const auto in = [&](const char* AName) { return (folder / AName).string(); };
    struct TCase {
        std::string Path;
        std::string Expected;
    };
    // An empty text means that the file may be opened. A missing folder is reported as a missing
    // file, with the full path, but a file standing where a folder should be gives the name of
    // that part and the system's reason.
    const TCase cases[] = {
        {in("pic.png"), ""},
        {in("none.png"), "Plik nie istnieje: " + in("none.png")},
        {in("none/x.png"), "Plik nie istnieje: " + in("none/x.png")},
        {in("pipe.png"), "\"" + in("pipe.png") + "\" nie jest zwyklym plikiem."},
        {in("sub"), "\"" + in("sub") + "\" nie jest zwyklym plikiem."},
        // A folder on the way that cannot be read: its name and the system's reason.
        {in("pic.png/x.png"), "Nie mozna odczytac katalogu \"" + in("pic.png") + "\": " + SystemErrorText(ENOTDIR)},
    };
    for (const TCase& c : cases) EXPECT_EQ(OrvOpenRefusal(c.Path), c.Expected) << c.Path;

    fs::permissions(folder.Path(), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    fs::create_directories(folder / "closed");
    // Without the right to enter the folder the system cannot say whether x.png exists, so the
    // answer must be the access error and not "Plik nie istnieje".
    fs::permissions(folder / "closed", fs::perms::none);
    const test::TUnprivilegedResult result = test::RunUnprivileged(folder.Path(), [&] {
        return OrvOpenRefusal(in("closed/x.png")) ==
               "Nie mozna odczytac katalogu \"" + in("closed") + "\": " + SystemErrorText(EACCES);
    });
    // Given back before the skip below, which leaves the test at once, so that the folder is not
    // left locked when the test ends.
    fs::permissions(folder / "closed", fs::perms::owner_all);
    if (result.Outcome == test::TUnprivilegedOutcome::Unavailable) GTEST_SKIP() << result.Reason;
    EXPECT_EQ(result.Outcome, test::TUnprivilegedOutcome::Passed);
}

TEST(OrvFileDialogNames, FilterExtensionsSizesAndTheOneFormatRequest)
{
    TOrvFileDialogRequest request;
    request.DefaultFilterId = offPng;
    request.DefaultExtension = " PNG ";
    // The request's own ending applies to its default filter only; it is trimmed and gets a dot
    // but keeps its letter case. Other filters take theirs from the catalogue.
    EXPECT_EQ(OrvFilterDefaultExtension(request, offPng), ".PNG");
    EXPECT_EQ(OrvFilterDefaultExtension(request, offSpr), ".spr");
    EXPECT_EQ(OrvFilterDefaultExtension(request, offAllFiles), "");

    // The unit is chosen before rounding: 1048575 bytes is one short of a megabyte, so it stays in
    // KB and 1023.999 rounds to "1024.0 KB". Bytes are shown without a decimal.
    EXPECT_EQ(FormatOrvFileSize(1023), "1023 B");
    EXPECT_EQ(FormatOrvFileSize(1024), "1.0 KB");
    EXPECT_EQ(FormatOrvFileSize(1536), "1.5 KB");
    EXPECT_EQ(FormatOrvFileSize(1048575), "1024.0 KB");
    // 104858 bytes is just over a tenth of 1048576, which gives 5.1.
    EXPECT_EQ(FormatOrvFileSize(5 * 1048576 + 104858), "5.1 MB");
    // The LL is needed: the product 3221225472 does not fit a 32-bit int.
    EXPECT_EQ(FormatOrvFileSize(3LL * 1073741824), "3.0 GB");

    const TOrvFileDialogRequest select = BuildSelectOrvFileRequest(TOrvFileDialogMode::ofdmSave, offPaletteAct,
                                                                   "palette.title", "palette.save", "/x", "p.act");
    // The chosen format comes first and all files second; the size is asserted because both
    // entries are read by index below.
    ASSERT_EQ(select.Filters.size(), 2u);
    EXPECT_EQ(select.Filters[0].FormatId, offPaletteAct);
    EXPECT_EQ(select.Filters[0].Pattern, OrvFileFormatMask(offPaletteAct));
    EXPECT_EQ(select.Filters[1].FormatId, offAllFiles);
    EXPECT_EQ(select.Filters[1].Pattern, "*.*");
    EXPECT_EQ(select.DefaultFilterId, offPaletteAct);
    EXPECT_EQ(select.DefaultExtension, OrvFileFormatDefaultExtension(offPaletteAct));
    EXPECT_EQ(select.ContextId, "palette.save");
}

} // namespace
} // namespace orvik::orv_file_dialog_names_tests
