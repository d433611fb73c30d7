/*
 * Covers the segment list and the file made from it: adding segments, validating the list, laying
 * out the bytes and writing them to disk. Adding checks only that the new data fits below $10000,
 * while overlaps between segments are found by validation. Writing must refuse a faulty list
 * before it touches the target file.
 */
#include "exchange/XexContainer.h"

#include "exchange/ExchangeTestSupport.h"

#include <gtest/gtest.h>

namespace orvik {
namespace {

using test::MessageOf;
using Bytes = std::vector<std::uint8_t>;

TEST(XexContainer, FileImageHasOneHeaderAndInclusiveEnds)
{
    TXexSegments segments;
    // The stored end is the address of the last byte: $2000 + 3 - 1 = $2002.
    AddXexSegment(segments, 0x2000, Bytes{0xA9, 0x01, 0x40});
    AddXexSegment(segments, 0xFFFF, Bytes{0x7E});
    AddXexSegment(segments, XexRunAddressVector, Bytes{0x00, 0x20});

    const Bytes expected = {0xFF, 0xFF,                                      // marker, once
                            0x00, 0x20, 0x02, 0x20, 0xA9, 0x01, 0x40,        // $2000-$2002
                            0xFF, 0xFF, 0xFF, 0xFF, 0x7E,                    // $FFFF-$FFFF
                            0xE0, 0x02, 0xE1, 0x02, 0x00, 0x20};             // RUNAD = $2000
    EXPECT_EQ(XexFileBytes(segments), expected);
    EXPECT_EQ(XexFileBytes({}), (Bytes{0xFF, 0xFF}));
}

TEST(XexContainer, AddingChecksTheSizeAndIgnoresEmptyData)
{
    TXexSegments segments;
    AddXexSegment(segments, 0x3000, Bytes{});
    EXPECT_TRUE(segments.empty());

    Bytes data = {1, 2};
    // Two bytes from $FFFE fill memory exactly up to $FFFF, the largest size this start allows.
    AddXexSegment(segments, 0xFFFE, data);
    data[0] = 9; // the list holds a copy
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0], (TXexSegment{0xFFFE, {1, 2}}));

    EXPECT_EQ(MessageOf([&] { AddXexSegment(segments, 0xFFFF, Bytes{1, 2}); }),
              "Segment XEX od $FFFF ma zbyt duzy rozmiar: 2 bajtow.");
    // The size 65536 would be 0 in sixteen bits and pass as empty; the message shows that it is
    // counted in full.
    EXPECT_EQ(MessageOf([&] { AddXexSegment(segments, 0x0001, Bytes(0x10000, 0)); }),
              "Segment XEX od $0001 ma zbyt duzy rozmiar: 65536 bajtow.");
    // A refused segment leaves the list as it was.
    EXPECT_EQ(segments.size(), 1u);
}

TEST(XexContainer, ValidationReportsTheFirstFault)
{
    struct Case {
        const char* Name;
        TXexSegments Segments;
        const char* Message;
    };
    // Ends are inclusive, so $2000-$20FF and $2100 only touch. An empty segment ends one below its
    // start: at $2050 it spans $2050-$204F, which still meets $2000-$20FF, whereas at $2000 it
    // ends at $1FFF, misses the byte at $2000 and is reported as empty. Ends are worked out beyond
    // sixteen bits: $FF08 + $200 - 1 = $10107. Messages name the segment listed first, even when
    // it lies higher.
    const std::vector<Case> cases = {
        {"adjacent", {{0x2000, Bytes(0x100, 0)}, {0x2100, Bytes(0x100, 0)}}, "<no error>"},
        {"whole memory", {{0x0000, Bytes(0x10000, 0)}}, "<no error>"},
        {"overlap by one byte",
         {{0x2000, Bytes(0x101, 0)}, {0x2100, Bytes(0x100, 0)}},
         "Segmenty XEX nachodza na siebie: $2000-$2100 i $2100-$21FF."},
        {"later segment below",
         {{0x2100, Bytes(0x10, 0)}, {0x2000, Bytes(0x200, 0)}},
         "Segmenty XEX nachodza na siebie: $2100-$210F i $2000-$21FF."},
        {"same start", {{0x4000, {1}}, {0x5000, {2}}, {0x4000, {3}}},
         "Segmenty XEX nachodza na siebie: $4000-$4000 i $4000-$4000."},
        {"empty", {{0x2000, {1}}, {0x2000, {}}}, "Pusty segment XEX."},
        // Segment by segment: an earlier segment's overlaps come before a later one's own fault.
        {"empty inside an earlier one",
         {{0x2000, Bytes(0x100, 0)}, {0x2050, {}}},
         "Segmenty XEX nachodza na siebie: $2000-$20FF i $2050-$204F."},
        {"overlap before a later segment past $FFFF",
         {{0xFF00, Bytes(0x10, 0)}, {0xFF08, Bytes(0x200, 0)}},
         "Segmenty XEX nachodza na siebie: $FF00-$FF0F i $FF08-$10107."},
        {"past $FFFF", {{0xFFFF, {1, 2}}}, "Segment XEX $FFFF-$10000 wychodzi poza pamiec 6502."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MessageOf([&] { ValidateXexSegments(c.Segments); }), c.Message) << c.Name;
}

TEST(XexContainer, WritesTheFileOrLeavesTheOldOneAlone)
{
    test::TScratchFolder folder;
    const auto target = folder.Path() / "picture.xex";
    test::WriteFile(target, "old");

    // The first segment covers $2000-$2001, so the two share one byte.
    const TXexSegments overlapping = {{0x2000, {1, 2}}, {0x2001, {3}}};
    EXPECT_THROW(WriteXexFile(target, overlapping), Exception);
    EXPECT_EQ(test::ReadFileBytes(target), (Bytes{'o', 'l', 'd'}));

    const TXexSegments program = {{0x2000, {0x4C, 0x00, 0x20}}, {0x02E0, {0x00, 0x20}}};
    WriteXexFile(target, program);
    EXPECT_EQ(test::ReadFileBytes(target), XexFileBytes(program));

    // The target's folder does not exist, so creating the file fails. The count below then expects
    // picture.xex alone in the scratch folder.
    EXPECT_THROW(WriteXexFile(folder.Path() / "missing" / "a.xex", program), EFCreateError);
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

} // namespace
} // namespace orvik
