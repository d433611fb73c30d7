/*
 * Checks the raw files exchanged with other Atari tools: packed pictures and masks, player/missile
 * memory images, one file per object, and assembler source. Pictures and masks are written, read
 * back and unpacked, while the PMG output is compared byte by byte or line by line with values
 * worked out by hand. A fixture gives each line of a PMG document a predictable byte, so a wrong
 * offset or shift shows up as a wrong number. Files go into a scratch folder made by each test
 * that needs one.
 */
#include "exchange/RawExchangeFiles.h"

#include "exchange/ExchangeTestSupport.h"
#include "model/MaskLayer.h"
#include "model/PixelImage.h"
#include "model/PmgGraphics.h"
#include "model/ThrowsMessage.h"
#include "platform/TextFiles.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace orvik::raw_exchange_files_tests {
namespace {

using Bytes = std::vector<std::uint8_t>;
using enum TAtariGraphicsMode;

// A longer file is accepted, cut to the needed bytes and reported through the last argument. A
// shorter one is an error that names both sizes.
TEST(RawExchangeFiles, ReadsExactlyTheBytesThePictureNeeds)
{
    test::TScratchFolder folder;
    struct Case {
        std::size_t FileSize;
        bool Mask;
        int Width, Height;
        bool Longer;
        const char* Error; // empty when the read succeeds
    };
    // 160 * 192 pixels at 2 bits are 7680 bytes. A 5x3 mask is 15 bits in 2 bytes, because rows
    // are not padded. 65536 * 65536 is 2^32 and does not fit in 32 bits, so it must be refused and
    // not wrap to zero.
    const Case cases[] = {
        {7680, false, 160, 192, false, ""},
        {7681, false, 160, 192, true, ""},
        {7679, false, 160, 192, false, "Plik ma 7679 bajtow, a obraz 160x192 wymaga 7680 bajtow."},
        {2, true, 5, 3, false, ""},
        {1, true, 5, 3, false, "Plik ma 1 bajtow, a maska 5x3 wymaga 2 bajtow."},
        {9, false, 0, 3, false, "Rozmiar obrazu musi byc wiekszy od zera."},
        {9, false, 65536, 65536, false, "Obraz jest za duzy: 65536x65536."},
        {9, true, 65536, 65536, false, "Maska jest za duza: 65536x65536."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.FileSize);
        Bytes content(c.FileSize);
        // Neighbouring bytes differ by 7, so data read from a wrong offset does not pass for the
        // right prefix.
        for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<std::uint8_t>(i * 7);
        const auto file = folder / "data.bin";
        test::WriteFileBytes(file, content);
        // Starts as the opposite of the expected answer, so a read that never sets the flag fails
        // the check below.
        bool longer = !c.Longer;
        auto read = [&] {
            return c.Mask ? ReadRawMaskFile(file, c.Width, c.Height, longer)
                          : ReadRawImageFile(file, c.Width, c.Height, agmFourColorWide, longer);
        };
        if (*c.Error != 0) {
            EXPECT_TRUE(ThrowsMessage<Exception>(read, c.Error));
            continue;
        }
        const Bytes bytes = read();
        EXPECT_EQ(longer, c.Longer);
        const std::size_t expected = c.Mask ? 2 : 7680;
        // Only the leading bytes may come back: for the 7681-byte file the last byte is left out.
        EXPECT_EQ(bytes, Bytes(content.begin(), content.begin() + static_cast<std::ptrdiff_t>(expected)));
    }
    // A file that can't be opened is told apart by its exception type, not by a message about
    // sizes.
    bool longer = false;
    EXPECT_THROW(ReadRawImageFile(folder / "missing.bin", 8, 1, agmMonoHires, longer), EFOpenError);
}

// The file size is checked against RawImageDataSize as well, so the writer and the size
// calculation can't drift apart unnoticed.
TEST(RawExchangeFiles, ImageAndMaskRoundTripInEveryPacking)
{
    test::TScratchFolder folder;
    for (TAtariGraphicsMode mode : {agmMonoHires, agmFourColorWide, agmGtiaSixteenShades, agmHiresChar}) {
        SCOPED_TRACE(static_cast<int>(mode));
        // 65 pixels need 9 bytes at 1 bit, 17 at 2 bits and 33 at 4 bits, each with unused bits at
        // the end.
        TPixelImage image(13, 5); // 65 pixels: every packing ends inside a byte
        image.SetMaxPixelValue(MaxPixelValueForMode(mode));
        // A step of 5 reaches each value when the count is 2, 4 or 16. With sixteen values the
        // pixels start 3, 8, 13, 2.
        for (int i = 0; i < image.PixelCount(); ++i)
            image.SetPixelByIndex(i, static_cast<std::uint8_t>((i * 5 + 3) % (MaxPixelValueForMode(mode) + 1)));
        const auto file = folder / "picture.raw";
        WriteRawImageFile(file, &image, mode);
        EXPECT_EQ(std::filesystem::file_size(file), static_cast<std::uintmax_t>(RawImageDataSize(13, 5, mode)));

        bool longer = true;
        const Bytes bytes = ReadRawImageFile(file, 13, 5, mode, longer);
        EXPECT_FALSE(longer);
        TPixelImage back(13, 5);
        // The fresh image gets the mode's limit before unpacking, as the source image did, so that
        // the high values of the mode fit.
        back.SetMaxPixelValue(MaxPixelValueForMode(mode));
        UnpackRawImageData(&back, mode, bytes);
        EXPECT_EQ(back.SnapshotPixels(), image.SnapshotPixels());
    }

    TMaskLayer mask(5, 3);
    // Bits fill each byte from the top, so pixel 0 gives 0x80. Pixel (4, 2) has index 2 * 5 + 4 =
    // 14: byte 1, and 0x80 shifted right by 6 is 0x02.
    mask.SetBit(0, 0, true);
    mask.SetBit(4, 2, true);
    WriteRawMaskFile(folder / "mask.msk", &mask);
    EXPECT_EQ(test::ReadFileBytes(folder / "mask.msk"), (Bytes{0x80, 0x02})); // pixel 14 is bit 1 of byte 1
}

// Player 0 holds the line number and player 3 its complement to 255, so a byte tells which line it
// came from. Missiles alternate between two patterns; players 1 and 2 are not written.
TPmgDocument PmgFixture(TPmgResolution resolution)
{
    TPmgDocument pmg;
    // Set before the loop, because ActiveLineCount is asked for the lines of this resolution.
    pmg.SetResolution(resolution);
    for (int line = 0; line < pmg.ActiveLineCount(); ++line) {
        pmg.SetPlayerByte(0, line, static_cast<std::uint8_t>(line));
        pmg.SetPlayerByte(3, line, static_cast<std::uint8_t>(255 - line));
        pmg.SetMissileLineByte(line, static_cast<std::uint8_t>(line % 2 == 0 ? 0x01 : 0x8C));
    }
    return pmg;
}

// Missiles come before the four players, and the area in front of them stays zero. Double-line
// objects take 128 bytes each in 1024, single-line ones 256 in 2048, so each offset doubles as
// well.
TEST(RawExchangeFiles, PmgMemoryImageLayoutAndShift)
{
    const TPmgDocument twice = PmgFixture(TPmgResolution::pmrDoubleLine);
    Bytes memory = BuildPmgMemoryImage(&twice, 0);
    ASSERT_EQ(memory.size(), 1024u);
    EXPECT_EQ(Bytes(memory.begin(), memory.begin() + 384), Bytes(384, 0));
    EXPECT_EQ(memory[384 + 0], 0x02); // $01 with its pair exchanged
    EXPECT_EQ(memory[384 + 1], 0x4C); // $8C: pairs 10 00 11 00 -> 01 00 11 00
    EXPECT_EQ(memory[512 + 100], 100);
    EXPECT_EQ(memory[896 + 100], 155);

    // Shift 4 in double-line resolution: memory line i shows source line i + 2.
    const Bytes shifted = BuildPmgMemoryImage(&twice, 4);
    EXPECT_EQ(shifted[512 + 10], 12);
    EXPECT_EQ(shifted[512 + 125], 127);
    EXPECT_EQ(shifted[512 + 126], 0); // past the last line

    const TPmgDocument once = PmgFixture(TPmgResolution::pmrSingleLine);
    memory = BuildPmgMemoryImage(&once, 0);
    ASSERT_EQ(memory.size(), 2048u);
    EXPECT_EQ(Bytes(memory.begin(), memory.begin() + 768), Bytes(768, 0));
    EXPECT_EQ(memory[1024 + 200], 200);
    EXPECT_EQ(BuildPmgMemoryImage(&once, 3)[1024 + 200], 203);

    EXPECT_TRUE(ThrowsMessage<Exception>([] { BuildPmgMemoryImage(nullptr, 0); }, "Brak dokumentu PMG do eksportu."));
    EXPECT_TRUE(ThrowsMessage<Exception>([] { (void)BuildPmgAssemblySource(nullptr); },
                                         "Brak dokumentu PMG do eksportu."));
}

// The extension of the given name is dropped and each object adds its own suffix to what remains.
// A missile gets a full byte per line in its own file, so its file is as long as a player's.
TEST(RawExchangeFiles, PmgObjectFilesOnePerObject)
{
    test::TScratchFolder folder;
    const TPmgDocument pmg = PmgFixture(TPmgResolution::pmrDoubleLine);
    WritePmgObjectFiles(folder / "sprites.pmgset", &pmg);
    for (const char* name : {"sprites_p0.pmg", "sprites_p1.pmg", "sprites_p2.pmg", "sprites_p3.pmg",
                             "sprites_missiles.pmg", "sprites_m0.pmg", "sprites_m1.pmg", "sprites_m2.pmg",
                             "sprites_m3.pmg"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(std::filesystem::file_size(folder / name), 128u);
    }
    const Bytes p3 = test::ReadFileBytes(folder / "sprites_p3.pmg");
    EXPECT_EQ(p3[5], 250);
    const Bytes missiles = test::ReadFileBytes(folder / "sprites_missiles.pmg");
    EXPECT_EQ(missiles[1], 0x4C);
    // Missile 0 of $01 is pair 01 -> 10; missile 1 of $8C is pair 11 -> 11; missile 3 of $8C is 10 -> 01.
    EXPECT_EQ(test::ReadFileBytes(folder / "sprites_m0.pmg")[0], 0x02);
    // The pair of a single missile is moved down to the two lowest bits, wherever it sits in the
    // combined byte.
    EXPECT_EQ(test::ReadFileBytes(folder / "sprites_m1.pmg")[1], 0x03);
    EXPECT_EQ(test::ReadFileBytes(folder / "sprites_m3.pmg")[1], 0x01);
}

// Lines are checked by index, so adding or removing a line in the generated source moves every
// expectation after it.
TEST(RawExchangeFiles, PmgAssemblySource)
{
    TPmgDocument pmg;
    pmg.SetBasePage(0x9C);
    pmg.SetPriority(0x21);
    pmg.SetPlayerColors({0x0E, 0x1E, 0x2E, 0x3E});
    pmg.SetPlayerHPos({0x80, 0x90, 0xA0, 0xB0});
    pmg.SetPlayerVisible({true, false, true, true});
    pmg.SetPlayerSize({5, 0, 0, 0}); // written as stored
    pmg.SetPlayerByte(0, 0, 0xAB);

    const std::string text = BuildPmgAssemblySource(&pmg);
    // Equal counts of both characters, together with the split lines below, stand for CR LF line
    // ends.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), std::count(text.begin(), text.end(), '\r'));
    EXPECT_EQ(text.substr(text.size() - 2), "00") << "no line end after the last line";
    const auto lines = SplitLines(text);
    // Stops here if the text is too short, before the fixed indexes below are used.
    ASSERT_GT(lines.size(), 40u);
    EXPECT_EQ(lines[0], "; Orvik - eksport PMG");
    EXPECT_EQ(lines[3], "");
    EXPECT_EQ(lines[4], "HPOSP0  = $D000");
    EXPECT_EQ(lines[24], "SDMCTL  = $022F");
    const std::vector<std::string> constants(lines.begin() + 26, lines.begin() + 33);
    EXPECT_EQ(constants, (std::vector<std::string>{"PMG_BASE_PAGE = $9C", "PMG_MEMORY_SIZE = 1024",
                                                   "PMG_MISSILES_OFFSET = $0180", "PMG_PLAYER0_OFFSET = $0200",
                                                   "PMG_PLAYER1_OFFSET = $0280", "PMG_PLAYER2_OFFSET = $0300",
                                                   "PMG_PLAYER3_OFFSET = $0380"}));
    EXPECT_EQ(lines[34], "pmg_init");
    EXPECT_EQ(lines[35], "    lda #$9C");
    EXPECT_EQ(lines[36], "    sta PMBASE");
    EXPECT_EQ(lines[37], "    lda #$2E");
    EXPECT_EQ(lines[41], "    lda #$21");
    EXPECT_EQ(lines[42], "    sta PRIOR");
    EXPECT_EQ(lines[51], "    lda #$80");
    EXPECT_EQ(lines[52], "    sta HPOSP0");
    EXPECT_EQ(lines[53], "    lda #$00"); // player 1 hidden
    EXPECT_EQ(lines[54], "    sta HPOSP1");
    EXPECT_EQ(lines[67], "    lda #$05");
    EXPECT_EQ(lines[68], "    sta SIZEP0");
    EXPECT_EQ(lines[76], "    sta SIZEM");
    EXPECT_EQ(lines[77], "    rts");
    EXPECT_EQ(lines[79], "pmg_missiles = pmg_memory + PMG_MISSILES_OFFSET");
    EXPECT_EQ(lines[80], "pmg_player0 = pmg_memory + PMG_PLAYER0_OFFSET");
    EXPECT_EQ(lines[85], "pmg_memory");
    ASSERT_EQ(lines.size(), 86u + 64u); // 1024 bytes, 16 per row
    EXPECT_EQ(lines[86], "    .byte $00,$00,$00,$00,$00,$00,$00,$00,$00,$00,$00,$00,$00,$00,$00,$00");
    // Player 0 starts at byte 512, and 512 / 16 = 32 rows into the data, where the 0xAB set above
    // must come first.
    EXPECT_EQ(lines[86 + 32], "    .byte $AB,$00,$00,$00,$00,$00,$00,$00,$00,$00,$00,$00,$00,$00,$00,$00");

    test::TScratchFolder folder;
    WritePmgAssemblyFile(folder / "pmg.asm", &pmg);
    EXPECT_EQ(test::ReadFile(folder / "pmg.asm"), text);
}

} // namespace
} // namespace orvik::raw_exchange_files_tests
