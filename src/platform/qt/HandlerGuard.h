#pragma once
// Qt calls the program's handlers (slots, timers, queued calls, event overrides) from its own frames,
// which are built without exception support: an error unwinding through them skips their cleanups.
// So every handler that Qt calls catches in its own frame and hands the error to the application's
// exception event (ReportHandlerError), then returns normally:
// - a slot is connected with GuardedConnect, which reads like QObject::connect;
// - a callable handed to Qt otherwise (QTimer::singleShot) is wrapped with Guarded;
// - an override of a Qt virtual is a function-try-block whose catch calls ReportHandlerError with
//   the object (or the watched object of a filter) and returns the "not handled" value, if any.
#include "platform/qt/OrvikApplication.h"

#include <QObject>
#include <QPointer>

#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace orvik {

// Runs its handler with the arguments it is called with (as many as the handler takes, the way Qt
// hands a signal's arguments to a slot); an error escaping the handler goes to the exception event
// with the sender.
template <typename THandler>
class TGuardedHandler {
public:
    TGuardedHandler(const QObject* ASender, THandler AHandler)
        : FSender(const_cast<QObject*>(ASender)), FHandler(std::move(AHandler))
    {
    }

    template <typename... TArgs>
        requires std::is_invocable_v<THandler&, TArgs...>
    void operator()(TArgs&&... AArgs)
    {
        try {
            std::invoke(FHandler, std::forward<TArgs>(AArgs)...);
        } catch (const std::exception& error) {
            ReportHandlerError(FSender, error);
        }
    }

private:
    QPointer<QObject> FSender; // a queued call may outlive its sender
    THandler FHandler;
};

template <typename THandler>
TGuardedHandler<std::decay_t<THandler>> Guarded(const QObject* ASender, THandler&& AHandler)
{
    return {ASender, std::forward<THandler>(AHandler)};
}

namespace handler_guard_h {

// The class of a member function: the sender of a signal, the receiver of a slot.
template <typename TMember>
struct TClassOf;
template <typename R, typename C, typename... A>
struct TClassOf<R (C::*)(A...)> {
    using Type = C;
};
template <typename R, typename C, typename... A>
struct TClassOf<R (C::*)(A...) const> {
    using Type = C;
};

} // namespace handler_guard_h

template <typename TMember>
using TClassOf = typename handler_guard_h::TClassOf<TMember>::Type;

// QObject::connect with the slot guarded; an error is reported with the signal's sender. Sender and
// context are taken as QObject::connect takes them (a QPointer too).
template <typename TSignal, typename TSlot>
    requires(!std::is_member_function_pointer_v<std::decay_t<TSlot>>)
QMetaObject::Connection GuardedConnect(const TClassOf<TSignal>* ASender, TSignal ASignal, const QObject* AContext,
                                       TSlot&& ASlot, Qt::ConnectionType AType = Qt::AutoConnection)
{
    return QObject::connect(ASender, ASignal, AContext, Guarded(ASender, std::forward<TSlot>(ASlot)), AType);
}

// A member function of the context as the slot.
template <typename TSignal, typename TSlot>
    requires std::is_member_function_pointer_v<TSlot>
QMetaObject::Connection GuardedConnect(const TClassOf<TSignal>* ASender, TSignal ASignal, TClassOf<TSlot>* AContext,
                                       TSlot ASlot, Qt::ConnectionType AType = Qt::AutoConnection)
{
    auto call = [AContext, ASlot](auto&&... AArgs) -> void
        requires std::is_invocable_v<TSlot, TClassOf<TSlot>*, decltype(AArgs)...>
    { std::invoke(ASlot, AContext, std::forward<decltype(AArgs)>(AArgs)...); };
    return QObject::connect(ASender, ASignal, AContext, Guarded(ASender, std::move(call)), AType);
}

// Without a context: the connection lives as long as the sender.
template <typename TSignal, typename TSlot>
QMetaObject::Connection GuardedConnect(const TClassOf<TSignal>* ASender, TSignal ASignal, TSlot&& ASlot)
{
    return QObject::connect(ASender, ASignal, Guarded(ASender, std::forward<TSlot>(ASlot)));
}

} // namespace orvik
