/*
 * Draws the brush cursor and the character selection frames onto a canvas that shows the picture
 * enlarged by whole factors. Each cursor takes two steps: a Build function gathers the arguments
 * into a plain struct, and the matching Paint function works from that struct alone, so a caller
 * may still adjust it in between. The structs hold raw pointers, so canvas, brush definition and
 * range must still exist when painting starts. Positions are computed in 64 bits and narrowed by
 * Coord, and character frames end in PaintSelectionFrameRect.
 */
#include "canvas/MainCursorPresenter.h"

#include "canvas/EditorRenderer.h"
#include "canvas/RendererSupport.h"

#include <algorithm>

namespace orvik::main_cursor_presenter_cpp {
namespace {

constexpr TColor UnavailableCellColor = RGBToColor(255, 0, 0);

// Which offsets of the stamp's bounding box the shape covers.
class TShapeGrid {
public:
    // Copies the shape into a grid once, so that the neighbour tests of the outline are index
    // lookups and not searches through the offset list. Taking the bounds at (0, 0) lets offsets
    // be compared with them directly.
    explicit TShapeGrid(TBrushDefinition& ADefinition) : FBounds(ADefinition.StampBounds(0, 0))
    {
        // Empty bounds still give a grid of one cell.
        FWidth = std::max(1, FBounds.Width());
        FHeight = std::max(1, FBounds.Height());
        FCells.assign(static_cast<std::size_t>(FWidth) * static_cast<std::size_t>(FHeight), false);
        for (const TPoint& offset : ADefinition.ShapeOffsets())
            if (Inside(offset.X, offset.Y)) FCells[Index(offset.X, offset.Y)] = true;
    }
    // A point outside the box counts as not covered, so pixels at the rim of the shape get their
    // outer side drawn. Inside must be tested first, because Index does no checking.
    bool Covers(std::int32_t AX, std::int32_t AY) const { return Inside(AX, AY) && FCells[Index(AX, AY)]; }

private:
    bool Inside(std::int32_t AX, std::int32_t AY) const
    {
        return AX >= FBounds.Left && AY >= FBounds.Top && AX < FBounds.Left + FWidth && AY < FBounds.Top + FHeight;
    }
    // Valid only for points that pass Inside. With bounds starting at (-1, -1) and a width of 3,
    // offset (1, 0) gives 1 * 3 + 2 = 5.
    std::size_t Index(std::int32_t AX, std::int32_t AY) const
    {
        return static_cast<std::size_t>(AY - FBounds.Top) * static_cast<std::size_t>(FWidth) +
               static_cast<std::size_t>(AX - FBounds.Left);
    }

    TRect FBounds;
    std::int32_t FWidth = 1;
    std::int32_t FHeight = 1;
    std::vector<bool> FCells;
};

const TBrushPreviewPalette& LinePalette(const TBrushCursorPresentation& p, std::int32_t y)
{
    const std::int64_t index = std::int64_t(y) - p.PreviewPaletteFirstLine;
    if (index >= 0 && index < static_cast<std::int64_t>(p.PreviewPalettesByLine.size()))
        return p.PreviewPalettesByLine[static_cast<std::size_t>(index)];
    return p.PreviewPalette;
}

} // namespace
} // namespace orvik::main_cursor_presenter_cpp

namespace orvik {

int TCharacterCursorRange::OccupiedCount() const
{
    return static_cast<int>(std::count(Occupied.begin(), Occupied.end(), true));
}

// Truncation goes toward zero: with cells 8 wide, X = 17 gives column 2, but X = -3 gives column
// 0, just as X = 3 does.
TPoint PointToCell(TPoint APoint, std::int32_t ACellWidth, std::int32_t ACellHeight)
{
    if (ACellWidth <= 0 || ACellHeight <= 0) return {};
    return {APoint.X / ACellWidth, APoint.Y / ACellHeight};
}

// Nothing is checked here; PaintBrushCursor tests the values. The palette is copied, so a later
// change to the caller's palette does not reach the struct.
TBrushCursorPresentation BuildBrushCursorPresentation(TCanvas* ACanvas, TPoint ACursor, bool ACursorValid,
                                                      TBrushDefinition* ADefinition,
                                                      const TBrushPreviewPalette& APreviewPalette, TColor AColor,
                                                      std::int32_t AImageWidth, std::int32_t AImageHeight,
                                                      std::int32_t APixelWidth, std::int32_t APixelHeight,
                                                      TPoint AStrokeOrigin)
{
    TBrushCursorPresentation result;
    result.Canvas = ACanvas;
    result.Cursor = ACursor;
    result.CursorValid = ACursorValid;
    result.StrokeOrigin = AStrokeOrigin;
    result.ImageWidth = AImageWidth;
    result.ImageHeight = AImageHeight;
    result.PixelWidth = APixelWidth;
    result.PixelHeight = APixelHeight;
    result.Color = AColor;
    result.PreviewPalette = APreviewPalette;
    result.Definition = ADefinition;
    return result;
}

void PaintBrushCursor(const TBrushCursorPresentation& APresentation)
{
    using namespace main_cursor_presenter_cpp;
    using renderer_support::Coord;
    const TBrushCursorPresentation& p = APresentation;
    if (!p.CursorValid || p.Canvas == nullptr || p.Definition == nullptr || p.PixelWidth <= 0 || p.PixelHeight <= 0)
        return;
    TCanvas& canvas = *p.Canvas;
    const TCanvasStateGuard guard(canvas);
    const TShapeGrid shape(*p.Definition);
    const std::vector<TPoint>& offsets = p.Definition->ShapeOffsets();
    const std::int32_t pw = p.PixelWidth, ph = p.PixelHeight;
    // Cursor plus offset is formed in 64 bits because the sum may not fit in 32. A point that
    // passes this test lies within the image size, which is what makes the casts to 32 bits
    // further down lossless.
    auto inImage = [&](std::int64_t x, std::int64_t y) {
        return x >= 0 && y >= 0 && x < p.ImageWidth && y < p.ImageHeight;
    };

    // Black under the colour keeps the outline visible on any picture.
    const TCanvasPen pens[2] = {{RendererBlack, 3, TPenStyle::psSolid}, {p.Color, 1, TPenStyle::psSolid}};
    // The whole outline is drawn in black before any of it is drawn in colour. Using both pens
    // pixel by pixel would let the wide black line of a later pixel cover the coloured line of its
    // neighbour.
    for (const TCanvasPen& pen : pens) {
        canvas.Pen = pen;
        for (const TPoint& o : offsets) {
            const std::int64_t x = std::int64_t(p.Cursor.X) + o.X, y = std::int64_t(p.Cursor.Y) + o.Y;
            if (!inImage(x, y)) continue;
            // With a cursor at X = 10, an offset of 1 and a zoom of 8, x is 11, l is 88 and r is
            // 96. That r is also the l of pixel 12, so neighbours agree on their shared line.
            const std::int32_t l = Coord(x * pw), t = Coord(y * ph), r = Coord((x + 1) * pw), b = Coord((y + 1) * ph);
            // Each side runs corner to corner, so that the outline closes.
            if (x == 0 || !shape.Covers(o.X - 1, o.Y)) canvas.Line(l, t, l, b + 1);
            // The border test is needed because the neighbour beyond the image may belong to the
            // shape and yet is skipped above, which would leave the outline open there.
            if (x == p.ImageWidth - 1 || !shape.Covers(o.X + 1, o.Y)) canvas.Line(r, t, r, b + 1);
            if (y == 0 || !shape.Covers(o.X, o.Y - 1)) canvas.Line(l, t, r + 1, t);
            if (y == p.ImageHeight - 1 || !shape.Covers(o.X, o.Y + 1)) canvas.Line(l, b, r + 1, b);
        }
    }

    canvas.Pen = {p.Color, 1, TPenStyle::psSolid};
    // With a clear brush, Rectangle draws only its border and the picture stays visible inside the
    // cell.
    canvas.Brush.Style = TBrushStyle::bsClear;
    // The inset rectangle below is two pixels smaller than the cell: 6 wide at a zoom of 8, but 1
    // at a zoom of 3 and nothing at 2. Small cells therefore get a line along their top edge.
    const bool small = pw < 4 || ph < 4;
    for (const TPoint& o : offsets) {
        const std::int64_t x = std::int64_t(p.Cursor.X) + o.X, y = std::int64_t(p.Cursor.Y) + o.Y;
        if (!inImage(x, y)) continue;
        // The pattern is looked up by image position and stroke origin, not by the offset within
        // the stamp.
        const std::uint8_t cell = p.Definition->PatternCell(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y),
                                                             p.StrokeOrigin);
        if (cell == BrushCellOff) continue;
        const TBrushPreviewPalette& palette = LinePalette(p, static_cast<std::int32_t>(y));
        canvas.Pen.Color = BrushPreviewColorAvailable(palette, cell) ? BrushPreviewColor(palette, cell, p.Color)
                                                                      : UnavailableCellColor;
        const std::int32_t l = Coord(x * pw), t = Coord(y * ph), r = Coord((x + 1) * pw), b = Coord((y + 1) * ph);
        if (small) canvas.Line(l, t, r, t);
        else canvas.Rectangle({l + 1, t + 1, r - 1, b - 1});
    }
}

// The range is kept as a pointer and not copied, so it must stay alive and unchanged until the
// cursor has been painted.
TCharacterSelectionCursorPresentation BuildCharacterSelectionCursor(TCanvas* ACanvas, const TRect& ACellRect,
                                                                    const TCharacterCursorRange* ARange,
                                                                    TColor AColor, std::int32_t AZoomX,
                                                                    std::int32_t AZoomY, std::int32_t ACellWidth,
                                                                    std::int32_t ACellHeight,
                                                                    std::int32_t AImageWidth,
                                                                    std::int32_t AImageHeight)
{
    TCharacterSelectionCursorPresentation result;
    result.Canvas = ACanvas;
    result.CellRect = ACellRect;
    result.Range = ARange;
    result.Color = AColor;
    result.ZoomX = AZoomX;
    result.ZoomY = AZoomY;
    result.CellWidth = ACellWidth;
    result.CellHeight = ACellHeight;
    result.ImageWidth = AImageWidth;
    result.ImageHeight = AImageHeight;
    return result;
}

void PaintCharacterSelectionCursor(const TCharacterSelectionCursorPresentation& APresentation)
{
    using renderer_support::Coord;
    const TCharacterSelectionCursorPresentation& p = APresentation;
    if (p.Canvas == nullptr || p.CellWidth <= 0 || p.CellHeight <= 0 || p.ZoomX <= 0 || p.ZoomY <= 0) return;
    const std::int64_t cw = p.CellWidth, ch = p.CellHeight, zx = p.ZoomX, zy = p.ZoomY;
    // Right and bottom reach one pixel past the cells, so the frame sits on their boundary line.
    auto frame = [&](std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom) {
        // With cells 8 wide and a zoom of 2, columns 3 and 4 cover image pixels 24 to 40, giving
        // canvas edges 48 and 81. An image 36 pixels wide moves the right edge to 73.
        const TRect rect{Coord(left * zx), Coord(top * zy), Coord(std::min<std::int64_t>(p.ImageWidth, right) * zx + 1),
                         Coord(std::min<std::int64_t>(p.ImageHeight, bottom) * zy + 1)};
        if (!rect.IsEmpty()) PaintSelectionFrameRect(*p.Canvas, rect, p.Color);
    };
    // A range with one occupied cell or none is treated like no range at all and takes the single
    // frame below.
    if (p.Range != nullptr && p.Range->OccupiedCount() > 1) {
        for (std::int32_t y = 0; y < p.Range->Height; ++y)
            for (std::int32_t x = 0; x < p.Range->Width; ++x) {
                if (!p.Range->HasCell(x, y)) continue;
                // Range cell (0, 0) lies on the top left corner of CellRect; its right and bottom
                // are not used in this branch.
                const std::int64_t cx = std::int64_t(x) + p.CellRect.Left, cy = std::int64_t(y) + p.CellRect.Top;
                frame(cx * cw, cy * ch, (cx + 1) * cw, (cy + 1) * ch);
            }
        return;
    }
    frame(std::max<std::int64_t>(0, p.CellRect.Left * cw), std::max<std::int64_t>(0, p.CellRect.Top * ch),
          p.CellRect.Right * cw, p.CellRect.Bottom * ch);
}

void PaintSelectionFrameRect(TCanvas& ACanvas, const TRect& ARect, TColor AColor)
{
    if (ARect.IsEmpty()) return;
    const TCanvasStateGuard guard(ACanvas);
    ACanvas.Brush.Style = TBrushStyle::bsClear;
    ACanvas.Pen = {RendererBlack, 1, TPenStyle::psSolid};
    ACanvas.Rectangle(ARect);
    // A rectangle up to 2 pixels wide or high has no room for the inner one and keeps only the
    // black frame.
    const TRect inner{ARect.Left + 1, ARect.Top + 1, ARect.Right - 1, ARect.Bottom - 1};
    if (inner.IsEmpty()) return;
    ACanvas.Pen = {AColor, 1, TPenStyle::psDot};
    ACanvas.Rectangle(inner);
}

} // namespace orvik
