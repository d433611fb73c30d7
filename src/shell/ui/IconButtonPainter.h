#pragma once
// Icon buttons on Qt: the sheet with Qt reading a ".bmp" one, and a glyph put on a button as its
// one icon image, the key colour made transparent.
#include "shell/IconSheet.h"

#include <QImage>

class QAbstractButton;

namespace orvik {

// A ".bmp" (or any picture Qt reads) as RGB pixels; EReadError when Qt cannot read it.
TRgbImage ReadBitmapFileWithQt(const std::filesystem::path& AFile);

void LoadRetroIconSheet(TIconBitmap& ABitmap);

// Key-coloured pixels become fully transparent.
QImage IconGlyphImage(const TIconBitmap& AGlyph);

// The button's glyph (IconButtonGlyph, down when the button is checked); the button becomes flat
// and shows its parent through it. Nothing for no button.
void PaintIconButton(QAbstractButton* AButton, const TIconBitmap& ASheet, TIconButtonId AId, bool AShowOptionsMarker,
                     bool AEnabled, TColor AIconColor, TIconColorMode AColorMode, std::int32_t ASheetIndex);

} // namespace orvik
