/*
 * Sends a std::exception that leaves an event handler to one process-wide callback instead of
 * letting it unwind further. Both catch sites, notify and RunHandler, ask TakingEvent for the
 * callback and rethrow when it comes back empty. The callback is kept behind a mutex and handed
 * out as a copy, so it can be set on one thread and read on another.
 */
#include "platform/qt/OrvikApplication.h"

#include <QThread>

#include <mutex>

namespace orvik::orvik_application_cpp {
namespace {

std::mutex& EventLock()
{
    static std::mutex lock;
    return lock;
}

TAppExceptionEvent& Event()
{
    static TAppExceptionEvent event;
    return event;
}

// The event that takes errors raised here and now; none off the user-interface thread.
TAppExceptionEvent TakingEvent()
{
    const QCoreApplication* app = QCoreApplication::instance();
    // Before the application object exists there is no thread to compare with, so the callback is
    // then used on whichever thread asks.
    if (app != nullptr && QThread::currentThread() != app->thread()) return {};
    return TOrvikApplication::ExceptionEvent();
}

} // namespace
} // namespace orvik::orvik_application_cpp

namespace orvik {

TOrvikApplication::TOrvikApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TOrvikApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        const TAppExceptionEvent handler = orvik_application_cpp::TakingEvent();
        if (!handler) throw;
        handler(receiver, error);
        // Handled: the event goes no further (no propagation to parents after a failed handler).
        return true;
    }
}

void TOrvikApplication::SetExceptionEvent(TAppExceptionEvent event)
{
    std::lock_guard lock(orvik_application_cpp::EventLock());
    orvik_application_cpp::Event() = std::move(event);
}

TAppExceptionEvent TOrvikApplication::ExceptionEvent()
{
    // The lock covers only the copy; the callback runs unlocked and may itself call
    // SetExceptionEvent.
    std::lock_guard lock(orvik_application_cpp::EventLock());
    return orvik_application_cpp::Event();
}

bool TOrvikApplication::RunHandler(QObject* sender, const std::function<void()>& handler)
{
    try {
        handler();
        return true;
    } catch (const std::exception& error) {
        const TAppExceptionEvent event = orvik_application_cpp::TakingEvent();
        if (!event) throw;
        event(sender, error);
        return false;
    }
}

} // namespace orvik
