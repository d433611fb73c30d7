/*
 * Checks an INI file held as lines that can be edited without disturbing the rest.
 * TIniLines::Parse keeps the text exactly, the section calls read or change lines in memory, and
 * ToText or SaveToFile gives the result back. Section names match without regard to case.
 */
#include "platform/IniFile.h"

#include "TestFolder.h"

#include <gtest/gtest.h>

namespace orvik {
namespace {

using Pairs = std::vector<TIniKeyValue>;

std::vector<std::string> Keys(const Pairs& pairs)
{
    // Joining key and value keeps their blanks visible, so the comparison also shows that
    // ReadSection trims neither.
    std::vector<std::string> out;
    for (const auto& kv : pairs) out.push_back(kv.Key + "=" + kv.Value);
    return out;
}

TEST(IniFile, ParsesAndWritesBackByteForByte)
{
    // The texts mix CRLF, LF and a lone CR, and some have no final line end, so each line has to
    // remember its own ending.
    const char* texts[] = {
        "", "[A]\r\nx=1\r\n", "; note\n[A]\nx = 1 \r\n\r\n[B]\ry=2", "no section\nk=v",
        "[A]\n\n\n",
    };
    for (const char* text : texts) EXPECT_EQ(TIniLines::Parse(text).ToText(), text) << text;
}

TEST(IniFile, ReadsSectionsAsFlatKeyValueLines)
{
    TIniLines ini = TIniLines::Parse(
        "top=0\n[Settings]\nA=1\n noequals\n=skipped\n a = 2 \n[icons]\nb=3\n[SETTINGS]\nc=x=y\n");
    // Both [Settings] blocks are read as one, in file order. Lines without an equals sign or with
    // nothing before it are left out, and top=0 belongs to no section.
    EXPECT_EQ(Keys(ini.ReadSection("settings")), (std::vector<std::string>{"A=1", " a = 2 ", "c=x=y"}));
    EXPECT_EQ(Keys(ini.ReadSection("Icons")), (std::vector<std::string>{"b=3"}));
    EXPECT_TRUE(ini.ReadSection("missing").empty());
    EXPECT_TRUE(ini.HasSection("ICONS"));
}

TEST(IniFile, FirstLineWins)
{
    // Case is ignored but blanks are not: "roll.step " is another name.
    const Pairs pairs = {{"roll.step", "3"}, {"ROLL.STEP", " 4 "}, {"roll.step ", "5"}};
    EXPECT_EQ(FirstIniValue(pairs, "Roll.Step"), "3");
    EXPECT_EQ(FirstIniValue({{"roll.step ", "5"}}, "roll.step"), std::nullopt); // names are not trimmed
    EXPECT_EQ(FirstIniValue(pairs, "missing"), std::nullopt);
}

TEST(IniFile, ReplacingASectionKeepsEverythingElse)
{
    const Pairs values = {{"a", "1"}, {"b", "two words"}};
    struct Case { const char* Name; std::string Before; std::string After; };
    // The first matching header stays as it is written, its lines are replaced, and the blank line
    // before the next section survives. Later sections of the same name go entirely. Before a
    // section is appended, a last line without an ending gets one, and new lines use the file's
    // own kind of line end.
    const Case cases[] = {
        {"middle", "; c\r\n[Icons]\r\nx=1\r\n\r\n[Settings]\r\nold=1\r\nzz\r\n\r\n[Other]\r\ny= 2\r\n",
         "; c\r\n[Icons]\r\nx=1\r\n\r\n[Settings]\r\na=1\r\nb=two words\r\n\r\n[Other]\r\ny= 2\r\n"},
        {"duplicates removed", "[settings]\nold=1\n[X]\nk=v\n[SETTINGS]\nold=2\n",
         "[settings]\na=1\nb=two words\n[X]\nk=v\n"},
        {"missing, no final line end", "[Icons]\nx=1", "[Icons]\nx=1\n[Settings]\na=1\nb=two words\n"},
        {"empty file", "", "[Settings]\na=1\nb=two words\n"},
        {"header at the end", "[X]\r\n[Settings]", "[X]\r\n[Settings]\r\na=1\r\nb=two words\r\n"},
    };
    for (const auto& c : cases) {
        TIniLines ini = TIniLines::Parse(c.Before);
        ini.ReplaceSection("Settings", values);
        EXPECT_EQ(ini.ToText(), c.After) << c.Name;
    }
    TIniLines emptied = TIniLines::Parse("[Settings]\nx=1\n[B]\n");
    // An empty list removes the lines but keeps the header.
    emptied.ReplaceSection("settings", {});
    EXPECT_EQ(emptied.ToText(), "[Settings]\n[B]\n");
}

TEST(IniFile, SettingSectionValuesReplacesOnlyTheirKeys)
{
    const Pairs values = {{"a.left", "5"}, {"a.top", "7"}};
    struct Case { const char* Name; std::string Before; std::string After; };
    // Keys here match with the blanks around them ignored, so " a.LEFT =2" is replaced, unlike in
    // FirstIniValue. Each old line with a given key goes, and the new values are added at the end
    // of the section in their own order. The same key in [X] is untouched.
    const Case cases[] = {
        {"other keys kept in order, the values last",
         "[Pos]\nb.left=1\n a.LEFT =2\nb.top=3\na.top=4\n[X]\na.left=9\n",
         "[Pos]\nb.left=1\nb.top=3\na.left=5\na.top=7\n[X]\na.left=9\n"},
        {"a key given twice before goes whole", "[pos]\na.top=1\na.top=2\n", "[pos]\na.left=5\na.top=7\n"},
        {"a longer key is another key", "[Pos]\na.left2=1\n", "[Pos]\na.left2=1\na.left=5\na.top=7\n"},
        {"missing section", "[X]\nk=v\n", "[X]\nk=v\n[Pos]\na.left=5\na.top=7\n"},
    };
    for (const auto& c : cases) {
        TIniLines ini = TIniLines::Parse(c.Before);
        ini.SetSectionValues("Pos", values);
        EXPECT_EQ(ini.ToText(), c.After) << c.Name;
    }
}

TEST(IniFile, LoadsAndSavesFilesKeepingTheByteOrderMark)
{
    test::TTestFolder folder;
    // A missing file loads as an empty one instead of throwing, so a first save needs no special
    // case.
    EXPECT_TRUE(TIniLines::LoadFromFile(folder / "missing.ini").Lines().empty());

    test::WriteFile(folder / "o.ini", "\xEF\xBB\xBF[Icons]\r\nx=1\r\n");
    TIniLines ini = TIniLines::LoadFromFile(folder / "o.ini");
    EXPECT_TRUE(ini.HasBom());
    ini.ReplaceSection("Settings", {{"language", "en"}});
    ini.SaveToFile(folder / "o.ini");
    EXPECT_EQ(test::ReadFile(folder / "o.ini"), "\xEF\xBB\xBF[Icons]\r\nx=1\r\n[Settings]\r\nlanguage=en\r\n");
}

} // namespace
} // namespace orvik
