#include "platform/qt/X11Connection.h"

#ifdef ORVIK_HAVE_XCB
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace orvik {

xcb_connection_t* X11Connection()
{
    auto* app = qGuiApp;
    if (app == nullptr || QGuiApplication::platformName() != QStringLiteral("xcb")) return nullptr;
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

xcb_connection_t* X11ConnectionFor(const QWidget& AWindow)
{
    if (!AWindow.testAttribute(Qt::WA_WState_Created) || AWindow.windowHandle() == nullptr) return nullptr;
    return X11Connection();
}

} // namespace orvik
#endif
