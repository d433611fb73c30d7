/*
 * Supplies the numbers and checks behind a new picture's size. A preset gives bytes per line, the
 * graphics mode gives pixels per byte and the default height, and two checks refuse sizes that
 * cannot be used. The functions keep no state and change no options: a check that fails throws
 * Exception with a translated text. The cell check tests divisibility only, so the range check has
 * to be made as well.
 */
#include "mainwindow/coordinators/NewImageOptions.h"

#include "model/CharacterGraphics.h"
#include "platform/AppText.h"
#include "platform/Errors.h"

#include <algorithm>

namespace orvik {

std::int32_t PresetBytesPerLine(int presetIndex)
{
    switch (presetIndex) {
    case 1: return 32;
    case 2: return 40;
    case 3: return 48;
    default: return 0;
    }
}

std::string ResolutionPresetText(int presetIndex)
{
    switch (presetIndex) {
    case 1: return AppText("ui.form_nowy_obraz.presetcombo.item_1", "Narrow - 32 bajty/linie");
    case 2: return AppText("ui.form_nowy_obraz.presetcombo.item_2", "Normal - 40 bajtow/linie");
    case 3: return AppText("ui.form_nowy_obraz.presetcombo.item_3", "Wide - 48 bajtow/linie");
    default: return AppText("ui.form_nowy_obraz.presetcombo.item_0", "Wlasny");
    }
}

std::int32_t DimensionPixelsPerByte(TAtariGraphicsMode mode)
{
    const TAtariGraphicsModeInfo& info = GetAtariGraphicsModeInfo(mode);
    // The cell width comes first: in a character mode the packing further down is not looked at.
    if (info.CharacterMode) return CharacterCellWidth(mode);
    switch (info.Packing) {
    case TAtariPixelPacking::app1bpp: return 8;
    case TAtariPixelPacking::app4bpp: return 2;
    default: return 4;
    }
}

bool ModeHasWidePixels(TAtariGraphicsMode mode)
{
    return GetAtariGraphicsModeInfo(mode).PixelAspectX > 1;
}

std::int32_t DefaultPresetHeight(TAtariGraphicsMode mode, bool proportionalPixels)
{
    constexpr std::int32_t scanLines = 192;
    if (!proportionalPixels || !ModeHasWidePixels(mode)) return scanLines;
    // Whole-number division: a pixel aspect of 2 gives 96 rows, 4 gives 48. The lower bound of 1
    // keeps the height usable for an aspect above 192.
    return std::max(1, scanLines / GetAtariGraphicsModeInfo(mode).PixelAspectX);
}

std::int32_t CheckNewImageDimension(std::int32_t value, const std::string& fieldName)
{
    if (value < 1 || value > NewImageMaxSide)
        throw Exception(AppTextFmt("new_image.error.range", "%s musi byc liczba z zakresu 1..%d.",
                                   {fieldName, NewImageMaxSide}));
    return value;
}

void CheckNewImageCharacterGeometry(const TNewImageOptions& options)
{
    // Bitmap modes have no cells and pass with any size. In a character mode a width of 0 passes
    // too, as 0 % 8 is 0; CheckNewImageDimension is what refuses it.
    if (!GetAtariGraphicsModeInfo(options.GraphicsMode).CharacterMode) return;
    const int cellWidth = CharacterCellWidth(options.GraphicsMode);
    if (options.Width % cellWidth != 0)
        throw Exception(AppTextFmt("new_image.error.character_width",
                                   "Szerokosc obrazu w trybie znakowym musi byc podzielna przez %d.", {cellWidth}));
    const int cellHeight = CharacterCellHeight(options.GraphicsMode);
    if (options.Height % cellHeight != 0)
        throw Exception(AppTextFmt("new_image.error.character_height",
                                   "Wysokosc obrazu w trybie znakowym musi byc podzielna przez %d.", {cellHeight}));
}

} // namespace orvik
