/*
 * Turns image pixel coordinates into canvas coordinates by multiplying with the zoom factors, and
 * paints tool feedback there. Dragged shapes take the longest path: a rasteriser calls a plot
 * callback for the pixels it produces, and the callback hands them to a drawer that drops those
 * outside the image and paints one zoomed cell. Outlines, contours and blocks are painted
 * directly. The painters check the zoom before they touch the canvas, then hold a
 * TCanvasStateGuard while they change pen and brush. Products are formed in 64 bits before Coord
 * narrows them.
 */
#include "canvas/ToolPreviews.h"

#include "canvas/EditorRenderer.h"
#include "canvas/RendererSupport.h"
#include "model/AtariPalette.h"
#include "model/EditorCommands.h"
#include "model/SelectionRegion.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <array>
#include <vector>

namespace orvik::tool_previews_cpp {
namespace {

using renderer_support::Coord;

// The upper limits are exclusive, so an image with a zero width or height contains no pixel.
bool InsideImage(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height)
{
    return x >= 0 && y >= 0 && x < width && y < height;
}

// Right and bottom are where the next cell starts: x = 3 at zoom 8 spans 24 to 32. Widening before
// the + 1 keeps the largest 32-bit coordinate from overflowing.
TRect CellRect(std::int32_t x, std::int32_t y, std::int32_t zoomX, std::int32_t zoomY)
{
    return {Coord(std::int64_t(x) * zoomX), Coord(std::int64_t(y) * zoomY), Coord((std::int64_t(x) + 1) * zoomX),
            Coord((std::int64_t(y) + 1) * zoomY)};
}

// Runs the tool's rasteriser from start to current.
template <typename Drawer>
void RasterizeShape(TDrawTool tool, TPoint start, TPoint current, bool filled, Drawer& drawer)
{
    // The callback holds the drawer by reference, so it may be used only while this call runs.
    const TPlotProc plot = [&drawer](std::int32_t x, std::int32_t y) { drawer.DrawPixel(x, y); };
    // A selection drag goes straight to the rectangle rasteriser, and the caller's filled flag has
    // no effect on it.
    if (tool == TDrawTool::dtSelect)
        RasterizeRectangle(start.X, start.Y, current.X, current.Y, plot, false);
    else
        RasterizeShapeTool(tool, start, current, plot, filled);
}

// The white cross of a masked cell, in the canvas's pen width.
void MaskCross(TCanvas& canvas, const TRect& cell)
{
    canvas.Pen.Color = RendererWhite;
    canvas.Pen.Style = TPenStyle::psSolid;
    // For a cell from 0 to 16 the two strokes run from (2, 2) to (14, 14) and from (13, 2) to (1,
    // 14).
    canvas.Line(cell.Left + 2, cell.Top + 2, cell.Right - 2, cell.Bottom - 2);
    canvas.Line(cell.Right - 3, cell.Top + 2, cell.Left + 1, cell.Bottom - 2);
}

} // namespace
} // namespace orvik::tool_previews_cpp

namespace orvik {

// Keeps a reference to the canvas, so the drawer must not outlive it. The zoom factors are not
// checked here; PaintShapePreview rejects values of zero or less first.
TPreviewPixelDrawer::TPreviewPixelDrawer(TCanvas& ACanvas, std::int32_t AImageWidth, std::int32_t AImageHeight,
                                         std::int32_t AZoomX, std::int32_t AZoomY)
    : FCanvas(ACanvas), FImageWidth(AImageWidth), FImageHeight(AImageHeight), FZoomX(AZoomX), FZoomY(AZoomY)
{
}

void TPreviewPixelDrawer::DrawPixel(std::int32_t X, std::int32_t Y)
{
    // A drag may run past the picture, so the rasteriser can produce pixels that have no cell to
    // paint.
    if (!tool_previews_cpp::InsideImage(X, Y, FImageWidth, FImageHeight)) return;
    const TRect cell = tool_previews_cpp::CellRect(X, Y, FZoomX, FZoomY);
    // The inset takes one canvas pixel off each side. At zoom 4 that leaves a box 2 wide; at zoom
    // 2 nothing would be left, so small cells are filled instead.
    if (FZoomX > 3 && FZoomY > 3) {
        // The brush is put back after each pixel, so the next one starts from the same state and
        // the pen colour stays the one thing the caller chooses.
        const TCanvasBrush brush = FCanvas.Brush;
        FCanvas.Brush.Style = TBrushStyle::bsClear;
        FCanvas.Rectangle({cell.Left + 1, cell.Top + 1, cell.Right - 1, cell.Bottom - 1});
        FCanvas.Brush = brush;
        return;
    }
    const TCanvasBrush brush = FCanvas.Brush;
    FCanvas.Brush = {FCanvas.Pen.Color, TBrushStyle::bsSolid};
    FCanvas.FillRect(cell);
    FCanvas.Brush = brush;
}

// The default palette is copied, but the definition pointer and the span of line palettes still
// refer to the caller's data, which must stay alive and unchanged while the drawer is used.
TPatternPreviewPixelDrawer::TPatternPreviewPixelDrawer(TCanvas& ACanvas, std::int32_t AImageWidth,
                                                       std::int32_t AImageHeight, std::int32_t AZoomX,
                                                       std::int32_t AZoomY, const TPatternPreview& APattern,
                                                       TPoint AOperationOrigin)
    : FCanvas(ACanvas), FImageWidth(AImageWidth), FImageHeight(AImageHeight), FZoomX(AZoomX), FZoomY(AZoomY),
      FDefinition(APattern.Definition), FPatternSource(APattern.PatternSource), FPatternAnchor(APattern.PatternAnchor),
      FOperationOrigin(AOperationOrigin), FDefaultPalette(APattern.DefaultPalette),
      FPaletteFirstLine(APattern.PaletteFirstLine), FPalettesByLine(APattern.PalettesByLine)
{
}

void TPatternPreviewPixelDrawer::DrawPixel(std::int32_t X, std::int32_t Y)
{
    if (!tool_previews_cpp::InsideImage(X, Y, FImageWidth, FImageHeight)) return;
    // The cell value depends on the pixel's image position as well as on the operation origin and
    // the anchor, so pixels can be plotted in any order and still get the same pattern.
    const std::uint8_t cell = DrawingPatternCell(FDefinition, FPatternSource == TDrawingPatternSource::dpsPattern,
                                                 {X, Y}, FOperationOrigin, FPatternAnchor);
    if (cell == 255) return;
    // Subtracting in 64 bits avoids overflow. With a first line of 10 and 5 palettes, Y = 10 to 14
    // use the list, while Y = 9 gives -1 and Y = 15 gives 5, and both take the default palette.
    const std::int64_t line = std::int64_t(Y) - FPaletteFirstLine;
    const TBrushPreviewPalette& palette = line >= 0 && line < static_cast<std::int64_t>(FPalettesByLine.size())
                                              ? FPalettesByLine[static_cast<std::size_t>(line)]
                                              : FDefaultPalette;
    // A colour the palette cannot show leaves the picture visible in that cell.
    if (!BrushPreviewColorAvailable(palette, cell)) return;
    const TCanvasBrush brush = FCanvas.Brush;
    // The canvas's pen colour goes into the lookup, which is why the caller sets the pen before it
    // rasterises.
    FCanvas.Brush = {BrushPreviewColor(palette, cell, FCanvas.Pen.Color), TBrushStyle::bsSolid};
    // Pattern cells are filled edge to edge at every zoom, unlike the inset boxes of the plain
    // preview.
    FCanvas.FillRect(tool_previews_cpp::CellRect(X, Y, FZoomX, FZoomY));
    FCanvas.Brush = brush;
}

void PaintShapePreview(TCanvas& Canvas, const TShapeDrag& Shape, std::int32_t ImageWidth, std::int32_t ImageHeight,
                       std::int32_t PixelWidth, std::int32_t PixelHeight)
{
    using enum TDrawTool;
    const TDrawTool tool = Shape.DrawTool;
    if (tool != dtSelect && tool != dtLine && tool != dtRectangle && tool != dtEllipse) return;
    // The drawers compute cells from these factors, and a zero or negative one would give empty or
    // reversed rectangles.
    if (PixelWidth <= 0 || PixelHeight <= 0) return;
    TCanvasStateGuard guard(Canvas);
    // Set before rasterising, because the drawer uses the current pen for the boxes and takes its
    // colour for filled cells.
    Canvas.Pen = {RendererYellow, 2, TPenStyle::psSolid};
    Canvas.Brush.Style = TBrushStyle::bsClear;
    TPreviewPixelDrawer drawer(Canvas, ImageWidth, ImageHeight, PixelWidth, PixelHeight);
    tool_previews_cpp::RasterizeShape(tool, Shape.DragStart, Shape.DragCurrent, Shape.FillShape, drawer);
}

void PaintPatternShapePreview(TCanvas& Canvas, const TShapeDrag& Shape, std::int32_t ImageWidth,
                              std::int32_t ImageHeight, std::int32_t PixelWidth, std::int32_t PixelHeight,
                              const TPatternPreview& Pattern)
{
    using enum TDrawTool;
    const TDrawTool tool = Shape.DrawTool;
    // The definition is tested for null here because the drawer passes the pointer on without
    // looking at it.
    if (Pattern.PatternSource != TDrawingPatternSource::dpsPattern || !ToolUsesDrawingPattern(tool) ||
        Pattern.Definition == nullptr)
        return;
    // Narrower than the plain preview: a selection drag has no pattern form and stops here.
    if (tool != dtLine && tool != dtRectangle && tool != dtEllipse) return;
    if (PixelWidth <= 0 || PixelHeight <= 0) return;
    TCanvasStateGuard guard(Canvas);
    Canvas.Pen = {RendererYellow, 2, TPenStyle::psSolid};
    Canvas.Brush.Style = TBrushStyle::bsClear;
    // The drag start serves twice, as the first point of the shape and as the operation origin of
    // the pattern.
    TPatternPreviewPixelDrawer drawer(Canvas, ImageWidth, ImageHeight, PixelWidth, PixelHeight, Pattern,
                                      Shape.DragStart);
    tool_previews_cpp::RasterizeShape(tool, Shape.DragStart, Shape.DragCurrent, Shape.FillShape, drawer);
}

void PaintDashedPixelRect(TCanvas& Canvas, const TRect& Rect, std::int32_t PixelWidth, std::int32_t PixelHeight,
                          TColor Color)
{
    using renderer_support::Coord;
    if (PixelWidth <= 0 || PixelHeight <= 0) return;
    TCanvasStateGuard guard(Canvas);
    Canvas.Pen = {Color, 2, TPenStyle::psDash};
    Canvas.Brush.Style = TBrushStyle::bsClear;
    // Right and bottom are edges, not the last pixels: Left = 2 and Right = 5 at pixel width 8
    // give a frame from 16 to 40, around columns 2, 3 and 4.
    Canvas.Rectangle({Coord(std::int64_t(Rect.Left) * PixelWidth), Coord(std::int64_t(Rect.Top) * PixelHeight),
                      Coord(std::int64_t(Rect.Right) * PixelWidth), Coord(std::int64_t(Rect.Bottom) * PixelHeight)});
}

void PaintSelectionRegionOutline(TCanvas& Canvas, const TSelectionRegion& Region, std::int32_t PixelWidth,
                                 std::int32_t PixelHeight, TColor Color)
{
    using renderer_support::Coord;
    if (Region.IsEmpty() || PixelWidth <= 0 || PixelHeight <= 0) return;
    // A region without a mask is just its bounds, so one dashed frame replaces the walk over its
    // pixels.
    if (!Region.IsMask()) {
        PaintDashedPixelRect(Canvas, Region.Bounds(), PixelWidth, PixelHeight, Color);
        return;
    }
    const TRect bounds = Region.Bounds();
    // Only the pixels near the clip are looked at.
    const TRect clip = Canvas.ClipRect();
    // The range is widened by a column or row on both sides, as the 2-wide pen can reach past a
    // cell's edge. At pixel width 8, a clip from 35 to 50 gives columns 3 up to, but not
    // including, 8, cut to the bounds. FloorDiv keeps the rounding downward for negative clip
    // edges.
    const std::int64_t x0 = std::max<std::int64_t>(bounds.Left, FloorDiv(clip.Left, PixelWidth) - 1);
    const std::int64_t x1 = std::min<std::int64_t>(bounds.Right, FloorDiv(clip.Right, PixelWidth) + 2);
    const std::int64_t y0 = std::max<std::int64_t>(bounds.Top, FloorDiv(clip.Top, PixelHeight) - 1);
    const std::int64_t y1 = std::min<std::int64_t>(bounds.Bottom, FloorDiv(clip.Bottom, PixelHeight) + 2);
    TCanvasStateGuard guard(Canvas);
    Canvas.Pen = {Color, 2, TPenStyle::psSolid};
    Canvas.Brush.Style = TBrushStyle::bsClear;
    for (std::int64_t y = y0; y < y1; ++y)
        for (std::int64_t x = x0; x < x1; ++x) {
            const auto xi = static_cast<std::int32_t>(x), yi = static_cast<std::int32_t>(y);
            if (!Region.Contains(xi, yi)) continue;
            const std::int32_t l = Coord(x * PixelWidth), t = Coord(y * PixelHeight);
            const std::int32_t r = Coord((x + 1) * PixelWidth), b = Coord((y + 1) * PixelHeight);
            // A side is drawn only where the neighbour is not in the region, so edges between two
            // selected pixels stay clear and holes get an outline too. Neighbours are also asked
            // for beyond the bounds, where the answer must be false for the outer border to
            // appear.
            if (!Region.Contains(xi - 1, yi)) Canvas.Line(l, t, l, b);
            if (!Region.Contains(xi + 1, yi)) Canvas.Line(r, t, r, b);
            if (!Region.Contains(xi, yi - 1)) Canvas.Line(l, t, r, t);
            if (!Region.Contains(xi, yi + 1)) Canvas.Line(l, b, r, b);
        }
}

void PaintScalpelContour(TCanvas& Canvas, std::span<const TPoint> Contour, std::int32_t PixelWidth,
                         std::int32_t PixelHeight, TColor Color, int NodeCount, int ActiveNodeIndex)
{
    using renderer_support::Coord;
    if (Contour.empty() || PixelWidth <= 0 || PixelHeight <= 0) return;
    TCanvasStateGuard guard(Canvas);
    std::vector<TPoint> centres;
    // One extra place is reserved for the point that may close the contour.
    centres.reserve(Contour.size() + 1);
    // Points land in the middle of their pixel: X = 3 at width 8 gives 24 + 4 = 28. With an odd
    // width of 7 the half rounds down, giving 21 + 3 = 24.
    for (const TPoint& p : Contour)
        centres.push_back({Coord(std::int64_t(p.X) * PixelWidth + PixelWidth / 2),
                           Coord(std::int64_t(p.Y) * PixelHeight + PixelHeight / 2)});
    // Two points form a single segment, so closing it would just draw the same line back.
    if (centres.size() > 2) centres.push_back(centres.front());
    Canvas.Pen = {Color, 2, TPenStyle::psSolid};
    Canvas.Brush.Style = TBrushStyle::bsClear;
    Canvas.Polyline(centres);

    // The three components add up to at most 765, and 384 is about half of that. Red 255 with
    // green 255 gives 510 and black contrast; blue 255 alone gives 255 and white.
    const TColor contrast =
        int(ColorRed(Color)) + ColorGreen(Color) + ColorBlue(Color) < 384 ? RendererWhite : RendererBlack;
    // Markers grow with the smaller zoom factor within limits: zoom 3 gives 1, raised to 2; zoom
    // 12 gives 4; zoom 30 gives 10, cut to 5.
    const std::int32_t half = std::clamp(std::min(PixelWidth, PixelHeight) / 3, 2, 5);
    // Limiting by the contour's size, not that of centres, keeps the closing point from getting a
    // second marker. A NodeCount of zero or less draws none.
    const int nodes = std::min(static_cast<int>(Contour.size()), NodeCount);
    Canvas.Pen = {Color, 1, TPenStyle::psSolid};
    for (int i = 0; i < nodes; ++i) {
        const TPoint c = centres[static_cast<std::size_t>(i)];
        const bool active = i == ActiveNodeIndex;
        // The active node is one pixel larger on all sides: with half = 2 the box is 5 wide, or 7
        // when active. It also swaps fill and border colours, and an index outside the range marks
        // no node.
        const std::int32_t u = active ? 1 : 0;
        Canvas.Brush = {active ? contrast : Color, TBrushStyle::bsSolid};
        Canvas.Pen.Color = active ? Color : contrast;
        Canvas.Rectangle({c.X - half - u, c.Y - half - u, c.X + half + u + 1, c.Y + half + u + 1});
    }
}

void PaintBlockPreview(TCanvas& Canvas, const TBlockPlacement& Placement, const TScreenRenderContext& Screen,
                       std::int32_t ImageWidth, std::int32_t ImageHeight, std::int32_t PixelWidth,
                       std::int32_t PixelHeight, TColor FrameColor)
{
    using renderer_support::Coord;
    const TClipboardBlock* block = Placement.Block;
    const TPoint position = Placement.Position;
    const int transparent = Placement.TransparentPixel;
    if (block == nullptr || Screen.Palette == nullptr || block->Width <= 0 || block->Height <= 0 || PixelWidth <= 0 ||
        PixelHeight <= 0)
        return;
    const std::size_t cells = static_cast<std::size_t>(block->Width) * static_cast<std::size_t>(block->Height);
    const bool maskOnly = block->Content == TClipboardBlockContent::cbcMaskOnly;
    // These size checks are what make the index i below valid. Pixels may have any size in a
    // mask-only block, since it is not read there, and an empty MaskBits means no cell is masked.
    if ((!maskOnly && block->Pixels.size() != cells) || (!block->MaskBits.empty() && block->MaskBits.size() != cells))
        return;
    std::array<TColor, 16> colors{};
    // The colours for all 16 values are looked up once, before the loop, instead of once per cell.
    for (int v = 0; v < 16; ++v)
        colors[static_cast<std::size_t>(v)] = Screen.Palette->Color(
            PixelAtariColor(Screen.GraphicsMode, Screen.ColorRegisters, static_cast<std::uint8_t>(v)));

    TCanvasStateGuard guard(Canvas);
    // Only the block cells that lie in the image and near the clip.
    const TRect clip = Canvas.ClipRect();
    // The limits are block cells, so the position is subtracted from the image and clip edges.
    // With Position.X = -3 the first column is at least 3; a block 10 wide at X = 155 in an image
    // 160 wide ends before column 5.
    const std::int64_t fromX = std::max<std::int64_t>({0, -std::int64_t(position.X), FloorDiv(clip.Left, PixelWidth) - position.X});
    const std::int64_t fromY = std::max<std::int64_t>({0, -std::int64_t(position.Y), FloorDiv(clip.Top, PixelHeight) - position.Y});
    const std::int64_t toX = std::min<std::int64_t>(
        {block->Width, std::int64_t(ImageWidth) - position.X, FloorDiv(clip.Right, PixelWidth) + 1 - position.X});
    const std::int64_t toY = std::min<std::int64_t>(
        {block->Height, std::int64_t(ImageHeight) - position.Y, FloorDiv(clip.Bottom, PixelHeight) + 1 - position.Y});
    for (std::int64_t y = fromY; y < toY; ++y)
        for (std::int64_t x = fromX; x < toX; ++x) {
            const auto xi = static_cast<std::int32_t>(x), yi = static_cast<std::int32_t>(y);
            if (!block->Covers(xi, yi)) continue;
            // Pixels and mask bits are stored row by row and share this index.
            const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(block->Width) + static_cast<std::size_t>(x);
            const std::uint8_t value = maskOnly ? 0 : block->Pixels[i];
            // Skipping here also leaves out the mask cross of a transparent cell.
            if (!maskOnly && transparent >= 0 && value == transparent) continue;
            const TRect cell = {Coord((position.X + x) * PixelWidth), Coord((position.Y + y) * PixelHeight),
                                Coord((position.X + x + 1) * PixelWidth), Coord((position.Y + y + 1) * PixelHeight)};
            // The mask with 0x0F keeps the index inside the 16 entries whatever the stored value
            // is.
            Canvas.Brush = {maskOnly ? RendererBlack : colors[value & 0x0F], TBrushStyle::bsSolid};
            Canvas.FillRect(cell);
            if (!block->MaskBits.empty() && block->MaskBits[i] != 0) tool_previews_cpp::MaskCross(Canvas, cell);
        }
    // Set after the loop because MaskCross changes the pen's colour and style. The frame shows the
    // block's full size, including parts that lie outside the image.
    Canvas.Pen = {FrameColor, 2, TPenStyle::psDash};
    Canvas.Brush.Style = TBrushStyle::bsClear;
    Canvas.Rectangle({Coord(std::int64_t(position.X) * PixelWidth), Coord(std::int64_t(position.Y) * PixelHeight),
                      Coord((std::int64_t(position.X) + block->Width) * PixelWidth),
                      Coord((std::int64_t(position.Y) + block->Height) * PixelHeight)});
}

} // namespace orvik
