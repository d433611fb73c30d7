#pragma once
// A paste into a single-line field (a QLineEdit, also the one inside a spin box or an editable combo
// box) by the paste keys or, where the system has a selection, by the middle button reads the
// clipboard through TClipboardOffer, once. Qt's own paste asks the clipboard's owner again for each
// thing it wants to know, and waits some seconds each time for an owner that never answers. The
// application-events hub hands every key-down, button release and context menu request here.
class QEvent;
class QWidget;

namespace orvik {

// Carries out the paste the event asks of the receiver's field: true when it did (the event is
// spent then), false for any other event, and for a field that is read-only or disabled.
bool PasteIntoSingleLineField(QWidget& AReceiver, QEvent& AEvent);

// The context menu of an editable line edit or spin box, with Qt's entries; its Paste is enabled by
// one question to the clipboard's owner and pastes through TClipboardOffer (Qt's own menu asks twice
// to enable it, and its Paste asks again). True when the receiver's menu was shown.
bool ShowSingleLineFieldMenu(QWidget& AReceiver, QEvent& AEvent);

} // namespace orvik
