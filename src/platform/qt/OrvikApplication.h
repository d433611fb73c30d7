#pragma once
// The program's application object. An error that escapes an event handler on the user-interface
// thread goes to the application's exception event, which decides what happens (the exception
// sink logs and shows it), instead of unwinding through Qt's event loop, which cannot survive it.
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
};

} // namespace orvik
