#pragma once
// Mouse buttons of a widget in the order the program's input code expects (that of Windows): a
// double click is press, release, a second press carrying ssDouble, the double-click event,
// release. Qt sends the second press as its double-click event alone; the adapter turns it into
// the press and the double-click event. It only listens: the widget's own handling goes on.
#include "platform/ShiftState.h"

#include <QObject>
#include <QPoint>

#include <cstdint>
#include <functional>

class QWidget;

namespace orvik {

enum class TMouseButton : std::uint8_t { mbLeft, mbRight, mbMiddle };

struct TMouseInput {
    TMouseButton Button = TMouseButton::mbLeft;
    TShiftState Shift; // modifiers and the buttons held; ssDouble on the second press of a double click
    QPoint Position;   // in the widget
};

struct TMouseClickHandlers {
    std::function<void(const TMouseInput&)> OnMouseDown;
    std::function<void(const TMouseInput&)> OnMouseUp;
    // The left button only.
    std::function<void()> OnDoubleClick;
};

class TMouseClickAdapter final : public QObject {
public:
    // Owned by the widget that receives the presses (a list's viewport); buttons other than left,
    // right and middle are not reported.
    TMouseClickAdapter(QWidget& ATarget, TMouseClickHandlers AHandlers);

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    TMouseClickHandlers FHandlers;
};

} // namespace orvik
