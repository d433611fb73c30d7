#include "platform/qt/WindowPlacement.h"

#include "platform/qt/HandlerGuard.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace orvik::window_placement_cpp {
namespace {

constexpr const char* WatchName = "__CentreWhenShown";

// The nearest shown window the window belongs to.
QWidget* OwnerWindow(const QWidget& AWindow)
{
    for (QWidget* w = AWindow.parentWidget(); w != nullptr; w = w->parentWidget()) {
        w = w->window();
        if (w->isVisible()) return w;
    }
    return nullptr;
}

QMargins FrameOf(const QWidget& AWindow)
{
    const QRect inner = AWindow.geometry();
    const QRect outer = AWindow.frameGeometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

// The frame the window will show with: none when it draws its own title; the platform's when it
// knows it already; else, before the window manager has framed it, its owner's.
QMargins ExpectedFrame(const QWidget& AWindow, const QWidget* AOwner)
{
    if (AWindow.windowFlags().testFlag(Qt::FramelessWindowHint)) return {};
    const QMargins own = FrameOf(AWindow);
    if (!own.isNull() || AOwner == nullptr || AOwner->windowFlags().testFlag(Qt::FramelessWindowHint)) return own;
    return FrameOf(*AOwner);
}

// The start of a span of the given length placed at AStart, moved into the area as far as it fits;
// a span longer than the area starts with it.
int Fit(int AStart, int ALength, int AAreaStart, int AAreaLength)
{
    return std::max(AAreaStart, std::min(AStart, AAreaStart + AAreaLength - ALength));
}

void CentreOnOwner(QWidget& AWindow)
{
    QWidget* owner = OwnerWindow(AWindow);
    QScreen* screen = owner != nullptr ? owner->screen() : AWindow.screen();
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    const QRect area = screen->availableGeometry();
    const QRect target = owner != nullptr ? owner->frameGeometry() : area;
    const QMargins frame = ExpectedFrame(AWindow, owner);
    const QSize outer = AWindow.size().grownBy(frame);
    const int left =
        Fit(target.left() + (target.width() - outer.width()) / 2, outer.width(), area.left(), area.width());
    const int top =
        Fit(target.top() + (target.height() - outer.height()) / 2, outer.height(), area.top(), area.height());
    // A shown window's move() places the frame the platform knows of, which may be none yet.
    const QPoint known = AWindow.geometry().topLeft() - AWindow.pos();
    AWindow.move(QPoint(left + frame.left(), top + frame.top()) - known);
}

// Waits for the window's next show. The window handles the event first, so that it has its final
// size (a message box takes it then); one whose code placed it before is left where it is.
class TCentreWhenShown final : public QObject {
public:
    explicit TCentreWhenShown(QWidget& AWindow) : QObject(&AWindow), FWindow(AWindow)
    {
        setObjectName(WatchName);
        AWindow.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    try {
        if (AWatched != &FWindow || AEvent->type() != QEvent::Show) return false;
        FWindow.removeEventFilter(this);
        deleteLater();
        const bool placed = FWindow.testAttribute(Qt::WA_Moved);
        static_cast<QObject&>(FWindow).event(AEvent);
        if (!placed) {
            CentreOnOwner(FWindow);
            // Not a place of the window's own: it is centred again when shown again.
            FWindow.setAttribute(Qt::WA_Moved, false);
        }
        return true;
    } catch (const std::exception& error) {
        ReportHandlerError(AWatched, error);
        return false;
    }

private:
    QWidget& FWindow;
};

} // namespace
} // namespace orvik::window_placement_cpp

namespace orvik {

void CentreOnOwnerWhenShown(QWidget& AWindow)
{
    using namespace window_placement_cpp;
    if (AWindow.findChild<QObject*>(WatchName, Qt::FindDirectChildrenOnly) == nullptr) new TCentreWhenShown(AWindow);
}

} // namespace orvik
