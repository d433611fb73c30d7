#pragma once
// The program's application object. An error that escapes an event handler on the user-interface
// thread goes to the application's exception event, which decides what happens (the exception
// sink logs and shows it), and the program goes on. Qt's own frames are not exception-safe (an
// error unwinding through them leaks what they hold), so the program's handlers that Qt calls run
// through RunHandler, which reports the error before it reaches them; notify is the last catch.
#include <QApplication>

#include <exception>
#include <functional>

namespace orvik {

using TAppExceptionEvent = std::function<void(QObject* sender, const std::exception& error)>;

class TOrvikApplication : public QApplication {
public:
    TOrvikApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Process-wide, so it can be set before the application object exists. Without an event, and on
    // other threads, errors pass on as they would through a plain QApplication.
    static void SetExceptionEvent(TAppExceptionEvent event);
    static TAppExceptionEvent ExceptionEvent();

    // Runs the handler; an error it raises goes to the exception event with the sender, and false
    // is returned. Without an event, or on another thread, the error passes on.
    static bool RunHandler(QObject* sender, const std::function<void()>& handler);
};

} // namespace orvik
