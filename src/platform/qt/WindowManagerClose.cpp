/*
 * Watches the X server's raw events through an application-wide native filter and picks out
 * requests to close a window. The constructor looks up the two atoms that nativeEventFilter
 * compares each message with; a match goes to the callback, whose answer becomes the filter's
 * result.
 */
#include "platform/qt/WindowManagerClose.h"

#include "platform/qt/HandlerGuard.h"
#include "platform/qt/X11Connection.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>

#include <utility>

namespace orvik {

TWindowManagerCloseFilter::TWindowManagerCloseFilter(std::function<bool(QWindow& AWindow)> AOnClose)
    : FOnClose(std::move(AOnClose))
{
#ifdef ORVIK_HAVE_XCB
    if (xcb_connection_t* connection = X11Connection()) {
        FProtocols = ServerAtom(connection, "WM_PROTOCOLS");
        FDeleteWindow = ServerAtom(connection, "WM_DELETE_WINDOW");
    }
#endif
    // Without the atom or an application object nothing is installed, so the application has to
    // exist first.
    if (FDeleteWindow != 0 && QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->installNativeEventFilter(this);
}

TWindowManagerCloseFilter::~TWindowManagerCloseFilter()
{
    if (QCoreApplication::instance() != nullptr) QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool TWindowManagerCloseFilter::nativeEventFilter(const QByteArray& AEventType, void* AMessage, qintptr*)
try {
#ifdef ORVIK_HAVE_XCB
    if (FDeleteWindow == 0 || !FOnClose || AEventType != QByteArrayLiteral("xcb_generic_event_t")) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(AMessage);
    // The top bit marks an event sent by another client: 161 & 0x7F gives 33, XCB_CLIENT_MESSAGE.
    if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE) return false;
    const auto* message = static_cast<const xcb_client_message_event_t*>(AMessage);
    if (message->format != 32 || message->type != FProtocols || message->data.data32[0] != FDeleteWindow) return false;
    // handle() is tested first because winId() would create a missing platform window.
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (window->handle() != nullptr && static_cast<xcb_window_t>(window->winId()) == message->window)
            return FOnClose(*window);
#else
    (void)AEventType;
    (void)AMessage;
#endif
    return false;
} catch (const std::exception& error) {
    ReportHandlerError(nullptr, error);
    return false;
}

} // namespace orvik
