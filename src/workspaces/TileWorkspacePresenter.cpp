/*
 * Draws the tile editor in layers, each over the one before: background, header band, tile pixels,
 * pixel grid, character grid, attribute marks, selection and cursor. BuildTilePresentation gathers
 * the inputs, the caller may then set visibility flags and colours, and PaintTileWorkspace turns
 * the result into canvas calls. The grid_painting helpers convert cells to canvas coordinates and
 * share the canvas's pen and brush, so those that change its width or style put them back before
 * returning.
 */
#include "workspaces/TileWorkspacePresenter.h"

#include "canvas/EditorRenderer.h"
#include "canvas/RendererSupport.h"
#include "model/AtariPalette.h"
#include "model/CellGridPreview.h"
#include "model/CharacterGraphics.h"
#include "model/TileGraphics.h"
#include "workspaces/TileWorkspaceController.h"

#include <algorithm>

namespace orvik {

namespace grid_painting {

TRect CellRectToCanvas(const TRect& ACells, std::int32_t ACellWidth, std::int32_t ACellHeight,
                       std::int32_t AHeaderHeight)
{
    using renderer_support::Coord;
    // The products are formed in 64 bits so that a large cell index times a large zoom cannot
    // overflow before Coord converts it. Cells {2, 1, 4, 3} at 16 x 16 with a header of 28 become
    // {32, 44, 64, 76}.
    return {Coord(std::int64_t(ACells.Left) * ACellWidth), Coord(AHeaderHeight + std::int64_t(ACells.Top) * ACellHeight),
            Coord(std::int64_t(ACells.Right) * ACellWidth),
            Coord(AHeaderHeight + std::int64_t(ACells.Bottom) * ACellHeight)};
}

TRect InflatedRect(const TRect& ARect, std::int32_t ADelta)
{
    // A negative delta shrinks the rectangle: -2 turns {32, 44, 64, 76} into {34, 46, 62, 74}.
    return {ARect.Left - ADelta, ARect.Top - ADelta, ARect.Right + ADelta, ARect.Bottom + ADelta};
}

void DrawPreviewBuffer(TCanvas& ACanvas, const TCharacterPreviewBuffer& ABuffer, const TAtariPalette& APalette,
                       std::int32_t AX, std::int32_t AY, std::int32_t APixelWidth, std::int32_t APixelHeight)
{
    const std::int32_t w = ABuffer.Width(), h = ABuffer.Height();
    if (w <= 0 || h <= 0) return;
    // One enlargement of the whole buffer draws the same pixels as a rectangle per Atari pixel,
    // at a fraction of the cost on large maps.
    TRgbImage& image = renderer_support::ScratchRgbImage(w, h);
    const renderer_support::TPaletteRgb rgb = renderer_support::PaletteRgb(APalette);
    TRgbPixel* out = image.Pixels.data();
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x) *out++ = rgb[ABuffer.GetColorCode(x, y)];
    ACanvas.DrawPixels(image, AX, AY, APixelWidth, APixelHeight);
}

// Restores width and styles but not colours, so a painter sets its own pen or brush colour before
// drawing.
void ResetPenAndBrush(TCanvas& ACanvas)
{
    ACanvas.Pen.Width = 1;
    ACanvas.Pen.Style = TPenStyle::psSolid;
    ACanvas.Brush.Style = TBrushStyle::bsSolid;
}

void FrameRect(TCanvas& ACanvas, const TRect& ARect, TColor AColor, std::int32_t AWidth)
{
    // Also catches a small cell that the inset has shrunk to nothing.
    if (ARect.IsEmpty()) return;
    // With a clear brush the rectangle is only an outline, and the tile pixels inside it stay
    // visible.
    ACanvas.Brush.Style = TBrushStyle::bsClear;
    ACanvas.Pen.Color = AColor;
    ACanvas.Pen.Width = AWidth;
    ACanvas.Rectangle(ARect);
    ResetPenAndBrush(ACanvas);
}

void PaintAttributeMarks(TCanvas& ACanvas, const TCharacterCellGrid& AGrid, const TRect& ACells,
                         std::int32_t ACellWidth, std::int32_t ACellHeight, std::int32_t AHeaderHeight)
{
    ACanvas.Brush.Style = TBrushStyle::bsClear;
    ACanvas.Pen.Color = RendererAqua;
    ACanvas.Pen.Width = 2;
    for (std::int32_t y = ACells.Top; y < ACells.Bottom; ++y)
        for (std::int32_t x = ACells.Left; x < ACells.Right; ++x) {
            if (!AGrid.GetCell(x, y).Attribute) continue;
            // The inset of 1 separates the marks of neighbouring cells. A cell covering {0, 0, 16,
            // 16} gets a frame at {1, 1, 15, 15} and a diagonal from (3, 3) to (13, 13).
            const TRect cell = InflatedRect(CellRectToCanvas({x, y, x + 1, y + 1}, ACellWidth, ACellHeight, AHeaderHeight), -1);
            ACanvas.Rectangle(cell);
            ACanvas.Line(cell.Left + 2, cell.Top + 2, cell.Right - 2, cell.Bottom - 2);
        }
    ResetPenAndBrush(ACanvas);
}

} // namespace grid_painting

TTileWorkspacePresentation BuildTilePresentation(TCanvas* ACanvas, const TRect& AClientRect,
                                                 const TMapTileDefinition* ATile, std::int32_t APixelWidth,
                                                 std::int32_t APixelHeight, std::int32_t AHeaderHeight,
                                                 TAtariGraphicsMode AGraphicsMode, const TAtariPalette* APalette,
                                                 const TCharacterDocument* ACharacterDocument,
                                                 TCharacterPreviewBuffer* APreviewBuffer,
                                                 const TTileWorkspaceController* AController)
{
    // Fields without a parameter keep their struct defaults, so both grids and the attribute marks
    // stay hidden until the caller turns them on.
    TTileWorkspacePresentation p;
    p.Canvas = ACanvas;
    p.ClientRect = AClientRect;
    p.Tile = ATile;
    p.Controller = AController;
    p.PreviewBuffer = APreviewBuffer;
    p.CharacterDocument = ACharacterDocument;
    p.Palette = APalette;
    p.GraphicsMode = AGraphicsMode;
    p.PixelWidth = std::max(APixelWidth, 1);
    p.PixelHeight = std::max(APixelHeight, 1);
    p.HeaderHeight = std::max(AHeaderHeight, 0);
    return p;
}

void PaintTileWorkspace(const TTileWorkspacePresentation& P)
{
    if (P.Canvas == nullptr) return;
    TCanvas& canvas = *P.Canvas;
    canvas.Brush.Color = P.WindowColor;
    canvas.Brush.Style = TBrushStyle::bsSolid;
    // The background is filled before the other inputs are checked, so with no tile the view is
    // blanked instead of keeping the last picture.
    canvas.FillRect(P.ClientRect);
    if (P.Tile == nullptr || P.Controller == nullptr || P.PreviewBuffer == nullptr || P.CharacterDocument == nullptr ||
        P.Palette == nullptr || P.PixelWidth <= 0 || P.PixelHeight <= 0)
        return;
    const std::int32_t header = P.HeaderHeight;
    canvas.Brush.Color = P.FaceColor;
    canvas.FillRect({P.ClientRect.Left, 0, P.ClientRect.Right, header});

    // The buffer is rendered before its size is read, because the enlargement and the extent of
    // the pixel grid below both follow from that size.
    RenderCellGridPreview(P.Tile, P.CharacterDocument, P.PreviewBuffer);
    const TCharacterPreviewBuffer& buffer = *P.PreviewBuffer;
    grid_painting::DrawPreviewBuffer(canvas, buffer, *P.Palette, 0, header, P.PixelWidth, P.PixelHeight);
    const std::int32_t tileRight = buffer.Width() * P.PixelWidth;
    const std::int32_t tileBottom = header + buffer.Height() * P.PixelHeight;

    // At a zoom of 2 x 2, lines one pixel wide would cover three quarters of the tile, so the grid
    // waits until one direction exceeds 2.
    if (P.PixelGridVisible && (P.PixelWidth > 2 || P.PixelHeight > 2)) {
        canvas.Pen.Color = P.PixelGridColor;
        canvas.Pen.Width = 1;
        // The inclusive bound adds the closing edge: 8 pixels need 9 lines.
        for (std::int32_t x = 0; x <= buffer.Width(); ++x)
            canvas.Line(x * P.PixelWidth, header, x * P.PixelWidth, tileBottom);
        for (std::int32_t y = 0; y <= buffer.Height(); ++y)
            canvas.Line(0, header + y * P.PixelHeight, tileRight, header + y * P.PixelHeight);
    }

    // Cell size on the canvas is the mode's cell size in pixels times the zoom; a cell 8 pixels
    // wide at zoom 4 takes 32. Character grid, marks, selection and cursor all use these two
    // values, which keeps them aligned with one another.
    const std::int32_t cw = CharacterCellWidth(P.GraphicsMode) * P.PixelWidth;
    const std::int32_t ch = CharacterCellHeight(P.GraphicsMode) * P.PixelHeight;
    const std::int32_t columns = P.Tile->WidthChars(), rows = P.Tile->HeightChars();
    if (P.CharacterGridVisible) {
        canvas.Pen.Color = P.CharacterGridColor;
        canvas.Pen.Width = 2;
        for (std::int32_t i = 0; i <= columns; ++i) canvas.Line(i * cw, header, i * cw, header + rows * ch);
        for (std::int32_t j = 0; j <= rows; ++j) canvas.Line(0, header + j * ch, columns * cw, header + j * ch);
        // The pen was widened to 2 for the character grid and must not stay so for later drawing.
        grid_painting::ResetPenAndBrush(canvas);
    }
    if (P.CharacterAttributeVisible) grid_painting::PaintAttributeMarks(canvas, *P.Tile, {0, 0, columns, rows}, cw, ch, header);
    // The selection is inset by 2 and the cursor below by 1, so on a single selected cell the two
    // frames are offset and not drawn along the same line.
    if (P.Controller->HasSelection())
        grid_painting::FrameRect(canvas, grid_painting::InflatedRect(grid_painting::CellRectToCanvas(P.Controller->SelectionRect(), cw, ch, header), -2),
                  P.SelectionColor, 2);
    if (P.Controller->CursorValid()) {
        const TPoint c = P.Controller->Cursor();
        // Drawn last so that the cursor stays visible over the selection frame; the + 1 edges make
        // the cursor cell a half-open rectangle of one cell.
        grid_painting::FrameRect(canvas, grid_painting::InflatedRect(grid_painting::CellRectToCanvas({c.X, c.Y, c.X + 1, c.Y + 1}, cw, ch, header), -1),
                  P.CursorColor, 2);
    }
}

} // namespace orvik
