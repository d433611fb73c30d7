#include "canvas/ui/CanvasScrollView.h"

#include "shell/ui/RetroControls.h"

#include <QApplication>
#include <QCursor>
#include <QScrollBar>

#include <algorithm>

namespace orvik::canvas_scroll_view_cpp {
namespace {

QPoint ToQt(TPoint APoint)
{
    return {APoint.X, APoint.Y};
}

TPoint FromQt(QPoint APoint)
{
    return {APoint.x(), APoint.y()};
}

} // namespace
} // namespace orvik::canvas_scroll_view_cpp

namespace orvik {

namespace scroll_view_cpp = canvas_scroll_view_cpp;

TCanvasScrollView::TCanvasScrollView(TRetroScrollBox* AScrollBox, TRetroPaintBox* APaintBox)
    : FScrollBox(AScrollBox), FPaintBox(APaintBox)
{
}

TCanvasScrollView::~TCanvasScrollView()
{
    // A pan cut short must not leave the move cursor on the whole application.
    SetPanCursor(false);
}

TCanvasFocus TCanvasScrollView::Focus() const
{
    QWidget* focused = QApplication::focusWidget();
    if (!focused) return TCanvasFocus::cfNone;
    if (FScrollBox && (focused == FScrollBox || FScrollBox->isAncestorOf(focused))) return TCanvasFocus::cfCanvas;
    return TCanvasFocus::cfOther;
}

std::int32_t TCanvasScrollView::ClientWidth() const
{
    return FScrollBox ? FScrollBox->viewport()->width() : 0;
}

std::int32_t TCanvasScrollView::ClientHeight() const
{
    return FScrollBox ? FScrollBox->viewport()->height() : 0;
}

std::int32_t TCanvasScrollView::HorzPosition() const
{
    return FScrollBox ? FScrollBox->horizontalScrollBar()->value() : 0;
}

std::int32_t TCanvasScrollView::VertPosition() const
{
    return FScrollBox ? FScrollBox->verticalScrollBar()->value() : 0;
}

void TCanvasScrollView::SetHorzPosition(std::int32_t AValue)
{
    if (FScrollBox) FScrollBox->horizontalScrollBar()->setValue(AValue);
}

void TCanvasScrollView::SetVertPosition(std::int32_t AValue)
{
    if (FScrollBox) FScrollBox->verticalScrollBar()->setValue(AValue);
}

std::int32_t TCanvasScrollView::HorzMaximum() const
{
    return FScrollBox ? FScrollBox->horizontalScrollBar()->maximum() : 0;
}

std::int32_t TCanvasScrollView::VertMaximum() const
{
    return FScrollBox ? FScrollBox->verticalScrollBar()->maximum() : 0;
}

void TCanvasScrollView::SetScrollRange(std::int32_t AHorzRange, std::int32_t AVertRange)
{
    // The scrolled extent is the size of the scroll box's content widget. As its minimum size it
    // also holds when the content refits itself around a moved paint box.
    QWidget* content = FScrollBox ? FScrollBox->widget() : nullptr;
    if (!content) return;
    const QSize size(std::max(1, AHorzRange), std::max(1, AVertRange));
    content->setMinimumSize(size);
    if (content->size() != size) content->resize(size);
}

TRect TCanvasScrollView::ContentRect() const
{
    if (!FScrollBox || !FPaintBox) return {};
    QWidget* viewport = FScrollBox->viewport();
    const QPoint topLeft = viewport->mapFromGlobal(FPaintBox->mapToGlobal(QPoint(0, 0)));
    return {topLeft.x(), topLeft.y(), topLeft.x() + FPaintBox->width(), topLeft.y() + FPaintBox->height()};
}

void TCanvasScrollView::SetContentPosition(TPoint AClientPoint)
{
    if (!FScrollBox || !FPaintBox || !FPaintBox->parentWidget()) return;
    const QPoint global = FScrollBox->viewport()->mapToGlobal(scroll_view_cpp::ToQt(AClientPoint));
    const QPoint position = FPaintBox->parentWidget()->mapFromGlobal(global);
    if (FPaintBox->pos() != position) FPaintBox->move(position);
}

void TCanvasScrollView::SetContentSize(std::int32_t AWidth, std::int32_t AHeight)
{
    if (!FPaintBox) return;
    const QSize size(std::max(1, AWidth), std::max(1, AHeight));
    if (FPaintBox->size() != size) FPaintBox->resize(size);
}

TPoint TCanvasScrollView::ClientToScreen(TPoint APoint) const
{
    if (!FScrollBox) return APoint;
    return scroll_view_cpp::FromQt(FScrollBox->viewport()->mapToGlobal(scroll_view_cpp::ToQt(APoint)));
}

TPoint TCanvasScrollView::ScreenToClient(TPoint APoint) const
{
    if (!FScrollBox) return APoint;
    return scroll_view_cpp::FromQt(FScrollBox->viewport()->mapFromGlobal(scroll_view_cpp::ToQt(APoint)));
}

TPoint TCanvasScrollView::ContentToScreen(TPoint APoint) const
{
    return FPaintBox ? scroll_view_cpp::FromQt(FPaintBox->mapToGlobal(scroll_view_cpp::ToQt(APoint))) : APoint;
}

TPoint TCanvasScrollView::ScreenToContent(TPoint APoint) const
{
    return FPaintBox ? scroll_view_cpp::FromQt(FPaintBox->mapFromGlobal(scroll_view_cpp::ToQt(APoint))) : APoint;
}

void TCanvasScrollView::InvalidateContent(const TRect& ARect)
{
    if (FPaintBox && !ARect.IsEmpty()) FPaintBox->update(ARect.Left, ARect.Top, ARect.Width(), ARect.Height());
}

void TCanvasScrollView::InvalidateAll()
{
    if (!FScrollBox) return;
    FScrollBox->update();
    FScrollBox->viewport()->update();
    if (FPaintBox) FPaintBox->update();
}

void TCanvasScrollView::FillBackground()
{
    // A widget cannot paint outside its paint event; the viewport fills its background colour
    // itself when it repaints, so asking for that repaint is the equivalent.
    if (FScrollBox && FScrollBox->isVisible()) FScrollBox->viewport()->update();
}

void TCanvasScrollView::SetRedrawEnabled(bool AEnabled)
{
    if (FScrollBox) FScrollBox->setUpdatesEnabled(AEnabled);
}

void TCanvasScrollView::SetMouseCapture(bool ACapture)
{
    // A pan starts with a press, and Qt keeps the mouse on the pressed widget until the release;
    // an explicit grab would only risk outliving the pan.
    FMouseCaptured = ACapture && FPaintBox;
}

bool TCanvasScrollView::HasMouseCapture() const
{
    return FMouseCaptured;
}

void TCanvasScrollView::SetPanCursor(bool AActive)
{
    // The application-wide cursor, as during a pan the mouse may leave the canvas.
    if (AActive == FPanCursor) return;
    FPanCursor = AActive;
    if (AActive)
        QApplication::setOverrideCursor(Qt::SizeAllCursor);
    else
        QApplication::restoreOverrideCursor();
}

} // namespace orvik
