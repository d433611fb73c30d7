#pragma once
// The palette slot panels above the canvas: paint boxes whose tag is the slot index 0..15.
#include "model/AtariColorRegisters.h"
#include "model/AtariGraphicsModes.h"

#include <QFont>

#include <array>
#include <cstdint>

class QObject;
class QWidget;

namespace orvik {

class TAtariPalette;
class TRetroPaintBox;

using TPaletteSlotControls = std::array<TRetroPaintBox*, 16>;

// Shows the mode's slots at ABaseLeft + 26 i with their hints and hides the rest; null entries
// are skipped.
void LayoutPaletteSlots(const TPaletteSlotControls& AControls, TAtariGraphicsMode AGraphicsMode,
                        std::int32_t ABaseLeft, const TAtariColorRegisters& ARegisters);
void InvalidatePaletteSlots(const TPaletteSlotControls& AControls);
// A paint box tagged 0..15.
bool TryPaletteSlotIndex(const QObject* AControl, int& ASlot);
// Paints the slot control with its swatch; only within its paint event (TRetroPaintBox::Canvas),
// for a slot control and a palette.
void PaintPaletteSlot(TRetroPaintBox* APaintBox, const TAtariPalette* APalette, TAtariGraphicsMode AGraphicsMode,
                      const QFont& AFont, int AActiveSlot, const TAtariColorRegisters& ARegisters);
// Opens the Atari colour picker on the slot's colour. False, with AColor -1, without a palette,
// for a control that is not a slot, or when the picker is cancelled.
bool PickPaletteSlotColor(QWidget* AOwner, const QObject* AControl, const TAtariPalette* APalette,
                          const TAtariColorRegisters& ARegisters, TAtariGraphicsMode AGraphicsMode, int& ASlot,
                          int& AColor);

} // namespace orvik
