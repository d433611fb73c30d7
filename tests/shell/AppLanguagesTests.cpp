/*
 * Exercises the language pack from its manifest to the help page it supplies. The usual path is
 * InitAppLanguages, which lists the pack's languages and looks up the stored choice;
 * ChooseAppLanguageAtStart, which asks when none is usable; LoadCurrentLanguageTexts, which brings
 * the texts into the catalogue; then ChangeAppLanguage, PrepareLanguageHelp or OpenHelpFile as
 * needed. The list, the current language and the texts are process-wide, so the tests call
 * FreeAppLanguages between one setup and the next. The AppLanguagesTest fixture keeps pack, choice
 * file and help cache in temporary folders.
 */
#include "shell/AppLanguages.h"

#include "platform/SettingsStore.h"

#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/TestFolder.h"
#include "platform/Zip.h"
#include "shell/AppTextCatalog.h"
#include "shell/HelpFile.h"
#include "support/ProgramFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <zip.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orvik {
namespace {

namespace fs = std::filesystem;
using test::MessageOf;
using test::ReadFile;

// One entry of a test pack. For a symbolic link Data holds the target path, which is how a zip
// stores it. A name ending in a slash makes a folder entry.
struct TZipEntry {
    std::string Name;
    std::string Data;
    bool SymbolicLink = false;
};

// A pack written with libzip; a link entry carries the Unix link mode as an archiver stores it.
void MakePack(const fs::path& path, const std::vector<TZipEntry>& entries)
{
    int error = 0;
    // ZIP_TRUNCATE drops an archive already at the path, so a test can write its pack again
    // without entries left from before.
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    for (const TZipEntry& entry : entries) {
        // libzip neither copies nor frees the buffer (the last argument is 0) and reads it at
        // zip_close, so entries has to stay alive until then.
        zip_source_t* source = zip_source_buffer(archive, entry.Data.data(), entry.Data.size(), 0);
        ASSERT_NE(source, nullptr);
        const zip_int64_t index = zip_file_add(archive, entry.Name.c_str(), source, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(index, 0) << entry.Name;
        if (entry.SymbolicLink) {
            // For Unix entries the file mode sits in the upper 16 bits of the external attributes:
            // S_IFLNK | 0777 is 0xA1FF, stored as 0xA1FF0000.
            ASSERT_EQ(zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                                       static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16),
                      0);
        }
    }
    ASSERT_EQ(zip_close(archive), 0);
}

TEST(LanguageManifest, ReadsTheUsableLanguagesAndRefusesManifestsWithoutOne)
{
    // Of the six elements two survive. The string, the number, the empty file and the blank id are
    // dropped without an error, the leading byte order mark is accepted, " EN " becomes en, a
    // missing help is empty and the unknown key extra is ignored.
    const std::vector<TAppLanguageInfo> read = ParseLanguageManifest(
        "\xEF\xBB\xBF{\"version\": 2, \"languages\": ["
        "{\"id\": \" EN \", \"name\": \"English\", \"file\": \"en.json\", \"help\": \"help/en.html\"},"
        "\"pl\", 7,"
        "{\"id\": \"de\", \"name\": \"Deutsch\", \"file\": \"\"},"
        "{\"id\": \"  \", \"name\": \"Pusty\", \"file\": \"x.json\"},"
        "{\"id\": \"pl\", \"name\": \"Polski\", \"file\": \"pl.json\", \"extra\": true}]}");
    EXPECT_EQ(read, (std::vector<TAppLanguageInfo>{{"en", "English", "en.json", "help/en.html"},
                                                   {"pl", "Polski", "pl.json", ""}}));

    struct Case { const char* Manifest; const char* Error; };
    // Each error belongs to a stage: no JSON object at the root, no array under languages, and an
    // array from which no usable element remains.
    const Case cases[] = {
        {"not json", "Nieprawidlowy manifest pakietu jezykowego."},
        {"[{\"id\": \"en\"}]", "Nieprawidlowy manifest pakietu jezykowego."},
        {"{\"languages\": {\"id\": \"en\"}}", "Manifest nie zawiera listy jezykow."},
        {"{\"langs\": []}", "Manifest nie zawiera listy jezykow."},
        {"{\"languages\": []}", "Pakiet jezykowy nie zawiera jezykow."},
        // Its only element has no name.
        {"{\"languages\": [{\"id\": \"en\", \"file\": \"en.json\"}]}", "Pakiet jezykowy nie zawiera jezykow."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MessageOf<EConvertError>([&] { ParseLanguageManifest(c.Manifest); }), c.Error) << c.Manifest;
}

TEST(LanguageChoiceFile, ReadsTheTrimmedLowerCaseChoiceAndWritesItKeepingTheOtherLines)
{
    test::TTestFolder folder;
    struct ReadCase { const char* Text; const char* Id; };
    // Section and key are matched without case, so [settings] and Language count, and the carriage
    // return goes with the blanks. A key under [Other] does not count, and an empty value is the
    // same as no choice.
    const ReadCase reads[] = {
        {"[Settings]\nlanguage= EN \n", "en"},
        {"[Other]\nlanguage=de\n[settings]\n Language =Pl\r\n", "pl"},
        {"[Other]\nlanguage=de\n", ""},
        {"[Settings]\nlanguage=\n", ""},
    };
    for (const ReadCase& c : reads) {
        const fs::path file = folder.Write("read.ini", c.Text);
        EXPECT_EQ(ReadLanguageChoice(file), c.Id) << c.Text;
    }
    EXPECT_EQ(ReadLanguageChoice(folder / "missing.ini"), "");

    struct WriteCase { const char* Before; const char* After; };
    // A replaced line gets the spelling language=en in its old place and keeps the file's line
    // ending; the other lines stay as they were. With no such key the line is added after foo=2.
    const WriteCase writes[] = {
        {nullptr, "[Settings]\nlanguage=en\n"},
        {"[Icons]\r\nx=1\r\n[Settings]\r\nLanguage=de\r\nfoo=2\r\n",
         "[Icons]\r\nx=1\r\n[Settings]\r\nlanguage=en\r\nfoo=2\r\n"},
        {"[Settings]\nfoo=2\n", "[Settings]\nfoo=2\nlanguage=en\n"},
    };
    for (const WriteCase& c : writes) {
        const fs::path file = folder / "new" / "Orvik" / "language.ini";
        // The whole folder goes before each case, so with Before null SaveLanguageChoice has to
        // make new and Orvik itself.
        fs::remove_all(folder / "new");
        if (c.Before != nullptr) test::WriteFile(file, c.Before);
        SaveLanguageChoice(file, "en");
        EXPECT_EQ(ReadFile(file), c.After);
    }

    // The folder cannot be made where a file stands.
    const fs::path blocked = folder.Write("blocked", "x");
    EXPECT_EQ(MessageOf<EInOutError>([&] { SaveLanguageChoice(blocked / "language.ini", "en"); }),
              "Nie mozna utworzyc katalogu ustawien jezyka " + blocked.string() + ": Not a directory");
}

TEST(LanguageChoiceFile, TheChooserPreselectsEnglishOrPolishForAPolishUser)
{
    const std::vector<TAppLanguageInfo> full = {{"de", "Deutsch", "de.json", ""}, {"en", "English", "en.json", ""},
                                                {"pl", "Polski", "pl.json", ""}};
    const std::vector<TAppLanguageInfo> noEnglish = {{"de", "Deutsch", "de.json", ""}, {"pl", "Polski", "pl.json", ""}};
    const std::vector<TAppLanguageInfo> germanOnly = {{"de", "Deutsch", "de.json", ""}};
    // A Polish user gets Polish; others get English, then Polish if English is missing. Failing
    // both, the first row is taken, and an empty list gives -1.
    EXPECT_EQ(DefaultLanguageIndex(full, false), 1);
    EXPECT_EQ(DefaultLanguageIndex(full, true), 2);
    EXPECT_EQ(DefaultLanguageIndex(noEnglish, false), 1);
    EXPECT_EQ(DefaultLanguageIndex(germanOnly, true), 0);
    EXPECT_EQ(DefaultLanguageIndex({}, false), -1);

    struct Case { const char* All; const char* Messages; const char* Lang; bool Polish; };
    // LC_ALL is asked first, then LC_MESSAGES, then LANG. The language code has to match whole:
    // plt_XX begins with pl but is not Polish.
    const Case cases[] = {
        {nullptr, nullptr, "pl_PL.UTF-8", true},
        {"en_US.UTF-8", nullptr, "pl_PL.UTF-8", false}, // LC_ALL decides first
        {nullptr, "pl", "en_GB", true},
        {nullptr, nullptr, "plt_XX", false},
        {nullptr, nullptr, nullptr, false},
    };
    for (const Case& c : cases) {
        test::TScopedEnv all("LC_ALL", c.All);
        test::TScopedEnv messages("LC_MESSAGES", c.Messages);
        test::TScopedEnv lang("LANG", c.Lang);
        EXPECT_EQ(UserInterfaceIsPolish(), c.Polish) << (c.Lang ? c.Lang : "-");
    }
}

// The program in its own folder, the cache and the per-user data in the test's folder, a fresh
// catalogue, and the language state freed afterwards.
class AppLanguagesTest : public ::testing::Test {
protected:
    // A message box is recorded in Boxes and answered with mrOk at once, so no dialog waits for a
    // user.
    AppLanguagesTest()
    {
        CreateAppTexts(Program.Folder() / "orvik.text-overrides.json", DefaultAppTextCatalogSources());
        SetAppMessageBoxHandler([this](const TAppMessageBox& box) {
            Boxes.push_back(box.Text);
            return mrOk;
        });
    }
    ~AppLanguagesTest() override
    {
        // The handler captures this fixture and has to go before Boxes does.
        SetAppMessageBoxHandler({});
        FreeAppLanguages();
        FreeAppTexts();
    }

    fs::path Pack() const { return Program.Folder() / "orv-lang.zip"; }
    fs::path ChoiceFile() const { return Data / "Orvik" / "language.ini"; }
    fs::path HelpFolder(const std::string& id) const { return Cache / "Orvik" / "Help" / "0.51" / id; }
    // The first path is where the choice is read and stored; the second is read when the first has
    // none.
    void Init() { InitAppLanguages(ChoiceFile(), Program.SettingsFile()); }
    void Choose(const std::string& id) { test::WriteFile(ChoiceFile(), "[Settings]\nlanguage=" + id + "\n"); }

    // The declaration order matters: Data and Cache are built from Folder, and the two variables
    // point at them before a test runs. Destruction goes the other way, so Folder is destroyed
    // last.
    test::TTestFolder Folder;
    fs::path Data = Folder / "data";
    fs::path Cache = Folder / "cache";
    test::TScopedEnv DataEnv{"XDG_DATA_HOME", Data.c_str()};
    test::TScopedEnv CacheEnv{"XDG_CACHE_HOME", Cache.c_str()};
    test::TProgramFolder Program;
    std::vector<std::string> Boxes;
};

// Polish has no help entry here, which the row for a language without help relies on.
constexpr const char* EnglishPolishManifest =
    "{\"languages\": [{\"id\": \"en\", \"name\": \"English\", \"file\": \"en.json\", \"help\": \"help/index.html\"},"
    "{\"id\": \"pl\", \"name\": \"Polski\", \"file\": \"pl.json\"}]}";
// English with one text of its own, Polish with the built-in ones.
const std::vector<TZipEntry> EnglishTextsPack = {
    {"manifest.json", EnglishPolishManifest},
    {"en.json", "{\"update.http_error\": \"Server error %d.\"}"},
    {"pl.json", "{}"},
};

TEST_F(AppLanguagesTest, TheStoredChoiceSelectsALanguageOfTheListElseTheChooserAsks)
{
    const std::vector<TZipEntry> pack = {{"manifest.json", EnglishPolishManifest}, {"en.json", "{}"}, {"pl.json", "{}"}};
    struct Case {
        const char* Name;
        bool WithPack;
        const char* ChoiceFile;   // nullptr: none
        const char* SettingsFile; // nullptr: none
        std::string Chosen;       // before the chooser
        std::vector<std::string> Names;
    };
    // A choice counts when its language is in the list. Without a pack the list is Polski alone,
    // so the stored en in the last row is as good as no choice and the chooser has to ask.
    const Case cases[] = {
        {"no pack, no choice", false, nullptr, nullptr, "", {"Polski"}},
        {"EN with blanks", true, "[Settings]\nlanguage= EN \n", nullptr, "en", {"English", "Polski"}},
        {"the settings file when language.ini has none", true, "[Settings]\n", "[Settings]\nlanguage=en\n", "en",
         {"English", "Polski"}},
        {"language.ini first", true, "[Settings]\nlanguage=pl\n", "[Settings]\nlanguage=en\n", "pl",
         {"English", "Polski"}},
        {"a choice the list lacks", false, "[Settings]\nlanguage=en\n", nullptr, "", {"Polski"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::remove(Pack());
        fs::remove(ChoiceFile());
        fs::remove(Program.SettingsFile());
        if (c.WithPack) MakePack(Pack(), pack);
        if (c.ChoiceFile) test::WriteFile(ChoiceFile(), c.ChoiceFile);
        if (c.SettingsFile) test::WriteFile(Program.SettingsFile(), c.SettingsFile);
        Init();
        EXPECT_EQ(CurrentAppLanguageId(), c.Chosen);
        EXPECT_EQ(AppLanguageNames(), c.Names);

        // An empty optional means the chooser was not called, which an empty list of names could
        // not tell apart.
        std::optional<std::vector<std::string>> asked;
        EXPECT_TRUE(ChooseAppLanguageAtStart([&](const std::vector<std::string>& ANames, int ADefault, int& AChosen) {
            asked = ANames;
            AChosen = ADefault;
            return true;
        }));
        EXPECT_EQ(asked.has_value(), c.Chosen.empty());
        if (c.Chosen.empty()) {
            // Both cases that get here are without a pack, so the default row is Polish, the one
            // row there is. The answer is also written to language.ini at once.
            EXPECT_EQ(CurrentAppLanguageId(), c.WithPack ? "en" : "pl");
            EXPECT_EQ(ReadLanguageChoice(ChoiceFile()), CurrentAppLanguageId());
        }
        FreeAppLanguages();
    }
}

TEST_F(AppLanguagesTest, ClosingTheChooserChoosesNothingAndAnOkWithoutARowStoresNothing)
{
    Init();
    EXPECT_FALSE(ChooseAppLanguageAtStart([](const std::vector<std::string>&, int, int&) { return false; }));
    EXPECT_EQ(CurrentAppLanguageId(), "");
    // An OK with row -1 lets the start go on, as the true result says, but selects nothing.
    EXPECT_TRUE(ChooseAppLanguageAtStart([](const std::vector<std::string>&, int, int& AChosen) {
        AChosen = -1;
        return true;
    }));
    EXPECT_EQ(CurrentAppLanguageId(), "");
    EXPECT_FALSE(fs::exists(ChoiceFile()));
}

TEST_F(AppLanguagesTest, ADamagedPackGivesPolishAloneWithItsBuiltInTextsAndTheChooserAgain)
{
    // Were the pack asked for them, its Polish texts would show.
    const std::string polish = "{\"update.http_error\": \"Z pakietu %d.\"}";
    MakePack(Pack(), {{"manifest.json", EnglishPolishManifest}, {"en.json", "{}"}, {"pl.json", polish}});
    // Kept in memory because the cases overwrite the pack. Half of it is no archive, since a zip's
    // central directory stands at its end.
    const std::string whole = ReadFile(Pack());
    struct Case {
        const char* Name;
        std::function<void()> Damage;
    };
    const Case cases[] = {
        {"not an archive", [&] { test::WriteFile(Pack(), "PK not really"); }},
        {"cut in half", [&] { test::WriteFile(Pack(), whole.substr(0, whole.size() / 2)); }},
        {"a manifest that is no JSON", [&] { MakePack(Pack(), {{"manifest.json", "not json"}, {"pl.json", polish}}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Damage();
        // Stored again each round, since answering the chooser below writes pl over it.
        Choose("en");
        Init();
        EXPECT_EQ(AppLanguageNames(), std::vector<std::string>{"Polski"});
        EXPECT_EQ(CurrentAppLanguageId(), "");
        EXPECT_EQ(IndexOfAppLanguage(" PL "), 0);
        EXPECT_EQ(IndexOfAppLanguage("en"), -1);
        ASSERT_TRUE(ChooseAppLanguageAtStart([](const std::vector<std::string>&, int, int& AChosen) {
            AChosen = 0;
            return true;
        }));
        std::string error;
        ASSERT_TRUE(LoadCurrentLanguageTexts(error)) << error;
        // The text is the default given in the call. Z pakietu in its place would mean that
        // pl.json was read although the pack had been rejected.
        EXPECT_EQ(AppTextFmt("update.http_error", "Serwer zwrocil blad HTTP %d.", {404}), "Serwer zwrocil blad HTTP 404.");
        const std::vector<std::string> warnings = AppLanguageStartWarnings();
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(Pack().string()), std::string::npos) << warnings[0];
        EXPECT_EQ(AppLanguageStartWarnings(), std::vector<std::string>{});
        FreeAppLanguages();
    }
    Init();
    EXPECT_EQ(GetAppLanguageInfo(0), (TAppLanguageInfo{"pl", "Polski", "pl.json", ""}));
    EXPECT_EQ(MessageOf<EArgumentOutOfRangeException>([] { GetAppLanguageInfo(1); }), "Nieprawidlowy indeks jezyka: 1");
}

TEST_F(AppLanguagesTest, AChoiceThatCannotBeStoredAtTheStartIsKeptForTheRunAndToldOnce)
{
    MakePack(Pack(), EnglishTextsPack);
    // language.ini's folder cannot be made: a file stands where it would go.
    const fs::path blocked = Folder.Write("blocked", "x");
    const fs::path choiceFile = blocked / "Orvik" / "language.ini";
    InitAppLanguages(choiceFile, Program.SettingsFile());
    // Row 0 is English. The call returns true although the choice cannot be written: the failure
    // must not stop the start.
    ASSERT_TRUE(ChooseAppLanguageAtStart([](const std::vector<std::string>&, int, int& AChosen) {
        AChosen = 0;
        return true;
    }));
    EXPECT_EQ(CurrentAppLanguageId(), "en");
    std::string error;
    ASSERT_TRUE(LoadCurrentLanguageTexts(error)) << error;
    EXPECT_EQ(AppTextFmt("update.http_error", "Serwer zwrocil blad HTTP %d.", {404}), "Server error 404.");
    // Told with the settings file's troubles, which may have the same cause.
    ResetSettingsStore();
    std::vector<TSettingsFileTrouble> told;
    // The failure happened before this notice was set, so it must be kept until now. It goes to
    // the notice and not into the returned warnings, and the second call does not repeat it.
    SetSettingsTroubleNotice([&told](const TSettingsFileTrouble& ATrouble) { told.push_back(ATrouble); });
    EXPECT_EQ(AppLanguageStartWarnings(), std::vector<std::string>{});
    EXPECT_EQ(AppLanguageStartWarnings(), std::vector<std::string>{});
    ResetSettingsStore();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].File, choiceFile);
    EXPECT_NE(told[0].Reason.find("Not a directory"), std::string::npos) << told[0].Reason;
    EXPECT_TRUE(fs::is_regular_file(blocked));
}

TEST_F(AppLanguagesTest, LanguageTextsLoadIntoTheCatalogueAndAFailedSwitchKeepsTheOldLanguage)
{
    // The manifest lists fr although its file is absent. Init accepts that, because a language's
    // texts are looked up when it is loaded.
    MakePack(Pack(), {{"manifest.json",
                       "{\"languages\": [{\"id\": \"en\", \"name\": \"English\", \"file\": \"en.json\"},"
                       "{\"id\": \"de\", \"name\": \"Deutsch\", \"file\": \"de.json\"},"
                       "{\"id\": \"fr\", \"name\": \"Francais\", \"file\": \"missing.json\"},"
                       "{\"id\": \"pl\", \"name\": \"Polski\", \"file\": \"pl.json\"}]}"},
                      {"en.json", "\xEF\xBB\xBF{\"update.http_error\": \"Server error %d.\"}"},
                      // The text reads a string where its default reads a number.
                      {"de.json", "{\"update.http_error\": \"Serverfehler %s.\"}"},
                      {"pl.json", "{}"}});
    Choose("en");
    Init();
    std::string error;
    ASSERT_TRUE(LoadCurrentLanguageTexts(error)) << error;
    auto shown = [] { return AppTextFmt("update.http_error", "Serwer zwrocil blad HTTP %d.", {404}); };
    EXPECT_EQ(shown(), "Server error 404.");

    const std::string fileBefore = ReadFile(ChoiceFile());
    struct Case { const char* Id; std::string Error; };
    // The three fail at different points: de has its file but %s where the default has %d, fr has
    // no file in the archive, and xx is not in the list.
    const Case failures[] = {
        {"de", "update.http_error: Nadpisany tekst musi zawierac te same parametry formatu (np. %d, %s, %x)."},
        {"fr", "Archiwum \"" + Pack().string() + "\" nie zawiera pliku \"missing.json\"."},
        {"xx", "Nieznany jezyk: xx"},
    };
    // After each failure the id, the shown text and the bytes of the choice file must be as
    // before; a half-done switch would show in one of them.
    for (const Case& c : failures) {
        EXPECT_FALSE(ChangeAppLanguage(c.Id, error)) << c.Id;
        EXPECT_EQ(error, c.Error);
        EXPECT_EQ(CurrentAppLanguageId(), "en");
        EXPECT_EQ(shown(), "Server error 404.");
        EXPECT_EQ(ReadFile(ChoiceFile()), fileBefore);
    }

    // The id is trimmed and lowered before it is looked up and stored. pl.json is empty, so the
    // texts come from the defaults in the calls.
    ASSERT_TRUE(ChangeAppLanguage(" PL ", error)) << error;
    EXPECT_EQ(CurrentAppLanguageId(), "pl");
    EXPECT_EQ(shown(), "Serwer zwrocil blad HTTP 404.");
    EXPECT_EQ(ReadLanguageChoice(ChoiceFile()), "pl");
}

TEST_F(AppLanguagesTest, ASwitchWhoseChoiceCannotBeStoredPutsTheOldLanguageBack)
{
    MakePack(Pack(), EnglishTextsPack);
    // language.ini's folder is a file; the choice comes from the settings file.
    const fs::path blocked = Folder.Write("blocked", "x");
    test::WriteFile(Program.SettingsFile(), "[Settings]\nlanguage=pl\n");
    InitAppLanguages(blocked / "language.ini", Program.SettingsFile());
    std::string error;
    ASSERT_TRUE(LoadCurrentLanguageTexts(error)) << error;

    // The English texts themselves are good; storing the choice is what fails. Both the id and the
    // texts then have to be Polish again, or the run would show a language other than the one
    // stored.
    EXPECT_FALSE(ChangeAppLanguage("en", error));
    EXPECT_EQ(error, "Nie mozna utworzyc katalogu ustawien jezyka " + blocked.string() + ": Not a directory");
    EXPECT_EQ(CurrentAppLanguageId(), "pl");
    EXPECT_EQ(AppTextFmt("update.http_error", "Serwer zwrocil blad HTTP %d.", {500}), "Serwer zwrocil blad HTTP 500.");
}

// Beside good help files this holds entries to be passed over: a parent step, a drive letter, a
// link and a file outside help-assets. The entry in capitals with backslashes is a good one, as
// the match ignores case and takes a backslash for a folder separator.
const std::vector<TZipEntry> EnglishHelpPack = {
    {"manifest.json", EnglishPolishManifest},
    {"en.json", "{}"},
    {"pl.json", "{}"},
    {"help/index.html", "<html>en</html>"},
    {"help-assets/", ""},
    {"help-assets/site.css", "css"},
    {"HELP-ASSETS\\img\\logo.png", "png"},
    {"help-assets/../escape.css", "out"},
    {"help-assets/C:x.css", "drive"},
    {"help-assets/link.css", "/etc/passwd", true},
    {"other/readme.txt", "not help"},
};

TEST_F(AppLanguagesTest, TheChosenLanguagesHelpIsUnpackedWithItsAssetsIntoThePrivateCache)
{
    MakePack(Pack(), EnglishHelpPack);
    Choose("en");
    Init();
    fs::path page;
    std::string error;
    ASSERT_TRUE(PrepareLanguageHelp(page, error)) << error;
    EXPECT_EQ(page, HelpFolder("en") / "help" / "index.html");

    struct stat pack {};
    ASSERT_EQ(::stat(Pack().c_str(), &pack), 0);
    // The stamp is made of the pack's size, its modification time in seconds and the page name;
    // the file holds it after a byte order mark.
    const std::string stamp = std::to_string(pack.st_size) + "|" + std::to_string(pack.st_mtime) + "|help/index.html";
    // The full listing is compared, so an entry that should have been skipped shows as an extra
    // row. HELP-ASSETS keeps its capitals and stands apart from help-assets.
    const std::map<std::string, std::string> expected = {
        {"Help", "<folder>"},
        {"Help/0.51", "<folder>"},
        {"Help/0.51/en", "<folder>"},
        {"Help/0.51/en/.orv-help-source", "\xEF\xBB\xBF" + stamp},
        {"Help/0.51/en/help", "<folder>"},
        {"Help/0.51/en/help/index.html", "<html>en</html>"},
        {"Help/0.51/en/help-assets", "<folder>"},
        {"Help/0.51/en/help-assets/site.css", "css"},
        {"Help/0.51/en/HELP-ASSETS", "<folder>"},
        {"Help/0.51/en/HELP-ASSETS/img", "<folder>"},
        {"Help/0.51/en/HELP-ASSETS/img/logo.png", "png"},
    };
    EXPECT_EQ(test::FolderContents(Cache / "Orvik"), expected);
    struct stat cache {};
    ASSERT_EQ(::stat((Cache / "Orvik").c_str(), &cache), 0);
    EXPECT_EQ(cache.st_mode & 0777, 0700u);
}

TEST_F(AppLanguagesTest, CachedHelpIsReusedUntilThePackChanges)
{
    MakePack(Pack(), EnglishHelpPack);
    Choose("en");
    Init();
    fs::path page;
    std::string error;
    ASSERT_TRUE(PrepareLanguageHelp(page, error)) << error;
    // The edit marks the cached copy: unpacking again would put the original text back.
    test::WriteFile(page, "edited");
    ASSERT_TRUE(PrepareLanguageHelp(page, error)) << error;
    EXPECT_EQ(ReadFile(page), "edited");

    std::vector<TZipEntry> bigger = EnglishHelpPack;
    bigger.push_back({"help-assets/more.css", "more"});
    // One more entry makes the file larger, so the stamp changes even if both packs were written
    // within the same second.
    MakePack(Pack(), bigger);
    ASSERT_TRUE(PrepareLanguageHelp(page, error)) << error;
    EXPECT_EQ(ReadFile(page), "<html>en</html>");
    EXPECT_EQ(ReadFile(HelpFolder("en") / "help-assets" / "more.css"), "more");
}

TEST_F(AppLanguagesTest, AHelpPageOutsideTheCacheOrNotHtmlIsRefused)
{
    const std::string pathError = "Nieprawidlowa sciezka zasobu pomocy.";
    struct Case { const char* Id; const char* Help; std::string Error; };
    // The first four fail on the page path: a parent step, an absolute path, an ending other than
    // .html and a folder. The next two fail on the id, because it names a folder in the cache. The
    // last two have proper paths and fail when the entry is taken from the pack.
    const Case cases[] = {
        {"en", "../outside.html", pathError},
        {"en", "/tmp/outside.html", pathError},
        {"en", "help/readme.txt", pathError},
        {"en", "help/", pathError},
        {"..", "help/index.html", pathError},
        {"a/b", "help/index.html", pathError},
        {"en", "help/link.html", "Nie udalo sie wypakowac pliku pomocy."},
        {"en", "help/missing.html", "Archiwum \"" + Pack().string() + "\" nie zawiera pliku \"help/missing.html\"."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Help);
        MakePack(Pack(), {{"manifest.json", std::string("{\"languages\": [{\"id\": \"") + c.Id +
                                                "\", \"name\": \"X\", \"file\": \"x.json\", \"help\": \"" + c.Help +
                                                "\"}]}"},
                          {"help/index.html", "<html/>"},
                          {"help/link.html", "/etc/passwd", true}});
        Choose(c.Id);
        Init();
        ASSERT_EQ(CurrentAppLanguageId(), c.Id);
        // A value from before has to be cleared, so a caller that ignores the result does not open
        // it.
        fs::path page = "stale";
        std::string error;
        EXPECT_FALSE(PrepareLanguageHelp(page, error));
        EXPECT_EQ(error, c.Error);
        EXPECT_TRUE(page.empty());
        FreeAppLanguages();
    }
    // From Help/0.51/en the page ../outside.html would land here.
    EXPECT_FALSE(fs::exists(Cache / "Orvik" / "Help" / "0.51" / "outside.html"));
}

TEST_F(AppLanguagesTest, UnpackingWritesNothingThroughALinkPlantedInTheCache)
{
    MakePack(Pack(), EnglishHelpPack);
    Choose("en");
    Init();
    const fs::path outside = Folder / "outside";
    fs::create_directories(outside);
    test::WriteFile(outside / "index.html", "mine");

    // The page itself as a link, with a current stamp: replaced by the unpacked file, its target
    // untouched.
    fs::create_directories(HelpFolder("en") / "help");
    fs::create_symlink(outside / "index.html", HelpFolder("en") / "help" / "index.html");
    // With a current stamp the cached page would normally be reused; the link must prevent that.
    test::WriteFile(HelpFolder("en") / ".orv-help-source", HelpSourceStamp(Pack(), "help/index.html"));
    fs::path page;
    std::string error;
    ASSERT_TRUE(PrepareLanguageHelp(page, error)) << error;
    EXPECT_FALSE(fs::is_symlink(page));
    EXPECT_EQ(ReadFile(page), "<html>en</html>");
    EXPECT_EQ(ReadFile(outside / "index.html"), "mine");

    // The stamp as a link: replaced by the stamp, its target untouched.
    fs::remove_all(HelpFolder("en"));
    fs::create_directories(HelpFolder("en"));
    test::WriteFile(outside / "stamp", "mine");
    fs::create_symlink(outside / "stamp", HelpFolder("en") / ".orv-help-source");
    ASSERT_TRUE(PrepareLanguageHelp(page, error)) << error;
    EXPECT_FALSE(fs::is_symlink(HelpFolder("en") / ".orv-help-source"));
    EXPECT_EQ(ReadFile(HelpFolder("en") / ".orv-help-source"), "\xEF\xBB\xBF" + HelpSourceStamp(Pack(), "help/index.html"));
    EXPECT_EQ(ReadFile(outside / "stamp"), "mine");

    // An assets folder as a link: refused.
    fs::remove_all(HelpFolder("en"));
    fs::create_directories(HelpFolder("en"));
    // Here the link stands for a folder on the way to site.css; following it would put the file
    // into outside.
    fs::create_directory_symlink(outside, HelpFolder("en") / "help-assets");
    EXPECT_FALSE(PrepareLanguageHelp(page, error));
    EXPECT_EQ(error, "Nieprawidlowa sciezka zasobu pomocy.");
    EXPECT_EQ(test::FolderContents(outside),
              (std::map<std::string, std::string>{{"index.html", "mine"}, {"stamp", "mine"}}));
}

TEST_F(AppLanguagesTest, HelpOpensTheLanguagePageElseHelpHtmlElseTellsWhy)
{
    const fs::path helpHtml = Program.Folder() / "Help.html";
    struct Case {
        const char* Name;
        bool WithPack;
        const char* Language;
        bool WithHelpHtml;
        bool Opens;
        std::string Opened;
        std::vector<std::string> Boxes;
    };
    // The language's page comes first, then Help.html beside the program, then a message box with
    // the reason the page could not be prepared. In the last row a file is found but the opener
    // refuses it, so the box names that file.
    const Case cases[] = {
        {"nothing", false, "pl", false, true, "",
         {"Nie mozna przygotowac pliku pomocy: Nie znaleziono pakietu orv-lang.zip."}},
        {"Help.html", false, "pl", true, true, helpHtml.string(), {}},
        {"the language's page", true, "en", true, true, (HelpFolder("en") / "help" / "index.html").string(), {}},
        {"a language without help", true, "pl", false, true, "",
         {"Nie mozna przygotowac pliku pomocy: Pakiet jezykowy nie zawiera pomocy dla wybranego jezyka."}},
        {"no browser", false, "pl", true, false, helpHtml.string(),
         {"Nie mozna otworzyc pliku pomocy w przegladarce.\r\nPlik pomocy: " + helpHtml.string()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::remove(Pack());
        fs::remove(helpHtml);
        if (c.WithPack) MakePack(Pack(), EnglishHelpPack);
        if (c.WithHelpHtml) test::WriteFile(helpHtml, "<html/>");
        Choose(c.Language);
        Init();
        Boxes.clear();
        std::string opened;
        const bool result = OpenHelpFile([&](const fs::path& AFile) {
            opened = AFile.string();
            return c.Opens;
        });
        // True needs both a file to hand over and an opener that accepts it; the rows with an
        // empty Opened have Opens set but do not reach the opener.
        EXPECT_EQ(result, c.Opens && !c.Opened.empty());
        EXPECT_EQ(opened, c.Opened);
        EXPECT_EQ(Boxes, c.Boxes);
        FreeAppLanguages();
    }
}

TEST(HelpEntries, UnsafeNamesAreSkippedAndBackslashesAreFolders)
{
    test::TTestFolder folder;
    // One of the six names is good. The others climb with .., start at a drive or the root, or are
    // a folder entry, for which ExtractHelpEntry also returns false.
    MakePack(folder / "p.zip", {{"help-assets\\sub\\a.css", "a"},
                                {"help-assets/../x.css", "x"},
                                {"C:/x.css", "x"},
                                {"/abs.css", "x"},
                                {"help-assets/..", "x"},
                                {"help-assets/", ""}});
    TZipArchive archive(folder / "p.zip");
    const fs::path target = folder / "out";
    fs::create_directories(target);
    for (const std::string& name : archive.EntryNames())
        EXPECT_EQ(ExtractHelpEntry(archive, name, target), name == "help-assets\\sub\\a.css") << name;
    EXPECT_EQ(test::FolderContents(target), (std::map<std::string, std::string>{{"help-assets", "<folder>"},
                                                                              {"help-assets/sub", "<folder>"},
                                                                              {"help-assets/sub/a.css", "a"}}));
    // The folder must come first in the name: help-assets below help does not count.
    EXPECT_TRUE(IsHelpAssetEntry("Help-Assets\\x.css"));
    EXPECT_FALSE(IsHelpAssetEntry("help/help-assets/x.css"));
}

} // namespace
} // namespace orvik
