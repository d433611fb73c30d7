#include "canvas/ui/PaletteSlotControls.h"

#include "canvas/Canvas.h"
#include "canvas/MainCanvasBarsPresenter.h"
#include "model/AtariPalette.h"
#include "platform/qt/QtCanvasSurface.h"
#include "shell/ui/FormComponents.h"
#include "shell/ui/PalettePicker.h"
#include "shell/ui/RetroControls.h"

#include <QImage>
#include <QPainter>
#include <QString>

namespace orvik {

void LayoutPaletteSlots(const TPaletteSlotControls& AControls, TAtariGraphicsMode AGraphicsMode,
                        std::int32_t ABaseLeft, const TAtariColorRegisters& ARegisters)
{
    for (std::size_t i = 0; i < AControls.size(); ++i) {
        TRetroPaintBox* box = AControls[i];
        if (box == nullptr) continue;
        const TPaletteSlotPlacement placement =
            PaletteSlotPlacement(AGraphicsMode, ABaseLeft, ARegisters, static_cast<int>(i));
        const TRect& r = placement.Bounds;
        box->setGeometry(r.Left, r.Top, r.Width(), r.Height());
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
    ASlot = -1;
    if (qobject_cast<const TRetroPaintBox*>(AControl) == nullptr) return false;
    const std::int32_t tag = ComponentTag(AControl);
    if (tag < 0 || tag >= PaletteSlotCapacity) return false;
    ASlot = tag;
    return true;
}

void PaintPaletteSlot(TRetroPaintBox* APaintBox, const TAtariPalette* APalette, TAtariGraphicsMode AGraphicsMode,
                      const QFont& AFont, int AActiveSlot, const TAtariColorRegisters& ARegisters)
{
    int slot = -1;
    if (APalette == nullptr || !TryPaletteSlotIndex(APaintBox, slot) || APaintBox->Canvas() == nullptr) return;
    const QSize size = APaintBox->size();
    if (size.isEmpty()) return;
    QImage buffer(size, QImage::Format_RGB32);
    {
        // The surface carries the given font; the swatch only makes it bold.
        TQtCanvasSurface surface(buffer, AFont);
        TCanvas canvas(surface);
        PaintSlotSwatch(canvas, {0, 0, size.width(), size.height()}, slot, TCanvasFont{},
                        PaletteSlotColor(APalette, AGraphicsMode, ARegisters, slot), AActiveSlot);
    }
    APaintBox->Canvas()->drawImage(0, 0, buffer);
}

bool PickPaletteSlotColor(QWidget* AOwner, const QObject* AControl, const TAtariPalette* APalette,
                          const TAtariColorRegisters& ARegisters, TAtariGraphicsMode AGraphicsMode, int& ASlot,
                          int& AColor)
{
    AColor = -1;
    if (!TryPaletteSlotIndex(AControl, ASlot) || APalette == nullptr) return false;
    const std::uint8_t current = PixelAtariColor(AGraphicsMode, ARegisters, static_cast<std::uint8_t>(ASlot));
    AColor = PickAtariColor(AOwner, *APalette, current);
    return AColor >= 0;
}

} // namespace orvik
