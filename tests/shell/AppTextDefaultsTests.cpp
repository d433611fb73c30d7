// The built-in default texts against the program's sources: every key that a call site names
// literally is there, with the call site's default.
#include "shell/AppTextCatalog.h"
#include "shell/textdefaults/TextDefaultSources.h"

#include "platform/AppText.h"
#include "platform/Json.h"
#include "platform/Errors.h"
#include "platform/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace orvik::app_text_defaults_tests {
namespace {

namespace fs = std::filesystem;

// The scan's calls, without the literals that only name keys.
std::vector<TTextUse> LiteralKeyUses(std::string_view text, const std::string& where)
{
    std::vector<TTextUse> uses;
    // The uses are moved out of the scan's temporary list, which lives until the loop ends.
    for (TTextUse& use : ScanTextUses(text, where))
        if (!use.NameOnly) uses.push_back(std::move(use));
    return uses;
}

TEST(AppTextDefaults, TheSourceScanFindsLiteralKeysOnly)
{
    // Three of these six calls count. A variable key, a key built with + and a function whose name
    // merely ends in AppText are left out.
    const std::string source = "x = AppText(\"a.b\", \"Jeden \"\n  \"dwa \\\"3\\\"\");\n"
                               "AppTextFmt( \"c.d\" , \"%d\\n\", {1});\n"
                               "AppText(key, \"e\"); AppText(\"f.\" + k, \"g\"); MyAppText(\"h\", \"i\");\n"
                               "AppText(\"j.k\", info.Name);\n";
    const std::vector<TTextUse> uses = LiteralKeyUses(source, "x");
    // Stops on a wrong count, since the lines below index the first three uses.
    ASSERT_EQ(uses.size(), 3u);
    EXPECT_EQ(uses[0].Key, "a.b");
    // Adjacent literals are joined across the line break and their escapes decoded, as C++ itself
    // does.
    EXPECT_EQ(uses[0].Default, "Jeden dwa \"3\"");
    EXPECT_EQ(uses[1].Key, "c.d");
    EXPECT_EQ(uses[1].Default, "%d\n");
    EXPECT_EQ(uses[2].Key, "j.k");
    // info.Name is no literal, so the key counts but its default stays unknown.
    EXPECT_EQ(uses[2].Default, std::nullopt);
}

TEST(AppTextDefaults, EveryLiteralKeyOfTheSourcesIsThereWithItsDefault)
{
    const auto members = ParseJsonObjectMembers(AppTextDefaultsJson());
    ASSERT_TRUE(members.has_value());
    std::map<std::string, std::string> defaults;
    for (const TJsonMember& member : *members) {
        // An ASSERT, because get<std::string>() below needs a string value.
        ASSERT_TRUE(member.Value.is_string()) << member.Name;
        EXPECT_EQ(member.Name, NormalizeAppTextKey(member.Name)) << "keys are stored trimmed and lower-cased";
        // emplace reports false for a key already in the map, so a repeated member fails here
        // instead of being merged unnoticed.
        EXPECT_TRUE(defaults.emplace(member.Name, member.Value.get<std::string>()).second) << member.Name << " twice";
    }

    std::size_t checked = 0;
    for (const TTextUse& use : ScanSourceTree(ORVIK_SOURCE_DIR)) {
        if (use.NameOnly) continue;
        ++checked;
        // The map holds normalised keys, so the call site's spelling is normalised too before the
        // lookup.
        auto it = defaults.find(NormalizeAppTextKey(use.Key));
        if (it == defaults.end()) {
            // ADD_FAILURE does not end the test, so one run lists the missing keys together; the
            // continue then keeps the end iterator from being dereferenced.
            ADD_FAILURE() << use.Where << ": \"" << use.Key << "\" is missing from resources/texts/app-text-defaults.json";
            continue;
        }
        // A use whose default is not a literal is checked for its key alone.
        if (use.Default) {
            EXPECT_EQ(it->second, *use.Default) << use.Where << ": " << use.Key;
        }
    }
    // A scan that matched nothing would otherwise pass without a single comparison.
    EXPECT_GT(checked, 0u);
}

TEST(AppTextDefaults, TheProgramsCatalogueStartsWithThem)
{
    TAppTextCatalogSources sources = DefaultAppTextCatalogSources();
    // Without the files, the texts compared below have to come from the embedded defaults.
    sources.DefaultsFiles.clear();
    TAppTextCatalog catalog(fs::path(), sources);
    EXPECT_EQ(catalog.LoadError(), "");
    const auto members = ParseJsonObjectMembers(AppTextDefaultsJson());
    ASSERT_TRUE(members.has_value());
    // Equal counts rule out extra keys; the loop then compares the texts one by one.
    EXPECT_EQ(catalog.GetKeys().size(), members->size());
    for (const TJsonMember& member : *members)
        EXPECT_EQ(catalog.GetDefaultText(member.Name), member.Value.get<std::string>()) << member.Name;
}

// Puts a use on one line for comparison. A missing default leaves out the "=", an empty one keeps
// it, so "g.h @f:1" and "a.b= @registered-road" stay distinct.
std::string Shown(const TTextUse& AUse)
{
    return AUse.Key + (AUse.Default ? "=" + *AUse.Default : std::string()) + (AUse.NameOnly ? " (named)" : "") + " @" +
           AUse.Where;
}

TEST(AppTextDefaults, TheScanReadsEveryFormOfTextCall)
{
    struct Case {
        const char* Source;
        std::vector<std::string> Uses; // calls only
    };
    // A message without a key of its own gets one from its text: "abc" gives message.1a47e90b
    // through AppMessageDlg and AppMessageText alike, and split literals are joined first. A
    // literal followed by + gives no message, but after a literal key it merely loses the default,
    // as with g.h. Calls in comments and AppMessageText forms with the wrong number of arguments
    // give nothing. The line number is that of the call's start. In the last case a "message."
    // literal directly followed by a text literal counts as a use, while "dock.left" in the same
    // position does not.
    const Case cases[] = {
        {"AppMessageDlg(\"abc\", TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});", {"message.1a47e90b=abc @f:1"}},
        {"AppMessageDlg(\"Czy \" \"zapisac?\", t, mbYesNo);", {"message.035aa16d=Czy zapisac? @f:1"}},
        {"AppMessageDlg(AppText(\"a.b\", \"Tekst\"), t, b);", {"a.b=Tekst @f:1"}},
        {"AppMessageDlg(\"Plik: \" + name, t, b); AppMessageDlg(AError.what(), t, b);", {}},
        {"x;\nAppMessageDlgFmt(\"k.fmt\", \"Plik %s\", {name}, t, b);", {"k.fmt=Plik %s @f:2"}},
        {"AppText(\" Update.Check_Failed \", \"Nie\");", {"update.check_failed=Nie @f:1"}},
        {"AppText(\"e.f\", \"Odr\\u0119czny\\x21\\t\");", {"e.f=Odr\xC4\x99" "czny!\t @f:1"}},
        {"AppText(\"g.h\", \"Tekst\" + suffix);", {"g.h @f:1"}},
        {"// AppText(\"c.d\", \"W komentarzu\")\nx = 1; // AppMessageDlg(\"abc\", t, b);", {}},
        {"throw E(AppMessageText(\"abc\"));", {"message.1a47e90b=abc @f:1"}},
        {"throw E(AppMessageTextFmt(\"Plik \"\n  \"%s\", {name}));", {"message.38934a63=Plik %s @f:1"}},
        {"r.ReadU8(AppMessageDefault( \"Brak pliku.\" ));", {"message.7ac1a410=Brak pliku. @f:1"}},
        {"AppMessageText(\"Plik: \" + name); AppMessageText(e.what()); AppMessageTextFmt(format, {1});", {}},
        {"AppMessageText(\"abc\", x); AppMessageTextFmt(\"abc\");", {}},
        {"return {true, \"message.clear.x\", \"Wyczyscic?\"};\nf(\"message.y\", t); {\"dock.left\", \"Lewo\"}",
         {"message.clear.x=Wyczyscic? @f:1"}},
    };
    // LiteralKeyUses has already dropped name-only uses, so an empty expectation still allows the
    // scan to have found named keys.
    for (const Case& c : cases) {
        std::vector<std::string> uses;
        for (const TTextUse& use : LiteralKeyUses(c.Source, "f")) uses.push_back(Shown(use));
        EXPECT_EQ(uses, c.Uses) << c.Source;
    }
}

TEST(AppTextDefaults, LiteralsThatLookLikeKeysNameThem)
{
    // A dotted lower-case literal outside a text call names a key, and one ending in a dot names a
    // prefix. "message." alone, a sentence with dots and a word without a dot name nothing.
    const std::string source = "{ascColors, \"atari_export.issue.colors\", \"Bez kolorow.\"},\n"
                               "AppText(\"graphics_mode.\" + info.Key, info.DisplayName);\n"
                               "HashedTextKey(\"message.\", t); Format(\"Plik.orv nie. Tak\"); x(\"nodot\");\n";
    std::vector<std::string> named;
    for (const TTextUse& use : ScanTextUses(source, "f"))
        if (use.NameOnly) named.push_back(Shown(use));
    EXPECT_EQ(named, (std::vector<std::string>{"atari_export.issue.colors (named) @f:1", "graphics_mode. (named) @f:2"}));
}

TEST(AppTextDefaults, TheCheckNamesEveryMissingDifferingAndUnusedKey)
{
    const TTextDefaults defaults = {{"a.b", "A"},           {"c.d", "C"},     {"graphics_mode.x", "X"},
                                    {"graphics_mode.x.y", "XY"}, {"old.key", "O"}, {"named.key", "N"}};
    // The name-only entries keep stored keys in use but demand nothing: not.a.text is absent from
    // the defaults and goes unreported. The prefix "graphics_mode." covers one further part, so it
    // saves graphics_mode.x but not graphics_mode.x.y.
    const std::vector<TTextUse> uses = {
        {"a.b", "A", "s.cpp:1"},
        {"a.b", "B", "registered-road"},
        {"e.f", "E", "s.cpp:2"},
        {"e.f", "E", "s.cpp:3"},
        {"c.x", std::nullopt, "s.cpp:4"},
        {"named.key", std::nullopt, "t.cpp:1", true},
        {"graphics_mode.", std::nullopt, "t.cpp:2", true},
        {"not.a.text", std::nullopt, "t.cpp:3", true},
    };
    // Problems with uses come first, in the order of the uses, then the unused keys. The key e.f
    // is missing at two places but is reported once, at the first.
    EXPECT_EQ(CheckTextDefaults(defaults, uses),
              (std::vector<std::string>{
                  R"(registered-road: "a.b" has the default "B", the file "A")",
                  R"(s.cpp:2: "e.f" is missing, default "E")",
                  R"(s.cpp:4: "c.x" is missing)",
                  R"("c.d" is used nowhere (default "C"))",
                  R"("graphics_mode.x.y" is used nowhere (default "XY"))",
                  R"("old.key" is used nowhere (default "O"))",
              }));
    EXPECT_TRUE(CheckTextDefaults({{"a.b", "A"}}, {{"a.b", "A", "s.cpp:1"}}).empty());
}

TEST(AppTextDefaults, TheRewriteTakesTheFirstDefaultOfTheUsesAndReportsTheOthers)
{
    // One key for each outcome: a.b is replaced, keep.me stays because its use has no literal
    // default, gone.key is dropped for lack of a use, and graphics_mode.x stays through its
    // prefix.
    const TTextDefaults current = {{"a.b", "Stary"}, {"keep.me", "K"}, {"gone.key", "G"}, {"graphics_mode.x", "X"}};
    const std::vector<TTextUse> uses = {
        {"a.b", "Nowy", "s.cpp:1"},
        {"a.b", "Inny", "registered-gallery"},
        {"a.b", "Nowy", "registered-road"},
        {"keep.me", std::nullopt, "s.cpp:2"},
        {"c.d", "C", "registered-road"},
        {"no.default", std::nullopt, "s.cpp:3"},
        {"graphics_mode.", std::nullopt, "t.cpp:1", true},
    };
    std::vector<std::string> conflicts;
    // For a.b the first use wins with "Nowy". The differing "Inny" becomes a conflict, while the
    // third use agrees with the first and adds none.
    EXPECT_EQ(CollectTextDefaults(current, uses, conflicts),
              (TTextDefaults{{"a.b", "Nowy"}, {"c.d", "C"}, {"graphics_mode.x", "X"}, {"keep.me", "K"}}));
    // A key without a default in either the uses or the current texts is reported and left out of
    // the result.
    EXPECT_EQ(conflicts, (std::vector<std::string>{R"(registered-gallery: "a.b" has the default "Inny", s.cpp:1 "Nowy")",
                                                   R"(s.cpp:3: "no.default" has no default anywhere)"}));
}

TEST(AppTextDefaults, TheFileIsSortedAsciiJsonThatReadsBackTheSame)
{
    // The Polish literal is split because a hex escape takes in the hex digits after it, and the
    // "c" of "czny" is one. The text of c.escapes holds a real backslash before u000A, not a line
    // feed.
    const TTextDefaults defaults = {{"b.polish", "Odr\xC4\x99" "czny"}, {"a.lines", "Raz\nDwa\tTrzy\r"},
                                    {"c.escapes", "\\u000A \"q\" \\"}};
    const std::string file = TextDefaultsFileText(defaults);
    // That backslash is doubled in the file; written singly, it would read back as a line feed.
    EXPECT_EQ(file, "{\n"
                    "  \"a.lines\": \"Raz\\nDwa\\tTrzy\\r\",\n"
                    "  \"b.polish\": \"Odr\\u0119czny\",\n"
                    "  \"c.escapes\": \"\\\\u000A \\\"q\\\" \\\\\"\n"
                    "}\n");
    EXPECT_EQ(ParseTextDefaults(file), defaults);

    // In turn: not an object, a key that is not lower-case, a value that is not a string, and a
    // repeated key.
    for (const char* broken : {"[1]", R"({"A.b": "x"})", R"({"a.b": 1})", R"({"a.b": "x", "a.b": "y"})"})
        EXPECT_THROW(ParseTextDefaults(broken), EConvertError) << broken;
}

TEST(AppTextDefaults, ARecordingReadsBackItsPairsUnderItsName)
{
    test::TTestFolder folder;
    const fs::path file = folder / "registered-road.txt";
    // A recorded text may hold line feeds and still take one line of the file. The blank line
    // between the two records must be skipped by the reader.
    test::WriteFile(file, RecordedTextLine("Dli.Title", "Linia 1\n\"DLI\" \xC5\x82") + "\n\n" +
                              RecordedTextLine("a.b", "") + "\n");
    std::vector<std::string> uses;
    for (const TTextUse& use : ReadRecordedTexts(file)) uses.push_back(Shown(use));
    // The file name without its extension becomes the place of the use, and an empty default
    // remains a default.
    EXPECT_EQ(uses, (std::vector<std::string>{"dli.title=Linia 1\n\"DLI\" \xC5\x82 @registered-road", "a.b= @registered-road"}));

    // One malformed line fails the whole file, even after a good one.
    test::WriteFile(file, RecordedTextLine("a.b", "x") + "\n[\"only the key\"]\n");
    EXPECT_THROW(ReadRecordedTexts(file), EConvertError);
}

TEST(AppTextDefaults, WhileRecordingCataloguesHandOverWhatCallSitesRegisterAndStartWithoutTheBuiltInTexts)
{
    // Made before the recorder is set, so what is registered with it later is not recorded.
    TAppTextCatalog before(fs::path(), {});
    std::vector<std::pair<std::string, std::string>> recorded;
    // The recorder keeps a reference to the local list, so it has to be taken away again before
    // the test ends.
    SetAppTextRegistrationRecorder(
        [&recorded](const std::string& AKey, const std::string& ADefault) { recorded.emplace_back(AKey, ADefault); });
    const TAppTextCatalogSources program = DefaultAppTextCatalogSources();
    EXPECT_FALSE(program.EmbeddedDefaults.has_value());
    EXPECT_TRUE(program.DefaultsFiles.empty());
    TAppTextCatalog catalog(fs::path(), program);
    EXPECT_TRUE(catalog.GetKeys().empty());
    // A catalogue given its own defaults keeps them while recording; its key from.file is already
    // known, so the call below records nothing for it.
    TAppTextCatalogSources own;
    own.EmbeddedDefaults = R"({"from.file": "Z pliku"})";
    TAppTextCatalog withDefaults(fs::path(), own);

    // The first registration of a key is the one recorded, under its normalised name: " A.B "
    // gives a.b with "Jeden", and the later "Dwa" is ignored.
    catalog.Text(" A.B ", "Jeden");
    catalog.Text("a.b", "Dwa");
    catalog.Text("c.d", "Trzy");
    withDefaults.Text("from.file", "Z kodu");
    before.Text("x.y", "Przed");
    // An empty function ends the recording, even for a catalogue made while it ran: e.f does not
    // reach the list.
    SetAppTextRegistrationRecorder({});
    catalog.Text("e.f", "Po");

    EXPECT_EQ(recorded, (std::vector<std::pair<std::string, std::string>>{{"a.b", "Jeden"}, {"c.d", "Trzy"}}));
    // The embedded texts return to the program's sources once the recorder is gone.
    EXPECT_TRUE(DefaultAppTextCatalogSources().EmbeddedDefaults.has_value());
}

} // namespace
} // namespace orvik::app_text_defaults_tests
