#include "platform/qt/WindowActivation.h"

#include "platform/qt/HandlerGuard.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWindow>

#ifdef ORVIK_HAVE_XCB
#include "platform/qt/X11Connection.h"
#endif

namespace orvik {

namespace window_activation_cpp {
namespace {

// Asks for the keyboard in the window. Qt learns where the keyboard is only from the server's
// notices that it moved, and it counts a window active as soon as the window manager says so,
// ahead of the server: when that window went away before the server followed, the keys never left
// the window asked for now, and a request to put them there would change nothing and tell Qt
// nothing. Then they are taken off it and put back, and Qt hears of both.
void RequestKeyboard(QWidget& AWindow)
{
    QWindow* handle = AWindow.windowHandle();
    if (handle == nullptr) return;
#ifdef ORVIK_HAVE_XCB
    if (xcb_connection_t* connection = X11Connection(); connection != nullptr) {
        const auto id = static_cast<xcb_window_t>(AWindow.winId());
        if (ServerKeyboardIn(connection, id)) {
            xcb_set_input_focus(connection, XCB_INPUT_FOCUS_NONE, XCB_NONE, XCB_CURRENT_TIME);
            xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, id, XCB_CURRENT_TIME);
            xcb_flush(connection);
            return;
        }
        handle->requestActivate();
        // While a window kept above it (its tool window) is Qt's focus window, Qt sets the keyboard
        // into the window itself, past the window manager, which may still be answering an earlier
        // request for that one (a click's) and then takes the keyboard there. Asked of the window
        // manager as well, the requests are answered in turn.
        const QWindow* focus = QGuiApplication::focusWindow();
        if (focus != nullptr && focus != handle && handle->isAncestorOf(focus))
            AskWindowManagerToActivate(connection, id, static_cast<xcb_window_t>(focus->winId()));
        return;
    }
#endif
    handle->requestActivate();
}

// The window a modal that ended handed the keyboard back to.
QPointer<QWidget> KeyboardOnItsWay;

} // namespace
} // namespace window_activation_cpp

using namespace window_activation_cpp;

void BringShownWindowForward(QWidget& AWindow)
{
    AWindow.raise();
    if (!AWindow.testAttribute(Qt::WA_ShowWithoutActivating)) AWindow.activateWindow();
}

void TakeKeyboardInto(QWidget& AWidget)
{
    AWidget.setFocus(Qt::OtherFocusReason);
    QWidget* window = AWidget.window();
    if (!window->isActiveWindow()) {
        RequestKeyboard(*window);
        return;
    }
    // Asked all the same: the window system answers the requests in turn, the press's among them.
    if (QWindow* handle = window->windowHandle()) handle->requestActivate();
}

TShowWithoutActivating::TShowWithoutActivating(QWidget& AWindow)
    : FWindow(&AWindow), FWas(AWindow.testAttribute(Qt::WA_ShowWithoutActivating))
{
    AWindow.setAttribute(Qt::WA_ShowWithoutActivating, true);
}

TShowWithoutActivating::~TShowWithoutActivating()
{
    if (FWindow) FWindow->setAttribute(Qt::WA_ShowWithoutActivating, FWas);
}

TKeyboardBackAfterModal::TKeyboardBackAfterModal(QWidget& AModal)
    : QObject(&AModal), FBefore(QApplication::activeWindow())
{
    AModal.installEventFilter(this);
}

bool TKeyboardBackAfterModal::eventFilter(QObject* AWatched, QEvent* AEvent)
try {
    if (AWatched != parent()) return false;
    if (AEvent->type() == QEvent::Show) FHiddenWithKeyboard = false;
    if (AEvent->type() != QEvent::Hide) return false;
    // Qt forgets its active window as the window hides; the window system still has the keyboard
    // with it until it tells otherwise.
    const QWindow* focus = QGuiApplication::focusWindow();
    const auto* modal = static_cast<const QWidget*>(AWatched);
    // Handed back by a modal of its own that ended just before, it has the keyboard while Qt has
    // not yet heard of it.
    FHiddenWithKeyboard = focus != nullptr ? focus == modal->windowHandle() : KeyboardOnItsWay == modal;
    return false;
} catch (const std::exception& error) {
    ReportHandlerError(AWatched, error);
    return false;
}

void TKeyboardBackAfterModal::RunEnded()
{
    const auto* modal = static_cast<const QWidget*>(parent());
    if (!FHiddenWithKeyboard || !FBefore || modal->isVisible()) return;
    QWidget* before = FBefore->window();
    if (before == modal || !before->isVisible() || before->isMinimized()) return;
    KeyboardOnItsWay = before;
    RequestKeyboard(*before);
}

TKeyboardReturn::TKeyboardReturn(QObject* AParent) : QObject(AParent)
{
    // A window manager may answer a request for the keyboard after the window went away, and Qt
    // then counts the hidden window active.
    if (qGuiApp != nullptr)
        GuardedConnect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* AFocus) {
            if (!FHome || AFocus == nullptr || AFocus->isVisible()) return;
            for (const QPointer<QWidget>& watched : FWatched)
                if (watched && watched->isWindow() && watched->windowHandle() == AFocus) {
                    HandToHome();
                    return;
                }
        });
}

void TKeyboardReturn::Watch(QWidget& AWidget)
{
    // Listed once, however often watched.
    Unwatch(AWidget);
    AWidget.installEventFilter(this);
    FWatched.emplace_back(&AWidget);
}

void TKeyboardReturn::Unwatch(QWidget& AWidget)
{
    AWidget.removeEventFilter(this);
    std::erase_if(FWatched, [&AWidget](const QPointer<QWidget>& AWatched) { return !AWatched || AWatched == &AWidget; });
}

bool TKeyboardReturn::eventFilter(QObject* AWatched, QEvent* AEvent)
try {
    if (AEvent->type() != QEvent::Hide || !AWatched->isWidgetType() || !FHome) return false;
    const auto* hidden = static_cast<const QWidget*>(AWatched);
    if (!hidden->isWindow() || hidden == FHome->window()) return false;
    // Qt forgets its active window as the window hides; the window system still has the keyboard
    // with it until it tells otherwise.
    const QWindow* focus = QGuiApplication::focusWindow();
    if (focus != nullptr && focus == hidden->windowHandle()) HandToHome();
    return false;
} catch (const std::exception& error) {
    ReportHandlerError(AWatched, error);
    return false;
}

void TKeyboardReturn::HandToHome()
{
    QWidget* home = FHome;
    if (home == nullptr) return;
    QWidget* homeWindow = home->window();
    if (!homeWindow->isVisible() || homeWindow->isMinimized()) return;
    // What had the focus in that window before (the text being typed, a field) gets the keys back,
    // as after a box; the home takes them when nothing there can.
    const QWidget* kept = homeWindow->focusWidget();
    if (kept == nullptr || !kept->isVisible() || !kept->isEnabled()) home->setFocus(Qt::OtherFocusReason);
    // Asked of the window itself: Qt counts a window active while one kept above it has the
    // keyboard, and activateWindow() would then ask for nothing.
    if (!homeWindow->isActiveWindow()) RequestKeyboard(*homeWindow);
}

} // namespace orvik
