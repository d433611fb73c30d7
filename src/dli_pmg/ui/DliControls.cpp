/*
 * A click on an arrow runs through TUpDown::Click, which clamps the step, writes the associated
 * edit and then calls OnClick; the swatch fills its frame with the stored colour and reports a
 * left release. The Qt event overrides catch exceptions and pass them to ReportHandlerError, so
 * that none travels up into Qt's event loop.
 */
#include "dli_pmg/ui/DliControls.h"

#include "platform/qt/HandlerGuard.h"
#include "platform/qt/QtColor.h"
#include "shell/ui/DimensionSpinEdit.h"
#include "shell/ui/FormComponents.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace orvik {

TUpDown::TUpDown(QWidget* AParent) : QWidget(AParent), FArrows(new TUpDownArrows(this))
{
    SetComponentClassName(this, "TUpDown");
    setFocusPolicy(Qt::NoFocus);
    FArrows->OnClick = [this](int ADelta) { Click(ADelta); };
}

void TUpDown::SetRange(int AMin, int AMax)
{
    FMin = AMin;
    // Raising the maximum first keeps std::clamp's bounds in order: SetRange(5, 2) gives 5..5 and
    // moves a position of 3 to 5.
    FMax = std::max(AMin, AMax);
    FPosition = std::clamp(FPosition, FMin, FMax);
}

void TUpDown::SetPosition(int APosition) { FPosition = std::clamp(APosition, FMin, FMax); }

void TUpDown::Click(int ADelta)
{
    if (!isEnabled()) return;
    const int position = std::clamp(FPosition + ADelta, FMin, FMax);
    // At an end of the range the clamp undoes the step (100 + 1 gives 100 again), so neither the
    // edit nor OnClick hears of it.
    if (position == FPosition) return;
    FPosition = position;
    if (FAssociate != nullptr) FAssociate->setText(QString::number(FPosition));
    if (OnClick) OnClick(this, ADelta);
}

void TUpDown::resizeEvent(QResizeEvent* AEvent)
try {
    QWidget::resizeEvent(AEvent);
    FArrows->setGeometry(rect());
} catch (const std::exception& error) {
    ReportHandlerError(this, error);
}

TColorSwatch::TColorSwatch(QWidget* AParent) : QFrame(AParent)
{
    SetComponentClassName(this, "TPanel");
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    setCursor(Qt::PointingHandCursor);
}

void TColorSwatch::SetColor(TColor AColor)
{
    if (FColor == AColor) return;
    FColor = AColor;
    update();
}

void TColorSwatch::paintEvent(QPaintEvent* AEvent)
try {
    {
        QPainter painter(this);
        painter.fillRect(contentsRect(), isEnabled() ? ToQColor(FColor) : ToQColor(FColor).darker(180));
    }
    QFrame::paintEvent(AEvent);
} catch (const std::exception& error) {
    ReportHandlerError(this, error);
}

void TColorSwatch::mouseReleaseEvent(QMouseEvent* AEvent)
try {
    QFrame::mouseReleaseEvent(AEvent);
    // Letting go outside the swatch cancels the click.
    if (AEvent->button() == Qt::LeftButton && isEnabled() && rect().contains(AEvent->position().toPoint()) && OnClick)
        OnClick(this);
} catch (const std::exception& error) {
    ReportHandlerError(this, error);
}

} // namespace orvik
