#pragma once
// Where a window opens when its own code gives it no place: centred on its owner's window (the
// nearest shown one), or on the screen when it has no owner, and kept on that screen.
class QWidget;

namespace orvik {

// Centres the window, frame included, as it is next shown, with the size it shows at, unless its
// code has placed it by then. Once only. A window without a frame (as every window under the retro
// look) is centred as it is; the frame of one not yet framed is taken as its owner's.
void CentreOnOwnerWhenShown(QWidget& AWindow);

} // namespace orvik
