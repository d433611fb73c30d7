/*
 * The constructor gives image and mask the same size, then derives palette slots and geometry from
 * the same defaults it stores, so they agree.
 */
#include "model/LiveDocument.h"

namespace orvik {

TLiveDocument::TLiveDocument(int AWidth, int AHeight) : Image(AWidth, AHeight), Mask(AWidth, AHeight)
{
    Settings.PaletteSlots = GetFourColorSlots(DefaultColorRegisters());
    Settings.GraphicsMode = DefaultGraphicsMode();
    Settings.ColorRegisters = DefaultColorRegisters();
    Settings.ScreenGeometry =
        DefaultScreenGeometry(AWidth, GetAtariGraphicsModeInfo(DefaultGraphicsMode()).PixelAspectX);
}

} // namespace orvik
