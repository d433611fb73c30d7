#pragma once
// Where and how large a window opens when shown. It is never larger than its screen's free area
// (see WindowFit.h); a window its own code gives no place opens centred on its owner's window
// (the nearest shown one), or on the screen when it has no owner, and kept on that screen.
#include <QMargins>

class QSize;
class QWidget;

namespace orvik {

// Fits the window to its screen's free area as it is next shown, at the size it shows at. Once
// only. A window placed by its code that had to become smaller is kept on the screen.
void FitToScreenWhenShown(QWidget& AWindow);

// Fits the window as above and centres it, frame included, as it is next shown, unless its code
// has placed it by then. Once only. A window without a frame (as every window under the retro
// look) is centred as it is; the frame of one not yet framed is taken as its owner's.
void CentreOnOwnerWhenShown(QWidget& AWindow);

// The window's minimum is what its content needs, and below it the window scrolls that content
// itself: fitted to a short screen it may become shorter than its minimum, and wider by a scroll bar.
void MarkAsScrollingItsContent(QWidget& AWindow);

// The largest own size the window can have on its screen: the screen's free area less the frame
// the window shows with (as expected while it is not framed yet).
QSize ScreenRoomFor(const QWidget& AWindow);

// The frame the window shows with: none when it draws its own title; the platform's once it knows
// it; before the window manager has framed it, that of the window it stands over.
QMargins ExpectedFrameOf(const QWidget& AWindow);

// Moves the window, frame included, into its screen's free area as far as it fits.
void KeepOnScreen(QWidget& AWindow);

// True while nothing has placed the window yet: it stands where it was made, at (0,0). Asked of
// its own position, not its frame's: a platform window made before the first show (for a
// transient parent) already has a frame that stands above and left of (0,0).
bool StandsAtFirstPlace(const QWidget& AWindow);

// A child that belongs to the window's frame (a title strip, resize grips), not to its content:
// it stays where it is when the content goes into a scroll area.
void MarkAsWindowChrome(QWidget& AChild);

// Room across the window's top for a strip of its frame ADelta high (given back when negative):
// the top margin grows by it, so a layout keeps below the strip, and every other child, placed by
// hand, moves down by as much. The window's height is the caller's to change.
void MakeRoomForTopStrip(QWidget& AWindow, const QWidget& AStrip, int ADelta);

} // namespace orvik
