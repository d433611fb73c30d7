#pragma once
// Every paste of the program reads the system clipboard (or the X primary selection) through here.
// The owner is asked once what it offers, and data are fetched only in a format it offered. An X
// clipboard that nobody owns offers nothing; one whose owner never answers offers nothing once Qt
// stops waiting for it (some seconds), and each further question would wait as long again, so the
// offer is asked for once per paste and kept.
#include <QByteArray>
#include <QClipboard>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

class QMimeData;

namespace orvik {

class TClipboardOffer final {
public:
    // What the clipboard of AMode holds now; nothing where the platform has no such clipboard.
    explicit TClipboardOffer(QClipboard::Mode AMode = QClipboard::Clipboard);
    // What Qt hands over for a paste or a drop.
    explicit TClipboardOffer(const QMimeData* AData);

    bool Offers(const QString& AFormat) const { return FFormats.contains(AFormat); }
    bool OffersText() const;
    // Only when text is offered.
    std::optional<QString> Text() const;
    // Only when AFormat is offered; the owner may still send nothing.
    std::optional<QByteArray> Data(const QString& AFormat) const;
    // Null unless a picture is offered and arrives.
    QImage Image() const;

private:
    QPointer<const QMimeData> FData;
    QStringList FFormats;
};

} // namespace orvik
