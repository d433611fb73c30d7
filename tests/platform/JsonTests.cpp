/*
 * Checks JSON parsing and writing. Size and nesting are checked first, then the text is parsed
 * either into a TJson or, with ParseJsonObjectMembers, into a list of top-level members, and
 * failures throw EConvertError with a message. WriteJson turns a value back into text that
 * ParseJson accepts.
 */
#include "platform/Json.h"

#include "platform/Errors.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

namespace orvik {
namespace {

TEST(Json, ParsesKeepingOrderAndReportsWhereItFailed)
{
    // The leading byte order mark is skipped, and "z" stays first although it sorts after "a".
    TJson j = ParseJson("\xEF\xBB\xBF{\"z\":1,\"a\":[true,null,\"x\"]}");
    ASSERT_TRUE(j.is_object());
    EXPECT_EQ(j.begin().key(), "z");
    EXPECT_EQ(j["a"][2], "x");

    struct Case { const char* Text; const char* Message; };
    // Lines and columns count from 1 and point at the character that could not be accepted: for
    // "tru }" it is the blank after the u, column 11. In the broken UTF-8 it is the byte after
    // \xC3, which cannot continue the sequence.
    const Case cases[] = {
        {"{\n  \"a\": tru }", "Nieprawidlowy tekst JSON (wiersz 2, kolumna 11)."},
        {"", "Nieprawidlowy tekst JSON (wiersz 1, kolumna 1)."},
        {"{\"a\":1,}", "Nieprawidlowy tekst JSON (wiersz 1, kolumna 8)."},
        {"[1] 2", "Nieprawidlowy tekst JSON (wiersz 1, kolumna 5)."},
        {"\"\xC3\x28\"", "Nieprawidlowy tekst JSON (wiersz 1, kolumna 3)."}, // invalid UTF-8
    };
    for (const auto& c : cases) EXPECT_EQ(test::MessageOf<EConvertError>([&] { (void)ParseJson(c.Text); }), c.Message);
}

TEST(Json, NumbersBeyondADoubleAreRefusedWithTheirPlace)
{
    struct Case { bool Members; const char* Text; const char* Message; };
    // Members chooses which of the two parsers is called; both must report the same. The column is
    // that of the number's last character, as in {"k":1e999}, where the last 9 is the tenth.
    const Case cases[] = {
        {false, "{\"k\":1e999}", "Liczba w tekscie JSON jest poza zakresem (wiersz 1, kolumna 10)."},
        {false, "[1,\n -1e400]", "Liczba w tekscie JSON jest poza zakresem (wiersz 2, kolumna 7)."},
        {true, "{\"k\":1e999}", "Liczba w tekscie JSON jest poza zakresem (wiersz 1, kolumna 10)."},
        {true, "{\"a\":{\"b\":[2e308]}}", "Liczba w tekscie JSON jest poza zakresem (wiersz 1, kolumna 16)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(test::MessageOf<EConvertError>([&] {
                      if (c.Members) (void)ParseJsonObjectMembers(c.Text);
                      else (void)ParseJson(c.Text);
                  }),
                  c.Message);
    }
    // Small and very long numbers still read: only what a double cannot hold is refused.
    EXPECT_EQ(ParseJson("[1e-999, 1.7976931348623157e308]")[0], 0.0);
}

TEST(Json, RefusesTooBigOrTooDeepBeforeParsing)
{
    // At most 10 bytes and 3 levels. The deep text below has 9 bytes, so the depth alone refuses
    // it.
    const TJsonLimits limits{10, 3};
    EXPECT_NO_THROW((void)ParseJson("[[[1]]]", limits));
    EXPECT_NO_THROW((void)ParseJson("[\"[[[[\"]", limits)); // brackets in strings do not count
    // The escaped quote does not end the string. If it did, the three brackets after it would
    // count and make four levels.
    EXPECT_NO_THROW((void)ParseJson("[\"\\\"[[[\"]", limits));
    EXPECT_EQ(test::MessageOf<EConvertError>([&] { (void)ParseJson("[[[[1]]]]", limits); }),
              "Tekst JSON jest zagniezdzony zbyt gleboko (najwyzej 3 poziomow).");
    EXPECT_EQ(test::MessageOf<EConvertError>([&] { (void)ParseJson("[1,2,3,4,5]", limits); }),
              "Tekst JSON jest za duzy (11 bajtow, najwyzej 10).");
    // Far deeper than any stack could take.
    EXPECT_THROW((void)ParseJson(std::string(100000, '['), {}), EConvertError);
}

TEST(Json, ObjectMembersKeepDuplicatesInDocumentOrder)
{
    // A parsed object would keep one value per name, so the members come as a list with both "a"
    // entries. Nested objects stay whole inside their value.
    auto members = ParseJsonObjectMembers(R"({"a":"1","b":{"c":[1,{"d":2}]},"a":"2","e":[]})");
    ASSERT_TRUE(members);
    ASSERT_EQ(members->size(), 4u);
    const char* names[] = {"a", "b", "a", "e"};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ((*members)[i].Name, names[i]);
    EXPECT_EQ((*members)[0].Value, "1");
    EXPECT_EQ((*members)[2].Value, "2");
    EXPECT_EQ((*members)[1].Value.dump(), R"({"c":[1,{"d":2}]})");
    EXPECT_TRUE((*members)[3].Value.is_array());

    // Valid JSON that is not an object gives an empty optional, while malformed text still throws.
    EXPECT_FALSE(ParseJsonObjectMembers("[{\"a\":1}]"));
    EXPECT_FALSE(ParseJsonObjectMembers("\"text\""));
    EXPECT_TRUE(ParseJsonObjectMembers("{}")->empty());
    EXPECT_THROW(ParseJsonObjectMembers("{\"a\":}"), EConvertError);
}

TEST(Json, WritesCompactOrIndentedWithChosenEscapes)
{
    TJson j = TJson::object();
    j["name"] = "Zo\xC5\x82w \xF0\x9F\x98\x80";
    j["ctl"] = "a\"b\\c\n\x01/\x7F";
    j["n"] = TJson::array({1, -2, 2.5, true, nullptr});
    j["empty"] = TJson::object();

    struct Case { TJsonWriteOptions Options; std::string Expected; };
    // The options are the indent width, whether to escape non-ASCII characters, and the line end,
    // which shows only with an indent. Escaping writes a character above U+FFFF as a surrogate
    // pair; \x7F is ASCII and stays raw either way. An empty object stays on one line even when
    // indented.
    const Case cases[] = {
        {{0, true, "\n"},
         R"({"name":"Zo\u0142w \uD83D\uDE00","ctl":"a\"b\\c\u000A\u0001/)" "\x7F" R"(","n":[1,-2,2.5,true,null],"empty":{}})"},
        {{0, false, "\n"},
         "{\"name\":\"Zo\xC5\x82w \xF0\x9F\x98\x80\",\"ctl\":\"a\\\"b\\\\c\\u000A\\u0001/\x7F\","
         "\"n\":[1,-2,2.5,true,null],\"empty\":{}}"},
        {{2, false, "\r\n"},
         "{\r\n  \"name\": \"Zo\xC5\x82w \xF0\x9F\x98\x80\",\r\n  \"ctl\": \"a\\\"b\\\\c\\u000A\\u0001/\x7F\",\r\n"
         "  \"n\": [\r\n    1,\r\n    -2,\r\n    2.5,\r\n    true,\r\n    null\r\n  ],\r\n  \"empty\": {}\r\n}"},
    };
    for (const auto& c : cases) {
        std::string text = WriteJson(j, c.Options);
        EXPECT_EQ(text, c.Expected);
        EXPECT_EQ(ParseJson(text), j); // what we write we read back
    }
    // Invalid UTF-8 is replaced, not refused: \xC3 becomes U+FFFD and the bracket after it is
    // kept.
    EXPECT_EQ(JsonQuote("\xC3\x28", true), "\"\\uFFFD(\"");
}

} // namespace
} // namespace orvik
