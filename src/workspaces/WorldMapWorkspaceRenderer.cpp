/*
 * Paints the world map cell by cell and supplies the geometry shared by painting and partial
 * repaints. WorldMapCellCanvasRect turns cells into pixels and WorldMapVisibleCellRange turns a
 * pixel area back into cells, so both must use the same cell size and header height.
 * DrawWorldMapWorkspace fills the background, narrows the work to the visible cells, paints each
 * one and then lays the controller's selection, move preview and cursor on top. Rectangles are
 * half-open: right and bottom lie one past the last cell or pixel.
 */
#include "workspaces/WorldMapWorkspaceRenderer.h"

#include "model/ScreenWorldModel.h"
#include "platform/AppText.h"
#include "platform/Format.h"
#include "workspaces/WorldMapWorkspaceController.h"

#include <algorithm>

namespace orvik {

namespace world_map_workspace_renderer_cpp {

constexpr TColor MissingFill = RGBToColor(92, 18, 18);
constexpr TColor MissingCross = RGBToColor(255, 96, 96);
constexpr TColor MismatchAmber = RGBToColor(255, 192, 0);
constexpr TColor Lime = RGBToColor(0, 255, 0);
constexpr TColor Black = RGBToColor(0, 0, 0);
constexpr TColor White = RGBToColor(255, 255, 255);

// A frame whose pen of AWidth lies inside ARect.
void Frame(TCanvas& ACanvas, const TRect& ARect, TColor AColor, int AWidth)
{
    if (ARect.Width() <= 0 || ARect.Height() <= 0) return;
    ACanvas.Brush.Color = AColor;
    // The pen is capped at the rectangle's own sides, so the four strips cannot reach outside it:
    // a pen of 4 in a cell 2 pixels high becomes 2.
    const int w = std::min({AWidth, ARect.Width(), ARect.Height()});
    ACanvas.FillRect({ARect.Left, ARect.Top, ARect.Right, ARect.Top + w});
    ACanvas.FillRect({ARect.Left, ARect.Bottom - w, ARect.Right, ARect.Bottom});
    ACanvas.FillRect({ARect.Left, ARect.Top, ARect.Left + w, ARect.Bottom});
    ACanvas.FillRect({ARect.Right - w, ARect.Top, ARect.Right, ARect.Bottom});
}

// Does not clamp, so a small rectangle can turn inside out: a width of 4 shrunk by 3 becomes -2.
// Frame draws nothing for such a result.
TRect Shrunk(const TRect& ARect, int ABy)
{
    return {ARect.Left + ABy, ARect.Top + ABy, ARect.Right - ABy, ARect.Bottom - ABy};
}

// Rectangles that do not meet give a zero or negative side, which the caller has to test: 0 to 10
// and 20 to 30 give left 20 and right 10.
TRect Intersect(const TRect& A, const TRect& B)
{
    return {std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right),
            std::min(A.Bottom, B.Bottom)};
}

void Checkerboard(TCanvas& ACanvas, const TRect& ACell, TColor AEven, TColor AOdd)
{
    // A square is a tenth of the cell's shorter side but at least 6 pixels: 10 for a 160 x 100
    // cell, 6 for a 40 x 40 one. Counting starts at the cell's corner, so the pattern does not
    // depend on the clip.
    const int side = std::max(6, std::min(ACell.Width(), ACell.Height()) / 10);
    for (int j = 0, y = ACell.Top; y < ACell.Bottom; ++j, y += side)
        for (int i = 0, x = ACell.Left; x < ACell.Right; ++i, x += side) {
            ACanvas.Brush.Color = (i + j) % 2 == 0 ? AEven : AOdd;
            // The last column and row are cut at the cell's edge. With squares of 6 in a width of
            // 40, the seventh is 4 pixels wide.
            ACanvas.FillRect({x, y, std::min(x + side, ACell.Right), std::min(y + side, ACell.Bottom)});
        }
}

// The thumbnail stretched over the cell without smoothing; only the part inside AClip is built.
void StretchThumbnail(TCanvas& ACanvas, const TRgbImage& AThumbnail, const TRect& ACell, const TRect& AClip)
{
    const TRect part = Intersect(ACell, AClip);
    // A non-empty part also means that both cell sides are above zero, which the divisions below
    // need.
    if (part.Width() <= 0 || part.Height() <= 0 || AThumbnail.Width <= 0 || AThumbnail.Height <= 0) return;
    TRgbImage scaled(part.Width(), part.Height());
    // Source columns are worked out once and reused for each row. Offsets count from the cell's
    // edge, not from the clipped part, so a partial repaint picks the same pixels as a full one:
    // with a thumbnail 64 wide on a cell 160 wide, a part starting 20 pixels in begins at column
    // 20 * 64 / 160 = 8.
    std::vector<int> columns(static_cast<std::size_t>(part.Width()));
    for (int x = 0; x < part.Width(); ++x)
        columns[static_cast<std::size_t>(x)] =
            static_cast<int>(static_cast<long long>(part.Left - ACell.Left + x) * AThumbnail.Width / ACell.Width());
    for (int y = 0; y < part.Height(); ++y) {
        // The offset is below the cell height, so the result stays below the thumbnail height. The
        // product is formed in 64 bits, since offset times height could overflow an int.
        const int sourceY =
            static_cast<int>(static_cast<long long>(part.Top - ACell.Top + y) * AThumbnail.Height / ACell.Height());
        const TRgbPixel* source = &AThumbnail.Pixels[static_cast<std::size_t>(sourceY) * AThumbnail.Width];
        TRgbPixel* target = &scaled.Pixels[static_cast<std::size_t>(y) * scaled.Width];
        for (int x = 0; x < part.Width(); ++x) target[x] = source[columns[static_cast<std::size_t>(x)]];
    }
    ACanvas.DrawPixels(scaled, part.Left, part.Top);
}

void Text(TCanvas& ACanvas, int AX, int AY, const std::string& AText, TColor AColor)
{
    // A clear brush keeps the text from painting a box behind its letters. Solid is put back
    // afterwards because the fills that follow count on it.
    ACanvas.Brush.Style = TBrushStyle::bsClear;
    ACanvas.FontColor = AColor;
    ACanvas.TextOut(AX, AY, AText);
    ACanvas.Brush.Style = TBrushStyle::bsSolid;
}

} // namespace world_map_workspace_renderer_cpp

TRect WorldMapCellCanvasRect(const TRect& ACells, int ACellWidth, int ACellHeight, int AHeaderHeight)
{
    // Only the vertical edges carry the header. Cell {2, 1, 3, 2} at 160 x 100 with a header of 28
    // becomes {320, 128, 480, 228}.
    return {ACells.Left * ACellWidth, AHeaderHeight + ACells.Top * ACellHeight, ACells.Right * ACellWidth,
            AHeaderHeight + ACells.Bottom * ACellHeight};
}

TRect WorldMapVisibleCellRange(const TWorldMap* AMap, const TRect& AClip, int ACellWidth, int ACellHeight,
                               int AHeaderHeight)
{
    if (AMap == nullptr || ACellWidth <= 0 || ACellHeight <= 0) return {};
    // Floor division: a clip above the header must not round towards row 0 from below.
    auto floorDiv = [](int A, int B) { return A >= 0 ? A / B : -((-A + B - 1) / B); };
    // Left and top round down, right and bottom round up, so cells touched only in part are
    // included. With cells 160 wide, a clip from 100 to 330 gives left 0 and right 489 / 160 = 3,
    // that is columns 0 to 2.
    TRect range{floorDiv(AClip.Left, ACellWidth), floorDiv(AClip.Top - AHeaderHeight, ACellHeight),
                floorDiv(AClip.Right + ACellWidth - 1, ACellWidth),
                floorDiv(AClip.Bottom - AHeaderHeight + ACellHeight - 1, ACellHeight)};
    // For a clip wholly outside the map this can leave left beyond right or top beyond bottom.
    // Loops over such a range simply do not run.
    range.Left = std::max(range.Left, 0);
    range.Top = std::max(range.Top, 0);
    range.Right = std::min<int>(range.Right, AMap->WidthScreens());
    range.Bottom = std::min<int>(range.Bottom, AMap->HeightScreens());
    return range;
}

TWorldMapCanvasRects CollectWorldMapScreenRects(const TWorldMap* AMap, std::uint32_t AScreenId,
                                                const TRect& ACellRange, int ACellWidth, int ACellHeight,
                                                int AHeaderHeight)
{
    TWorldMapCanvasRects rects;
    // Id 0 marks an empty cell, so it is refused here instead of matching each empty cell of the
    // map.
    if (AMap == nullptr || AScreenId == 0 || ACellWidth <= 0 || ACellHeight <= 0) return rects;
    // The range is cut to the map once more, so GetScreenId is asked only about cells that exist,
    // whatever range the caller passes.
    const int right = std::min<int>(ACellRange.Right, AMap->WidthScreens());
    const int bottom = std::min<int>(ACellRange.Bottom, AMap->HeightScreens());
    for (int y = std::max(ACellRange.Top, 0); y < bottom; ++y)
        for (int x = std::max(ACellRange.Left, 0); x < right; ++x)
            if (AMap->GetScreenId(x, y) == AScreenId)
                rects.push_back(WorldMapCellCanvasRect({x, y, x + 1, y + 1}, ACellWidth, ACellHeight, AHeaderHeight));
    return rects;
}

bool WorldMapUsesCompactThumbnails(const TRect& AVisibleRange, int ACellWidth, int ACellHeight)
{
    // Sides are raised to 0 before multiplying, because a range can be inverted and two negative
    // sides would give a positive count.
    const long long cells = static_cast<long long>(std::max(AVisibleRange.Width(), 0)) *
                            std::max(AVisibleRange.Height(), 0);
    // The limits themselves still use full thumbnails: 16 x 8 = 128 cells of 96 x 64 are not
    // compact, 17 x 8 = 136 are.
    return cells > 128 || ACellWidth < 96 || ACellHeight < 64;
}

void DrawWorldMapWorkspace(TCanvas& ACanvas, const TWorldMapPaintContext& AContext)
{
    using namespace world_map_workspace_renderer_cpp;
    // Held for the whole function, early returns included, since brush, pen and font colour all
    // change below.
    const TCanvasStateGuard guard(ACanvas);
    const TRect clip = ACanvas.ClipRect();
    // Comes before the checks for a missing project, map or cell size, so in those cases the plain
    // background is what remains.
    ACanvas.Brush.Style = TBrushStyle::bsSolid;
    ACanvas.Brush.Color = AContext.ButtonFace;
    ACanvas.FillRect(clip);
    const TWorldMap* map = AContext.Map;
    const TScreenWorldProject* project = AContext.Project;
    const int w = AContext.CellWidth;
    const int h = AContext.CellHeight;
    const int header = AContext.HeaderHeight;
    if (project == nullptr || map == nullptr || w <= 0 || h <= 0) return;

    const TRect range = WorldMapVisibleCellRange(map, clip, w, h, header);
    const TScreenDocument* reference = nullptr;
    // The first placed id the project still knows sets the size the others are compared with.
    // Empty cells and ids of deleted screens are passed over; if none is found, reference is null
    // and no cell gets the amber mark.
    for (std::uint32_t id : map->ScreenIds())
        if (id != 0 && (reference = project->FindScreenById(id)) != nullptr) break;
    const TScreenOutputSize referenceSize = reference != nullptr ? reference->OutputSize() : TScreenOutputSize{};
    const bool compact = WorldMapUsesCompactThumbnails(range, w, h);

    for (int y = range.Top; y < range.Bottom; ++y)
        for (int x = range.Left; x < range.Right; ++x) {
            const TRect cell = WorldMapCellCanvasRect({x, y, x + 1, y + 1}, w, h, header);
            const std::uint32_t id = map->GetScreenId(x, y);
            // Splits the cells three ways: a screen that was found, an id the project no longer
            // has, and id 0 for an empty cell.
            const TScreenDocument* screen = id != 0 ? project->FindScreenById(id) : nullptr;
            if (screen != nullptr) {
                const TRgbImage* thumbnail = AContext.Thumbnail ? AContext.Thumbnail(id, compact) : nullptr;
                // A screen whose thumbnail is missing or has no pixels is painted black, which
                // keeps it apart from an empty or a deleted one.
                if (thumbnail != nullptr && thumbnail->Width > 0 && thumbnail->Height > 0) {
                    StretchThumbnail(ACanvas, *thumbnail, cell, clip);
                } else {
                    ACanvas.Brush.Color = Black;
                    ACanvas.FillRect(cell);
                }
            } else if (id != 0) {
                ACanvas.Brush.Color = MissingFill;
                ACanvas.FillRect(cell);
                ACanvas.Pen = {MissingCross, 3, TPenStyle::psSolid};
                ACanvas.Line(cell.Left + 5, cell.Top + 5, cell.Right - 5, cell.Bottom - 5);
                ACanvas.Line(cell.Left + 5, cell.Bottom - 5, cell.Right - 5, cell.Top + 5);
                // The label is left out of cells under 72 x 32, where the cross alone marks the
                // missing screen.
                if (cell.Width() >= 72 && cell.Height() >= 32)
                    Text(ACanvas, cell.Left + 7, cell.Top + 7,
                         AppMessageTextFmt("BRAK #%d", {static_cast<std::int64_t>(id)}), White);
            } else {
                Checkerboard(ACanvas, cell, AContext.Window, AContext.ButtonFace);
            }
            if (screen != nullptr && reference != nullptr && !screen->OutputSize().Equals(referenceSize)) {
                Frame(ACanvas, cell, MismatchAmber, 4);
                // A 22 pixel square that shrinks in small cells to stay 2 pixels off the right and
                // bottom edges: in a cell 20 wide it runs from 5 to 18.
                const TRect badge{cell.Left + 5, cell.Top + 5, std::min(cell.Right - 2, cell.Left + 27),
                                  std::min(cell.Bottom - 2, cell.Top + 27)};
                ACanvas.Brush.Color = MismatchAmber;
                if (badge.Width() > 0 && badge.Height() > 0) ACanvas.FillRect(badge);
                Text(ACanvas, badge.Left + 7, badge.Top + 2, "!", Black);
            }
            // Drawn last in each cell, so the grid line stays visible over thumbnail and amber
            // frame; of the 4 amber pixels the inner 3 remain.
            Frame(ACanvas, cell, AContext.ButtonShadow, 1);
        }

    const TWorldMapWorkspaceController* controller = AContext.Controller;
    // Without a controller the map is painted with no marks on it.
    if (controller == nullptr) return;
    // The marks wait until the cells are done, as a neighbour painted later would cover a frame
    // that spans several cells. The cursor comes last and so wins where its frame overlaps the
    // selection's.
    if (controller->HasSelection())
        Frame(ACanvas, Shrunk(WorldMapCellCanvasRect(controller->SelectionRect(), w, h, header), 3),
              AContext.SelectionColor, 3);
    if (controller->MovingSelection())
        Frame(ACanvas, WorldMapCellCanvasRect(controller->MovePreviewRect(), w, h, header), Lime, 3);
    if (controller->CursorValid()) {
        const TPoint c = controller->Cursor();
        Frame(ACanvas, Shrunk(WorldMapCellCanvasRect({c.X, c.Y, c.X + 1, c.Y + 1}, w, h, header), 2),
              AContext.CursorColor, 3);
    }
}

} // namespace orvik
