/*
 * Checks text files at the level of bytes, and the splitting and joining of lines. Reading gives
 * UTF-8 text without its byte order mark and a flag that tells whether there was one; writing puts
 * the mark in front on request. The line functions work on strings alone.
 */
#include "platform/TextFiles.h"

#include "platform/Errors.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

namespace orvik {
namespace {

TEST(TextFiles, ReadsWithAndWithoutByteOrderMark)
{
    using namespace std::string_literals;
    struct Case { std::string Bytes; std::string Text; bool Bom; };
    // The two UTF-16 rows hold "a" and U+0105, low byte first and then high byte first, and both
    // must read as the UTF-8 bytes 61 C4 85. Their s suffix keeps the zero byte from ending the
    // string.
    const Case cases[] = {
        {"abc", "abc", false},
        {"\xEF\xBB\xBF" "abc", "abc", true},
        {"\xEF\xBB\xBF", "", true},
        {"\xEF\xBB", "\xEF\xBB", false}, // half a mark is text
        {"\xFF\xFE" "a\0\x05\x01"s, "a\xC4\x85", true},
        {"\xFE\xFF" "\0a\x01\x05"s, "a\xC4\x85", true},
        {"", "", false},
    };
    test::TTestFolder folder;
    for (const auto& c : cases) {
        test::WriteFile(folder / "t.txt", c.Bytes);
        TTextFileContent content = ReadTextFile(folder / "t.txt");
        EXPECT_EQ(content.Text, c.Text);
        EXPECT_EQ(content.HadBom, c.Bom);
    }
    EXPECT_THROW(ReadTextFile(folder / "missing.txt"), EFOpenError);
}

TEST(TextFiles, WritesWithOrWithoutByteOrderMark)
{
    test::TTestFolder folder;
    WriteTextFile(folder / "a.txt", "Zo\xC5\x82w\r\n", true);
    EXPECT_EQ(test::ReadFile(folder / "a.txt"), "\xEF\xBB\xBFZo\xC5\x82w\r\n");
    // The shorter text replaces the whole file: neither the old mark nor old bytes remain.
    WriteTextFile(folder / "a.txt", "x", false);
    EXPECT_EQ(test::ReadFile(folder / "a.txt"), "x");
}

TEST(TextFiles, SplitsOnEveryLineEndAndJoinsWithAChosenOne)
{
    using Lines = std::vector<std::string>;
    struct Case { std::string Text; Lines Expected; };
    // A line end closes a line and opens no new one, so "a\n" is one line and "a\n\n" two. In
    // "a\r\r\nb" the first CR ends "a" and the CR LF pair ends an empty line.
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\n\n", {"a", ""}},
        {"\r\n", {""}},
        {"a\n\r", {"a", ""}}, // LF then a lone CR: two line ends
        {"a\r\r\nb", {"a", "", "b"}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitLines(c.Text), c.Expected) << c.Text;

    // The last line gets a line end too unless the third argument is false, and an empty list
    // gives no lone line end.
    EXPECT_EQ(JoinLines({"a", "", "b"}, "\r\n"), "a\r\n\r\nb\r\n");
    EXPECT_EQ(JoinLines({"a", "b"}, "\n", false), "a\nb");
    EXPECT_EQ(JoinLines({}, "\n"), "");
}

} // namespace
} // namespace orvik
