#include "characters/ui/CharacterBlockClipboard.h"

#include "platform/qt/ClipboardReader.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <algorithm>
#include <memory>
#include <optional>

namespace orvik {

namespace {

// One paste reads the clipboard once: the offer is asked for at the first read, the picture fetched
// once for its size and its pixels.
class TPasteReading {
public:
    const TClipboardOffer& Offer()
    {
        if (!FOffer) FOffer.emplace();
        return *FOffer;
    }
    const QImage& Image()
    {
        if (!FImage) FImage = Offer().Image();
        return *FImage;
    }

private:
    std::optional<TClipboardOffer> FOffer;
    std::optional<QImage> FImage;
};

} // namespace

TCharacterBlockClipboardPort QtCharacterBlockClipboard()
{
    TCharacterBlockClipboardPort port;
    port.Write = [](const std::vector<std::uint8_t>& APrivateData, const TRgbImage& ABitmap) {
        QImage image(ABitmap.Width, ABitmap.Height, QImage::Format_RGB32);
        for (int y = 0; y < ABitmap.Height; ++y)
            std::copy_n(ABitmap.Row(y), ABitmap.Width, reinterpret_cast<TRgbPixel*>(image.scanLine(y)));
        auto* data = new QMimeData;
        data->setData(QString::fromLatin1(CharacterStudioBlockClipboardFormat),
                      QByteArray(reinterpret_cast<const char*>(APrivateData.data()),
                                 static_cast<qsizetype>(APrivateData.size())));
        data->setImageData(image);
        QGuiApplication::clipboard()->setMimeData(data);
        return true;
    };
    auto reading = std::make_shared<TPasteReading>();
    port.ReadPrivate = [reading](std::size_t AMaxBytes, std::vector<std::uint8_t>& AData) {
        const std::optional<QByteArray> data =
            reading->Offer().Data(QString::fromLatin1(CharacterStudioBlockClipboardFormat));
        if (!data) return false;
        const QByteArray& bytes = *data;
        const auto count = std::min<std::size_t>(static_cast<std::size_t>(bytes.size()), AMaxBytes);
        AData.assign(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                     reinterpret_cast<const std::uint8_t*>(bytes.constData()) + count);
        return true;
    };
    port.QueryBitmapSize = [reading](int& AWidth, int& AHeight) {
        const QImage& image = reading->Image();
        if (image.isNull()) return false;
        AWidth = image.width();
        AHeight = image.height();
        return true;
    };
    port.ReadBitmap = [reading](TRgbImage& ABitmap) {
        const QImage image = reading->Image().convertToFormat(QImage::Format_RGB32);
        if (image.isNull()) return false;
        ABitmap = TRgbImage(image.width(), image.height());
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ABitmap.Row(y)[x] = 0xFF000000u | reinterpret_cast<const TRgbPixel*>(image.constScanLine(y))[x];
        return true;
    };
    return port;
}

} // namespace orvik
