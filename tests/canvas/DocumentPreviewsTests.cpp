/*
 * Renders whole documents into preview bitmaps and checks their size and chosen pixels. A
 * character document is shown either as its screen or as a sheet of its sets, while player and
 * missile graphics become one strip. Colour registers go through the palette, and the default
 * palette used here shows code c as Grey(c), so a pixel reveals the code behind it. A missing
 * document, palette or list of sets gives no bitmap, but a screen line that names an absent set is
 * painted magenta.
 */
#include "canvas/CanvasTestSupport.h"
#include "canvas/DocumentPreviews.h"
#include "model/CharacterGraphics.h"
#include "model/PmgGraphics.h"

#include <gtest/gtest.h>

namespace orvik::document_previews_tests {
namespace {

using enum TAtariGraphicsMode;
using enum TAtariColorRegister;

TEST(DocumentPreviews, SizesFitTheBoxWithoutEnlarging)
{
    struct Case { const char* Name; TAtariGraphicsMode Mode; int Sets, ScreenWidth, ScreenHeight; bool AsScreen; int MaxSets; std::int32_t Width, Height; };
    // A screen cell takes 8 x 8 pixels in these modes, so 256 x 4 cells make 2048 x 32, halved to
    // fit a width of 1024. Sixteen sets of 64 rows make 1024 rows; the limit of 768 scales them by
    // 3/4, and 128 columns become 96.
    const Case cases[] = {
        {"screen 40 x 24 at aspect 2", agmFourColorWide, 1, 40, 24, true, 16, 320, 192},
        {"20 sets shown as 16, 1024 rows to 768", agmFiveColorChar, 20, 1, 1, false, 16, 96, 768},
        {"sheet of one hires set", agmHiresChar, 1, 1, 1, false, 16, 128, 64},
        {"MaxSets below 1 shows one set", agmHiresChar, 3, 1, 1, false, 0, 128, 64},
        {"wide screen scaled to 1024", agmFiveColorChar, 1, 256, 4, true, 16, 1024, 16},
    };
    const TAtariPalette palette;
    for (const Case& c : cases) {
        TCharacterDocument document;
        document.SetGraphicsMode(c.Mode);
        for (int i = 0; i < c.Sets; ++i) document.AddCharacterSet();
        document.Screen().Resize(c.ScreenWidth, c.ScreenHeight);
        const auto bitmap = CharacterDocumentPreviewBitmap(&document, &palette, c.AsScreen, c.MaxSets);
        ASSERT_TRUE(bitmap.has_value()) << c.Name;
        EXPECT_EQ(bitmap->Width, c.Width) << c.Name;
        EXPECT_EQ(bitmap->Height, c.Height) << c.Name;
    }
    TCharacterDocument noSets;
    EXPECT_FALSE(CharacterDocumentPreviewBitmap(&noSets, &palette, true, 16).has_value());
    EXPECT_FALSE(CharacterDocumentPreviewBitmap(nullptr, &palette, true, 16).has_value());
}

TEST(DocumentPreviews, ScreenCellsShowTheirCharacterAttributeAndSet)
{
    TCharacterDocument document;
    document.SetGraphicsMode(agmFiveColorChar);
    TAtariColorRegisters registers;
    registers[acrCOLBK] = 0x02;
    registers[acrCOLPF0] = 0x14;
    registers[acrCOLPF2] = 0x36;
    registers[acrCOLPF3] = 0x48;
    document.SetColorRegisters(registers);
    TCharacterSet& set = document.AddCharacterSet();
    set.SetByte(72 * 8 + 0, 0xFF);  // character 72, top row: four pixels of value 3
    set.SetByte(72 * 8 + 1, 0x40);  // second row: value 1 then background
    document.Screen().Resize(2, 2);
    document.Screen().SetCell(0, 0, 200); // inverse 72
    document.Screen().SetCell(1, 0, 72);
    document.Screen().SetLineCharacterSet(1, 3); // a set the document lacks
    const TAtariPalette palette;
    const auto bitmap = CharacterDocumentPreviewBitmap(&document, &palette, true, 16);
    ASSERT_TRUE(bitmap.has_value());
    ASSERT_EQ(bitmap->Width, 16); // 2 cells x 4 pixels x aspect 2
    EXPECT_EQ(bitmap->ColorAt(0, 0), test::Grey(0x48));  // inverse value 3 shows COLPF3
    EXPECT_EQ(bitmap->ColorAt(8, 0), test::Grey(0x36));  // plain value 3 shows COLPF2
    // Byte 0x40 holds the pixel values 1, 0, 0, 0 at two bits each. Doubled in width, value 1
    // covers x 0 and 1, and the background starts at 2.
    EXPECT_EQ(bitmap->ColorAt(1, 1), test::Grey(0x14));
    EXPECT_EQ(bitmap->ColorAt(2, 1), test::Grey(0x02));
    EXPECT_EQ(bitmap->ColorAt(3, 8), RGBToColor(255, 0, 255));
    EXPECT_EQ(CharacterPreviewPixelColor(document, palette, 0, false, 0, 0, 128), RGBToColor(255, 0, 255));
}

TEST(DocumentPreviews, PmgStripPlacesEveryBitThreePixelsWide)
{
    TPmgDocument document;
    document.PlayerColors() = {0x10, 0x20, 0x30, 0x40};
    // Player 1 begins at x = 30. Bit 7 fills 30 to 32, and bit 0 starts at 30 + 7 * 3 = 51 and
    // ends at 53.
    document.SetPlayerByte(1, 3, 0x81);     // leftmost and rightmost bits of player 1
    document.SetMissileLineByte(5, 0x10);   // missile 2, left bit
    const TAtariPalette palette;
    const auto bitmap = PmgDocumentPreviewBitmap(&document, &palette);
    ASSERT_TRUE(bitmap.has_value());
    EXPECT_EQ(bitmap->Width, 174);
    EXPECT_EQ(bitmap->Height, 128); // double-line
    const TColor dark = RGBToColor(24, 24, 24);
    EXPECT_EQ(bitmap->ColorAt(29, 3), dark);
    EXPECT_EQ(bitmap->ColorAt(30, 3), test::Grey(0x20));
    EXPECT_EQ(bitmap->ColorAt(32, 3), test::Grey(0x20));
    EXPECT_EQ(bitmap->ColorAt(33, 3), dark);
    EXPECT_EQ(bitmap->ColorAt(51, 3), test::Grey(0x20));
    EXPECT_EQ(bitmap->ColorAt(53, 3), test::Grey(0x20));
    // Missile 2 takes the colour of player 2, which is 0x30.
    EXPECT_EQ(bitmap->ColorAt(156, 5), test::Grey(0x30));
    EXPECT_EQ(bitmap->ColorAt(158, 5), test::Grey(0x30));
    EXPECT_EQ(bitmap->ColorAt(159, 5), dark);
    document.SetResolution(TPmgResolution::pmrSingleLine);
    // Single-line resolution has 256 lines, twice the 128 of the double-line one.
    EXPECT_EQ(PmgDocumentPreviewBitmap(&document, &palette)->Height, 256);
    EXPECT_FALSE(PmgDocumentPreviewBitmap(&document, nullptr).has_value());
}

TEST(DocumentPreviews, PixelAspectForPreviews)
{
    // Setting the second argument brings the aspect of this mode down from 2 to 1.
    EXPECT_EQ(PreviewPixelAspectX(agmFourColorWide, false), 2);
    EXPECT_EQ(PreviewPixelAspectX(agmFourColorWide, true), 1);
    EXPECT_EQ(PreviewPixelAspectX(agmGtiaSixteenShades, false), 4);
    EXPECT_EQ(PreviewPixelAspectX(agmMonoHires, false), 1);
}

} // namespace
} // namespace orvik::document_previews_tests
