#pragma once
// Icon buttons on Qt: the sheet with Qt reading a ".bmp" one, and a glyph put on a button as its
// one icon image, the key colour made transparent.
#include "shell/IconSheet.h"

#include <QColor>
#include <QImage>

#include <functional>

class QAbstractButton;
class QWidget;

namespace orvik {

// A ".bmp" (or any picture Qt reads) as RGB pixels; EReadError when Qt cannot read it.
TRgbImage ReadBitmapFileWithQt(const std::filesystem::path& AFile);

void LoadRetroIconSheet(TIconBitmap& ABitmap);

// Key-coloured pixels become fully transparent.
QImage IconGlyphImage(const TIconBitmap& AGlyph);

// A panel that paints its own background under icon buttons tells their glyphs its colour.
void SetIconPanelColorSource(QWidget* APanel, std::function<QColor()> ASource);
// What the button's glyph is seen on: the face a pressed button draws, else the panel behind it
// (the nearest parent that tells its colour, fills its background or is a window).
QColor IconGlyphBackground(const QAbstractButton& AButton);

// The button's glyph (IconButtonGlyph, down when the button is checked), tinted to stand out from
// what it is seen on (TintGlyphForPanel); the button becomes flat and shows its parent through it.
// Nothing for no button.
void PaintIconButton(QAbstractButton* AButton, const TIconBitmap& ASheet, TIconButtonId AId, bool AShowOptionsMarker,
                     bool AEnabled, TColor AIconColor, TIconColorMode AColorMode, std::int32_t ASheetIndex);

} // namespace orvik
