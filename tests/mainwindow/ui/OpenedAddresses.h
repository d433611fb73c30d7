#pragma once
// Stands in for the desktop while it lives: the addresses of one scheme that the program asks the
// desktop to open are noted, and nothing is started.
#include <QDesktopServices>
#include <QObject>
#include <QString>
#include <QUrl>

#include <vector>

namespace orvik::test {

class TOpenedAddresses : public QObject {
    Q_OBJECT
public:
    explicit TOpenedAddresses(const QString& AScheme) : FScheme(AScheme)
    {
        QDesktopServices::setUrlHandler(FScheme, this, "Open");
    }
    ~TOpenedAddresses() override { QDesktopServices::unsetUrlHandler(FScheme); }

    std::vector<QUrl> Opened;

public slots:
    void Open(const QUrl& AAddress) { Opened.push_back(AAddress); }

private:
    QString FScheme;
};

} // namespace orvik::test
