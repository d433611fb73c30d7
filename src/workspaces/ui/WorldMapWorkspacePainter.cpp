/*
 * Draws the visible part of a world map in two passes: first the cells row by row, each finished
 * with its own marks and grid line, then the selection, move preview and cursor on top. Positions
 * come from WorldMapCellCanvasRect, whose half-open rectangles ToQRect turns into Qt ones for
 * Frame and Checkerboard. All input arrives in the paint context and nothing is kept between
 * calls. The painter's font, pen and brush change on the way and are put back at the end.
 */
#include "workspaces/ui/WorldMapWorkspacePainter.h"

#include "model/ScreenWorldModel.h"
#include "workspaces/WorldMapWorkspaceController.h"
#include "workspaces/WorldMapWorkspaceRenderer.h"

#include <QImage>
#include <QPainter>
#include <QFont>
#include <QFontMetrics>
#include <QPen>

#include <algorithm>

namespace orvik {

namespace world_map_workspace_painter_cpp {

const QColor MissingFill(92, 18, 18);
const QColor MissingCross(255, 96, 96);
const QColor MismatchAmber(255, 192, 0);

// Built from left, top and size because Right and Bottom of a TRect lie one past the last pixel,
// while QRect's right() and bottom() name the last pixel itself: 10 to 20 becomes a right() of 19.
QRect ToQRect(const TRect& ARect)
{
    return QRect(ARect.Left, ARect.Top, ARect.Width(), ARect.Height());
}

// A rectangle framed with a pen of AWidth lying inside it.
void Frame(QPainter& APainter, const QRect& ARect, const QColor& AColor, int AWidth)
{
    if (ARect.width() <= 0 || ARect.height() <= 0) return;
    APainter.setBrush(Qt::NoBrush);
    APainter.setPen(QPen(AColor, AWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    // The pen is centred on the line it follows, so the line moves in by half its width. A pen of
    // 4 on a cell from 0 to 80 runs along 2 and 78 and covers 0 to 4 and 76 to 80.
    const qreal half = AWidth / 2.0;
    APainter.drawRect(QRectF(ARect).adjusted(half, half, -half, -half));
}

void Checkerboard(QPainter& APainter, const QRect& ACell, const QColor& AEven, const QColor& AOdd)
{
    // A tenth of the shorter side, but at least 6: a cell of 160 by 96 gets squares of 9. The
    // lower limit also keeps the loop steps above zero.
    const int side = std::max(6, std::min(ACell.width(), ACell.height()) / 10);
    APainter.fillRect(ACell, AOdd);
    for (int j = 0, y = ACell.top(); y <= ACell.bottom(); ++j, y += side)
        for (int i = (j % 2 == 0) ? 0 : 1, x = ACell.left() + i * side; x <= ACell.right(); i += 2, x += 2 * side)
            APainter.fillRect(QRect(x, y, side, side).intersected(ACell), AEven);
}

} // namespace world_map_workspace_painter_cpp

using namespace world_map_workspace_painter_cpp;

void DrawWorldMapWorkspace(QPainter& APainter, const QRect& AClip, const TWorldMapPaintContext& AContext)
{
    const QColor face = AContext.Palette.color(QPalette::Button);
    const QColor window = AContext.Palette.color(QPalette::Base);
    const QColor shadow = AContext.Palette.color(QPalette::Dark);
    APainter.fillRect(AClip, face);
    const TWorldMap* map = AContext.Map;
    const TScreenWorldProject* project = AContext.Project;
    const int w = AContext.CellWidth;
    const int h = AContext.CellHeight;
    if (project == nullptr || map == nullptr || w <= 0 || h <= 0) return;

    const TRect clip{AClip.left(), AClip.top(), AClip.right() + 1, AClip.bottom() + 1};
    const TRect range = WorldMapVisibleCellRange(map, clip, w, h, AContext.HeaderHeight);
    const TScreenDocument* reference = nullptr;
    // The first placed screen that still exists sets the size the others are measured against; ids
    // of deleted screens are passed over. When none is found, reference stays null and no cell
    // gets the amber mark.
    for (std::uint32_t id : map->ScreenIds())
        if (id != 0 && (reference = project->FindScreenById(id)) != nullptr) break;
    const TScreenOutputSize referenceSize = reference != nullptr ? reference->OutputSize() : TScreenOutputSize{};
    const bool compact = WorldMapUsesCompactThumbnails(range, w, h);

    APainter.save();
    QFont font = APainter.font();
    font.setBold(true);
    APainter.setFont(font);
    for (int y = range.Top; y < range.Bottom; ++y)
        for (int x = range.Left; x < range.Right; ++x) {
            const QRect cell = ToQRect(WorldMapCellCanvasRect({x, y, x + 1, y + 1}, w, h, AContext.HeaderHeight));
            const std::uint32_t id = map->GetScreenId(x, y);
            const TScreenDocument* screen = id != 0 ? project->FindScreenById(id) : nullptr;
            if (screen != nullptr) {
                const QImage* thumbnail = AContext.Thumbnail ? AContext.Thumbnail(id, compact) : nullptr;
                if (thumbnail != nullptr && !thumbnail->isNull())
                    APainter.drawImage(cell, *thumbnail);
                else
                    APainter.fillRect(cell, Qt::black);
            } else if (id != 0) {
                APainter.fillRect(cell, MissingFill);
                APainter.setPen(QPen(MissingCross, 3));
                const QRect inner = cell.adjusted(5, 5, -5, -5);
                APainter.drawLine(inner.topLeft(), inner.bottomRight());
                APainter.drawLine(inner.bottomLeft(), inner.topRight());
                if (cell.width() >= 72 && cell.height() >= 32) {
                    APainter.setPen(Qt::white);
                    const QFontMetrics metrics(APainter.font());
                    APainter.drawText(cell.left() + 7, cell.top() + 7 + metrics.ascent(),
                                      QStringLiteral("BRAK #%1").arg(id));
                }
            } else {
                Checkerboard(APainter, cell, window, face);
            }
            if (screen != nullptr && reference != nullptr && !screen->OutputSize().Equals(referenceSize)) {
                Frame(APainter, cell, MismatchAmber, 4);
                // The badge starts 5 pixels in and is at most 22 wide, shrinking with the cell: in
                // a cell of 80 its columns are 5 to 26, in one of 20 they are 5 to 16.
                const QRect badge(QPoint(cell.left() + 5, cell.top() + 5),
                                  QPoint(std::min(cell.right() - 2, cell.left() + 27) - 1,
                                         std::min(cell.bottom() - 2, cell.top() + 27) - 1));
                APainter.fillRect(badge, MismatchAmber);
                APainter.setPen(Qt::black);
                const QFontMetrics metrics(APainter.font());
                APainter.drawText(badge.left() + 7, badge.top() + 2 + metrics.ascent(), QStringLiteral("!"));
            }
            Frame(APainter, cell, shadow, 1);
        }

    // Drawn after all cells so that no neighbour paints over them. The insets keep frames on the
    // same cell apart: the preview covers pixels 0 to 2, the cursor 2 to 4 and the selection 3 to
    // 5, so part of each stays visible.
    const TWorldMapWorkspaceController* controller = AContext.Controller;
    if (controller != nullptr) {
        if (controller->HasSelection())
            Frame(APainter,
                  ToQRect(WorldMapCellCanvasRect(controller->SelectionRect(), w, h, AContext.HeaderHeight))
                      .adjusted(3, 3, -3, -3),
                  AContext.SelectionColor, 3);
        if (controller->MovingSelection())
            Frame(APainter, ToQRect(WorldMapCellCanvasRect(controller->MovePreviewRect(), w, h, AContext.HeaderHeight)),
                  QColor(0, 255, 0), 3);
        if (controller->CursorValid()) {
            const TPoint c = controller->Cursor();
            Frame(APainter,
                  ToQRect(WorldMapCellCanvasRect({c.X, c.Y, c.X + 1, c.Y + 1}, w, h, AContext.HeaderHeight))
                      .adjusted(2, 2, -2, -2),
                  AContext.CursorColor, 3);
        }
    }
    APainter.restore();
}

} // namespace orvik
