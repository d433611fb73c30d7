// The sizes, pans and colour rules the PC picture import dialog applies.
#include "exchange/PcImageImportOptions.h"

#include "model/ThrowsMessage.h"
#include "platform/Errors.h"

#include <gtest/gtest.h>

namespace orvik::pc_image_import_options_tests {
namespace {

using enum TAtariGraphicsMode;
using enum TAtariColorRegister;
using enum TPcImportWidthProfile;

// The fixed profiles ignore the picture's size and start from 192 lines, while Original works from
// the 301 x 77 picture. Square pixels shorten the height of a fixed profile but widen Original,
// whose height stays 77.
TEST(PcImageImportOptions, ProfilesGiveBytesTimesPixelsPerByte)
{
    struct Case {
        TPcImportWidthProfile Profile;
        TAtariGraphicsMode Mode;
        bool Square;
        int Width, Height;
    };
    // Normal40 in the wide four-colour mode is 40 bytes of 4 pixels, so 160. Its pixels are twice
    // as wide as high, so square ones leave 192 / 2 = 96 lines; the nine-colour mode, four times
    // as wide, leaves 192 / 4 = 48.
    const Case cases[] = {
        {Normal40, agmFourColorWide, false, 160, 192}, {Normal40, agmFourColorWide, true, 160, 96},
        {Normal40, agmGtiaNineColor, false, 80, 192},  {Normal40, agmGtiaNineColor, true, 80, 48},
        {Narrow32, agmMonoHires, false, 256, 192},     {Wide48, agmHiresChar, false, 384, 192},
        {Wide48, agmFiveColorChar, false, 192, 192},   {Original, agmFourColorWide, false, 150, 77},
        {Original, agmFourColorWide, true, 301, 77},   {Original, agmGtiaSixteenShades, false, 75, 77},
    };
    for (const Case& c : cases) {
        int width = 0, height = 0;
        // A picture of 301 x 77: 301 / 2 = 150.5 rounds to the even 150, 301 / 4 = 75.25 to 75.
        PcImportProfileSize(c.Profile, c.Mode, c.Square, 301, 77, width, height);
        EXPECT_EQ(width, c.Width) << int(c.Profile) << " " << int(c.Mode);
        EXPECT_EQ(height, c.Height) << int(c.Profile) << " " << int(c.Mode);
    }
}

TEST(PcImageImportOptions, PanAndSizeTextsAreCheckedWithTheFieldsName)
{
    // Surrounding spaces are accepted, and -100 is still inside the range.
    EXPECT_EQ(ReadPcImportPan(" -100 ", "Przesuniecie X"), -100);
    // Text that is no number, or no text at all, counts as a centred pan of 0; only a number out
    // of range throws.
    EXPECT_EQ(ReadPcImportPan("abc", "Przesuniecie X"), 0);
    EXPECT_EQ(ReadPcImportPan("", "Przesuniecie X"), 0);
    EXPECT_TRUE(ThrowsMessage<Exception>([] { ReadPcImportPan("150", "Przesuniecie X"); },
                                         "Przesuniecie X musi byc liczba z zakresu -100..100."));
    // Both limits belong to the range, so 2048 passes and 0 is the first value refused below.
    EXPECT_EQ(CheckPcImportDimension(2048, "Szerokosc"), 2048);
    EXPECT_TRUE(ThrowsMessage<Exception>([] { CheckPcImportDimension(0, "Wysokosc"); },
                                         "Wysokosc musi byc liczba z zakresu 1..2048."));
}

TEST(PcImageImportOptions, ChoosingAnotherIndexsRegisterSwapsTheTwo)
{
    TPcImageColorRegisterMap map = DefaultPcImportRegisterMap(agmFourColorWide);
    // The default map starts COLBK, COLPF0, COLPF1, COLPF2. Index 2 holds the wanted COLPF1, so it
    // receives index 1's old COLPF0 and no register is lost or doubled among the four colours.
    AssignPcImportRegister(map, agmFourColorWide, 1, acrCOLPF1);
    EXPECT_EQ(map[1], acrCOLPF1);
    EXPECT_EQ(map[2], acrCOLPF0);
    EXPECT_EQ(map[3], acrCOLPF2);
    // Beyond the mode's colours nothing is taken from.
    map = DefaultPcImportRegisterMap(agmMonoHires);
    // Hires has two colours, but its default map repeats COLPF1 from index 1 to the end. Index 1
    // takes COLPF2 in exchange; index 2 also holds COLPF1 and must keep it.
    AssignPcImportRegister(map, agmMonoHires, 0, acrCOLPF1);
    EXPECT_EQ(map[0], acrCOLPF1);
    EXPECT_EQ(map[1], acrCOLPF2);
    EXPECT_EQ(map[2], acrCOLPF1);
}

TEST(PcImageImportOptions, ColourCodesGoIntoTheMappedEnabledRegisters)
{
    TAtariColorRegisters base = DefaultColorRegisters();
    TPcImportColorCodes codes = ColorCodesForMode(agmFourColorWide, base);
    EXPECT_EQ(codes[1], base[acrCOLPF0]);
    // The mode has four colours, so codes from index 4 on are zero.
    EXPECT_EQ(codes[4], 0);
    codes[1] = 0x44;
    codes[2] = 0x66;
    TPcImageEnabledColors enabled = EnableAllPcImportColors();
    // Index 2 maps to COLPF1, so switching it off must keep 0x66 out and leave the base value
    // there.
    enabled[2] = false;
    const TAtariColorRegisters result =
        ApplyColorCodes(agmFourColorWide, base, DefaultPcImportRegisterMap(agmFourColorWide), codes, enabled);
    EXPECT_EQ(result[acrCOLPF0], 0x44);
    EXPECT_EQ(result[acrCOLPF1], base[acrCOLPF1]);
    codes[0] = 0x0E;
    // All sixteen indices of this mode map to COLBK, so single codes have no register of their
    // own: the base comes back unchanged even with every index enabled.
    EXPECT_EQ(ApplyColorCodes(agmGtiaSixteenShades, base, DefaultPcImportRegisterMap(agmGtiaSixteenShades), codes,
                              EnableAllPcImportColors()),
              base);
}

TEST(PcImageImportOptions, RegisterListsFollowTheMode)
{
    // The order counts as well as the content: COLPF2 comes first because it shows pixel index 0
    // in hires.
    EXPECT_EQ(PcImportRegisterChoices(agmMonoHires), (std::vector{acrCOLPF2, acrCOLPF1}));
    EXPECT_EQ(PcImportRegisterChoices(agmFiveColorChar).size(), 5u);
    EXPECT_EQ(PcImportRegisterChoices(agmGtiaNineColor).size(), 9u);
    EXPECT_EQ(PcImportRegisterChoices(agmGtiaSixteenColors), (std::vector{acrCOLBK}));
    EXPECT_EQ(PcImportRegisterChoices(agmFourColorCompat), (std::vector{acrCOLBK, acrCOLPF0, acrCOLPF1, acrCOLPF2}));
}

} // namespace
} // namespace orvik::pc_image_import_options_tests

namespace orvik::pc_image_import_options_tests {
namespace {

TEST(PcImageImportOptions, PreviewsAreWholeBlocksOrShrunkNeverStretched)
{
    struct Case {
        // FX and FY are the screen shape of one pixel, Box the limit on both sides, and Zoom 0
        // asks for the largest fit.
        int Width, Height, FX, FY, Zoom, Box;
        // Block sizes come first, then the whole preview. A shrunk preview reports 1 x 1 blocks:
        // 320 x 192 in a box of 185 gives 192 * 185 / 320 = 111 lines.
        TPcImportPreviewScale Expected;
    };
    const Case cases[] = {
        {160, 192, 2, 1, 0, 390, {2, 1, 320, 192}},   // 320 x 192 fits 1.22 times: one whole step
        {80, 48, 4, 1, 0, 390, {4, 1, 320, 48}},      // 4.875 x 1.22: the same multiple on both axes
        {100, 100, 2, 1, 0, 390, {2, 1, 200, 100}},   // twice would not fit across: not 3 x 1 either
        {40, 20, 1, 1, 0, 390, {9, 9, 360, 180}},     // 390 / 40 = 9.75
        {160, 192, 2, 1, 0, 185, {1, 1, 185, 111}},   // a smaller box: shrunk, still 320 : 192
        {2048, 1024, 1, 1, 0, 390, {1, 1, 390, 195}},
        {160, 192, 2, 1, 4, 390, {8, 4, 1280, 768}},  // a zoom is no fit
        {160, 192, 1, 1, 8, 390, {8, 8, 1280, 1536}},
    };
    for (const Case& c : cases) {
        const TPcImportPreviewScale scale = PcImportPreviewScale(c.Width, c.Height, c.FX, c.FY, c.Zoom, c.Box, c.Box);
        // The fields are written out so that a failure shows which of the four numbers differs.
        EXPECT_EQ(scale, c.Expected) << c.Width << "x" << c.Height << " zoom " << c.Zoom << " box " << c.Box << ": "
                                     << scale.BlockX << "," << scale.BlockY << " " << scale.Width << "x"
                                     << scale.Height;
    }
}

} // namespace
} // namespace orvik::pc_image_import_options_tests
