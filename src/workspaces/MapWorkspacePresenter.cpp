/*
 * Paints the map editor and the screen-layout view from a presentation struct, turning cells into
 * canvas pixels by the cell size and the header height. PrepareMapCursorPresentation has to run
 * first, as it fills the highlight, cursor and stamp fields that the painters read.
 * PaintMapWorkspace then works from back to front: background, picture or cells, guides, marks,
 * grid lines and the frames of gestures in progress. The cursor and the paste preview are separate
 * passes meant to lie on top. The map and paste passes draw their glyphs through a preview buffer
 * lent by the caller.
 */
#include "workspaces/MapWorkspacePresenter.h"

#include "canvas/EditorRenderer.h"
#include "canvas/RendererSupport.h"
#include "characters/CharacterSelectionRange.h"
#include "model/AtariPalette.h"
#include "model/CanvasGuides.h"
#include "model/CellGridPreview.h"
#include "model/CharacterGraphics.h"
#include "model/CharacterGridClipboard.h"
#include "model/PixelImage.h"
#include "workspaces/MapWorkspaceController.h"
#include "workspaces/StampWorkspaceController.h"

#include <algorithm>

namespace orvik {

namespace map_presenter_cpp {

// C++ division rounds toward zero, which would put a point just left of the grid into column 0.
// Here -1 / 8 gives -1, while 15 / 8 still gives 1. B must not be zero.
std::int32_t MapFloorDiv(std::int32_t A, std::int32_t B)
{
    const std::int32_t q = A / B;
    return (A % B != 0 && (A < 0) != (B < 0)) ? q - 1 : q;
}

std::int32_t CeilDivPositive(std::int32_t A, std::int32_t B)
{
    return static_cast<std::int32_t>(CeilDiv(A, B));
}

// The registers are a parameter of their own because the picture uses ColorRegisters and the PMG
// overlay PmgColorRegisters; everything else is the same for both.
TScreenRenderContext ScreenContext(const TMapWorkspacePresentation& P, const TAtariColorRegisters& ARegisters)
{
    TScreenRenderContext screen;
    screen.Palette = P.Palette;
    screen.GraphicsMode = P.GraphicsMode;
    screen.ColorRegisters = ARegisters;
    screen.DliProgram = P.DliProgram;
    screen.CharacterDocument = P.CharacterDocument;
    screen.Geometry = P.ScreenGeometry;
    screen.ProportionalPixels = P.ProportionalPixels;
    screen.PmgDocument = P.PmgDocument;
    screen.PmgRegisters = P.PmgRegisters;
    return screen;
}

void PaintScreenLayoutPicture(TCanvas& ACanvas, const TMapWorkspacePresentation& P, const TRect& AGridArea)
{
    {
        // The inner block ends this guard before the overlay starts, so that the second MoveOrigin
        // counts from the original origin and not from the shifted one.
        const TCanvasStateGuard guard(ACanvas);
        ACanvas.MoveOrigin(0, P.HeaderHeight);
        TMaskView view;
        view.Mask = P.Mask;
        view.MaskOverlayColor = P.MaskOverlayColor;
        RenderImageClip(ACanvas, P.Image, ScreenContext(P, P.ColorRegisters), view, P.PixelWidth, P.PixelHeight);
        if (P.DliOverlayVisible && P.Image != nullptr)
            PaintDliLineMarkers(ACanvas, P.DliProgram, P.Image->Width(), P.Image->Height(), P.PixelWidth,
                                P.PixelHeight, P.CharacterGridColor);
    }
    if (!P.PmgViewVisible) return;
    const TCanvasStateGuard guard(ACanvas);
    // The clip is set before the origin moves, because AGridArea is in unshifted canvas
    // coordinates. It keeps the overlay out of the header and off the area beside the map. A
    // horizontal playfield offset of 16 at a pixel width of 2 then shifts the origin 32 to the
    // left.
    ACanvas.IntersectClipRect(AGridArea);
    // The overlay draws in bordered-canvas coordinates: the playfield offset moves it back.
    ACanvas.MoveOrigin(-P.PixelWidth * P.PlayfieldOffset.X, P.HeaderHeight - P.PlayfieldOffset.Y * P.PixelHeight);
    PaintPmgOverlay(ACanvas, P.Image, ScreenContext(P, P.PmgColorRegisters), P.PixelWidth, P.PixelHeight,
                    P.PmgSoloActiveObjectOnly, false);
}

} // namespace map_presenter_cpp


// The painters divide by the cell sizes, so these must be positive. A missing palette, image or
// character document does not fail this test; grid lines and gesture frames are still drawn then.
bool MapPresentationReady(const TMapWorkspacePresentation& P)
{
    return P.Canvas != nullptr && P.Map != nullptr && P.Controller != nullptr && P.PixelWidth > 0 &&
           P.PixelHeight > 0 && P.CellWidth > 0 && P.CellHeight > 0;
}

bool CellHasDefinedCharacter(const TCharacterDocument* ADocument, const TCharacterCellRef& ACell)
{
    // The set index has to be checked before the set is fetched for its count.
    if (ADocument == nullptr || ACell.CharacterSetIndex >= ADocument->CharacterSetCount()) return false;
    return ACell.CharacterIndex < ADocument->GetCharacterSet(ACell.CharacterSetIndex).Count();
}

void PrepareMapCursorPresentation(TMapWorkspacePresentation& P, const TStampWorkspaceController* AStamp,
                                  const TMapTileDefinition* AActiveTile, const TCharacterSelectionRange* AStampRange,
                                  const TCharacterCellRef& ASelectedCharacter)
{
    // The results are cleared before the first return, so nothing from an earlier call survives
    // when the map or the controller is missing.
    P.HighlightValid = false;
    P.HighlightCell = TCharacterCellRef::Background();
    P.CursorRect = {};
    P.StampRange = nullptr;
    if (P.Map == nullptr || P.Controller == nullptr) return;
    const bool usesTile = AStamp != nullptr && AStamp->StampSourceUsesTile(false, AActiveTile);
    const bool characterStamp = P.DrawTool == TDrawTool::dtCharacterCell && !usesTile;
    const TPoint cursor = P.Controller->Cursor();
    const TRect mapRect{0, 0, P.Map->WidthChars(), P.Map->HeightChars()};
    const bool cursorInMap = P.Controller->CursorValid() && CellInRect(mapRect, cursor);
    // With the character stamp the chosen character is highlighted wherever the pointer is; with
    // other tools, or a tile as the stamp source, it is the character under the cursor. This is
    // why the highlight is settled before the return for an invalid cursor.
    if (P.CharacterOccurrenceVisible) {
        if (characterStamp) P.HighlightCell = ASelectedCharacter;
        else if (cursorInMap) P.HighlightCell = P.Map->GetCell(cursor.X, cursor.Y);
        P.HighlightValid = CellHasDefinedCharacter(P.CharacterDocument, P.HighlightCell);
    }
    if (!P.Controller->CursorValid()) return;
    P.CursorRect = {cursor.X, cursor.Y, cursor.X + 1, cursor.Y + 1};
    if (P.DrawTool != TDrawTool::dtCharacterCell) return;
    TRect stamp = P.CursorRect;
    if (AStamp != nullptr) AStamp->StampCursorCellRect(cursor, false, AActiveTile, stamp);
    // The stamp is cut at the map's edges: one covering columns 38 up to but not including 41 on a
    // map 40 wide becomes 38 to 40. The one-cell cursor of the other tools is not cut.
    P.CursorRect = IntersectCellRect(stamp, mapRect);
    // Only the pointer is kept, so the range must live until PaintMapCursor has run. With a tile
    // as source it stays null and the cursor is one frame around the whole stamp.
    if (!usesTile) P.StampRange = AStampRange;
}

// Guide positions are image pixels, and a line is drawn at the left or top edge of its pixel:
// position 10 at a pixel width of 2 gives x = 20. A position equal to the image's width or height
// is already outside and is skipped.
void PaintMapGuides(const TMapWorkspacePresentation& P)
{
    if (!P.ScreenLayout || P.Canvas == nullptr || P.Guides == nullptr || !P.Guides->Visible() || P.Image == nullptr)
        return;
    TCanvas& canvas = *P.Canvas;
    const std::int32_t width = P.Image->Width(), height = P.Image->Height();
    const std::int32_t right = width * P.PixelWidth, bottom = P.HeaderHeight + height * P.PixelHeight;
    // Restores the clip, pen and brush, since PaintMapWorkspace goes on drawing marks on the same
    // canvas.
    const TCanvasStateGuard guard(canvas);
    canvas.IntersectClipRect({0, P.HeaderHeight, right, bottom});
    canvas.Brush.Style = TBrushStyle::bsClear;
    canvas.Pen = {P.GuideColor, 1, TPenStyle::psDot};
    for (int i = 0; i < P.Guides->Count(); ++i) {
        const TCanvasGuide& guide = P.Guides->Items(i);
        std::int32_t position = guide.Position();
        // A guide being dragged is shown at the preview position while the stored guide stays
        // unchanged. It is matched by its id, not by its index.
        if (P.GuidePreviewActive && guide.Id() == P.GuidePreviewId) position = P.GuidePreviewPosition;
        if (guide.Orientation() == TCanvasGuideOrientation::cgoVertical) {
            if (position < 0 || position >= width) continue;
            canvas.Line(position * P.PixelWidth, P.HeaderHeight, position * P.PixelWidth, bottom);
        } else {
            if (position < 0 || position >= height) continue;
            const std::int32_t y = P.HeaderHeight + position * P.PixelHeight;
            canvas.Line(0, y, right, y);
        }
    }
}

void PaintMapWorkspace(const TMapWorkspacePresentation& P)
{
    if (P.Canvas == nullptr) return;
    TCanvas& canvas = *P.Canvas;
    const TRect clip = canvas.ClipRect();
    canvas.Brush = {P.WindowColor, TBrushStyle::bsSolid};
    // The whole clip is filled before the readiness test, so the canvas is cleared even when there
    // is no map to show.
    canvas.FillRect(clip);
    if (!MapPresentationReady(P)) return;
    const std::int32_t header = P.HeaderHeight, cw = P.CellWidth, ch = P.CellHeight;
    canvas.Brush.Color = P.FaceColor;
    canvas.FillRect({clip.Left, 0, clip.Right, header});

    const std::int32_t mapWidth = P.Map->WidthChars(), mapHeight = P.Map->HeightChars();
    // Computed in 64 bits because cells times cell size can exceed 32 bits. Taking the minimum
    // with the clip's edge below brings the values back into range before they are narrowed.
    const std::int64_t gridRight = std::int64_t(mapWidth) * cw, gridBottom = header + std::int64_t(mapHeight) * ch;
    // The part of the grid that needs repainting. It is empty when the clip lies wholly in the
    // header or beyond the map.
    const TRect gridArea{std::max(clip.Left, 0), std::max(clip.Top, header),
                         static_cast<std::int32_t>(std::min<std::int64_t>(clip.Right, gridRight)),
                         static_cast<std::int32_t>(std::min<std::int64_t>(clip.Bottom, gridBottom))};
    if (!gridArea.IsEmpty()) {
        // Cells touched only in part are included: the first index is rounded down, the end index
        // up. With a header of 20 and cells 16 high, an area from y = 40 to 70 gives rows 20 / 16
        // = 1 up to, but not including, 50 / 16 rounded up = 4.
        const TRect cells{std::max(0, gridArea.Left / cw), std::max(0, (gridArea.Top - header) / ch),
                          std::min(mapWidth, map_presenter_cpp::CeilDivPositive(gridArea.Right, cw)),
                          std::min(mapHeight, map_presenter_cpp::CeilDivPositive(gridArea.Bottom - header, ch))};
        if (!cells.IsEmpty()) {
            if (P.ScreenLayout) {
                map_presenter_cpp::PaintScreenLayoutPicture(canvas, P, gridArea);
            } else if (P.PreviewBuffer != nullptr && P.CharacterDocument != nullptr && P.Palette != nullptr) {
                // The buffer is filled for the touched cells only, so it is drawn at the position
                // of the first of them and not at the grid's origin.
                RenderCellGridPreviewRect(P.Map, P.CharacterDocument, cells, P.PreviewBuffer);
                grid_painting::DrawPreviewBuffer(canvas, *P.PreviewBuffer, *P.Palette, cells.Left * cw, header + cells.Top * ch,
                                  P.PixelWidth, P.PixelHeight);
            }
            // Guides, occurrence frames and attribute marks have to follow the picture, which
            // would otherwise cover them.
            PaintMapGuides(P);
            if (P.CharacterOccurrenceVisible && P.HighlightValid)
                PaintCharacterOccurrenceFrames(canvas, P.Map, P.HighlightCell, cw, ch, 0, header,
                                               RendererYellow);
            if (P.CharacterAttributeVisible) grid_painting::PaintAttributeMarks(canvas, *P.Map, cells, cw, ch, header);
        }
    }

    // Kept outside the block above, because the closing line lies just past the last cell and may
    // need repainting when no cell does.
    if (P.CharacterGridVisible) {
        canvas.Pen = {P.CharacterGridColor, 1, TPenStyle::psSolid};
        const std::int32_t lineBottom = static_cast<std::int32_t>(std::min<std::int64_t>(clip.Bottom, gridBottom));
        const std::int32_t lineRight = static_cast<std::int32_t>(std::min<std::int64_t>(clip.Right, gridRight));
        const std::int32_t i1 = std::min(mapWidth, map_presenter_cpp::CeilDivPositive(clip.Right, cw));
        for (std::int32_t i = std::max(0, map_presenter_cpp::MapFloorDiv(clip.Left, cw)); i <= i1; ++i)
            canvas.Line(i * cw, header, i * cw, lineBottom);
        const std::int32_t j1 = std::min(mapHeight, map_presenter_cpp::CeilDivPositive(clip.Bottom - header, ch));
        for (std::int32_t j = std::max(0, map_presenter_cpp::MapFloorDiv(clip.Top - header, ch)); j <= j1; ++j)
            canvas.Line(std::max(clip.Left, 0), header + j * ch, lineRight, header + j * ch);
    }

    const TMapWorkspaceController& controller = *P.Controller;
    // Drawn 2 pixels inside the selected cells, after the grid, so the frame stays clear of the
    // grid lines around them.
    if (controller.HasSelection())
        grid_painting::FrameRect(canvas, grid_painting::InflatedRect(grid_painting::CellRectToCanvas(controller.SelectionRect(), cw, ch, header), -2),
                  P.SelectionColor, 2);
    if (controller.DraggingShape()) {
        // The cells come straight from the controller and may lie outside the map; the preview is
        // not cut there.
        const TPoint a = controller.ShapeStartCell(), b = controller.ShapeCurrentCell();
        if (P.DrawTool == TDrawTool::dtLine) {
            canvas.Brush.Style = TBrushStyle::bsClear;
            canvas.Pen = {P.SelectionColor, 2, TPenStyle::psSolid};
            // Runs from cell middle to cell middle: column 3 with cells 8 wide gives x = 3 * 8 + 4
            // = 28.
            canvas.Line(a.X * cw + cw / 2, header + a.Y * ch + ch / 2, b.X * cw + cw / 2, header + b.Y * ch + ch / 2);
            grid_painting::ResetPenAndBrush(canvas);
        } else {
            // A drag can go in any direction, so the corners are sorted first. The right and
            // bottom edges are exclusive, hence the + 1: dragging from column 7 back to column 3
            // frames columns 3 to 8, which is five cells.
            const TRect shape{std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X) + 1, std::max(a.Y, b.Y) + 1};
            grid_painting::FrameRect(canvas, grid_painting::CellRectToCanvas(shape, cw, ch, header), P.SelectionColor, 2);
        }
    }
    // Only the frame shows where the block will land; the cells beneath are still drawn as the map
    // holds them.
    if (controller.MovingSelection())
        grid_painting::FrameRect(canvas, grid_painting::CellRectToCanvas(controller.MovePreviewRect(), cw, ch, header),
                  RendererLime, 2);
}

// Uses the pen and brush the caller has set, so a clear brush is needed to leave the cell's
// content visible. The frame is drawn 1 pixel inside, and a cell too small for that, such as one 2
// pixels wide, gets none.
void PaintCellFrame(TCanvas& ACanvas, const TRect& ACells, std::int32_t ACellWidth, std::int32_t ACellHeight,
                    std::int32_t AHeaderHeight)
{
    if (ACells.IsEmpty()) return;
    const TRect frame = grid_painting::InflatedRect(grid_painting::CellRectToCanvas(ACells, ACellWidth, ACellHeight, AHeaderHeight), -1);
    if (!frame.IsEmpty()) ACanvas.Rectangle(frame);
}

void PaintMapCursor(const TMapWorkspacePresentation& P)
{
    if (!MapPresentationReady(P) || !P.Controller->CursorValid()) return;
    TCanvas& canvas = *P.Canvas;
    canvas.Brush.Style = TBrushStyle::bsClear;
    canvas.Pen = {P.CursorColor, 2, TPenStyle::psSolid};
    const TCharacterSelectionRange* range = P.StampRange;
    // A range with several occupied cells is framed cell by cell, so its gaps stay visible. With
    // none or one, the single frame around CursorRect is enough.
    if (range != nullptr && range->OccupiedCount() > 1) {
        const TRect mapRect{0, 0, P.Map->WidthChars(), P.Map->HeightChars()};
        for (int y = 0; y < range->Height(); ++y)
            for (int x = 0; x < range->Width(); ++x) {
                if (!range->GetCell(x, y).Occupied) continue;
                const TPoint cell{P.CursorRect.Left + x, P.CursorRect.Top + y};
                // StampRange keeps its full size although CursorRect was cut to the map, so cells
                // beyond the edge have to be left out here.
                if (CellInRect(mapRect, cell))
                    PaintCellFrame(canvas, {cell.X, cell.Y, cell.X + 1, cell.Y + 1}, P.CellWidth, P.CellHeight,
                                   P.HeaderHeight);
            }
    } else {
        PaintCellFrame(canvas, P.CursorRect, P.CellWidth, P.CellHeight, P.HeaderHeight);
    }
    grid_painting::ResetPenAndBrush(canvas);
}

void PaintMapPastePreview(const TPastePreviewPresentation& P)
{
    const TCharacterGridClipboardBlock* block = P.Block;
    // The block must hold at least Width * Height cells, as the loops below read that many. The
    // product is formed in 64 bits so that large dimensions cannot overflow and pass the test.
    if (P.Canvas == nullptr || P.Grid == nullptr || block == nullptr || block->Width <= 0 || block->Height <= 0 ||
        std::int64_t(block->Cells.size()) < std::int64_t(block->Width) * block->Height || P.PreviewBuffer == nullptr ||
        P.Palette == nullptr || P.CellWidth < 1 || P.CellHeight < 1)
        return;
    TCanvas& canvas = *P.Canvas;
    const std::int32_t cw = P.CellWidth, ch = P.CellHeight, header = P.HeaderHeight;
    const TCanvasStateGuard guard(canvas);
    // A block hanging over the edge of the grid is cut there, together with its frame.
    canvas.IntersectClipRect(grid_painting::CellRectToCanvas({0, 0, P.Grid->WidthChars(), P.Grid->HeightChars()}, cw, ch, header));
    const std::int32_t left = P.PreviewColumn * cw, top = header + P.PreviewRow * ch;
    // When the block was copied in another graphics mode its glyphs are not drawn and only the
    // frame shows where it would land.
    if (block->SourceGraphicsMode == P.GraphicsMode) {
        // The clipboard's own glyphs, whichever paste mode will be used.
        TCharacterMap clipboard(1, "Clipboard", TCharacterMapKind::cmkAtariScreen, block->Width, block->Height,
                                TCharacterCellRef::Background());
        // The cells are stored row by row: in a block 4 wide, column 1 of row 2 is at index 2 * 4
        // + 1 = 9.
        for (std::int32_t y = 0; y < block->Height; ++y)
            for (std::int32_t x = 0; x < block->Width; ++x)
                clipboard.SetCell(x, y, block->Cells[static_cast<std::size_t>(y) * block->Width + x]);
        RenderCellGridPreviewRect(&clipboard, &block->SourceCharacterDocument, {0, 0, block->Width, block->Height},
                                  P.PreviewBuffer);
        // The size of one glyph pixel on the canvas: a cell drawn 16 wide in a mode with 8 columns
        // per cell gives 2. The minimum of 1 keeps the rectangles from vanishing when a cell is
        // drawn smaller than its pixel count.
        const std::int32_t sx = std::max(1, cw / CharacterCellWidth(P.GraphicsMode));
        const std::int32_t sy = std::max(1, ch / CharacterCellHeight(P.GraphicsMode));
        const TCharacterPreviewBuffer& buffer = *P.PreviewBuffer;
        for (std::int32_t y = 0; y < buffer.Height(); ++y)
            for (std::int32_t x = 0; x < buffer.Width(); ++x) {
                // Pixels without a valid colour are left out, so the map painted before shows
                // through.
                if (!buffer.GetPixelValid(x, y)) continue;
                canvas.Brush.Color = P.Palette->Color(buffer.GetColorCode(x, y));
                canvas.FillRect({left + x * sx, top + y * sy, left + (x + 1) * sx, top + (y + 1) * sy});
            }
    }
    canvas.Brush.Style = TBrushStyle::bsClear;
    canvas.Pen = {P.FrameColor, 3, TPenStyle::psSolid};
    // The frame is measured in whole cells and not taken from the buffer, so it has the same size
    // whether or not the glyphs were drawn.
    canvas.Rectangle({left, top, (P.PreviewColumn + block->Width) * cw, header + (P.PreviewRow + block->Height) * ch});
    grid_painting::ResetPenAndBrush(canvas);
}

} // namespace orvik
