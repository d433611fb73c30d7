/*
 * Supplies the update check and the help command with Qt's network, cursor and browser functions.
 * HttpGetText turns Qt's asynchronous request into a plain call by waiting in a local event loop,
 * and DesktopUpdateCheckPort hands it over together with the cursor and browser functions.
 */
#include "shell/ui/DesktopServices.h"

#include "shell/HelpFile.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace orvik {

THttpReply HttpGetText(const std::string& address)
{
    // This setting holds for the whole application, not just this request.
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    // The manager owns the reply, so both are freed on return and the result must be copied out
    // first.
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(QString::fromStdString(address)));
    request.setHeader(QNetworkRequest::UserAgentHeader, QString::fromUtf8(AppUserAgent.data(), AppUserAgent.size()));
    request.setTransferTimeout(UpdateCheckTimeoutMs);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    QNetworkReply* reply = manager.get(request);
    // If the reply had already finished, its signal would not come again and the loop would never
    // quit.
    if (!reply->isFinished()) {
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // The program waits as if blocked: clicks and keys stay queued until the reply is in.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    THttpReply result;
    // Stays 0 when no HTTP answer came. After a 404 the status, the body and Error can all be
    // filled.
    result.StatusCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.Body = reply->readAll().toStdString();
    if (reply->error() != QNetworkReply::NoError) result.Error = reply->errorString().toStdString();
    return result;
}

bool OpenAddressInBrowser(const std::string& address)
{
    if (!IsOpenableHttpsAddress(address)) return false;
    return QDesktopServices::openUrl(QUrl(QString::fromStdString(address), QUrl::StrictMode));
}

bool OpenFileInBrowser(const std::filesystem::path& file)
{
    std::error_code ec;
    // The error_code overload returns false for an unreadable path instead of throwing.
    if (!std::filesystem::is_regular_file(file, ec)) return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(file.string())));
}

TUpdateCheckPort DesktopUpdateCheckPort()
{
    TUpdateCheckPort port;
    port.HttpGet = &HttpGetText;
    port.SetBusyCursor = [](bool ABusy) {
        if (ABusy) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            // Once, so the hourglass shows before the wait.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        } else {
            // Override cursors form a stack, so each call with true needs one with false.
            QApplication::restoreOverrideCursor();
        }
    };
    port.OpenAddress = &OpenAddressInBrowser;
    return port;
}

bool OpenHelpFile() { return OpenHelpFile(&OpenFileInBrowser); }

} // namespace orvik
