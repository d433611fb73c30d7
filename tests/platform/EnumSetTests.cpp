/*
 * Checks a set of enum members kept as bits in an unsigned integer, where the member with ordinal
 * n is bit n. Sets are built from member lists or from stored bits with FromBits, and Bits gives
 * the integer back. An optional size limits which bits count as members.
 */
#include "platform/EnumSet.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <initializer_list>

namespace orvik::enum_set_tests {
namespace {

// Ten members leave six unused bits in the 16-bit storage of TTenSet, while the eight of TByte
// fill theirs.
enum class TTen : std::uint8_t { t0, t1, t2, t3, t4, t5, t6, t7, t8, t9 };
enum class TByte : std::uint8_t { b0, b1, b2, b3, b4, b5, b6, b7 };

using TTenSet = TEnumSet<TTen, std::uint16_t, 10>;
using TByteSet = TEnumSet<TByte, std::uint8_t>;

// Files and settings store Bits(), so the ordinal-to-bit rule is the format.
TEST(EnumSet, BitOfEachMemberIsItsOrdinal)
{
    using enum TTen;
    struct Case { std::initializer_list<TTen> Members; std::uint16_t Bits; };
    // {t1, t3, t8} is 0x002 + 0x008 + 0x100 = 0x10A. A member listed twice sets its bit once, so
    // {t2, t2} is 0x004.
    const Case cases[] = {
        {{}, 0x000}, {{t0}, 0x001}, {{t9}, 0x200}, {{t1, t3, t8}, 0x10A}, {{t2, t2}, 0x004},
        {{t0, t1, t2, t3, t4, t5, t6, t7, t8, t9}, 0x3FF},
    };
    for (const auto& c : cases) {
        const TTenSet set(c.Members);
        EXPECT_EQ(set.Bits(), c.Bits);
        EXPECT_EQ(TTenSet::FromBits(c.Bits), set) << c.Bits;
        EXPECT_EQ(set.IsEmpty(), c.Bits == 0) << c.Bits;
        for (const TTen m : c.Members) EXPECT_TRUE(set.Contains(m)) << c.Bits;
    }
    EXPECT_EQ(TByteSet({TByte::b7, TByte::b0}).Bits(), 0x81);
}

TEST(EnumSet, StoredBitsAboveTheSizeAreDropped)
{
    struct Case { std::uint16_t Stored, Kept; };
    // The mask for ten members is 0x03FF: 0x8201 loses bit 15 and keeps 0x0201.
    const Case cases[] = {{0xFFFF, 0x03FF}, {0xFC00, 0x0000}, {0x8201, 0x0201}};
    for (const auto& c : cases) {
        const TTenSet set = TTenSet::FromBits(c.Stored);
        EXPECT_EQ(set.Bits(), c.Kept) << c.Stored;
        EXPECT_EQ(set.Count(), std::popcount(c.Kept)) << c.Stored;
    }
    // Without a size every bit of the storage is a member.
    EXPECT_EQ(TByteSet::FromBits(0xFF).Bits(), 0xFF);
    EXPECT_EQ(TByteSet::FromBits(0xFF).Count(), 8);
}

TEST(EnumSet, UnionIntersectionAndDifference)
{
    using enum TTen;
    const TTenSet a{t0, t4, t9};
    const TTenSet b{t4, t5};
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ(a + b, (TTenSet{t0, t4, t5, t9}));
    EXPECT_EQ(a * b, TTenSet{t4});
    EXPECT_EQ(a - b, (TTenSet{t0, t9}));
    EXPECT_EQ(b - a, TTenSet{t5});

    TTenSet s = a;
    // Both calls return the set itself, so they chain. Excluding t7, which is not in it, changes
    // nothing.
    s.Include(t1).Exclude(t9).Exclude(t7);
    EXPECT_EQ(s, (TTenSet{t0, t1, t4}));
    EXPECT_FALSE(s.Contains(t9));
}

} // namespace
} // namespace orvik::enum_set_tests
