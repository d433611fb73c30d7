/*
 * Checks the player/missile document, its geometry helpers, the connected-region search and the
 * lookup of display list interrupt entries. The document keeps a byte per row for a player and one
 * shared byte per row for the missiles; the resolution decides how many rows are active, and the
 * display line offset ties them to the picture. The tests write a few known bytes or positions,
 * change the offset, resolution or screen width, and check where the values end up. Null documents
 * and bad indices are covered too.
 */
#include "model/PmgGraphics.h"
#include "model/PmgMoveTools.h"

#include "platform/Errors.h"

#include <gtest/gtest.h>

namespace orvik {
namespace {

using enum TPmgResolution;
using enum TPmgScreenWidthMode;
using enum TPmgObjectKind;
using enum TDliPmgRegister;

TEST(PmgDocument, ClearDefaults)
{
    TPmgDocument d;
    EXPECT_FALSE(d.Enabled());
    EXPECT_EQ(d.Resolution(), pmrDoubleLine);
    EXPECT_EQ(d.DisplayLineOffset(), 16);
    EXPECT_EQ(d.BasePage(), 128);
    EXPECT_EQ(d.Gractl(), 3);
    EXPECT_EQ(d.Sdmctl(), 0x2E);
    EXPECT_EQ(d.PlayerColors(), (TPmgRegisterBytes{0x2E, 0x4E, 0x6E, 0x8E}));
    EXPECT_EQ(d.PlayerHPos(), (TPmgRegisterBytes{96, 112, 128, 144}));
    EXPECT_EQ(d.MissileHPos(), (TPmgRegisterBytes{96, 112, 128, 144}));
    EXPECT_EQ(d.PlayerVisible(), (TPmgObjectVisibility{true, true, true, true}));
    EXPECT_EQ(d.MissileLocked(), (TPmgObjectVisibility{false, false, false, false}));
    EXPECT_FALSE(d.HasData());

    d.SetPlayerByte(2, 200, 0x81);
    d.SetEnabled(true);
    EXPECT_TRUE(d.HasData()); // rows beyond the double-line range still count
    TPmgDocument copy;
    copy.Assign(&d);
    EXPECT_EQ(copy, d);
    copy.Assign(nullptr);
    EXPECT_EQ(copy, TPmgDocument());
}

// Offsets follow from the active row count. With 128 rows the missiles start at 3 * 128 = 384 and
// player n at 512 + n * 128, so player 3 is at 896; with 256 rows the same steps give 768, 1024
// and 1792.
TEST(PmgDocument, MemoryLayoutPerResolution)
{
    TPmgDocument d;
    EXPECT_EQ(d.ActiveLineCount(), 128);
    EXPECT_EQ(d.MemorySize(), 1024);
    EXPECT_EQ(d.MissileMemoryOffset(), 384);
    EXPECT_EQ(d.PlayerMemoryOffset(0), 512);
    EXPECT_EQ(d.PlayerMemoryOffset(3), 896);
    d.SetPlayerByte(0, 40, 0xFF);
    d.SetResolution(pmrSingleLine);
    EXPECT_EQ(d.ActiveLineCount(), 256);
    EXPECT_EQ(d.MemorySize(), 2048);
    EXPECT_EQ(d.MissileMemoryOffset(), 768);
    EXPECT_EQ(d.PlayerMemoryOffset(0), 1024);
    EXPECT_EQ(d.PlayerMemoryOffset(3), 1792);
    EXPECT_EQ(d.Sdmctl(), 0x3E);
    EXPECT_EQ(d.DisplayLineOffset(), 32);
    EXPECT_EQ(d.GetPlayerByte(0, 40), 0xFF); // the bytes do not move
    d.SetResolution(pmrDoubleLine);
    EXPECT_EQ(d.Sdmctl(), 0x2E);
    EXPECT_EQ(d.DisplayLineOffset(), 16);

    // The nearest invalid numbers on either side of players 0 to 3. The byte accessors ignore a
    // bad player number, but here it throws.
    for (int bad : {-1, 4}) {
        try {
            (void)d.PlayerMemoryOffset(bad);
            FAIL();
        } catch (const Exception& ex) {
            EXPECT_EQ(ex.Message(), "Niepoprawny numer playera PMG: " + std::to_string(bad) + ".");
        }
    }
}

// Bad indices are dropped on write and read as 0. The row limit is the 256 stored rows, not the
// 128 active ones, so row 255 works in double line.
TEST(PmgDocument, ByteAccessOutsideRangesIsIgnored)
{
    TPmgDocument d;
    d.SetPlayerByte(4, 0, 0x11);
    d.SetPlayerByte(0, 256, 0x11);
    d.SetPlayerByte(-1, 0, 0x11);
    d.SetMissileLineByte(256, 0x11);
    d.SetMissileLineByte(-1, 0x11);
    EXPECT_FALSE(d.HasData());
    EXPECT_EQ(d.GetPlayerByte(4, 0), 0);
    EXPECT_EQ(d.GetMissileLineByte(-1), 0);
    d.SetMissileLineByte(255, 0x40);
    EXPECT_EQ(d.GetMissileLineByte(255), 0x40);
}

TEST(PmgDocument, RebaseDisplayLineOffset)
{
    TPmgDocument d; // double line, offset 16
    d.SetPlayerByte(1, 30, 0x3C);
    d.SetMissileLineByte(30, 0x05);
    d.SetPlayerByte(0, 125, 0xFF);
    d.SetPlayerByte(2, 200, 0x42); // beyond the active rows: untouched
    // Active rows move by the difference of the offsets, 20 - 16 = 4. Row 30 goes to 34; row 125
    // would go to 129, past the last active row 127, so its byte is lost.
    d.RebaseDisplayLineOffset(20);
    EXPECT_EQ(d.DisplayLineOffset(), 20);
    EXPECT_EQ(d.GetPlayerByte(1, 34), 0x3C);
    EXPECT_EQ(d.GetMissileLineByte(34), 0x05);
    EXPECT_EQ(d.GetPlayerByte(1, 30), 0);
    for (int row = 0; row < 128; ++row) EXPECT_EQ(d.GetPlayerByte(0, row), 0) << row; // row 125 pushed out
    EXPECT_EQ(d.GetPlayerByte(2, 200), 0x42);

    d.RebaseDisplayLineOffset(300);
    EXPECT_EQ(d.DisplayLineOffset(), 127);
    d.RebaseDisplayLineOffset(-4);
    EXPECT_EQ(d.DisplayLineOffset(), 0);
}

// Missile n has its size code in bits 2n and 2n + 1 of the shared byte. For missile 2 the mask is
// 0x30: code 0 turns 0xFF into 0xCF, and code 7 is cut to 3 so that it cannot spill into missile
// 3.
TEST(PmgDocument, SizeCodes)
{
    TPmgDocument d;
    d.SetMissileSize(0xFF);
    d.SetMissileSizeCode(2, 0);
    EXPECT_EQ(d.MissileSize(), 0xCF);
    d.SetMissileSizeCode(2, 7); // only the low two bits, only bits 5-4
    EXPECT_EQ(d.MissileSize(), 0xFF);
    d.SetMissileSize(0);
    d.SetMissileSizeCode(2, 7);
    EXPECT_EQ(d.MissileSize(), 0x30);
    d.SetMissileSizeCode(4, 3);
    EXPECT_EQ(d.MissileSize(), 0x30);
    EXPECT_EQ(d.MissileSizeCode(2), 3);
    EXPECT_EQ(d.MissileSizeCode(-1), 0);

    // The low two bits decide, so codes 4 and 5 repeat 0 and 1. Code 2 is single width, like code
    // 0.
    const int multipliers[] = {1, 2, 1, 4, 1, 2};
    for (int code = 0; code < 6; ++code)
        EXPECT_EQ(PmgSizeWidthMultiplier(static_cast<std::uint8_t>(code)), multipliers[code]) << code;

    TAtariColorRegisters regs = DefaultColorRegisters();
    regs[TAtariColorRegister::acrCOLPM3] = 0x9A;
    d.SyncPlayerColorsFromRegisters(regs);
    EXPECT_EQ(d.PlayerColors(), (TPmgRegisterBytes{0, 0, 0, 0x9A}));
}

TEST(PmgGeometry, StoredBytesAndDisplayOffsets)
{
    // Bits swap inside their pair while the pairs stay put: 00 01 10 11 becomes 00 10 01 11.
    EXPECT_EQ(SwapMissileBitPairs(0x1B), 0x27);
    TPmgResolution r;
    EXPECT_TRUE(PmgResolutionFromByte(1, r));
    EXPECT_EQ(r, pmrSingleLine);
    // An unknown byte returns false but still writes the fallback; r held single line before this
    // call.
    EXPECT_FALSE(PmgResolutionFromByte(2, r));
    EXPECT_EQ(r, pmrDoubleLine);
    TPmgScreenWidthMode m;
    EXPECT_TRUE(PmgScreenWidthModeFromByte(2, m));
    EXPECT_EQ(m, pswWide);
    EXPECT_FALSE(PmgScreenWidthModeFromByte(3, m));
    EXPECT_EQ(m, pswNormal);
    EXPECT_EQ(PmgScreenWidthModeToByte(pswWide), 2);

    EXPECT_EQ(PmgScanlinesPerRow(nullptr), 2);
    EXPECT_EQ(PmgDisplayLineOffset(nullptr), 16);
    // The default is 32 scan lines at height 192 and 8 at 193 or 240, expressed in rows: 16 or 4
    // rows of two lines, 32 or 8 rows of one.
    EXPECT_EQ(DefaultPmgDisplayLineOffset(pmrDoubleLine, 240), 4);
    EXPECT_EQ(DefaultPmgDisplayLineOffset(pmrDoubleLine, 192), 16);
    EXPECT_EQ(DefaultPmgDisplayLineOffset(pmrSingleLine, 192), 32);
    EXPECT_EQ(DefaultPmgDisplayLineOffset(pmrSingleLine, 193), 8);

    TPmgDocument d;
    d.SetPlayerByte(0, 20, 0x18);
    ApplyDefaultPmgDisplayLineOffset(&d, 240); // 16 -> 4
    EXPECT_EQ(d.GetPlayerByte(0, 8), 0x18);
    ApplyDefaultPmgDisplayLineOffset(nullptr, 240);
}

// A picture's default offset is chosen by its height in scan lines: a proportional row of wide
// pixels is two or four of them.
TEST(PmgGeometry, APicturesOffsetFollowsItsScanLinesNotItsRows)
{
    using enum TAtariGraphicsMode;
    EXPECT_EQ(PmgLinesPerImageRow(true, 4), 4);
    EXPECT_EQ(PmgLinesPerImageRow(false, 4), 1);
    EXPECT_EQ(PmgLinesPerImageRow(true, 0), 1);
    // Rows times lines per row decides: 140 wide rows of two lines make 280, above 192, while 48
    // shade rows of four lines make exactly 192 and 49 make 196.
    const struct {
        TAtariGraphicsMode Mode;
        bool Proportional;
        int Rows;
        TPmgResolution Resolution;
        int Offset;
    } cases[] = {
        {agmFourColorWide, true, 140, pmrDoubleLine, 4},     {agmFourColorWide, false, 140, pmrDoubleLine, 16},
        {agmGtiaSixteenShades, true, 48, pmrSingleLine, 32}, {agmGtiaSixteenShades, true, 49, pmrSingleLine, 8},
        {agmMonoHires, true, 193, pmrSingleLine, 8},
    };
    for (const auto& c : cases) {
        TPmgDocument d;
        d.SetResolution(c.Resolution);
        RebasePmgForImageHeight(&d, c.Rows, c.Mode, c.Proportional);
        EXPECT_EQ(d.DisplayLineOffset(), c.Offset)
            << static_cast<int>(c.Mode) << " " << c.Proportional << " " << c.Rows;
    }
    RebasePmgForImageHeight(nullptr, 140, agmFourColorWide, true);
}

TEST(PmgGeometry, WidthModesAndHpos)
{
    // The left edges lie at 64, 48 and 32 clocks for narrow, normal and wide, so narrow to wide
    // subtracts 32. Results are clamped to a byte: 10 - 32 gives 0 and 240 + 32 gives 255.
    EXPECT_EQ(ConvertHposForWidthMode(40, pswNarrow, pswWide), 8);
    EXPECT_EQ(ConvertHposForWidthMode(10, pswNarrow, pswWide), 0);
    EXPECT_EQ(ConvertHposForWidthMode(240, pswWide, pswNarrow), 255);

    struct Case { int Width; int Aspect; TPmgScreenWidthMode Expected; };
    // Width times aspect is matched to the nearest of 256, 320 and 384: 288 is still narrow, 352
    // still normal and 354 already wide. Aspect 0 counts as 1, and width 0 gives normal.
    const Case cases[] = {{160, 2, pswNormal}, {384, 1, pswWide}, {256, 1, pswNarrow}, {0, 2, pswNormal},
                          {176, 2, pswNormal}, {177, 2, pswWide}, {288, 1, pswNarrow}, {290, 0, pswNormal},
                          {1, 1, pswNarrow}};
    for (const auto& c : cases)
        EXPECT_EQ(ScreenWidthModeForImage(c.Width, c.Aspect), c.Expected) << c.Width << "x" << c.Aspect;
    EXPECT_EQ(DefaultScreenGeometry(384, 1), (TAtariScreenGeometry{pswWide, 0, 0, 0, 0}));

    TPmgDocument d;
    RebasePmgHorizontalPositions(&d, pswNormal, pswWide); // 48 -> 32: everything 16 clocks left
    EXPECT_EQ(d.PlayerHPos(), (TPmgRegisterBytes{80, 96, 112, 128}));
    EXPECT_EQ(d.MissileHPos(), (TPmgRegisterBytes{80, 96, 112, 128}));
    RebasePmgHorizontalPositions(&d, pswWide, pswWide);
    EXPECT_EQ(d.PlayerHPos()[0], 80);

    const TAtariScreenGeometry g{pswNormal, 8, 4, 2, 6};
    EXPECT_EQ(GeometryTotalWidth(160, g), 170);
    EXPECT_EQ(GeometryTotalHeight(192, g), 202);
    EXPECT_EQ(GeometryTotalWidth(0, TAtariScreenGeometry{}), 1);
    EXPECT_EQ(GeometryScreenOrigin(g), (TPoint{8, 4}));
    EXPECT_EQ(ColorClocksToHiresPixels(0), 1);
    EXPECT_EQ(ColorClocksToHiresPixels(3), 6);
    EXPECT_EQ(HposToPlayfieldHiresX(40, pswNormal), -16);
    // Two hires pixels per clock from edge 48, plus the left overscan times the aspect: 0 + 8 * 2
    // = 16, then 4 + 8 * 1 = 12, because aspect 0 counts as 1.
    EXPECT_EQ(PmgHposToHiresX(48, g, 2), 16); // playfield edge after 8 overscan pixels 2 hires wide
    EXPECT_EQ(PmgHposToHiresX(50, g, 0), 12);
}

TEST(PmgGeometry, ObjectPixelsFollowTheBitOrder)
{
    TPmgDocument d;
    // A player's left pixel is bit 7. A missile's left pixel is stored in the lower bit of its
    // pair, which is why 0x10 is the left pixel of missile 2 below.
    d.SetPlayerByte(1, 10, 0x80);
    d.SetMissileLineByte(10, 0x10); // missile 2, left pixel
    struct Case { TPmgObjectKind Kind; int Index; int Row; int X; bool Set; };
    const Case cases[] = {
        {pokPlayer, 1, 10, 0, true},   {pokPlayer, 1, 10, 7, false}, {pokPlayer, 1, 10, 8, false},
        {pokMissile, 2, 10, 0, true},  {pokMissile, 2, 10, 1, false}, {pokMissile, 2, 10, 2, false},
        {pokMissile, 0, 10, 0, false}, {pokPlayer, 4, 10, 0, false},  {pokPlayer, 1, 128, 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PmgObjectPixelSet(&d, c.Kind, c.Index, c.Row, c.X), c.Set)
            << static_cast<int>(c.Kind) << " " << c.Index << " " << c.Row << " " << c.X;
    EXPECT_FALSE(PmgObjectPixelSet(nullptr, pokPlayer, 1, 10, 0));
    EXPECT_EQ(SwapMissileBitPairs(d.GetMissileLineByte(10)), 0x20); // hardware order: left pixel is the higher bit
}

TEST(PmgMoveTools, ConnectedRegions)
{
    TPmgDocument d;
    d.SetPlayerByte(0, 5, 0x81); // x 0 and x 7: not connected
    TPmgConnectedRegion region;
    ASSERT_TRUE(FindPmgConnectedRegion(&d, pokPlayer, 0, region, 5, 7));
    EXPECT_EQ(region.Bounds, (TRect{7, 5, 8, 6}));
    EXPECT_EQ(region.Bits, std::vector<std::uint8_t>{1});

    // An L shape plus a pixel touching it only diagonally.
    d.SetPlayerByte(2, 20, 0x40); // x 1
    d.SetPlayerByte(2, 21, 0x60); // x 1, 2
    d.SetPlayerByte(2, 22, 0x10); // x 3: diagonal to (2, 21)
    ASSERT_TRUE(FindPmgConnectedRegion(&d, pokPlayer, 2, region, 20, 1));
    EXPECT_EQ(region.Bounds, (TRect{1, 20, 3, 22}));
    EXPECT_EQ(region.Width(), 2);
    EXPECT_EQ(region.Height(), 2);
    // Bits run row by row through the bounding box, whose right and bottom edges are exclusive.
    // The 0 is x 2 of row 20, inside the box but not part of the shape.
    EXPECT_EQ(region.Bits, (std::vector<std::uint8_t>{1, 0, 1, 1}));
    ASSERT_TRUE(FindPmgConnectedRegion(&d, pokPlayer, 2, region, 22, 3));
    EXPECT_EQ(region.Bits.size(), 1u);

    d.SetMissileLineByte(60, 0x03); // missile 0, both pixels
    d.SetMissileLineByte(61, 0x02); // missile 0, right pixel
    ASSERT_TRUE(FindPmgConnectedRegion(&d, pokMissile, 0, region, 61, 1));
    EXPECT_EQ(region.Bounds, (TRect{0, 60, 2, 62}));
    EXPECT_EQ(region.Bits, (std::vector<std::uint8_t>{1, 1, 0, 1}));

    // Misses leave the region empty.
    struct Miss { const TPmgDocument* Doc; int Row; int X; };
    // The region still holds the missile shape from above, so these checks prove that a miss
    // clears it. Row 128 misses because 127 is the last active row.
    const Miss misses[] = {{&d, 5, 3}, {&d, 5, 8}, {&d, -1, 0}, {&d, 128, 0}, {nullptr, 5, 0}};
    for (const auto& m : misses) {
        EXPECT_FALSE(FindPmgConnectedRegion(m.Doc, pokPlayer, 0, region, m.Row, m.X));
        EXPECT_EQ(region.Width(), 0);
        EXPECT_TRUE(region.Bits.empty());
    }
}

TEST(PmgMoveTools, DliEntryInForceForRegister)
{
    TDliColorProgram p;
    // The returned pointers are compared after further Add calls, so an entry has to keep its
    // address while the program grows.
    auto add = [&p](int line, bool enabled, TDliPmgRegister reg) -> TDliColorEntry* {
        TDliColorEntry& e = p.Add();
        e.Line = static_cast<std::uint16_t>(line);
        e.Enabled = enabled;
        e.PmgRegisterMask.Include(reg);
        return &e;
    };
    TDliColorEntry* first = add(10, true, dprHPOSP0);
    TDliColorEntry* second = add(10, true, dprHPOSP0);
    add(30, true, dprHPOSP0);             // below the line asked for
    add(12, false, dprHPOSP0);            // disabled
    TDliColorEntry* other = add(15, true, dprSIZEP0);
    EXPECT_EQ(FindDliEntryForPmgRegister(&p, dprHPOSP0, 20), second);
    EXPECT_EQ(FindDliEntryForPmgRegister(&p, dprHPOSP0, 10), second);
    EXPECT_EQ(FindDliEntryForPmgRegister(&p, dprHPOSP0, 9), nullptr);
    EXPECT_EQ(FindDliEntryForPmgRegister(&p, dprSIZEP0, 20), other);
    EXPECT_EQ(FindDliEntryForPmgRegister(static_cast<TDliColorProgram*>(nullptr), dprHPOSP0, 20), nullptr);
    (void)first;

    // The answer agrees with the register cache when the exchange sort reorders a line.
    TDliColorProgram q;
    TDliColorEntry& a = q.Add();
    a.Line = 5;
    a.PmgRegisterMask.Include(dprHPOSP0);
    a.PmgRegisterValues[dprHPOSP0] = 0xA0;
    TDliColorEntry& b = q.Add();
    b.Line = 5;
    b.PmgRegisterMask.Include(dprHPOSP0);
    b.PmgRegisterValues[dprHPOSP0] = 0xB0;
    q.Add().Line = 3;
    TDliLinePmgRegisterCache cache;
    BuildDliLinePmgRegisterCache(ClearDliPmgRegisters(), &q, 8, cache);
    const TDliColorEntry* found = FindDliEntryForPmgRegister(&q, dprHPOSP0, 6);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->PmgRegisterValues[dprHPOSP0], cache[6][dprHPOSP0]);
}

} // namespace
} // namespace orvik
