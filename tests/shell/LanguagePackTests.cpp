/*
 * Checks the help page and the language pack in two stages. First ExpandHelpPage turns small page
 * sources into HTML with made-up fields, so filling, escaping and refusals are tested without a
 * pack. Then the fixture copies the built zip beside a test program, writes a language choice, and
 * reads texts and help through the shell's own calls. The order there is fixed: texts created,
 * languages started, current texts loaded, help unpacked.
 */
#include "shell/langpack/HelpPage.h"

#include "platform/Errors.h"
#include "platform/TestFolder.h"
#include "shell/AppLanguages.h"
#include "shell/AppTextCatalog.h"
#include "shell/ShortcutProfiles.h"
#include "shell/ShortcutSettingsRules.h"
#include "support/ProgramFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace orvik::language_pack_tests {
namespace {

namespace fs = std::filesystem;
using test::MessageOf;
using test::ReadFile;

// Text reports an unknown key by returning false and leaves the error to ExpandHelpPage, while
// Image throws by itself. The sample texts carry markup characters, a line break and format
// specifiers, so one expansion passes through each kind of replacement.
THelpPageFields SampleFields()
{
    THelpPageFields fields;
    fields.Text = [](const std::string& key, std::string& text) {
        static const std::map<std::string, std::string> texts = {
            {"menu.file", "Plik <i> & \"zapis\"\nlinia"},
            {"menu.values", "Plik %s: %d B, %-4.2x, 100%% (%)"}};
        auto it = texts.find(key);
        if (it == texts.end()) return false;
        text = it->second;
        return true;
    };
    fields.KeysTable = "<table>keys</table>";
    fields.Style = "body{}";
    fields.Image = [](const std::string& name) {
        // The name arrives without its "images/" folder: the page says images/main.png and this
        // receives main.png. The message has to reach the caller unchanged, as the gone.png case
        // expects.
        if (name != "main.png") throw EConvertError("Help picture missing: " + name);
        return "help-assets/pl/" + name;
    };
    return fields;
}

TEST(HelpPageSource, FieldsAreFilledAndWhatCannotBeFilledStopsTheBuild)
{
    // The contents field stands before the headings it lists, so they must be gathered from the
    // whole page before it can be filled.
    const std::string page = ExpandHelpPage(
        "<style>{{style}}</style>{{toc}}<h2 id=\"a\">Okna <b>i</b> ikony</h2><p>{{t:menu.file}}</p>{{t:menu.values}}"
        "<img src=\"images/main.png\" alt=\"\"><h3 id=\"a1\">Pierwsze</h3><h3 id=\"a2\">Drugie</h3>"
        "<h2 id=\"b\">Klawisze</h2>{{keys}}<h4>bez spisu</h4>",
        SampleFields());
    EXPECT_EQ(page, "<style>body{}</style><nav class=\"toc\">\n<ul>\n"
                    "<li><a href=\"#a\">Okna i ikony</a>\n<ul>\n"
                    "<li><a href=\"#a1\">Pierwsze</a></li>\n<li><a href=\"#a2\">Drugie</a></li>\n</ul></li>\n"
                    "<li><a href=\"#b\">Klawisze</a></li>\n</ul>\n</nav>"
                    "<h2 id=\"a\">Okna <b>i</b> ikony</h2><p>Plik &lt;i&gt; &amp; &quot;zapis&quot;<br>linia</p>"
                    "Plik \u2026: \u2026 B, \u2026, 100% (%)"
                    "<img src=\"help-assets/pl/main.png\" alt=\"\"><h3 id=\"a1\">Pierwsze</h3><h3 id=\"a2\">Drugie</h3>"
                    "<h2 id=\"b\">Klawisze</h2><table>keys</table><h4>bez spisu</h4>");

    struct Case { const char* Source; const char* Error; };
    // The two heading cases need {{toc}}, since it is the contents list that calls for an id and a
    // closed heading.
    const Case cases[] = {
        {"{{t:menu.nowhere}}", "Help page quotes an unknown text: menu.nowhere"},
        {"{{menu}}", "Unknown field in the help page: menu"},
        {"{{t:menu.file", "Unclosed field in the help page."},
        {"{{toc}}<h2>Bez id</h2>", "Help page heading without an id: Bez id"},
        {"{{toc}}<h3 id=\"x\">Bez konca", "Unclosed heading in the help page."},
        {"<img src=\"images/gone.png\">", "Help picture missing: gone.png"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MessageOf<EConvertError>([&] { ExpandHelpPage(c.Source, SampleFields()); }), c.Error) << c.Source;
}

// The pack the build made, beside a program of the test's own, read by the program's own reader.
class BuiltLanguagePack : public ::testing::Test {
protected:
    BuiltLanguagePack()
    {
        fs::copy_file(ORVIK_BUILT_LANGUAGE_PACK, Program.Folder() / "orv-lang.zip");
        CreateAppTexts(Program.Folder() / "orvik.text-overrides.json", DefaultAppTextCatalogSources());
    }
    ~BuiltLanguagePack() override
    {
        // This body runs before the members are destroyed, so both folders and both variables are
        // still in place while the languages and texts are released.
        FreeAppLanguages();
        FreeAppTexts();
    }
    void Start(const std::string& id)
    {
        // The choice has to be on disk before InitAppLanguages is given its path.
        test::WriteFile(ChoiceFile(), "[Settings]\nlanguage=" + id + "\n");
        InitAppLanguages(ChoiceFile(), Program.SettingsFile());
    }
    fs::path ChoiceFile() const { return Folder / "data" / "Orvik" / "language.ini"; }

    // Members are built in this order and destroyed in reverse: both variables take their paths
    // from Folder, so it must come first and go last.
    test::TTestFolder Folder;
    test::TScopedEnv DataEnv{"XDG_DATA_HOME", (Folder / "data").c_str()};
    test::TScopedEnv CacheEnv{"XDG_CACHE_HOME", (Folder / "cache").c_str()};
    test::TProgramFolder Program;
};

TEST_F(BuiltLanguagePack, ListsEnglishThenPolishWithTheirTextsAndHelp)
{
    Start("en");
    EXPECT_EQ(AppLanguageNames(), (std::vector<std::string>{"English", "Polski"}));
    EXPECT_EQ(GetAppLanguageInfo(0), (TAppLanguageInfo{"en", "English", "en.json", "help-en.html"}));
    EXPECT_EQ(GetAppLanguageInfo(1), (TAppLanguageInfo{"pl", "Polski", "pl.json", "help-pl.html"}));
    EXPECT_EQ(DefaultLanguageIndex({GetAppLanguageInfo(0), GetAppLanguageInfo(1)}, false), 0);

    std::string json;
    std::string error;
    ASSERT_TRUE(ReadLanguageTexts("en", json, error)) << error;
    EXPECT_EQ(json, ReadFile(fs::path(ORVIK_SOURCE_DIR) / "resources" / "texts" / "en.json"));
    ASSERT_TRUE(ReadLanguageTexts("pl", json, error)) << error;
    EXPECT_EQ(json, AppTextDefaultsJson()) << "Polish: the built-in texts";
    // Every English text fits its key: the start would be refused otherwise.
    EXPECT_TRUE(LoadCurrentLanguageTexts(error)) << error;
}

TEST_F(BuiltLanguagePack, EachLanguagesHelpUnpacksWithItsPicturesAndListsTheDefaultKeys)
{
    // Each pass starts the languages anew and frees them at its end. The destructor frees them
    // again, so after the last pass two calls follow each other.
    for (const std::string id : {"en", "pl"}) {
        SCOPED_TRACE(id);
        Start(id);
        std::string error;
        ASSERT_TRUE(LoadCurrentLanguageTexts(error)) << error;
        fs::path page;
        ASSERT_TRUE(PrepareLanguageHelp(page, error)) << error;
        const fs::path folder = Folder / "cache" / "Orvik" / "Help" / "0.51" / id;
        EXPECT_EQ(page, folder / ("help-" + id + ".html"));

        const std::string html = ReadFile(page);
        EXPECT_EQ(html.find("{{"), std::string::npos) << "a field left unfilled";
        int pictures = 0;
        // The 5 skips src=" itself. With a match at 100 and the closing quote at 130, the name is
        // the 25 characters from 105.
        for (std::size_t at = html.find("src=\""); at != std::string::npos; at = html.find("src=\"", at + 1)) {
            const std::string name = html.substr(at + 5, html.find('"', at + 5) - at - 5);
            EXPECT_EQ(name.rfind("help-assets/" + id + "/", 0), 0u) << name;
            EXPECT_TRUE(fs::is_regular_file(folder / name)) << name;
            ++pictures;
        }
        // Without this a page with no pictures would pass, as the loop above would check nothing.
        EXPECT_GT(pictures, 0);

        // The key table shows every default key under the name the settings window gives it.
        const TShortcutProfile defaults("default", "default", true);
        for (const TShortcutCategoryRows& category : BuildShortcutActionTree(&defaults, ""))
            for (const TShortcutActionRow& row : category.Actions) {
                // An action without keys has no binding 0 to ask for below.
                if (defaults.GetBindingCount(row.Action) == 0) continue;
                // Only the first binding is looked for, and the pattern stops after </kbd>, so
                // further keys may follow in the cell. Name and key are escaped because the page
                // holds them as HTML.
                EXPECT_NE(html.find("<tr><td>" + HtmlEscape(row.Name) + "</td><td><kbd>" +
                                    HtmlEscape(ShortcutBindingToText(defaults.BindingAt(row.Action, 0))) + "</kbd>"),
                          std::string::npos)
                    << row.Name;
            }
        FreeAppLanguages();
    }
}

} // namespace
} // namespace orvik::language_pack_tests
