// The rules behind the XEX export dialog: how typed addresses read, which switches are on offer
// and what the status line says about a trial build.
#include "exchange/XexExportPreview.h"

#include "exchange/ExchangeTestSupport.h"
#include "model/CharacterGraphics.h"
#include "model/DliColorProgram.h"
#include "model/PixelImage.h"
#include "model/ThrowsMessage.h"
#include "platform/Errors.h"

#include <gtest/gtest.h>

namespace orvik::xex_export_preview_tests {
namespace {

using enum TAtariGraphicsMode;

TEST(XexExportPreview, AddressesAreAlwaysHexadecimalWithOrWithoutPrefix)
{
    // The text "2000" reads as 0x2000 (8192), not as decimal 2000. An empty entry, a bare prefix,
    // a sign, an inner blank and a trailing h all give nullopt, as does 10000, the first value
    // past 16 bits, which must not wrap to 0.
    const std::pair<const char*, std::optional<std::uint16_t>> cases[] = {
        {"2000", 0x2000}, {"$2000", 0x2000}, {"0x2000", 0x2000}, {" 0X2000 ", 0x2000}, {"ffff", 0xFFFF},
        {"$0", 0},        {"", std::nullopt}, {"$", std::nullopt}, {"10000", std::nullopt}, {"-1", std::nullopt},
        {"20 00", std::nullopt}, {"2000h", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(ParseXexAddressLenient(text), expected) << text;
    // Output is padded to four digits and in upper case, so 0x2a0 gains a leading zero.
    EXPECT_EQ(FormatXexAddress(0x2a0), "$02A0");
}

TEST(XexExportPreview, StrictAddressesNameTheFieldInTheirErrors)
{
    EXPECT_EQ(ParseXexAddressStrict("$2600", "Adres DLI"), 0x2600);
    // Blanks alone count as empty and get their own message, not the range one.
    EXPECT_TRUE(ThrowsMessage<Exception>([] { ParseXexAddressStrict("  ", "Adres DLI"); },
                                         "Adres DLI nie moze byc pusty."));
    EXPECT_TRUE(ThrowsMessage<Exception>([] { ParseXexAddressStrict("$12345", "Adres kodu"); },
                                         "Adres kodu musi byc adresem hex z zakresu $0000..$FFFF."));
}

TEST(XexExportPreview, TheDefaultPictureIsReadyInFourSegments)
{
    // All nine colours 0: one load serves every colour store.
    TPixelImage image(160, 192);
    TXexProgramInputs inputs = test::BitmapInputs(image, agmFourColorWide);
    inputs.ColorRegisters = {};
    inputs.Layout = DefaultXexMemoryLayout();
    EXPECT_EQ(XexExportPreviewStatus(inputs, false), "Gotowe: 4 segmentow, plik XEX 8028 B.");
    const std::string asm_ = XexExportPreviewStatus(inputs, true);
    // With position 0, rfind can match only at the start, so this is a prefix test; the listing's
    // size, which comes next, is left open.
    EXPECT_EQ(asm_.rfind("Gotowe: 4 segmentow, kod ASM ", 0), 0u) << asm_;
    // Both output kinds must report the same assembled size, 8028 bytes.
    EXPECT_NE(asm_.find("(XEX po zlozeniu: 8028 B)."), std::string::npos) << asm_;

    // Screen data over the code: the build's own error after the status prefix.
    inputs.Layout.ScreenAddress = 0x2000;
    // A failed build has to come back as text: an exception escaping here would fail the test.
    const std::string overlap = XexExportPreviewStatus(inputs, false);
    EXPECT_EQ(overlap.rfind("Nie mozna zbudowac wyniku: ", 0), 0u) << overlap;
}

TEST(XexExportPreview, VisibleHeightCountsCharacterRowsAndProportionalPixels)
{
    TPixelImage image(160, 100);
    TXexProgramInputs inputs = test::BitmapInputs(image, agmGtiaNineColor);
    EXPECT_EQ(XexVisibleHeight(inputs), 100);
    inputs.ProportionalPixels = true;
    // Each of the 100 image rows counts as four, and the result is not capped at the screen's
    // height.
    EXPECT_EQ(XexVisibleHeight(inputs), 400);

    TCharacterDocument characters;
    characters.AddCharacterSet();
    characters.AddCharacterSet();
    characters.Screen().Resize(40, 3);
    // Rebuilding the inputs drops the ProportionalPixels flag set above.
    inputs = test::BitmapInputs(image, agmFiveColorChar);
    // The inputs hold a pointer, so the later edit to the document is seen without setting it
    // again.
    inputs.CharacterDocument = &characters;
    // The height comes from the document, not the 100-row image: 3 rows of 8 scanlines make 24.
    EXPECT_EQ(XexVisibleHeight(inputs), 24);
    // Owning two sets is not enough; some row has to use a different one from the others.
    EXPECT_FALSE(XexCharacterSetsChange(inputs));
    characters.Screen().SetLineCharacterSet(2, 1);
    EXPECT_TRUE(XexCharacterSetsChange(inputs));
    inputs.GraphicsMode = agmFourColorWide;
    // The document is still attached, but a bitmap mode ignores it.
    EXPECT_FALSE(XexCharacterSetsChange(inputs));
    inputs.Image = nullptr;
    EXPECT_EQ(XexVisibleHeight(inputs), 0);
}

TEST(XexExportPreview, DliIsOfferedOnlyForAnEnabledChangeAboveTheVisibleHeight)
{
    TDliColorProgram program;
    EXPECT_FALSE(XexDliAvailable(&program, 192));
    // The reference points into the program, so clearing Enabled through it below changes what the
    // next check sees.
    TDliColorEntry& entry = test::AddColor(program, 150, TAtariColorRegister::acrCOLBK, 0x24);
    EXPECT_TRUE(XexDliAvailable(&program, 192));
    EXPECT_FALSE(XexDliAvailable(&program, 150));
    entry.Enabled = false;
    EXPECT_FALSE(XexDliAvailable(&program, 192));
    EXPECT_FALSE(XexDliAvailable(nullptr, 192));

    TPmgDocument pmg;
    // A newly constructed document offers no more than a null pointer does.
    EXPECT_FALSE(XexPmgAvailable(&pmg));
    EXPECT_FALSE(XexPmgAvailable(nullptr));
}

} // namespace
} // namespace orvik::xex_export_preview_tests
