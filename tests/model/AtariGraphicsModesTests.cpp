/*
 * Pins down the rules of the graphics modes: which stored bytes and list positions are accepted,
 * what the table says of each mode, and how pixel values lead to colour registers and back. The
 * lookups from a byte or a list position return false for a bad number yet still write a usable
 * mode, so the result can be used either way. Colours are read from and written to a register set
 * whose values tell the registers apart, so a wrong register shows up as a wrong byte.
 */
#include "model/AtariGraphicsModes.h"

#include <gtest/gtest.h>

namespace orvik {
namespace {

using enum TAtariGraphicsMode;
using enum TAtariColorRegister;

TEST(AtariGraphicsModes, StoredModeBytes)
{
    // The mode is left uninitialised, so the checks after the refused byte also show that a
    // fallback was written.
    TAtariGraphicsMode mode;
    EXPECT_FALSE(GraphicsModeFromByte(8, mode));
    EXPECT_EQ(mode, agmFourColorWide);
    EXPECT_TRUE(GraphicsModeFromByte(0, mode));
    EXPECT_EQ(mode, agmFourColorCompat);
    bool changed = false;
    ReplaceCompatGraphicsMode(mode, changed);
    EXPECT_EQ(mode, agmFourColorWide);
    EXPECT_TRUE(changed);
    mode = agmMonoHires;
    ReplaceCompatGraphicsMode(mode, changed); // never clears the flag
    EXPECT_TRUE(changed);
    EXPECT_EQ(mode, agmMonoHires);
}

TEST(AtariGraphicsModes, SelectableListPositions)
{
    // Valid positions run from 0 to 6, so 7 below is the first one refused.
    EXPECT_EQ(SelectableGraphicsModeCount(), 7);
    EXPECT_EQ(GraphicsModeListIndex(agmFourColorCompat), 1);
    EXPECT_EQ(GraphicsModeListIndex(agmMonoHires), 0);
    EXPECT_EQ(GraphicsModeListIndex(agmHiresChar), 6);
    TAtariGraphicsMode mode;
    EXPECT_FALSE(GraphicsModeFromListIndex(7, mode));
    EXPECT_EQ(mode, agmFourColorWide);
    EXPECT_TRUE(GraphicsModeFromListIndex(3, mode));
    EXPECT_EQ(mode, agmGtiaNineColor);
}

TEST(AtariGraphicsModes, ModeTableAndLimits)
{
    struct Row { TAtariGraphicsMode Mode; const char* Key; int Colours; int Aspect; TAtariPixelPacking Packing; bool Char; int MaxValue; };
    // MaxValue is not always one less than Colours: a five-colour character pixel holds 0 to 3,
    // and the fifth colour is reached through an inverse cell.
    const Row rows[] = {
        {agmFourColorCompat, "four_color_compat", 4, 1, TAtariPixelPacking::app2bpp, false, 3},
        {agmMonoHires, "mono_hires", 2, 1, TAtariPixelPacking::app1bpp, false, 1},
        {agmFourColorWide, "four_color_wide", 4, 2, TAtariPixelPacking::app2bpp, false, 3},
        {agmFiveColorChar, "five_color_char", 5, 2, TAtariPixelPacking::appCharacter, true, 3},
        {agmGtiaNineColor, "gtia_9_color", 9, 4, TAtariPixelPacking::app4bpp, false, 8},
        {agmGtiaSixteenShades, "gtia_16_shades", 16, 4, TAtariPixelPacking::app4bpp, false, 15},
        {agmGtiaSixteenColors, "gtia_16_colors", 16, 4, TAtariPixelPacking::app4bpp, false, 15},
        {agmHiresChar, "hires_char", 2, 1, TAtariPixelPacking::appCharacter, true, 1},
    };
    for (const auto& r : rows) {
        const auto& info = GetAtariGraphicsModeInfo(r.Mode);
        EXPECT_EQ(info.Key, r.Key);
        EXPECT_EQ(info.LogicalColorCount, r.Colours);
        EXPECT_EQ(info.PixelAspectX, r.Aspect);
        EXPECT_EQ(info.PixelAspectY, 1);
        EXPECT_EQ(info.Packing, r.Packing);
        EXPECT_EQ(info.CharacterMode, r.Char);
        EXPECT_EQ(MaxPixelValueForMode(r.Mode), r.MaxValue) << r.Key;
    }
    // A number outside the enumeration gets the compatibility row here, while GraphicsModeFromByte
    // falls back to the wide mode.
    EXPECT_EQ(GetAtariGraphicsModeInfo(static_cast<TAtariGraphicsMode>(9)).Key, "four_color_compat");
}

TEST(AtariGraphicsModes, PixelColours)
{
    TAtariColorRegisters regs = DefaultColorRegisters();
    // The first four registers become 0x10, 0x20, 0x30 and 0x40. Nine-colour value 2 must then
    // read 0x30, and value 20, beyond the nine, reads COLBK.
    for (int i = 0; i < 4; ++i) regs[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(0x10 * (i + 1));
    regs[acrCOLBK] = 0x36;
    struct Case { TAtariGraphicsMode Mode; int Value; bool Inverse; int Expected; };
    // A set hires pixel joins two registers: 0x9A has the hue of 0x94 and the luminance of 0xCA,
    // the colours of five-colour values 3 and 2. With COLBK at 0x36, shade 9 is 0x36 | 0x09 = 0x3F
    // and colour 5 is 0x36 | 0x50 = 0x76. An inverse cell turns five-colour value 3 from 0x94 into
    // 0x48 and swaps the two hires colours.
    const Case cases[] = {
        {agmMonoHires, 1, false, 0x9A},        {agmMonoHires, 0, false, 0x94},
        {agmGtiaSixteenShades, 7, false, 0x37}, {agmGtiaSixteenColors, 7, false, 0x76},
        // The pixel is ORed into COLBK; a zero pixel of the sixteen colours has luminance 0.
        {agmGtiaSixteenShades, 9, false, 0x3F}, {agmGtiaSixteenColors, 5, false, 0x76},
        {agmGtiaSixteenColors, 0, false, 0x30},
        {agmGtiaNineColor, 20, false, 0x36},   {agmGtiaNineColor, 2, false, 0x30},
        {agmFourColorWide, 1, false, 0x28},    {agmFiveColorChar, 4, false, 0x48},
        {agmFiveColorChar, 3, true, 0x48},     {agmFiveColorChar, 2, true, 0xCA},
        {agmFiveColorChar, 3, false, 0x94},    {agmHiresChar, 1, true, 0x94},
        {agmHiresChar, 0, true, 0x9A},
    };
    for (const auto& c : cases) {
        auto colour = c.Inverse ? CellPixelAtariColor(c.Mode, regs, static_cast<std::uint8_t>(c.Value), true)
                                : PixelAtariColor(c.Mode, regs, static_cast<std::uint8_t>(c.Value));
        EXPECT_EQ(colour, c.Expected) << static_cast<int>(c.Mode) << " value " << c.Value;
    }
}

TEST(AtariGraphicsModes, SettingColoursAndSlots)
{
    TAtariColorRegisters regs = DefaultColorRegisters();
    regs[acrCOLBK] = 0x36;
    // In the shades mode the pixel supplies the luminance, so only the hue of 0xA5 is taken and
    // the old 6 stays.
    SetPixelAtariColor(agmGtiaSixteenShades, regs, 3, 0xA5);
    EXPECT_EQ(regs[acrCOLBK], 0xA6);
    // Here it is the other way round: the luminance B is taken and the hue A stays.
    SetPixelAtariColor(agmGtiaSixteenColors, regs, 3, 0x5B);
    EXPECT_EQ(regs[acrCOLBK], 0xAB);
    // Value 5 is above this mode's maximum of 1 and still counts as a set pixel.
    SetPixelAtariColor(agmMonoHires, regs, 5, 0x0E);
    EXPECT_EQ(regs[acrCOLPF1], 0x0E);
    SetPixelAtariColor(agmFiveColorChar, regs, 4, 0x77);
    EXPECT_EQ(regs[acrCOLPF3], 0x77);

    // The round trip alone would not notice a write to a register outside the four slots, hence
    // the comparison with the earlier copy.
    TAtariColorRegisters before = regs;
    SetFourColorSlots(regs, {1, 2, 3, 4});
    EXPECT_EQ(GetFourColorSlots(regs), (TFourColorSlots{1, 2, 3, 4}));
    for (auto r : {acrCOLPM0, acrCOLPM1, acrCOLPM2, acrCOLPM3, acrCOLPF3}) EXPECT_EQ(regs[r], before[r]);
    EXPECT_EQ(ColorRegisterName(static_cast<TAtariColorRegister>(12)), "COLBK");
    EXPECT_EQ(ColorRegisterAddress(acrCOLBK), 0xD01A);
}

} // namespace
} // namespace orvik
