#pragma once
// What a tool is about to do, drawn over the picture with the origin at the playfield: the shape
// being dragged (plain or in the brush pattern), the selection rectangle and region outline, the
// scalpel contour with its nodes, and the move or paste block. Nothing here raises: empty
// regions, contours without points, missing definitions or blocks outside the image draw nothing
// and points outside the image are skipped.
#include "canvas/Canvas.h"
#include "canvas/EditorRenderer.h"
#include "model/BrushDefinition.h"
#include "model/BrushPreviewPalette.h"
#include "model/DrawingToolPatterns.h"
#include "model/DrawingTools.h"
#include "model/Geometry.h"

#include <cstdint>
#include <span>
#include <vector>

namespace orvik {

class TClipboardBlock;
class TSelectionRegion;

// A shape being dragged, in image pixels.
struct TShapeDrag {
    TDrawTool DrawTool = TDrawTool::dtLine;
    TPoint DragStart{};
    TPoint DragCurrent{};
    bool FillShape = false;
};

// The brush pattern a preview is drawn in, and the preview palette of each image line from
// PaletteFirstLine on (DefaultPalette for the lines the list does not reach).
struct TPatternPreview {
    const TBrushDefinition* Definition = nullptr;
    TDrawingPatternSource PatternSource = TDrawingPatternSource::dpsPattern;
    TBrushPatternAnchor PatternAnchor = TBrushPatternAnchor::bpaCanvas;
    TBrushPreviewPalette DefaultPalette;
    std::int32_t PaletteFirstLine = 0;
    std::span<const TBrushPreviewPalette> PalettesByLine;
};

// A block shown at Position over the picture; a TransparentPixel of 0 or more leaves image cells
// of that value out.
struct TBlockPlacement {
    const TClipboardBlock* Block = nullptr;
    TPoint Position{};
    int TransparentPixel = -1;
};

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
                               std::int32_t AZoomX, std::int32_t AZoomY, const TPatternPreview& APattern,
                               TPoint AOperationOrigin);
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
void PaintShapePreview(TCanvas& Canvas, const TShapeDrag& Shape, std::int32_t ImageWidth, std::int32_t ImageHeight,
                       std::int32_t PixelWidth, std::int32_t PixelHeight);
// In the brush pattern, anchored at the drag start; only for dpsPattern, a pattern tool and a
// definition, and only line, rectangle and ellipse draw.
void PaintPatternShapePreview(TCanvas& Canvas, const TShapeDrag& Shape, std::int32_t ImageWidth,
                              std::int32_t ImageHeight, std::int32_t PixelWidth, std::int32_t PixelHeight,
                              const TPatternPreview& Pattern);
void PaintDashedPixelRect(TCanvas& Canvas, const TRect& Rect, std::int32_t PixelWidth, std::int32_t PixelHeight,
                          TColor Color);
void PaintSelectionRegionOutline(TCanvas& Canvas, const TSelectionRegion& Region, std::int32_t PixelWidth,
                                 std::int32_t PixelHeight, TColor Color);
void PaintScalpelContour(TCanvas& Canvas, std::span<const TPoint> Contour, std::int32_t PixelWidth,
                         std::int32_t PixelHeight, TColor Color, int NodeCount, int ActiveNodeIndex);
// Cells of the block at Position + (x, y) in the colours of the screen's mode and registers, the
// DLI program left out (mask-only blocks black), a white cross on masked cells, then a dashed
// frame in FrameColor.
void PaintBlockPreview(TCanvas& Canvas, const TBlockPlacement& Placement, const TScreenRenderContext& Screen,
                       std::int32_t ImageWidth, std::int32_t ImageHeight, std::int32_t PixelWidth,
                       std::int32_t PixelHeight, TColor FrameColor);

} // namespace orvik
