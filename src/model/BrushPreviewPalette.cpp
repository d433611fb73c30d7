/*
 * Turns brush cell values into the colours a preview paints and tells which of them the graphics
 * mode offers. A palette begins with fixed built-in colours, and the build step lays the mode's
 * own colours over the slots that mode has. The two lookups then read that palette and follow the
 * same cell rules, so a change to one usually needs the same change in the other.
 */
#include "model/BrushPreviewPalette.h"

#include "model/AtariPalette.h"
#include "model/BrushDefinition.h"

#include <algorithm>

namespace orvik {

namespace {

constexpr std::array<TColor, 16> DefaultSlotColors = {
    RGBToColor(0x00, 0x00, 0x00), RGBToColor(0xFF, 0xFF, 0xFF), RGBToColor(0xFF, 0x00, 0x00),
    RGBToColor(0x00, 0xFF, 0xFF), RGBToColor(0x80, 0x00, 0x80), RGBToColor(0x00, 0x80, 0x00),
    RGBToColor(0x00, 0x00, 0xFF), RGBToColor(0xFF, 0xFF, 0x00), RGBToColor(0xFF, 0x80, 0x40),
    RGBToColor(0x80, 0x40, 0x00), RGBToColor(0xFF, 0x80, 0x80), RGBToColor(0x80, 0x80, 0x80),
    RGBToColor(0x80, 0x80, 0x80), RGBToColor(0x00, 0xFF, 0x00), RGBToColor(0x80, 0x80, 0xFF),
    RGBToColor(0xC0, 0xC0, 0xC0),
};

} // namespace

TBrushPreviewPalette ResetBrushPreviewPalette(TColor activeColor)
{
    TBrushPreviewPalette result;
    result.ActiveSlot = 1;
    result.Colors = DefaultSlotColors;
    result.Available.fill(true);
    result.Colors[1] = activeColor;
    return result;
}

TBrushPreviewPalette BuildBrushPreviewPalette(const TAtariPalette* palette, TAtariGraphicsMode mode,
                                              const TAtariColorRegisters& registers, int activeSlot)
{
    TBrushPreviewPalette result = ResetBrushPreviewPalette(RGBToColor(0xFF, 0xFF, 0xFF));
    result.ActiveSlot = static_cast<std::uint8_t>(std::clamp(activeSlot, 0, 15));
    const int count = GetAtariGraphicsModeInfo(mode).LogicalColorCount;
    for (int i = 0; i < 16; ++i) {
        result.Available[i] = i < count;
        // Other slots keep their built-in colour. With a count of 4, slots 0 to 3 take the
        // palette's colours, while 4 to 15 stay paintable but are marked unavailable.
        if (i < count && palette != nullptr)
            result.Colors[i] = palette->Color(PixelAtariColor(mode, registers, static_cast<std::uint8_t>(i)));
    }
    return result;
}

TColor BrushPreviewColor(const TBrushPreviewPalette& palette, std::uint8_t cell, TColor fallback)
{
    // ActiveSlot is a plain public field, so it is range-checked here before it indexes the 16
    // colours.
    if (cell == BrushCellOn) return palette.ActiveSlot <= 15 ? palette.Colors[palette.ActiveSlot] : fallback;
    if (cell <= 15) return palette.Colors[cell];
    return fallback;
}

bool BrushPreviewColorAvailable(const TBrushPreviewPalette& palette, std::uint8_t cell)
{
    if (cell == BrushCellOn) return palette.ActiveSlot <= 15 && palette.Available[palette.ActiveSlot];
    if (cell <= 15) return palette.Available[cell];
    return false;
}

} // namespace orvik
