#pragma once
// Pixel image to character document and back, and colour remapping that rewrites characters.
#include "model/AtariColorRegisters.h"
#include "model/AtariGraphicsModes.h"
#include "model/Geometry.h"

#include <cstdint>
#include <span>

namespace orvik {

class TCharacterDocument;
class TPixelImage;

struct TCharacterConversionStats {
    std::int32_t ScreenWidth = 0;
    std::int32_t ScreenHeight = 0;
    std::int32_t CharacterSetCount = 0;
    std::int32_t UsedCharacterCount = 0;
    std::int32_t LargestSetCount = 0;
    std::int32_t NewSetLineCount = 0;
};

// Equal cells share one character; consecutive lines fill one set until a line does not fit.
// Sets marked PreserveOnOptimization keep their content and place. On failure the document is
// left as it was.
void ConvertImageToCharacters(const TPixelImage* AImage, TAtariGraphicsMode AMode,
                              const TAtariColorRegisters& AColorRegisters, TCharacterConversionStats& AStats,
                              TCharacterDocument* ADocument);
// One new character per cell in reading order, no reuse.
void ConvertImageIntoCharacterSet(const TPixelImage* AImage, TAtariGraphicsMode AMode,
                                  const TAtariColorRegisters& AColorRegisters, TCharacterConversionStats& AStats,
                                  TCharacterDocument* ADocument);
void ConvertImageToCharacterDocument(const TPixelImage* AImage, TAtariGraphicsMode AMode,
                                     const TAtariColorRegisters& AColorRegisters, TCharacterDocument* ADocument,
                                     bool AOptimize);
void BuildCharacterDocumentFromImage(const TPixelImage* AImage, TAtariGraphicsMode AMode,
                                     const TAtariColorRegisters& AColorRegisters, TCharacterDocument* ADocument);

// The inverse bit is not applied to pixel values; it only changes colours when shown.
void CharacterDocumentToImage(const TCharacterDocument* ADocument, TPixelImage* AImage);

// AMap holds the new value of each pixel value 0..AMaxIndex; ARect is in image pixels. False, with
// nothing changed, when a character used by several cells would have to split or any cell is invalid.
bool RemapCharacterColors(TPixelImage* AImage, TAtariGraphicsMode AMode, TCharacterDocument* ADocument,
                          int AMaxIndex, std::span<const std::uint8_t> AMap, const TRect& ARect);

} // namespace orvik
