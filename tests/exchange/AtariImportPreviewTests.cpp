/*
 * Tests turning an import payload into a preview picture and into DLI, PMG and character
 * documents. The picture tests read colour codes straight out of the rendered RGB, which works
 * because the default palette is grey. The document tests pack their data with the program's own
 * writers or by hand, then check what the import rebuilds, and they import more than once into the
 * same document, so old content has to give way. The last test fits a picture into the dialog's
 * box.
 */
#include "exchange/AtariImportPreview.h"

#include "exchange/ExchangeTestSupport.h"
#include "exchange/RawExchangeFiles.h"
#include "model/AtariPalette.h"
#include "model/CharacterGraphics.h"

#include <gtest/gtest.h>

namespace orvik::atari_import_preview_tests {
namespace {

using enum TAtariGraphicsMode;
using enum TAtariColorRegister;

// Four-colour wide pixels, every byte ABytes, colours COLBK $10, COLPF0 $20, COLPF1 $30, COLPF2 $40.
TAtariImportPayload WidePayload(std::int32_t ARowBytes, std::int32_t AHeight, std::uint8_t AByte)
{
    TAtariImportPayload payload;
    payload.GraphicsMode = agmFourColorWide;
    payload.RowBytes = ARowBytes;
    payload.Width = ARowBytes * 4;
    payload.Height = AHeight;
    payload.PackedPixels.assign(static_cast<std::size_t>(ARowBytes * AHeight), AByte);
    payload.ColorRegisters[acrCOLBK] = 0x10;
    payload.ColorRegisters[acrCOLPF0] = 0x20;
    payload.ColorRegisters[acrCOLPF1] = 0x30;
    payload.ColorRegisters[acrCOLPF2] = 0x40;
    return payload;
}

// The default palette shows colour code c as grey c.
std::uint8_t CodeAt(const TRgbImage& APicture, std::int32_t AX, std::int32_t AY)
{
    // In a grey all three channels are equal, so the lowest byte is the colour code itself.
    return static_cast<std::uint8_t>(APicture.Row(AY)[AX] & 0xFF);
}

TEST(AtariImportPreview, PixelsAreModeWideAndProportionalOnesAsHigh)
{
    const TAtariPalette palette;
    // 0x1B is 00 01 10 11 in bits, so every byte shows COLBK, COLPF0, COLPF1, COLPF2 from left to
    // right. Eight pixels a row, each drawn two wide, make 16: x = 2 is in the second pixel and x
    // = 7 in the fourth.
    TAtariImportPayload payload = WidePayload(2, 3, 0x1B);
    TRgbImage picture = RenderAtariImportPreview(payload, palette);
    ASSERT_EQ(picture.Width, 16);
    ASSERT_EQ(picture.Height, 3);
    EXPECT_EQ(CodeAt(picture, 0, 0), 0x10);
    EXPECT_EQ(CodeAt(picture, 1, 0), 0x10);
    EXPECT_EQ(CodeAt(picture, 2, 0), 0x20);
    EXPECT_EQ(CodeAt(picture, 7, 2), 0x40);

    payload.ProportionalPixels = true;
    picture = RenderAtariImportPreview(payload, palette);
    EXPECT_EQ(picture.Width, 16);
    EXPECT_EQ(picture.Height, 6);

    // The border is counted in mode pixels and lines and is scaled with them: 4 * 2 = 8 columns on
    // the left and 1 * 2 = 2 rows on top. So x = 10 falls on playfield column 2, and x = 14 on
    // column 6.
    payload.ScreenGeometry.OverscanLeft = 4;
    payload.ScreenGeometry.OverscanTop = 1;
    picture = RenderAtariImportPreview(payload, palette);
    EXPECT_EQ(picture.Width, 24);
    EXPECT_EQ(picture.Height, 8);
    EXPECT_EQ(CodeAt(picture, 10, 2), 0x20) << "the playfield moved by the border";
    EXPECT_EQ(CodeAt(picture, 14, 2), 0x40);

    EXPECT_EQ(RenderAtariImportPreview(TAtariImportPayload(), palette).Width, 0);
}

TEST(AtariImportPreview, PackedDliEntriesChangeTheColoursFromTheirLine)
{
    TAtariImportPayload payload = WidePayload(1, 4, 0x00);
    TAtariColorRegisterSet colbk;
    colbk.Include(acrCOLBK);
    TAtariColorRegisters values;
    values[acrCOLBK] = 0x86;
    // Entered out of order: line 3 first, then line 1.
    AppendPackedDliEntry(payload.DliData, 3, colbk, {}, values, ClearDliPmgRegisters());
    values[acrCOLBK] = 0x54;
    AppendPackedDliEntry(payload.DliData, 1, colbk, {}, values, ClearDliPmgRegisters());
    payload.HasDli = true;
    payload.DliEntryCount = 2;
    payload.DliEntrySize = AtariDliEntrySize;

    TDliColorProgram program;
    ImportPayloadToDliProgram(payload, program);
    ASSERT_EQ(program.Count(), 2);
    EXPECT_EQ(program.GetEntry(0).Line, 1);
    EXPECT_TRUE(program.GetEntry(0).RegisterMask.Contains(acrCOLBK));
    EXPECT_FALSE(program.GetEntry(0).RegisterMask.Contains(acrCOLPF0));

    const TRgbImage picture = RenderAtariImportPreview(payload, TAtariPalette());
    EXPECT_EQ(CodeAt(picture, 0, 0), 0x10);
    EXPECT_EQ(CodeAt(picture, 0, 1), 0x54);
    EXPECT_EQ(CodeAt(picture, 0, 2), 0x54);
    EXPECT_EQ(CodeAt(picture, 0, 3), 0x86);

    // Entries without the PMG half keep no PMG changes; a count beyond the data reads what is there.
    payload.DliEntrySize = 15;
    payload.DliData.resize(15);
    payload.DliEntryCount = 5;
    ImportPayloadToDliProgram(payload, program);
    ASSERT_EQ(program.Count(), 1);
    EXPECT_TRUE(program.GetEntry(0).PmgRegisterMask.IsEmpty());
    // The data stays in the payload; the flag alone is enough to leave the program empty.
    payload.HasDli = false;
    ImportPayloadToDliProgram(payload, program);
    EXPECT_EQ(program.Count(), 0);
}

TEST(AtariImportPreview, PmgMemoryAndRegistersComeBackAsTheDocumentTheyWereWrittenFrom)
{
    TPmgDocument source;
    source.SetResolution(TPmgResolution::pmrSingleLine);
    source.SetPlayerByte(2, 40, 0x81);
    // The writer swaps the two bits of each missile, so 0x06 is stored as 0x09, and the import has
    // to swap them back.
    source.SetMissileLineByte(41, 0x06); // missile 0's right and missile 1's left pixel
    source.SetPlayerColors({0x1A, 0x2A, 0x3A, 0x4A});
    // Hidden objects stand at 0 here because the register block stores 0 for them. Another
    // position would not survive the round trip, and the comparison below would fail.
    source.SetPlayerHPos({100, 0, 120, 0});
    source.SetMissileHPos({0, 90, 0, 0});
    source.SetPlayerVisible({true, false, true, false});
    source.SetMissileVisible({false, true, false, false});
    source.SetPlayerSize({1, 0, 3, 0});
    source.SetMissileSize(0x05);
    source.SetPriority(0x11);

    TAtariImportPayload payload;
    payload.HasPmg = true;
    payload.PmgMemory = BuildPmgMemoryImage(&source, 0);
    payload.PmgRegisters = BuildPmgRegisterBlock(source);
    payload.PmgMissileOffset = source.MissileMemoryOffset();
    for (int p = 0; p < 4; ++p) payload.PmgPlayerOffsets[static_cast<std::size_t>(p)] = source.PlayerMemoryOffset(p);

    TPmgDocument document;
    ImportPayloadToPmgDocument(payload, document);
    EXPECT_TRUE(document.Enabled());
    EXPECT_EQ(document.Resolution(), TPmgResolution::pmrSingleLine);
    EXPECT_EQ(document.Players(), source.Players());
    EXPECT_EQ(document.Missiles(), source.Missiles());
    EXPECT_EQ(document.PlayerColors(), source.PlayerColors());
    EXPECT_EQ(document.PlayerHPos(), source.PlayerHPos());
    EXPECT_EQ(document.PlayerSize(), source.PlayerSize());
    EXPECT_EQ(document.MissileSize(), 0x05);
    EXPECT_EQ(document.Priority(), 0x11);
    // Without stored visibility, an object is visible when it stands right of position 31.
    EXPECT_EQ(document.PlayerVisible(), (TPmgObjectVisibility{true, false, true, false}));
    EXPECT_EQ(document.MissileVisible(), (TPmgObjectVisibility{false, true, false, false}));

    // Byte 0 of the register block is the resolution. It is set back to 1 before the memory is
    // cleared, so in the second case only the zeros can turn the document off.
    payload.PmgRegisters[0] = 2;
    ImportPayloadToPmgDocument(payload, document);
    EXPECT_FALSE(document.Enabled()) << "a resolution byte of neither kind";
    payload.PmgRegisters[0] = 1;
    payload.PmgMemory.assign(payload.PmgMemory.size(), 0);
    ImportPayloadToPmgDocument(payload, document);
    EXPECT_FALSE(document.Enabled()) << "no data";
}

TEST(AtariImportPreview, CharacterCellsComeFromExactSetsOrTakeTheStoredAttributes)
{
    // Five-colour characters, 2 x 1 cells: set 1's character 3 has its top row $FF.
    TAtariImportPayload payload;
    payload.GraphicsMode = agmFiveColorChar;
    payload.RowBytes = 2;
    payload.Width = 8;
    payload.Height = 8;
    payload.PackedPixels.assign(16, 0);
    payload.HasCharacterData = true;
    payload.HasExactCharacterData = true;
    payload.CharacterScreenWidth = 2;
    payload.CharacterScreenHeight = 1;
    payload.CharacterSetCount = 2;
    payload.CharacterSetData.assign(2048, 0);
    // Set 1 begins at 1024 and each character takes 8 bytes, so this is row 0 of character 3. Cell
    // 0x83 is that character with bit 7 set, and the row's bit pairs 11 give pixel code 3.
    payload.CharacterSetData[1024 + 3 * 8] = 0xFF;
    payload.CharacterScreenData = {0x83, 0x00};
    payload.CharacterLineSets = {1};

    TPixelImage image(8, 8);
    TCharacterDocument document;
    ImportPayloadToCharacterDocument(payload, image, document);
    ASSERT_EQ(document.CharacterSetCount(), 2);
    EXPECT_EQ(document.Screen().GetLineCharacterSet(0), 1);
    EXPECT_EQ(document.Screen().GetCell(0, 0), 0x83);
    EXPECT_EQ(image.GetPixel(0, 0), 3) << "the image is drawn from the cells";
    EXPECT_EQ(image.GetPixel(0, 1), 0);
    EXPECT_EQ(image.GetPixel(4, 0), 0);

    // Only attributes: the cells are built from the image and take bit 7 where the array reaches.
    payload.HasExactCharacterData = false;
    // One attribute for two cells: the second cell lies past the end of the array and gets bit 7
    // clear.
    payload.CharacterAttributes = {0x80};
    TPixelImage plain(8, 8);
    plain.SetPixel(5, 0, 2);
    ImportPayloadToCharacterDocument(payload, plain, document);
    EXPECT_EQ(document.Screen().Width(), 2);
    EXPECT_EQ(document.Screen().GetCell(0, 0) & 0x80, 0x80);
    EXPECT_EQ(document.Screen().GetCell(1, 0) & 0x80, 0x00);

    payload.GraphicsMode = agmFourColorWide;
    ImportPayloadToCharacterDocument(payload, plain, document);
    EXPECT_EQ(document.CharacterSetCount(), 0) << "not a character mode";
}

// The picture takes as much of the box as it can, by any factor: a small one grows past whole
// steps, a large one shrinks, a tall one is held by the height; never smaller than a pixel.
TEST(AtariImportPreview, ThePictureFillsThePreviewBoxByAnyFactor)
{
    struct Case {
        const char* Name;
        int BoxWidth, BoxHeight, PictureWidth, PictureHeight;
        TRect Expected;
    };
    // The dialog's box is 542 x 382: its picture area 526 x 314.
    const Case cases[] = {
        {"small, grows 1.64 times by the height", 542, 382, 320, 192, {9, 8, 532, 322}},
        {"large, shrinks by the width", 542, 382, 1052, 200, {8, 115, 534, 215}},
        {"exactly twice", 542, 382, 263, 157, {8, 8, 534, 322}},
        {"a box too small for anything", 10, 10, 320, 192, {4, 8, 5, 9}},
    };
    // The picture area leaves 8 free at left, right and top and 60 at the bottom. In the first
    // case 314 / 192 is smaller than 526 / 320, so the height decides: 320 * 314 / 192 is 523
    // wide, and the 3 left over put the left edge at 9. In the second, half size gives 526 x 100,
    // centred at 8 + (314 - 100) / 2 = 115.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(AtariImportPreviewRect(c.BoxWidth, c.BoxHeight, c.PictureWidth, c.PictureHeight), c.Expected);
    }
}

} // namespace
} // namespace orvik::atari_import_preview_tests
