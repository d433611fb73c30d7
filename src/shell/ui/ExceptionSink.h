#pragma once
// The application's exception sink: an error that escapes an event handler is written to the crash
// log and shown, and the program goes on; an error that ends the program is reported as fatal.
#include "platform/qt/OrvikApplication.h"

#include <exception>
#include <filesystem>
#include <optional>

namespace orvik {

class TApplicationExceptionSink {
public:
    explicit TApplicationExceptionSink(TAppExceptionEvent previousHandler = {});

    // Logs the error, then hands it to the previous handler when there was one, else shows it.
    // An error raised while one is being handled is dropped.
    void HandleException(QObject* sender, const std::exception& error);

private:
    bool FHandling = false;
    TAppExceptionEvent FPreviousHandler;
};

// Turns on stack capture and makes one sink the application's exception event, keeping the event
// it replaces as the sink's previous handler. Call first, before the application object exists;
// later calls do nothing.
void InstallAppExceptionHandler();

// For an error that ends the program: a FATAL entry in the crash log and the fatal-error message.
void ReportFatalException(const std::exception& error);

// Shows ExceptionMessageText in the program's error box, or in the system's plain box when that
// cannot be shown; without any application object the text goes to the standard error stream.
void ShowExceptionMessage(const std::exception& error, bool fatal,
                          const std::optional<std::filesystem::path>& writtenLog);

} // namespace orvik
