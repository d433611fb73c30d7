#pragma once
// Stand-alone pictures of documents that are not pixel images: a character document as its
// screen or as a sheet of its character sets, and a player/missile document as a strip of its
// bytes. Each returns a new picture, or nothing when there is nothing to show.
#include "platform/CanvasSurface.h"
#include "model/AtariGraphicsModes.h"
#include "platform/Color.h"

#include <optional>

namespace orvik {

class TAtariPalette;
class TCharacterDocument;
class TPmgDocument;

// Fits 1024 x 768 and is never enlarged. A sheet shows at most max(MaxSets, 1) sets of 8 rows of
// 16 characters, stacked.
std::optional<TRgbImage> CharacterDocumentPreviewBitmap(const TCharacterDocument* CharacterDocument,
                                                        const TAtariPalette* Palette, bool AsScreen, int MaxSets);
// 174 pixels wide, one row per PMG row; every bit 3 pixels wide: players at 30-pixel spacing,
// missiles from x = 132 at 12-pixel spacing.
std::optional<TRgbImage> PmgDocumentPreviewBitmap(const TPmgDocument* PmgDocument, const TAtariPalette* Palette);
// 1 with proportional pixels, else the mode's horizontal aspect (at least 1).
int PreviewPixelAspectX(TAtariGraphicsMode GraphicsMode, bool ProportionalPixels);
// Magenta for a set the document lacks or a character of 128 or more; else the pixel's colour in
// the document's mode and registers.
TColor CharacterPreviewPixelColor(const TCharacterDocument& CharacterDocument, const TAtariPalette& Palette,
                                  int SetIndex, bool Attribute, int Row, int Column, int CharacterIndex);

} // namespace orvik
