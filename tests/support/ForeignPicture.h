#pragma once
// A picture on the clipboard as another program puts it there: PNG bytes under "image/png". Qt on X11
// offers such data also as a picture of its own, which it decodes from those bytes when asked, and
// refuses to decode a picture above its allocation limit; TForeignPictureData does the same here.
// The PNG is written row by row, so that a huge picture never lies in memory whole.
#include <QByteArray>
#include <QImage>
#include <QMimeData>
#include <QStringList>
#include <QVariant>

#include <zlib.h>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace orvik::test {

// An RGB PNG of AWidth x AHeight whose pixel (x, y) is APixel(x, y).
inline QByteArray EncodedRgbPng(int AWidth, int AHeight, const std::function<QRgb(int, int)>& APixel)
{
    QByteArray file("\x89PNG\r\n\x1a\n", 8);
    const auto be32 = [](QByteArray& AOut, std::uint32_t AValue) {
        for (int shift = 24; shift >= 0; shift -= 8) AOut.append(static_cast<char>((AValue >> shift) & 0xFF));
    };
    const auto chunk = [&](const char* AType, const QByteArray& AData) {
        be32(file, static_cast<std::uint32_t>(AData.size()));
        const QByteArray body = QByteArray(AType, 4) + AData;
        file += body;
        be32(file, static_cast<std::uint32_t>(
                       crc32(0, reinterpret_cast<const Bytef*>(body.constData()), static_cast<uInt>(body.size()))));
    };
    QByteArray header;
    be32(header, static_cast<std::uint32_t>(AWidth));
    be32(header, static_cast<std::uint32_t>(AHeight));
    header.append("\x08\x02\x00\x00\x00", 5); // 8 bits, RGB, deflate, no filter, no interlace
    chunk("IHDR", header);

    z_stream stream{};
    deflateInit(&stream, Z_BEST_SPEED);
    std::vector<Bytef> row(1 + 3 * static_cast<std::size_t>(AWidth));
    std::vector<Bytef> out(1 << 16);
    QByteArray compressed;
    for (int y = 0; y < AHeight; ++y) {
        row[0] = 0;
        for (int x = 0; x < AWidth; ++x) {
            const QRgb pixel = APixel(x, y);
            row[1 + 3 * x] = static_cast<Bytef>(qRed(pixel));
            row[2 + 3 * x] = static_cast<Bytef>(qGreen(pixel));
            row[3 + 3 * x] = static_cast<Bytef>(qBlue(pixel));
        }
        stream.next_in = row.data();
        stream.avail_in = static_cast<uInt>(row.size());
        do {
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            deflate(&stream, y == AHeight - 1 ? Z_FINISH : Z_NO_FLUSH);
            compressed.append(reinterpret_cast<const char*>(out.data()),
                              static_cast<qsizetype>(out.size() - stream.avail_out));
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    chunk("IDAT", compressed);
    chunk("IEND", {});
    return file;
}

class TForeignPictureData final : public QMimeData {
public:
    explicit TForeignPictureData(QByteArray APng) : FPng(std::move(APng)) {}

    QStringList formats() const override
    {
        return {QStringLiteral("image/png"), QStringLiteral("application/x-qt-image")};
    }

protected:
    QVariant retrieveData(const QString& AMimeType, QMetaType AType) const override
    {
        if (AMimeType == QStringLiteral("image/png")) return FPng;
        if (AMimeType == QStringLiteral("application/x-qt-image")) {
            if (AType.id() == QMetaType::QByteArray) return FPng;
            return QImage::fromData(FPng);
        }
        return {};
    }

private:
    QByteArray FPng;
};

} // namespace orvik::test
