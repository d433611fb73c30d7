#include "characters/ui/CharacterBlockClipboard.h"

#include "platform/qt/ClipboardReader.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QSize>

#include <algorithm>
#include <memory>
#include <optional>

namespace orvik {

namespace {

// One paste reads the clipboard once: the offer is asked for at the first read, the picture fetched
// once for its size and its pixels. Another program's picture comes encoded (PNG and the like): its
// size is read from its header, since Qt refuses to decode a picture above its allocation limit and
// the paste would then see no picture at all; only a picture small enough for a block is decoded.
class TPasteReading {
public:
    const TClipboardOffer& Offer()
    {
        if (!FOffer) FOffer.emplace();
        return *FOffer;
    }
    // Invalid when no picture is offered.
    QSize PictureSize()
    {
        FindEncoded();
        if (FEncodedSize.isValid()) return FEncodedSize;
        const QImage& image = Image();
        return image.isNull() ? QSize() : image.size();
    }
    QImage Picture()
    {
        FindEncoded();
        if (!FEncodedSize.isValid()) return Image();
        QBuffer buffer;
        buffer.setData(FEncoded);
        buffer.open(QIODevice::ReadOnly);
        return QImageReader(&buffer, FEncodedFormat).read();
    }

private:
    const QImage& Image()
    {
        if (!FImage) FImage = Offer().Image();
        return *FImage;
    }
    // The first encoded picture offered whose header Qt can read, PNG first; a format that tells
    // no size without decoding is left to Qt's own picture.
    void FindEncoded()
    {
        if (FSearched) return;
        FSearched = true;
        QList<QByteArray> types = QImageReader::supportedMimeTypes();
        std::stable_partition(types.begin(), types.end(), [](const QByteArray& AType) { return AType == "image/png"; });
        for (const QByteArray& type : types) {
            const QString format = QString::fromLatin1(type);
            if (!Offer().Offers(format)) continue;
            const std::optional<QByteArray> bytes = Offer().Data(format);
            if (!bytes || bytes->isEmpty()) continue;
            const QByteArray reader = QImageReader::imageFormatsForMimeType(type).value(0);
            QBuffer buffer;
            buffer.setData(*bytes);
            buffer.open(QIODevice::ReadOnly);
            const QSize size = QImageReader(&buffer, reader).size();
            if (!size.isValid()) continue;
            FEncoded = *bytes;
            FEncodedFormat = reader;
            FEncodedSize = size;
            return;
        }
    }

    std::optional<TClipboardOffer> FOffer;
    std::optional<QImage> FImage;
    bool FSearched = false;
    QByteArray FEncoded;
    QByteArray FEncodedFormat;
    QSize FEncodedSize;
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
        const QSize size = reading->PictureSize();
        if (!size.isValid() || size.isEmpty()) return false;
        AWidth = size.width();
        AHeight = size.height();
        return true;
    };
    port.ReadBitmap = [reading](TRgbImage& ABitmap) {
        const QImage image = reading->Picture().convertToFormat(QImage::Format_RGB32);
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
