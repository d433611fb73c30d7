#pragma once
// An imported Atari picture as the screen would show it, before it becomes a screen of the
// editor: the payload turned into the documents the renderer reads, then drawn with its overscan
// border, DLI colours, character cells and players and missiles.
#include "exchange/AtariBinaryImport.h"
#include "model/Geometry.h"
#include "platform/CanvasSurface.h"

#include <cstdint>

namespace orvik {

class TAtariPalette;
class TCharacterDocument;
class TDliColorProgram;
class TPixelImage;

// The payload's entries, sorted by line; PMG registers only from entries that carry them.
void ImportPayloadToDliProgram(const TAtariImportPayload& APayload, TDliColorProgram& AProgram);
// Enabled only when the payload's players or missiles hold data.
void ImportPayloadToPmgDocument(const TAtariImportPayload& APayload, TPmgDocument& ADocument);
// Only in a character mode. With the exact sets and cells the image is redrawn from them;
// otherwise the cells are built from the image and take the payload's inverse attributes.
void ImportPayloadToCharacterDocument(const TAtariImportPayload& APayload, TPixelImage& AImage,
                                      TCharacterDocument& ADocument);

// Each pixel is the mode's pixel width wide, and as high when the payload has proportional
// pixels. Empty for a payload without area or a picture too large to hold.
TRgbImage RenderAtariImportPreview(const TAtariImportPayload& APayload, const TAtariPalette& APalette);

// Where the import dialog's preview box draws a picture: as large as its picture area allows (the
// box less 16 pixels of width and 68 of height, where the swatches go), larger or smaller than the
// picture by any factor, the sides rounded half to even and at least 1; centred across the box and
// in the area, 8 pixels lower.
TRect AtariImportPreviewRect(std::int32_t ABoxWidth, std::int32_t ABoxHeight, std::int32_t APictureWidth,
                             std::int32_t APictureHeight);

} // namespace orvik
