/*
 * Checks text formatting with percent specifiers, the parser for those specifiers, digit grouping,
 * and integer rounding. Format takes a template and a list of typed arguments and throws
 * EConvertError when they do not fit together. ParseFormatSpecs reads the same kind of template
 * without any arguments.
 */
#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/Rounding.h"

#include <gtest/gtest.h>

#include <limits>

namespace orvik {
namespace {

// Expected is null in the cases that must throw, where it is not read.
struct FormatCase {
    const char* Template;
    std::vector<FormatArg> Args;
    const char* Expected;
};

TEST(Format, FormatsTheSupportedSpecifiers)
{
    // Precision on an integer is a minimum number of digits and does not count the sign, so -5
    // with %.2d is "-05". Width counts characters, not bytes: the five-letter word ending in a
    // two-byte letter gets two blanks to reach 7. Halves round away from zero, and a result of
    // zero loses its minus sign. An explicit index also moves the running one, so the plain %s
    // after %0:s takes argument 1.
    const std::vector<FormatCase> cases = {
        {"Piksel poza obrazem: %d,%d.", {3, -1}, "Piksel poza obrazem: 3,-1."},
        {"%s/%s", {"a", std::string("b")}, "a/b"},
        {"$%4.4x", {0xD01A}, "$D01A"},
        {"$%2.2X", {7}, "$07"},
        {"%.2x", {255}, "FF"},
        {"%x", {-1}, "FFFFFFFF"},
        {"%u", {-1}, "4294967295"},
        {"%3.3d", {5}, "005"},
        {"%.2d", {-5}, "-05"},
        {"%3d|", {7}, "  7|"},
        {"%-8s|", {"abc"}, "abc     |"},
        {"%-7s|", {"zolw\xc4\x87"}, "zolw\xc4\x87  |"},
        {"%.1f", {2.25}, "2.3"},
        {"%.2f", {0.125}, "0.13"},
        {"%.1f", {-2.25}, "-2.3"},
        {"%.1f", {-0.04}, "0.0"},
        {"%.0f", {0.5}, "1"},
        {"%.2f", {9.999}, "10.00"},
        {"%.3f", {0.0004}, "0.000"},
        {"%f", {1e20}, "100000000000000000000.00"},
        {"%.1f", {3}, "3.0"},
        {"%*d", {4, 42}, "  42"},
        {"%.*x", {4, 0xAB}, "00AB"},
        {"%1:s %0:s %s", {"a", "b"}, "b a b"},
        {"100%% %d%%", {5}, "100% 5%"},
        {"%.3s", {"abcdef"}, "abc"},
        {"%n", {1234567.5}, "1,234,567.50"},
        {"%D", {12}, "12"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Format(c.Template, c.Args), c.Expected) << c.Template;
}

TEST(Format, RefusesBadTemplatesAndArguments)
{
    // An argument of the wrong type, too few arguments, an unknown letter, a percent sign at the
    // end and a dot without digits are all refused.
    const std::vector<FormatCase> cases = {
        {"%d", {"text"}, nullptr}, {"%s", {1}, nullptr},  {"%d %d", {1}, nullptr},
        {"%q", {1}, nullptr},      {"50%", {}, nullptr},   {"%.x", {1}, nullptr},
    };
    for (const auto& c : cases)
        EXPECT_THROW(Format(c.Template, c.Args), EConvertError) << c.Template;
}

TEST(Format, ParsesSpecifiersForComparison)
{
    auto specs = ParseFormatSpecs("a %1:-5.2d %% %*s");
    // %% is literal text and yields no specifier, so two remain. A star is recorded as FormatStar,
    // since its value comes from an argument.
    ASSERT_EQ(specs.size(), 2u);
    EXPECT_EQ(specs[0].Index, 1);
    EXPECT_TRUE(specs[0].LeftAlign);
    EXPECT_EQ(specs[0].Width, 5);
    EXPECT_EQ(specs[0].Precision, 2);
    EXPECT_EQ(specs[0].Type, 'd');
    EXPECT_EQ(specs[1].Width, TFormatSpec::FormatStar);
    EXPECT_EQ(specs[1].Type, 's');
}

TEST(Format, GroupsDigitsInThreesFromTheRight)
{
    // The sign stays outside the grouping. The smallest 64-bit value has no positive counterpart
    // in its own type, so it cannot simply be negated first.
    const struct {
        std::int64_t Value;
        const char* Separator;
        const char* Expected;
    } cases[] = {
        {0, ",", "0"},
        {999, ",", "999"},
        {1000, ",", "1,000"},
        {67108864, ",", "67,108,864"},
        {-1234567, ",", "-1,234,567"},
        {16777216, "\u00a0", "16\u00a0777\u00a0216"},
        {std::numeric_limits<std::int64_t>::min(), "", "-9223372036854775808"},
        {std::numeric_limits<std::int64_t>::max(), ".", "9.223.372.036.854.775.807"},
    };
    for (const auto& c : cases) EXPECT_EQ(GroupDigits(c.Value, c.Separator), c.Expected) << c.Value;
}

TEST(Rounding, HalfEvenAndHalfAway)
{
    struct Case { double Value; std::int64_t Even, Away; };
    // The two roundings differ only at exact halves: 2.5 goes to the even 2 or away from zero to
    // 3, while 2.4999 gives 2 in both.
    const Case cases[] = {{0.5, 0, 1},   {1.5, 2, 2},    {2.5, 2, 3},  {-0.5, 0, -1}, {-1.5, -2, -2},
                          {-2.5, -2, -3}, {2.4999, 2, 2}, {2.5001, 3, 3}, {7.0, 7, 7}};
    for (const auto& c : cases) {
        EXPECT_EQ(RoundHalfEven(c.Value), c.Even) << c.Value;
        EXPECT_EQ(RoundHalfAway(c.Value), c.Away) << c.Value;
    }
    // Plain C++ division would truncate -1 / 4 to 0; FloorDiv rounds down to -1.
    EXPECT_EQ(FloorDiv(-1, 4), -1);
    EXPECT_EQ(FloorDiv(-4, 4), -1);
    EXPECT_EQ(FloorDiv(7, 4), 1);
}

} // namespace
} // namespace orvik
