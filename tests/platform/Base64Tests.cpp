#include "platform/Base64.h"

#include "platform/Errors.h"

#include <gtest/gtest.h>

namespace orvik {
namespace {

TEST(Base64, EncodesAndDecodesTheStandardVectors)
{
    struct Case { std::string Bytes, Text; };
    const Case cases[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
        {std::string("\xFB\xFF\x00", 3), "+/8A"},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> bytes(c.Bytes.begin(), c.Bytes.end());
        EXPECT_EQ(Base64Encode(bytes), c.Text);
        EXPECT_EQ(Base64Decode(c.Text), bytes) << c.Text;
    }
    std::vector<std::uint8_t> all(256);
    for (int i = 0; i < 256; ++i) all[i] = static_cast<std::uint8_t>(i);
    EXPECT_EQ(Base64Decode(Base64Encode(all)), all);
}

TEST(Base64, StrictDecodeRefusesBadInput)
{
    const char* bad[] = {
        "Zg=",      // length
        "Zm9",      // length
        "Zm9v\r\n", // line breaks
        "Zm 9",     // blank
        "Zm9-",     // URL alphabet
        "Z===",     // too much padding
        "====",     // padding only
        "Zg==Zm9v", // padding in the middle
        "Zm=v",     // padding inside a quantum
        "Zh==",     // bits under the padding
        "Zm9=",     // bits under the padding
    };
    for (const char* text : bad) EXPECT_THROW(Base64Decode(text), EConvertError) << text;
}

} // namespace
} // namespace orvik
