/*
 * Turns a widget's mouse presses, releases and double clicks into calls of the handlers given at
 * construction. The adapter filters the widget's events as its child, so the widget's destruction
 * ends it too. The event goes on to the widget whatever a handler does or throws.
 */
#include "platform/qt/MouseClickAdapter.h"

#include "platform/qt/HandlerGuard.h"
#include "platform/qt/VirtualKeys.h"

#include <QMouseEvent>
#include <QWidget>

#include <optional>

namespace orvik {

namespace {

// Any other button gives nullopt, and eventFilter then calls no handler.
std::optional<TMouseButton> ButtonOf(Qt::MouseButton AButton)
{
    switch (AButton) {
    case Qt::LeftButton: return TMouseButton::mbLeft;
    case Qt::RightButton: return TMouseButton::mbRight;
    case Qt::MiddleButton: return TMouseButton::mbMiddle;
    default: return std::nullopt;
    }
}

} // namespace

TMouseClickAdapter::TMouseClickAdapter(QWidget& ATarget, TMouseClickHandlers AHandlers)
    : QObject(&ATarget), FHandlers(std::move(AHandlers))
{
    ATarget.installEventFilter(this);
}

bool TMouseClickAdapter::eventFilter(QObject* AWatched, QEvent* AEvent)
try {
    const QEvent::Type type = AEvent->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick)
        return false;
    const auto& mouse = static_cast<const QMouseEvent&>(*AEvent);
    const std::optional<TMouseButton> button = ButtonOf(mouse.button());
    if (!button) return false;
    TMouseInput input{*button, ShiftStateFromQt(mouse.modifiers(), mouse.buttons()), mouse.position().toPoint()};
    // Copies: a handler may free the widget and with it this adapter.
    if (type == QEvent::MouseButtonRelease) {
        if (const auto handler = FHandlers.OnMouseUp) handler(input);
        return false;
    }
    if (type == QEvent::MouseButtonPress) {
        if (const auto handler = FHandlers.OnMouseDown) handler(input);
        return false;
    }
    // Qt delivers the second press of a double click as MouseButtonDblClick instead of a press, so
    // OnMouseDown has to be called here too, marked with ssDouble.
    input.Shift.Include(TShiftStateItem::ssDouble);
    // Read before OnMouseDown runs, as FHandlers may be gone afterwards. A right double click
    // yields an empty function, so only OnMouseDown hears of it.
    const auto onDoubleClick = *button == TMouseButton::mbLeft ? FHandlers.OnDoubleClick : nullptr;
    if (const auto handler = FHandlers.OnMouseDown) handler(input);
    if (onDoubleClick) onDoubleClick();
    return false;
} catch (const std::exception& error) {
    ReportHandlerError(AWatched, error);
    return false;
}

} // namespace orvik
