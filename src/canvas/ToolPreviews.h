#pragma once
// What a tool is about to do, drawn over the picture with the origin at the playfield: the shape
// being dragged (plain or in the brush pattern), the selection rectangle and region outline, the
// scalpel contour with its nodes, and the move or paste block. Nothing here raises: empty
// regions, contours without points, missing definitions or blocks outside the image draw nothing
// and points outside the image are skipped.
#include "canvas/Canvas.h"
#include "model/AtariColorRegisters.h"
#include "model/AtariGraphicsModes.h"
#include "model/BrushDefinition.h"
#include "model/BrushPreviewPalette.h"
#include "model/DrawingToolPatterns.h"
#include "model/DrawingTools.h"
#include "model/Geometry.h"

#include <cstdint>
#include <span>
#include <vector>

namespace orvik {

class TAtariPalette;
class TClipboardBlock;
class TSelectionRegion;

// Plots one image pixel of a shape preview in the canvas's pen: an inset outline when both zoom
// factors exceed 3, else the whole cell.
class TPreviewPixelDrawer {
public:
    TPreviewPixelDrawer(TCanvas& ACanvas, std::int32_t AImageWidth, std::int32_t AImageHeight, std::int32_t AZoomX,
                        std::int32_t AZoomY);
    void DrawPixel(std::int32_t X, std::int32_t Y);

private:
    TCanvas& FCanvas;
    std::int32_t FImageWidth, FImageHeight, FZoomX, FZoomY;
};

// Fills one image pixel with the colour its pattern cell shows (255 and cells the line's preview
// palette cannot show draw nothing).
class TPatternPreviewPixelDrawer {
public:
    TPatternPreviewPixelDrawer(TCanvas& ACanvas, std::int32_t AImageWidth, std::int32_t AImageHeight,
                               std::int32_t AZoomX, std::int32_t AZoomY, const TBrushDefinition* ADefinition,
                               TDrawingPatternSource APatternSource, TBrushPatternAnchor APatternAnchor,
                               TPoint AOperationOrigin, const TBrushPreviewPalette& ADefaultPalette,
                               std::int32_t APaletteFirstLine, std::span<const TBrushPreviewPalette> APalettesByLine);
    void DrawPixel(std::int32_t X, std::int32_t Y);

private:
    TCanvas& FCanvas;
    std::int32_t FImageWidth, FImageHeight, FZoomX, FZoomY;
    const TBrushDefinition* FDefinition;
    TDrawingPatternSource FPatternSource;
    TBrushPatternAnchor FPatternAnchor;
    TPoint FOperationOrigin;
    TBrushPreviewPalette FDefaultPalette;
    std::int32_t FPaletteFirstLine;
    std::span<const TBrushPreviewPalette> FPalettesByLine;
};

// Yellow; only dtSelect (outline rectangle), dtLine, dtRectangle and dtEllipse draw.
void PaintShapePreview(TCanvas& Canvas, TDrawTool DrawTool, TPoint DragStart, TPoint DragCurrent,
                       std::int32_t ImageWidth, std::int32_t ImageHeight, std::int32_t PixelWidth,
                       std::int32_t PixelHeight, bool FillShape);
// In the brush pattern, anchored at the drag start; only for dpsPattern, a pattern tool and a
// definition, and only line, rectangle and ellipse draw.
void PaintPatternShapePreview(TCanvas& Canvas, TDrawTool DrawTool, TPoint DragStart, TPoint DragCurrent,
                              std::int32_t ImageWidth, std::int32_t ImageHeight, std::int32_t PixelWidth,
                              std::int32_t PixelHeight, bool FillShape, const TBrushDefinition* Definition,
                              TDrawingPatternSource PatternSource, TBrushPatternAnchor PatternAnchor,
                              const TBrushPreviewPalette& DefaultPalette, std::int32_t PaletteFirstLine,
                              std::span<const TBrushPreviewPalette> PalettesByLine);
void PaintDashedPixelRect(TCanvas& Canvas, const TRect& Rect, std::int32_t PixelWidth, std::int32_t PixelHeight,
                          TColor Color);
void PaintSelectionRegionOutline(TCanvas& Canvas, const TSelectionRegion& Region, std::int32_t PixelWidth,
                                 std::int32_t PixelHeight, TColor Color);
void PaintScalpelContour(TCanvas& Canvas, std::span<const TPoint> Contour, std::int32_t PixelWidth,
                         std::int32_t PixelHeight, TColor Color, int NodeCount, int ActiveNodeIndex);
// Cells of the block at Position + (x, y) in the base registers' colours (mask-only blocks black),
// a white cross on masked cells, then a dashed frame in FrameColor. A TransparentPixel of 0 or
// more leaves image cells of that value out.
void PaintBlockPreview(TCanvas& Canvas, const TClipboardBlock* Block, const TAtariPalette* Palette,
                       TAtariGraphicsMode GraphicsMode, const TAtariColorRegisters& BaseRegisters,
                       std::int32_t ImageWidth, std::int32_t ImageHeight, std::int32_t PixelWidth,
                       std::int32_t PixelHeight, TPoint Position, TColor FrameColor, int TransparentPixel);

} // namespace orvik
