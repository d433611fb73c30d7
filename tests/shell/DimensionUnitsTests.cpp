/*
 * Checks how a size typed, stepped or shown in a unit such as bytes converts to and from pixels. A
 * unit is a minimum in pixels and a factor of pixels per step. Reading and stepping both start
 * from the typed text, multiply by the factor and keep the result within the minimum and the
 * 32-bit range; showing divides and rounds up.
 */
#include "shell/DimensionUnits.h"

#include <gtest/gtest.h>

#include <limits>

namespace orvik::dimension_units_tests {
namespace {

struct TCase {
    const char* Name;
    TDimensionUnit Unit;
    const char* Text;
    std::int32_t Read;   // ReadPixels(Text)
    std::int32_t Up;     // StepPixels(Text, +1)
    std::int32_t Down;   // StepPixels(Text, -1)
};

// Minimum 8 pixels in bytes of 4 is 2 bytes: nothing typed or stepped goes below 8 pixels.
TEST(DimensionUnits, TypedAndSteppedNumbersInPixels)
{
    // Text that is no number or is out of range counts as 0, so stepping "x1" up gives 1. A
    // minimum between two units rounds up: 10 pixels in units of 4 become 12. A product too large
    // for 32 bits stays at the maximum, even when stepped down.
    const TCase cases[] = {
        {"bytes", {8, 4}, "3", 12, 16, 8},
        {"bytes below minimum", {8, 4}, "1", 8, 8, 8},
        {"bytes at minimum", {8, 4}, " 2 ", 8, 12, 8},
        {"letters", {8, 4}, "abc", 8, 8, 8},
        {"letters without minimum", {0, 1}, "x1", 0, 1, 0},
        {"letters, minimum 1", {1, 1}, "", 1, 1, 1},
        {"zero without minimum", {0, 1}, "0", 0, 1, 0},
        {"negative without minimum", {0, 1}, "-5", 0, 0, 0},
        {"hex notation", {0, 1}, "$10", 16, 17, 15},
        {"factor below 1", {0, -3}, "7", 7, 8, 6},
        {"minimum not a whole unit", {10, 4}, "3", 12, 16, 12},
        {"huge byte count", {0, 8}, "2147483647", std::numeric_limits<std::int32_t>::max(),
         std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max()},
        {"number out of range", {3, 1}, "99999999999", 3, 3, 3},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Unit.ReadPixels(c.Text), c.Read);
        // Both steps start from the same typed text, not from each other's result.
        EXPECT_EQ(c.Unit.StepPixels(c.Text, 1), c.Up);
        EXPECT_EQ(c.Unit.StepPixels(c.Text, -1), c.Down);
    }
}

TEST(DimensionUnits, PixelsShownInTheUnit)
{
    struct TShow {
        TDimensionUnit Unit;
        std::int32_t Pixels;
        std::int32_t Shown;
    };
    const TShow cases[] = {
        {{0, 4}, 10, 3},  // rounded up to whole bytes
        {{0, 4}, 12, 3},
        {{0, 8}, 12, 2},
        {{8, 4}, 1, 2},   // never below the minimum in bytes
        {{0, 4}, 0, 0},
        {{5, 1}, 5, 5},
        {{0, 0}, 9, 9},   // factor 0 counts as 1
    };
    for (const TShow& c : cases)
        EXPECT_EQ(c.Unit.PixelsToShown(c.Pixels), c.Shown) << c.Pixels << " pixels, factor " << c.Unit.Factor;
    // 10 pixels show as 3 bytes, which read back as 12 pixels.
    const TDimensionUnit bytes{0, 4};
    EXPECT_EQ(bytes.ShownToPixels(bytes.PixelsToShown(10)), 12);
}

} // namespace
} // namespace orvik::dimension_units_tests
