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
            ReportHandlerError(FSender.data(), error);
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

// QObject::connect with the slot (a callable, or a member function of the context) guarded; the
// error is reported with the signal's sender.
template <typename TSender, typename TSignal, typename TContext, typename TSlot>
QMetaObject::Connection GuardedConnect(const TSender* ASender, TSignal ASignal, TContext* AContext, TSlot&& ASlot,
                                       Qt::ConnectionType AType = Qt::AutoConnection)
{
    if constexpr (std::is_member_function_pointer_v<std::decay_t<TSlot>>) {
        auto call = [AContext, slot = ASlot](auto&&... AArgs)
            requires std::is_invocable_v<std::decay_t<TSlot>, TContext*, decltype(AArgs)...>
        { std::invoke(slot, AContext, std::forward<decltype(AArgs)>(AArgs)...); };
        return QObject::connect(ASender, ASignal, AContext, Guarded(ASender, std::move(call)), AType);
    } else {
        return QObject::connect(ASender, ASignal, AContext, Guarded(ASender, std::forward<TSlot>(ASlot)), AType);
    }
}

// Without a context: the connection lives as long as the sender.
template <typename TSender, typename TSignal, typename TSlot>
QMetaObject::Connection GuardedConnect(const TSender* ASender, TSignal ASignal, TSlot&& ASlot)
{
    return QObject::connect(ASender, ASignal, Guarded(ASender, std::forward<TSlot>(ASlot)));
}

} // namespace orvik
