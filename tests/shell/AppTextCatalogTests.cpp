/*
 * Exercises a catalogue of display texts found by key, first as separate objects and then as the
 * program-wide instance. Each lookup brings its own default text, which registers the key; an
 * override is shown before a language text, and the default is shown when neither fits.
 * Replacements are checked when they are set or loaded, and again at lookup against the default of
 * that call. Each test works in its own fixture folder, and any source file must be written before
 * the catalogue is constructed, because the constructor reads it. The last three tests change
 * global state, the instance and the message box handler, and put it back before they end.
 */
#include "shell/AppTextCatalog.h"

#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/Json.h"
#include "platform/TestFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>

namespace orvik {
namespace {

namespace fs = std::filesystem;
using test::MessageOf;

// UTF-8 byte order mark. Files the catalogue writes start with it, while the tests feed it input
// both with and without the mark, so reading must accept either.
constexpr const char* Bom = "\xEF\xBB\xBF";
// Must match the catalogue's message byte for byte: tests compare it, and one also hashes it to
// build the key of its translation, so a changed letter would change that key too.
constexpr const char* PlaceholderError = "Nadpisany tekst musi zawierac te same parametry formatu (np. %d, %s, %x).";
constexpr const char* FilterError = "Filtr plikow musi zachowac ten sam uklad separatorow \"|\".";

class AppTextCatalogTest : public ::testing::Test {
protected:
    fs::path OverridesFile() const { return Folder / "orvik.text-overrides.json"; }
    // A user file that should take effect has to be in place before this call, since loading
    // happens in the constructor. With no such file the catalogue starts without overrides and
    // without a load error.
    TAppTextCatalog Make(TAppTextCatalogSources sources = {}) const { return TAppTextCatalog(OverridesFile(), sources); }
    test::TTestFolder Folder;
};

TEST_F(AppTextCatalogTest, KeysAreNormalisedAndTheFirstDefaultIsKept)
{
    auto catalog = Make();
    // Trimming and lower-casing turn this key into "update.check_failed", the form used by the
    // next line, so both spellings reach one entry.
    EXPECT_EQ(catalog.Text(" Update.Check_Failed ", "Blad"), "Blad");
    catalog.SetOverride("update.check_failed", "Failed");
    EXPECT_EQ(catalog.Text("UPDATE.CHECK_FAILED", "Blad"), "Failed");
    EXPECT_TRUE(catalog.HasOverride(" update.Check_failed"));

    EXPECT_EQ(catalog.Text("a.b", "Pierwszy"), "Pierwszy");
    EXPECT_EQ(catalog.Text("a.b", "Drugi"), "Drugi"); // each call without a replacement gets its own default
    EXPECT_EQ(catalog.GetDefaultText("A.B"), "Pierwszy");
    // Asking for the default of an unknown key gives an empty text and does not register the key,
    // as the list below shows.
    EXPECT_EQ(catalog.GetDefaultText("missing"), "");
    // Keys come back normalised and sorted, not in order of registration: "update.check_failed"
    // was registered first but is listed last.
    EXPECT_EQ(catalog.GetKeys(), (std::vector<std::string>{"a.b", "update.check_failed"}));
}

TEST_F(AppTextCatalogTest, ValidatesReplacementsAgainstTheDefaultsPlaceholders)
{
    // A null Default means the key is never registered; an empty Error means the replacement must
    // be accepted.
    struct Case { const char* Key; const char* Default; const char* Text; const char* Error; };
    // Only the sequence of placeholder letters is compared, ignoring case and width: "%s|%x" and
    // "%-8s|%x" both reduce to s, x, while "%d %s" against "%s %d" gives d, s against s, d and
    // fails. A key without a default counts as having no placeholders, so "%d" is refused there.
    // The separator rule depends on the key starting with "filter.", which is why "notfilter.png"
    // may lose its bar.
    const Case cases[] = {
        {"file.open", "Plik %d", "Plik %s", PlaceholderError},
        {"file.open", "Plik %d", "Plik %D", ""},
        {"file.open", "Plik %d", "File", PlaceholderError},
        {"file.pair", "%s|%x", "%-8s|%x", ""},
        {"file.pair", "%d %s", "%s %d", PlaceholderError}, // order counts
        {"progress", "100%% gotowe", "100%% ready", ""},
        {"progress", "Gotowe w 50%", "Done: 50%", ""}, // a final "%" contributes nothing
        {"filter.png", "Obrazy PNG|*.png", "PNG images (*.png)", FilterError},
        {"filter.png", "Obrazy PNG|*.png", "PNG images|*.png", ""},
        {"filter.all", "Wszystkie pliki", "All|files", ""},  // no bar in the default: not counted
        {"notfilter.png", "Obrazy PNG|*.png", "PNG images", ""},
        {"no.default", nullptr, "%d", PlaceholderError},
    };
    for (const auto& c : cases) {
        auto catalog = Make();
        if (c.Default) catalog.Text(c.Key, c.Default);
        // Starts out non-empty so that the accepted rows prove a successful check clears the
        // message.
        std::string error = "stale";
        EXPECT_EQ(catalog.ValidateOverride(c.Key, c.Text, error), std::string(c.Error).empty()) << c.Key << " " << c.Text;
        EXPECT_EQ(error, c.Error) << c.Key << " " << c.Text;
        if (!std::string(c.Error).empty()) {
            // Setting applies the same check as validating, but reports failure by throwing, and
            // must leave no override behind.
            EXPECT_EQ(MessageOf<EConvertError>([&] { catalog.SetOverride(c.Key, c.Text); }), c.Error);
            EXPECT_FALSE(catalog.HasOverride(c.Key));
        }
    }
}

TEST_F(AppTextCatalogTest, AReplacementThatCouldBreakFormattingIsNeverShown)
{
    // Fits says whether Replacement can be formatted with the arguments that Default was written
    // for.
    struct Case { const char* Replacement; const char* Default; bool Fits; };
    // Stricter than the letter check in what it reads, looser in order: "%1:s %0:s" picks
    // arguments 1 and 0, which "%s %s" supplies, whereas "%2:s" wants index 2 when only 0 and 1
    // exist. "%*d" has the same letter as "%d" but consumes two arguments, the width and the
    // value.
    const Case cases[] = {
        {"%1:s %0:s", "%s %s", true},      // reordered
        {"%x", "%d", true},
        {"%.1f", "%d", true},              // an integer can be shown as a real
        {"%-8s|%4x", "%s|%x", true},
        {"%d", "zwykly tekst 50% gotowe", true}, // the default is no format
        {"%2:s", "%s %s", false},          // reads a third argument
        {"%*d", "%d", false},              // "*" reads one more
        {"%d %.*f", "%d %f", false},
        {"%d", "%f", false},               // a real cannot be shown as an integer
        {"%s", "%d", false},
        {"%*:d", "%d", false},             // index from an argument
        {"50% %d", "%d", false},           // malformed
    };
    for (const auto& c : cases) EXPECT_EQ(ReplacementFitsFormat(c.Replacement, c.Default), c.Fits) << c.Replacement;

    // Through the catalogue: these pass the placeholder-letter check but are passed over.
    auto catalog = Make();
    catalog.Text("a.count", "Ilosc: %d");
    // Accepted, because the letters are d on both sides; the extra argument read by "*" is only
    // caught when the text is looked up.
    catalog.SetOverride("a.count", "Count: %*d");
    EXPECT_EQ(catalog.Text("a.count", "Ilosc: %d"), "Ilosc: %d");
    // No default is passed here, so the stored override is judged against the registered one and
    // loses in the same way.
    EXPECT_EQ(catalog.GetEffectiveText("a.count"), "Ilosc: %d");
    catalog.Text("b.pair", "%s z %s");
    catalog.SetOverride("b.pair", "%1:s of %0:s");
    EXPECT_EQ(catalog.Text("b.pair", "%s z %s"), "%1:s of %0:s");
    // Another call site with another default: judged against the default of this call.
    EXPECT_EQ(catalog.Text("b.pair", "%s"), "%s");
}

TEST_F(AppTextCatalogTest, LanguageTextsLoadWholeOrNotAtAll)
{
    auto catalog = Make();
    catalog.Text("a.one", "Jeden %d");
    catalog.Text("a.two", "Dwa");
    // Covers three things at once: "A.One " is normalised before matching, "later.key" has no
    // default yet, and "a.two" appears twice.
    catalog.LoadLanguageFromJsonText(R"({"A.One ":"One %d","later.key":"Later %s","a.two":"x","a.two":"Two"})");
    EXPECT_EQ(catalog.Text("a.one", "Jeden %d"), "One %d");
    EXPECT_EQ(catalog.Text("a.two", "Dwa"), "Two"); // the last duplicate wins
    // Taken without a default; shown once a call site registers a fitting default.
    EXPECT_EQ(catalog.Text("later.key", "Pozniej %s"), "Later %s");
    // The loaded "Later %s" stays in the catalogue but cannot take the number this call would
    // format, so the call gets its own default back.
    EXPECT_EQ(catalog.Text("later.key", "Pozniej %d"), "Pozniej %d");

    // Taken after the good load, so that the failed loads below can be shown to leave the revision
    // alone.
    const int revision = catalog.Revision();
    struct Case { const char* Json; const char* Message; };
    // The first row puts valid entries ahead of the bad one, so storing entries while still
    // checking would leave "Zwei" behind. A number too large for a double is reported by the
    // parser, before the rule that values must be texts, and the column is that of its last
    // character: in {"a.two":1e999} the number fills columns 10 to 14.
    const Case bad[] = {
        {R"({"a.two":"Zwei","x.y":"z","a.one":"Eins %s"})", "a.one: Nadpisany tekst musi zawierac te same parametry formatu (np. %d, %s, %x)."},
        {R"(["a.one"])", "Plik tekstow musi zawierac obiekt JSON."},
        {R"({"a.two":{"nested":1}})", "a.two: Wartosc musi byc tekstem."},
        {R"({"a.two":1e999})", "Liczba w tekscie JSON jest poza zakresem (wiersz 1, kolumna 14)."},
        {R"({"a.two":"Zwei","x":[-1e400]})", "Liczba w tekscie JSON jest poza zakresem (wiersz 1, kolumna 27)."},
    };
    for (const auto& c : bad) EXPECT_EQ(MessageOf<EConvertError>([&] { catalog.LoadLanguageFromJsonText(c.Json); }), c.Message);
    EXPECT_THROW(catalog.LoadLanguageFromJsonText("{\"a\":"), EConvertError);
    // Still the text from the first load, so none of the failed loads replaced even one entry.
    EXPECT_EQ(catalog.Text("a.two", "Dwa"), "Two");
    EXPECT_EQ(catalog.Revision(), revision);

    catalog.ClearLanguage();
    EXPECT_EQ(catalog.Text("a.two", "Dwa"), "Dwa");
    EXPECT_EQ(catalog.Revision(), revision + 1);
}

TEST_F(AppTextCatalogTest, RevisionMovesOnlyWhenALayerChanges)
{
    auto catalog = Make();
    catalog.Text("k", "v");
    // Change is the expected difference in revision caused by this one step.
    struct Step { const char* Name; std::function<void()> Action; int Change; };
    // The steps share one catalogue and depend on their order: "remove" needs the override from
    // "set", and "clear" needs the one from "set again". Loading "{}" counts as a change although
    // it holds no texts, while clearing a layer that is already empty does not.
    const Step steps[] = {
        {"remove missing", [&] { catalog.RemoveOverride("k"); }, 0},
        {"clear empty overrides", [&] { catalog.ClearOverrides(); }, 0},
        {"clear empty language", [&] { catalog.ClearLanguage(); }, 0},
        {"set", [&] { catalog.SetOverride("k", "w"); }, 1},
        {"remove", [&] { catalog.RemoveOverride("K"); }, 1},
        {"set again", [&] { catalog.SetOverride("k", "w"); }, 1},
        {"clear", [&] { catalog.ClearOverrides(); }, 1},
        {"load language", [&] { catalog.LoadLanguageFromJsonText("{}"); }, 1},
        {"lookup", [&] { catalog.Text("new.key", "x"); }, 0},
    };
    for (const auto& s : steps) {
        // Read anew for every step, so a wrong count in one does not spill into the following
        // ones.
        int before = catalog.Revision();
        s.Action();
        EXPECT_EQ(catalog.Revision() - before, s.Change) << s.Name;
    }
}

TEST_F(AppTextCatalogTest, OverridesFileBytes)
{
    using TTexts = std::map<std::string, std::string, std::less<>>;
    struct Case { TTexts Texts; std::string Json; };
    const Case cases[] = {
        {{}, "{}"},
        {{{"b.key", "x"}, {"a.key", "Zo\xC5\x82w"}}, R"({"a.key":"Zo\u0142w","b.key":"x"})"},
        {{{"k", "a\"b\\c/d"}}, R"({"k":"a\"b\\c/d"})"},
        {{{"k", "l1\r\nl2\t\x7F"}}, "{\"k\":\"l1\\u000D\\u000Al2\\u0009\x7F\"}"},
        {{{"k", "\xF0\x9F\x98\x80 \xC3\xB3"}}, R"({"k":"\uD83D\uDE00 \u00F3"})"},
    };
    for (const auto& c : cases) EXPECT_EQ(AppTextOverridesFileBytes(c.Texts), Bom + c.Json);
}

TEST_F(AppTextCatalogTest, SaveWritesTheOverridesAndAFreshCatalogueReadsThemBack)
{
    // Neither "new" nor "folder" exists yet, so Save has to create the missing folders itself.
    const fs::path nested = Folder / "new" / "folder" / "o.json";
    TAppTextCatalog catalog(nested);
    catalog.Text("z.last", "Z");
    catalog.Text("a.first", "A %s");
    catalog.SetOverride("z.last", "\xC5\xBB");
    catalog.SetOverride("a.first", "B %s");
    catalog.Save();
    EXPECT_EQ(test::ReadFile(nested), std::string(Bom) + R"({"a.first":"B %s","z.last":"\u017B"})");

    TAppTextCatalog reread(nested);
    // The new catalogue has no defaults registered, and overrides for unregistered keys must still
    // load without an error.
    EXPECT_EQ(reread.LoadError(), "");
    EXPECT_EQ(reread.GetOverrideText("z.last"), "\xC5\xBB");
    // The override was loaded before its default was known; this call supplies "A %s", which "B
    // %s" fits.
    EXPECT_EQ(reread.Text("a.first", "A %s"), "B %s");

    catalog.ExportOverrides(Folder / "orv-texts.json");
    EXPECT_EQ(test::ReadFile(Folder / "orv-texts.json"), test::ReadFile(nested));
}

TEST_F(AppTextCatalogTest, ABrokenOverridesFileFallsBackToTheEmbeddedOverridesAndIsLeftAlone)
{
    const std::string broken = "{\"a.b\": ";
    test::WriteFile(OverridesFile(), broken);
    TAppTextCatalogSources sources;
    sources.EmbeddedDefaults = R"({"a.b":"Domyslny","c.d":"Inny %d"})";
    sources.EmbeddedOverrides = R"({"a.b":"Wbudowany"})";
    auto catalog = Make(sources);
    // Only checks that there is a message, leaving the parser free to word it.
    EXPECT_NE(catalog.LoadError(), "");
    EXPECT_EQ(catalog.Text("a.b", "Domyslny"), "Wbudowany");
    EXPECT_EQ(test::ReadFile(OverridesFile()), broken);

    // A user file whose text does not fit its default counts as broken too.
    test::WriteFile(OverridesFile(), R"({"c.d":"Other %s"})");
    auto mismatched = Make(sources);
    EXPECT_EQ(mismatched.LoadError(), std::string("c.d: ") + PlaceholderError);
    // One misfit discards the whole user file, and the embedded overrides take its place.
    EXPECT_EQ(mismatched.GetOverrideText("a.b"), "Wbudowany");

    // An explicit Save is what replaces the rejected file: it writes the overrides now in use,
    // here the embedded ones, and clears the load error.
    mismatched.Save();
    EXPECT_EQ(mismatched.LoadError(), "");
    EXPECT_EQ(test::ReadFile(OverridesFile()), std::string(Bom) + R"({"a.b":"Wbudowany"})");
}

TEST_F(AppTextCatalogTest, ANumberBeyondADoubleInAnySourceIsALoadErrorNotAFailedStart)
{
    const std::string bad = R"({"k":1e999})";
    const std::string message = "Liczba w tekscie JSON jest poza zakresem (wiersz 1, kolumna 10).";
    const fs::path defaultsFile = Folder / "orv-pl.json";
    struct Case {
        // Puts the bad text into one source, either by writing a file or by filling a field of the
        // sources.
        const char* Name;
        std::function<void(TAppTextCatalogSources&)> Place;
    };
    // The "defaults file" row has to stay last: each round deletes that file first, and the checks
    // after the loop still need the copy it writes.
    const Case cases[] = {
        {"overrides file", [&](TAppTextCatalogSources&) { test::WriteFile(OverridesFile(), bad); }},
        {"embedded defaults", [&](TAppTextCatalogSources& s) { s.EmbeddedDefaults = bad; }},
        {"embedded overrides", [&](TAppTextCatalogSources& s) { s.EmbeddedOverrides = bad; }},
        {"defaults file",
         [&](TAppTextCatalogSources& s) {
             test::WriteFile(defaultsFile, bad);
             s.DefaultsFiles = {defaultsFile};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Clears what the previous round wrote; otherwise a leftover bad file could supply the
        // expected error in place of the source under test.
        fs::remove(OverridesFile());
        fs::remove(defaultsFile);
        TAppTextCatalogSources sources;
        c.Place(sources);
        std::unique_ptr<TAppTextCatalog> catalog;
        // Held by pointer because the macro runs its statement in an inner scope, and the
        // catalogue is needed after it.
        ASSERT_NO_THROW(catalog = std::make_unique<TAppTextCatalog>(OverridesFile(), sources));
        EXPECT_EQ(catalog->LoadError(), message);
        // A failed source leaves the catalogue usable: the lookup simply returns the default it
        // was given.
        EXPECT_EQ(catalog->Text("k", "Tekst"), "Tekst");
    }
    EXPECT_EQ(test::ReadFile(defaultsFile), bad); // read, never rewritten

    // Importing such a file fails the same way and keeps the overrides and their file.
    fs::remove(OverridesFile());
    auto catalog = Make();
    catalog.SetOverride("k", "Moj");
    catalog.Save();
    const std::string saved = test::ReadFile(OverridesFile());
    EXPECT_EQ(MessageOf<EConvertError>([&] { catalog.ImportOverrides(defaultsFile); }), message);
    EXPECT_EQ(catalog.GetOverrideText("k"), "Moj");
    EXPECT_EQ(test::ReadFile(OverridesFile()), saved);
}

TEST_F(AppTextCatalogTest, DefaultsComeFromTheEmbeddedTextsElseTheFirstDefaultsFile)
{
    test::WriteFile(Folder / "orv-pl.json", std::string(Bom) + R"({"from.file":"Z pliku"})");
    struct Case {
        const char* Name;
        std::optional<std::string> Embedded;
        std::vector<std::string> Keys;
        bool Error;
    };
    // An absent embedded text and one without entries both lead on to the files, but a malformed
    // one ends the search with an error and no keys. "Dup.Key" and "dup.key" normalise to the same
    // key and are listed once.
    const Case cases[] = {
        {"embedded", R"({"Dup.Key":"Pierwszy","dup.key":"Drugi"})", {"dup.key"}, false},
        {"file", std::nullopt, {"from.file"}, false},
        {"empty embedded", "{}", {"from.file"}, false},
        {"broken embedded", "[1]", {}, true}, // the file is not tried then
    };
    for (const auto& c : cases) {
        TAppTextCatalogSources sources;
        sources.EmbeddedDefaults = c.Embedded;
        // The first path does not exist and must be skipped without setting a load error.
        sources.DefaultsFiles = {Folder / "missing.json", Folder / "orv-pl.json"};
        auto catalog = Make(sources);
        EXPECT_EQ(catalog.GetKeys(), c.Keys) << c.Name;
        EXPECT_EQ(catalog.LoadError().empty(), !c.Error) << c.Name;
    }
    TAppTextCatalogSources sources;
    sources.EmbeddedDefaults = R"({"dup.key":"Pierwszy","dup.key":"Drugi"})";
    // For defaults the first duplicate wins, the reverse of language texts, where the last one
    // does.
    EXPECT_EQ(Make(sources).GetDefaultText("dup.key"), "Pierwszy");
}

TEST_F(AppTextCatalogTest, AFailedImportKeepsTheOverridesAndTheFile)
{
    auto catalog = Make();
    catalog.Text("a.one", "Jeden %d");
    catalog.Text("a.two", "Dwa");
    catalog.SetOverride("a.two", "Mine");
    catalog.Save();
    const std::string saved = test::ReadFile(OverridesFile());

    // The valid "a.two" comes before the bad "a.one", so an import that applied entries as it went
    // would already have replaced "Mine".
    test::WriteFile(Folder / "bad.json", R"({"a.two":"Theirs","a.one":"One %s"})");
    EXPECT_EQ(MessageOf<EConvertError>([&] { catalog.ImportOverrides(Folder / "bad.json"); }),
              std::string("a.one: ") + PlaceholderError);
    // Unlike a missing defaults file, which is passed over, a missing import file is an error to
    // the caller.
    EXPECT_THROW(catalog.ImportOverrides(Folder / "missing.json"), EFOpenError);
    EXPECT_EQ(catalog.GetOverrideText("a.two"), "Mine");
    EXPECT_EQ(test::ReadFile(OverridesFile()), saved);

    test::WriteFile(Folder / "good.json", std::string(Bom) + R"({"a.one":"One %d"})");
    // Import replaces the whole set instead of merging, so "a.two" disappears, and it writes the
    // overrides file without a call to Save.
    catalog.ImportOverrides(Folder / "good.json");
    EXPECT_FALSE(catalog.HasOverride("a.two"));
    EXPECT_EQ(catalog.Text("a.one", "Jeden %d"), "One %d");
    EXPECT_EQ(test::ReadFile(OverridesFile()), std::string(Bom) + R"({"a.one":"One %d"})");
}

TEST_F(AppTextCatalogTest, LookupsFromSeveralThreadsAtOnce)
{
    auto catalog = Make();
    catalog.Text("shared", "S");
    catalog.SetOverride("shared", "T");
    std::vector<std::thread> threads;
    // Each thread registers 500 keys of its own while also reading the shared one. The number t is
    // copied because the loop goes on changing it; the catalogue is captured by reference and must
    // outlive the threads.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&catalog, t] {
            for (int i = 0; i < 500; ++i) {
                catalog.Text("thread" + std::to_string(t) + "." + std::to_string(i), "d");
                // The override "T" outranks the language text "L", so readers must see "T" however
                // the reloads below interleave.
                if (catalog.Text("shared", "S") != "T") ADD_FAILURE();
            }
        });
    // Runs on the main thread while the others look up and register, so replacing the language
    // layer competes with both.
    for (int i = 0; i < 200; ++i) catalog.LoadLanguageFromJsonText(R"({"shared":"L"})");
    // Joining comes before the count, which would otherwise miss keys, and before the vector is
    // destroyed, since destroying a joinable std::thread ends the program.
    for (auto& th : threads) th.join();
    // Four threads with 500 keys each make 2000, plus "shared".
    EXPECT_EQ(catalog.GetKeys().size(), 2001u);
}

TEST_F(AppTextCatalogTest, TheProgramWideCatalogueServesAppTextAndMessageBoxes)
{
    // The first key is "message." followed by the hash of "abc", the text given to the message box
    // below; that is how the box finds its replacement without naming a key.
    test::WriteFile(OverridesFile(), R"({"message.1a47e90b":"Komunikat","x.y":"Tekst %d"})");
    CreateAppTexts(OverridesFile(), {});
    std::string shown;
    // Stands in for the real box, recording the text it would show and answering at once.
    SetAppMessageBoxHandler([&](const TAppMessageBox& box) {
        shown = box.Text;
        return mrOk;
    });
    EXPECT_EQ(AppTextFmt("X.Y", "Domyslny %d", {7}), "Tekst 7");
    EXPECT_EQ(AppMessageDlg("abc", TMsgDlgType::mtError, {TMsgDlgBtn::mbOK}), mrOk);
    EXPECT_EQ(shown, "Komunikat");
    // Showing the box also registered its text as the default of the hashed key.
    EXPECT_EQ(AppTextCatalogInstance()->GetDefaultText("message.1a47e90b"), "abc");

    FreeAppTexts();
    // The handler refers to the local variable "shown", so it has to be removed before the test
    // returns.
    SetAppMessageBoxHandler({});
    // With the catalogue gone, a formatted lookup still works and uses the default passed in.
    EXPECT_EQ(AppTextFmt("x.y", "Domyslny %d", {7}), "Domyslny 7");
}

// The program-wide catalogue raises its own errors in the language it shows: the message is looked
// up while the catalogue is busy with the text that failed.
TEST_F(AppTextCatalogTest, TheProgramWideCataloguesOwnErrorsAreTranslated)
{
    CreateAppTexts(OverridesFile(), {});
    // Shared ownership: this pointer keeps the catalogue alive even after FreeAppTexts drops the
    // program-wide one.
    const std::shared_ptr<TAppTextCatalog> catalog = AppTextCatalogInstance();
    // Builds the quoted JSON name of a message, using the hash of its default text as the key.
    const auto key = [](std::string_view AText) { return JsonQuote(HashedTextKey("message", AText), false); };
    catalog->Text("x.y", "Plik %d");
    // The second translation keeps %d, %s and %x in the order of the default, since the messages
    // are themselves catalogue texts and must fit in the same way.
    catalog->LoadLanguageFromJsonText("{" + key("Plik tekstow musi zawierac obiekt JSON.") +
                                      ":\"A texts file must hold a JSON object.\"," + key(PlaceholderError) +
                                      ":\"An override must keep the format parameters (%d, %s, %x).\"}");
    // The failed load leaves the earlier language in place, and that language translates the
    // failure. A lookup that waited for the failing call to finish would hang here.
    EXPECT_EQ(MessageOf<EConvertError>([&] { catalog->LoadLanguageFromJsonText("[1]"); }),
              "A texts file must hold a JSON object.");
    EXPECT_EQ(MessageOf<EConvertError>([&] { catalog->SetOverride("x.y", "File %s"); }),
              "An override must keep the format parameters (%d, %s, %x).");
    FreeAppTexts();
}

TEST_F(AppTextCatalogTest, MessagesAreLookedUpUnderTheHashOfTheirDefaultOrFormat)
{
    const std::string missing = "Nie znaleziono pliku: %s";
    const std::string empty = "Plik jest pusty.";
    const std::string range = "Piksel %d,%d poza obrazem.";
    // The hash is taken from the format, before any argument is filled in, so one translation of
    // the missing-file message serves every file name.
    const auto key = [](std::string_view AText) { return JsonQuote(HashedTextKey("message", AText), false); };
    // "Pixel %s outside the image." loads although it does not fit, because no default is
    // registered for its key yet; the mismatch shows up at lookup.
    const std::string language = "{" + key(missing) + ":\"File not found: %s\"," + key(empty) +
                                 ":\"The file is empty.\"," + key(range) + ":\"Pixel %s outside the image.\"}";
    struct Case {
        const char* Name;
        bool Catalogue;
        bool English;
        std::string Missing, Empty, Range;
    };
    // English needs Catalogue as well, because the language is loaded into the instance created
    // just before. The first row relies on no earlier test having left a program-wide catalogue
    // behind.
    const Case cases[] = {
        {"no catalogue", false, false, "Nie znaleziono pliku: a.orv", empty, "Piksel 3,4 poza obrazem."},
        {"no language", true, false, "Nie znaleziono pliku: a.orv", empty, "Piksel 3,4 poza obrazem."},
        // The pixel's translation reads one text where the default gives two numbers: never shown.
        {"English", true, true, "File not found: a.orv", "The file is empty.", "Piksel 3,4 poza obrazem."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Catalogue) CreateAppTexts(OverridesFile(), {});
        if (c.English) AppTextCatalogInstance()->LoadLanguageFromJsonText(language);
        std::string shown;
        SetAppMessageBoxHandler([&](const TAppMessageBox& box) {
            shown = box.Text;
            return mrOk;
        });
        EXPECT_EQ(AppMessageTextFmt(missing, {"a.orv"}), c.Missing);
        EXPECT_EQ(AppMessageText(empty), c.Empty);
        EXPECT_EQ(AppMessageTextFmt(range, {3, 4}), c.Range);
        // A message box shows a text already looked up as it stands, translated or not.
        AppMessageDlg(AppMessageTextFmt(missing, {"a.orv"}), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        EXPECT_EQ(shown, c.Missing);
        // Here the box is given the untranslated default and does the lookup itself, so the result
        // must equal that of AppMessageText.
        AppMessageDlg(empty, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        EXPECT_EQ(shown, c.Empty);
        if (c.Catalogue) {
            // The registered default is the format with its "%s", not the finished message
            // containing "a.orv".
            EXPECT_EQ(AppTextCatalogInstance()->GetDefaultText(HashedTextKey("message", missing)), missing);
            // Freed in every round, so that neither the catalogue nor its language carries over
            // into the next case.
            FreeAppTexts();
        }
        // "shown" belongs to this round of the loop, so the handler that refers to it must go
        // before the round ends.
        SetAppMessageBoxHandler({});
    }
}

} // namespace
} // namespace orvik
