/*
 * Applies given placements to the palette slot paint boxes, requests their repaint, and finds the
 * slot index of a control from its tag.
 */
#include "canvas/ui/PaletteSlotControls.h"

#include "shell/ui/FormComponents.h"
#include "shell/ui/RetroControls.h"

#include <QString>

namespace orvik {

void LayoutPaletteSlots(const TPaletteSlotControls& AControls, std::span<const TPaletteSlotPlacement> APlacements)
{
    for (std::size_t i = 0; i < AControls.size(); ++i) {
        TRetroPaintBox* box = AControls[i];
        if (box == nullptr) continue;
        // The list may be shorter than the array: with 10 placements, boxes 10 to 15 take a
        // default one.
        const TPaletteSlotPlacement placement = i < APlacements.size() ? APlacements[i] : TPaletteSlotPlacement{};
        // A box that is hidden keeps its last geometry.
        if (placement.Visible) {
            const TRect& r = placement.Bounds;
            box->setGeometry(r.Left, r.Top, r.Width(), r.Height());
        }
        box->setToolTip(QString::fromStdString(placement.Hint));
        box->setVisible(placement.Visible);
    }
}

void InvalidatePaletteSlots(const TPaletteSlotControls& AControls)
{
    for (TRetroPaintBox* box : AControls)
        if (box != nullptr) box->update();
}

bool TryPaletteSlotIndex(const QObject* AControl, int& ASlot)
{
    // Set before the checks, so ASlot is -1 whenever the result is false.
    ASlot = -1;
    if (qobject_cast<const TRetroPaintBox*>(AControl) == nullptr) return false;
    const std::int32_t tag = ComponentTag(AControl);
    if (tag < 0 || tag >= PaletteSlotCapacity) return false;
    ASlot = tag;
    return true;
}

} // namespace orvik
