#include "mainwindow/ui/MainWorkIndicator.h"

#include "platform/qt/HandlerGuard.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QProgressBar>
#include <QWindow>
#include <QWidget>

#include <algorithm>

namespace orvik {

namespace main_work_indicator_cpp {
namespace {

// How often the window is painted again while the work goes on.
constexpr qint64 PaintIntervalMs = 30;
constexpr int BarSteps = 1000;

bool IsDroppedWhileWorking(QEvent::Type AType)
{
    switch (AType) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::Drop:
    case QEvent::Close:
    case QEvent::Timer:
        return true;
    default:
        return false;
    }
}

} // namespace
} // namespace main_work_indicator_cpp

TMainWorkIndicator::TMainWorkIndicator(QWidget& AStatusLine, std::function<void()> AOnCloseDropped)
    : FStatusLine(&AStatusLine), FMainWindow(AStatusLine.window()), FOnCloseDropped(std::move(AOnCloseDropped))
{
    qApp->installEventFilter(this);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FBar = new QProgressBar(&AStatusLine);
    FBar->setObjectName(QStringLiteral("WorkProgressBar"));
    FBar->setRange(0, main_work_indicator_cpp::BarSteps);
    FBar->setValue(0);
    // The bar alone: a figure on it would stand on both of its colours.
    FBar->setTextVisible(false);
    PlaceBar();
    FBar->show();
}

TMainWorkIndicator::~TMainWorkIndicator()
{
    qApp->removeEventFilter(this);
    delete FBar.data();
    QApplication::restoreOverrideCursor();
    if (!FCloseDropped || !FOnCloseDropped) return;
    try {
        FOnCloseDropped();
    } catch (const std::exception& error) {
        ReportHandlerError(FMainWindow.data(), error);
    }
}

void TMainWorkIndicator::Progress(std::int64_t ADone, std::int64_t ATotal)
{
    if (FBar != nullptr && ATotal > 0)
        FBar->setValue(static_cast<int>(std::clamp<std::int64_t>(ADone, 0, ATotal) * main_work_indicator_cpp::BarSteps /
                                        ATotal));
    // The first report paints the bar at once, the later ones now and then.
    if (FSincePainted.isValid() && FSincePainted.elapsed() < main_work_indicator_cpp::PaintIntervalMs) return;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    FSincePainted.restart();
}

void TMainWorkIndicator::PlaceBar()
{
    if (FStatusLine == nullptr || FBar == nullptr) return;
    const QRect line = FStatusLine->rect();
    const int width = std::min(240, std::max(80, line.width() / 3));
    FBar->setGeometry(line.right() - width - 2, 2, width, std::max(8, line.height() - 4));
}

bool TMainWorkIndicator::IsMainWindowClose(QObject* AWatched, QEvent* AEvent) const
{
    // The window manager's close reaches the main window's platform window first.
    return AEvent->type() == QEvent::Close && FMainWindow != nullptr &&
           (AWatched == FMainWindow.data() || AWatched == static_cast<QObject*>(FMainWindow->windowHandle()));
}

bool TMainWorkIndicator::eventFilter(QObject* AWatched, QEvent* AEvent)
try {
    if (AWatched == FStatusLine && AEvent->type() == QEvent::Resize) PlaceBar();
    if (!main_work_indicator_cpp::IsDroppedWhileWorking(AEvent->type())) return false;
    if (IsMainWindowClose(AWatched, AEvent)) {
        // Refused, so that the window stays as it is; asked about once the work has ended.
        FCloseDropped = true;
        AEvent->ignore();
        return true;
    }
    AEvent->accept();
    return true;
} catch (const std::exception& error) {
    ReportHandlerError(AWatched, error);
    return false;
}

} // namespace orvik
