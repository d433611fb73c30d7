#pragma once
// The X server's side of the keyboard, for tests that depend on where it is. Qt counts a window
// active on the window manager's notice, ahead of the server, and a request to activate a window
// Qt counts active already asks for nothing: a test that starts from a window having the keyboard
// asks the server as well. And a busy window manager: its notice comes before the server follows,
// or it serves nobody for a while.
#include <QWidget>

#ifdef ORVIK_HAVE_XCB
#include "platform/qt/X11Connection.h"
#endif

namespace orvik::test {

// Whether the server has the keyboard in the window (or in one inside it); off X11 there is only
// Qt's view: true.
inline bool ServerKeyboardIn(const QWidget& AWindow)
{
#ifdef ORVIK_HAVE_XCB
    xcb_connection_t* connection = X11Connection();
    if (connection == nullptr) return true;
    const QWidget* window = AWindow.window();
    if (!window->testAttribute(Qt::WA_WState_Created)) return false;
    return orvik::ServerKeyboardIn(connection, static_cast<xcb_window_t>(window->winId()));
#else
    (void)AWindow;
    return true;
#endif
}

// The notice that the window is now the active one (_NET_ACTIVE_WINDOW on the window), as the
// program gets it ahead of the window manager's focus change: Qt counts the window active at once,
// whether the server's keyboard ever follows or not. Nothing happens off X11.
inline void AnnounceActiveAheadOfServer(QWidget& AWindow)
{
#ifdef ORVIK_HAVE_XCB
    xcb_connection_t* connection = X11Connection();
    if (connection == nullptr) return;
    // Named by Qt as it connected.
    const xcb_atom_t active = ServerAtom(connection, "_NET_ACTIVE_WINDOW");
    if (active == XCB_ATOM_NONE) return;
    xcb_client_message_event_t notice{};
    notice.response_type = XCB_CLIENT_MESSAGE;
    notice.format = 32;
    notice.window = static_cast<xcb_window_t>(AWindow.window()->winId());
    notice.type = active;
    notice.data.data32[0] = 1; // asked for by an application
    xcb_send_event(connection, 0, notice.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notice));
    xcb_flush(connection);
#else
    (void)AWindow;
#endif
}

// The window manager's request to close the window (WM_DELETE_WINDOW), as it sends one for Alt+F4
// or the frame's close button, on its way: the program handles it in whatever event loop runs next.
// False, and nothing is sent, off X11.
inline bool SendWindowManagerClose(QWidget& AWindow)
{
#ifdef ORVIK_HAVE_XCB
    xcb_connection_t* connection = X11Connection();
    if (connection == nullptr) return false;
    const xcb_atom_t protocols = ServerAtom(connection, "WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = ServerAtom(connection, "WM_DELETE_WINDOW");
    if (protocols == XCB_ATOM_NONE || deleteWindow == XCB_ATOM_NONE) return false;
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = static_cast<xcb_window_t>(AWindow.window()->winId());
    request.type = protocols;
    request.data.data32[0] = deleteWindow;
    request.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection, 0, request.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&request));
    xcb_flush(connection);
    return true;
#else
    (void)AWindow;
    return false;
#endif
}

// While one lives the server serves this program alone, as when the window manager is busy: what
// the program asks of the window manager, and what the window manager hears, waits until it ends.
// The program's own requests go through. Nothing happens off X11.
class TBusyWindowManager final {
public:
    TBusyWindowManager()
    {
#ifdef ORVIK_HAVE_XCB
        FConnection = X11Connection();
        if (FConnection == nullptr) return;
        xcb_grab_server(FConnection);
        xcb_flush(FConnection);
#endif
    }
    ~TBusyWindowManager()
    {
#ifdef ORVIK_HAVE_XCB
        if (FConnection == nullptr) return;
        xcb_ungrab_server(FConnection);
        xcb_flush(FConnection);
#endif
    }
    TBusyWindowManager(const TBusyWindowManager&) = delete;
    TBusyWindowManager& operator=(const TBusyWindowManager&) = delete;

private:
#ifdef ORVIK_HAVE_XCB
    xcb_connection_t* FConnection = nullptr;
#endif
};

} // namespace orvik::test
