#pragma once
// Where the X server really has a top-level window. A window manager that reparents a frameless
// window can leave Qt believing it stands at the corner of the screen (Qt reads the place while
// the frame is still being set up, and no later notice corrects it); everything placed by
// mapToGlobal then lands far from its control: drop-down lists, menus, our popups.
#include <QMargins>
#include <QPoint>

#include <optional>

class QWidget;

namespace orvik {

// The server's place of the window's client area; none off X11 or before the window exists.
std::optional<QPoint> ServerWindowPosition(const QWidget& AWindow);

// The frame the window manager says it drew around the window (_NET_FRAME_EXTENTS); none off X11,
// without a window manager or before it framed the window. Qt keeps the frame it saw first.
std::optional<QMargins> ServerWindowFrame(const QWidget& AWindow);

// The server's place of the window's frame, in Qt's logical pixels: the client area's less the
// frame the window manager drew; none off X11 or before the window exists. Qt's own may hold a
// frame of before.
std::optional<QPoint> ServerFramePosition(const QWidget& AWindow);

// Where the window stands in the server's stacking order of the screen's top-level windows, 0 the
// lowest (a window manager's frame stands for the window in it); none off X11 or while the window
// is not on the server.
std::optional<int> ServerStackingIndex(const QWidget& AWindow);

// Whether another shown window of the program stands above the window in the server's stacking
// order and overlaps it; false off X11.
bool ServerWindowCovered(const QWidget& AWindow);

// Tells Qt the server's place of the top-level window when it believes another one; returns how
// far Qt was off (zero when it was right, or off X11).
QPoint SyncWindowPositionWithServer(QWidget& AWindow);

// Puts the frameless window's corner at APlace once the server shows it without a frame. A window
// manager that takes its frame away leaves the window where its client area was, whatever Qt asked
// for. Nothing off X11, where the window is where Qt put it; given up after a second.
void PutFramelessWindowAt(QWidget& AWindow, QPoint APlace);
// The place PutFramelessWindowAt has yet to give the window; none when it has nothing to do.
std::optional<QPoint> PendingFramelessPlace(const QWidget& AWindow);

// From now on, every popup list and menu is moved by how far Qt was off about its owner's window
// when it opens, and windows are checked when activated, but not as they come back from
// minimised. Installed once; does nothing off X11.
void KeepPopupsAtTheirOwners();

} // namespace orvik
