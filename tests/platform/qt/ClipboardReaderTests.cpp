// What a paste takes from the data it is offered: each kind only when it is offered, whatever else
// is there, and nothing at all from no data.
#include "platform/qt/ClipboardReader.h"

#include <QImage>
#include <QMimeData>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace orvik::clipboard_reader_tests {
namespace {

const QString Private = QStringLiteral("application/x-own-block");

TEST(ClipboardOffer, EachKindIsTakenOnlyWhenOffered)
{
    // An empty optional means the kind was not offered, which differs from being offered with
    // empty content.
    struct TCase {
        const char* Name;
        std::function<void(QMimeData&)> Fill;
        std::optional<QString> Text;
        std::optional<QByteArray> Data;
        bool Image;
    };
    const TCase cases[] = {
        {"nothing", [](QMimeData&) {}, std::nullopt, std::nullopt, false},
        {"text", [](QMimeData& AData) { AData.setText(QStringLiteral("ab")); }, QStringLiteral("ab"), std::nullopt,
         false},
        {"text in a named character set",
         [](QMimeData& AData) { AData.setData(QStringLiteral("text/plain;charset=utf-8"), "\xc5\xbc"); },
         QStringLiteral(u"\u017c"), std::nullopt, false},
        {"a picture",
         [](QMimeData& AData) {
             // Two by one, so that swapped width and height would show in the size check.
             QImage picture(2, 1, QImage::Format_RGB32);
             picture.fill(Qt::blue);
             AData.setImageData(picture);
         },
         std::nullopt, std::nullopt, true},
        {"own data beside text",
         [](QMimeData& AData) {
             // The length is given because the first byte is zero; read as a C string the data
             // would be empty.
             AData.setData(Private, QByteArray("\x00\x01", 2));
             AData.setText(QStringLiteral("x"));
         },
         QStringLiteral("x"), QByteArray("\x00\x01", 2), false},
        {"HTML alone", [](QMimeData& AData) { AData.setHtml(QStringLiteral("<b>b</b>")); }, std::nullopt, std::nullopt,
         false},
    };
    for (const TCase& c : cases) {
        QMimeData data;
        c.Fill(data);
        // The data is declared before the offer and so outlives it.
        const TClipboardOffer offer(&data);
        // A text/plain type with a charset parameter counts as text, while HTML alone does not,
        // and OffersText() has to agree with what Text() returns.
        EXPECT_EQ(offer.OffersText(), c.Text.has_value()) << c.Name;
        EXPECT_EQ(offer.Text(), c.Text) << c.Name;
        // Asked for in every case, so data of other kinds must give no value here.
        EXPECT_EQ(offer.Data(Private), c.Data) << c.Name;
        const QImage image = offer.Image();
        EXPECT_EQ(!image.isNull(), c.Image) << c.Name;
        if (c.Image) {
            EXPECT_EQ(image.size(), QSize(2, 1)) << c.Name;
        }
    }

    // The cast gives the null pointer the type of mime data. Every query on such an offer must
    // answer as for an empty clipboard.
    const TClipboardOffer none(static_cast<const QMimeData*>(nullptr));
    EXPECT_FALSE(none.OffersText());
    EXPECT_EQ(none.Text(), std::nullopt);
    EXPECT_EQ(none.Data(Private), std::nullopt);
    EXPECT_TRUE(none.Image().isNull());
}

} // namespace
} // namespace orvik::clipboard_reader_tests
