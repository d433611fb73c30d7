#pragma once
// Block edits on a picture and its mask: copy, cut, clear, paste, mirror, roll, rotate, mask
// inversion, automatic masks and colour remapping, over a rectangle or a selection. Free routines
// without state; the caller pushes undo first. A rectangle or selection that reaches outside the
// picture raises the image's (or the mask's) range error before anything is changed.
#include "model/Geometry.h"
#include "model/MaskLayer.h"
#include "model/PixelImage.h"
#include "model/SelectionRegion.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace orvik {

enum class TClipboardBlockContent : std::uint8_t { cbcImageAndMask, cbcMaskOnly };

// A lifted block: the program's own clipboard and the floating block of a move.
class TClipboardBlock {
public:
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::vector<std::uint8_t> Pixels;       // Width x Height, index x + y * Width
    std::vector<std::uint8_t> MaskBits;     // Width x Height, 0 or 1
    std::vector<std::uint8_t> CoverageBits; // Width x Height, or empty when every cell is covered
    TClipboardBlockContent Content = TClipboardBlockContent::cbcImageAndMask;

    bool Covers(std::int32_t X, std::int32_t Y) const noexcept;
    // Pixels, mask bits and present coverage move together. A block whose arrays do not match
    // its size is left as it is.
    void Mirror(bool AHorizontal);
    // Width and height swap.
    void Rotate90(bool AClockwise);
};

std::unique_ptr<TClipboardBlock> CopyImageBlock(const TPixelImage& AImage, const TMaskLayer& AMask, const TRect& ARect);
// A block over the region's bounds whose coverage marks the selected cells.
std::unique_ptr<TClipboardBlock> CopySelectionBlock(const TPixelImage& AImage, const TMaskLayer& AMask,
                                                    const TSelectionRegion& ARegion);

void ClearImageRect(TPixelImage& AImage, TMaskLayer& AMask, const TRect& ARect);
void ClearImageSelection(TPixelImage& AImage, TMaskLayer& AMask, const TSelectionRegion& ARegion);
void ClearMaskRect(TMaskLayer& AMask, const TRect& ARect);
void ClearMaskSelection(TMaskLayer& AMask, const TSelectionRegion& ARegion);

// Covered cells inside the picture are written; a negative ATransparentPixel writes every one,
// otherwise block pixels of that value are skipped. Mask-only blocks write mask bits alone.
void PasteImageBlock(TPixelImage& AImage, TMaskLayer& AMask, const TClipboardBlock* ABlock, std::int32_t ALeft,
                     std::int32_t ATop, std::int32_t ATransparentPixel);

void MirrorImageRect(TPixelImage& AImage, TMaskLayer& AMask, const TRect& ARect, bool AHorizontal);
// Positive deltas move the content right and down, with wrap-around.
void RollImageRect(TPixelImage& AImage, TMaskLayer& AMask, const TRect& ARect, std::int32_t ADeltaX,
                   std::int32_t ADeltaY);
// With AResizeImage the whole picture takes the turned block; otherwise the block turns in place
// about the rectangle's top left corner and must still fit the picture.
void RotateImageRect(TPixelImage& AImage, TMaskLayer& AMask, const TRect& ARect, bool AClockwise, bool AResizeImage,
                     TRect& AResultRect);
// The selected pixels of each row form a ring, then those of each column.
void RollSelection(TPixelImage& AImage, TMaskLayer& AMask, const TSelectionRegion& ARegion, std::int32_t ADeltaX,
                   std::int32_t ADeltaY);

void InvertMaskRect(TMaskLayer& AMask, const TRect& ARect);
void InvertMaskSelection(TMaskLayer& AMask, const TSelectionRegion& ARegion);

// Mask bit 1 wherever a non-zero pixel lies within AMargin (0..32) columns and rows.
void AutoMaskRect(const TPixelImage& AImage, TMaskLayer& AMask, const TRect& ARect, std::int32_t AMargin);
void AutoMaskSelection(const TPixelImage& AImage, TMaskLayer& AMask, const TSelectionRegion& ARegion,
                       std::int32_t AMargin);

// AMap[v] replaces value v; values at or beyond the map's length stay.
void RemapRectColors(TPixelImage& AImage, const TRect& ARect, std::span<const std::uint8_t> AMap);
void RemapSelectionColors(TPixelImage& AImage, const TSelectionRegion& ARegion, std::span<const std::uint8_t> AMap);

} // namespace orvik
