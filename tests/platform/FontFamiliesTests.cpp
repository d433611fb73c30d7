// Font family lists as the platform gives them, with a family once per foundry, and as a person
// reads them.
#include "platform/FontFamilies.h"

#include <gtest/gtest.h>

namespace orvik::font_families_tests {
namespace {

TEST(FontFamilies, EachFamilyOnceByItsPlainName)
{
    // What a desktop with the URW and Noto fonts lists.
    const std::vector<std::string> families{
        "C059 [UKWN]", "C059 [urw]",     "DejaVu Sans",         "Nimbus Mono PS [UKWN]", "Nimbus Mono PS [urw]",
        "Nimbus Sans [URW ]", "nimbus sans [UKWN]", "Noto Sans", "Noto Sans Mono [GOOG]", "Noto Sans Mono",
    };
    EXPECT_EQ(PlainFontFamilyNames(families),
              (std::vector<std::string>{"C059", "DejaVu Sans", "Nimbus Mono PS", "Nimbus Sans", "Noto Sans",
                                        "Noto Sans Mono"}));
}

TEST(FontFamilies, OnlyATrailingFoundryIsDropped)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Nimbus Sans [URW ]", "Nimbus Sans"},
        {"Liberation Mono", "Liberation Mono"},
        {"Odd [Name] Sans", "Odd [Name] Sans"},  // brackets inside the name stay
        {"[Tag]", "[Tag]"},                      // nothing would be left of it
        {"Bracket]", "Bracket]"},
        {"", ""},
    };
    for (const auto& [given, plain] : cases) EXPECT_EQ(PlainFontFamilyName(given), plain) << given;
}

} // namespace
} // namespace orvik::font_families_tests
