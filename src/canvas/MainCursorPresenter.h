#pragma once
// The cursors drawn over the picture with the origin at the playfield: the brush outline with its
// pattern cells, and the frame of the character cells a stamp would cover.
#include "canvas/Canvas.h"
#include "model/BrushDefinition.h"
#include "model/BrushPreviewPalette.h"
#include "model/Geometry.h"
#include "platform/Color.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvik {

// The cells of a selected character range, row by row from the cell rectangle's corner.
struct TCharacterCursorRange {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::vector<bool> Occupied;

    bool HasCell(std::int32_t AX, std::int32_t AY) const
    {
        return AX >= 0 && AY >= 0 && AX < Width && AY < Height &&
               Occupied[static_cast<std::size_t>(AY) * static_cast<std::size_t>(Width) + static_cast<std::size_t>(AX)];
    }
    int OccupiedCount() const;
};

// Any range with Width(), Height() and HasCell(x, y), such as the character preview's selection.
template <typename TRange>
TCharacterCursorRange CharacterCursorRangeOf(const TRange& ARange)
{
    TCharacterCursorRange result;
    result.Width = std::max(0, static_cast<std::int32_t>(ARange.Width()));
    result.Height = std::max(0, static_cast<std::int32_t>(ARange.Height()));
    result.Occupied.resize(static_cast<std::size_t>(result.Width) * static_cast<std::size_t>(result.Height));
    for (std::int32_t y = 0; y < result.Height; ++y)
        for (std::int32_t x = 0; x < result.Width; ++x)
            result.Occupied[static_cast<std::size_t>(y) * static_cast<std::size_t>(result.Width) +
                            static_cast<std::size_t>(x)] = ARange.HasCell(x, y);
    return result;
}

struct TBrushCursorPresentation {
    TCanvas* Canvas = nullptr;
    // Image pixel under the brush centre.
    TPoint Cursor{};
    bool CursorValid = false;
    TPoint StrokeOrigin{};
    std::int32_t ImageWidth = 0;
    std::int32_t ImageHeight = 0;
    std::int32_t PixelWidth = 0;
    std::int32_t PixelHeight = 0;
    TColor Color = 0;
    TBrushPreviewPalette PreviewPalette{};
    // PreviewPalettesByLine[i] serves image line PreviewPaletteFirstLine + i; PreviewPalette the rest.
    std::int32_t PreviewPaletteFirstLine = 0;
    std::vector<TBrushPreviewPalette> PreviewPalettesByLine;
    // Not owned; non-const because the definition caches its shape.
    TBrushDefinition* Definition = nullptr;
};

struct TCharacterSelectionCursorPresentation {
    TCanvas* Canvas = nullptr;
    // In character cells.
    TRect CellRect{};
    // Not owned; may be null.
    const TCharacterCursorRange* Range = nullptr;
    // In image pixels.
    std::int32_t ImageWidth = 0;
    std::int32_t ImageHeight = 0;
    // Image pixels per character cell.
    std::int32_t CellWidth = 0;
    std::int32_t CellHeight = 0;
    // Canvas pixels per image pixel.
    std::int32_t ZoomX = 0;
    std::int32_t ZoomY = 0;
    TColor Color = 0;
};

// The point divided by the cell size, truncating; (0, 0) when a size is not positive.
TPoint PointToCell(TPoint APoint, std::int32_t ACellWidth, std::int32_t ACellHeight);

// The per-line palettes are left for the caller to add.
TBrushCursorPresentation BuildBrushCursorPresentation(TCanvas* ACanvas, TPoint ACursor, bool ACursorValid,
                                                      TBrushDefinition* ADefinition,
                                                      const TBrushPreviewPalette& APreviewPalette, TColor AColor,
                                                      std::int32_t AImageWidth, std::int32_t AImageHeight,
                                                      std::int32_t APixelWidth, std::int32_t APixelHeight,
                                                      TPoint AStrokeOrigin);
// The shape's outline (3 pixels black, then 1 pixel in Color; the image border always counts as
// an edge), then each pattern cell in its preview colour, or red where the line's palette cannot
// show it. Only with a valid cursor, a canvas, a definition and positive pixel sizes.
void PaintBrushCursor(const TBrushCursorPresentation& APresentation);

TCharacterSelectionCursorPresentation BuildCharacterSelectionCursor(TCanvas* ACanvas, const TRect& ACellRect,
                                                                    const TCharacterCursorRange* ARange,
                                                                    TColor AColor, std::int32_t AZoomX,
                                                                    std::int32_t AZoomY, std::int32_t ACellWidth,
                                                                    std::int32_t ACellHeight,
                                                                    std::int32_t AImageWidth,
                                                                    std::int32_t AImageHeight);
// One frame per occupied cell of a range of more than one occupied cell, else one frame around
// CellRect; frames are cut to the image.
void PaintCharacterSelectionCursor(const TCharacterSelectionCursorPresentation& APresentation);
// A solid black 1-pixel rectangle and, inset by 1 when room is left, a dotted one in the colour.
void PaintSelectionFrameRect(TCanvas& ACanvas, const TRect& ARect, TColor AColor);

} // namespace orvik
