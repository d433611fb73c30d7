#include "platform/qt/ClipboardReader.h"

#include <QGuiApplication>
#include <QMimeData>
#include <QVariant>

namespace orvik {

namespace {

// Qt's own name for "some picture format it can decode".
const QString ImageFormat = QStringLiteral("application/x-qt-image");

const QMimeData* ClipboardData(QClipboard::Mode AMode)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard != nullptr ? clipboard->mimeData(AMode) : nullptr;
}

} // namespace

TClipboardOffer::TClipboardOffer(QClipboard::Mode AMode) : TClipboardOffer(ClipboardData(AMode)) {}

TClipboardOffer::TClipboardOffer(const QMimeData* AData) : FData(AData)
{
    // The one question to the owner; hasFormat() and friends would ask again each time.
    if (FData) FFormats = FData->formats();
}

bool TClipboardOffer::OffersText() const
{
    // X names its text targets "text/plain", other owners add a character set.
    for (const QString& format : FFormats)
        if (format == QLatin1String("text/plain") || format.startsWith(QLatin1String("text/plain;"))) return true;
    return false;
}

std::optional<QString> TClipboardOffer::Text() const
{
    if (!FData || !OffersText()) return std::nullopt;
    return FData->text();
}

std::optional<QByteArray> TClipboardOffer::Data(const QString& AFormat) const
{
    if (!FData || !Offers(AFormat)) return std::nullopt;
    return FData->data(AFormat);
}

QImage TClipboardOffer::Image() const
{
    if (!FData || !Offers(ImageFormat)) return {};
    return qvariant_cast<QImage>(FData->imageData());
}

} // namespace orvik
