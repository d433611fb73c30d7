// Checks the built-in assembler against an independent one that reads the same syntax.
#include "exchange/XexAssembler.h"

#include "exchange/ExchangeTestSupport.h"

#include <algorithm>
#include <cstdlib>

#include <gtest/gtest.h>

namespace orvik {
namespace {

using Bytes = std::vector<std::uint8_t>;

bool DasmInstalled() { return std::system("command -v dasm >/dev/null 2>&1") == 0; }

// dasm's raw output (-f3) runs from the first origin to the last byte, filling gaps; the origins
// must therefore ascend.
Bytes AssembleWithDasm(const test::TScratchFolder& folder, const std::string& source)
{
    const auto sourcePath = folder.Path() / "program.asm";
    const auto outputPath = folder.Path() / "program.bin";
    test::WriteFile(sourcePath, "    processor 6502\r\n" + source);
    const std::string command =
        "dasm '" + sourcePath.string() + "' -f3 '-o" + outputPath.string() + "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << source;
    return test::ReadFileBytes(outputPath);
}

void ExpectSameSegments(const std::string& source)
{
    const TXexSegments ours = AssembleXexSource(source);
    ASSERT_FALSE(ours.empty());
    test::TScratchFolder folder;
    const Bytes image = AssembleWithDasm(folder, source);
    const std::size_t first = ours.front().StartAddress;
    const std::size_t end = ours.back().StartAddress + ours.back().Data.size();
    ASSERT_EQ(image.size(), end - first) << source;
    for (const TXexSegment& segment : ours) {
        const auto offset = static_cast<std::ptrdiff_t>(segment.StartAddress - first);
        EXPECT_EQ(Bytes(image.begin() + offset, image.begin() + offset + static_cast<std::ptrdiff_t>(segment.Data.size())),
                  segment.Data)
            << "segment at " << segment.StartAddress;
    }
}

TEST(XexDasmCrossCheck, BothAssemblersProduceTheSameBytes)
{
    if (!DasmInstalled())
        GTEST_SKIP() << "dasm is not installed; the cross-check against it is skipped";

    const Bytes code = {0x78, 0xA9, 0x00, 0x8D, 0x0E, 0xD4, 0x8D, 0x00, 0xD4, 0xA2, 0x34, 0xA0, 0x81, 0x8E,
                        0x18, 0xD0, 0x8C, 0xC6, 0x02, 0x85, 0xFD, 0x86, 0xFE, 0x84, 0xFF, 0xA5, 0xFD, 0xA6,
                        0xFE, 0xA4, 0xFF, 0x8D, 0x00, 0x01, 0x58, 0x40, 0x4C, 0x62, 0xE4};
    Bytes data(40);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(0xFF - i * 5);
    const TXexSegments segments = {
        {0x02E0, {0x00, 0x20}}, {0x2000, code}, {0x2400, {0x70, 0x70, 0x70, 0x4E, 0x00, 0x40, 0x41, 0x00, 0x24}},
        {0x2600, code},         {0x4000, data},
    };
    const std::uint16_t codeStarts[] = {0x2000, 0x2600};
    ExpectSameSegments(RenderXexSegmentsSource(segments, codeStarts));

    // Hand-written: any case, decimal operands, comments and labels.
    ExpectSameSegments("    ORG $2000\r\n"
                       "start:\r\n"
                       "    LDA #1 ; first\r\n"
                       "    Sta 53274\r\n"
                       "    stx 255\r\n"
                       "    ldy 16\r\n"
                       "    JMP 8192\r\n"
                       "    org $2100\r\n"
                       "    .BYTE 1,$FF,255,0\r\n");
}

} // namespace
} // namespace orvik
