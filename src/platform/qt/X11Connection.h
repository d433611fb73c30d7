#pragma once
// The program's own connection to the X server, for what Qt does not tell about its windows: where
// the server has them, where it has the keyboard. There only where the xcb library is
// (ORVIK_HAVE_XCB); none while the program does not run on X11.
#ifdef ORVIK_HAVE_XCB
#include <xcb/xcb.h>

#include <string_view>

class QWidget;

namespace orvik {

xcb_connection_t* X11Connection();
// The same, none while the window has nothing on the server yet.
xcb_connection_t* X11ConnectionFor(const QWidget& AWindow);
// The server's atom of the name; XCB_ATOM_NONE while no client has named it.
xcb_atom_t ServerAtom(xcb_connection_t* AConnection, std::string_view AName);
// Whether the server has the keyboard in the window or in one inside it.
bool ServerKeyboardIn(xcb_connection_t* AConnection, xcb_window_t AWindow);
// Asks the window manager to activate the window (ACurrent: the program's active one, or none);
// false, and nothing is sent, when no window manager that takes such requests runs.
bool AskWindowManagerToActivate(xcb_connection_t* AConnection, xcb_window_t AWindow, xcb_window_t ACurrent);

} // namespace orvik
#endif
