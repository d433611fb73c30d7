/*
 * Checks the crash log from the raised error to the text shown to the user: how an entry is built,
 * how it is appended to a file, which place is chosen for it, and what the message says about the
 * result. The fixture pretends that the program lives in a temporary folder by overriding its path
 * and the XDG folders, so LogException writes there. Formatting is tested first with fixed values
 * and then on a real raise, where the stack hooks must be installed before the throw. The file
 * tests also plant links and folders at the log's place to see that they are refused.
 */
#include "shell/CrashLog.h"

#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/TestFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <regex>
#include <stdexcept>
#include <unistd.h>

namespace orvik {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TScopedEnv;
using test::TTestFolder;
using test::WriteFile;

// Its unnamed namespace shows up in the demangled type name and has to be cut off like a named
// one.
class ELocalError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

template <class Raise>
std::string ClassNameOfRaise(Raise raise)
{
    try {
        raise();
    } catch (const std::exception& e) {
        return ExceptionClassName(e);
    }
    return "<none>";
}

// The program lives in <root>/bin, its private cache in <root>/cache.
class CrashLogTest : public ::testing::Test {
protected:
    // The path override outlives the fixture object, so it is removed after each test.
    void TearDown() override { SetProgramFilePathOverride(std::nullopt); }

    // May be called again with another root within one test. It makes the bin folder but neither
    // the program file nor the cache folder, which the code under test must cope with.
    void PlaceProgram(const fs::path& root)
    {
        fs::create_directories(root / "bin");
        SetProgramFilePathOverride(root / "bin" / "orvik");
        // The old scoped variable is destroyed before the new one is made, so two of them never
        // hold XDG_CACHE_HOME at once.
        FCache.reset();
        FCache.emplace("XDG_CACHE_HOME", (root / "cache").c_str());
    }

    // Must stay declared before FConfig, whose initialiser uses it. Members are destroyed in
    // reverse order, so the folder goes after both environment variables.
    TTestFolder Folder;
    TScopedEnv FConfig{"XDG_CONFIG_HOME", (Folder / "config").c_str()};

private:
    std::optional<TScopedEnv> FCache;
};

TEST_F(CrashLogTest, ClassNamesComeWithoutNamespaces)
{
    EXPECT_EQ(ClassNameOfRaise([] { throw EWriteError("x"); }), "EWriteError");
    EXPECT_EQ(ClassNameOfRaise([] { throw std::out_of_range("x"); }), "out_of_range");
    EXPECT_EQ(ClassNameOfRaise([] { throw ELocalError("x"); }), "ELocalError");
}

TEST_F(CrashLogTest, EntryIsTheHeaderLineAndTheStack)
{
    struct TTimeCase {
        int Year, Month, Day, Hour, Minute, Second, Millis;
        const char* Text;
    };
    const TTimeCase times[] = {
        {2024, 3, 5, 7, 8, 9, 4, "2024-03-05 07:08:09.004"},
        {1999, 12, 31, 23, 59, 59, 999, "1999-12-31 23:59:59.999"},
    };
    for (const TTimeCase& c : times) {
        std::tm time{};
        // std::tm counts years from 1900 and months from 0, so 2024-03 is stored as 124 and 2.
        time.tm_year = c.Year - 1900;
        time.tm_mon = c.Month - 1;
        time.tm_mday = c.Day;
        time.tm_hour = c.Hour;
        time.tm_min = c.Minute;
        time.tm_sec = c.Second;
        EXPECT_EQ(CrashLogTimeText(time, c.Millis), c.Text);
    }

    TExceptionStack stack;
    stack.Count = 3;
    // The empty middle slot is left out of the text but keeps its number, so #02 follows #00.
    // Addresses this low lie in no loaded module.
    stack.Slots = {0x10, 0, 0x30};
    TCrashLogEntry entry{"2024-03-05 07:08:09.004", false, "EWriteError", "Dysk pelny", "/opt/orvik/orvik",
                         "/opt/orvik/orvik -devmode", 1234, 1240, stack};
    // The entry has no final line end; AppendCrashLogEntry adds it.
    EXPECT_EQ(FormatCrashLogEntry(entry),
              "2024-03-05 07:08:09.004 | EXCEPTION | EWriteError: Dysk pelny | EXE=/opt/orvik/orvik"
              " | CMD=/opt/orvik/orvik -devmode | PID=1234 | TID=1240\r\n"
              "STACK:\r\n#00 $0000000000000010 | <nieznany modul>\r\n#02 $0000000000000030 | <nieznany modul>");

    // Texts from the error and the command line are data, never formats.
    entry.Fatal = true;
    entry.Message = "100% %s %d";
    entry.CommandLine = "orvik %x";
    // Without a stack the entry keeps its STACK: line, followed by a placeholder.
    entry.Stack.reset();
    EXPECT_EQ(FormatCrashLogEntry(entry),
              "2024-03-05 07:08:09.004 | FATAL | EWriteError: 100% %s %d | EXE=/opt/orvik/orvik"
              " | CMD=orvik %x | PID=1234 | TID=1240\r\nSTACK:\r\n(stos niedostepny)");
}

TEST_F(CrashLogTest, LiveEntryDescribesThisProcessAndTheRaise)
{
    PlaceProgram(Folder.Path());
    // The stack is taken at the raise, so the hooks have to be in place before the throw.
    InstallStackTraceHooks();
    std::string text;
    try {
        throw EWriteError("Dysk pelny");
    } catch (const std::exception& e) {
        // Formatted inside the handler, while the raised object still exists.
        text = FormatCrashLogEntry(e, true);
    }
    const std::size_t stackStart = text.find("\r\nSTACK:\r\n");
    ASSERT_NE(stackStart, std::string::npos) << text;
    // The separator "\r\nSTACK:\r\n" is 10 characters long, so the first frame starts 10 past its
    // position.
    EXPECT_EQ(text.compare(stackStart + 10, 5, "#00 $"), 0) << text;
    const std::string header = text.substr(0, stackStart);
    const std::regex form(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \| FATAL \| EWriteError: Dysk pelny \| EXE=(.*) \| CMD=(.*) \| PID=(\d+) \| TID=(\d+))");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(header, m, form)) << header;
    // EXE shows the overridden path, while CMD below comes from the real process and names the
    // test program.
    EXPECT_EQ(m[1], (Folder / "bin" / "orvik").string());
    EXPECT_NE(m[2].str().find(fs::read_symlink("/proc/self/exe").filename().string()), std::string::npos) << m[2];
    EXPECT_EQ(std::stoll(m[3]), ::getpid());
    EXPECT_EQ(std::stoll(m[4]), ::gettid());
}

TEST_F(CrashLogTest, AppendingKeepsEveryEarlierLineWithCrLfEnds)
{
    // Existing is written before the test, with nullopt for no file; Before is what must then
    // stand ahead of the new entries.
    struct Case { const char* Name; std::optional<std::string> Existing; std::string Before; };
    // Bare LF ends are turned into CR LF and a missing final end is added, so "old 1\nold 2"
    // becomes "old 1\r\nold 2\r\n". An empty file gets no blank line in front.
    const Case cases[] = {
        {"no file", std::nullopt, ""},
        {"empty file", "", ""},
        {"entries", "old 1\r\nSTACK:\r\n", "old 1\r\nSTACK:\r\n"},
        {"LF and no final end", "old 1\nold 2", "old 1\r\nold 2\r\n"},
    };
    for (const auto& c : cases) {
        const fs::path file = Folder / c.Name / "logs" / "orvik.crash.log";
        if (c.Existing) WriteFile(file, *c.Existing);
        // Two appends in a row show that the end written after E1 is neither doubled nor lost.
        AppendCrashLogEntry(file, "E1\r\nSTACK:\r\n(stos niedostepny)");
        AppendCrashLogEntry(file, "E2");
        EXPECT_EQ(ReadFile(file), c.Before + "E1\r\nSTACK:\r\n(stos niedostepny)\r\nE2\r\n") << c.Name;
    }
}

TEST_F(CrashLogTest, AppendingRefusesLinksAndWhatIsNotAFile)
{
    const fs::path other = Folder.Write("other.txt", "keep");
    const fs::path link = Folder / "link" / "orvik.crash.log";
    fs::create_directories(link.parent_path());
    fs::create_symlink(other, link);
    const fs::path folder = Folder / "folder" / "orvik.crash.log";
    // A folder under the log's own name, which cannot be opened as a file.
    fs::create_directories(folder);

    for (const fs::path& file : {link, folder}) EXPECT_THROW(AppendCrashLogEntry(file, "E"), EFOpenError) << file;
    // The refusal must leave the link's target unchanged and the link itself in place.
    EXPECT_EQ(ReadFile(other), "keep");
    EXPECT_TRUE(fs::is_symlink(link));
}

TEST_F(CrashLogTest, EntriesGoBesideTheProgramElseToThePrivateCacheElseNowhere)
{
    // LogIsAFolder spoils the place beside the program; LogAndCacheAreLinks spoils both places.
    enum class TBlock { None, LogIsAFolder, LogAndCacheAreLinks };
    struct Case { const char* Name; TBlock Block; std::optional<std::string> Written; };
    const Case cases[] = {
        {"beside", TBlock::None, "bin/orvik.crash.log"},
        {"fallback", TBlock::LogIsAFolder, "cache/Orvik/orvik.crash.log"},
        {"nowhere", TBlock::LogAndCacheAreLinks, std::nullopt},
    };
    for (const auto& c : cases) {
        const fs::path root = Folder / c.Name;
        PlaceProgram(root);
        const fs::path elsewhere = root / "elsewhere";
        fs::create_directories(elsewhere);
        if (c.Block == TBlock::LogIsAFolder) fs::create_directories(root / "bin" / "orvik.crash.log");
        if (c.Block == TBlock::LogAndCacheAreLinks) {
            WriteFile(elsewhere / "log", "keep");
            // The first place is blocked by a link to a file, the second by a link in place of the
            // cache's Orvik folder, so a link in the folder part of the path must be refused as
            // well.
            fs::create_symlink(elsewhere / "log", root / "bin" / "orvik.crash.log");
            fs::create_directories(root / "cache");
            fs::create_directory_symlink(elsewhere, root / "cache" / "Orvik");
        }

        std::optional<fs::path> written;
        try {
            throw EWriteError("Dysk pelny");
        } catch (const std::exception& e) {
            written = LogException(e, false);
        }

        // An ASSERT, because *c.Written below may be read only when both sides have a value.
        ASSERT_EQ(written.has_value(), c.Written.has_value()) << c.Name;
        if (written) {
            EXPECT_EQ(*written, root / *c.Written) << c.Name;
            EXPECT_NE(ReadFile(*written).find(" | EXCEPTION | EWriteError: Dysk pelny | "), std::string::npos) << c.Name;
        }
        // Neither link may have been followed: the linked file keeps its text and no log appears
        // in the linked folder.
        if (c.Block == TBlock::LogAndCacheAreLinks) {
            EXPECT_EQ(ReadFile(elsewhere / "log"), "keep");
            EXPECT_FALSE(fs::exists(elsewhere / "orvik.crash.log"));
        }
    }
}

TEST_F(CrashLogTest, MessageNamesTheLogWrittenOrThatNoneWas)
{
    const EWriteError error("Dysk pelny");
    // The message merely quotes this path; the test creates no such file.
    const fs::path log = "/home/ala/.cache/Orvik/orvik.crash.log";
    struct Case { bool Fatal; std::optional<fs::path> Written; std::string Text; };
    // When no log was written, an ordinary error says so in its first sentence. A fatal one keeps
    // its opening about closing the program and puts the note at the end.
    const Case cases[] = {
        {false, log,
         "Wystapil blad programu. Zapisano informacje diagnostyczne.\n\nEWriteError: Dysk pelny\n\nLog: " + log.string()},
        {true, log,
         "Wystapil blad krytyczny i program zostanie zamkniety.\n\nEWriteError: Dysk pelny\n\nLog: " + log.string()},
        {false, std::nullopt,
         "Wystapil blad programu. Nie udalo sie zapisac informacji diagnostycznych.\n\nEWriteError: Dysk pelny"},
        {true, std::nullopt,
         "Wystapil blad krytyczny i program zostanie zamkniety.\n\nEWriteError: Dysk pelny\n\n"
         "Nie udalo sie zapisac informacji diagnostycznych."},
    };
    for (const auto& c : cases) EXPECT_EQ(ExceptionMessageText(error, c.Fatal, c.Written), c.Text);

    // The fixed lines are looked up like every message box text.
    const std::map<std::string, std::string> translated{
        {HashedTextKey("message", "Wystapil blad programu. Zapisano informacje diagnostyczne."), "Error. Details saved."},
        {HashedTextKey("message", "Nie udalo sie zapisac informacji diagnostycznych."), "No details saved."},
    };
    // Returning the given text for an unknown key leaves that line untranslated, as the fatal
    // opening below shows.
    SetAppTextLookup([&](std::string_view key, std::string_view text) {
        const auto found = translated.find(std::string(key));
        return found != translated.end() ? found->second : std::string(text);
    });
    EXPECT_EQ(ExceptionMessageText(error, false, log), "Error. Details saved.\n\nEWriteError: Dysk pelny\n\nLog: " + log.string());
    EXPECT_EQ(ExceptionMessageText(error, true, std::nullopt),
              "Wystapil blad krytyczny i program zostanie zamkniety.\n\nEWriteError: Dysk pelny\n\nNo details saved.");
    // The lookup refers to the local map, so it is removed before the map goes out of scope.
    SetAppTextLookup({});
}

} // namespace
} // namespace orvik
