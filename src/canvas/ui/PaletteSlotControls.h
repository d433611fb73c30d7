#pragma once
// The palette slot panels above the canvas: paint boxes whose tag is the slot index 0..15.
#include "canvas/MainCanvasBarsPresenter.h"

#include <array>
#include <span>

class QObject;

namespace orvik {

class TRetroPaintBox;

using TPaletteSlotControls = std::array<TRetroPaintBox*, 16>;

// Places and shows each panel as its placement says, with its hint, and hides the others; null
// panels are skipped.
void LayoutPaletteSlots(const TPaletteSlotControls& AControls, std::span<const TPaletteSlotPlacement> APlacements);
void InvalidatePaletteSlots(const TPaletteSlotControls& AControls);
// A paint box tagged 0..15.
bool TryPaletteSlotIndex(const QObject* AControl, int& ASlot);

} // namespace orvik
