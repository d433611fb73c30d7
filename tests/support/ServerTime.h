#pragma once
// A click by hand reaches the program through the X server and hands it the server's time, which
// the program then puts on its requests to the window manager (to activate a window, say); a
// window manager turns down requests older than what it saw last. QTest's clicks never pass the
// server, so before one of them the program is brought up to the server's time as a real click
// would: a property of the window is touched, and the program reads the time off the notice.
// Nothing happens off X11.
#include <QTest>
#include <QWidget>

#ifdef ORVIK_HAVE_XCB
#include "platform/qt/X11Connection.h"
#endif

namespace orvik::test {

inline void TakeServerTimeAsAClickWould(QWidget& AWindow)
{
#ifdef ORVIK_HAVE_XCB
    xcb_connection_t* connection = X11ConnectionFor(*AWindow.window());
    if (connection == nullptr) return;
    const auto window = static_cast<xcb_window_t>(AWindow.window()->winId());
    // Appending nothing to a property changes nothing, yet the server reports it with its time.
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(connection);
    QTest::qWait(50);
#else
    (void)AWindow;
#endif
}

} // namespace orvik::test
