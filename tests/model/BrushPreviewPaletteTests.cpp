/*
 * Checks how a preview palette is built from a graphics mode and colour registers, and how a cell
 * value then resolves to a colour. A cell value is a slot number from 0 to 15, or 254 for
 * whichever slot is active. Values without a slot, such as 16 or 255, give the caller's fallback
 * colour.
 */
#include "model/AtariPalette.h"
#include "model/BrushPreviewPalette.h"
#include "support/Palettes.h"

#include <gtest/gtest.h>

namespace orvik {
namespace {

using enum TAtariColorRegister;

// Colour code c shows as RGB (c, 255 - c, 7), so every slot colour reveals its code.
TColor CodeColor(int code) { return RGBToColor(code, 255 - code, 7); }

TAtariPalette CodePalette() { return test::PaletteOf(CodeColor); }

TEST(BrushPreviewPalette, BuiltForAModeShowsItsColoursAndSlots)
{
    const TAtariPalette palette = CodePalette();
    TAtariColorRegisters registers{};
    registers[acrCOLPF1] = 0x0A;
    registers[acrCOLPF2] = 0x94;

    TBrushPreviewPalette mono = BuildBrushPreviewPalette(&palette, TAtariGraphicsMode::agmMonoHires, registers, 3);
    EXPECT_EQ(mono.Colors[0], CodeColor(0x94));
    EXPECT_EQ(mono.Colors[1], CodeColor(0x9A)); // hue of COLPF2, luminance of COLPF1
    // Blue 0 sets this apart from the entries of CodePalette, whose blue is 7, so slot 2 holds a
    // default colour here.
    EXPECT_EQ(mono.Colors[2], RGBToColor(0xFF, 0x00, 0x00));
    for (int i = 0; i < 16; ++i) EXPECT_EQ(mono.Available[i], i < 2) << i;
    // Slot 3 is kept although this mode offers just slots 0 and 1, which is why 254 is unavailable
    // below.
    EXPECT_EQ(mono.ActiveSlot, 3);
    EXPECT_FALSE(BrushPreviewColorAvailable(mono, 254));
    EXPECT_TRUE(BrushPreviewColorAvailable(mono, 1));
    EXPECT_FALSE(BrushPreviewColorAvailable(mono, 2));
    EXPECT_FALSE(BrushPreviewColorAvailable(mono, 255));

    TBrushPreviewPalette shades =
        BuildBrushPreviewPalette(nullptr, TAtariGraphicsMode::agmGtiaSixteenShades, registers, 40);
    // The requested slot 40 is clamped to 15, the last one.
    EXPECT_EQ(shades.ActiveSlot, 15);
    EXPECT_TRUE(BrushPreviewColorAvailable(shades, 254));
    EXPECT_EQ(shades.Colors[1], RGBToColor(0xFF, 0xFF, 0xFF)); // no palette: the built-in table
    EXPECT_EQ(shades.Colors[15], RGBToColor(0xC0, 0xC0, 0xC0));
}

TEST(BrushPreviewPalette, CellColours)
{
    const TColor fallback = RGBToColor(1, 2, 3);
    TBrushPreviewPalette palette = ResetBrushPreviewPalette(RGBToColor(9, 9, 9));
    EXPECT_EQ(palette.ActiveSlot, 1);
    struct TCase {
        std::uint8_t Cell;
        TColor Expected;
    };
    const std::vector<TCase> cases = {
        {254, RGBToColor(9, 9, 9)}, {1, RGBToColor(9, 9, 9)}, {6, RGBToColor(0, 0, 0xFF)},
        {255, fallback},            {16, fallback},
    };
    for (const auto& c : cases) EXPECT_EQ(BrushPreviewColor(palette, c.Cell, fallback), c.Expected) << int(c.Cell);
    // Writing the field directly bypasses the clamp applied while building, so the lookups have to
    // reject slot 16 themselves.
    palette.ActiveSlot = 16;
    EXPECT_EQ(BrushPreviewColor(palette, 254, fallback), fallback);
    EXPECT_FALSE(BrushPreviewColorAvailable(palette, 254));
}

} // namespace
} // namespace orvik
