/*
 * Answers what a graphics mode allows and which Atari colour a pixel value shows in it. One table
 * indexed by the enum supplies the mode facts, and the list functions walk the same enum order,
 * leaving out the compat mode. For display a value is clamped and then either mapped to a register
 * or, in the two sixteen-value GTIA modes, merged with COLBK; value 4 of the five-colour mode
 * bypasses this. The cell variant puts inverse characters on top of the plain lookup.
 */
#include "model/AtariGraphicsModes.h"

#include "platform/AppText.h"

namespace orvik {

using enum TAtariGraphicsMode;
using enum TAtariColorRegister;

const TAtariGraphicsModeInfo& GetAtariGraphicsModeInfo(TAtariGraphicsMode mode)
{
    // The rows must stand in enum order, since the mode's number is the index. Being static, the
    // table outlives the references handed out.
    static const TAtariGraphicsModeInfo table[AtariGraphicsModeCount] = {
        {"four_color_compat", "4 kolory 2bpp", 4, 1, 1, TAtariPixelPacking::app2bpp, false},
        {"mono_hires", "Mono hires", 2, 1, 1, TAtariPixelPacking::app1bpp, false},
        {"four_color_wide", "4 kolory, piksel 2x", 4, 2, 1, TAtariPixelPacking::app2bpp, false},
        {"five_color_char", "5 kolorow znakowy", 5, 2, 1, TAtariPixelPacking::appCharacter, true},
        {"gtia_9_color", "GTIA 9 kolorow", 9, 4, 1, TAtariPixelPacking::app4bpp, false},
        {"gtia_16_shades", "GTIA 16 odcieni", 16, 4, 1, TAtariPixelPacking::app4bpp, false},
        {"gtia_16_colors", "GTIA 16 kolorow", 16, 4, 1, TAtariPixelPacking::app4bpp, false},
        {"hires_char", "Hires znakowy", 2, 1, 1, TAtariPixelPacking::appCharacter, true},
    };
    auto i = static_cast<unsigned>(mode);
    // A number outside the enum gets row 0 instead of reading past the table.
    return (i >= 1 && i <= 7) ? table[i] : table[0];
}

std::string GraphicsModeText(TAtariGraphicsMode mode)
{
    const TAtariGraphicsModeInfo& info = GetAtariGraphicsModeInfo(mode);
    return AppText("graphics_mode." + info.Key, info.DisplayName);
}

TAtariGraphicsMode DefaultGraphicsMode() { return agmFourColorWide; }

bool GraphicsModeFromByte(std::uint8_t value, TAtariGraphicsMode& mode)
{
    if (value <= 7) {
        mode = static_cast<TAtariGraphicsMode>(value);
        return true;
    }
    // The mode is assigned on failure too: byte 9 gives agmFourColorWide and false.
    mode = DefaultGraphicsMode();
    return false;
}

void ReplaceCompatGraphicsMode(TAtariGraphicsMode& mode, bool& changed)
{
    if (mode == agmFourColorCompat) {
        mode = agmFourColorWide;
        // Set but never cleared, so one flag can gather the outcome of several calls.
        changed = true;
    }
}

bool IsSelectableGraphicsMode(TAtariGraphicsMode mode) { return mode != agmFourColorCompat; }

int SelectableGraphicsModeCount()
{
    int n = 0;
    for (int i = 0; i < AtariGraphicsModeCount; ++i)
        if (IsSelectableGraphicsMode(static_cast<TAtariGraphicsMode>(i))) ++n;
    return n;
}

int GraphicsModeListIndex(TAtariGraphicsMode mode)
{
    // The compat mode has no place in the list, so it is looked up as the default and gives 1,
    // after mono hires at 0.
    if (!IsSelectableGraphicsMode(mode) || static_cast<int>(mode) >= AtariGraphicsModeCount)
        mode = DefaultGraphicsMode();
    int index = 0;
    for (int i = 0; i < AtariGraphicsModeCount; ++i) {
        auto m = static_cast<TAtariGraphicsMode>(i);
        if (!IsSelectableGraphicsMode(m)) continue;
        if (m == mode) return index;
        ++index;
    }
    return index;
}

bool GraphicsModeFromListIndex(int index, TAtariGraphicsMode& mode)
{
    // Counts the selectable modes just as GraphicsModeListIndex does, which keeps the two inverse:
    // index 1 gives agmFourColorWide. A negative index, or one past the last entry, matches
    // nothing and ends in the default.
    int position = 0;
    for (int i = 0; i < AtariGraphicsModeCount; ++i) {
        auto m = static_cast<TAtariGraphicsMode>(i);
        if (!IsSelectableGraphicsMode(m)) continue;
        if (position == index) {
            mode = m;
            return true;
        }
        ++position;
    }
    mode = DefaultGraphicsMode();
    return false;
}

std::uint8_t MaxPixelValueForMode(TAtariGraphicsMode mode)
{
    // The table's count of 5 would give 4 here, but ordinary pixels stop at 3; the colour
    // functions handle 4 separately, as COLPF3.
    if (mode == agmFiveColorChar) return 3;
    return static_cast<std::uint8_t>(GetAtariGraphicsModeInfo(mode).LogicalColorCount - 1);
}

std::uint8_t ClampPixelValue(TAtariGraphicsMode mode, std::uint8_t value)
{
    std::uint8_t maxValue = MaxPixelValueForMode(mode);
    return value < maxValue ? value : maxValue;
}

bool PixelColorRegister(TAtariGraphicsMode mode, std::uint8_t value, TAtariColorRegister& reg)
{
    static const TAtariColorRegister four[4] = {acrCOLBK, acrCOLPF0, acrCOLPF1, acrCOLPF2};
    switch (mode) {
    case agmMonoHires:
    case agmHiresChar:
        reg = value == 0 ? acrCOLPF2 : acrCOLPF1;
        return true;
    case agmFiveColorChar:
        reg = value <= 3 ? four[value] : acrCOLPF3;
        return true;
    case agmGtiaNineColor:
        // Values 0 to 7 equal the enum positions of COLPM0 to COLPF3, so the cast alone picks the
        // register.
        reg = value <= 7 ? static_cast<TAtariColorRegister>(value) : acrCOLBK;
        return true;
    case agmGtiaSixteenShades:
    case agmGtiaSixteenColors:
        // The colour is put together from COLBK and the pixel, so no register holds it whole; the
        // false result says so.
        reg = acrCOLBK;
        return false;
    default: // agmFourColorCompat, agmFourColorWide
        // The mask wraps where ClampPixelValue would limit: 5 picks COLPF0, not COLPF2.
        reg = four[value & 3];
        return true;
    }
}

std::uint8_t HiresPixelColor(std::uint8_t colour, const TAtariColorRegisters& registers, bool isSet)
{
    if (!isSet) return colour;
    // Hue comes from the given colour, luminance from COLPF1: with the default registers 0x94 and
    // 0xCA give 0x9A.
    return static_cast<std::uint8_t>((colour & 0xF0) | (registers[acrCOLPF1] & 0x0F));
}

std::uint8_t PixelAtariColor(TAtariGraphicsMode mode, const TAtariColorRegisters& registers, std::uint8_t value)
{
    // Must come before the clamp, which would turn 4 into 3 and show COLPF2.
    if (mode == agmFiveColorChar && value == 4) return registers[acrCOLPF3];
    value = ClampPixelValue(mode, value);
    switch (mode) {
    case agmMonoHires:
    case agmHiresChar:
        return HiresPixelColor(registers[acrCOLPF2], registers, (value & 1) != 0);
    // GTIA ORs the pixel into the background colour: its luminance bits add to the shade, its hue
    // bits to the hue. In the sixteen colours a zero pixel loses the luminance as well.
    case agmGtiaSixteenShades:
        // COLBK 0x30 with value 5 gives 0x35.
        return static_cast<std::uint8_t>(registers[acrCOLBK] | (value & 0x0F));
    case agmGtiaSixteenColors:
        if (value == 0) return static_cast<std::uint8_t>(registers[acrCOLBK] & 0xF0);
        // COLBK 0x06 with value 3 gives 0x36.
        return static_cast<std::uint8_t>(registers[acrCOLBK] | ((value & 0x0F) << 4));
    default: {
        TAtariColorRegister reg;
        // The result can be ignored, as the modes that return false were handled above.
        PixelColorRegister(mode, value, reg);
        return registers[reg];
    }
    }
}

std::uint8_t CellPixelAtariColor(TAtariGraphicsMode mode, const TAtariColorRegisters& registers, std::uint8_t value,
                                 bool inverse)
{
    if (mode == agmFiveColorChar && value == 4) return registers[acrCOLPF3];
    value = ClampPixelValue(mode, value);
    // Inverse moves value 3 from COLPF2 to COLPF3; values 0 to 2 keep their registers.
    if (mode == agmFiveColorChar && inverse && (value & 3) == 3) return registers[acrCOLPF3];
    // Inverse swaps set and clear pixels, so a 1 is looked up as 0 and shows COLPF2.
    if (mode == agmHiresChar && inverse)
        return PixelAtariColor(mode, registers, static_cast<std::uint8_t>(1 - (value & 1)));
    return PixelAtariColor(mode, registers, value);
}

void SetPixelAtariColor(TAtariGraphicsMode mode, TAtariColorRegisters& registers, std::uint8_t value,
                        std::uint8_t colour)
{
    if (mode == agmFiveColorChar && value == 4) {
        registers[acrCOLPF3] = colour;
        return;
    }
    if (mode == agmGtiaSixteenShades) {
        // The pixel supplies the shade, so COLBK takes just the hue: colour 0x5C over 0x32 leaves
        // 0x52.
        registers[acrCOLBK] = static_cast<std::uint8_t>((colour & 0xF0) | (registers[acrCOLBK] & 0x0F));
        return;
    }
    if (mode == agmGtiaSixteenColors) {
        // The reverse case, where the pixel supplies the hue: colour 0x5C over 0x32 leaves 0x3C.
        registers[acrCOLBK] = static_cast<std::uint8_t>((registers[acrCOLBK] & 0xF0) | (colour & 0x0F));
        return;
    }
    TAtariColorRegister reg;
    PixelColorRegister(mode, value, reg);
    registers[reg] = colour;
}

} // namespace orvik
