// The built-in default texts against the program's sources: every key that a call site names
// literally is there, with the call site's default.
#include "shell/AppTextCatalog.h"

#include "platform/AppText.h"
#include "platform/Json.h"
#include "platform/TextFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <regex>

namespace orvik::app_text_defaults_tests {
namespace {

namespace fs = std::filesystem;

struct TKeyUse {
    std::string Key;
    std::optional<std::string> Default; // none when the call site passes an expression
    std::string Where;
};

void SkipBlanks(std::string_view text, std::size_t& i)
{
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
}

// Adjacent string literals from i on, joined, with their escapes read; none when there is no literal.
std::optional<std::string> ReadLiterals(std::string_view text, std::size_t& i)
{
    std::optional<std::string> result;
    for (;;) {
        std::size_t k = i;
        SkipBlanks(text, k);
        if (k >= text.size() || text[k] != '"') return result;
        std::string value;
        for (++k; k < text.size() && text[k] != '"'; ++k) {
            if (text[k] != '\\') {
                value += text[k];
                continue;
            }
            const char e = text[++k];
            value += e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
        }
        result = result.value_or("") + value;
        i = k + 1;
    }
}

// Calls of AppText and AppTextFmt whose key is one literal followed by the default.
std::vector<TKeyUse> LiteralKeyUses(std::string_view text, const std::string& where)
{
    static const std::regex call(R"((^|[^A-Za-z0-9_])AppText(Fmt)?\s*\()");
    std::vector<TKeyUse> uses;
    const std::string source(text);
    for (auto it = std::sregex_iterator(source.begin(), source.end(), call); it != std::sregex_iterator(); ++it) {
        std::size_t i = static_cast<std::size_t>(it->position() + it->length());
        std::optional<std::string> key = ReadLiterals(text, i);
        SkipBlanks(text, i);
        if (!key || i >= text.size() || text[i] != ',') continue; // no key literal, or a key built from parts
        ++i;
        uses.push_back({*key, ReadLiterals(text, i), where});
    }
    return uses;
}

TEST(AppTextDefaults, TheSourceScanFindsLiteralKeysOnly)
{
    const std::string source = "x = AppText(\"a.b\", \"Jeden \"\n  \"dwa \\\"3\\\"\");\n"
                               "AppTextFmt( \"c.d\" , \"%d\\n\", {1});\n"
                               "AppText(key, \"e\"); AppText(\"f.\" + k, \"g\"); MyAppText(\"h\", \"i\");\n"
                               "AppText(\"j.k\", info.Name);\n";
    const std::vector<TKeyUse> uses = LiteralKeyUses(source, "x");
    ASSERT_EQ(uses.size(), 3u);
    EXPECT_EQ(uses[0].Key, "a.b");
    EXPECT_EQ(uses[0].Default, "Jeden dwa \"3\"");
    EXPECT_EQ(uses[1].Key, "c.d");
    EXPECT_EQ(uses[1].Default, "%d\n");
    EXPECT_EQ(uses[2].Key, "j.k");
    EXPECT_EQ(uses[2].Default, std::nullopt);
}

TEST(AppTextDefaults, EveryLiteralKeyOfTheSourcesIsThereWithItsDefault)
{
    const auto members = ParseJsonObjectMembers(AppTextDefaultsJson());
    ASSERT_TRUE(members.has_value());
    std::map<std::string, std::string> defaults;
    for (const TJsonMember& member : *members) {
        ASSERT_TRUE(member.Value.is_string()) << member.Name;
        EXPECT_EQ(member.Name, NormalizeAppTextKey(member.Name)) << "keys are stored trimmed and lower-cased";
        EXPECT_TRUE(defaults.emplace(member.Name, member.Value.get<std::string>()).second) << member.Name << " twice";
    }

    std::size_t checked = 0;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(ORVIK_SOURCE_DIR) / "src")) {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
        const std::string where = entry.path().lexically_relative(ORVIK_SOURCE_DIR).string();
        for (const TKeyUse& use : LiteralKeyUses(ReadTextFile(entry.path()).Text, where)) {
            ++checked;
            auto it = defaults.find(NormalizeAppTextKey(use.Key));
            if (it == defaults.end()) {
                ADD_FAILURE() << use.Where << ": \"" << use.Key << "\" is missing from resources/texts/app-text-defaults.json";
                continue;
            }
            if (use.Default) {
                EXPECT_EQ(it->second, *use.Default) << use.Where << ": " << use.Key;
            }
        }
    }
    EXPECT_GT(checked, 0u);
}

TEST(AppTextDefaults, TheProgramsCatalogueStartsWithThem)
{
    TAppTextCatalogSources sources = DefaultAppTextCatalogSources();
    sources.DefaultsFiles.clear();
    TAppTextCatalog catalog(fs::path(), sources);
    EXPECT_EQ(catalog.LoadError(), "");
    const auto members = ParseJsonObjectMembers(AppTextDefaultsJson());
    ASSERT_TRUE(members.has_value());
    EXPECT_EQ(catalog.GetKeys().size(), members->size());
    for (const TJsonMember& member : *members)
        EXPECT_EQ(catalog.GetDefaultText(member.Name), member.Value.get<std::string>()) << member.Name;
}

} // namespace
} // namespace orvik::app_text_defaults_tests
