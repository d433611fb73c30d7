/*
 * Tests writing a payload as a Graph2Font MCH file. Bitmap, AddPmg and AddColorEntry build the
 * payload, MchOptions fits the export options to it, and TableByte finds a value in the tables
 * that follow the cells. A file starts with 30 rows of nine-byte cells, a mode byte and eight
 * scanlines, then holds tables with one byte per scanline, and the full variant ends in a 32-byte
 * trailer. Options are fitted to a payload as it stands, so a test that adds player data fits them
 * again.
 */
#include "exchange/Graph2FontMch.h"

#include "exchange/ExchangeTestSupport.h"
#include "model/AtariPixelPacking.h"
#include "model/ThrowsMessage.h"

#include <gtest/gtest.h>

namespace orvik::graph2font_mch_tests {
namespace {

using Bytes = std::vector<std::uint8_t>;
using enum TAtariGraphicsMode;
using enum TGraph2FontMchVariant;

// Byte i of the raster (row after row) is i * 7 + 1.
TAtariExportPayload Bitmap(TAtariGraphicsMode mode, int rowBytes, int height, bool proportional = false)
{
    TAtariExportPayload p = test::BitmapPayload(mode, rowBytes, height, proportional, [rowBytes](int l, int c) {
        return static_cast<std::uint8_t>((l * rowBytes + c) * 7 + 1);
    });
    // Needed before any entry is appended, because readers of DliData step through it by this
    // size.
    p.DliEntrySize = AtariDliEntrySize;
    return p;
}

// A single-line PMG block with these player and missile positions and sizes.
void AddPmg(TAtariExportPayload& p, std::uint8_t hposp0, std::uint8_t sizep0, std::uint8_t displayLineOffset)
{
    p.HasPmg = true;
    p.PmgResolution = 1;
    p.PmgBasePage = 0x80;
    p.PmgDisplayLineOffset = displayLineOffset;
    p.PmgMemory.assign(2048, 0);
    for (int i = 0; i < 256; ++i) p.PmgMemory[1024 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    p.PmgMissileOffset = 768;
    p.PmgPlayerOffsets = {1024, 1280, 1536, 1792};
    // Index 2 is the priority, 5 the missile sizes, 6 to 9 the player colours, 10 to 13 the player
    // positions, 14 to 17 the missile positions and 18 to 21 the player sizes.
    p.PmgRegisters = {1, 0x80, 0x24, 3, 0x3E, 0xE4, 0x1A, 0x2A, 0x3A, 0x4A, hposp0, 90, 100, 110, 60, 61, 62, 63,
                      sizep0, 1, 0, 3};
}

// Appends in call order without sorting, which lets a test hand over entries out of line order.
// The count is raised by hand because the append call sees only the byte vector.
void AddColorEntry(TAtariExportPayload& p, std::uint16_t line, TAtariColorRegister reg, std::uint8_t value)
{
    TAtariColorRegisters values;
    values[reg] = value;
    AppendPackedDliEntry(p.DliData, line, TAtariColorRegisterSet{reg}, {}, values, {});
    ++p.DliEntryCount;
}

// Starts from the short format, yet the data built from these options can still be the medium or
// full variant, depending on the payload's mode and player data.
TAtariBinaryExportOptions MchOptions(const TAtariExportPayload& payload)
{
    TAtariBinaryExportOptions o = DefaultAtariBinaryExportOptions(TAtariBinaryExportFormat::abfMchG2fShort);
    FitAtariBinaryExportOptions(o, payload);
    return o;
}

std::uint8_t TableByte(const Bytes& data, int rowBytes, int table, int index, int line)
{
    // The cells take 30 * 9 = 270 bytes for each byte of line width, so at 40 bytes the tables
    // start at 10800.
    return data[static_cast<std::size_t>(270 * rowBytes + table + 240 * index + line)];
}

TEST(Graph2FontMch, SizesIdentifyWidthAndVariant)
{
    struct Case {
        std::int32_t RowBytes;
        TGraph2FontMchVariant Variant;
        std::int32_t Size;
    };
    // At 40 bytes the short file is 10800 bytes of cells and five colour tables of 240 bytes,
    // 12000 in all. All nine sizes differ, which is why the length alone identifies both width and
    // variant.
    const Case cases[] = {{32, gmvShort, 9840},  {40, gmvShort, 12000},  {48, gmvShort, 14160},
                          {32, gmvMedium, 14720}, {40, gmvMedium, 16880}, {48, gmvMedium, 19040},
                          {32, gmvFull, 28673},   {40, gmvFull, 30833},   {48, gmvFull, 32993}};
    for (const Case& c : cases) {
        EXPECT_EQ(Graph2FontMchSize(c.RowBytes, c.Variant), c.Size);
        std::int32_t rowBytes = 0;
        TGraph2FontMchVariant variant = gmvShort;
        ASSERT_TRUE(FindGraph2FontMchLayout(static_cast<std::size_t>(c.Size), rowBytes, variant)) << c.Size;
        EXPECT_EQ(rowBytes, c.RowBytes);
        EXPECT_EQ(variant, c.Variant);
    }
    std::int32_t rowBytes = 0;
    TGraph2FontMchVariant variant = gmvShort;
    EXPECT_FALSE(FindGraph2FontMchLayout(12001, rowBytes, variant));
    EXPECT_TRUE(ThrowsMessage<EArgumentException>([] { Graph2FontMchSize(36, gmvShort); },
                                                  "Graph2Font MCH wymaga 32, 40 albo 48 bajtow na linie. Aktualnie: 36."));
}

TEST(Graph2FontMch, VariantFollowsModeAndPmg)
{
    TAtariExportPayload mono = Bitmap(agmMonoHires, 40, 240);
    Bytes data = BuildAtariBinaryExportData(mono, MchOptions(mono));
    ASSERT_EQ(data.size(), 12000u);
    EXPECT_EQ(data[0], 2) << "mode byte of a 1 bpp bitmap";
    // Only the first cell carries the mode; the others would show a nonzero byte here only for an
    // inverse character.
    for (std::size_t cell = 1; cell < 30 * 40; ++cell) ASSERT_EQ(data[cell * 9], 0) << cell;
    // Cell (row 1, column 2), scanline 3 is raster line 11, byte 2.
    EXPECT_EQ(data[(40 + 2) * 9 + 1 + 3], mono.PackedPixels[11 * 40 + 2]);
    EXPECT_EQ(TableByte(data, 40, Graph2FontMchColorTables, 0, 239), mono.ColorRegisters[TAtariColorRegister::acrCOLBK]);
    EXPECT_EQ(TableByte(data, 40, Graph2FontMchColorTables, 4, 0), mono.ColorRegisters[TAtariColorRegister::acrCOLPF3]);

    AddPmg(mono, 100, 0, 32);
    data = BuildAtariBinaryExportData(mono, MchOptions(mono));
    ASSERT_EQ(data.size(), 16880u);
    // The PMG document's player colours replace COLPM0-3.
    EXPECT_EQ(TableByte(data, 40, Graph2FontMchPmgColorTables, 2, 100), 0x3A);

    TAtariExportPayload nine = Bitmap(agmGtiaNineColor, 40, 240);
    nine.PackedPixels[0] = 0x80; // pixel values 8 (background) and 0
    data = BuildAtariBinaryExportData(nine, MchOptions(nine));
    // A GTIA mode needs the full variant even without player data.
    ASSERT_EQ(data.size(), 30833u);
    EXPECT_EQ(data[0], 0x1A) << "mode byte: bitmap 2, 4 bpp 2 << 2, nine colours 1 << 4";
    EXPECT_EQ(data[1], 0x05) << "8 becomes 0, 0 becomes 5";
    const std::size_t t = data.size() - 32;
    EXPECT_EQ(data[t - 1], 24);
    EXPECT_EQ(data[t + 27], 0x80);
    EXPECT_EQ(data[t + 26], nine.ColorRegisters[TAtariColorRegister::acrCOLBK]);
    EXPECT_EQ(data[t + 0], 0) << "no PMG: positions stay 0";
}

TEST(Graph2FontMch, DliEntriesBecomeScanlineTables)
{
    // Proportional four-colour picture: two output lines per picture line.
    TAtariExportPayload wide = Bitmap(agmFourColorWide, 40, 120, true);
    // These entries are out of line order on purpose, and two set the same register on one line,
    // so the result depends on the order after sorting.
    AddColorEntry(wide, 10, TAtariColorRegister::acrCOLPF0, 0xA1);
    AddColorEntry(wide, 10, TAtariColorRegister::acrCOLPF0, 0xA2);
    AddColorEntry(wide, 5, TAtariColorRegister::acrCOLPF1, 0x66);
    AddColorEntry(wide, 10, TAtariColorRegister::acrCOLBK, 0x44);
    AddColorEntry(wide, 200, TAtariColorRegister::acrCOLPF2, 0x77); // below the source area
    TAtariBinaryExportOptions options = MchOptions(wide);
    options.SourceLineOffset = 4;
    const Bytes data = BuildAtariBinaryExportData(wide, options);
    const std::uint8_t baseBk = wide.ColorRegisters[TAtariColorRegister::acrCOLBK];
    EXPECT_EQ(TableByte(data, 40, Graph2FontMchColorTables, 0, 11), baseBk);
    EXPECT_EQ(TableByte(data, 40, Graph2FontMchColorTables, 0, 12), 0x44);
    EXPECT_EQ(TableByte(data, 40, Graph2FontMchColorTables, 0, 239), 0x44);
    // The exchange sort moves the line-5 entry first and swaps the two line-10 entries: $A1 comes last.
    EXPECT_EQ(TableByte(data, 40, Graph2FontMchColorTables, 1, 12), 0xA1);
    EXPECT_EQ(TableByte(data, 40, Graph2FontMchColorTables, 2, 1), wide.ColorRegisters[TAtariColorRegister::acrCOLPF1]);
    EXPECT_EQ(TableByte(data, 40, Graph2FontMchColorTables, 2, 2), 0x66);
    EXPECT_EQ(TableByte(data, 40, Graph2FontMchColorTables, 3, 239), wide.ColorRegisters[TAtariColorRegister::acrCOLPF2]);
}

TEST(Graph2FontMch, PlayerPositionsSizesAndMemory)
{
    TAtariExportPayload nine = Bitmap(agmGtiaNineColor, 40, 240);
    AddPmg(nine, 250, 2, 0);
    TDliPmgRegisters values;
    values[TDliPmgRegister::dprHPOSP1] = 120;
    AppendPackedDliEntry(nine.DliData, 30, {}, TDliPmgRegisterSet{TDliPmgRegister::dprHPOSP1}, {}, values);
    ++nine.DliEntryCount;

    // A 40-byte picture into a narrow 32-byte line: every position moves 16 colour clocks right.
    TAtariBinaryExportOptions options = MchOptions(nine);
    options.TargetRowBytes = 32;
    // The picture loses 8 bytes of width, 4 on each side, and a byte spans 4 colour clocks, which
    // gives the shift of 16.
    options.SourceRowBytes = 32;
    Bytes data = BuildAtariBinaryExportData(nine, options);
    ASSERT_EQ(data.size(), 28673u);
    EXPECT_EQ(TableByte(data, 32, Graph2FontMchPositionTables, 0, 0), 255) << "250 + 16 is clamped";
    EXPECT_EQ(TableByte(data, 32, Graph2FontMchPositionTables, 1, 29), 106);
    EXPECT_EQ(TableByte(data, 32, Graph2FontMchPositionTables, 1, 30), 136);
    EXPECT_EQ(TableByte(data, 32, Graph2FontMchPositionTables, 4, 0), 76);
    // SIZEP0 2 is stored as 0, SIZEP1 1 and SIZEP3 3 stay; SIZEM $E4 has fields 0, 1, 2, 3.
    EXPECT_EQ(TableByte(data, 32, Graph2FontMchPlayerSizeTable, 0, 0), 0x04 | 0xC0);
    // Field 2 of 0xE4 holds size 2 and is stored as 0 like the player sizes, leaving 0xC4.
    EXPECT_EQ(TableByte(data, 32, Graph2FontMchMissileSizeTable, 0, 0), 0xC4);
    EXPECT_EQ(TableByte(data, 32, Graph2FontMchPriorityTable, 0, 0), 0x24);
    // Display line offset 0 in single-line resolution reads PMG line 32 for scanline 0.
    EXPECT_EQ(TableByte(data, 32, Graph2FontMchPmgMemoryTables, 0, 256 + 0), 32);
    EXPECT_EQ(TableByte(data, 32, Graph2FontMchPmgMemoryTables, 0, 256 + 223), 255);
    EXPECT_EQ(TableByte(data, 32, Graph2FontMchPmgMemoryTables, 0, 256 + 224), 0) << "past line 255";
    const std::size_t t = data.size() - 32;
    EXPECT_EQ(data[t + 0], 255);
    EXPECT_EQ(data[t + 8], 2) << "the trailer keeps the unmapped size code";
    EXPECT_EQ(data[t + 12], 0xE4);
    EXPECT_EQ(data[t + 18], 0x1A);
    EXPECT_EQ(data[t + 27], 0x24 | 0x80);
    EXPECT_EQ(data[t + 28], 3);

    // A source area starting 2 bytes into the picture: 8 colour clocks to the left.
    options = MchOptions(nine);
    options.SourceByteOffset = 2;
    nine.PmgRegisters[10] = 100;
    data = BuildAtariBinaryExportData(nine, options);
    EXPECT_EQ(TableByte(data, 40, Graph2FontMchPositionTables, 0, 0), 92);
}

// Cells inside the 2 by 2 character screen take their eight bytes from a character set chosen by
// row, and the other cells take theirs from the raster. Set 0 counts up and set 1 counts down, so
// a wrong set shows at once.
TEST(Graph2FontMch, CharacterCellsComeFromTheCharacterSets)
{
    TAtariExportPayload chars = Bitmap(agmFiveColorChar, 40, 240);
    chars.HasCharacterData = true;
    chars.CharacterScreenWidth = 2;
    chars.CharacterScreenHeight = 2;
    chars.CharacterScreenData = {0x01, 0x02, 0x03, 0x83};
    chars.CharacterRowSetLow = {0, 1};
    chars.CharacterRowSetHigh = {0, 0};
    chars.CharacterSets.assign(2, Bytes(1024));
    for (std::size_t i = 0; i < 1024; ++i) {
        chars.CharacterSets[0][i] = static_cast<std::uint8_t>(i);
        chars.CharacterSets[1][i] = static_cast<std::uint8_t>(255 - i % 256);
    }
    const Bytes data = BuildAtariBinaryExportData(chars, MchOptions(chars));
    ASSERT_EQ(data.size(), 12000u);
    EXPECT_EQ(data[0], 0x05) << "character mode, 2 bpp";
    EXPECT_EQ(data[1 + 2], 8 * 1 + 2) << "cell (0,0), scanline 2: character 1 of set 0";
    // Row 1, column 1 holds 0x83: bit 7 moves into the cell's mode byte and character 3 supplies
    // the scanlines, the last being 255 - 31 = 224.
    const std::size_t inverseCell = static_cast<std::size_t>(40 + 1) * 9;
    EXPECT_EQ(data[inverseCell], 0x80);
    EXPECT_EQ(data[inverseCell + 1 + 7], 255 - (8 * 3 + 7)) << "character 3 of set 1";
    EXPECT_EQ(data[(40 + 0) * 9], 0x00);
    // Outside the character screen the raster is written.
    EXPECT_EQ(data[2 * 9 + 1], chars.PackedPixels[2]);
    EXPECT_EQ(data[(80 + 0) * 9 + 1], chars.PackedPixels[16 * 40]);
}

TEST(Graph2FontMch, WriterChecksTheRaster)
{
    const TAtariExportPayload mono = Bitmap(agmMonoHires, 40, 240);
    const TAtariBinaryExportOptions options = MchOptions(mono);
    EXPECT_TRUE(ThrowsMessage<EAtariBinaryExportError>(
        [&] { WriteGraph2FontMch(mono, options, Bytes(40 * 239), gmvShort, 40); },
        "Graph2Font MCH SHORT wymaga rastra o wysokosci 240 linii."));
    EXPECT_THROW(WriteGraph2FontMch(mono, options, Bytes(36 * 240), gmvShort, 36), EArgumentException);
}

} // namespace
} // namespace orvik::graph2font_mch_tests
