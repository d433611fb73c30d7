#include "platform/qt/WindowPlacement.h"

#include "platform/WindowFit.h"
#include "platform/qt/HandlerGuard.h"
#include "platform/qt/ServerWindowPlace.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <optional>
#include <vector>

namespace orvik::window_placement_cpp {
namespace {

constexpr const char* WatchName = "__PlaceWhenShown";
constexpr const char* ChromeProperty = "orvikWindowChrome";
constexpr const char* ScrollsProperty = "orvikScrollsItsContent";
constexpr const char* WidenedProperty = "orvikWidenedForScrollBar";
// How long after its show a window may wait for the window manager's frame.
constexpr int FrameWaitMs = 3000;
constexpr int FramePollMs = 50;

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
    // Before the platform window exists the frame's geometry is no rectangle at all.
    if (!outer.contains(inner)) return {};
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

// The frame the window shows with now: the one the window manager says it drew, else Qt's. Qt
// keeps the frame it saw first: none for a window that was frameless before, and one measured
// while the window manager was still putting the window into its frame is no frame at all.
QMargins ShownFrameOf(const QWidget& AWindow)
{
    // The window manager may tell of the frame a window had before it became frameless.
    if (AWindow.windowFlags().testFlag(Qt::FramelessWindowHint)) return {};
    const std::optional<QMargins> server = ServerWindowFrame(AWindow);
    if (!server) return FrameOf(AWindow);
    // Server pixels; Qt's logical ones differ by the scale factor.
    const qreal ratio = AWindow.windowHandle() != nullptr ? AWindow.windowHandle()->devicePixelRatio() : 1.0;
    const auto logical = [ratio](int AValue) { return qRound(AValue / ratio); };
    return {logical(server->left()), logical(server->top()), logical(server->right()), logical(server->bottom())};
}

// The window with its frame. Not Qt's frame geometry: read while the window manager was still
// putting the window into its frame, Qt may keep a frame of the frame window's first size (1 x 1)
// for a while, and a window centred on that would open at the screen's corner.
QRect OuterOf(const QWidget& AWindow) { return AWindow.geometry().marginsAdded(ShownFrameOf(AWindow)); }

// The frame the window will show with: none when it draws its own title; the one it shows with
// when it is framed already; else, before the window manager has framed it, its owner's. Both as
// the window manager tells them: Qt may still hold no frame for a window framed a while ago.
QMargins ExpectedFrame(const QWidget& AWindow, const QWidget* AOwner)
{
    if (AWindow.windowFlags().testFlag(Qt::FramelessWindowHint)) return {};
    const QMargins own = ShownFrameOf(AWindow);
    if (!own.isNull() || AOwner == nullptr || AOwner->windowFlags().testFlag(Qt::FramelessWindowHint)) return own;
    return ShownFrameOf(*AOwner);
}

// The start of a span of the given length placed at AStart, moved into the area as far as it fits;
// a span longer than the area starts with it.
int Fit(int AStart, int ALength, int AAreaStart, int AAreaLength)
{
    return std::max(AAreaStart, std::min(AStart, AAreaStart + AAreaLength - ALength));
}

// Moves the window, frame included, to the given outer top-left corner.
void MoveFrameTo(QWidget& AWindow, const QPoint& AOuter, const QMargins& AFrame)
{
    // A shown window's move() places the frame the platform knows of, which may be none yet.
    const QPoint known = AWindow.geometry().topLeft() - AWindow.pos();
    AWindow.move(AOuter + QPoint(AFrame.left(), AFrame.top()) - known);
}

void CentreOn(QWidget& AWindow, const QRect& ATarget, const QRect& AArea, const QMargins& AFrame)
{
    const QSize outer = AWindow.size().grownBy(AFrame);
    MoveFrameTo(AWindow,
                {Fit(ATarget.left() + (ATarget.width() - outer.width()) / 2, outer.width(), AArea.left(), AArea.width()),
                 Fit(ATarget.top() + (ATarget.height() - outer.height()) / 2, outer.height(), AArea.top(),
                     AArea.height())},
                AFrame);
}

void KeepOn(QWidget& AWindow, const QRect& AArea, const QMargins& AFrame)
{
    if (AArea.isEmpty()) return;
    const QPoint outer = AWindow.geometry().topLeft() - QPoint(AFrame.left(), AFrame.top());
    const QSize size = AWindow.size().grownBy(AFrame);
    const QPoint fitted(Fit(outer.x(), size.width(), AArea.left(), AArea.width()),
                        Fit(outer.y(), size.height(), AArea.top(), AArea.height()));
    // A window that lies inside is left alone, also its mark of a place of its own.
    if (fitted != outer) MoveFrameTo(AWindow, fitted, AFrame);
}

bool LayoutHolds(const QLayout* ALayout, const QWidget* AWidget)
{
    if (ALayout == nullptr) return false;
    for (int i = 0; i < ALayout->count(); ++i) {
        QLayoutItem* item = ALayout->itemAt(i);
        if (item->widget() == AWidget || LayoutHolds(item->layout(), AWidget)) return true;
    }
    return false;
}

// Content placed for one size: every child of the window but its frame's goes, where it stood,
// onto a page of the window's inner size inside a scroll area that fills the window.
void ScrollContent(QWidget& AWindow)
{
    const QRect inner = AWindow.contentsRect();
    std::vector<QWidget*> children;
    for (QObject* child : AWindow.children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget != nullptr && !widget->isWindow() && !widget->property(ChromeProperty).toBool())
            children.push_back(widget);
    }
    auto* scroll = new QScrollArea(&AWindow);
    scroll->setObjectName(QStringLiteral("WindowContentScrollArea"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // The window's own face shows through, as it did behind its controls.
    scroll->viewport()->setAutoFillBackground(false);
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("WindowContentPage"));
    page->setMinimumSize(inner.size());
    for (QWidget* child : children) {
        const bool shown = !child->isHidden();
        const QPoint at = child->pos() - inner.topLeft();
        child->setParent(page);
        child->move(at);
        child->setVisible(shown);
    }
    scroll->setWidget(page);
    auto* column = new QVBoxLayout(&AWindow);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(scroll);
    scroll->show();
    // Laid out now, below the frame's strip, and again at every resize from here on.
    column->activate();
    // The window's frame stays above its content.
    for (QObject* child : AWindow.children())
        if (auto* widget = qobject_cast<QWidget*>(child); widget != nullptr && widget->property(ChromeProperty).toBool())
            widget->raise();
}

// Makes the window no larger than the area; true when its size changed.
bool FitTo(QWidget& AWindow, const QRect& AArea, const QMargins& AFrame)
{
    if (AArea.isEmpty()) return false;
    const bool fixed = AWindow.minimumSize() == AWindow.maximumSize();
    TWindowFitRequest request;
    request.Width = AWindow.width();
    request.Height = AWindow.height();
    request.MinWidth = AWindow.minimumWidth();
    request.MinHeight = AWindow.minimumHeight();
    request.FrameWidth = AFrame.left() + AFrame.right();
    request.FrameHeight = AFrame.top() + AFrame.bottom();
    request.AreaWidth = AArea.width();
    request.AreaHeight = AArea.height();
    // Controls placed by hand for one size cannot move closer together; a layout can.
    request.ContentScrolls = fixed && AWindow.layout() == nullptr;
    request.ScrollsOwnContent = AWindow.property(ScrollsProperty).toBool();
    // Widened for its scroll bar once, it has the bar's room from then on.
    const bool widened = AWindow.property(WidenedProperty).toBool();
    request.ScrollBarExtent = widened ? 0 : AWindow.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &AWindow);
    const TWindowFit fit = FitWindowToArea(request);
    if (fit.Width == AWindow.width() && fit.Height == AWindow.height()) return false;
    if (fit.Width > AWindow.width()) AWindow.setProperty(WidenedProperty, true);
    if (fit.Scroll) ScrollContent(AWindow);
    AWindow.setMinimumSize(fit.MinWidth, fit.MinHeight);
    if (fixed) AWindow.setMaximumSize(fit.Width, fit.Height);
    AWindow.resize(fit.Width, fit.Height);
    return true;
}

// The screen whose free area a window keeps to.
QScreen* ScreenOf(const QWidget& AWindow)
{
    QScreen* screen = AWindow.screen();
    return screen != nullptr ? screen : QGuiApplication::primaryScreen();
}

// Waits for the window's next show. The window handles the event first, so that it has its final
// size (a message box takes it then); one whose code placed it before is left where it is, unless
// it had to become smaller or lies off its screen. The window manager frames a window only after
// its show: when the frame it then draws is not the one expected, the window is fitted again.
class TPlaceWhenShown final : public QObject {
public:
    explicit TPlaceWhenShown(QWidget& AWindow) : QObject(&AWindow), FWindow(AWindow)
    {
        setObjectName(WatchName);
        AWindow.installEventFilter(this);
    }
    void CentreToo() { FCentre = true; }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    try {
        if (FAwaitingFrame) {
            if (AWatched == &FWindow && AEvent->type() == QEvent::Hide) Finish();
            // The frame may come without a move of the window itself: it is there once the window
            // is exposed.
            else if (AEvent->type() == QEvent::Move || AEvent->type() == QEvent::Resize || AEvent->type() == QEvent::Expose)
                FrameMayHaveCome();
            return false;
        }
        if (AWatched != &FWindow) return false;
        if (AEvent->type() != QEvent::Show) return false;
        // Done: a later request waits for the show after this one.
        setObjectName(QString());
        const bool placed = FWindow.testAttribute(Qt::WA_Moved);
        static_cast<QObject&>(FWindow).event(AEvent);
        // A maximised or full-screen window has the size of its screen already.
        if (FWindow.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) {
            Finish();
            return true;
        }
        QWidget* owner = OwnerWindow(FWindow);
        const bool centre = FCentre && !placed;
        QScreen* screen = centre && owner != nullptr ? owner->screen() : ScreenOf(FWindow);
        if (screen == nullptr) {
            Finish();
            return true;
        }
        const QRect area = screen->availableGeometry();
        FExpectedFrame = ExpectedFrame(FWindow, owner);
        const bool fitted = FitTo(FWindow, area, FExpectedFrame);
        if (centre) {
            CentreOn(FWindow, owner != nullptr ? OuterOf(*owner) : area, area, FExpectedFrame);
            // Not a place of the window's own: it is centred again when shown again.
            FWindow.setAttribute(Qt::WA_Moved, false);
        } else if (fitted || !area.contains(FWindow.geometry())) {
            KeepOn(FWindow, area, FExpectedFrame);
        }
        // On an X server the frame is known for sure only once the window manager shows the window
        // in it: a frame Qt knows now may be the one of before (a style switch) or none it has.
        const bool serverTells = ServerWindowPosition(FWindow).has_value();
        if (FWindow.windowFlags().testFlag(Qt::FramelessWindowHint) || (!serverTells && !FrameOf(FWindow).isNull())) {
            Finish();
            return true;
        }
        FAwaitingFrame = true;
        FHandle = FWindow.windowHandle();
        if (FHandle != nullptr) FHandle->installEventFilter(this);
        // The window manager may tell of its frame without any event of the window's.
        auto* poll = new QTimer(this);
        poll->setInterval(FramePollMs);
        GuardedConnect(poll, &QTimer::timeout, this, [this] { FrameMayHaveCome(); });
        poll->start();
        QTimer::singleShot(FrameWaitMs, this, Guarded(this, [this] { Finish(); }));
        return true;
    } catch (const std::exception& error) {
        ReportHandlerError(AWatched, error);
        return false;
    }

private:
    void FrameMayHaveCome()
    {
        // Our own moves below come back here as events.
        if (FDone || FActing) return;
        // The window manager has placed the window once it shows it.
        if (FHandle != nullptr && !FHandle->isExposed()) return;
        const QMargins frame = ShownFrameOf(FWindow);
        if (frame.isNull()) return;
        FActing = true;
        // Qt may believe the window stands elsewhere than the window manager put it.
        SyncWindowPositionWithServer(FWindow);
        // Sized by the window manager or the person from here on.
        const bool normal = !(FWindow.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
        if (normal) {
            if (QScreen* screen = ScreenOf(FWindow); screen != nullptr) {
                const QRect area = screen->availableGeometry();
                // Also with the frame as expected: the window's code may have placed or sized it
                // with Qt knowing of no frame, or of another one.
                FitTo(FWindow, area, frame);
                KeepOn(FWindow, area, frame);
            }
        }
        Finish();
    }
    void Finish()
    {
        if (FDone) return;
        FDone = true;
        FWindow.removeEventFilter(this);
        if (FHandle != nullptr) FHandle->removeEventFilter(this);
        setObjectName(QString());
        deleteLater();
    }

    QWidget& FWindow;
    bool FCentre = false;
    bool FAwaitingFrame = false;
    bool FActing = false;
    bool FDone = false;
    QMargins FExpectedFrame;
    QPointer<QWindow> FHandle;
};

TPlaceWhenShown& Watch(QWidget& AWindow)
{
    if (QObject* watch = AWindow.findChild<QObject*>(WatchName, Qt::FindDirectChildrenOnly))
        return *static_cast<TPlaceWhenShown*>(watch);
    return *new TPlaceWhenShown(AWindow);
}

} // namespace
} // namespace orvik::window_placement_cpp

namespace orvik {

void FitToScreenWhenShown(QWidget& AWindow) { window_placement_cpp::Watch(AWindow); }

void CentreOnOwnerWhenShown(QWidget& AWindow) { window_placement_cpp::Watch(AWindow).CentreToo(); }

void MarkAsWindowChrome(QWidget& AChild) { AChild.setProperty(window_placement_cpp::ChromeProperty, true); }

void MakeRoomForTopStrip(QWidget& AWindow, const QWidget& AStrip, int ADelta)
{
    const QMargins margins = AWindow.contentsMargins();
    AWindow.setContentsMargins(margins.left(), margins.top() + ADelta, margins.right(), margins.bottom());
    for (QObject* child : AWindow.children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget == nullptr || widget == &AStrip || widget->isWindow() ||
            window_placement_cpp::LayoutHolds(AWindow.layout(), widget))
            continue;
        widget->move(widget->x(), widget->y() + ADelta);
    }
}

void MarkAsScrollingItsContent(QWidget& AWindow) { AWindow.setProperty(window_placement_cpp::ScrollsProperty, true); }

QSize ScreenRoomFor(const QWidget& AWindow)
{
    using namespace window_placement_cpp;
    const QScreen* screen = ScreenOf(AWindow);
    if (screen == nullptr) return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    return screen->availableGeometry().size().shrunkBy(ExpectedFrameOf(AWindow)).expandedTo({1, 1});
}

void KeepOnScreen(QWidget& AWindow)
{
    using namespace window_placement_cpp;
    if (const QScreen* screen = ScreenOf(AWindow); screen != nullptr)
        KeepOn(AWindow, screen->availableGeometry(), ExpectedFrameOf(AWindow));
}

QMargins ExpectedFrameOf(const QWidget& AWindow)
{
    using namespace window_placement_cpp;
    return ExpectedFrame(AWindow, OwnerWindow(AWindow));
}

bool StandsAtFirstPlace(const QWidget& AWindow) { return AWindow.geometry().topLeft() == QPoint(0, 0); }

} // namespace orvik
