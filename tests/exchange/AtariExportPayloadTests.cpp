/*
 * Tests what goes into an Atari export payload and how its bytes are laid out. One builder packs a
 * bare image with flags the caller supplies, the other reads a whole screen document and works out
 * for itself which character, DLI and PMG parts to include. The screen tests fill a document,
 * build a payload and compare its bytes, in places changing the document and building again so
 * that the change decides the result.
 */
#include "exchange/AtariExportPayload.h"

#include "model/AtariPalette.h"
#include "model/CharacterGraphics.h"
#include "model/DliAutomation.h"
#include "model/DliColorProgram.h"
#include "model/PixelImage.h"
#include "model/PmgGraphics.h"
#include "model/ScreenWorldModel.h"
#include "model/ThrowsMessage.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace orvik::atari_export_payload_tests {
namespace {

using Bytes = std::vector<std::uint8_t>;
using enum TAtariGraphicsMode;

// Pixels are packed as one run without padding between rows, so a width that does not fill whole
// bytes has no row length and RowBytes becomes 0. Padding each row of the 161-pixel case would
// give 41 * 10 = 410 bytes instead of 403.
TEST(AtariExportPayload, ImageRowBytesAndPackedLength)
{
    struct Case {
        TAtariGraphicsMode Mode;
        int Width, Height, RowBytes;
        std::size_t Packed;
    };
    const Case cases[] = {
        {agmFourColorWide, 160, 96, 40, 3840},
        {agmFourColorWide, 161, 10, 0, 403}, // (1610 + 3) / 4, width not on a byte
        {agmMonoHires, 320, 2, 40, 80},
        {agmHiresChar, 12, 1, 0, 2},
        {agmFiveColorChar, 12, 1, 3, 3},
        {agmGtiaNineColor, 80, 1, 40, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Width);
        TPixelImage image(c.Width, c.Height);
        const TAtariColorRegisters registers = DefaultColorRegisters();
        const auto payload = BuildAtariExportPayload(7, "x", &image, c.Mode, registers, true,
                                                     {.HasDli = true, .HasCharacterData = true});
        EXPECT_EQ(payload.RowBytes, c.RowBytes);
        EXPECT_EQ(payload.PackedPixels.size(), c.Packed);
        EXPECT_EQ(payload.ScreenId, 7u);
        EXPECT_TRUE(payload.HasDli); // flags stored as passed
        EXPECT_TRUE(payload.HasCharacterData);
        EXPECT_FALSE(payload.HasPmg);
        EXPECT_EQ(payload.DliEntrySize, 0);
    }
    EXPECT_TRUE(ThrowsMessage<Exception>(
        [] { BuildAtariExportPayload(1, "", nullptr, agmMonoHires, {}, false, {}); },
        "Brak obrazu do eksportu danych Atari."));
    EXPECT_TRUE(ThrowsMessage<Exception>([] { BuildScreenExportPayload(nullptr, nullptr); },
                                         "Brak aktywnego ekranu do eksportu danych Atari."));
}

TEST(AtariExportPayload, CharacterDataOnlyInCharacterModes)
{
    TScreenDocument screen(3, "Tytul", 8, 16);
    TCharacterDocument& document = screen.CharacterDocument();
    document.Screen().Resize(2, 2);
    document.Screen().SetCell(1, 0, 0x85);
    // Set number 300 does not fit a byte, so the payload splits it: 300 = 1 * 256 + 44 puts 44 in
    // the low array and 1 in the high one. The number is exported as stored, although the document
    // has only two sets.
    document.Screen().SetLineCharacterSet(1, 300);
    document.AddCharacterSet().SetByte(5, 0xAA);
    document.AddCharacterSet();

    screen.SetGraphicsMode(agmFiveColorChar);
    auto payload = BuildScreenExportPayload(&screen, nullptr);
    EXPECT_TRUE(payload.HasCharacterData);
    EXPECT_EQ(payload.ScreenName, "Tytul");
    EXPECT_EQ(payload.CharacterScreenWidth, 2);
    EXPECT_EQ(payload.CharacterScreenHeight, 2);
    EXPECT_EQ(payload.CharacterScreenData, (Bytes{0, 0x85, 0, 0}));
    EXPECT_EQ(payload.CharacterRowSetLow, (Bytes{0, 44}));
    EXPECT_EQ(payload.CharacterRowSetHigh, (Bytes{0, 1}));
    ASSERT_EQ(payload.CharacterSets.size(), 2u);
    EXPECT_EQ(payload.CharacterSets[0].size(), 1024u);
    EXPECT_EQ(payload.CharacterSets[0][5], 0xAA);

    // The cells and sets are not touched here, so the graphics mode alone makes the character data
    // drop out.
    screen.SetGraphicsMode(agmFourColorWide);
    payload = BuildScreenExportPayload(&screen, nullptr);
    EXPECT_FALSE(payload.HasCharacterData);
    EXPECT_TRUE(payload.CharacterScreenData.empty());
    EXPECT_TRUE(payload.CharacterSets.empty());
}

TEST(AtariExportPayload, PacksOnlyEnabledDliEntriesThatChangeSomething)
{
    TScreenDocument screen(1, "s", 160, 20);
    TDliColorProgram& program = screen.DliProgram();
    TDliColorEntry& disabled = program.Add();
    disabled.Line = 2;
    disabled.Enabled = false;
    disabled.RegisterMask.Include(TAtariColorRegister::acrCOLBK);
    program.Add().Line = 3; // both masks empty

    auto payload = BuildScreenExportPayload(&screen, nullptr);
    EXPECT_FALSE(payload.HasDli);
    EXPECT_EQ(payload.DliEntryCount, 0);
    // The entry size is given even with nothing to export: 2 bytes of line, 2 + 2 of masks, 9
    // colours and 14 PMG values make 29.
    EXPECT_EQ(payload.DliEntrySize, 29);
    EXPECT_TRUE(payload.DliData.empty());

    TDliColorEntry& entry = program.Add();
    // The line needs both of its bytes, low byte 0x05 first. It also lies beyond the 20-line
    // image, and without automations such an entry is still exported.
    entry.Line = 0x0105;
    entry.RegisterMask.Include(TAtariColorRegister::acrCOLPF0);
    entry.RegisterMask.Include(TAtariColorRegister::acrCOLBK);
    for (std::size_t r = 0; r < 9; ++r) entry.RegisterValues[r] = static_cast<std::uint8_t>(0x10 + r);
    entry.PmgRegisterMask.Include(TDliPmgRegister::dprPRIOR);
    for (std::size_t r = 0; r < 14; ++r) entry.PmgRegisterValues[r] = static_cast<std::uint8_t>(0x40 + r);

    payload = BuildScreenExportPayload(&screen, nullptr);
    EXPECT_TRUE(payload.HasDli);
    ASSERT_EQ(payload.DliEntryCount, 1);
    ASSERT_EQ(payload.DliData.size(), 29u);
    // Line, colour mask (COLPF0 bit 4, COLBK bit 8), PMG mask (PRIOR bit 13).
    EXPECT_EQ(Bytes(payload.DliData.begin(), payload.DliData.begin() + 6), (Bytes{0x05, 0x01, 0x10, 0x01, 0x00, 0x20}));
    // Registers outside the masks keep whatever the merge gives them; the masked ones carry the values.
    EXPECT_EQ(payload.DliData[6 + 4], 0x14);
    EXPECT_EQ(payload.DliData[6 + 8], 0x18);
    // PMG values start after the nine colours, at 6 + 9 = 15. PRIOR has index 13, so it holds 0x40
    // + 13 = 0x4D and sits at 28, the last byte of the entry.
    EXPECT_EQ(payload.DliData[15 + 13], 0x4D);
}

TEST(AtariExportPayload, AutomationsJoinTheManualEntriesWithinTheImageHeight)
{
    TScreenDocument screen(1, "s", 160, 20);
    TDliColorEntry& manual = screen.DliProgram().Add();
    manual.Line = 4;
    manual.RegisterMask.Include(TAtariColorRegister::acrCOLBK);
    manual.RegisterValues[TAtariColorRegister::acrCOLBK] = 0x34;
    TDliAutomation& path = screen.DliAutomations().Add(TDliAutomationKind::dakPmgPath, "path");
    path.SetStartLine(2);
    path.SetEndLine(30); // past the image: only lines 2 to 19 count
    TDliAutomationTrack& track = path.AddTrack(TDliAutomationTarget::ForPmg(TDliPmgRegister::dprHPOSP0));
    track.AddPoint(2, 50);
    track.AddPoint(6, 90);

    const TAtariExportPayload payload = BuildScreenExportPayload(&screen, nullptr);
    ASSERT_TRUE(payload.HasDli);
    ASSERT_EQ(payload.DliData.size(), static_cast<std::size_t>(payload.DliEntryCount) * 29u);
    int previousLine = -1;
    bool manualSeen = false;
    std::vector<int> pathLines;
    for (int i = 0; i < payload.DliEntryCount; ++i) {
        const std::uint8_t* e = payload.DliData.data() + 29 * i;
        const int line = e[0] | (e[1] << 8);
        EXPECT_GE(line, previousLine) << "sorted by line";
        EXPECT_LT(line, 20);
        previousLine = line;
        if ((e[2] | (e[3] << 8)) == 0x0100 && e[6 + 8] == 0x34 && line == 4) manualSeen = true;
        if ((e[4] | (e[5] << 8)) & 0x0001) {
            pathLines.push_back(line);
            if (line == 4) {
                EXPECT_EQ(e[15], 70) << "halfway between the two keys";
            }
        }
    }
    EXPECT_TRUE(manualSeen);
    ASSERT_FALSE(pathLines.empty());
    EXPECT_EQ(pathLines.front(), 2);
    EXPECT_NE(std::find(pathLines.begin(), pathLines.end(), 4), pathLines.end());
}

TEST(AtariExportPayload, PmgMemoryAndRegisterBlock)
{
    TScreenDocument screen(1, "s", 160, 96);
    TPmgDocument& pmg = screen.PmgDocument();
    pmg.SetEnabled(true);
    auto payload = BuildScreenExportPayload(&screen, nullptr);
    EXPECT_FALSE(payload.HasPmg) << "enabled but empty";
    EXPECT_TRUE(payload.PmgMemory.empty());
    EXPECT_TRUE(payload.PmgRegisters.empty());

    pmg.SetResolution(TPmgResolution::pmrSingleLine);
    pmg.SetDisplayLineOffset(32);
    pmg.SetBasePage(0xA0);
    pmg.SetPriority(0x11);
    pmg.SetGractl(3);
    pmg.SetMissileSize(0xE4);
    pmg.SetPlayerColors({0x1A, 0x2A, 0x3A, 0x4A});
    pmg.SetPlayerHPos({100, 110, 120, 130});
    pmg.SetMissileHPos({60, 61, 62, 63});
    pmg.SetPlayerVisible({true, false, true, true});
    pmg.SetMissileVisible({true, true, false, true});
    pmg.SetPlayerSize({0, 5, 2, 3});
    pmg.SetPlayerByte(1, 40, 0x3C); // hidden player keeps its shape
    // Bit 0 is missile 0's left pixel in the document, while the memory keeps the left pixel in
    // the higher bit of each pair, so 0x01 is written as 0x02.
    pmg.SetMissileLineByte(41, 0x01);

    payload = BuildScreenExportPayload(&screen, nullptr);
    EXPECT_TRUE(payload.HasPmg);
    ASSERT_EQ(payload.PmgMemory.size(), 2048u);
    EXPECT_EQ(payload.PmgMemory[1280 + 40], 0x3C);
    EXPECT_EQ(payload.PmgMemory[768 + 41], 0x02); // missile pair in hardware order
    EXPECT_EQ(payload.PmgBasePage, 0xA0);
    EXPECT_EQ(payload.PmgResolution, 1);
    EXPECT_EQ(payload.PmgDisplayLineOffset, 32);
    EXPECT_EQ(payload.PmgMissileOffset, 768);
    EXPECT_EQ(payload.PmgPlayerOffsets, (std::array<std::uint16_t, 4>{1024, 1280, 1536, 1792}));
    // Order: resolution, base page, PRIOR, GRACTL, SDMCTL, SIZEM, then four each of colours,
    // player positions, missile positions and player sizes, 22 bytes in all. A hidden object gets
    // position 0, as player 1 (set to 110) and missile 2 (set to 62) show. Player size 5 comes out
    // as 1, its low two bits.
    EXPECT_EQ(payload.PmgRegisters, (Bytes{1, 0xA0, 0x11, 3, 0x3E, 0xE4, 0x1A, 0x2A, 0x3A, 0x4A, 100, 0, 120, 130, 60,
                                           61, 0, 63, 0, 1, 2, 3}));
}

} // namespace
} // namespace orvik::atari_export_payload_tests
