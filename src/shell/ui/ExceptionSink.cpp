/*
 * An error reaches the user by one of two routes that end in the same message routine.
 * InstallAppExceptionHandler puts a sink into the application's exception event, and
 * HandleException logs what arrives there before passing it on or showing it. ReportFatalException
 * takes the same steps with the fatal flag set. Logging comes first so that the message can be
 * given the path of the written log.
 */
#include "shell/ui/ExceptionSink.h"

#include "platform/AppText.h"
#include "platform/qt/AppMessageBox.h"
#include "shell/CrashLog.h"
#include "shell/ExceptionStack.h"

#include <cstdio>
#include <memory>

namespace orvik {

TApplicationExceptionSink::TApplicationExceptionSink(TAppExceptionEvent previousHandler)
    : FPreviousHandler(std::move(previousHandler))
{
}

void TApplicationExceptionSink::HandleException(QObject* sender, const std::exception& error)
{
    // Showing a message can run an event loop in which another handler fails; without this test a
    // second box would open over the first.
    if (FHandling) return;
    FHandling = true;
    // The destructor clears the flag on a throw from the previous handler too; a flag left set
    // would silence all later errors.
    struct TClearHandling {
        bool& Flag;
        ~TClearHandling() { Flag = false; }
    } clear{FHandling};

    const std::optional<std::filesystem::path> written = LogException(error, false);
    if (FPreviousHandler) FPreviousHandler(sender, error);
    else ShowExceptionMessage(error, false, written);
}

void InstallAppExceptionHandler()
{
    InstallStackTraceHooks();
    // Lives until the program ends: the application's event refers to it.
    static std::unique_ptr<TApplicationExceptionSink> sink;
    // Going on would take the first sink's handler as the previous one and destroy the sink it
    // points to.
    if (sink) return;
    sink = std::make_unique<TApplicationExceptionSink>(TOrvikApplication::ExceptionEvent());
    TOrvikApplication::SetExceptionEvent(
        [target = sink.get()](QObject* sender, const std::exception& error) { target->HandleException(sender, error); });
}

void ReportFatalException(const std::exception& error)
{
    const std::optional<std::filesystem::path> written = LogException(error, true);
    ShowExceptionMessage(error, true, written);
}

void ShowExceptionMessage(const std::exception& error, bool fatal,
                          const std::optional<std::filesystem::path>& writtenLog)
{
    const std::string text = ExceptionMessageText(error, fatal, writtenLog);
    // Stays false on mrNone and on a throw alike, so both lead to the plain box.
    bool shown = false;
    try {
        // mrNone: no program box could be shown (no adapter, no application).
        shown = AppMessageDlg(text, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK}) != mrNone;
    } catch (...) {
        // the plain box below still shows it
    }
    if (!shown && !ShowPlainMessageBox(QStringLiteral("Orvik"), QString::fromStdString(text), QMessageBox::Critical))
        std::fprintf(stderr, "%s\n", text.c_str());
}

} // namespace orvik
