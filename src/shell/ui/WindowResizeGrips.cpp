/*
 * Puts eight child widgets over a window's border and turns a left-button drag on one of them into
 * a resize of the window. TWindowResizeGrips makes them from GripEdges and lays them out with
 * GripRect when Place runs, so the positions hold until the window's size or state changes. A
 * press first offers the drag to the window system; where that is refused, the grip keeps the
 * start point and start geometry, and each move works out new bounds from those two until the
 * release.
 */
#include "shell/ui/WindowResizeGrips.h"

#include "platform/qt/HandlerGuard.h"
#include "platform/qt/WindowPlacement.h"

#include <QLayout>
#include <QMouseEvent>
#include <QWindow>

namespace orvik {

namespace window_resize_grips_cpp {

// At 96 pixels per inch: the bands along the sides, and the corners, which stay clear of the
// title strip's boxes.
constexpr int BandWidth = 4;
constexpr int CornerSize = 8;

constexpr Qt::Edges GripEdges[8] = {
    Qt::LeftEdge,
    Qt::RightEdge,
    Qt::TopEdge,
    Qt::BottomEdge,
    Qt::TopEdge | Qt::LeftEdge,
    Qt::TopEdge | Qt::RightEdge,
    Qt::BottomEdge | Qt::LeftEdge,
    Qt::BottomEdge | Qt::RightEdge,
};

// Top left and bottom right lie on the same diagonal and share one cursor; the other two corners
// share the opposite one.
Qt::CursorShape CursorFor(Qt::Edges edges)
{
    const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
    const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
    if (horizontal && vertical)
        return edges == (Qt::TopEdge | Qt::LeftEdge) || edges == (Qt::BottomEdge | Qt::RightEdge) ? Qt::SizeFDiagCursor
                                                                                                  : Qt::SizeBDiagCursor;
    return horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor;
}

// Bands stop CornerSize short of the window's corners. In a 200 by 100 window the right band is
// (196, 8, 4, 84) and the bottom right corner (192, 92, 8, 8), so the two meet at y 92.
QRect GripRect(Qt::Edges edges, const QSize& window)
{
    const int w = window.width();
    const int h = window.height();
    const int left = edges & Qt::LeftEdge ? 0 : edges & Qt::RightEdge ? w - CornerSize : CornerSize;
    const int top = edges & Qt::TopEdge ? 0 : edges & Qt::BottomEdge ? h - CornerSize : CornerSize;
    const bool corner = (edges & (Qt::LeftEdge | Qt::RightEdge)) && (edges & (Qt::TopEdge | Qt::BottomEdge));
    if (corner) return QRect(left, top, CornerSize, CornerSize);
    if (edges & (Qt::LeftEdge | Qt::RightEdge))
        return QRect(edges & Qt::LeftEdge ? 0 : w - BandWidth, CornerSize, BandWidth, h - 2 * CornerSize);
    return QRect(CornerSize, edges & Qt::TopEdge ? 0 : h - BandWidth, w - 2 * CornerSize, BandWidth);
}

} // namespace window_resize_grips_cpp

using namespace window_resize_grips_cpp;

TWindowResizeGrip::TWindowResizeGrip(QWidget& AWindow, Qt::Edges AEdges) : QWidget(&AWindow), FEdges(AEdges)
{
    setObjectName(QStringLiteral("AppResizeGrip"));
    MarkAsWindowChrome(*this);
    setCursor(CursorFor(AEdges));
}

void TWindowResizeGrip::mousePressEvent(QMouseEvent* AEvent)
try {
    AEvent->accept();
    if (AEvent->button() != Qt::LeftButton) return;
    QWidget* form = window();
    // startSystemResize returns false where the platform cannot do it; the manual drag below
    // starts only then.
    if (QWindow* handle = form->windowHandle(); handle != nullptr && handle->startSystemResize(FEdges)) return;
    FResizing = true;
    FPressGlobal = AEvent->globalPosition().toPoint();
    FStartGeometry = form->geometry();
} catch (const std::exception& error) {
    ReportHandlerError(this, error);
}

void TWindowResizeGrip::mouseMoveEvent(QMouseEvent* AEvent)
try {
    AEvent->accept();
    if (!FResizing) return;
    // The release went elsewhere.
    if (!AEvent->buttons().testFlag(Qt::LeftButton)) {
        FResizing = false;
        return;
    }
    QWidget* form = window();
    // Measured in global coordinates and from the press, not from the last move: the grip travels
    // with the window, and a step cut off at a size limit must not shift the later ones.
    const QPoint delta = AEvent->globalPosition().toPoint() - FPressGlobal;
    QSize size = FStartGeometry.size();
    if (FEdges & Qt::LeftEdge) size.rwidth() -= delta.x();
    if (FEdges & Qt::RightEdge) size.rwidth() += delta.x();
    if (FEdges & Qt::TopEdge) size.rheight() -= delta.y();
    if (FEdges & Qt::BottomEdge) size.rheight() += delta.y();
    size = QLayout::closestAcceptableSize(form, size);
    // The opposite side stays where it was.
    QRect bounds(FStartGeometry.topLeft(), size);
    // Growth to the left is taken out of x: a window at x 100, 300 wide, has right() 399; dragged
    // 10 to the left it becomes 310 wide and lands at x 90. The size is already limited here, so
    // the far side stays still when a limit stops the drag.
    if (FEdges & Qt::LeftEdge) bounds.moveRight(FStartGeometry.right());
    if (FEdges & Qt::TopEdge) bounds.moveBottom(FStartGeometry.bottom());
    form->setGeometry(bounds);
} catch (const std::exception& error) {
    ReportHandlerError(this, error);
}

void TWindowResizeGrip::mouseReleaseEvent(QMouseEvent* AEvent)
try {
    AEvent->accept();
    if (AEvent->button() == Qt::LeftButton) FResizing = false;
} catch (const std::exception& error) {
    ReportHandlerError(this, error);
}

TWindowResizeGrips::TWindowResizeGrips(QWidget& AWindow) : FWindow(&AWindow)
{
    for (std::size_t i = 0; i < FGrips.size(); ++i) FGrips[i] = new TWindowResizeGrip(AWindow, GripEdges[i]);
    Place();
}

TWindowResizeGrips::~TWindowResizeGrips()
{
    // Once the window is gone its child grips are gone too. A grip deleted earlier leaves a null
    // pointer, which delete ignores.
    if (!FWindow) return;
    for (const QPointer<TWindowResizeGrip>& grip : FGrips) delete grip.data();
}

void TWindowResizeGrips::Place()
{
    if (!FWindow) return;
    QWidget& window = *FWindow;
    const bool sized = !(window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
    // A direction whose minimum equals its maximum is fixed, so its bands are hidden; a corner
    // needs both directions free.
    const bool horizontal = sized && window.minimumWidth() < window.maximumWidth();
    const bool vertical = sized && window.minimumHeight() < window.maximumHeight();
    for (const QPointer<TWindowResizeGrip>& grip : FGrips) {
        if (!grip) continue;
        const Qt::Edges edges = grip->Edges();
        const bool needsHorizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
        const bool needsVertical = edges & (Qt::TopEdge | Qt::BottomEdge);
        const bool usable = (!needsHorizontal || horizontal) && (!needsVertical || vertical);
        grip->setGeometry(GripRect(edges, window.size()));
        grip->setVisible(usable);
        if (usable) grip->raise();
    }
}

} // namespace orvik
