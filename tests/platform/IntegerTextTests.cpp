/*
 * Checks reading integers from text in two steps. SplitIntegerText takes off the sign and the base
 * prefix, and ReadIntegerDigits turns the remaining digits into a value no larger than a given
 * limit.
 */
#include "platform/IntegerText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace orvik {
namespace {

TEST(IntegerText, SignComesBeforeTheBasePrefix)
{
    struct Case {
        const char* Text;
        bool Negative;
        int Base;
        const char* Digits;
    };
    // Splitting does not judge the digits. "$-1" keeps its minus among them because a sign counts
    // only before the prefix, and "+0x" leaves none at all; refusing such text is left to
    // ReadIntegerDigits.
    const Case cases[] = {
        {"12", false, 10, "12"},   {"-12", true, 10, "12"},   {"+12", false, 10, "12"},
        {"$1f", false, 16, "1f"},  {"-$1F", true, 16, "1F"},  {"0x1F", false, 16, "1F"},
        {"0X1F", false, 16, "1F"}, {"+0x", false, 16, ""},    {"$-1", false, 16, "-1"},
        {"", false, 10, ""},       {"0", false, 10, "0"},     {" 1", false, 10, " 1"},
    };
    for (const Case& c : cases) {
        const TIntegerText parts = SplitIntegerText(c.Text);
        EXPECT_EQ(parts.Negative, c.Negative) << c.Text;
        EXPECT_EQ(parts.Base, c.Base) << c.Text;
        EXPECT_EQ(parts.Digits, c.Digits) << c.Text;
    }
}

TEST(IntegerText, DigitsAreReadUpToTheLimitAndNoFurther)
{
    struct Case {
        std::string Digits;
        int Base;
        std::uint64_t Limit;
        bool Ok;
        std::uint64_t Value;
    };
    // 18446744073709551616 is 2^64, one more than the type holds, so the limit must be checked
    // before a digit is added, or the value would wrap to 0 and pass.
    const Case cases[] = {
        {"65535", 10, 0xFFFF, true, 65535},
        {"65536", 10, 0xFFFF, false, 0},
        {"ffFF", 16, 0xFFFF, true, 0xFFFF},
        {"10000", 16, 0xFFFF, false, 0},
        {"18446744073709551615", 10, ~std::uint64_t{0}, true, ~std::uint64_t{0}},
        {"18446744073709551616", 10, ~std::uint64_t{0}, false, 0},
        {std::string(400, '9'), 10, ~std::uint64_t{0}, false, 0},
        {"", 10, 100, false, 0},
        {"1a", 10, 100, false, 0},
        {"12 ", 10, 100, false, 0},
        {"-1", 10, 100, false, 0},
    };
    for (const Case& c : cases) {
        // 77 is no case's result, so finding it afterwards shows that a failed read did not write.
        std::uint64_t value = 77;
        EXPECT_EQ(ReadIntegerDigits(c.Digits, c.Base, c.Limit, value), c.Ok) << c.Digits;
        EXPECT_EQ(value, c.Ok ? c.Value : 77) << c.Digits; // untouched on failure
    }
    EXPECT_EQ(IntegerDigitValue('7', 8), 7);
    EXPECT_EQ(IntegerDigitValue('8', 8), -1);
    EXPECT_EQ(IntegerDigitValue('F', 16), 15);
    EXPECT_EQ(IntegerDigitValue('g', 16), -1);
}

} // namespace
} // namespace orvik
