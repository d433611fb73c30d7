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

} // namespace
} // namespace orvik::orvik_application_cpp

namespace orvik {

TOrvikApplication::TOrvikApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TOrvikApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        const TAppExceptionEvent handler = ExceptionEvent();
        if (!handler || QThread::currentThread() != thread()) throw;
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
    std::lock_guard lock(orvik_application_cpp::EventLock());
    return orvik_application_cpp::Event();
}

} // namespace orvik
