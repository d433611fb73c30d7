#include "platform/Hash.h"

#include <gtest/gtest.h>

namespace orvik {
namespace {

TEST(Hash, Fnv1aKnownValuesOverBytesAndUnits)
{
    struct Case { std::string Bytes; std::uint32_t Expected; };
    const Case cases[] = {
        {"", 0x811C9DC5u}, {"a", 0xE40C292Cu}, {"abc", 0x1A47E90Bu}, {"foobar", 0xBF9CF968u},
        {"\xC4\x85", 0x7A901AA2u}, // the two UTF-8 bytes of U+0105
    };
    for (const auto& c : cases) EXPECT_EQ(Fnv1a32(c.Bytes), c.Expected) << c.Bytes;

    struct UnitCase { std::u16string Units; std::uint32_t Expected; };
    const UnitCase units[] = {
        {u"abc", 0x1A47E90Bu},            // ASCII: same as over bytes
        {u"\u0105", 0x000AC240u},         // one whole unit, not its two bytes
        {u"Za\u017C\u00F3\u0142\u0107", 0x228D7E9Au},
        {u"\U0001F600", 0xCB31C4B8u},     // both surrogates folded in
    };
    for (const auto& c : units) EXPECT_EQ(Fnv1a32Utf16Units(c.Units), c.Expected);
}

TEST(Hash, Utf8Utf16RoundTripsAndInvalidInput)
{
    const std::string valid[] = {"", "abc", "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87", "\xF0\x9F\x98\x80", "\xEF\xBF\xBF"};
    for (const auto& s : valid) EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(s)), s);
    EXPECT_EQ(Utf8ToUtf16("\xF0\x9F\x98\x80"), std::u16string(u"\xD83D\xDE00"));

    struct Case { std::string Bytes; std::u16string Expected; };
    const Case invalid[] = {
        {"\xC0\xAF", u"\uFFFD\uFFFD"},          // overlong
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"}, // encoded surrogate
        {"a\xE2\x82", u"a\uFFFD\uFFFD"},        // cut short
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"}, // past U+10FFFF
        {"\x80x", u"\uFFFDx"},                   // stray continuation byte
    };
    for (const auto& c : invalid) EXPECT_EQ(Utf8ToUtf16(c.Bytes), c.Expected);

    EXPECT_EQ(Utf16ToUtf8(u"\xD800x"), "\xEF\xBF\xBDx");
    EXPECT_EQ(Utf16ToUtf8(u"x\xDC00"), "x\xEF\xBF\xBD");
}

} // namespace
} // namespace orvik
