/*
 * Keeps the main window painted but closed to input during long work, and holds a close request
 * back until the user can be asked about it. While TMainWorkIndicator lives, Progress lets Qt
 * deliver waiting events and an application-wide filter swallows input, timers and closes among
 * them. Its destructor lifts the filter before it reports whether a close was dropped.
 * TMainWorkEnd can start from that answer: it follows the modal level to find the closing message,
 * gathers further closes, and ends once, running its callback if a close was kept.
 */
#include "mainwindow/ui/MainWorkIndicator.h"

#include "platform/qt/AppEvents.h"
#include "platform/qt/HandlerGuard.h"
#include "platform/qt/WindowManagerClose.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QProgressBar>
#include <QTimer>
#include <QWindow>
#include <QWidget>

#include <algorithm>

namespace orvik {

namespace main_work_indicator_cpp {
namespace {

// How often the window is painted again while the work goes on.
constexpr qint64 PaintIntervalMs = 30;
// The bar counts in thousandths rather than in the work's own units, because QProgressBar takes
// int while the totals are 64-bit.
constexpr int BarSteps = 1000;

// Paint, resize and move events are not listed, so the window can still be redrawn. Shortcuts need
// their own entries because Qt sends them as separate events besides the key press.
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
    // A single-shot QTimer stops itself while handling its timer event, so a swallowed tick leaves
    // it running and it comes round again.
    case QEvent::Timer:
        return true;
    default:
        return false;
    }
}

} // namespace
} // namespace main_work_indicator_cpp

TMainWorkIndicator::TMainWorkIndicator(QWidget& AStatusLine, std::function<void(bool ACloseAsked)> AOnEnded)
    : FStatusLine(&AStatusLine), FMainWindow(AStatusLine.window()), FOnEnded(std::move(AOnEnded))
{
    // A filter on the application sees events before their receivers do, so one filter covers all
    // the program's windows.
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
    // The filter, the bar and the busy pointer go before FOnEnded runs, so a dialog opened there
    // gets its keys, clicks and timers. An exception leaving a destructor would end the program,
    // hence the catch around the call.
    qApp->removeEventFilter(this);
    delete FBar.data();
    QApplication::restoreOverrideCursor();
    if (!FOnEnded) return;
    try {
        FOnEnded(FCloseDropped);
    } catch (const std::exception& error) {
        ReportHandlerError(FMainWindow.data(), error);
    }
}

void TMainWorkIndicator::Progress(std::int64_t ADone, std::int64_t ATotal)
{
    // Multiplying before dividing keeps the fraction: 3 of 8 gives 3000 / 8 = 375, and 9 of 8 is
    // clamped to 8 and gives 1000. A total of zero or less leaves the bar where it is, but the
    // window is still painted.
    if (FBar != nullptr && ATotal > 0)
        FBar->setValue(static_cast<int>(std::clamp<std::int64_t>(ADone, 0, ATotal) * main_work_indicator_cpp::BarSteps /
                                        ATotal));
    // The first report paints the bar at once, the later ones now and then.
    if (FSincePainted.isValid() && FSincePainted.elapsed() < main_work_indicator_cpp::PaintIntervalMs) return;
    // Events are delivered in the middle of the caller's work here; the filter keeps a key or
    // click from starting something else meanwhile.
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
    // The resize is only noticed and still reaches the status line, as it is not among the dropped
    // types.
    if (AWatched == FStatusLine && AEvent->type() == QEvent::Resize) PlaceBar();
    if (!main_work_indicator_cpp::IsDroppedWhileWorking(AEvent->type())) return false;
    if (IsMainWindowClose(AWatched, AEvent)) {
        // Refused, so that the window stays as it is; asked about once the work has ended.
        FCloseDropped = true;
        AEvent->ignore();
        return true;
    }
    // Qt offers an unaccepted key or wheel event to the parent widget next, so returning true
    // alone would not stop it.
    AEvent->accept();
    return true;
} catch (const std::exception& error) {
    // Exceptions must not pass through Qt's event delivery; after the report the event takes its
    // normal way.
    ReportHandlerError(AWatched, error);
    return false;
}

// ---- TMainWorkEnd ----

TMainWorkEnd::TMainWorkEnd(QWidget& AMainWindow, bool ACloseAsked, std::function<void()> AOnClose)
    : QObject(&AMainWindow), FMainWindow(&AMainWindow), FOnClose(std::move(AOnClose)), FCloseKept(ACloseAsked),
      FModalLevel(TAppEvents::Instance().ModalLevel())
{
    qApp->installEventFilter(this);
    FWindowManagerCloses =
        std::make_unique<TWindowManagerCloseFilter>([this](QWindow& AWindow) { return KeepWindowManagerClose(AWindow); });
    TAppEvents& hub = TAppEvents::Instance();
    FModalBeginConnection = connect(&hub, &TAppEvents::ModalBegin, this, [this] {
        // Only the first level above the starting one is the message. Starting from 0, a dialog
        // opened from the message goes to 2 and back to 1, which ends nothing; the return to 0
        // does.
        if (TAppEvents::Instance().ModalLevel() == FModalLevel + 1) FMessageBegun = true;
    });
    FModalEndConnection = connect(&hub, &TAppEvents::ModalEnd, this, [this] {
        if (FMessageBegun && TAppEvents::Instance().ModalLevel() <= FModalLevel) End();
    });
    // Without a message, once the program waits for input again.
    QTimer::singleShot(0, this, Guarded(this, [this] {
        // A message already open runs its own event loop, in which this call may arrive; ending is
        // then left to ModalEnd.
        if (!FMessageBegun) End();
    }));
}

TMainWorkEnd::~TMainWorkEnd()
{
    if (!FEnded) qApp->removeEventFilter(this);
}

bool TMainWorkEnd::KeepWindowManagerClose(QWindow& AWindow)
{
    // False lets the close take its usual way; true means it was kept here.
    if (FEnded || FMainWindow == nullptr) return false;
    const bool mainWindow = &AWindow == FMainWindow->windowHandle();
    const bool messageJustShown = FMessage != nullptr && &AWindow == FMessage->windowHandle() &&
                                  FMessageShown.isValid() && FMessageShown.elapsed() < MessageCloseGraceMs;
    if (!mainWindow && !messageJustShown) return false;
    FCloseKept = true;
    return true;
}

void TMainWorkEnd::End()
{
    // Both the zero timer and ModalEnd can lead here, so the flag makes the ending happen once.
    if (FEnded) return;
    FEnded = true;
    qApp->removeEventFilter(this);
    FWindowManagerCloses.reset();
    disconnect(FModalBeginConnection);
    disconnect(FModalEndConnection);
    // Deletion is deferred because End runs from this object's own handlers. The callback comes
    // last, when filter and connections are gone, so a dialog it opens is not taken for the
    // message.
    deleteLater();
    if (FCloseKept && FOnClose) FOnClose();
}

bool TMainWorkEnd::eventFilter(QObject* AWatched, QEvent* AEvent)
try {
    if (FEnded || FMainWindow == nullptr) return false;
    const QEvent::Type type = AEvent->type();
    if (type == QEvent::Close &&
        (AWatched == FMainWindow.data() || AWatched == static_cast<QObject*>(FMainWindow->windowHandle()))) {
        // Refused for now, so that the message comes first; asked once it has been read.
        FCloseKept = true;
        AEvent->ignore();
        return true;
    }
    if ((type == QEvent::Show || type == QEvent::WindowActivate) && FMessageBegun && AWatched->isWidgetType()) {
        auto* window = static_cast<QWidget*>(AWatched);
        // The first modal top-level window seen after the message began becomes FMessage, and
        // later ones are passed over while it exists.
        if (window->isWindow() && window != FMainWindow && window->isModal() &&
            (FMessage == nullptr || FMessage == window)) {
            FMessage = window;
            // The grace runs from when the message takes the keyboard, until then from its showing.
            if (type == QEvent::WindowActivate || !FMessageShown.isValid()) FMessageShown.start();
        }
    }
    return false;
} catch (const std::exception& error) {
    ReportHandlerError(AWatched, error);
    return false;
}

} // namespace orvik
