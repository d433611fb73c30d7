#pragma once
// The 16 colours with which brush and pattern previews paint their cells.
#include "model/AtariColorRegisters.h"
#include "model/AtariGraphicsModes.h"
#include "platform/Color.h"

#include <array>
#include <cstdint>

namespace orvik {

class TAtariPalette;

struct TBrushPreviewPalette {
    std::array<TColor, 16> Colors{};
    // Whether the slot exists in the current graphics mode.
    std::array<bool, 16> Available{};
    std::uint8_t ActiveSlot = 1;
};

// Active slot 1, built-in colours, every slot available, slot 1 showing the active colour.
TBrushPreviewPalette ResetBrushPreviewPalette(TColor activeColor);
// Slots below the mode's colour count are available and, with a palette, show the mode's colours.
TBrushPreviewPalette BuildBrushPreviewPalette(const TAtariPalette* palette, TAtariGraphicsMode mode,
                                              const TAtariColorRegisters& registers, int activeSlot);
// 254 shows the active slot, 0..15 their own slot; anything else the fallback.
TColor BrushPreviewColor(const TBrushPreviewPalette& palette, std::uint8_t cell, TColor fallback);
bool BrushPreviewColorAvailable(const TBrushPreviewPalette& palette, std::uint8_t cell);

} // namespace orvik
